// The routing graph's records as the NOD readers unpack them: block locations, block headers, nodes, link types,
// links and adjacencies. Ids and positions are those of docs/map-format.md: a block id << block shift and a node id <<
// node shift are positions within the node section. All ones means "none" wherever a field says so.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform_Process.h"
#include "bits/MDB_Geometry.h"

// One record of the block-location table (format 2): the relative node positions from `lctn_start` to `lctn_end`,
// both included, lie in block `blk_id`. A record whose start equals its end is empty.
struct MDB_rte_blk_lctn_type {
    std::uint32_t lctn_start = 0;
    std::uint32_t lctn_end = 0;
    std::uint32_t lctn_ndx = 0;
    std::int32_t blk_id = -1;
};

// A node block's header. Fields a format does not carry are 0. In format 1 the first two link counts sit in the low
// bytes of the bases, which are multiples of 256.
struct MDB_rte_node_block_type {
    std::uint32_t blk_id = 0;  // Input to every reader.
    std::uint32_t map_id = 0;
    std::int32_t lat_base = 0;
    std::int32_t lon_base = 0;
    std::uint32_t dr_len = 0;  // Bytes of driving-restriction data, 24 bits.
    std::uint8_t lnk_cnt = 0;  // L in format 1, E in format 2.
    std::uint8_t ext_cnt = 0;
    std::uint8_t cnt3 = 0;     // Format 1: the third link count.
    std::uint8_t val_cnt = 0;  // Format 2 from here on.
    std::uint8_t type_cnt = 0;
    std::uint8_t opt_mask = 0;
    std::uint16_t lnk_bits = 0;  // W, the width of a link entry.
    std::uint16_t blk_flags = 0;
    std::uint32_t lctn_ndx = 0xFFFFFFFF;  // Of the block's location record; all ones when not known.
    std::uint32_t lnk_base = 0;
};

// A node as its record gives it.
struct MDB_rte_node_info_type {
    std::uint32_t node_id = 0;  // Input.
    scposn_type posn;
    std::int32_t rnd_lat = 0;  // The position rounded to the view's width, or a copy.
    std::int32_t rnd_lon = 0;
    std::uint8_t node_flags = 0;  // Format 1: flag bits 0-4; format 2: record flag bits 3-6, in place.
    std::uint32_t blk_id = 0;
    std::uint8_t blk_dist = 0;  // Format 1.
    std::uint8_t rec_len = 0;   // Bytes before the adjacency list; format 1: 0 when there is none.
};

// A run of format-2 links of one line type: link indices `first_lnk` up to, not including, `end_lnk`.
struct MDB_rte_link_type_frmt2_type {
    std::int16_t lnk_type = -1;
    std::uint8_t first_lnk = 0;
    std::uint8_t end_lnk = 0;
};

// One format-2 link entry. `lnk_attr`: bits 0-7 the attribute byte, 8-11 the class, 12-14 the optional bits, 16 the
// relative flag, 17-19 the three link flags.
struct mdb_rte_link_info_frmt2_type {
    std::uint32_t blk_id = 0;
    std::uint32_t lnk_ofs = 0xFFFFFFFF;
    std::uint32_t lnk_attr = 0;
    std::uint32_t lnk_node = 0;
    std::uint16_t lnk_val = 0;
    std::uint8_t lnk_ndx = 0;  // Input.
};

// One link as the route search sees it, in either format. `lnk_attr` is the low half of the format-2 attributes above;
// format 1 has the attribute byte and class 7.
struct rte_link_info_type {
    std::uint32_t map_id = 0;
    std::uint32_t blk_id = 0;
    std::uint32_t lnk_ofs = 0xFFFFFFFF;
    std::uint16_t lnk_val = 0;
    std::uint16_t lnk_attr = 0;
    std::uint8_t lnk_ndx = 0;
};

