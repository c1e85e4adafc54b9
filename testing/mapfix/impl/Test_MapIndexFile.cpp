/*
 * Writes a map index file with low bytes first: a 14-byte head, 12 bytes for each entry, then the
 * tail unchanged.
 */
#include "Test_MapIndexFile.h"

namespace test {
namespace {

void PutLe(Bytes_t& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes_t Encode(MapIndexFile_t const& file) {
    Bytes_t out;
    PutLe(out, file.magic, 4);
    PutLe(out, file.unused, 2);
    PutLe(out, file.third, 4);
    // A preset count wins even where it differs from the number of entries.
    PutLe(out, file.count.value_or(static_cast<std::uint32_t>(file.entries.size())), 4);
    for (MapIndexEntry_t const& entry : file.entries) {
        PutLe(out, entry.map, 4);
        PutLe(out, entry.product, 4);
        PutLe(out, entry.region, 4);
    }
    return out + file.tail;
}

}  // namespace test
