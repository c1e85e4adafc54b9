// Routing nodes as the route search and the single-map readers see them: nodes, block headers, links, external ids
// and adjacency lists of a routing node view, in either NOD format, through the route work area's caches when one is
// given; the route's map table with its auto-close list; route node keys, progress reports, level limits and position
// estimates; and the edge-node tables that join neighbouring maps.
//
// A route node key is map index << cfg->node_shift | node id. Statuses: 0 success, 1 failure, 2 or 3 as each says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "roads/MDB_RouteWorkArea.h"

// One entry of a side's open list: an arrival at a node, in the tree of its side.
struct RTE_olist_entry_type {
    std::uint32_t node = 0xFFFFFFFF;  // Route node key.
    std::uint32_t pred = 0xFFFFFFFF;
    std::uint32_t pred2 = 0xFFFFFFFF;
    std::uint8_t adj_idx = 255;
    std::uint8_t pred_adj_idx = 255;
    std::uint16_t flags = 0;
    std::uint32_t link = 0xFFFFFFFF;
    std::uint32_t cost = 0;
    std::uint32_t estimate = 0;
    std::uint32_t penalty = 0;
    RTE_olist_entry_type* parent = nullptr;
    RTE_olist_entry_type* left = nullptr;
    RTE_olist_entry_type* right = nullptr;
};

// ---- Views of one map.

// Opens a view of an open map: with `ownFiles` its NOD subfile anew, else sharing the map's files. Fills name,
// handle, box, map id, family words and rounding width; open flags bit 0 = `autoClose`, bit 1 = `ownFiles`.
//
// Threads: a view with files of its own, and the searches that use it, may run on a thread of their own. Views that
// share a map's files share its NOD part and the caches in it, copies of them too: the map and every such view belong
// to one thread at a time.
int MDB_open_rte_nod_work_area(MDB_work_area_tag_type* wa, MDB_rte_nod_wa_type* view, std::uint8_t ownFiles,
                               std::uint8_t autoClose);
// Closes the view's own NOD files (the first failing close is the result); a view that shares its map's files leaves
// them open. The open flags become 0.
int MDB_close_rte_nod_work_area(MDB_rte_nod_wa_type* view);
// The node `node->node_id` and its block, without a route work area.
int MDB_get_node_info(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node);
// The adjacency list of a node from level 0, without a neighbour filter and without a route work area. `*count` is
// set to 0 first; the end position and the link-offset filter may be null. A full array is 2 (format 1) or 3
// (format 2).
int MDB_get_node_adj_list(MDB_rte_nod_wa_type* view, std::uint32_t nodeId, MDB_adj_node_info_type* out,
                          std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end, std::uint32_t const* link,
                          std::uint8_t allLevels);

// ---- Nodes, blocks and links through the route work area (which may be null).

int rte_get_node_block_header(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, RTE_wa_type* route);
// The node `node->node_id` and its block. After a block-location miss the status is 1.
int RTE_get_node_info(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                      RTE_wa_type* route);
// External node id `index` of block `block->blk_id` (whose header is read); not below X is 1.
int rte_get_external_node_id(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block,
                             std::uint32_t index, std::uint32_t* id);
// The link `info->lnk_ndx` of block `info->blk_id`; `block` may be null (it is then read). Through the link-info cache.
int rte_get_link_info(MDB_rte_nod_wa_type* view, RTE_wa_type* route, rte_link_info_type* info,
                      MDB_rte_node_block_type const* block);
// The link offset of link `linkIndex` of a node's block: the block from the location index (format 2), from
// `blockDistance` when `useDistance` is set (format 1), or from the node record. All ones on any failure.
std::uint32_t RTE_get_link_id_from_node(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId,
                                        std::uint8_t linkIndex, std::uint8_t blockDistance, std::uint8_t useDistance);
// The node's highest route level: format 1 its class bits, format 2 the largest level and road class of up to 30
// adjacencies.
int RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_block_type* block,
                             MDB_rte_node_info_type* node, std::uint8_t* level);
// The node's adjacency over the link with the direction bit `direction`; 3 when there is none.
int RTE_get_node_adjacency_along_link(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId,
                                      std::uint32_t linkOffset, std::uint8_t direction, MDB_adj_node_info_type* out);
// The node's adjacency to `neighbour` over a link given by offset, or by index when `isIndex` is set; 3 when there is
// none; a second match ends with the full-array status and the first stored.
int RTE_get_node_adjacency(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId, std::uint32_t neighbour,
                           std::uint32_t link, std::uint8_t isIndex, MDB_adj_node_info_type* out);

// The adjacency list of a node read by RTE_get_node_info. Records below `minLevel` are dropped unless `allLevels`;
// `neighbour` and `link` (null: none) keep only the records to that node and over that link offset. The end position
// (may be null) gets the file position after the list on success.
int RTE_get_node_adj_list(MDB_rte_nod_wa_type* view, RTE_wa_type* route, MDB_rte_node_info_type const* node,
                          MDB_rte_node_block_type const* block, std::uint8_t minLevel, MDB_adj_node_info_type* out,
                          std::uint8_t capacity, std::uint8_t* count, std::uint32_t* end,
                          std::uint32_t const* neighbour, std::uint32_t const* link, std::uint8_t allLevels);