// One way of leaving a node along a link.
struct MDB_adj_node_info_type {
    std::uint32_t adj_node = 0xFFFFFFFF;     // The neighbour; all ones without one.
    std::uint32_t adj_lnk_ofs = 0xFFFFFFFF;  // The link.
    std::uint32_t adj_dist_m = 0;            // round(adj_dist × 40076594 / 2^32), halves up.
    std::uint32_t adj_dist = 0;              // In position units.
    std::uint32_t adj_flags = 0;             // MDB_ADJ_* below.
    std::uint8_t adj_lnk_ndx = 0;
    std::uint8_t adj_bearing = 0;  // Of the road leaving the node, 256 to a turn.
    std::uint8_t adj_est_angle = 0;
    std::uint8_t adj_est_ratio = 0;  // 256 × straight / adj_dist, 255 for 1.
    std::uint32_t adj_first_node = 0xFFFFFFFF;
    std::uint8_t adj_rec_flags = 0;  // Format 2: bit 0 shape points follow, 1 relative neighbour, 2-3 pending.
    std::uint8_t adj_class = 0;      // Bits 0-2 class, 3-6 attribute bits 11-14, 7 ferry.
};

// The adjacency flags.
enum : std::uint32_t {
    MDB_ADJ_ONEWAY_ALONG = 1u << 0,
    MDB_ADJ_ONEWAY_AGAINST = 1u << 1,
    MDB_ADJ_FORWARD = 1u << 2,
    MDB_ADJ_ROUNDABOUT = 1u << 3,
    MDB_ADJ_UNPAVED = 1u << 4,
    MDB_ADJ_CONTINUATION = 1u << 5,
    MDB_ADJ_LEVEL_SHIFT = 11,  // 3 bits
    MDB_ADJ_SPEED_SHIFT = 14,  // 3 bits
    MDB_ADJ_VALUE_SHIFT = 17,  // 10 bits
    MDB_ADJ_ATTR7 = 1u << 27,
    MDB_ADJ_ROAD_SHIFT = 28,  // 3 bits
    MDB_ADJ_ESTIMATE = 1u << 31,
};

// The caches that the NOD readers keep in the NOD work area, most recently used first. A reader that finds a
// cache's marker set (left by an update that did not finish) resets that cache first.
struct MDB_nod_link_type_entry {
    std::int32_t blk_id = -1;  // -1 ends the valid entries.
    MDB_rte_link_type_frmt2_type type;
};

struct MDB_nod_caches_type {
    std::array<MDB_rte_blk_lctn_type, 4> locations;  // Reset: all 0.
    std::array<MDB_rte_node_block_type, 4> headers;  // Reset: all ones; blk_id all ones ends the valid entries.
    std::array<MDB_nod_link_type_entry, 4> types;    // Reset: all ones.
    std::uint8_t locations_mark = 0;
    std::uint8_t headers_mark = 0;
    std::uint8_t types_mark = 0;
};

struct MDB_nod_wa_type;

// Resets the three caches of a NOD part: locations to 0, headers and link types to all ones.
void MDB_reset_nod_caches(MDB_nod_caches_type* caches);

// Whether the map's routing data are format 2.
bool mdb_nod_is_frmt2(MDB_nod_wa_type const* nod);

// The most heap that the NOD part's pages, forward records, link tables and found blocks below take once all are
// filled: a fixed part of about 7 MiB and the block-location section as the file's header sizes it, and the section's
// directory, four bytes a record, where it takes more than the slots by position that it stands in for.
std::size_t mdb_nod_caches_most(MDB_nod_wa_type const* nod);

