// The decision at one junction of a route: the summary of the junction's roads (get_maneuver_topology) and the turn
// kind that the summary, the turn angle and the forms of the arriving and leaving links give.
//
// Bearings are 256 units to a turn, clockwise; differences are taken mod 256. The turn angle is the leaving bearing
// minus the arrival heading. Forms: 2 roundabout, 3 ramp, 4 ferry.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_RouteBuild.h"

// The junction summary.
struct rte_topology_type {
    MDB_adj_node_info_type straight_adj;  // The straightest branch.
    MDB_adj_node_info_type in_adj;        // The arriving adjacency.
    std::uint32_t topo_node = 0;
    std::uint32_t min_dev_node = 0xFFFFFFFF;  // Of the competing branch nearest to straight on.
    std::uint32_t min_dev_lnk = 0xFFFFFFFF;
    std::uint8_t in_found = 0;
    std::uint8_t straight_found = 0;
    std::uint8_t only_pair = 0;
    std::uint8_t out_straight = 0;
    std::uint8_t out_left = 0;
    std::uint8_t out_right = 0;
    std::uint8_t all_ramp = 0;
    std::uint8_t straight_ties = 0;
    std::uint8_t max_spd_cls = 0;
    std::uint8_t max_road_cls = 0;
    std::uint8_t near_road_cls = 0;
    std::uint8_t adj_cnt = 0;
    std::uint8_t branch_cnt = 0;
    std::uint8_t ahead_cnt = 0;
    std::uint8_t left_cnt = 0;
    std::uint8_t right_cnt = 0;
    std::uint8_t same_cnt = 0;
    std::uint8_t left_ramp_n = 0;
    std::uint8_t left_rndabts = 0;
    std::uint8_t right_rndabts = 0;
    std::uint8_t right_ramp_n = 0;
    std::uint8_t same_ramp_n = 0;
    std::uint8_t comp_cnt = 0;
    std::uint8_t comp_ramp_n = 0;
    std::uint8_t min_dev = 128;
    std::uint8_t hint_keep = 0;
    std::uint8_t hint_straight = 0;
    std::uint8_t hint_mark = 0;
};

// Everything the turn-kind rules read besides the summary.
struct rte_turn_inputs_type {
    std::uint8_t angle = 0;     // a, 0-252.
    std::uint8_t form_in = 0;   // fi
    std::uint8_t form_out = 0;  // fo
    std::uint8_t left_hand = 0;
    std::uint8_t same = 0;   // The two links' first labels are equal.
    std::uint8_t named = 0;  // ... and valid.
    std::uint8_t on_bmap = 0;
    std::uint8_t road_in = 0;
    std::uint8_t spd_in = 0;
    std::uint8_t road_out = 0;
    std::uint8_t spd_out = 0;
    std::uint8_t a7_in = 0;
    std::uint8_t a7_out = 0;
    std::uint8_t g_in = 0;          // Guidance bits 0 and 4 of the arriving link's last segment.
    std::uint8_t g_out = 0;         // ... of the leaving link's first segment.
    std::uint8_t g_min_dev = 0x10;  // Guidance bit 4 of the nearest competitor's segment at the junction; 0x10 none.
    std::uint8_t prev_kind = 0;
    std::uint32_t prev_len = 0;  // Position units.
    std::uint8_t first_record = 0;
};

// Turn kinds.
inline constexpr std::uint8_t RTE_TURN_NONE = 0;
inline constexpr std::uint8_t RTE_TURN_BEAR_RIGHT = 1;
inline constexpr std::uint8_t RTE_TURN_RIGHT = 2;
inline constexpr std::uint8_t RTE_TURN_SHARP_RIGHT = 3;
inline constexpr std::uint8_t RTE_TURN_U = 4;
inline constexpr std::uint8_t RTE_TURN_SHARP_LEFT = 5;
inline constexpr std::uint8_t RTE_TURN_LEFT = 6;
inline constexpr std::uint8_t RTE_TURN_BEAR_LEFT = 7;
inline constexpr std::uint8_t RTE_TURN_FORK = 8;
inline constexpr std::uint8_t RTE_TURN_RAMP = 10;
inline constexpr std::uint8_t RTE_TURN_RAMP_END = 11;
inline constexpr std::uint8_t RTE_TURN_FERRY_ON = 12;
inline constexpr std::uint8_t RTE_TURN_FERRY_OFF = 13;
inline constexpr std::uint8_t RTE_TURN_ROUNDABOUT = 14;
inline constexpr std::uint8_t RTE_TURN_EXIT_RIGHT = 15;
inline constexpr std::uint8_t RTE_TURN_EXIT_LEFT = 16;
inline constexpr std::uint8_t RTE_TURN_KEEP_LEFT = 24;
inline constexpr std::uint8_t RTE_TURN_KEEP_RIGHT = 25;
inline constexpr std::uint8_t RTE_TURN_MARKED = 27;

// The base kind of a turn angle: none, bear, turn, sharp turn or U-turn.
std::uint8_t rte_base_kind(std::uint8_t angle);

// The turn value (kind in bits 0-4, detail bits 6 and 7) at a junction.
std::uint8_t rte_choose_turn_kind(rte_turn_inputs_type const& in, rte_topology_type const& t);

// The maneuver pass's work area, which also holds what a junction's summary reads through: the current map and its
// routing view, and room for one node, its block, its adjacencies and a link header. The node and its adjacencies
// stay there for the caller. The pass places it in the closed-list heap's memory; its two map work areas are closed
// before it goes.
struct rte_maneuver_wa_type {
    MDB_work_area_tag_type own_map;     // The record's map, unless that is the basemap.
    MDB_work_area_tag_type series_map;  // The next map's series map at a map transition.
    MDB_work_area_tag_type* map = nullptr;
    MDB_rte_nod_wa_type* view = nullptr;
    MDB_ulnk_hdr_type hdr;      // The summary's and the guidance readers' scratch header.
    MDB_ulnk_hdr_type lnk_hdr;  // The record's own link.
    std::array<MDB_adj_node_info_type, 30> adj;
    std::uint8_t adj_cnt = 0;
    MDB_rte_goal_type goal;  // A snapped map transition.
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    rte_topology_type prev_topo;  // The previous junction's summary, or a fork's during the look-back.
};

// The lane check: whether a lane restriction covers the turn at route record `rec_idx`.
struct has_lane_info_check_tag_type {
    std::uint32_t rec_idx = 0;
    MDB_rte_type const* route = nullptr;
    std::uint8_t lane_match = 0;  // Out.
    std::uint32_t lane_more = 0;  // Out: further nodes that the matched restriction covers.
};

// Sums up junction `node` for a route that arrives over `inLink` (direction bit `inDir`, form `inForm`) and leaves
// over `outLink`. The position, the occurs-once outputs and the lane check may be null. 0, or the first failing
// read's status (1 also for a lane restriction that does not follow the route's nodes), the summary as far as filled.
int get_maneuver_topology(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint32_t node, scposn_type* position,
                          std::uint8_t angle, std::uint32_t inLink, std::uint8_t inDir, std::uint8_t inForm,
                          std::uint32_t outLink, std::uint8_t outDir, std::uint8_t outForm, rte_topology_type* out,
                          std::uint8_t* inOnce, std::uint8_t* outOnce, has_lane_info_check_tag_type* lane);
