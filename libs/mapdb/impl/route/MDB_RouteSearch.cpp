// The route search: goal entries, level switches and jumps, meetings and map transitions. RTE_calc_route runs the two
// sides in turn; rte_olist_expand_root, at the end, expands one arrival.
#include "route/MDB_RouteSearch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/roads/MDB_AdjacencyFields.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RestrictionChecks.h"
#include "route/MDB_RouteCosts.h"
#include "route/MDB_StraightAhead.h"

namespace {

using namespace mdb;
using Entry_t = RTE_olist_entry_type;
using Closed_t = RTE_clist_entry_type;

// The node's own list is read with this capacity, and a list cut off at exactly 30 records is
// still expanded. The transitions are written behind it in the same array, at most two of them, so
// `route->adj` must hold at least 32 records.
constexpr std::uint8_t cMaxAdjacencies = 30;
constexpr std::uint32_t cShortLink = 29;         // Metres: an arriving link this short lets two turns make a U-turn.
constexpr std::uint8_t cStraightBand = 32;       // A leaving record this close to straight on keeps off the basemap.
constexpr std::uint8_t cUTurnBand = 16;          // Two roads at a meeting this close in bearing make a U-turn.
constexpr std::uint32_t cTransitionMetres = 10;  // Beyond an edge node, where another family's map is searched.
constexpr std::uint32_t cFamilyRadius = 100;     // Metres, for a node of another family's map.
constexpr std::uint8_t cLevel0Moves = 3;         // Level-0 transitions into other families' maps.
constexpr std::uint8_t cBasemapUTurnClass = 5;   // From this speed class a U-turn on the basemap is allowed.
// The window has 61 node slots with the meeting node at index 30, and 60 link slots, where
// `links[i]` joins `nodes[i]` and `nodes[i + 1]`. The forward half fills 29 down to 0, the
// backward half 31 up to 60.
constexpr std::uint32_t cWindowHalf = 30;        // Nodes of each half in the window of the path-restriction check.
constexpr std::uint32_t cWindow = 2 * cWindowHalf + 1;

// ---- Small readers of records.

std::uint8_t EntryLevel(Entry_t const* e) {
    return e->flags & RTE_OL_LEVEL_MASK;
}
std::uint8_t EntrySpeed(Entry_t const* e) {
    return (e->flags >> RTE_OL_SPEED_SHIFT) & 7u;
}
int Deviation(std::uint8_t a, std::uint8_t b) {
    // Bearings are bytes with 256 steps to the circle. The difference wraps in a byte and is read
    // as signed, which gives the shorter way round: 250 against 4 is 246, read as -10, so the
    // deviation is 10 and not 246. The largest result is 128, the opposite direction.
    return std::abs(static_cast<std::int8_t>(static_cast<std::uint8_t>(a - b)));
}

std::uint32_t Saturated(std::int64_t value) {
    // Step sums are signed because some extras can be negative. Such a sum has to become 0 before
    // the cast, which would otherwise turn it into a huge unsigned cost.
    return value < 0 ? 0 : RTE_saturate(static_cast<std::uint64_t>(value));
}

// A straight-line estimate taken to the route's unit, as the goal entries and the expansion steer by it.
std::uint32_t EstimateCost(RTE_wa_type const* route, std::uint64_t metres) {
    if (!route->cfg->fastest) return RTE_saturate(metres);
    // This divides by 1024 and rounds to the nearest: a product of 1535 gives 2, then 3 >> 1 = 1,
    // while 1536 gives 3, then 4 >> 1 = 2. EstimateFrom repeats the same arithmetic, so the
    // entries of both sources stay comparable in the open list.
    return RTE_saturate((((metres * route->est_time_fac) >> 9) + 1) >> 1);
}

MDB_rte_nod_wa_type* ViewOf(RTE_wa_type* route, std::uint16_t index) {
    // The result can be null, and callers test it before they read from the view.
    return RTE_get_auto_close_map(route, index);
}

bool SameFamily(MDB_rte_nod_wa_type const* a, MDB_rte_nod_wa_type const* b) {
    return a->values.series == b->values.series && a->values.family == b->values.family;
}

bool InBox(MDB_bbox_type_tag const& box, scposn_type const& position) {
    std::uint8_t inside = 0;
    MDB_pnt_in_bbx(&box, &position, &inside);
    return inside != 0;
}

RTE_srch_wa_type* OtherSide(RTE_wa_type* route, RTE_srch_wa_type* side) {
    // Sides are told apart by address, so `side` must point at one of the route's own two members;
    // a copy would be taken for the backward side.
    return side == &route->fwd ? &route->bwd : &route->fwd;
}

int Report(RTE_wa_type* route, std::uint8_t kind, Entry_t const* entry, std::uint32_t const* second) {
    // A non-zero result stops the search in the callers, so a route without a callback, or a quiet
    // one, has to answer 0 here.
    if (!route->progress_fn || route->cfg->quiet) return 0;
    return rte_update_progress(route, kind, entry, second);
}

// ---- Jump lists and level switches.

int InsertIntoTree(RTE_wa_type* route, RTE_srch_wa_type* side, Entry_t* e, std::int32_t hint, bool* inserted) {
    *inserted = true;
    // RTE_olist_add_entry descends from an existing root, so the first entry of an empty tree is
    // made the root here. Later entries never rise above it, whatever their priority, so whoever
    // fills an empty tree should hand in the entry to be expanded next first.
    if (!side->root) {
        e->parent = e->left = e->right = nullptr;
        side->root = e;
        return MDB_DONE;
    }
    *inserted = RTE_olist_add_entry(route, side->root, e, hint) != 0;
    // The outcome is in `*inserted`, not in the status. False means that an equal arrival was
    // already there and took over the data if the new one was cheaper; the block of `e` is then
    // still the caller's and has to be freed. A `hint` of -1 limits the match to equal keys.
    return MDB_DONE;
}

// Holds a jump into the basemap back, in ascending priority. 1 without room.
int PushJump(RTE_wa_type* route, RTE_srch_wa_type* side, Entry_t* e) {
    // On MDB_FAILED from the check below, the entry has not been taken over and the caller still
    // owns it. Once it is stored in the list, the list owns it, also when the release that may
    // follow reports a failure.
    std::uint8_t const capacity = route->cfg->jump_list_max;
    if (!side->jump_list || side->jump_cnt >= capacity) return MDB_FAILED;
    std::uint64_t const f = rte_olist_priority(e);
    std::uint8_t at = 0;
    while (at < side->jump_cnt && rte_olist_priority(side->jump_list[at]) <= f) ++at;
    // Moves the later jumps up one slot. The slot past the last one exists because the count was
    // checked to be below the capacity. Equal priorities were skipped with `<=`, so jumps of the
    // same priority keep their order of arrival.
    std::copy_backward(side->jump_list + at, side->jump_list + side->jump_cnt, side->jump_list + side->jump_cnt + 1);
    side->jump_list[at] = e;
    ++side->jump_cnt;
    // The list is never left full: the jump that fills it sends them all to the open list at once.
    // With a capacity of 1 the first jump is released immediately.
    if (side->jump_cnt >= capacity) return rte_add_bmap_jumps_to_open_list(route, side);
    return MDB_DONE;
}

// Takes the tree apart root by root into `out`; the tree is then empty.
template <class Visit>
int Dismantle(RTE_wa_type* route, Entry_t* root, Visit const& visit) {
    // The next root is taken before the visit, because the visitor may free the entry or link it
    // into another tree. The links are cleared for the same reason: the entry must not carry
    // pointers into the old tree. Entries come out in the order in which the search would have
    // expanded them.
    while (root) {
        Entry_t* const next = rte_olist_remove_node(route, root);
        root->parent = root->left = root->right = nullptr;
        if (int const status = visit(root)) return status;
        root = next;
    }
    return MDB_DONE;
}

// Climbs the side one level, keeping only a few of its cheapest lower-level entries.
int SwitchLevel(RTE_wa_type* route, RTE_srch_wa_type* side) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint8_t const old = side->lyr;
    RTE_lyr_threshold_type const& row = rte_lyr_thresholds[std::size_t{cfg->lyr_cfg} * 5 + old];
    // `keep` is how many entries below the new level may survive. It is 0, so that all of them go,
    // unless the quick setting applies and the side leaves level 0 or 1; then it is half the row's
    // count.
    std::uint32_t keep = cfg->lyr_quick && old <= 1 ? row.keep_cnt / 2u : 0u;
    bool reread = route->map_cnt > 0;
    // Stays true only if there is at least one map and bit 9 of the network flags is set in each
    // of them. One map without it stops the loop and the entries keep the levels they were given
    // when they were made.
    for (std::uint16_t i = 0; i < route->map_cnt && reread; ++i) {
        reread = (mdb::NodHeader_t(&route->maps[i]->nod).NetFlags() >> 9 & 1u) != 0;
    }
    if (reread) keep = row.keep_cnt;
    // The level rises before the entries are sorted out, since they are compared with the new
    // level. The row was picked with the old one.
    ++side->lyr;
    // These counters are what level_switch_ready measures against the row of the current level, so
    // they start again from nothing at the new level.
    side->up_cnt = side->up_away_cnt = side->behind_cnt = 0;
    side->up_iters = {};
    RTE_update_level_blk_switch(route, side);
    // The old tree is cut loose from the side first, so that InsertIntoTree builds a new one while
    // the old one is taken apart. The first entry that survives becomes the new root, and as
    // entries arrive best first, that is the one to expand next.
    Entry_t* const old_root = side->root;
    side->root = nullptr;
    bool first = true;
    std::uint64_t bound = 0;
    std::uint32_t kept = 0;
    int status = Dismantle(route, old_root, [&](Entry_t* e) {
        if (reread) {
            // Where the view or the node cannot be read, the entry simply keeps the level in its
            // flags; the switch does not fail over it.
            MDB_rte_nod_wa_type* view = ViewOf(route, RTE_map_index(route, e->node));
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = RTE_local_node(route, e->node);
            std::uint8_t level = 0;
            if (view && RTE_get_node_info(view, &block, &node, route) == MDB_DONE &&
                RTE_get_node_max_rte_lvl(view, route, &block, &node, &level) == MDB_DONE) {
                e->flags = static_cast<std::uint16_t>((e->flags & ~RTE_OL_LEVEL_MASK) | (level & 7u));
            }
        }
        std::uint64_t const f = std::uint64_t{e->cost} + e->estimate;
        // The first entry sets the limit for the lower levels, whether or not it is kept itself.
        // With a total of 1000 and a `keep_slack` of 64 the bound is 1000 + 64000 / 256 = 1250.
        if (first) bound = f + f * row.keep_slack / 256;
        first = false;
        // Only entries below the new level are subject to the count and the bound; those at or
        // above it stay however many and however dear they are.
        if (EntryLevel(e) < side->lyr) {
            if (kept >= keep || f > bound) {
                rte_free_olist_entry(route, side, e);
                return 0;
            }
            ++kept;
        }
        bool inserted = true;
        InsertIntoTree(route, side, e, -1, &inserted);
        if (!inserted) {
            rte_free_olist_entry(route, side, e);
            return 0;
        }
        // An inserted entry is either the root or has a parent. Anything else means that the tree
        // is broken, and the 1 ends the dismantling with that status.
        return e != side->root && !e->parent ? 1 : 0;
    });
    if (status == MDB_DONE && !side->jump_released && side->jump_list) {
        std::uint8_t n = 0;
        for (std::uint8_t i = 0; i < side->jump_cnt; ++i) {
            Entry_t* e = side->jump_list[i];
            // Held jumps may lag one level behind, not more: at a new level 3, jumps of level 1
            // are freed and those of level 2 stay. The list is closed up in place from front to
            // back, which keeps its ascending order.
            if (EntryLevel(e) + 1u < side->lyr) {
                rte_free_olist_entry(route, side, e);
            } else {
                side->jump_list[n++] = e;
            }
        }
        side->jump_cnt = n;
        // The waiting time counted for the jumps belongs to the ones held; with none left, the
        // next jump starts a new count.
        if (n == 0) side->jump_iter_cnt = 0;
    }
    return status;
}

}  // namespace

