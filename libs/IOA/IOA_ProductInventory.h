#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "IOL_Fields.h"

namespace ioa {

// What one memory region of a receiver holds.
struct RegionInfo_t {
    enum class InventoryType_t : std::uint8_t { First = 0, Last = 4 };

    bool operator==(RegionInfo_t const&) const = default;

    std::uint8_t region = 0;
    std::uint16_t version = 0;
    std::vector<InventoryType_t> types;
    std::wstring firstText;  // The two texts travel in the other order, and with 12 bytes each at most.
    std::wstring secondText;
    std::wstring description;
};

struct ProductInventory_t : iol::FieldPacket_t<ProductInventory_t, 247> {
    explicit ProductInventory_t(std::vector<RegionInfo_t> givenRegions = {}) : regions(std::move(givenRegions)) {}

    static void Fields(ProductInventory_t& self, iol::FieldReader_t& io);
    static void Fields(ProductInventory_t const& self, iol::FieldWriter_t& io);

    std::vector<RegionInfo_t> regions;
};

}  // namespace ioa
