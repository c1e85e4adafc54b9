// The format-2 adjacency decoder: one list request and the decoder's state, with its steps. The list readers of both
// formats are in MDB_RouteNodes.h; this header is for the readers that walk lists record by record.
//
// A format-2 list is a bit stream behind the node record. Records code what cannot be derived: a forward record's
// bearing and straight-line distance come from the two node positions, a reverse record borrows distance and link
// from the neighbour's forward record towards this node, and link indices repeat until a record names another.
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_BitReader.h"
#include "core/MDB_NodeRecords.h"
#include "roads/MDB_RouteWorkArea.h"

// One list request.
struct MDB_rte_adj_wa_type {
    MDB_nod_wa_type* nod;
    MDB_rte_node_info_type const* node;
    MDB_rte_node_block_type const* block;
    std::uint8_t min_level;
    MDB_adj_node_info_type* out;
    std::uint8_t capacity;
    std::uint8_t* count;
    std::uint32_t* end;              // May be null.
    std::uint32_t const* neighbour;  // May be null.
    std::uint32_t const* link;       // A link offset; may be null.
    std::uint32_t reserved;
    std::uint8_t const* kind;  // 0 reverse or 1 forward records only; may be null.
    std::uint8_t all_levels;
    MDB_rte_node_info_type const* known = nullptr;  // A node whose position the caller holds; may be null.
    std::uint8_t* kinds = nullptr;                  // Where given, the RTE_ADJ_KIND_* bits of each stored entry.
};

// What a format-2 reader tells of each entry it stores, beyond the entry.
enum : std::uint8_t {
    RTE_ADJ_KIND_NEIGHBOUR = 1u << 0,  // It has a neighbour.
    RTE_ADJ_KIND_FORWARD = 1u << 1,    // A forward (kind 1) record, with a neighbour or not.
    RTE_ADJ_KIND_PENDING = 1u << 2,    // It waited for its bearing from the records after it.
};

// The decoder's state over one list.
struct adj_prv_workarea_type {
    adj_prv_workarea_type() = default;  // Only the bit reader is prepared; init_prv_wa sets the rest.

    bool absolute = false;   // Node flag bit 5.
    bool externals = false;  // Node flag bit 6: neighbours may be external.
    bool forward_seen = false;
    bool reverse_seen = false;
    bool external = false;  // Of the record.
    bool has_neighbour = false, has_distance = false, has_link = false, has_bearing = false;
    std::uint32_t f = 0;
    std::uint8_t kind = 2, prev_kind = 2;
    std::uint8_t level = 6;
    // Link index and bearing of this node's forward records, `pair_cnt` of them.
    std::array<std::array<std::uint8_t, 2>, 30> pairs;
    std::uint8_t pair_cnt = 0;
    scposn_type neighbour_posn;
    std::int32_t cosine = 0;  // Of the mean latitude, Q31.
    std::uint8_t bearing_bits = 8;
    std::uint8_t flag_bits = 8;
    std::uint32_t prev_link = 0;
    std::uint8_t prev_bearing = 0;
    std::int32_t first_bearing = -1;  // -1 until known.
    std::uint64_t running = 0;        // Absolute coding: the distance summed since the last bearing.
    std::uint32_t shift = 8;          // S.
    std::uint8_t shape_flag = 0;
    std::uint32_t external_index = 0;
    bool first = true;
    bool distance_flag_due = true;  // Absolute coding: the next kind-1 distance carries the shape flag.
    MDB_adj_node_info_type entry;
    rte_link_info_type link;
    std::int32_t link_index_read = -1;  // Of `link` and `link_type`; -1 none.
    // A forward search for one neighbour passes over the others' positions: the last bearing may then still be the
    // direct bearing towards `lazy_node`, worked out only when a later record takes it over.
    bool lazy = false;
    std::uint32_t lazy_node = 0;
    bool lazy_external = false;
    std::int16_t link_type = 64;
    std::uint32_t block_digest = 0;  // Of the list's block.
    // The NOD part's link table of the list's block as last found; a nested read may give it to another block.
    MDB_nod_link_table_type* link_table = nullptr;
    mdb_fbitbuf_tag_type bits;
    bool failed = false;
};

int init_prv_wa(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state);
int fetch_adj_flags(adj_prv_workarea_type* state, std::uint8_t first);
int classify_adj_type_frmt2(adj_prv_workarea_type* state);
int read_adj_dist_frmt2(adj_prv_workarea_type* state);
int read_adj_node_frmt2(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state);
int read_posn_est(mdb_fbitbuf_tag_type* bits, std::uint8_t* angle, std::uint8_t* ratio);
int read_opt_adj_data(MDB_nod_wa_type* nod, mdb_fbitbuf_tag_type* bits);
int fetch_forward_dist_bearing_frmt2(MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state);
int fetch_reverse_dist_idx_frmt2(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, adj_prv_workarea_type* state,
                                 RTE_wa_type* route);

// The format-2 list of `request->node`. A full array is 3; a 31st forward record is 2.
int rte_get_node_adj_list_frmt2(MDB_rte_nod_wa_type* view, MDB_rte_adj_wa_type* request, RTE_wa_type* route);