// ---- Route node keys.

std::uint16_t RTE_map_index(RTE_wa_type const* route, std::uint32_t key) {
    // A key holds the map index in the bits from `node_shift` up and the map's own node number
    // below them: with a shift of 24, 0x03000012 is node 0x12 of map 3. Shifting a 32-bit value by
    // 32 or more is undefined in C++, so such a setting is treated apart, as one map with index 0
    // whose node numbers fill the key.
    std::uint32_t const shift = route->cfg->node_shift;
    return static_cast<std::uint16_t>(shift >= 32 ? 0 : key >> shift);
}

std::uint32_t RTE_local_node(RTE_wa_type const* route, std::uint32_t key) {
    std::uint32_t const shift = route->cfg->node_shift;
    return shift >= 32 ? key : key & ((1u << shift) - 1);
}

std::uint32_t RTE_node_key(RTE_wa_type const* route, std::uint16_t mapIndex, std::uint32_t node) {
    std::uint32_t const shift = route->cfg->node_shift;
    // The inverse of RTE_map_index and RTE_local_node. The node is masked so that its high bits
    // cannot spill into the map index; this would also turn cNone into an ordinary looking key, so
    // callers have to test for cNone before they come here.
    return shift >= 32 ? node : std::uint32_t{mapIndex} << shift | (node & ((1u << shift) - 1));
}

bool RTE_is_basemap_node(RTE_wa_type const* route, std::uint32_t key) {
    // cNone is ruled out explicitly, since its top bits would otherwise be read as a map index.
    return route->bmap_wa != nullptr && key != cNone && RTE_map_index(route, key) == route->bmap_idx;
}

// ---- Goal entries.

int RTE_init_goal_entry(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t node, RTE_olist_entry_type** out) {
    *out = nullptr;
    // A side starts where the other side is heading, so the start is read from the other side's
    // target, and only the estimate uses the side's own target.
    MDB_rte_cfg_type const* cfg = route->cfg;
    RTE_srch_wa_type* const other = OtherSide(route, side);
    MDB_rte_goal_type const* goal = other->target;
    std::uint16_t const mapIndex = other->target_map;
    // The node must be one of the goal's two ends. If both ends are the same node it counts as end
    // B, and with it go B's distance, access and class byte. cNone is refused even if an end of
    // the goal is cNone.
    bool const endB = node == goal->node_b && node != cNone;
    if (!endB && (node != goal->node_a || node == cNone)) return MDB_FAILED;
    std::uint32_t const otherEnd = endB ? goal->node_a : goal->node_b;
    std::uint32_t const distance = endB ? goal->dist_b : goal->dist_a;
    std::uint8_t const access = endB ? goal->acc_b : goal->acc_a;
    auto const penalty = static_cast<std::uint16_t>(std::uint32_t{cfg->est_spd} * access + route->spd_bias);
    MDB_rte_nod_wa_type* view = ViewOf(route, mapIndex);
    if (!view) return MDB_FAILED;
    std::uint8_t adjIdx = cNoAdjacency;
    std::uint32_t link = cNone;
    MDB_adj_node_info_type const* along = nullptr;
    // With both ends known, the entry is dressed up as an arrival from the other end over the
    // goal's link. The first expansion then finds its arrival record and knows heading, turns and
    // link like any other. With one end there is no predecessor, no link and no adjacency index.
    // `route->adj[0]` serves as scratch space here, and the next expansion overwrites it.
    if (otherEnd != cNone) {
        MDB_adj_node_info_type& a = route->adj[0];
        if (int const status = RTE_get_node_adjacency(route, view, otherEnd, node, goal->lnk_ofs, 0, &a)) {
            return status;
        }
        adjIdx = a.adj_lnk_ndx;
        link = a.adj_lnk_ofs;
        along = &a;
    }
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type info;
    // The node is read before an entry is allocated, so that a failure up to this point has no
    // block to give back.
    info.node_id = node;
    if (int const status = RTE_get_node_info(view, &block, &info, route)) return status;
    Entry_t* e = rte_alloc_olist_entry(route, side);
    if (!e) return MDB_NO_ROOM;
    std::uint32_t const classByte = goal->flags >> (endB ? MDB_GOAL_CLASS_B_SHIFT : MDB_GOAL_CLASS_A_SHIFT);
    // The distance counts in 2^32 parts of the circle. Adding 2^31 before the shift rounds to the
    // nearest metre instead of down.
    std::uint64_t const metres = (std::uint64_t{distance} * MDB_rte_metres_per_circle + (1ull << 31)) >> 32;
    e->node = RTE_node_key(route, mapIndex, node);
    e->pred = otherEnd == cNone ? cNone : RTE_node_key(route, mapIndex, otherEnd);
    e->pred2 = cNone;
    e->adj_idx = adjIdx;
    e->pred_adj_idx = cNoAdjacency;
    e->link = link;
    std::uint32_t const estimate = RTE_est_distance_cost(route, &info.posn, &side->target->posn);
    std::uint16_t flags = RTE_OL_GOAL;
    flags |= (goal->flags >> MDB_GOAL_LEVEL_SHIFT) & RTE_OL_LEVEL_MASK;
    if (goal->flags & MDB_GOAL_CATEGORY_2) flags |= RTE_OL_CATEGORY_2;
    flags |= static_cast<std::uint16_t>((classByte & 7u) << RTE_OL_SPEED_SHIFT);
    if (side == &route->fwd) flags |= RTE_OL_FORWARD;
    // End B is reached by going from A to B, which is the link's forward direction. ArrivalOf
    // later looks for the node's record of the same link with the opposite bit, so a wrong bit
    // here would hide the arrival.
    if (endB) flags |= RTE_OL_DIRECTION;
    e->flags = flags;
    if (cfg->fastest) {
        // A goal with one end converts with its own class byte for that end.
        std::uint32_t const seconds =
            along ? RTE_spd_dist_to_time_cost(route, static_cast<std::uint32_t>(metres), SpeedClass(*along),
                                              Bonus(*along), Mph(*along))
                  : RTE_spd_dist_to_time_cost(route, static_cast<std::uint32_t>(metres), classByte & 7u,
                                              (classByte >> 3) & 7u, (classByte >> 6) & 1u);
        // In a fastest route the access penalty goes through the same conversion as the estimate.
        // The converted value is both added to the cost and kept as the penalty, so that `penalty`
        // remains the part of `cost` that is not travel itself.
        auto const converted = static_cast<std::uint16_t>(EstimateCost(route, penalty));
        e->cost = RTE_saturate(std::uint64_t{seconds} + converted);
        e->estimate = EstimateCost(route, estimate);
        e->penalty = converted;
    } else {
        e->cost = RTE_saturate(metres + penalty);
        e->estimate = estimate;
        e->penalty = penalty;
    }
    *out = e;
    return MDB_DONE;
}

// ---- Level switching and jump entries.

std::uint8_t level_switch_ready(RTE_wa_type* route, RTE_srch_wa_type* side) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    // There are five rows for each `lyr_cfg`, indexed as `lyr_cfg * 5 + lyr`: configuration 2 at
    // level 3 reads row 13. A level above 4 would read into the rows of the next configuration.
    if (side->lyr >= cfg->max_lyr || side->lyr > 4) return 0;
    RTE_lyr_threshold_type const& row = rte_lyr_thresholds[std::size_t{cfg->lyr_cfg} * 5 + side->lyr];
    std::uint32_t const freeCount = route->clist_heap.free_cnt;
    // Moves up that only led away from the target on one-way roads do not count towards the
    // switch. The difference is held at 0 because the counters are unsigned.
    std::uint32_t const up = side->up_cnt >= side->up_away_cnt ? side->up_cnt - side->up_away_cnt : 0u;
    for (int j = 0; j < 3; ++j) {
        // One pair is enough: the side has made `a` moves up, has expanded `b` entries since that
        // many were reached, and has got `dist` away from its start. The first pair that is met
        // decides, and the closed heap's fill then gives the final yes or no; the rule below is
        // not tried any more.
        if (up >= row.pairs[j].a && side->up_iters[j] >= row.pairs[j].b && side->radius >= row.dist) {
            return freeCount <= side->fin_lim;
        }
    }
    // With the closed heap running low, the side may switch earlier and at any radius: after a
    // quarter of the first pair's expansions, rounded up (10 becomes 13 / 4 = 3), or as soon as
    // the second pair has begun to count. At least one move up is still needed.
    if (side->up_cnt == 0 || freeCount >= side->blk_lim) return 0;
    if (side->up_iters[0] >= (row.pairs[0].b + 3) / 4 || side->up_iters[1] != 0) return freeCount <= side->fin_lim;
    return 0;
}

int rte_add_bmap_jumps_to_open_list(RTE_wa_type* route, RTE_srch_wa_type* side) {
    // Set before the first insertion and never cleared in this file. PlaceEntry reads it for two
    // things: later jumps skip the list and go straight into the tree, and a failed PushJump must
    // not free an entry that has been handed over here.
    side->jump_released = 1;
    int status = 0;
    std::uint8_t i = 0;
    // The list is ascending, so in an empty tree the cheapest jump becomes the root. When a report
    // stops the loop, `i` has already moved past the reported entry, which stays in the tree; the
    // clean-up below frees only the entries after it.
    for (; i < side->jump_cnt && status == MDB_DONE; ++i) {
        Entry_t* e = side->jump_list[i];
        bool inserted = true;
        InsertIntoTree(route, side, e, -1, &inserted);
        if (!inserted) {
            rte_free_olist_entry(route, side, e);
        } else {
            status = Report(route, 0, e, &e->pred);
        }
    }
    // Entries left behind by a stopping report go back to the heap.
    for (; i < side->jump_cnt; ++i) rte_free_olist_entry(route, side, side->jump_list[i]);
    side->jump_cnt = 0;
    return status;
}

// ---- Meetings.