// A memo for one route search of the nodes it decodes, outside its buffer and on its thread, through which the route
// work area's node and list reads go while it is attached: the answers stay the reader's, the cache counts fall. A
// second attach on the thread, or one that the system refuses, leaves the route without; detach frees it. It takes
// its memory from the search's room (rte_open_search_room), and once that is full it starts over in what it holds.
void rte_node_memo_attach(RTE_wa_type const* route);
void rte_node_memo_detach(RTE_wa_type const* route);
// Starts fetching into the processor's cache where the memo looks for the node, which a read is soon to ask for.
void rte_node_memo_prefetch(RTE_wa_type const* route, MDB_rte_nod_wa_type const* view, std::uint32_t nodeId);

// The room of one route search's helpers beside its buffer (the closed lists' index and the node memo), on the
// search's thread: every byte they take from the system counts against it, and what would go beyond it is done
// without, with the same answers. Open before the helpers attach, close after they detach. rte_limit_search_room
// caps what the helpers of the later searches on the thread may hold, whatever the room (a test's way to fill it
// part-way through a search); the largest std::size_t lifts the cap. rte_search_room_peak: the most bytes held at once
// since the last open on the thread.
void rte_open_search_room(RTE_wa_type const* route, std::size_t bytes);
// Keeps `bytes` of the open room for memory that the search takes besides its helpers.
void rte_reserve_search_room(RTE_wa_type const* route, std::size_t bytes);
void rte_close_search_room(RTE_wa_type const* route);
void rte_limit_search_room(std::size_t bytes);
std::size_t rte_search_room_peak();

// ---- The map table.
//
// Each map entered keeps the most that its NOD caches take (mdb_nod_caches_most) out of the search's room.

// Enters the view, or finds a view of the same map id (0 with its index, nothing changed). 1 when the table is full or
// the map's node ids do not fit the key. With `copy` the view is copied below `buf_end` first, shrinking the closed
// heap by one view. An auto-close view enters the auto-close list.
int RTE_add_map(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint16_t* index, std::uint8_t copy);
// The view of a map index, its NOD files reopened when closed; null for an index beyond the table.
MDB_rte_nod_wa_type* RTE_get_auto_close_map(RTE_wa_type* route, std::uint16_t index);
// The view of the map id in the map table, in index order; with `reopen`, an auto-close view through
// RTE_get_auto_close_map, which reopens its files. Null for a map id that is not in the table.
MDB_rte_nod_wa_type* RTE_get_map_by_id(RTE_wa_type* route, std::uint32_t mapId, std::uint8_t reopen);
// Puts the map at the front of the auto-close list, closing the least recently used one when the list is full.
int rte_add_auto_close_map(RTE_wa_type* route, std::uint16_t index);
// Closes the auto-close views: with the route's link map ids (count may be 0), those that the route does not use;
// with null, all of them. Every view copy is destroyed in both cases.
void RTE_cleanup_work_area(RTE_wa_type* route, std::uint32_t const* linkMapIds, std::uint32_t linkCount);

// ---- Search support.

// Reports an event to the progress callback; 1 when the callback asks to stop. `second` may be null or all ones.
int rte_update_progress(RTE_wa_type* route, std::uint8_t kind, RTE_olist_entry_type const* entry,
                        std::uint32_t const* second);
// Recomputes the side's two closed-heap limits from its level and the configuration.
void RTE_update_level_blk_switch(RTE_wa_type* route, RTE_srch_wa_type* side);
// The position `metres` away from `position` at `angle` (256 to a turn, north 0, east 64).
void rte_estimate_position(RTE_wa_type const* route, scposn_type const* position, std::uint8_t angle,
                           std::uint32_t metres, scposn_type* out);

// ---- Edge nodes.

// The compare callback's state of the edge-node search.
struct edge_node_bscf_type {
    MDB_rte_nod_wa_type* view;
    std::int32_t lon;
    std::int32_t lat;
    int status;
    std::uint32_t node;
    std::uint32_t table;  // Its file position.
    std::uint32_t record_size;
};
// Compares the sought position with edge-node record `index`: 1 below it, 2 above it, 0 equal (the node kept), 3
// after a failing read.
int edge_node_bscf(void* context, std::uint32_t index);
// The node at `position` in the edge-node table for `level`: 0 found, 3 no table or no such record, 1 a record size
// of 0, or a failing read's status. `*node` is all ones unless found.
int RTE_find_edge_node(MDB_rte_nod_wa_type* view, scposn_type const* position, std::uint32_t* node, std::uint8_t level);
inline void ltoh_pckd_edge_node_type(void*, std::uint32_t) {}
