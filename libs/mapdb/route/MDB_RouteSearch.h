// The bidirectional route search: the forward side grows from the start goal towards the destination, the backward
// side from the destination towards the start, each expanding the cheapest arrival of its open list and settling it,
// in turns of `side_iters` expansions, until they meet. A meeting is a solution; the search goes on for a while to
// collect several, of which the route builder (MDB_RouteBuild.h) builds the cheapest. Each side climbs the network's
// route levels as it gets away from its origin, crosses into neighbouring maps at map edges and may jump onto a
// basemap where the detail maps run out.
//
// Everything lives in the route work area that MDB_find_route carves from the caller's buffer. Statuses: 0 success,
// 1 cancelled or inconsistent, 2 a heap ran out, 3 nothing found, or a reader's status.
#pragma once

#include <cstdint>

#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_RouteLists.h"

// Runs the search over the seeded sides: 0 with at least one solution; 1 cancelled or inconsistent; 2 a heap ran out
// before any solution; 3 the sides ran dry without one; or a reader's status, which ends the search at once.
int RTE_calc_route(RTE_wa_type* route);

// A goal entry of the side for node `node` (map-local) of the side's origin goal, the other side's target: its cost
// is the distance from the goal point (exact metres) plus the access penalty, as seconds on fastest routes. 0; 1 when
// the node is no end of that goal; 2 when the side can get no open entry; a reader's status.
int RTE_init_goal_entry(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node, RTE_olist_entry_type** out);

// Whether the side may climb a level now, by the row of `rte_lyr_thresholds` for its level and the fill of the closed
// heap. Never at `max_lyr` or above.
std::uint8_t level_switch_ready(RTE_wa_type* route, RTE_srch_wa_type* side);

// Moves the side's pending basemap jump entries into its open list, once: an entry equal to one there is merged.
int rte_add_bmap_jumps_to_open_list(RTE_wa_type* route, RTE_srch_wa_type* side);

// Expands the side's root along the adjacency records of its node and the map transitions at a map edge, then
// settles it. 0; 1 for an inconsistency or a full or missing jump list; 2 when no open entry can be had even after
// eviction; a reader's or a progress report's status, with the root not settled.
int rte_olist_expand_root(RTE_wa_type* route, RTE_srch_wa_type* side);

// At edge node `node` of the root's map, the matching nodes of another map as transition records appended at `out`:
// a map of the same family by its edge-node table, a map that the map-open callback opens, a map of another family
// or the basemap by the nearest-node search. `*added` transition records, the map's index in `*mapIndex`. 0; 3 when
// none was found; a reader's status.
int rte_get_multi_map_adjacency(RTE_wa_type* route, RTE_srch_wa_type* side, MDB_adj_node_info_type* out,
                                MDB_rte_node_info_type const* node, std::uint8_t* added, std::uint16_t* mapIndex,
                                std::uint8_t bearing, std::uint8_t bearingKnown);

// ---- Route node keys.

std::uint16_t RTE_map_index(RTE_wa_type const* route, std::uint32_t key);
std::uint32_t RTE_local_node(RTE_wa_type const* route, std::uint32_t key);
std::uint32_t RTE_node_key(RTE_wa_type const* route, std::uint16_t mapIndex, std::uint32_t node);
// Whether the route has a basemap and the key (all ones: no) lies in it.
bool RTE_is_basemap_node(RTE_wa_type const* route, std::uint32_t key);