namespace {

// The half of a solution that a side contributes.
struct Half_t {
    // Points at the fields of a solution, so that MeetingCheck can write its own half and the
    // other side's half without asking which direction it is searching.
    std::uint32_t* pred;
    std::uint8_t* adjIdx;
};

Half_t HalfOf(RTE_wa_type* route, RTE_srch_wa_type* side, RTE_solution_id_type* s) {
    if (side == &route->fwd) return {&s->fwd_pred, &s->fwd_adj_idx};
    return {&s->bwd_pred, &s->bwd_adj_idx};
}

// The adjacency at the meeting node towards a half's predecessor over the link it came by: its link index is one
// of the predecessor's block, so it becomes a link offset there first.
int MeetingLink(RTE_wa_type* route, std::uint32_t node, std::uint32_t pred, std::uint8_t adjIdx,
                MDB_adj_node_info_type* out) {
    // Called only for arrivals with an adjacency index. Those never cross maps, because a
    // transition carries cNoAdjacency, so the predecessor's number can be looked up in the meeting
    // node's own map. The record found leaves the meeting node towards the predecessor.
    MDB_rte_nod_wa_type* predView = ViewOf(route, RTE_map_index(route, pred));
    MDB_rte_nod_wa_type* view = ViewOf(route, RTE_map_index(route, node));
    if (!predView || !view) return MDB_FAILED;
    std::uint32_t const offset = RTE_get_link_id_from_node(route, predView, RTE_local_node(route, pred), adjIdx, 0, 0);
    if (offset == cNone) return MDB_FAILED;
    return RTE_get_node_adjacency(route, view, RTE_local_node(route, node), RTE_local_node(route, pred), offset, 0,
                                  out);
}

// One half of the window: from the arrival at the meeting node back along the side's closed list.
void TraceHalf(RTE_wa_type* route, RTE_srch_wa_type* side, std::uint32_t pred, std::uint32_t pred2, std::uint8_t adjIdx,
               std::uint8_t predAdjIdx, std::array<std::uint32_t, cWindow>& nodes,
               std::array<std::uint32_t, cWindow - 1>& links, int direction) {
    std::uint32_t node = nodes[cWindowHalf];
    for (std::uint32_t k = 1; k <= cWindowHalf && pred != cNone; ++k) {
        // For the forward half the cast turns a negative step into a huge unsigned number, and the
        // addition wraps back to the right slot: step 2 gives 30 - 2 = 28.
        std::size_t const at = cWindowHalf + static_cast<std::size_t>(direction * static_cast<int>(k));
        nodes[at] = pred;
        std::uint32_t link = cNone;
        // The step over a map transition has no link, and its slot stays cNone. InsertInnerNodes
        // then leaves that pair of nodes as it is.
        if (adjIdx != cNoAdjacency && RTE_map_index(route, pred) == RTE_map_index(route, node)) {
            if (MDB_rte_nod_wa_type* view = ViewOf(route, RTE_map_index(route, pred))) {
                link = RTE_get_link_id_from_node(route, view, RTE_local_node(route, pred), adjIdx, 0, 0);
            }
        }
        // The link belongs between the new node and the one nearer the middle: going left, node 29
        // uses `links[29]`, and going right, node 31 uses `links[30]`.
        links[direction < 0 ? at : at - 1] = link;
        // An arrival carries the full key of its predecessor's arrival: the predecessor, the node
        // before it and the index used there. That picks the one settled arrival this path really
        // came from, where a search by node alone could follow another path. If it is not settled
        // the half ends, with the predecessor already in the window.
        Closed_t const* c = RTE_clist_find_seg(route, side, pred, pred2, predAdjIdx);
        if (!c) break;
        node = pred;
        pred = c->pred;
        pred2 = c->pred2;
        adjIdx = c->adj_idx;
        predAdjIdx = c->pred_adj_idx;
    }
}

// Fills in the routing nodes that higher-level links skip, in each half from the middle outwards: a node's
// adjacency towards its neighbour names the first node of the link's run, which moves in between them (the outer
// nodes moving outwards, the outermost falling off), and is then checked the same way, along the link.
void InsertInnerNodes(RTE_wa_type* route, std::array<std::uint32_t, cWindow>& nodes,
                      std::array<std::uint32_t, cWindow - 1>& links) {
    for (int direction : {-1, 1}) {
        std::size_t inner = cWindowHalf;
        bool inserted = false;
        std::uint8_t along = 0;  // The direction bit of the run, once a node was inserted.
        // Each check moves one slot outwards or pushes one node out of the window.
        for (std::uint32_t guard = 0; guard < 2 * cWindow; ++guard) {
            std::size_t const outer = inner + static_cast<std::size_t>(direction);
            // One test covers both ends: going left from slot 0, `outer` wraps to a huge number
            // and is also past the window. An empty slot means that the traced path ends here.
            if (outer >= cWindow || nodes[outer] == cNone) break;
            std::size_t const linkAt = direction < 0 ? outer : inner;
            std::uint32_t const a = nodes[outer], b = nodes[inner], link = links[linkAt];
            MDB_rte_nod_wa_type* view = ViewOf(route, RTE_map_index(route, a));
            MDB_adj_node_info_type adjacency;
            // A node just inserted lies in the middle of the run, so its record is looked up by
            // link and direction; an original node's record is found by its neighbour. Pairs in
            // different maps or without a link are never read.
            bool const read = link != cNone && view && RTE_map_index(route, a) == RTE_map_index(route, b) &&
                              (inserted ? RTE_get_node_adjacency_along_link(route, view, RTE_local_node(route, a), link,
                                                                            along, &adjacency)
                                        : RTE_get_node_adjacency(route, view, RTE_local_node(route, a),
                                                                 RTE_local_node(route, b), link, 0, &adjacency)) == 0;
            std::uint32_t const first = read ? adjacency.adj_first_node : cNone;
            // Nothing lies between the two nodes, or nothing is known, so the check moves one slot
            // outwards. Take A outside B with x and y skipped: A names x, giving A x B; x names y,
            // giving A x y B; y names B itself, and the check moves on.
            if (first == cNone || first == RTE_local_node(route, b) || first == RTE_local_node(route, a)) {
                inner = outer;
                inserted = false;
                continue;
            }
            if (!inserted) along = Forward(adjacency);
            inserted = true;
            std::uint32_t const key = RTE_node_key(route, RTE_map_index(route, a), first);
            if (direction < 0) {
                // With `outer` at 29, slots 1 to 29 move to 0 to 28, so the old outer node lands
                // in 28 and slot 29 is free for the new one. The middle at 30 never moves.
                std::copy(nodes.begin() + 1, nodes.begin() + static_cast<std::ptrdiff_t>(outer) + 1, nodes.begin());
                std::copy(links.begin() + 1, links.begin() + static_cast<std::ptrdiff_t>(outer) + 1, links.begin());
                if (outer > 0) links[outer - 1] = link;
            } else {
                // The mirror case: with `outer` at 31, nodes 31 to 59 move to 32 to 60 and the
                // last one drops out. The links move by one from `inner`, since link 30 is the one
                // to the right of the middle.
                std::copy_backward(nodes.begin() + static_cast<std::ptrdiff_t>(outer), nodes.end() - 1, nodes.end());
                std::copy_backward(links.begin() + static_cast<std::ptrdiff_t>(inner), links.end() - 1, links.end());
                links[inner] = link;
            }
            nodes[outer] = key;
            // The run is now split in two, and both parts belong to the same link, so both slots
            // name it. The bound on the next line matters because there is one link slot fewer
            // than there are nodes.
            links[linkAt] = link;
            if (outer + 1 < cWindow && direction > 0) links[outer] = link;
        }
    }
}

// The path restrictions across the meeting: 1 in `*rejected` when one prohibits the path, else their cost added.
int CheckPathRestrictions(RTE_wa_type* route, std::uint32_t node, Entry_t const* fwdArrival, Closed_t const* fwdClosed,
                          Entry_t const* bwdArrival, Closed_t const* bwdClosed, bool* rejected, std::uint32_t* cost) {
    *rejected = false;
    std::array<std::uint32_t, cWindow> nodes;
    std::array<std::uint32_t, cWindow - 1> links;
    nodes.fill(cNone);
    links.fill(cNone);
    nodes[cWindowHalf] = node;
    // Each side supplies either an open arrival, the root now being expanded, or a settled one,
    // and the other pointer of the pair is null. Both carry the same key fields, so either can
    // start the trace.
    if (fwdArrival) {
        TraceHalf(route, &route->fwd, fwdArrival->pred, fwdArrival->pred2, fwdArrival->adj_idx,
                  fwdArrival->pred_adj_idx, nodes, links, -1);
    } else {
        TraceHalf(route, &route->fwd, fwdClosed->pred, fwdClosed->pred2, fwdClosed->adj_idx, fwdClosed->pred_adj_idx,
                  nodes, links, -1);
    }
    if (bwdArrival) {
        TraceHalf(route, &route->bwd, bwdArrival->pred, bwdArrival->pred2, bwdArrival->adj_idx,
                  bwdArrival->pred_adj_idx, nodes, links, 1);
    } else {
        TraceHalf(route, &route->bwd, bwdClosed->pred, bwdClosed->pred2, bwdClosed->adj_idx, bwdClosed->pred_adj_idx,
                  nodes, links, 1);
    }
    // This must come before the checks: a restriction that names a node which a higher-level link
    // skips could not match the window otherwise.
    InsertInnerNodes(route, nodes, links);
    std::uint32_t const inner = node;
    // Tries each node before the meeting as the start of a path, from the nearest outwards, with
    // the window's last slot as the limit. Slots are filled from the middle without gaps, so the
    // first empty one ends the half: with three nodes traced, 29, 28 and 27 are tried and 26 stops
    // it.
    for (std::uint32_t k = 1; k <= cWindowHalf; ++k) {
        std::uint8_t const start = static_cast<std::uint8_t>(cWindowHalf - k);
        if (nodes[start] == cNone) break;
        std::uint8_t restricted = 0;
        if (int const status =
                rte_is_path_restricted(route, nodes.data(), 0, start, cWindow - 1, &restricted, cost, &inner)) {
            return status;
        }
        if (restricted) {
            *rejected = true;
            return MDB_DONE;
        }
    }
    // The same from the other half, with the direction argument 1 and slot 0 as the limit. The
    // cost goes to the same variable as above.
    for (std::uint32_t k = 1; k <= cWindowHalf; ++k) {
        std::uint8_t const start = static_cast<std::uint8_t>(cWindowHalf + k);
        if (nodes[start] == cNone) break;
        std::uint8_t restricted = 0;
        if (int const status = rte_is_path_restricted(route, nodes.data(), 1, start, 0, &restricted, cost, &inner)) {
            return status;
        }
        if (restricted) {
            *rejected = true;
            return MDB_DONE;
        }
    }
    return MDB_DONE;
}

bool Duplicate(RTE_solution_id_type const& s, RTE_solution_id_type const& e) {
    // Both direction flags of a solution are taken against the direction of travel, which is why
    // the forward flag of one can be compared with the backward flag of another.
    if (e.node == s.node && e.fwd_link == s.fwd_link && e.fwd_dir == s.fwd_dir && e.bwd_link == s.bwd_link &&
        e.bwd_dir == s.bwd_dir) {
        return true;
    }
    // The same route can be met at two neighbouring nodes. On A-B-C, the solution `e` at B leaves
    // over link BC, and the new one at C arrives from B over BC in the same direction. The
    // exception is an `e` that came to its node over that very link the other way: it turns round
    // there and is a different route.
    if (e.node == s.fwd_pred && s.fwd_link == e.bwd_link && s.fwd_dir == e.bwd_dir &&
        !(s.fwd_link == e.fwd_link && s.fwd_dir != e.fwd_dir)) {
        return true;
    }
    // The mirror case: the new solution lies one node before the recorded one.
    return s.node == e.fwd_pred && s.bwd_link == e.fwd_link && s.bwd_dir == e.fwd_dir &&
           !(s.bwd_link == e.bwd_link && s.bwd_dir != e.bwd_dir);
}

// R, the current side's root at node n, meets the other side's settled arrivals at n.
int MeetingCheck(RTE_wa_type* route, RTE_srch_wa_type* side, Entry_t const* root, bool* recorded) {
    *recorded = false;
    MDB_rte_cfg_type const* cfg = route->cfg;
    RTE_srch_wa_type* const other = OtherSide(route, side);
    std::uint32_t const n = root->node;
    bool const onBasemap = RTE_is_basemap_node(route, n);
    if (onBasemap && route->map_cnt > 1 && !route->fwd.on_bmap && !route->bwd.on_bmap &&
        route->bmap_sol_cnt + 1u == cfg->max_sols) {
        // The last place is kept for a route that does not meet on the basemap: with `max_sols` of
        // 4 and three basemap solutions, the fourth is not recorded. From then on RTE_calc_route
        // closes basemap roots without expanding them, no new transitions to the basemap are
        // offered, and the search goes on even after its extra iterations.
        route->bmap_sol_cap = 1;
        return MDB_DONE;
    }
    // The backward side must not meet the forward side inside the straight-ahead run, since the
    // route would then leave the run before its end. Only the first `straight_cnt` places are
    // filled, so the search stops there.
    if (side == &route->bwd &&
        std::find(route->straight_nodes.begin(), route->straight_nodes.begin() + route->straight_cnt, n) !=
            route->straight_nodes.begin() + route->straight_cnt) {
        return MDB_DONE;
    }
    std::array<Closed_t*, 3> arrivals{};
    std::uint32_t const count = rte_clist_find_nodes(route, other, n, arrivals.data(), 3);
    bool const forward = side == &route->fwd;
    for (std::uint32_t c = 0; c < count && route->sol_cnt < cfg->max_sols; ++c) {
        Closed_t const* C = arrivals[c];
        // The solution is built directly in the next free place, but counts only when `sol_cnt` is
        // raised at the end. A `continue` on the way leaves the place to the next candidate, which
        // starts by clearing it.
        RTE_solution_id_type& s = route->sols[route->sol_cnt];
        s = RTE_solution_id_type{};
        s.node = n;
        s.penalty = RTE_saturate(std::uint64_t{root->penalty} + C->penalty);
        Half_t const mine = HalfOf(route, side, &s), theirs = HalfOf(route, other, &s);
        *mine.pred = root->pred;
        *mine.adjIdx = root->adj_idx;
        *theirs.pred = C->pred;
        *theirs.adjIdx = C->adj_idx;

        bool rejected = false;
        std::uint32_t pathCost = 0;
        if (int const status =
                CheckPathRestrictions(route, n, forward ? root : nullptr, forward ? nullptr : C,
                                      forward ? nullptr : root, forward ? C : nullptr, &rejected, &pathCost)) {
            return status;
        }
        if (rejected) continue;

        MDB_adj_node_info_type fwdAdj, bwdAdj;
        bool haveFwd = false, haveBwd = false;
        if (s.fwd_adj_idx != cNoAdjacency) {
            // MDB_NONE is no failure here: the link stays at its default, and the bearing test for
            // U-turns is skipped because there is no record to take a bearing from.
            int const status = MeetingLink(route, n, s.fwd_pred, s.fwd_adj_idx, &fwdAdj);
            if (status != MDB_DONE && status != MDB_NONE) return status;
            if (status == MDB_DONE) {
                haveFwd = true;
                s.fwd_link = fwdAdj.adj_lnk_ofs;
                s.fwd_dir = Forward(fwdAdj);
            }
        }
        if (s.bwd_adj_idx != cNoAdjacency) {
            int const status = MeetingLink(route, n, s.bwd_pred, s.bwd_adj_idx, &bwdAdj);
            if (status != MDB_DONE && status != MDB_NONE) return status;
            if (status == MDB_DONE) {
                haveBwd = true;
                s.bwd_link = bwdAdj.adj_lnk_ofs;
                // The backward record leaves the meeting node in the direction of travel, the
                // forward one against it. Inverting this flag gives both the same meaning, which
                // Duplicate and the U-turn test rely on.
                s.bwd_dir = !Forward(bwdAdj);
            }
        }
        // Neither side has paid for a change of link at the meeting itself, so it is added here by
        // the same rule that StepCost uses within a side. A shortest route scales it by the speed
        // class of the backward link, or by class 0 if that is unknown.
        if (s.fwd_link != s.bwd_link) {
            std::uint64_t change = cfg->link_change_cost;
            if (!cfg->fastest) change *= route->spd_pairs[haveBwd ? SpeedClass(bwdAdj) : 0][0];
            s.penalty = RTE_saturate(s.penalty + change);
        }
        bool duplicate = false;
        for (std::uint8_t e = 0; e < route->sol_cnt && !duplicate; ++e) duplicate = Duplicate(s, route->sols[e]);
        if (duplicate) continue;
        if (!cfg->allow_u_turns && s.fwd_adj_idx != cNoAdjacency && s.bwd_adj_idx != cNoAdjacency) {
            // Both adjacencies leave the meeting node: the same way along one link, or nearly so along two.
            if (s.fwd_link == s.bwd_link) {
                // The backward flag was inverted, so differing flags mean that both records leave
                // the node the same way along the one link: the route would come in and go
                // straight back. Equal flags mean that it passes through.
                if (s.fwd_dir != s.bwd_dir) continue;
            } else if (haveFwd && haveBwd && Deviation(fwdAdj.adj_bearing, bwdAdj.adj_bearing) <= cUTurnBand) {
                continue;
            }
        }
        // The forward half came in by a map transition, and the backward half continues in the map
        // it came from: the route would hop into this map and straight out again.
        if (s.fwd_adj_idx == cNoAdjacency && s.fwd_pred != cNone && s.bwd_pred != cNone &&
            RTE_map_index(route, s.fwd_pred) == RTE_map_index(route, s.bwd_pred)) {
            continue;
        }
        s.penalty = RTE_saturate(std::uint64_t{s.penalty} + pathCost);
        ++route->sol_cnt;
        if (onBasemap) ++route->bmap_sol_cnt;
        *recorded = true;
        if (int const status = Report(route, 3, root, &root->pred)) return status;
    }
    return MDB_DONE;
}

}  // namespace

