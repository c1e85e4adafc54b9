// What cheapest means for the route search: the straight-line estimate that steers it, travel times, and the costs of
// turns, of passing junctions, of the nodes a superjump link skips and of leaving a track. The functions are pure
// computations over the route work area's cost context (its configuration, speed pairs, cosine scale and basemap)
// and the records handed in.
//
// Costs are unsigned 32-bit seconds (fastest routes) or metres (shortest routes). Every product and sum is taken in
// 64 bits and saturates at 0xFFFFFFFE, so that a large cost never wraps into a small one and never becomes all ones,
// which means "prohibited" where a caller gives it that meaning.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "core/MDB_NodeRecords.h"
#include "roads/MDB_RouteWorkArea.h"

inline constexpr std::uint32_t RTE_cost_max = 0xFFFFFFFE;

// A value taken to a cost: at most RTE_cost_max.
inline std::uint32_t RTE_saturate(std::uint64_t value) {
    return value > RTE_cost_max ? RTE_cost_max : static_cast<std::uint32_t>(value);
}

// ---- Links as the cost model sees them.

// A link's road category: 2 for a category-2 link (adj_class bit 5), otherwise by its road class (adjacency flag bits
// 28-30): class 0 is category 0, classes 1 and 2 category 1, higher classes category 2.
std::uint8_t RTE_link_category(MDB_adj_node_info_type const* adj);
// An open-list entry's category from its flags: 2 with bit 15, else the rule above applied to its level (bits 0-2).
std::uint8_t RTE_entry_category(std::uint16_t flags);
// Whether a 10-bit access or exemption mask equals the exemption pattern: 0x1F5 with bit 1 clear, 0x1F7 with it set
// (every vehicle class but 1, 3 and 9, class 1 as the mask has it).
bool RTE_is_exemption_pattern(std::uint32_t mask);
// Whether the link of these adjacency flags is closed to the configured vehicle: the access mask (bits 17-26) has the
// vehicle's bit, and unless `strict_access` is 0 and the mask is the exemption pattern.
bool RTE_is_link_closed(MDB_rte_cfg_type const* cfg, std::uint32_t adjFlags);

// ---- The cost functions.

// The straight-line estimate between two positions in metres, never more than 0.8 % high: with M the larger and m
// the smaller of the latitude difference and the longitude difference scaled by the cosine scale (both taken the
// short way round), the larger of M and m/2 + 7M/8.
std::uint32_t RTE_est_distance_cost(RTE_wa_type const* route, scposn_type const* a, scposn_type const* b);

// Seconds to drive `metres` at a speed class with bonus steps of 5 mph (`mph`) or 5 km/h. Bonus 7, or
// `cfg_spds_only`, takes the configured speed of the class from the speed pairs (a class above 7 counts as one second
// per 1024 metres). Six steps on class 7 keep the plain class-7 speed.
std::uint32_t RTE_spd_dist_to_time_cost(RTE_wa_type const* route, std::uint32_t metres, std::uint8_t speedClass,
                                        std::uint8_t bonus, std::uint8_t mph);

// The cost of turning at a node from the arriving link (`bearingIn` is the direction of travel on arrival, the
// arriving record's bearing − 128) onto the leaving one. Angles within 32 units of straight on are free; turns across
// the traffic (by the map's traffic side, network flags bit 8 of `view`) cost more. `uTurn` (may be null) becomes 1
// for a turn of 112 to 144 units, else 0. With `turn_cost` 0 the bare class value of the turn.
std::uint32_t RTE_get_turn_cost(RTE_wa_type const* route, MDB_rte_nod_wa_type const* view, std::uint8_t speedIn,
                                std::uint8_t speedOut, std::uint8_t roadIn, std::uint8_t roadOut,
                                std::uint8_t bearingIn, std::uint8_t bearingOut, std::uint8_t oneWayIn,
                                std::uint8_t oneWayOut, std::uint8_t roundaboutIn, std::uint8_t roundaboutOut,
                                std::uint8_t backward, std::uint8_t* uTurn);

// The cost of passing a node for the roads that cross the path there: the records of the node (`count` of them) of
// speed class `trav_min_cls` or more that leave it at 48 to 80 units to either side of the in- or out-bearing.
std::uint32_t rte_get_node_traversal_cost(RTE_wa_type const* route, MDB_adj_node_info_type const* records,
                                          std::uint8_t count, std::uint8_t bearingIn, std::uint8_t bearingOut,
                                          std::uint8_t speedOut, std::uint8_t roadOut, std::uint8_t backward);

// The node-traversal costs along the lower-level path that the continuation record `superjump` of `node` stands
// for: the nodes along its link, read `sj_lyr_drop` levels below the side's level, each priced with the speed and
// road class of the superjump. The walk ends at the superjump's far node, where the path cannot be followed, after a
// failed read, or after as many steps as the map has node bytes; the sum so far is the answer.
std::uint32_t rte_get_superjump_traversal_cost(MDB_rte_nod_wa_type* view, RTE_wa_type* route,
                                               MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                                               MDB_adj_node_info_type const* superjump, std::uint8_t backward);

// Metres from the position to the nearest segment of the configured track; 0 without a track of two points.
std::uint32_t rte_get_trk_cost(RTE_wa_type const* route, scposn_type const* position);

// 1 when the segment from a to b touches or crosses the box, else 0. `inside` (may be null) becomes 1 when an end
// point lies in the box.
std::uint8_t does_seg_cross_box(scposn_type const* a, scposn_type const* b, MDB_bbox_type_tag const* box,
                                std::uint8_t* inside);

// Opens the view's map as a whole map in `wa` at resolution 24, unless `wa` holds that map already. 0; the open's
// status.
int RTE_open_series_map(MDB_rte_nod_wa_type const* view, MDB_work_area_tag_type* wa);

// The segment-point indices along link `link` of nodes `nodeA` and `nodeB` (map-local ids; all ones for unknown),
// read in the route's link work area (`lnk_wa`) and link-header buffer. Both start as 0xFFFF. With exactly one node
// unknown and the other at index d, the unknown one becomes 1 when d is 0, else d − 1 while the known one becomes
// d + 1. 0; 1 without a link work area; the first failing reader's status.
int get_node_indices(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t link, std::uint32_t nodeA,
                     std::uint32_t nodeB, std::uint16_t* indexA, std::uint16_t* indexB);
