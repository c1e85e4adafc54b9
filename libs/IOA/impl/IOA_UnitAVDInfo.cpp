/*
 * Turns a fixed array of products into a map from product id to UnitAVDInfo_t. The map is built on
 * the first call, and later calls return a reference to the same one.
 */
#include "IOA_UnitAVDInfo.h"

namespace ioa {
namespace {

using enum UnitAVDInfo_t::TransferProtocol_t;

constexpr struct {
    std::uint8_t productId;
    std::uint32_t firstValue;
    std::uint32_t thirdValue;
    UnitAVDInfo_t::TransferProtocol_t protocol;
} theLegacyAvdProductsArray[] = {
    {22, 0xBFFFC, 28, Alternative}, {36, 0xFFFFC, 28, Alternative}, {39, 0x3BFFC, 20, Alternative},
    {45, 0xFFFFC, 28, Alternative}, {48, 62, 35, Alternative},      {53, 58, 31, Alternative},
    {71, 70, 44, Default},          {112, 58, 31, Default},
};

}  // namespace

// The three values are neighbours of one type, so arguments in the wrong order would compile
// without a word.
UnitAVDInfo_t::UnitAVDInfo_t(std::uint8_t number, std::uint32_t first, std::uint32_t second, std::uint32_t third,
                             Identification_t const& bytes, TransferProtocol_t protocol, bool builtIn)
    : smallNumber(number),
      firstValue(first),
      secondValue(second),
      thirdValue(third),
      identification(bytes),
      transferProtocol(protocol),
      isBuiltIn(builtIn) {}

std::map<std::uint16_t, UnitAVDInfo_t> const& LegacyAvdProducts() {
    static auto const products = [] {
        std::map<std::uint16_t, UnitAVDInfo_t> table;
        // The names bind by position and must follow the order of the struct's fields. An id
        // listed twice would keep its last row.
        for (auto const& [productId, first, third, protocol] : theLegacyAvdProductsArray) {
            // Nothing reads the identification, so the product id serves as one.
            table[productId] = UnitAVDInfo_t(0, first, 0, third, {productId}, protocol, true);
        }
        return table;
    }();
    return products;
}

}  // namespace ioa
