// Snapping a position onto a road link as the goal of a route: the link, where on which of its lines the position
// lies, the routing nodes A and B around it (A before it in the link's direction) and what the route may do there.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_RouteWorkArea.h"

// The goal on the road link nearest to `start->posn` within its radius (metres, × 107 in position units; 0 keeps the
// search box) among the lines of the line filter (the road line types when it is empty), at the base level. With a
// known bearing the nearest of the eight nearest linked lines whose segment heads within 32 units of it, in a
// direction the line allows, is taken, else the nearest; ties go to the lower line reference. With `start->nrst_line`
// the position snaps onto that result's link instead. `nearest` receives the chosen line's result, `line` its points
// at `capacity`. The goal is then set up by RTE_get_goal_one_way with the start's configuration, reference position,
// origin and adjustment. The level, the box and the filter are restored. 0; 3 when no linked line is in reach; a
// reader's status.
int MDB_get_nrst_nodes(MDB_work_area_tag_type* wa, MDB_rte_start_info_type const* start, MDB_uline_type* line,
                       std::uint16_t capacity, MDB_nrst_linfo_type* nearest, MDB_rte_goal_type* goal);

// The one-way rules and special speeds of a goal's link. With a configuration, the restrictions of two nodes A-B of
// the link's ends that count for its vehicle and apply in time (a goal that is not the origin is tested within the
// time it takes from `start->ref_posn` at `est_spd`, when a departure time and that position are given; otherwise at
// the departure) rewrite the link's one-way state, and the lowest special speed towards each end replaces the goal's
// class bits of that end. Then, with `start->adjust`, a one-way link loses the end that the route cannot use: at the
// origin the side it would leave against the rule unless the goal lies on that node, elsewhere the side it would
// arrive from. 0; 1 for a configuration whose `est_spd` is 0 or an unreadable restriction; a node reader's status (3
// counts as 0).
int RTE_get_goal_one_way(MDB_rte_nod_wa_type* view, MDB_rte_goal_type* goal, MDB_rte_start_info_type const* start);

// Snaps `position` onto another map's road network for a map transition: the goal on the nearest link within
// `radius` metres among every road line type (`allRoadTypes`) or the line types that basemap jumps use, with the
// bearing when it is known, through the route work area's line buffer. Without a line buffer, or when nothing is
// found, both goal nodes stay all ones; with `usableOnly` an end the goal cannot use is all ones too. The work area's
// line filter is restored. Always 0: the caller judges the goal by its nodes.
int rte_find_nrst_node(RTE_wa_type* route, MDB_work_area_tag_type* wa, scposn_type const* position,
                       MDB_rte_goal_type* goal, std::uint8_t origin, std::uint8_t bearing, std::uint8_t bearingKnown,
                       std::uint32_t radius, std::uint8_t allRoadTypes, std::uint8_t usableOnly);