// ---- Turns and termination.

int RTE_calc_route(RTE_wa_type* route) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    RTE_srch_wa_type* cur = &route->fwd;
    RTE_srch_wa_type* oth = &route->bwd;
    // The turn counter is wider than a byte, so that a side with 255 expansions a turn still yields.
    std::uint32_t i = 0;
    // `i` counts the expansions of the current turn. With `f` of 3 the first turn expands at 1 and
    // 2; at 3 the sides swap and `i` starts from 0, so the turns after that have three. Setting `i
    // = f` and continuing hands the turn over on the next pass.
    std::uint32_t const f = cfg->side_iters;
    int status = 0;
    bool done = false, retried = false;
    // Capped so that the subtraction below cannot wrap. `H` is the number of free closed blocks
    // under which held jumps are released: with 75 percent and 8000 blocks, that is 2000.
    std::uint32_t const heapFill = std::min<std::uint32_t>(cfg->jump_heap_pct, 100);
    std::uint32_t const H =
        static_cast<std::uint32_t>(std::uint64_t{100 - heapFill} * route->clist_heap.total_cnt / 100);
    auto const plain = [](RTE_srch_wa_type const* s) { return !s->jump_released && !s->on_bmap && !s->jump_cnt; };
    auto const yieldsEarly = [&](RTE_srch_wa_type const* s, RTE_srch_wa_type const* o) {
        // A side on the basemap gives its turn away while the other side still has a root and no
        // jump. At the start of a turn `i` is 0 and passes both limits, so the turn is skipped
        // entirely. `i < f` keeps the pass after `i = f` from yielding again, which would prevent
        // the swap.
        return s->on_bmap && i < f && i < f / 2 + 1 && o->root && plain(o);
    };
    while (status == MDB_DONE && !done) {
        if (route->progress_fn) {
            std::uint32_t pct = route->progress_pct;
            if (route->sol_cnt) {
                // Once there is a solution, the extra iterations account for the last 15 percent:
                // with 20 of 40 done, the progress is 85 + 7 = 92.
                pct = cfg->extra_iters ? 85u + route->extra_cnt * 15u / cfg->extra_iters : 100u;
            } else if (route->progress_pct <= 84 && route->est_total != 0) {
                std::uint64_t const total = route->est_total;
                // Adds up how much nearer both sides have come to their targets. If the total is
                // 1000 and both are still 700 away, 600 is gone and the progress is 51. The best
                // estimates are capped at the total so that the difference cannot go below 0, and
                // the result stops at 85 until a solution is found.
                std::uint64_t const gone = 2 * total - std::min<std::uint64_t>(route->fwd.best_est, total) -
                                           std::min<std::uint64_t>(route->bwd.best_est, total);
                pct = std::min<std::uint32_t>(static_cast<std::uint8_t>(gone * 85 / total), 85);
            }
            // Progress never goes back, not even when the first solution changes the way it is
            // computed. The thresholds that release jumps read the same field.
            route->progress_pct = static_cast<std::uint8_t>(std::max<std::uint32_t>(pct, route->progress_pct));
            if (!route->progress_fn(7, nullptr, nullptr, route->progress_pct, route->progress_ud)) {
                status = 1;
                break;
            }
        }
        ++i;
        if (yieldsEarly(cur, oth)) {
            i = f;
            continue;
        }
        if (i >= f) {
            std::swap(cur, oth);
            i = 0;
            if (yieldsEarly(cur, oth)) {
                i = f;
                continue;
            }
        }
        // A side whose jumps are already in its open list waits for one that has not released any
        // yet, as long as that one has something to expand.
        if (!cur->on_bmap && cur->jump_released && !oth->jump_released && !oth->on_bmap && oth->root) {
            i = f;
            continue;
        }
        // The side on the higher level waits for the lower one, so that both climb roughly
        // together. It does not wait for a side without a root, which could never catch up.
        if (cur->lyr > oth->lyr && oth->root && (!oth->on_bmap || cur->on_bmap) &&
            (cur->jump_released || !oth->jump_released)) {
            i = f;
            continue;
        }
        // Each expansion ends by settling the root in a closed block, so none is started without a
        // free one.
        if (route->clist_heap.free_cnt == 0) {
            status = 2;
            break;
        }
        // An empty open list does not end the search at once. Held jumps are released first, the
        // side's own and then the other side's. After that, with a solution found, the other side
        // may finish; with none, the search ends when both are empty.
        if (!cur->root) {
            if (cur->jump_cnt && !cur->jump_released) {
                status = rte_add_bmap_jumps_to_open_list(route, cur);
            } else if (oth->jump_cnt && !oth->jump_released) {
                status = rte_add_bmap_jumps_to_open_list(route, oth);
                i = f;
            } else if (route->sol_cnt) {
                if (oth->root) {
                    i = f;
                } else {
                    done = true;
                }
            } else if (!oth->root) {
                status = 3;
            } else if (cur->lyr > oth->lyr) {
                i = f;
            } else if (route->bmap_wa && route->map_cnt > 1 && (cur->jump_released || cur->jump_cnt)) {
                // Go on: the other side has a root.
            } else if (!retried) {
                // An empty side without jumps passes the turn on once, in the hope that the other
                // side still reaches its settled arrivals. `retried` is never reset, so the next
                // time either side gets to this point the search ends without a route.
                retried = true;
                i = f;
            } else {
                status = 3;
            }
            continue;
        }
        Entry_t* const root = cur->root;
        bool recorded = false;
        // The cheap look-up for one settled arrival at the node guards the full check, which
        // traces and restriction-checks whole windows.
        if (rte_clist_find_node(route, oth, root->node)) status = MeetingCheck(route, cur, root, &recorded);
        if (status != MDB_DONE) break;
        if (recorded || (route->bmap_sol_cap && RTE_is_basemap_node(route, root->node))) {
            // A root that gave a solution is settled without being expanded, as is a basemap root
            // after the cap. If the meeting was rejected, the root is expanded as usual, because
            // another way through it may still be valid.
            status = rte_move_olist_root_to_clist(route, cur);
        } else {
            status = rte_olist_expand_root(route, cur);
            if (status == MDB_DONE && level_switch_ready(route, cur)) status = SwitchLevel(route, cur);
            if (status == MDB_DONE && cur->jump_cnt && !cur->jump_released) {
                // Counts the expansions made while jumps are waiting. They are released at the
                // first progress limit once they have waited long enough or the side makes no
                // headway, and regardless of waiting at the second limit, with a solution, with a
                // low closed heap or above level 2.
                ++cur->jump_iter_cnt;
                std::uint8_t const pct = route->progress_pct;
                if ((pct >= cfg->jump_pct_a &&
                     (cur->jump_iter_cnt >= cfg->jump_iters || cur->stall_cnt >= cfg->stall_max)) ||
                    pct >= cfg->jump_pct_b || route->sol_cnt || route->clist_heap.free_cnt < H || cur->lyr > 2) {
                    status = rte_add_bmap_jumps_to_open_list(route, cur);
                }
            }
        }
        if (status == MDB_DONE && route->sol_cnt) {
            // After the first solution the loop runs for `extra_iters` more iterations to find
            // others; with 0 it ends at once. While the last place is kept back from the basemap,
            // it runs on until that place is filled or the open lists are empty.
            if (route->sol_cnt >= cfg->max_sols) {
                done = true;
            } else if (route->extra_cnt < cfg->extra_iters) {
                ++route->extra_cnt;
            } else if (!route->bmap_sol_cap) {
                done = true;
            }
        }
    }
    // Running out of room is no failure if there is already a solution to show. The line below
    // does the reverse: a normal end without any solution is reported as 1.
    if (status == MDB_NO_ROOM && route->sol_cnt) status = 0;
    if (status == MDB_DONE && route->sol_cnt == 0) status = 1;
    return status;
}

