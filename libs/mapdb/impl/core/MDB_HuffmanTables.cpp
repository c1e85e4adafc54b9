// Loading a map's Huffman tables from its RGN section, with tables 0 and 1 kept in the work area.
#include "core/MDB_HuffmanTables.h"

#include <vector>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"

int mdb_get_huffman_tbl(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_huffman_tbl_type* table) {
    *table = {};
    auto const& rgn = wa->rgn.values;
    std::uint64_t const end = std::uint64_t{rgn.huffman_offset} + rgn.huffman_size;
    std::uint32_t position = rgn.huffman_offset;
    // Each table takes at least its length byte, so the walk ends within the section.
    for (std::uint32_t index = 0; index <= number && position < end; ++index) {
        std::uint32_t length = 0;
        if (mdb_get_var_fld_size(wa->rgn.file, &position, &length) != MDB_DONE) return MDB_FAILED;
        if (position + std::uint64_t{length} > end) return MDB_FAILED;
        if (index == number) {
            std::vector<std::uint8_t> bytes(length);
            if (length == 0 || mdb_fread(wa->rgn.file, position, bytes.data(), length, nullptr) != 0) return MDB_FAILED;
            return mdb_parse_huffman_tbl(bytes.data(), length, table);
        }
        position += length;
    }
    return MDB_FAILED;
}

int mdb_get_huffman_buffer(MDB_work_area_tag_type* wa, std::uint32_t number, std::uint8_t* kept,
                           MDB_huffman_tbl_type* scratch, MDB_huffman_tbl_type const** table) {
    *table = nullptr;
    *kept = number < wa->rgn.huffman.size() ? 1 : 0;
    MDB_huffman_tbl_type* const slot = *kept ? &wa->rgn.huffman[number] : scratch;
    if (!*kept || slot->longest == 0) {
        if (int const status = mdb_get_huffman_tbl(wa, number, slot)) return status;
    }
    *table = slot;
    return MDB_DONE;
}
