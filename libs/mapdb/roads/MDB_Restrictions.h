// Driving restrictions of the routing graph: forbidden or penalised movements, timed one-way rules, closures, speeds,
// tolls and lane connections, attached to nodes.
//
// A node with restrictions lists them behind its adjacency data: entries of 1, 2 or 3 bytes (by the length of its
// block's driving-restriction data: up to 127, up to 32766, more), the top bit marking the last, each the offset of a
// record in that data. A record names its movement as nodes and links in travel order, from rstr_nodes[0] over
// rstr_links[0] to rstr_nodes[1] and on; its exemption mask has bits 4 and 8 exchanged from the stored order.
// Every reader works on its own copy of the view's NOD file handle.
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_BitReader.h"
#include "core/MDB_NodeRecords.h"
#include "roads/MDB_RouteWorkArea.h"

// One restriction record, unpacked.
struct mdb_rte_restriction_type {
    std::uint8_t rstr_type = 0;  // 0-15.
    std::uint8_t both_dirs = 0;
    std::uint16_t rstr_data = 0;    // 10 bits: the type's parameter.
    std::uint16_t exempt_mask = 0;  // Bit v: vehicle class v is exempt.
    std::uint32_t dtm_ofs = 0;      // File position of the first date-time modifier; 0 none.
    std::uint32_t payload_ofs = 0;  // File position of the lane payload; 0 none.
    std::uint8_t node_cnt = 0;      // 1-32.
    std::array<std::uint32_t, 32> rstr_nodes{};
    std::array<std::uint32_t, 31> rstr_links{};
};

// One date-time modifier: when (or, negated, when not) a restriction holds.
struct mdb_rte_dtm_type {
    std::uint8_t dtm_kind = 0;  // 0-10.
    std::uint8_t negated = 0;
    std::uint8_t from_end = 0;  // Counted from the end of the kind's range.
    std::uint8_t has_ext_id = 0;
    std::uint32_t ext_id = 0;
    std::uint32_t ext_amount = 0;
    std::uint32_t from_val = 0;
    std::uint32_t to_val = 0;
    std::uint16_t start_min = 0;  // Minutes after midnight.
    std::uint16_t end_min = 1439;
};

// A cursor over a node's restriction list. Its reader reads into its own store, so it is not copied.
struct RTE_restr_read_wa_t {
    RTE_restr_read_wa_t() = default;
    RTE_restr_read_wa_t(RTE_restr_read_wa_t const&) = delete;
    RTE_restr_read_wa_t& operator=(RTE_restr_read_wa_t const&) = delete;

    std::uint8_t entry_width = 0;  // 1-3; 0 once the last entry is taken.
    mdb_fbuf_type fbuf;
    std::array<std::uint8_t, 12> store{};
    MDB_rte_node_block_type block;
    RTE_wa_type* rte_wa = nullptr;
    std::uint32_t entries_left = 0;  // A list takes at most as many entries as its block's data has bytes.
};

struct mdb_rte_lane_con_type {
    std::uint8_t from_lane = 0;  // From 1.
    std::uint8_t to_lane = 0;
};

// A cursor over the lane connections of a type-12 record.
struct mdb_rte_lane_wa_type {
    mdb_fbitbuf_tag_type lane_bits;
    std::uint8_t con_idx = 0;  // Delivered so far.
    mdb_rte_restriction_type lane_rstr;
};

// The entry width of a restriction list in a block with `drLength` bytes of restriction data.
std::uint8_t mdb_rte_restriction_entry_width(std::uint32_t drLength);

// Opens a cursor on the list at file position `list` of a node of `block` and reads its first record. 0; 3 at the
// end; 1 for a failed read, an offset not below the data's length or a list without its end mark.
int RTE_get_1st_restriction(MDB_rte_nod_wa_type* view, std::uint32_t list, MDB_rte_node_block_type const* block,
                            RTE_restr_read_wa_t* cursor, mdb_rte_restriction_type* record, RTE_wa_type* route);
int RTE_get_nxt_restriction(MDB_rte_nod_wa_type* view, RTE_restr_read_wa_t* cursor, mdb_rte_restriction_type* record);

// Unpacks the record at `offset` in the block's restriction data. 0; 1 for an offset not below the data's length, a
// node or link that cannot be resolved, an invalid modifier or a failed read.
int RTE_get_driving_restriction(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block,
                                mdb_rte_restriction_type* record, std::uint32_t offset, RTE_wa_type* route);

// Reads up to `capacity` list entries without unpacking their records. An offset not below the data's length is 1
// (and stored); a failed read stores 0 and is 1; a list without its end mark is 1.
int mdb_get_restriction_offsets(MDB_rte_nod_wa_type* view, std::uint32_t list, MDB_rte_node_block_type const* block,
                                std::uint32_t* offsets, std::uint8_t capacity, std::uint8_t* count);

// Reads up to `capacity` modifiers of the chain at `*position`, which must end before `end` (the end of the block's
// restriction data). 0 at the chain's last modifier, 2 when more follow (call again from `*position`), 1 for an
// invalid kind, a chain that runs to `end` or a failed read, which leaves `*position` and the count of good entries.
int mdb_get_date_time_mods(MDB_rte_nod_wa_type* view, std::uint32_t* position, std::uint32_t end,
                           mdb_rte_dtm_type* modifiers, std::uint8_t capacity, std::uint8_t* count);

// Prepares reading the lane connections of a type-12 record. 0; 3 for another type or lane width code 3.
int mdb_init_lane_con_read(MDB_nod_wa_type* nod, mdb_rte_restriction_type const* record, mdb_rte_lane_wa_type* lanes);
// Delivers connections up to `capacity`: 0 when all are delivered, 2 when more remain, or the reader's failure.
int mdb_get_lane_cons(mdb_rte_lane_wa_type* lanes, mdb_rte_lane_con_type* out, std::uint32_t capacity,
                      std::uint32_t* count);
