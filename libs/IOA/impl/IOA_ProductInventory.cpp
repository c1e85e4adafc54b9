/*
 * Reads and writes the product inventory through one shared list of fields, so that both
 * directions keep the same layout. Entries visits each region and calls the TypeBits and
 * PaddedText overloads that fit the reader or writer it was given.
 */
#include "IOA_ProductInventory.h"

#include <array>

#include "GLO_Encoding.h"

namespace ioa {
namespace {

using InventoryType_t = RegionInfo_t::InventoryType_t;

constexpr std::size_t cTextSize = 12;

void TypeBits(iol::FieldReader_t& io, std::vector<InventoryType_t>& types) {
    std::uint32_t bits = 0;
    io(bits);
    for (std::uint8_t bit = 0; InventoryType_t{bit} <= InventoryType_t::Last; ++bit) {
        // Bit n stands for the type with value n: 0x5 gives types 0 and 2. Bits above Last are
        // dropped.
        if (bits >> bit & 1) types.push_back(InventoryType_t{bit});
    }
}

void TypeBits(iol::FieldWriter_t& io, std::vector<InventoryType_t> const& types) {
    std::uint32_t bits = 0;
    for (InventoryType_t const type : types) {
        // A type that occurs twice sets its bit once, and one above Last is left out.
        if (type <= InventoryType_t::Last) bits |= 1U << static_cast<int>(type);
    }
    io(bits);
}

// The byte after a text field ends it, whatever it holds.
void PaddedText(iol::FieldReader_t& io, std::wstring& text) {
    std::array<char, cTextSize> bytes{};
    io(bytes).Reserved(1);
    text = glo::wstring({bytes.data(), bytes.size()}, win::SystemEncoding());
}

void PaddedText(iol::FieldWriter_t& io, std::wstring const& text) {
    std::array<char, cTextSize> bytes{};
    glo::Encoding_t const encoding = win::SystemEncoding();
    // Longer text is cut to the field; behind shorter text the zeros of the array remain.
    glo::CutAtCharacter(glo::string(text, encoding), encoding, cTextSize).copy(bytes.data(), cTextSize);
    io(bytes).Reserved(1);
}

// The order of the calls is the order in the packet, with secondText ahead of firstText.
void Entries(auto& regions, auto& io) {
    io.List(regions, [&](auto& entry) {
        io(entry.region).Reserved(1)(entry.version);
        TypeBits(io, entry.types);
        PaddedText(io, entry.secondText);
        PaddedText(io, entry.firstText);
        io(entry.description);
    });
}

}  // namespace

void ProductInventory_t::Fields(ProductInventory_t& self, iol::FieldReader_t& io) {
    Entries(self.regions, io);
}

void ProductInventory_t::Fields(ProductInventory_t const& self, iol::FieldWriter_t& io) {
    Entries(self.regions, io);
}

}  // namespace ioa