// ---- Map transitions.

namespace {

// Whether the view's box holds the side's target while the other side starts on the basemap: such a map is not
// entered, the basemap side reaches its target.
bool HoldsTargetOfBasemapSide(RTE_wa_type* route, RTE_srch_wa_type* side, MDB_rte_nod_wa_type const* view) {
    return OtherSide(route, side)->on_bmap && InBox(view->values.bbox, side->target->posn);
}

// The nodes of a snapped goal that the nearest-node search found in `wa`.
int NearestNodes(RTE_wa_type* route, RTE_srch_wa_type* side, MDB_work_area_tag_type* wa, scposn_type const& at,
                 std::uint8_t bearing, std::uint8_t bearingKnown, std::uint32_t radius, std::uint8_t allRoads,
                 std::array<std::uint32_t, 2>& found, std::uint32_t* link) {
    MDB_rte_goal_type goal;
    rte_find_nrst_node(route, wa, &at, &goal, side == &route->fwd ? 1 : 0, bearing, bearingKnown, radius, allRoads, 0);
    found = {goal.node_a, goal.node_b};
    *link = goal.lnk_ofs;
    // One end is enough; the other may be cNone, and the caller skips it.
    return goal.node_a != cNone || goal.node_b != cNone ? MDB_DONE : MDB_NONE;
}

}  // namespace

int rte_get_multi_map_adjacency(RTE_wa_type* route, RTE_srch_wa_type* side, MDB_adj_node_info_type* out,
                                MDB_rte_node_info_type const* node, std::uint8_t* added, std::uint16_t* mapIndex,
                                std::uint8_t bearing, std::uint8_t bearingKnown) {
    *added = 0;
    MDB_rte_cfg_type const* cfg = route->cfg;
    Entry_t const* root = side->root;
    std::uint16_t const m = RTE_map_index(route, root->node);
    if (m >= route->map_cnt) return MDB_FAILED;
    MDB_rte_nod_wa_type* const own = route->maps[m];
    std::uint8_t const level = side->lyr;
    std::uint8_t const rootLevel = EntryLevel(root);
    std::array<std::uint32_t, 2> found{cNone, cNone};
    std::uint32_t foundLink = cNone;
    // The sources are tried in a fixed order, each only while this is still negative: open maps of
    // the same family, maps that the callback opens, other families' maps by nearest node, and
    // last the basemap.
    std::int32_t target = -1;
    // A map of the same family that lists the node's position among its edge nodes.
    for (std::uint16_t i = 0; i < route->map_cnt && target < 0; ++i) {
        MDB_rte_nod_wa_type* view = route->maps[i];
        if (i == m || !SameFamily(view, own) || (route->bmap_wa && i == route->bmap_idx)) continue;
        if (!InBox(view->values.bbox, node->posn)) continue;
        if (!(view = ViewOf(route, i))) continue;
        if (RTE_find_edge_node(view, &node->posn, &found[0], level) == MDB_DONE) target = i;
    }
    scposn_type point = node->posn;
    if (target < 0 && route->spare_wa && bearingKnown) {
        rte_estimate_position(route, &node->posn, bearing, cTransitionMetres, &point);
    }
    // The views the map-open callback opened, and which of them the route took.
    std::uint8_t opened = 0;
    std::array<bool, 256> taken{};
    if (target < 0 && route->map_open_fn && route->open_views && route->map_cnt < cfg->max_maps) {
        std::uint64_t const room = std::uint64_t{route->clist_heap.free_cnt} * route->clist_heap.blk_sz;
        // The smallest of three limits: the setting, the places left in the route's map table, and
        // how many views would fit into the free part of the closed heap. With 10 maps allowed, 8
        // in use and a setting of 4, at most 2 are asked for.
        std::uint64_t const slots = std::min<std::uint64_t>(
            {cfg->open_maps_max, std::uint64_t{cfg->max_maps} - route->map_cnt, room / sizeof(MDB_rte_nod_wa_type)});
        if (slots > 0) {
            opened = route->map_open_fn(&point, const_cast<MDB_rte_nod_wa_type const**>(route->maps), route->map_cnt,
                                        route->open_views, static_cast<std::uint8_t>(slots), own->values.series,
                                        route->map_open_ud);
            // The callback's answer is held to the number of slots it was offered, since the loops
            // below index the views by it.
            opened = static_cast<std::uint8_t>(std::min<std::uint64_t>(opened, slots));
        }
        for (std::uint8_t j = 0; j < opened && target < 0; ++j) {
            MDB_rte_nod_wa_type* view = &route->open_views[j];
            if (view->values.series != own->values.series || HoldsTargetOfBasemapSide(route, side, view)) continue;
            if (RTE_find_edge_node(view, &node->posn, &found[0], level) != MDB_DONE) continue;
            std::uint16_t index = 0;
            if (RTE_add_map(route, view, &index, 1) == MDB_DONE) {
                taken[j] = true;
                target = index;
            }
        }
    }
    // Another family's map, by its nearest node, a few times from the lowest level.
    if (target < 0 && route->spare_wa && (rootLevel > 0 || side->lvl0_moves < cLevel0Moves)) {
        // A root on the lowest level searches among all roads, and each side may make only three
        // such moves, which are counted below. Roots on higher levels are not limited.
        std::uint8_t const allRoads = rootLevel == 0;
        for (std::uint16_t i = 0; i < route->map_cnt && target < 0; ++i) {
            MDB_rte_nod_wa_type* view = route->maps[i];
            if (i == m || SameFamily(view, own) || (route->bmap_wa && i == route->bmap_idx)) continue;
            // There is one spare work area, opened anew on each candidate; the position test comes
            // first to save opening maps that cannot hold the point.
            if (!InBox(view->values.bbox, point) || RTE_open_series_map(view, route->spare_wa) != MDB_DONE) continue;
            if (NearestNodes(route, side, route->spare_wa, point, bearing, bearingKnown, cFamilyRadius, allRoads, found,
                             &foundLink) == MDB_DONE) {
                target = i;
            }
        }
        for (std::uint8_t j = 0; j < opened && target < 0; ++j) {
            MDB_rte_nod_wa_type* view = &route->open_views[j];
            if (view->values.series == own->values.series || HoldsTargetOfBasemapSide(route, side, view)) continue;
            if (!InBox(view->values.bbox, point) || RTE_open_series_map(view, route->spare_wa) != MDB_DONE) continue;
            if (NearestNodes(route, side, route->spare_wa, point, bearing, bearingKnown, cFamilyRadius, allRoads, found,
                             &foundLink) != MDB_DONE) {
                continue;
            }
            std::uint16_t index = 0;
            if (RTE_add_map(route, view, &index, 1) == MDB_DONE) {
                taken[j] = true;
                target = index;
            }
        }
        if (target >= 0 && rootLevel == 0) ++side->lvl0_moves;
    }
    // The slots are emptied for the next call: views not taken are closed, a taken one lives on in its copy.
    for (std::uint8_t j = 0; j < opened; ++j) {
        if (!taken[j]) MDB_close_rte_nod_work_area(&route->open_views[j]);
        MDB_destroy_rte_nod_wa(&route->open_views[j]);
        MDB_create_rte_nod_wa(&route->open_views[j]);
    }
    // The last resort, and only for roots that have reached the minimum level. It is not used once
    // the basemap has had its share of the solutions. The search starts from the node itself, not
    // from the point moved ahead of it.
    if (target < 0 && route->bmap_wa && rootLevel >= cfg->bmap_min_lyr && !route->bmap_sol_cap) {
        if (NearestNodes(route, side, route->bmap_wa, node->posn, bearing, bearingKnown, cfg->bmap_radius, 0, found,
                         &foundLink) == MDB_DONE) {
            target = route->bmap_idx;
        }
    }
    if (target < 0) return MDB_NONE;
    MDB_rte_nod_wa_type* view = ViewOf(route, static_cast<std::uint16_t>(target));
    if (!view) return MDB_NONE;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k] == cNone) continue;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type info;
        info.node_id = found[k];
        std::uint8_t highest = 0;
        // A counterpart that does not reach the side's current level is dropped, because its list
        // at that level would offer no way on.
        if (RTE_get_node_info(view, &block, &info, route) != MDB_DONE ||
            RTE_get_node_max_rte_lvl(view, route, &block, &info, &highest) != MDB_DONE || highest < level) {
            continue;
        }
        // The counterpart is presented as an ordinary adjacency record, so that the expansion can
        // cost and place it like a link. The missing index marks it as a transition in the keys
        // and later in the trace. As both ends of a link can qualify, `out` needs room for two.
        MDB_adj_node_info_type& t = out[*added];
        t = MDB_adj_node_info_type{};
        t.adj_node = found[k];
        t.adj_lnk_ndx = cNoAdjacency;
        t.adj_lnk_ofs = foundLink;
        // PlaceEntry takes the larger of link level and road class as the entry's level, so both
        // are set to the node's highest level.
        t.adj_flags = std::uint32_t{highest} << MDB_ADJ_LEVEL_SHIFT | std::uint32_t{highest} << MDB_ADJ_ROAD_SHIFT;
        if (k == 1) t.adj_flags |= MDB_ADJ_FORWARD;
        // The gap between the two maps' nodes is paid for as distance, so a counterpart farther
        // away costs more.
        t.adj_dist_m = RTE_est_distance_cost(route, &node->posn, &info.posn);
        ++*added;
    }
    *mapIndex = static_cast<std::uint16_t>(target);
    return *added ? MDB_DONE : MDB_NONE;
}

// ---- Expanding the root.

