// The open and closed lists of the two sides of the route search, in the block heaps of the route work area.
//
// An arrival is keyed by (node, predecessor, adjacency index), compared in that order as unsigned values: the same
// node entered another way is another arrival, which lets turn costs and turn restrictions depend on the way in.
//
// A side's open list is one tree that is a binary search tree on the arrival key and, below its root, a heap on the
// priority f = cost + estimate (cost alone with RTE_OL_COST_ONLY), except under goal entries (RTE_OL_GOAL), which
// stay above everything. The root is the arrival the side expands next: inserting never takes its place.
//
// A side's closed list is a table of 2^hash_bits binary search trees on the arrival key, by the node's offset in its
// map; the entries link by block index in the closed heap (0 none, as block 0 always holds the heap's bitmap), in
// the route work area's link width of 16 or 32 bits. A key occurs at most once.
#pragma once

#include <cstdint>

#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"

// The open entry's flags.
enum : std::uint16_t {
    RTE_OL_LEVEL_MASK = 7,         // The larger of the arriving link's level and road class.
    RTE_OL_FORWARD = 1u << 3,      // The entry belongs to the forward side.
    RTE_OL_COST_ONLY = 1u << 4,    // Its priority is its cost alone.
    RTE_OL_SPEED_SHIFT = 5,        // 3 bits: the arriving link's speed class.
    RTE_OL_DIRECTION = 1u << 8,    // The arriving adjacency's direction bit; of a goal entry, its end B.
    RTE_OL_TURN_SHIFT = 9,         // 4 bits: the turn angle into the node / 16.
    RTE_OL_SHORT = 1u << 13,       // The arriving link is at most 29 m long.
    RTE_OL_GOAL = 1u << 14,        // A goal entry.
    RTE_OL_CATEGORY_2 = 1u << 15,  // The arriving link is of road category 2.
};

// A settled arrival. Its two child links (block indices) follow it in the route work area's link width.
struct RTE_clist_entry_type {
    std::uint32_t node = 0xFFFFFFFF;
    std::uint32_t pred = 0xFFFFFFFF;
    std::uint32_t pred2 = 0xFFFFFFFF;
    std::uint8_t adj_idx = 255;
    std::uint8_t pred_adj_idx = 255;
    std::uint16_t penalty = 0;  // The open entry's penalty, 0xFFFF when it does not fit.
};

// The priority of an open entry, wide enough that it never wraps.
std::uint64_t rte_olist_priority(RTE_olist_entry_type const* entry);

// A fresh open entry for the side, its count grown by one; null when the side holds `olist_max` entries or the open
// heap is empty.
RTE_olist_entry_type* rte_alloc_olist_entry(RTE_wa_type* route, RTE_srch_wa_type* side);
// Returns an entry that lies in no tree to the open heap and counts it off the side.
void rte_free_olist_entry(RTE_wa_type* route, RTE_srch_wa_type* side, RTE_olist_entry_type* entry);

// Inserts `entry` into the tree below `root`, or relaxes an equal arrival: 1 inserted; 0 when an equal arrival was
// found (it took the new values if they cost less), and the caller frees `entry`. Arrivals at one node from different
// predecessors count as equal when both came over the link `hint` (a link offset; −1 none) in the same direction.
std::uint8_t RTE_olist_add_entry(RTE_wa_type* route, RTE_olist_entry_type* root, RTE_olist_entry_type* entry,
                                 std::int32_t hint);
// Restores the heap order above an entry whose priority fell; the root stays the root.
void olist_percolate_up(RTE_wa_type* route, RTE_olist_entry_type* entry);
// Takes a tree's root out and answers the new root (null when the tree is then empty). An entry with a parent is left
// as it is, and the answer is null.
RTE_olist_entry_type* rte_olist_remove_node(RTE_wa_type* route, RTE_olist_entry_type* entry);
// Frees the side's leaf of the lowest level (of those, the highest priority) to make room in the open heap. Entries
// that jumped from another map into the basemap are kept. 0 freed; 2 none to free; 1 when a progress report stops.
int rte_olist_evict_entry(RTE_wa_type* route, RTE_srch_wa_type* side);

// Files a closed entry (its links cleared here) in the side's closed list; an equal key frees it again.
void rte_clist_add_entry(RTE_wa_type* route, RTE_srch_wa_type* side, RTE_clist_entry_type* entry);
// The settled arrival of that key, or null.
RTE_clist_entry_type* RTE_clist_find_seg(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node,
                                         std::uint32_t pred, std::uint8_t adjIdx);
// The first settled arrival met at the node, or null.
RTE_clist_entry_type* rte_clist_find_node(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node);
// Up to `most` settled arrivals at the node: the first met, then its right and its left child when they are arrivals
// at the same node. Deeper ones are not found.
std::uint32_t rte_clist_find_nodes(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node,
                                   RTE_clist_entry_type** found, std::uint32_t most);
// The child links of a closed entry, by block index; 0 none.
std::uint32_t rte_clist_left(RTE_wa_type const* route, RTE_clist_entry_type const* entry);
std::uint32_t rte_clist_right(RTE_wa_type const* route, RTE_clist_entry_type const* entry);
RTE_clist_entry_type* rte_clist_entry_at(RTE_wa_type const* route, std::uint32_t index);

// An index beside the closed lists' trees, held outside the caller's buffer: it answers RTE_clist_find_seg and
// rte_clist_find_node from each node's first arrival, found by hashing instead of by descending a tree, and gives the
// same answers, since every later arrival at a node lies below its first one and the first arrival met at a node is
// the first one filed there (the trees only grow). The trees stay as they are, for their shape, which
// rte_clist_find_nodes reads, and for a search without the index. It also keeps the link that each arrival came
// over (rte_clist_arrival_link), which the closed entry in the buffer has no room for. Its memory grows with the
// nodes that have arrivals: for each node with arrivals on a side 20 bytes in tables at least three eighths full (up
// to 54 bytes, and while one of its 64 tables doubles, that table's room again) and up to 8 for the bucket's node
// ids; 4 bytes a block of the closed heap up to the highest one settled (up to 8 while that array doubles); besides
// about 32 KiB for the tables and buckets themselves. It takes all of it from the search's room
// (rte_open_search_room); when the room or the system refuses it, the index is frozen: a node it holds it answers
// from there, and for one it lacks the trees answer from their roots. A link that finds no room is not known, and the
// index is not frozen for it. One index per thread; a search attached while
// another one holds it goes without.
void rte_clist_attach_index(RTE_wa_type* route);
// Drops the route's index (nothing for another route's); before the closed heap's memory takes other records.
void rte_clist_detach_index(RTE_wa_type const* route);
// The link (offset) that a settled arrival came over and the direction bit of the adjacency it came by, as the index
// kept them when the arrival was settled; false where they are not known.
bool rte_clist_arrival_link(RTE_wa_type const* route, RTE_clist_entry_type const* entry, std::uint32_t* link,
                            bool* direction);
// Starts fetching into the processor's cache where the index looks for the node's arrivals on the side.
void rte_clist_prefetch(RTE_wa_type const* route, RTE_srch_wa_type const* side, std::uint32_t node);

// Settles the side's root: 0; 2 when the closed heap is full (nothing changes); 1 for a root with a parent or a
// progress report that stops.
int rte_move_olist_root_to_clist(RTE_wa_type* route, RTE_srch_wa_type* side);
