// The lines of format-2 links, drawn from the routing graph: the walk from a link's first node along the link, the
// link's place in its node block, the lines it is drawn as, and the iteration over its routing nodes.
//
// A walk stands at one node of the link (`node`) and knows the next one (`next`, all ones after the last). Its
// `entry` is the adjacency record that leads from the current node to the next: its record-flag bit 0 says that
// shape points lie between them, bit 1 that the next node was named by a relative id (else it may lie in another
// block, and the next step matches the link by its offset).
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "features/MDB_ShapeRecords.h"
#include "roads/MDB_RouteWorkArea.h"

struct mdb_rte_adj_draw_wa_type {
    std::uint32_t next = 0xFFFFFFFF;
    MDB_adj_node_info_type entry;
    MDB_nod_wa_type* nod = nullptr;
    std::uint8_t one_line = 0;   // Link flag bit 17: one line, no line table.
    std::uint8_t shapes = 0;     // Bit 18: the lines have shape records.
    std::uint8_t higher = 0;     // Bit 19: higher-level shape records follow.
    std::uint32_t data_end = 0;  // The byte before the link's NET record.
    mdb_rte_link_info_frmt2_type link;
    MDB_rte_link_type_frmt2_type type;
    std::uint8_t lnk_ndx = 0;  // The link's index in the current block.
    MDB_rte_node_info_type node;
    MDB_rte_node_block_type block;
    std::uint8_t round_bits = 0;
    std::uint32_t steps = 0;  // Taken so far; a walk takes at most as many as the node section holds nodes.
};

// The walks over one node's format-2 list for the first forward record of a link: by link index, or by link offset
// when `linkIndex` is negative. 0 with `*count` 1 and the neighbour, link index and record flags in `out`, or with
// `*count` 0 when the list has none (a relative list ends at its first record against a link).
int RTE_get_abs_draw_adj(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                         MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset,
                         std::int32_t linkIndex);
int RTE_get_rel_draw_adj(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                         MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset,
                         std::int32_t linkIndex);

// Starts the walk of link `linkIndex` of the block of location record `locationIndex`, at the link's first node with
// the next node found. 3 when the work area's line filter refuses the link's type; 1 for an absolute link entry,
// which names no first node.
int mdb_init_lnk_draw_frmt2(MDB_work_area_tag_type* wa, std::uint32_t locationIndex, std::uint8_t linkIndex,
                            mdb_rte_adj_draw_wa_type* walk);
// Steps to the next node: 0, or 3 when the walk had ended.
int mdb_get_next_lnk_node_frmt2(mdb_rte_adj_draw_wa_type* walk);

// The index of link `linkId` in the block of location record `locationIndex`: the entry with the largest link offset
// not above the id. With `lineCount`, the link's number of lines as well. 1 when every entry lies above the id.
int mdb_get_lnk_node_info_frmt2(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t locationIndex,
                                std::uint16_t* index, std::uint16_t* lineCount);

// Builds line `road_ref[2]` of the link that the work area's road reference names (`road_ref[0]` the location record
// of its block, `road_ref[1]` its index there). At the current level its points are the rounded positions of the
// link's routing nodes and the shape points between them. When the line request's level lies above the current level,
// the line is that level's line `road_ref[2]` in the link's higher-level shape records, its start placed against the
// request's map area. The capacity's bit 15 asks for marker bits in the points' latitude bit 0. A capacity of 1 or
// less gives the whole-world box and no points. 3 for a line the link lacks, a level without a line or a type the line
// filter refuses. The work area's line hook, when set, is called before and after (MDB_line_hook).
int mdb_fetch_link_geo_feature_frmt2(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity);

// The line builders, from the walk's current node on, over `budget` node steps (0xFFFF: to the link's end). Without
// a shape record: the nodes alone. With one: the record at the state's reader, its shape points and the nodes;
// `nextHasShape` says that the next line's record follows. `lastLine` is the link's last line.
int get_node_geometry(mdb_rte_adj_draw_wa_type* walk, MDB_uline_type* line, std::uint16_t budget,
                      std::uint16_t capacity, std::uint8_t lastLine);
int get_adj_rel_shape_type(mdb_rte_adj_draw_wa_type* walk, mdb_rte_huff_state_type* state, MDB_uline_type* line,
                           std::uint16_t budget, std::uint16_t capacity, std::uint8_t nextHasShape,
                           std::uint8_t lastLine);

struct MDB_ulnk_hdr_type;

// The walk over a classic link's routing nodes: its NOD routing record's node bitmap, one bit per segment point.
struct mdb_lnk_nodes_state_struct {
    MDB_rte_nod_wa_type view;  // Shares the map's NOD files.
    std::uint32_t first_node = 0xFFFFFFFF;
    std::uint32_t prev_node = 0xFFFFFFFF;  // The last node met; all ones before the first.
    std::uint16_t bit_ndx = 0;
    std::uint16_t bit_cnt = 0;
    std::uint8_t bits = 0;      // The bitmap byte that holds bit `bit_ndx`.
    std::uint32_t nod_pos = 0;  // Of the next bitmap byte.
};

// The iteration over a link's routing nodes: a classic link's in `state`, a format-2 link's, line by line, as its
// shape records place them, in the members after it.
struct mdb_lnk_nodes_wa_type {
    enum state_type : std::uint8_t { NEW, LINE_START, AT_NODE, SCANNING, DONE };

    MDB_ulnk_hdr_type* hdr = nullptr;  // The link: its id, node block and index there (found when unknown).
    mdb_lnk_nodes_state_struct classic;
    std::uint8_t width = 0;    // Of the line table's values.
    std::uint8_t count = 1;    // Lines.
    std::uint16_t budget = 0;  // Node steps of the current line; 0xFFFF for the last.
    std::uint8_t shape = 0;    // The current line has a shape record.
    std::uint8_t next_shape = 0;
    mdb_fbitbuf_tag_type table;      // On the line table's values.
    mdb_rte_huff_state_type shapes;  // On the shape records.
    mdb_rte_adj_draw_wa_type walk;
    std::uint32_t nodes = 0;  // Steps of the current line so far.
    std::uint32_t line = 0;
    mdb_rte_huff_shape_flags_type flags;  // Of the current record; its since_node counts points.
    std::uint32_t run = 0;
    std::uint8_t in_record = 0;  // The current line's record has data left.
    std::uint8_t walk_ended = 0;
    std::uint8_t first_call = 1;
    std::uint8_t before_node = 0;  // A backwards-coded start not yet at its node.
    state_type state = NEW;
};

// The link's first and next routing node id in `*node`: 0 with a node; 0 with all ones where a marked shape point or
// a backwards-coded start ends the call; 3 after the last node; 1 on failure. `it->hdr` names the link.
int mdb_rte_get_1st_node_frmt2(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* it, std::uint32_t* node);
int mdb_rte_get_nxt_node_frmt2(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* it, std::uint32_t* node);
