// A writer of a family's map index ("Midx" file), which names the product and region that hold each map. It shares
// no code with the reader.
//
//     test::Bytes_t const file = test::Encode(test::MapIndexFile_t{.entries = {{0x100, 0x00070001, 100}}});
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Test_Bytes.h"

namespace test {

struct MapIndexEntry_t {
    std::uint32_t map = 0, product = 0, region = 0;
};

struct MapIndexFile_t {
    std::uint32_t magic = 0x7864694D;  // "Midx"
    std::uint16_t unused = 1;
    std::uint32_t third = 12;            // Readers want more than 11.
    std::optional<std::uint32_t> count;  // In place of the number of entries.
    std::vector<MapIndexEntry_t> entries;
    Bytes_t tail;  // After the entries, to cut one short.
};

Bytes_t Encode(MapIndexFile_t const& file);

}  // namespace test