namespace {

// What the expansion knows of the way the root came in.
struct Arrival_t {
    // -1 means that no record matches, as at a start with a single end or after a map transition.
    // The other fields are then meaningless zeros, and heading, road and bearing comparisons have
    // to test the index first.
    int index = -1;            // Of the arrival record among the node's records.
    std::uint8_t heading = 0;  // The direction of travel on arrival.
    std::uint8_t speed = 0, road = 0, oneWay = 0, roundabout = 0;
    std::uint32_t from = cNone;  // The node it came from, as the node's list names it.
};

// The step cost of one record and what the side pays of it on top of the arriving cost.
struct Step_t {
    // Signed, because RoadExtras can give a discount; PlaceEntry turns a negative sum into 0.
    std::int64_t cost = 0;     // The root's cost + L + R + T + N + E.
    std::int64_t penalty = 0;  // The root's penalty + R + E, and T for the arriving link taken back.
    std::uint8_t angle = 0;    // The turn from the arrival.
    std::uint8_t speed = 0;
};

// What the steps of one expansion share: the root and its node, the node's list, and what the settings make of them.
struct Expansion_t {
    // Built once per expansion. The fields from `straight` on are filled in after the
    // construction, since StraightAhead itself needs the rest. `in` is a pointer because
    // StraightAhead may change the arrival's index when it reorders the records.
    RTE_wa_type* route;
    RTE_srch_wa_type* side;
    RTE_srch_wa_type* other;
    MDB_rte_cfg_type const* cfg;
    Entry_t* R;
    bool forward;
    std::uint16_t m;
    MDB_rte_nod_wa_type* view;
    MDB_rte_node_block_type* block;
    MDB_rte_node_info_type* node;
    bool restricted, onBasemap, tracked;
    RTE_lyr_threshold_type const* row;
    MDB_adj_node_info_type* adj;
    std::uint8_t own;  // The records of the node's own list; the map transitions follow them.
    std::uint32_t restrictions;
    Arrival_t* in;
    std::uint16_t transitionMap;
    bool jump;  // The transitions lead to the basemap.
    int straight;
    bool running, positions, basemapUTurn;
    std::uint8_t trafficSide, arrivingSpeed, arrivingCategory;
};

// What the per-record step works out of one record before its cost.
struct Record_t {
    bool transition = false, back = false, closed = false;
    std::uint32_t restriction = 0;
    std::uint8_t category = 0;
    std::uint32_t neighbour = 0;  // Its key.
    std::uint8_t linkIndex = 0;
};

std::uint32_t MetresPerSecond(RTE_wa_type const* route, std::uint8_t speed) {
    // A shortest route counts in distance, so costs that the settings give as time are multiplied
    // by this before they are added.
    return route->spd_pairs[speed & 7u][0];
}

// Part of a step's extra that only shortest routes and trucks pay, by the link's cost L.
std::int64_t RoadExtras(RTE_wa_type const* route, MDB_adj_node_info_type const& a, Arrival_t const& in,
                        std::uint8_t arrivingSpeed, std::uint32_t L, std::uint32_t turn) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint8_t const speed = SpeedClass(a);
    bool const fastest = cfg->fastest != 0;
    bool const others = !fastest || cfg->cat_pref[2] == 255;
    std::int64_t e = 0;
    // Applies when the road gets slower by two speed classes or more, such as from 5 to 3. A
    // fastest route pays it only when category 2 is left out by the settings and it arrives above
    // class 3; it then pays twelve times the time that the set distance takes on the new road.
    if (others && cfg->vehicle != 4 && cfg->vehicle != 5 && arrivingSpeed >= speed + 2) {
        if (!fastest) {
            e += cfg->spd_drop_cost;
        } else if (arrivingSpeed > 3) {
            e += 12 * std::int64_t{RTE_spd_dist_to_time_cost(route, cfg->spd_drop_cost, speed, Bonus(a), Mph(a))};
        }
    }
    if (!fastest && cfg->prefer_major && cfg->vehicle != 4 && RoadClass(a) == 0) {
        // Leaving a higher road class for class 0 pays the turn a second time; the share of the
        // link's length on the next line is paid on every class 0 link.
        if (in.index >= 0 && in.road != 0) e += turn;
        e += (std::int64_t{s_shortest_rte_cost_factors[speed]} * L) >> 8;
    }
    if (!fastest && cfg->vehicle != 4 && route->spd_ratio[speed] != 0) {
        // A ratio of 128 is neutral. For L of 1000, a ratio of 160 gives 1250 and adds 250, while
        // 96 gives 750 and takes 250 off. A ratio of 0 switches the rule off.
        e += ((std::int64_t{route->spd_ratio[speed]} * L) >> 7) - L;
    }
    if (cfg->vehicle == 6) e += (std::int64_t{s_truck_rte_cost_factors[speed]} * L) >> 8;
    return e;
}

// The arrival: the record of the link that the root came in by, against its direction.
[[gnu::always_inline]] inline Arrival_t ArrivalOf(MDB_adj_node_info_type const* adj, std::uint8_t count,
                                                  Entry_t const* R) {
    Arrival_t in;
    for (std::uint8_t k = 0; k < count && in.index < 0; ++k) {
        // The node's records all lead away from it, so the link that the root came in by appears
        // with the opposite direction bit. The link alone would not do, since a link that passes
        // through the node has a record for each way.
        if (adj[k].adj_lnk_ofs == R->link && Forward(adj[k]) != ((R->flags & RTE_OL_DIRECTION) != 0)) {
            in.index = k;
            // The record points back to where the root came from; half a circle less is the
            // direction of travel. A bearing of 64 gives 192 in a byte.
            in.heading = static_cast<std::uint8_t>(adj[k].adj_bearing - 128);
            in.speed = SpeedClass(adj[k]);
            in.road = RoadClass(adj[k]);
            in.oneWay = OneWay(adj[k]);
            in.roundabout = Roundabout(adj[k]);
            in.from = adj[k].adj_node;
        }
    }
    return in;
}

// The map transitions at the map's edge, after the node's `own` records: into the map of `*transitionMap`, which
// `*jump` says is the basemap. A jump to the basemap is dropped where a record of the node's own goes on straight.
int AddTransitions(RTE_wa_type* route, RTE_srch_wa_type* side, Entry_t const* R, MDB_rte_node_info_type const* node,
                   Arrival_t in, MDB_adj_node_info_type* adj, std::uint8_t own, std::uint8_t* count,
                   std::uint16_t* transitionMap, bool* jump) {
    std::uint8_t added = 0;
    int const found =
        rte_get_multi_map_adjacency(route, side, adj + own, node, &added, transitionMap, in.heading, in.index >= 0);
    // 3 means that no map continues here, which is an ordinary result; other codes end the
    // expansion.
    if (found != 0 && found != 3) return found;
    if (found == 0 && added) {
        *count = static_cast<std::uint8_t>(own + added);
        *jump = route->bmap_wa && *transitionMap == route->bmap_idx;
        if (*jump && in.index >= 0) {
            for (std::uint8_t k = 0; k < own; ++k) {
                if (static_cast<int>(k) == in.index) continue;
                // 32 of 256 steps are 45 degrees either side of straight on. If a record in that
                // band, or one on the same link, continues in the detailed map, the jump is
                // dropped by setting the count back to the node's own records. The arrival record
                // is left out, as it leads backwards.
                if (Deviation(adj[k].adj_bearing, in.heading) <= cStraightBand || adj[k].adj_lnk_ofs == R->link) {
                    *count = own;
                    break;
                }
            }
        }
    }
    // Exactly one of the two reports is made at each edge node, and a dropped jump counts as no
    // transition.
    if (*count > own) {
        std::uint32_t const last = RTE_node_key(route, *transitionMap, adj[*count - 1].adj_node);
        return Report(route, 4, R, &last);
    }
    return Report(route, 5, R, nullptr);
}

// The straight-ahead run at the start of the forward side: the index of the record that goes on straight, moved to
// the front of the node's own records, or -1 where the run ends here.
[[gnu::always_inline]] inline int StraightAhead(Expansion_t& x, std::uint8_t count) {
    RTE_wa_type* const route = x.route;
    MDB_adj_node_info_type* const adj = x.adj;
    Arrival_t& in = *x.in;
    std::uint8_t const own = x.own;
    int straight = -1;
    // A transition always carries the run on, and the last one is taken. It is not moved to the
    // front, because a record counts as a transition by its place after the node's own.
    if (count > own) {
        straight = count - 1;
    } else if (in.index >= 0 && route->straight_wa && route->straight_hdr) {
        std::uint8_t chosen = count;
        if (RTE_open_series_map(x.view, route->straight_wa) == MDB_DONE &&
            MDB_find_straight_adj(route->straight_wa, adj, count, static_cast<MDB_ulnk_hdr_type*>(route->straight_hdr),
                                  static_cast<std::uint8_t>(in.index), &chosen, 0)) {
            straight = chosen;
        }
    } else if (own == 1) {
        straight = 0;
    }
    if (straight < 0) {
        // Nothing goes straight on, so the run is over; with no length left, later expansions do
        // not try again.
        route->straight_left = 0;
    } else if (straight < own && straight != 0) {
        std::swap(adj[0], adj[straight]);
        // The arrival's index has to follow the swap, or the way back would be taken for another
        // record.
        if (in.index == 0)
            in.index = straight;
        else if (in.index == straight)
            in.index = 0;
        straight = 0;
    }
    MDB_rte_goal_type const* destination = route->fwd.target;
    if (x.m == route->fwd.target_map &&
        (x.node->node_id == destination->node_a || x.node->node_id == destination->node_b)) {
        // The run has reached the destination. Its list of nodes is emptied as well, since
        // MeetingCheck would otherwise keep the backward side from meeting at them.
        route->straight_left = 0;
        route->straight_cnt = 0;
        straight = -1;
    }
    return straight;
}

// The checks of the per-record step: false where the record is restricted, or of a category, kind or direction that
// the settings leave out. `status` is what a failed restriction check returns.
[[gnu::always_inline]] inline bool Admits(Expansion_t const& x, MDB_adj_node_info_type& a, Record_t& rec, int& status) {
    MDB_rte_cfg_type const* cfg = x.cfg;
    if (x.restricted && !rec.transition) {
        std::uint32_t restriction = 0;
        if ((status = rte_is_turn_restricted(x.route, x.side, &a, x.node, x.block, x.in->from, x.restrictions,
                                             &restriction)) != 0) {
            return false;
        }
        // cNone prohibits the turn, and any other value is its cost. If the prohibited record was
        // the one the run was to follow, the run ends too.
        if (restriction == cNone) {
            if (x.running) x.route->straight_left = 0;
            return false;
        }
        rec.restriction = restriction;
    }
    rec.category = RTE_link_category(&a);
    rec.closed = RTE_is_link_closed(cfg, a.adj_flags);
    // A category that is switched off can still be followed by a side that is already on it, so
    // that a route starting there can get away.
    if (cfg->cat_pref[rec.category] == 255 && rec.category != x.arrivingCategory) return false;
    if (cfg->avoid_ferries && (a.adj_class & 0x80u)) return false;
    if (cfg->avoid_lvl_a == 255 && (a.adj_flags & MDB_ADJ_ATTR7)) return false;
    // Until the side has seen its first open link, closed ones are let through even when they are
    // otherwise forbidden, so that a start among closed roads is not cut off. Conclude removes
    // their entries afterwards.
    if (rec.closed && x.side->open_seen && cfg->closed_link_cost == cNone) return false;
    // The backward side expands against the direction of travel, so for it a one-way link that
    // runs along the record is the wrong one.
    if (cfg->vehicle != 4 && (a.adj_flags & (x.forward ? MDB_ADJ_ONEWAY_AGAINST : MDB_ADJ_ONEWAY_ALONG))) return false;
    return true;
}

