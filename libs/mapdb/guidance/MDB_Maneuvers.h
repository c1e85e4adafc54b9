// The maneuver pass: driving instructions for a built route. Every record gets the turn value of the junction at its
// node (MDB_TurnKinds.h decides one junction), lane markers and the junction-view bit; the map-transition records are
// filled; records are split where a link runs through a junction that needs an instruction, merged where two
// instructions make one, and the lengths become metres with the route's distance and time added up.
//
// The pass allocates nothing: its work area lies in the closed-list heap's memory, which the search no longer needs,
// and records move inside the room the caller gives.
#pragma once

#include <cstdint>

#include "guidance/MDB_TurnKinds.h"
#include "roads/MDB_JunctionViews.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_RouteBuild.h"

// The route record's flags that the pass writes beyond MDB_LNK_*.
enum : std::uint32_t {
    MDB_LNK_END_NODE = 1u << 7,  // The link ends at this record's next junction and meets it once.
    MDB_LNK_ATTR8 = 1u << 9,
    MDB_LNK_LANE_SHIFT = 10,  // 2 bits: 1 a lane restriction starts, 2 it continues, 3 it ended before.
    MDB_LNK_JCV = 1u << 12,   // A junction-view path of the record's link follows the route.
};

// The turn value's skip-name bit, and the kinds of the pass besides those of MDB_TurnKinds.h.
inline constexpr std::uint8_t RTE_MNVR_SKIP_NAME = 0x20;
inline constexpr std::uint8_t RTE_TURN_BASEMAP = 17;
inline constexpr std::uint8_t RTE_TURN_EXIT_RIGHT_HIGH = 18;
inline constexpr std::uint8_t RTE_TURN_EXIT_LEFT_HIGH = 19;
inline constexpr std::uint8_t RTE_TURN_MAP_LEAVE = 20;
inline constexpr std::uint8_t RTE_TURN_MAP_ENTER = 21;
inline constexpr std::uint8_t RTE_TURN_ATTR5 = 26;

// The junction-view state of the pass: the map record of the current map and the path list of the current link.
struct jcv_wa_tag_type {
    MDB_jcv_wa_tag_type jcv;
    MDB_jcv_map_wa_tag_type map;
    std::uint8_t map_present = 0;
    mdb_jcv_link_info_ws_tag_type link;  // Its `lnk_id` is the current link.
    std::uint8_t link_present = 0;
    std::uint32_t map_id = 0;          // The remembered map; 0 none.
    std::uint32_t first_path_pos = 0;  // Where the link's list starts, for the next junction on the same link.
    std::uint8_t first_more = 0;
};

// Driving instructions for `route`, built between the two goals, with its records' room ending at `roomEnd`. The
// meeting node is a route node key (all ones for none). 0; 1 for a route that does not fit its goals or maps, or a
// failed read; 2 when the closed-list heap's memory cannot hold the work area or an insertion would pass the room.
int RTE_get_route_maneuvers(RTE_wa_type* route, MDB_rte_type* rte, MDB_rte_goal_type const* start,
                            MDB_rte_goal_type const* destination, std::uint32_t meeting, void const* roomEnd);

// Makes `mapId` the current map of the work area: the basemap's own work area, or the first map work area opened
// on it; the current view is its view from the map table. 1 for a map that is not in the table; the open's status.
int open_maneuver_map(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint32_t mapId);

// Snaps record `index`'s node (where the route leaves its map) onto the map in `search`, within `radius` metres: the
// goal must have the next record's node as an end. Fills the transition record and record `index` from the goal;
// `*angle` receives the arrival heading at that end. 1 when the goal misses the node; a reader's status.
int setup_to_map_jump(RTE_wa_type* route, MDB_work_area_tag_type* search, std::uint32_t radius,
                      rte_maneuver_wa_type* wa, MDB_rte_jump_type* jump, MDB_rte_type* rte, std::uint16_t index,
                      std::uint8_t* angle);

// The leaving bearing of record `index` over its link (`leaving` set), or its arrival heading over the previous
// record's link; the goals stand in at the route's ends. 0; 1 for a node that is no end of its goal; 3 when no
// adjacency runs that way.
int get_outgoing_bearing(RTE_wa_type* route, MDB_rte_type const* rte, std::uint32_t index, std::uint8_t leaving,
                         std::uint8_t* bearing);

// Splits record `*index` where its link (forward) or the previous record's (backward) meets an intermediate node
// next to it; backward moves `*index` on by one. 0; 1 when the node has no adjacency that way; 2 without room.
int expand_adjacency(RTE_wa_type* route, MDB_rte_type* rte, std::uint32_t* index, void const* roomEnd,
                     std::uint8_t forward);

// The guidance attributes (AND `mask`) of the link's segments at nodes A and B and whether a road sign stands
// between them. Every output starts as 0 and the point indexes as 0xFFFF.
void is_guidance_seg(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t nodeA, std::uint32_t nodeB,
                     std::uint8_t mask, std::uint8_t* sign, std::uint16_t* indexA, std::uint16_t* indexB,
                     std::uint8_t* attrA, std::uint8_t* attrB);
// The attribute at A of link `link` between A and B. The link header read's status.
int get_guidance_seg(MDB_work_area_tag_type* wa, std::uint32_t nodeA, std::uint32_t nodeB, std::uint32_t link,
                     std::uint8_t mask, std::uint8_t* attr);

// Bring the junction-view state to a map and to a link of it; a map or link without junction views is no failure.
int update_jcv_map_wa(jcv_wa_tag_type* state, RTE_wa_type* route, std::uint32_t mapId);
int update_jcv_link_wa(jcv_wa_tag_type* state, RTE_wa_type* route, std::uint32_t linkId);
// The node-view callback of the junction-view step reader: the map's view from the route's map table, null for a map
// that is not in the table (a path into it cannot follow the route, and the step reader ends that path). Always 0.
int jcv_open_nod(std::uint32_t mapId, MDB_rte_nod_wa_type** view, void* route);
