// The route search's public entry: MDB_find_route lays the route work area and every table and heap of the search
// out in one buffer of the caller's, runs the search (MDB_RouteSearch.h), prices each solution by building it, builds
// the cheapest and leaves the result at the start of the same buffer.
//
// A search by road levels: away from the two goals it leaves the minor roads behind, so that its route is a cheap one
// but not always the cheapest; it may cost a few per cent more than the best.
//
// The search touches only the part of its buffer that it uses, however large the buffer. Besides the buffer, a search
// takes from the system at most the buffer's own size plus 8 MiB, as the system holds it (whole pages for the
// tables that take them, the heap's own bytes around the rest), and the toll ids of a monetary work area. That room
// holds the NOD caches of each map the search enters (mdb_nod_caches_most keeps their most, about 7 MiB and the map's
// block-location section, out of it as the map is entered, whether the caches are filled yet or not) and, in what is
// left, two helpers of the search that go when the route is built: the closed lists' index (MDB_RouteLists.h) and the
// memo of decoded nodes, which holds at most half of it. Once the room is full the index stops growing and answers what
// it holds, the trees the rest, and the memo starts over in what it holds, the file answering what it has dropped: the
// search gives the same route, status and statistics record (but its cache counts) in any room, only more slowly. A map
// whose caches' most does not fit in what is left of the room as it is entered, because the helpers have filled it
// part-way through the search or the maps entered before it have taken it, can take its caches beyond it.
//
// The result is laid out as MDB_RouteBuild.h says; the maneuver pass (MDB_Maneuvers.h) has filled in its instructions.
#pragma once

#include <cstdint>

#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_RouteBuild.h"

struct MDB_rte_monetary_cost_wa_t;

// A route from the start goal to the destination goal, snapped on the two views' maps, with an optional basemap, in
// `buffer` of `length` bytes; the views, their maps and the basemap are the calling thread's for the search. A null
// configuration takes the defaults. The callbacks and their user data may be null. Status: 0 the route is at the
// buffer's aligned start; 1 bad arguments, a bad configuration, a cancel or no solution; 2 the buffer is too small; 3 a
// goal without nodes, or no route; a reader's status.
int MDB_find_route(MDB_rte_nod_wa_type* startView, MDB_rte_goal_type* start, MDB_rte_nod_wa_type* destinationView,
                   MDB_rte_goal_type* destination, MDB_work_area_tag_type* basemap, void* buffer, std::uint32_t length,
                   MDB_rte_cfg_type const* cfg, MDB_rte_stats_type* stats, RTE_map_open_fn mapOpen, void* mapOpenData,
                   RTE_progress_fn progress, void* progressData, RTE_dyn_cost_fn dynCost, void* dynCostData,
                   MDB_rte_monetary_cost_wa_t* money, RTE_jcv_fn jcv, void* jcvData);