// Whether the neighbour is already settled: by its key, or by an arrival at it over the same link in the same
// direction.
[[gnu::always_inline]] inline bool Settled(Expansion_t const& x, MDB_adj_node_info_type const& a, Record_t const& rec) {
    RTE_wa_type* const route = x.route;
    std::uint32_t const neighbour = rec.neighbour;
    std::uint8_t const linkIndex = rec.linkIndex;
    // The exact key is tried first as the cheapest answer. It is also the only test for a
    // transition, which has no link to compare.
    if (RTE_clist_find_seg(route, x.side, neighbour, x.R->node, linkIndex)) return true;
    if (linkIndex == cNoAdjacency) return false;
    std::array<Closed_t*, 3> ys{};
    std::uint32_t const found = rte_clist_find_nodes(route, x.side, neighbour, ys.data(), 3);
    for (std::uint32_t y = 0; y < found; ++y) {
        Closed_t const* Y = ys[y];
        if (Y->adj_idx == cNoAdjacency || Y->pred == cNone) continue;
        // Y settles the neighbour only where its predecessor's one adjacency to it over this record's link is the
        // one that Y came by, in this record's direction: where the index knows the link and direction that Y came
        // by, others answer no without the predecessor's list.
        std::uint32_t arrivalLink = 0;
        bool arrivalForward = false;
        if (rte_clist_arrival_link(route, Y, &arrivalLink, &arrivalForward) &&
            (arrivalLink != a.adj_lnk_ofs || arrivalForward != Forward(a))) {
            continue;
        }
        MDB_rte_nod_wa_type* predView = ViewOf(route, RTE_map_index(route, Y->pred));
        if (!predView) continue;
        MDB_rte_node_block_type predBlock;
        MDB_rte_node_info_type pred;
        pred.node_id = RTE_local_node(route, Y->pred);
        if (RTE_get_node_info(predView, &predBlock, &pred, route) != MDB_DONE) continue;
        // Link indices count within a block. If both predecessors lie in the same block, different
        // indices are different links, and the adjacency need not be read.
        bool const sameBlock = RTE_map_index(route, Y->pred) == x.m && pred.blk_id == x.node->blk_id;
        if (sameBlock && Y->adj_idx != linkIndex) continue;
        MDB_adj_node_info_type ya;
        if (RTE_get_node_adjacency(route, predView, pred.node_id, RTE_local_node(route, neighbour), a.adj_lnk_ofs, 0,
                                   &ya) == MDB_DONE &&
            ya.adj_lnk_ndx == Y->adj_idx && Forward(ya) == Forward(a)) {
            return true;
        }
    }
    return false;
}

// The step cost of the record: its link's cost L, the restriction's R, the turn's T, the node's traversal N and the
// extras E. False where the turn is a U-turn that is not allowed or the avoidance rules the link out.
[[gnu::always_inline]] inline bool StepCost(Expansion_t const& x, MDB_adj_node_info_type const& a, Record_t const& rec,
                                            scposn_type const& far, Step_t& step) {
    RTE_wa_type* const route = x.route;
    MDB_rte_cfg_type const* cfg = x.cfg;
    Entry_t const* R = x.R;
    Arrival_t const& in = *x.in;
    bool const forward = x.forward, transition = rec.transition, onBasemap = x.onBasemap;
    std::uint8_t const speed = step.speed = SpeedClass(a);
    std::uint32_t L = a.adj_dist_m;
    if (cfg->fastest) L = RTE_spd_dist_to_time_cost(route, L, speed, Bonus(a), Mph(a));
    // The factor counts in eighths: 12 makes a link of 1000 cost 1500. It applies only where the
    // basemap competes with detailed maps, to links whose start node is on it.
    if (route->bmap_wa && route->map_cnt > 1 && onBasemap) {
        L = RTE_saturate((std::uint64_t{cfg->bmap_cost_x8} * L) >> 3);
    }
    std::uint32_t T = 0;
    std::uint8_t angle = 0;
    // The backward side sees the turn from its far end, so the difference is taken the other way
    // round. The angle then has the sense that the traveller will experience in both searches.
    if (in.index >= 0 && !transition) {
        angle = forward ? static_cast<std::uint8_t>(a.adj_bearing - in.heading)
                        : static_cast<std::uint8_t>(in.heading - a.adj_bearing);
    }
    if (cfg->turn_cost && !transition && in.index >= 0 && a.adj_bearing != in.heading) {
        std::uint8_t uTurn = 0;
        T = RTE_get_turn_cost(route, x.view, in.speed, speed, in.road, RoadClass(a), in.heading, a.adj_bearing,
                              in.oneWay, OneWay(a), in.roundabout, Roundabout(a), forward ? 0 : 1, &uTurn);
        if (uTurn && !cfg->allow_u_turns && !x.basemapUTurn) return false;
    }
    // Kept because the extras work with the full turn cost, while `T` is scaled down further below
    // for a shortest route.
    std::uint32_t const plainTurn = T;
    std::int64_t E = 0;
    if (rec.closed && cfg->closed_link_cost != cNone) {
        std::uint64_t c = cfg->closed_link_cost;
        if (!cfg->fastest) c *= MetresPerSecond(route, speed);
        E += RTE_saturate(c);
    }
    // The position lets the avoidance test places and not just attributes. It is left out where
    // the route has nothing to avoid by place, on transitions, and during the straight-ahead run.
    bool const withPosition = x.positions && !transition && !x.running;
    std::uint32_t const avoidance =
        RTE_get_avoidance_cost(route, x.node, &a, L, rec.category, x.arrivingCategory, forward ? 1 : 0,
                               withPosition ? x.view : nullptr, withPosition ? &far : nullptr);
    if (avoidance == cNone) return false;
    E += avoidance;
    // Paid whenever the route goes on over a different link. A start without a link has cNone here
    // and so pays it on its first real one.
    if (a.adj_lnk_ofs != R->link) {
        std::uint64_t c = cfg->link_change_cost;
        if (!cfg->fastest) c *= MetresPerSecond(route, speed);
        E += RTE_saturate(c);
    }
    E += RoadExtras(route, a, in, x.arrivingSpeed, L, plainTurn);
    // Two turns of about a right angle to the same side, joined by a short link, are a U-turn in
    // two steps. The first was stored in sixteenths of a circle: 4 reads back as 64. With a second
    // turn of 60 the sum is 124, inside 112 to 144, and each is within 48 to 80, so 15 times the
    // turn cost is added, or 3 times if U-turns are allowed.
    if (T != 0 && (R->flags & RTE_OL_SHORT)) {
        std::uint32_t const before = ((R->flags >> RTE_OL_TURN_SHIFT) & 15u) * 16u;
        std::uint32_t const sum = (before + angle) & 255u;
        auto const within = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; };
        bool const pair = x.trafficSide ? within(before, 48, 80) && within(angle, 48, 80)
                                        : within(before, 176, 208) && within(angle, 176, 208);
        if (within(sum, 112, 144) && pair) E += std::int64_t{T} * (cfg->allow_u_turns ? 3 : 15);
    }
    // Has to follow the extras above, which use the unscaled cost. A turn of 40 becomes 25.
    if (!cfg->fastest) T = (T * 5u) >> 3;
    std::uint64_t N = 0;
    if (cfg->fastest && cfg->trav_cost && !onBasemap) {
        // The traversal cost stands in where the turn cost is 0, so that a node is not charged for
        // both.
        if (T == 0 && in.index >= 0) {
            N = rte_get_node_traversal_cost(route, x.adj, x.own, in.heading, a.adj_bearing, speed, RoadClass(a),
                                            forward ? 0 : 1);
        }
        if (cfg->superjump && cfg->sj_lyr_drop && (a.adj_flags & MDB_ADJ_CONTINUATION)) {
            N += rte_get_superjump_traversal_cost(x.view, route, x.node, x.block, &a, forward ? 0 : 1);
        }
    }
    step.cost = std::int64_t{R->cost} + L + rec.restriction + T + static_cast<std::int64_t>(N) + E;
    // The penalty leaves out link cost, turn and traversal, except for the turn when going back
    // over the arriving link. MeetingCheck adds the penalties of both halves, so a new kind of
    // extra must be added to both sums to be seen there.
    step.penalty = std::int64_t{R->penalty} + rec.restriction + E;
    if (rec.back) step.penalty += T;
    step.angle = angle;
    return true;
}

// The estimate of the cost from the record's far end to the side's target.
[[gnu::always_inline]] inline std::uint64_t EstimateFrom(Expansion_t const& x, scposn_type const& far) {
    RTE_wa_type* const route = x.route;
    MDB_rte_cfg_type const* cfg = x.cfg;
    std::uint64_t estimate = RTE_est_distance_cost(route, &far, &x.side->target->posn);
    if (x.tracked) estimate += rte_get_trk_cost(route, &far);
    if (cfg->fastest) {
        estimate = (((estimate * route->est_time_fac) >> 9) + 1) >> 1;
    } else {
        // A shortest route raises the estimate by some 256ths depending on the configuration. The
        // index is capped at 5, so the table needs six values.
        estimate += estimate * s_shortest_h_cost_adj_factors[std::min<std::uint8_t>(cfg->lyr_cfg, 5)] / 256;
    }
    return estimate;
}

// The record's new open entry `e`, filled and placed: in the open list's tree, or for a jump to the basemap among the
// jumps. It counts the moves up a level, and carries the straight-ahead run on.
[[gnu::always_inline]] inline int PlaceEntry(Expansion_t const& x, MDB_adj_node_info_type const& a, Record_t const& rec,
                                             scposn_type const& far, Step_t const& step, std::uint64_t estimate,
                                             Entry_t* e) {
    RTE_wa_type* const route = x.route;
    RTE_srch_wa_type* const side = x.side;
    RTE_srch_wa_type* const other = x.other;
    MDB_rte_cfg_type const* cfg = x.cfg;
    Entry_t* const R = x.R;
    // Node, predecessor and index are the entry's own key. `pred2` and `pred_adj_idx` complete the
    // key under which the root is about to be settled, and TraceHalf needs exactly these to find
    // it again.
    e->node = rec.neighbour;
    e->pred = R->node;
    e->pred2 = R->pred;
    e->adj_idx = rec.linkIndex;
    e->pred_adj_idx = R->adj_idx;
    e->link = a.adj_lnk_ofs;
    e->cost = Saturated(step.cost);
    e->estimate = RTE_saturate(estimate);
    e->penalty = Saturated(step.penalty);
    std::uint16_t flags = std::max(LinkLevel(a), RoadClass(a)) & RTE_OL_LEVEL_MASK;
    if (a.adj_class & 0x20u) flags |= RTE_OL_CATEGORY_2;
    if (x.forward) flags |= RTE_OL_FORWARD;
    flags |= static_cast<std::uint16_t>(step.speed << RTE_OL_SPEED_SHIFT);
    if (Forward(a)) flags |= RTE_OL_DIRECTION;
    // Four bits hold the turn in steps of 16, so a turn of 100 is stored as 6 and read back as 96.
    flags |= static_cast<std::uint16_t>((step.angle / 16u) << RTE_OL_TURN_SHIFT);
    if (a.adj_dist_m <= cShortLink) flags |= RTE_OL_SHORT;
    e->flags = flags;
    // The radius is how far the side has come from its start, which is the other side's target. It
    // is only needed up to the row's distance, so the calculation is skipped beyond that.
    if (x.row && side->radius < x.row->dist) {
        side->radius = std::max(side->radius, RTE_est_distance_cost(route, &far, &other->target->posn));
    }
    // As long as only closed links were met, their entries are ordered by cost alone, which
    // spreads the search evenly in search of an open road. `resort` tells Conclude to put them
    // back in the usual order when one is found.
    if (!side->open_seen) {
        if (rec.closed && !rec.transition) {
            e->flags |= RTE_OL_COST_ONLY;
            side->resort = 1;
        } else if (!rec.closed) {
            side->open_seen = 1;
        }
    }
    if (x.running) {
        // The subtraction stops at 0. The record that uses up the remaining length ends the run,
        // and its link and nodes go to the statistics as the place where the run stopped.
        route->straight_left = route->straight_left > a.adj_dist_m ? route->straight_left - a.adj_dist_m : 0;
        if (route->straight_cnt < route->straight_nodes.size()) route->straight_nodes[route->straight_cnt++] = R->node;
        if (route->straight_left == 0 && route->stats) {
            route->stats->straight_map_id = x.view->values.map_id;
            route->stats->straight_lnk = a.adj_lnk_ofs;
            route->stats->straight_node = x.node->node_id;
            route->stats->straight_next = a.adj_node;
        }
    }
    int status = 0;
    if (rec.transition && x.jump && !side->jump_released && RTE_is_basemap_node(route, e->node)) {
        status = PushJump(route, side, e);
        // PushJump can fail before it takes the entry, which is then freed here, or during the
        // release, when the entry already belongs to the tree or was freed there. `jump_released`
        // tells the two cases apart and prevents a second free.
        if (status != MDB_DONE && !side->jump_released) rte_free_olist_entry(route, side, e);
    } else {
        bool inserted = true;
        // The link is given as the hint, so that an arrival over the same link from another
        // predecessor is merged with the one already open instead of standing beside it.
        InsertIntoTree(route, side, e, static_cast<std::int32_t>(a.adj_lnk_ofs), &inserted);
        if (!inserted) {
            rte_free_olist_entry(route, side, e);
        } else {
            status = Report(route, 0, e, &e->pred);
            if (side->lyr < other->lyr) ++side->behind_cnt;
            std::uint8_t const level = EntryLevel(e);
            // Counts an entry above the side's level as a move up, provided the side may still
            // climb. After the first one, only steps from a lower level count, so that following a
            // major road is not counted again and again. On the basemap the count begins only if
            // the side started there or has lagged behind for more than 255 entries.
            if (status == MDB_DONE && level > side->lyr && side->lyr < cfg->max_lyr &&
                (!x.onBasemap || side->up_cnt > 0 || side->on_bmap ||
                 (side->lyr < other->lyr && side->behind_cnt > 255)) &&
                (EntryLevel(R) < level || side->up_cnt == 0)) {
                ++side->up_cnt;
                // The entry is farther from the target than the root and on a one-way road;
                // level_switch_ready subtracts these.
                if (e->estimate > R->estimate && OneWay(a)) ++side->up_away_cnt;
                status = Report(route, 2, e, &e->pred);
            }
        }
    }
    // The insertions must leave the root at the top, since it is still being expanded and is
    // settled afterwards.
    if (status == MDB_DONE && R->parent) status = 1;
    return status;
}

