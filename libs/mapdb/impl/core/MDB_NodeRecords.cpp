// The NOD part's caches and format, which opening a map sets up before any routing reader runs.
#include "core/MDB_NodeRecords.h"

#include <algorithm>

#include "core/MDB_WorkArea.h"
#include "impl/core/MDB_NodImpl.h"

using namespace mdb;

// Gives each entry a filler value and sets the three marks to zero. MDB_open_nod_file calls it
// once the header fields are in place, before it makes the other caches.
void MDB_reset_nod_caches(MDB_nod_caches_type* caches) {
    for (MDB_rte_blk_lctn_type& entry : caches->locations) entry = {0, 0, 0, 0};
    caches->headers.fill(AllOnes());
    caches->types.fill({-1, {-1, 0xFF, 0xFF}});
    caches->locations_mark = caches->headers_mark = caches->types_mark = 0;
}

bool mdb_nod_is_frmt2(MDB_nod_wa_type const* nod) {
    return NodHeader_t(nod).Format2();
}

// Adds up an upper bound in bytes without allocating anything. Most terms are compile-time table
// sizes; the location terms come from the kept header, so the NOD part must be open first.
std::size_t mdb_nod_caches_most(MDB_nod_wa_type const* nod) {
    using Pages_t = MDB_nod_pages_type;
    using Tables_t = MDB_nod_link_tables_type;
    using Found_t = MDB_nod_found_blocks_type;
    // The 12 bytes of bookkeeping per page are counted at the small page size, because smaller
    // pages mean more of them for the same bytes_max.
    constexpr std::size_t pages =
        Pages_t::bytes_max + Pages_t::bytes_max / Pages_t::small_page * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
    constexpr std::size_t forwards = MDB_nod_forwards_type::entry_cnt * sizeof(MDB_nod_forward_type);
    constexpr std::size_t tables = Tables_t::table_cnt * sizeof(MDB_nod_link_table_type) +
                                   256 * sizeof(mdb_rte_link_info_frmt2_type) + Tables_t::records_max;
    constexpr std::size_t found = Found_t::set_cnt * Found_t::way_cnt * sizeof(MDB_nod_found_block_type) +
                                  Found_t::header_cnt * sizeof(MDB_rte_node_block_type);
    constexpr std::size_t objects =
        sizeof(Pages_t) + sizeof(MDB_nod_forwards_type) + sizeof(Tables_t) + sizeof(Found_t) + 4 * 64;
    NodHeader_t const h(nod);
    std::size_t const locations = h.LocationSize();
    // A part takes the slots by position or the directory of its location records, not both.
    std::size_t const records = h.LocationRecordSize() ? locations / h.LocationRecordSize() : 0;
    // Only one of the two is held, so the larger counts and not the sum. A record size of zero
    // counts as no directory, which also avoids a division by zero.
    std::size_t const positions =
        std::max(Found_t::position_max * sizeof(MDB_nod_found_location_type), records * sizeof(std::uint32_t));
    return pages + forwards + tables + found + objects + locations + positions;
}