// The NOD file's bytes as the routing readers last read them, in aligned pages that are each read whole once. The
// readers take a node, its block and its neighbours' records in small pieces from many places of the file at a time
// (a route search's frontier spans many blocks): each page has the one slot that its number gives. Format-2 parts
// take small pages. A format-1 list is read straight from the page it starts in and read again, with its links, when
// it runs past that page's end, so format 1 keeps large pages: where its lists are read again stays where it was.
// Pages hold the file's own bytes only: a read beyond the file's end goes to the file and fails there. The store is
// sized to the node section it serves, as far as the file holds it, from 256 KiB up to 4 MiB: a search's frontier on a
// large network then finds its pages still there. The bytes take their room when the first page is filled, and large
// pages where the system has them: a search reads them all over.
struct MDB_nod_pages_type {
    static constexpr std::uint32_t bytes_min = 256 * 1024;
    static constexpr std::uint32_t bytes_max = 4 * 1024 * 1024;
    static constexpr std::uint32_t small_page = 1024;
    static constexpr std::uint32_t large_page = 8192;
    // `pageSize` is small_page or large_page; `sectionSize` the bytes of the node section that the file holds.
    MDB_nod_pages_type(std::uint32_t pageSize, std::uint64_t sectionSize)
        : page_size(pageSize),
          page_cnt(static_cast<std::uint32_t>(
              std::bit_floor(std::clamp<std::uint64_t>(sectionSize, bytes_min, bytes_max)) / pageSize)),
          page_shift(std::countr_zero(pageSize)),
          starts(page_cnt, ~std::uint64_t{0}),  // All ones: an empty page. The bytes come later.
          lengths(page_cnt, 0) {}
    std::uint8_t const* Bytes(std::size_t page) const { return bytes.data() + page * page_size; }
    std::uint8_t* Bytes(std::size_t page) { return bytes.data() + page * page_size; }

    std::uint32_t page_size;
    std::uint32_t page_cnt;    // At most as many as were made at first.
    std::uint32_t page_shift;  // Sizes and counts are powers of two.
    std::vector<std::uint64_t> starts;
    std::vector<std::uint32_t> lengths;
    std::uint32_t last = 0;       // The page used last, looked at first.
    std::int64_t file_size = -1;  // -1 until the first fill.
    std::vector<std::uint8_t, platform::LargePageAllocator_t<std::uint8_t>> bytes;  // Read all over.
};

// The first forward record towards each neighbour that list reads met, by node and neighbour. A reverse record
// borrows its distance, link and estimate from its neighbour's forward record towards it, which the neighbour's own
// list, read a moment before, has given already. Each entry names the block that the node's list was read against
// by its id and a digest of its fields: the same node against the same block gives the same record. The entries take
// their room when the first record is kept. A route search with its memo of decoded nodes neither keeps nor looks up
// records here (rte_node_memo_on).
struct MDB_nod_forward_type {
    std::uint32_t node = ~std::uint32_t{0};  // All ones: empty.
    std::uint32_t neighbour = ~std::uint32_t{0};
    std::uint32_t blk_id = 0;
    std::uint32_t blk_digest = 0;
    std::uint32_t dist = 0;
    std::uint32_t lnk_ofs = 0;
    std::uint8_t lnk_ndx = 0;
    std::uint8_t est_angle = 0;
    std::uint8_t est_ratio = 0;
    std::uint8_t estimate = 0;  // Whether the record carries a position estimate.
};

struct MDB_nod_forwards_type {
    static constexpr std::size_t entry_cnt = 8192;
    static constexpr std::size_t way_cnt = 4;
    // Empty, or `entry_cnt` of them: each node's records in the set of `way_cnt` entries that its id gives, the latest
    // kept first.
    std::vector<MDB_nod_forward_type> entries;
};

// The links of the last few format-2 blocks that lists were read against, each link decoded once: a block's nodes
// ask for the same few links over and over. The tables take their room when a list first asks for one. A route
// search ranges over far more blocks than there are tables: its lists read their links and external ids through the
// route's caches where it has them, and then leave the tables alone.
struct MDB_nod_link_table_type {
    struct link_type {
        std::uint32_t lnk_ofs;
        std::uint16_t lnk_val;
        std::uint16_t lnk_attr;  // As `rte_link_info_type` has it.
        std::int16_t lnk_type;   // Of the link's run.
    };
    std::uint32_t blk_id = ~std::uint32_t{0};  // All ones: empty.
    std::uint32_t blk_digest = 0;              // Of the block's fields, as the forward records have it.
    std::uint32_t used = 0;                    // The clock at the last use.
    bool filled = false;                       // Whether a run of links from the first was read.
    std::array<std::uint8_t, 256> known{};     // 1 where the link was decoded.
    std::array<link_type, 256> links;
    std::int8_t externals_read = -1;           // -1 not yet; 0 read whole into `externals`; 1 not readable at once.
    std::array<std::uint32_t, 255> externals;  // The block's external node ids.
};