// The per-record step for record `k`: the checks, the step cost, the estimate and the new open entry. `leave` where
// the open list finds no room for the entry: the expansion then returns the status at once.
[[gnu::always_inline]] inline int ExpandRecord(Expansion_t const& x, std::uint8_t k, bool& leave) {
    RTE_wa_type* const route = x.route;
    RTE_srch_wa_type* const side = x.side;
    // A copy, because the restriction check gets a pointer it may write through, and the list is
    // still read for the traversal cost of later records.
    MDB_adj_node_info_type a = x.adj[k];
    Record_t rec;
    rec.transition = k >= x.own;
    if (a.adj_node == cNone) return MDB_DONE;
    rec.back = static_cast<int>(k) == x.in->index;
    if (rec.back && !x.cfg->allow_u_turns && !x.basemapUTurn) return MDB_DONE;
    int status = 0;
    // A refused record comes back with status 0 and the expansion goes on with the next; only a
    // failed check has a status to pass on.
    if (!Admits(x, a, rec, status)) return status;
    std::uint16_t const farMap = rec.transition ? x.transitionMap : x.m;
    rec.neighbour = RTE_node_key(route, farMap, a.adj_node);
    rec.linkIndex = rec.transition ? cNoAdjacency : a.adj_lnk_ndx;
    if (Settled(x, a, rec)) return MDB_DONE;
    scposn_type far = x.node->posn;
    if (!rec.transition) {
        std::uint64_t distance = a.adj_dist_m;
        // The road's length is reduced to the straight-line distance in 256ths: a link of 400 with
        // a ratio of 192 ends 300 away. A transition ends at the node's own position.
        if (a.adj_flags & MDB_ADJ_ESTIMATE) distance = distance * a.adj_est_ratio / 256;
        rte_estimate_position(route, &x.node->posn, a.adj_est_angle, static_cast<std::uint32_t>(distance), &far);
    }
    Step_t step;
    if (!StepCost(x, a, rec, far, step)) return MDB_DONE;
    std::uint64_t const estimate = EstimateFrom(x, far);
    Entry_t* e = rte_alloc_olist_entry(route, side);
    if (!e) {
        // `leave` stays true until an entry is really in hand. Evicting one leaf of this side
        // makes room for one entry; if nothing can be evicted, the expansion stops here and the
        // root is not settled.
        leave = true;
        int const evicted = rte_olist_evict_entry(route, side);
        if (evicted == 1) return MDB_FAILED;
        if (evicted == 0) e = rte_alloc_olist_entry(route, side);
        if (!e) return MDB_NO_ROOM;
        leave = false;
    }
    return PlaceEntry(x, a, rec, far, step, estimate, e);
}

// After the records: the side's counts of moves up a level and of expansions without progress, and where the side's
// first open link came in, the open list sorted again with the closed links' entries placed by their cost.
int Conclude(RTE_wa_type* route, RTE_srch_wa_type* side, Entry_t* R, RTE_lyr_threshold_type const* row, int status) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    // Each counter starts running once the side has made the pair's number of moves up, and then
    // counts expansions. They stop at 255 instead of wrapping to 0. This happens even if a record
    // failed.
    if (side->up_cnt > 0 && side->lyr < cfg->max_lyr && row) {
        for (int j = 0; j < 3; ++j) {
            if (side->up_cnt >= row->pairs[j].a && side->up_iters[j] < 255) ++side->up_iters[j];
        }
    }
    if (status != MDB_DONE) return status;
    // The best estimate also drives the progress in RTE_calc_route, and the count of expansions
    // without a better one helps to decide when held jumps are released.
    if (R->estimate < side->best_est) {
        side->best_est = R->estimate;
        side->stall_cnt = 0;
    } else if (side->stall_cnt < 255) {
        ++side->stall_cnt;
    }
    if (side->open_seen && side->resort) {
        side->resort = 0;
        // The root has to stay on top, because it is settled right after this. It is taken out,
        // made a tree of its own, and the other entries are added below it again.
        R->flags &= static_cast<std::uint16_t>(~RTE_OL_COST_ONLY);
        Entry_t* const rest = rte_olist_remove_node(route, R);
        R->left = R->right = nullptr;
        side->root = R;
        status = Dismantle(route, rest, [&](Entry_t* e) {
            bool const costOnly = (e->flags & RTE_OL_COST_ONLY) != 0;
            // The flag goes before the entry is added again, so that its place follows from cost
            // plus estimate.
            e->flags &= static_cast<std::uint16_t>(~RTE_OL_COST_ONLY);
            // With an open road found, forbidden closed links have served their purpose, and their
            // entries are dropped instead of being sorted in.
            if (costOnly && cfg->closed_link_cost == cNone) {
                rte_free_olist_entry(route, side, e);
                return 0;
            }
            // An entry that meets an equal arrival was merged into it and goes back to the heap.
            if (!RTE_olist_add_entry(route, R, e, -1)) rte_free_olist_entry(route, side, e);
            return 0;
        });
        if (status == MDB_DONE && (side->root != R || R->parent)) status = 1;
        if (status != MDB_DONE) return status;
    }
    return MDB_DONE;
}

}  // namespace

int rte_olist_expand_root(RTE_wa_type* route, RTE_srch_wa_type* side) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    Entry_t* const R = side->root;
    // The caller makes sure of a root; the transitions and the insertion also read `side->root`,
    // so the root must stay in the tree until the last line.
    if (!R) return MDB_FAILED;
    RTE_srch_wa_type* const other = OtherSide(route, side);
    // The root's children are the likeliest next roots: where their node and arrivals are looked for first is
    // fetched while this one is expanded.
    for (Entry_t const* next : {R->left, R->right}) {
        if (!next) continue;
        if (std::uint16_t const map = RTE_map_index(route, next->node); map < route->map_cnt) {
            rte_node_memo_prefetch(route, route->maps[map], RTE_local_node(route, next->node));
        }
        rte_clist_prefetch(route, other, next->node);
        rte_clist_prefetch(route, side, next->node);
    }
    bool const forward = side == &route->fwd;
    std::uint16_t const m = RTE_map_index(route, R->node);
    MDB_rte_nod_wa_type* view = ViewOf(route, m);
    if (!view) return MDB_FAILED;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = RTE_local_node(route, R->node);
    if (int const status = RTE_get_node_info(view, &block, &node, route)) return status;
    bool const restricted = (node.node_flags & 0x10u) != 0;
    bool const edge = (node.node_flags & 0x08u) != 0;
    bool const onBasemap = RTE_is_basemap_node(route, R->node);
    // Null above level 4, where the table has no row; PlaceEntry and Conclude test it and leave
    // their counting out.
    RTE_lyr_threshold_type const* row =
        side->lyr <= 4 ? &rte_lyr_thresholds[std::size_t{cfg->lyr_cfg} * 5 + side->lyr] : nullptr;
    bool const tracked = cfg->trk_first && cfg->trk_last;
    // The node lies too far off for the set limit. It is settled without being expanded, so that
    // the search does not go on from there.
    if (cfg->trk_max_dist && tracked && rte_get_trk_cost(route, &node.posn) > cfg->trk_max_dist) {
        return rte_move_olist_root_to_clist(route, side);
    }

    MDB_adj_node_info_type* const adj = route->adj.data();
    std::uint8_t count = 0;
    std::uint32_t restrictions = 0;
    int status = RTE_get_node_adj_list(view, route, &node, &block, side->lyr, adj, cMaxAdjacencies, &count,
                                       &restrictions, nullptr, nullptr, 0);
    // A list that overflows is still used with the 30 records that were read. Any other failure,
    // or the same codes with fewer records, ends the expansion.
    if (status != MDB_DONE && !((status == MDB_NO_ROOM || status == MDB_NONE) && count == cMaxAdjacencies))
        return status;
    status = 0;
    Arrival_t in = ArrivalOf(adj, count, R);

    // Map transitions at the map's edge, unless the root has just crossed one.
    std::uint8_t const own = count;
    std::uint16_t transitionMap = 0;
    bool jump = false;
    // A predecessor in another map means that the root itself came over a transition; offering
    // transitions again would lead straight back. Basemap nodes offer none, so a side that has
    // jumped there stays there.
    if (edge && (R->pred == cNone || RTE_map_index(route, R->pred) == m) && !onBasemap) {
        if ((status = AddTransitions(route, side, R, &node, in, adj, own, &count, &transitionMap, &jump)) != 0) {
            return status;
        }
    }

    Expansion_t x{route,     side,    other, cfg, R,   forward,      m,   view,          &block, &node, restricted,
                  onBasemap, tracked, row,   adj, own, restrictions, &in, transitionMap, jump};
    // Has to come before the loop and before the other flags, since it may reorder the records and
    // change the arrival's index.
    x.straight = forward && route->straight_left > 0 ? StraightAhead(x, count) : -1;
    x.running = x.straight >= 0;
    x.positions = route->avoid_links || route->avoid_areas || route->dyn_cost_fn;
    // On the basemap, a root that arrived on a fast road may turn back even if U-turns are not
    // allowed.
    x.basemapUTurn = EntrySpeed(R) >= cBasemapUTurnClass && onBasemap;
    x.trafficSide = (mdb::NodHeader_t(&view->nod).NetFlags() >> 8) & 1u;
    x.arrivingSpeed = EntrySpeed(R);
    x.arrivingCategory = RTE_entry_category(R->flags);
    for (std::uint8_t k = 0; k < count && status == MDB_DONE; ++k) {
        // During the run only the straight record is expanded, so the forward side has no way to
        // leave it.
        if (x.running && k != x.straight) continue;
        bool leave = false;
        status = ExpandRecord(x, k, leave);
        // Without room for an entry, neither the counters nor the root are touched: the root stays
        // open and the status goes to RTE_calc_route, which accepts a lack of room if it has a
        // solution.
        if (leave) return status;
    }
    if ((status = Conclude(route, side, R, row, status)) != 0) return status;
    // The root is settled last, because the new entries were added below it and copied their
    // predecessor data from it. Settling removes it from the tree, moves the best entry to the top
    // and frees its block, so `R` must not be used after this.
    return rte_move_olist_root_to_clist(route, side);
}