struct MDB_nod_link_tables_type {
    static constexpr std::size_t table_cnt = 32;
    static constexpr std::size_t way_cnt = 4;
    // Empty, or `table_cnt` of them: a block's table in one of the `way_cnt` places of the set that its id gives.
    std::vector<MDB_nod_link_table_type> tables;
    std::uint32_t clock = 0;
    std::size_t last = 0;                               // The table found last, looked at first.
    std::vector<mdb_rte_link_info_frmt2_type> decoded;  // Room for the links a table takes from one read.
    // The link records and external ids of the format-1 block whose lists were read last, as they lie in the file:
    // `records_bytes` of them, of block `records_blk` (all ones: none). They take their room on first use.
    static constexpr std::size_t records_max = 2048 + 768;
    std::uint32_t records_blk = ~std::uint32_t{0};
    std::uint32_t records_bytes = 0;
    std::vector<std::uint8_t> records;
};

// The blocks that node positions were found in lately, by the range of their location record, with their headers
// as the header cache gave them: a list's node and its neighbours lie in a few blocks, and the lists of a stretch of
// the node section look into the blocks of the stretches beside it. Stretch k of `1 << span_shift` bytes of node
// positions has the `way_cnt` places of set k modulo `set_cnt`, the latest block first; a block found is put in the
// sets of the stretches around the position it was found for that its range meets.
struct MDB_nod_found_block_type {
    MDB_rte_blk_lctn_type location;  // Start equal to end: empty.
    MDB_rte_node_block_type block;
    std::uint32_t blk_digest = 0;  // Of the header's fields, as the forward records have it.
};

// Beside them, for searches that range over many blocks: the block-location records, read whole once when their
// section lies inside the file, and, where their ends ascend, a directory of them by node position; the record found
// for a node position, where there is no directory, and the header read by block id, each in the slot its position or
// id gives. They hold what the file's own records give and answer exactly as a lookup or a read would. All of them
// take their room on first use, the directory four bytes a location record at most and the positions a power of two
// of slots that takes at most a sixteenth of the file.
struct MDB_nod_found_location_type {
    std::uint32_t position = 0;
    MDB_rte_blk_lctn_type location;  // Start equal to end: empty.
};

struct MDB_nod_found_blocks_type {
    static constexpr std::uint32_t span_shift = 7;
    static constexpr std::size_t set_cnt = 1024;
    static constexpr std::size_t way_cnt = 2;  // Two blocks meet in the stretch of their boundary.
    static constexpr std::uint32_t reach = 4;  // Stretches put on either side of the position's own.
    static constexpr std::size_t position_min = 1024;
    static constexpr std::size_t position_max = std::size_t{1} << 17;
    static constexpr std::size_t header_cnt = 4096;
    std::vector<MDB_nod_found_block_type> blocks;        // Empty, or `set_cnt` × `way_cnt` of them.
    bool locations_read = false;                         // Whether the section was tried.
    std::vector<std::uint8_t> locations;                 // Empty when it could not be read whole.
    std::vector<MDB_nod_found_location_type> positions;  // Empty, or `position_min` to `position_max`.
    std::vector<MDB_rte_node_block_type> headers;        // Empty, or `header_cnt`; blk_id all ones: an empty slot.
    // For each stretch of `1 << directory_shift` node positions, the lowest location record whose end is not below
    // the stretch's start (the record count where none is); empty where the records are not read whole or their ends
    // do not ascend.
    std::vector<std::uint32_t> directory;
    std::uint32_t directory_shift = 0;
    // The node read last without a route's caches, with its block and, in format 2, the block's location record: a
    // node's list is read right after it, and the next node lies in the same block most of the time.
    struct last_node_type {
        bool valid = false;
        std::uint8_t round_bits = 0;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        MDB_rte_blk_lctn_type location;  // Start equal to end: none.
    } last_node;
};
