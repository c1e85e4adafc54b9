// The route's build: the compaction of a traced half and build_route for one solution, with the lengths and times
// of the finished route. MDB_find_route, which runs the search before this build, is with the maneuvers.
#include "route/MDB_RouteBuild.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/roads/MDB_AdjacencyFields.h"
#include "impl/route/MDB_RouteBuildImpl.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Calendar.h"
#include "route/MDB_RestrictionChecks.h"
#include "route/MDB_RouteCosts.h"
#include "route/MDB_RouteLists.h"
#include "route/MDB_RouteSearch.h"

namespace {

using namespace mdb;
using namespace mdb::build;
using Closed_t = RTE_clist_entry_type;

// An explicit category 2 flag wins over the level. Otherwise the three level bits decide: level 0
// gives category 0, levels 1 and 2 give 1, and levels 3 to 7 give 2.
std::uint8_t GoalCategory(MDB_rte_goal_type const* goal) {
    if (goal->flags & MDB_GOAL_CATEGORY_2) return 2;
    std::uint32_t const level = (goal->flags >> MDB_GOAL_LEVEL_SHIFT) & 7u;
    return level == 0 ? 0 : level <= 2 ? 1 : 2;
}

// False whenever no base map is attached; bmap_idx is compared only after that test.
bool IsBasemapRecord(RTE_wa_type const* work, Link_t const& r) {
    return work->bmap_wa && IndexById(work, r.lnk_map_id) == work->bmap_idx;
}

// The link offset that an arrival came by: link `adjIdx` of its predecessor's block.
std::uint32_t LinkOf(RTE_wa_type* work, std::uint32_t pred, std::uint8_t adjIdx) {
    // An arrival without a predecessor or without an adjacency index came over no link, which is
    // how the walk's outermost entry gets cNoLink.
    if (adjIdx == cNoAdjacency || pred == cNone) return cNoLink;
    MDB_rte_nod_wa_type* view = RTE_get_auto_close_map(work, RTE_map_index(work, pred));
    if (!view) return cNoLink;
    std::uint32_t const link = RTE_get_link_id_from_node(work, view, RTE_local_node(work, pred), adjIdx, 0, 0);
    // The offset is cut to the 24 bits a record can store, so that later comparisons with
    // MDB_rte_lnk_id match. cNone is turned into cNoLink before the cut.
    return link == cNone ? cNoLink : link & cNoLink;
}

// Clearing the record first matters because compact_route resets flags and times only for the
// records before a half's last one, and leaves the length of a record without a link as it finds
// it. A map index outside the loaded maps gives map id 0.
void WriteRecord(RTE_wa_type* work, Link_t& r, std::uint32_t node, std::uint32_t link) {
    r = Link_t{};
    std::uint16_t const index = RTE_map_index(work, node);
    r.lnk_map_id = index < work->map_cnt ? work->maps[index]->values.map_id : 0;
    MDB_rte_set_lnk_node(&r, RTE_local_node(work, node));
    MDB_rte_set_lnk_id(&r, link);
}

// Either end node of the goal's link counts, provided the map matches. The goal's nodes are masked
// because a record keeps only 24 bits of its node.
bool IsEndOf(Link_t const& r, MDB_rte_goal_type const* goal) {
    std::uint32_t const node = MDB_rte_lnk_node(&r);
    return r.lnk_map_id == goal->map_id && ((goal->node_a != cNone && node == (goal->node_a & cNoLink)) ||
                                            (goal->node_b != cNone && node == (goal->node_b & cNoLink)));
}

// The adjacency of a record's node to `towards` over the record's link, read in the record's map.
int RecordAdjacency(RTE_wa_type* work, Link_t const& r, std::uint32_t towards, std::uint32_t link,
                    MDB_adj_node_info_type* out, MDB_rte_node_info_type* node, MDB_rte_node_block_type* block,
                    std::uint32_t* list) {
    // Besides the adjacency, the node, its block and its list position are handed back, since
    // compact_route needs them for speed restrictions and avoidance costs.
    MDB_rte_nod_wa_type* view = ViewById(work, r.lnk_map_id);
    if (!view) return MDB_FAILED;
    node->node_id = MDB_rte_lnk_node(&r);
    if (int const status = RTE_get_node_info(view, block, node, work)) return status;
    std::uint8_t count = 0;
    std::uint32_t const neighbour = towards;
    // The list has room for one entry and is filtered by both neighbour and link. MDB_NO_ROOM and
    // MDB_NONE are therefore no errors here: the count alone decides whether the adjacency was
    // found.
    int const status = RTE_get_node_adj_list(view, work, node, block, 0, out, 1, &count, list, &neighbour, &link, 1);
    if (status != MDB_DONE && !(status == MDB_NO_ROOM || status == MDB_NONE)) return status;
    return count == 0 ? MDB_FAILED : MDB_DONE;
}

}  // namespace

// Link and node numbers are 24 bits wide, split into a low half of 16 bits and a high byte: 0x12
// and 0x3456 join to 0x123456.
std::uint32_t MDB_rte_lnk_id(MDB_rte_link_type const* link) {
    return std::uint32_t{link->lnk_id_hi} << 16 | link->lnk_id_lo;
}
std::uint32_t MDB_rte_lnk_node(MDB_rte_link_type const* link) {
    return std::uint32_t{link->lnk_node_hi} << 16 | link->lnk_node_lo;
}
// Bits above the 24th are dropped without notice, so a number must be masked before it is compared
// with what was stored.
void MDB_rte_set_lnk_id(MDB_rte_link_type* link, std::uint32_t id) {
    link->lnk_id_lo = static_cast<std::uint16_t>(id);
    link->lnk_id_hi = static_cast<std::uint8_t>(id >> 16);
}
void MDB_rte_set_lnk_node(MDB_rte_link_type* link, std::uint32_t node) {
    link->lnk_node_lo = static_cast<std::uint16_t>(node);
    link->lnk_node_hi = static_cast<std::uint8_t>(node >> 16);
}

// ---- Compaction.

int compact_route(RTE_wa_type* work, MDB_rte_type* route, std::uint32_t first, std::uint8_t backward,
                  std::uint32_t* extra, std::uint8_t pricing, std::uint8_t* category) {
    // Works on the half that starts at `first` and runs to the end of the route, in two passes:
    // the first fills each record from the map, the second merges in place. `category` comes in as
    // the category at the half's outer end and goes out as that of the last link read, next to the
    // meeting node.
    MDB_rte_cfg_type const* cfg = work->cfg;
    Link_t* const r = route->links;
    std::uint32_t const last = route->lnk_cnt;  // The half's records: first .. last − 2 are filled.
    // A half of one record has no link to read; `category` then stays the goal's own.
    if (last < first + 2) return MDB_DONE;
    std::uint32_t const end = last - 1;
    for (std::uint32_t i = first; i < end; ++i) {
        r[i].lnk_flags = 0;
        r[i].lnk_time = 0;
        // Class 8 lies outside the table of eight speed classes. A record skipped below keeps it,
        // and RTE_finish_route_lengths then uses the factor 1 in place of a table entry.
        r[i].lnk_spd_cls = 8;
    }
    // Fill each record from the adjacency over its link: forwards from its node, backwards from the next one.
    std::uint8_t previousCategory = *category;
    // The walk always goes from the goal towards the meeting node. With first = 0 and end = 3 it
    // visits 0, 1, 2 forwards and 2, 1, 0 backwards, so previousCategory belongs to the
    // neighbouring link on the goal's side.
    for (std::uint32_t k = 0; k < end - first; ++k) {
        std::uint32_t const i = backward ? end - 1 - k : first + k;
        Link_t& rec = r[i];
        std::uint32_t const link = MDB_rte_lnk_id(&rec);
        if (link == cNoLink) continue;
        Link_t const& from = backward ? r[i + 1] : rec;
        std::uint32_t const towards = MDB_rte_lnk_node(backward ? &rec : &r[i + 1]);
        // A step from one map to another has no adjacency that could be read in a single map; the
        // record keeps its reset values.
        if (from.lnk_map_id != (backward ? rec : r[i + 1]).lnk_map_id) continue;
        MDB_adj_node_info_type adj;
        MDB_rte_node_info_type node;
        MDB_rte_node_block_type block;
        std::uint32_t list = 0;
        if (int const status = RecordAdjacency(work, from, towards, link, &adj, &node, &block, &list)) return status;
        // The restriction lookup gets the adjacency before speed class and costs are taken from
        // it, so it has to stay ahead of them. MDB_NONE is an ordinary answer here.
        if (node.node_flags & 0x10u) {
            MDB_rte_nod_wa_type* view = ViewById(work, from.lnk_map_id);
            int const status = RTE_find_speed_restr(view, work, cfg, &node, &block, list, 1, 1, &adj, nullptr);
            if (status != MDB_DONE && status != MDB_NONE) return status;
        }
        // Backwards, the adjacency is read at the far node and points against the travel, so its
        // direction is inverted: a forward adjacency in the backward half means the route runs
        // against the link.
        bool const along = Forward(adj) != (backward != 0);
        if (along) rec.lnk_flags |= MDB_LNK_ALONG;
        if (adj.adj_class & 0x20u) rec.lnk_flags |= MDB_LNK_CATEGORY_2;
        std::uint8_t const speed = SpeedClass(adj);
        rec.reserved = adj.adj_class & 15u;  // Bonus steps and unit, until the records are merged.
        rec.lnk_spd_cls = speed;
        std::uint8_t const linkCategory = RTE_link_category(&adj);
        // With pricing, lengths are in metres and the route's totals grow here. Without it,
        // lengths stay in map units and times stay 0, which is the form RTE_finish_route_lengths
        // converts.
        if (pricing) {
            std::uint32_t const time =
                RTE_spd_dist_to_time_cost(work, adj.adj_dist_m, speed, adj.adj_class & 7u, (adj.adj_class >> 3) & 1u);
            rec.lnk_len = adj.adj_dist_m;
            rec.lnk_time = time;
            route->dist = RTE_saturate(std::uint64_t{route->dist} + adj.adj_dist_m);
            route->time = RTE_saturate(std::uint64_t{route->time} + time);
            std::uint32_t const L = cfg->fastest ? time : adj.adj_dist_m;
            // The backward walk meets the links in reverse travel order, so there the current link
            // is the one arriving at the node and the one before it in the walk is the one
            // leaving.
            std::uint8_t const arriving = backward ? linkCategory : previousCategory;
            std::uint8_t const leaving = backward ? previousCategory : linkCategory;
            std::uint32_t const avoid =
                RTE_get_avoidance_cost(work, &node, &adj, L, leaving, arriving, 1, nullptr, nullptr);
            // An answer of cNone is charged at eight times the link's own cost: with L = 100 the
            // surcharge is 800.
            std::uint64_t add = avoid == cNone ? 8ull * L : avoid;
            // The factor counts in eighths and only its excess over 8 is added, as the plain cost
            // is already in the totals: a factor of 12 on L = 200 adds 4 * 200 / 8 = 100. The test
            // for more than 8 also keeps the unsigned subtraction from wrapping.
            if (work->bmap_wa && work->map_cnt > 1 && cfg->bmap_cost_x8 > 8 && IsBasemapRecord(work, rec)) {
                add += (std::uint64_t{cfg->bmap_cost_x8} - 8) * L / 8;
            }
            *extra = RTE_saturate(*extra + add);
        } else {
            rec.lnk_len = adj.adj_dist;
        }
        previousCategory = linkCategory;
        *category = linkCategory;
    }
    // Merge neighbours in route order that run on along one link at one speed.
    std::uint32_t w = first;
    // The half's last record fails `i < end` and is always kept, since the meeting node or the
    // goal's node must survive. Three records of 10, 20 and 5 on links 7, 7 and 9 become 30 on
    // link 7, then 5 on link 9, then the last record. A merged record keeps the node of its first
    // part.
    for (std::uint32_t i = first + 1; i < last; ++i) {
        Link_t& kept = r[w];
        Link_t const& next = r[i];
        bool const merge = i < end && MDB_rte_lnk_id(&kept) != cNoLink &&
                           MDB_rte_lnk_id(&next) == MDB_rte_lnk_id(&kept) && next.lnk_map_id == kept.lnk_map_id &&
                           (next.lnk_flags & MDB_LNK_ALONG) == (kept.lnk_flags & MDB_LNK_ALONG) &&
                           next.lnk_spd_cls == kept.lnk_spd_cls && next.reserved == kept.reserved;
        if (merge) {
            kept.lnk_len = RTE_saturate(std::uint64_t{kept.lnk_len} + next.lnk_len);
            kept.lnk_time = RTE_saturate(std::uint64_t{kept.lnk_time} + next.lnk_time);
        } else {
            r[++w] = next;
        }
    }
    route->lnk_cnt = w + 1;
    // The bits held here only had to keep unlike records apart during the merge.
    for (std::uint32_t i = first; i < route->lnk_cnt; ++i) r[i].reserved = 0;
    return MDB_DONE;
}

// ---- Building one solution.

namespace {

// Writes one half's records from an arrival back along a side's closed list; 0 when it ends at the goal.
int TraceHalf(RTE_wa_type* work, RTE_srch_wa_type* side, Closed_t const* arrival, MDB_rte_type* route,
              std::uint32_t capacity, MDB_rte_goal_type const* goal, bool arrivalLinks) {
    Link_t* const r = route->links;
    bool full = false;
    for (Closed_t const* a = arrival; a;) {
        // Running out of room is reported only if the goal was not reached; a trace whose last
        // written record is an end of the goal still succeeds.
        if (route->lnk_cnt >= capacity) {
            full = true;
            break;
        }
        std::uint32_t const link = arrivalLinks ? LinkOf(work, a->pred, a->adj_idx) : cNoLink;
        WriteRecord(work, r[route->lnk_cnt++], a->node, link);
        // One node can be in the closed list under several arrivals, so the predecessor is looked
        // up together with its own predecessor and adjacency index. A failed lookup ends the loop,
        // and the goal test below turns a broken chain into MDB_FAILED.
        a = a->pred == cNone ? nullptr : RTE_clist_find_seg(work, side, a->pred, a->pred2, a->pred_adj_idx);
    }
    if (route->lnk_cnt == 0 || !IsEndOf(r[route->lnk_cnt - 1], goal)) return full ? MDB_NO_ROOM : MDB_FAILED;
    return MDB_DONE;
}

// The bearings and classes of the turn at record i: the arriving and the leaving road.
struct Turn_t {
    bool known = false;
    std::uint8_t bearingIn = 0, bearingOut = 0;
    std::uint8_t speedIn = 0, speedOut = 0, levelIn = 0, levelOut = 0;
    std::uint8_t oneWayIn = 0, oneWayOut = 0, roundaboutIn = 0, roundaboutOut = 0;
    bool sameLink = false;
    // Filled only when haveLeaving is set; at the route's last record the leaving road is the
    // goal's piece and has no adjacency.
    MDB_adj_node_info_type leaving;
    bool haveLeaving = false;
};

// The adjacency at a record's node over `link` with the direction bit `direction`.
bool AlongLink(RTE_wa_type* work, Link_t const& r, std::uint32_t link, bool direction, MDB_adj_node_info_type* out) {
    MDB_rte_nod_wa_type* view = ViewById(work, r.lnk_map_id);
    return view && RTE_get_node_adjacency_along_link(work, view, MDB_rte_lnk_node(&r), link, direction ? 1 : 0, out) ==
                       MDB_DONE;
}

}  // namespace

// Each half is traced and then compacted before the next step, because the backward half is
// written straight behind the compacted forward one. End pieces, turns and the final cost follow,
// and the join at the meeting node comes last. On an error the route is left partly filled.
int build_route(RTE_wa_type* work, RTE_solution_id_type const* solution, MDB_rte_type* route, std::uint32_t capacity,
                std::uint32_t* meeting, std::uint8_t pricing) {
    MDB_rte_cfg_type const* cfg = work->cfg;
    // Each search aims at the other one's origin, so the backward search's target is the start of
    // the route and also the node where the forward trace must end.
    MDB_rte_goal_type const* start = work->bwd.target;
    MDB_rte_goal_type const* destination = work->fwd.target;
    route->lnk_cnt = 0;
    route->jmp_rec_cnt = 0;
    // compact_route adds to distance and time, so both must be zero before the first half.
    route->cost = route->dist = route->time = route->start_dist = route->start_time = 0;
    *meeting = solution->node;
    Closed_t const* fwd =
        RTE_clist_find_seg(work, &work->fwd, solution->node, solution->fwd_pred, solution->fwd_adj_idx);
    Closed_t const* bwd =
        RTE_clist_find_seg(work, &work->bwd, solution->node, solution->bwd_pred, solution->bwd_adj_idx);
    if (!fwd || !bwd) return MDB_FAILED;
    Link_t* const r = route->links;

    // The forward half, traced back to the start, then reversed so that each record holds the link that leaves it.
    if (int const status = TraceHalf(work, &work->fwd, fwd, route, capacity, start, true)) return status;
    // After the reversal a record still holds the link it was reached by, so links move one place
    // forward. Nodes S, A, M with links none, 5, 7 become 5, 7, none. Going upwards reads each
    // link before it is overwritten.
    std::reverse(r, r + route->lnk_cnt);
    for (std::uint32_t i = 0; i + 1 < route->lnk_cnt; ++i) MDB_rte_set_lnk_id(&r[i], MDB_rte_lnk_id(&r[i + 1]));
    MDB_rte_set_lnk_id(&r[route->lnk_cnt - 1], cNoLink);
    std::uint32_t extra = 0;
    std::uint8_t fwdCategory = GoalCategory(start), bwdCategory = GoalCategory(destination);
    std::uint8_t category = fwdCategory;
    if (int const status = compact_route(work, route, 0, 0, &extra, pricing, &category)) return status;
    if (route->lnk_cnt >= 2) fwdCategory = category;

    // The backward half from the meeting record on: each arrival's record holds the link it was reached by.
    std::uint32_t const meetingIndex = route->lnk_cnt - 1;
    // Stepping back by one lets the backward trace overwrite the meeting record, so that its node
    // appears once and carries the link that leaves it. A forward half of 5 records makes the
    // backward half start at index 4.
    route->lnk_cnt = meetingIndex;
    if (int const status = TraceHalf(work, &work->bwd, bwd, route, capacity, destination, true)) return status;
    if (route->lnk_cnt - meetingIndex >= 2) {
        // The backward walk begins at the destination, so it starts from the destination's
        // category.
        category = bwdCategory;
        if (int const status = compact_route(work, route, meetingIndex, 1, &extra, pricing, &category)) return status;
        bwdCategory = category;
    }
    std::uint32_t const n = route->lnk_cnt;
    std::uint32_t const meetingRecord = std::min(meetingIndex, n - 1);

    // Only a rise in preference value from the forward to the backward side is charged, which also
    // keeps l - h from wrapping. A difference of 10 adds (1200 + 120) >> 8 = 5.
    if (pricing && cfg->cat_pref[fwdCategory] < cfg->cat_pref[bwdCategory]) {
        std::uint32_t const l = cfg->cat_pref[bwdCategory], h = cfg->cat_pref[fwdCategory];
        extra = RTE_saturate(std::uint64_t{extra} + (((l - h) * 120 + 120) >> 8));
    }

    // The end pieces: from the start point to the first node, from the last node to the destination point.
    Link_t& firstRecord = r[0];
    // With a single record, both references name the same one.
    Link_t& lastRecord = r[n - 1];
    std::uint32_t const firstNode = MDB_rte_lnk_node(&firstRecord), lastNode = MDB_rte_lnk_node(&lastRecord);
    // When both ends of the start's link match the first node, B wins; at the destination A wins.
    // If neither end matches, the build fails.
    bool const startAtB = firstNode == (start->node_b & 0xFFFFFF) && start->node_b != cNone;
    if (!startAtB && (start->node_a == cNone || firstNode != (start->node_a & 0xFFFFFF))) return MDB_FAILED;
    bool const endAtA = lastNode == (destination->node_a & 0xFFFFFF) && destination->node_a != cNone;
    if (!endAtA && (destination->node_b == cNone || lastNode != (destination->node_b & 0xFFFFFF))) return MDB_FAILED;
    // The division drops fractions of a metre, so a shorter piece counts as 0 and can suppress the
    // turn at that end below.
    std::uint32_t const startMetres = (startAtB ? start->dist_b : start->dist_a) / cUnitsPerMetre;
    route->start_dist = startMetres;
    route->start_time = PieceTime(work, startMetres, ClassByte(start, startAtB), pricing);
    std::uint32_t const endMetres = (endAtA ? destination->dist_a : destination->dist_b) / cUnitsPerMetre;
    // The last record has no link of its own and carries the end piece, in metres whether or not
    // pricing is on. The start piece has no record and lives in start_dist and start_time.
    lastRecord.lnk_len = endMetres;
    lastRecord.lnk_time = PieceTime(work, endMetres, ClassByte(destination, !endAtA), pricing);
    if (endAtA) {
        lastRecord.lnk_flags |= MDB_LNK_ALONG;
    } else {
        lastRecord.lnk_flags &= ~MDB_LNK_ALONG;
    }
    // Without pricing the halves added nothing, so at this point the totals hold the end pieces
    // alone.
    route->dist = RTE_saturate(std::uint64_t{route->dist} + startMetres + endMetres);
    route->time = RTE_saturate(std::uint64_t{route->time} + route->start_time + lastRecord.lnk_time);
    std::uint64_t cost = cfg->fastest ? route->time : route->dist;

    // Turns at every node between two records of one map, and the costs of passing the nodes.
    for (std::uint32_t i = 0; i < n; ++i) {
        Link_t& rec = r[i];
        bool const first = i == 0, last = i + 1 == n;
        // At a change of map the two roads cannot be compared in one map, so such a node gets
        // neither an angle nor any turn or passing cost.
        if ((!first && r[i - 1].lnk_map_id != rec.lnk_map_id) || (!last && r[i + 1].lnk_map_id != rec.lnk_map_id)) {
            continue;
        }
        Turn_t t;
        MDB_adj_node_info_type arriving;
        bool haveIn = false;
        if (first) {
            bool const heading = (start->flags & MDB_GOAL_HEADING) != 0 || cfg->start_heading;
            // Without a start piece or a heading there is no arriving direction to measure a turn
            // from.
            if (startMetres == 0 && !heading) continue;
            // A bearing is a byte in which 256 is the full circle, and it points away from the
            // node. Subtracting 128 turns it into the direction of travel: 200 becomes 72, and 30
            // wraps to 158.
            t.bearingIn = static_cast<std::uint8_t>((startAtB ? start->brg_b : start->brg_a) - 128);
            if (cfg->start_heading) t.bearingIn = *cfg->start_heading;
            t.levelIn = (start->flags >> MDB_GOAL_LEVEL_SHIFT) & 7u;
            t.speedIn = ClassByte(start, startAtB) & 7u;
            t.oneWayIn = start->flags & MDB_GOAL_ONEWAY;
            haveIn = true;
        } else if (MDB_rte_lnk_id(&r[i - 1]) != cNoLink) {
            // The previous link is looked up from this node, looking back along it, hence the
            // inverted direction bit and the half turn on its bearing.
            bool const prevAlong = (r[i - 1].lnk_flags & MDB_LNK_ALONG) != 0;
            if (AlongLink(work, rec, MDB_rte_lnk_id(&r[i - 1]), !prevAlong, &arriving)) {
                t.bearingIn = static_cast<std::uint8_t>(arriving.adj_bearing - 128);
                t.levelIn = LinkLevel(arriving);
                t.speedIn = SpeedClass(arriving);
                t.oneWayIn = OneWay(arriving);
                t.roundaboutIn = Roundabout(arriving);
                haveIn = true;
            }
        }
        if (!haveIn) continue;
        if (last) {
            if (endMetres == 0) continue;
            t.bearingOut = endAtA ? destination->brg_a : destination->brg_b;
            t.levelOut = (destination->flags >> MDB_GOAL_LEVEL_SHIFT) & 7u;
            t.speedOut = ClassByte(destination, !endAtA) & 7u;
            t.oneWayOut = destination->flags & MDB_GOAL_ONEWAY;
            t.sameLink = !first && MDB_rte_lnk_id(&r[i - 1]) == (destination->lnk_ofs & cNoLink);
        } else {
            if (MDB_rte_lnk_id(&rec) == cNoLink ||
                !AlongLink(work, rec, MDB_rte_lnk_id(&rec), (rec.lnk_flags & MDB_LNK_ALONG) != 0, &t.leaving)) {
                continue;
            }
            t.haveLeaving = true;
            t.bearingOut = t.leaving.adj_bearing;
            t.levelOut = LinkLevel(t.leaving);
            t.speedOut = SpeedClass(t.leaving);
            t.oneWayOut = OneWay(t.leaving);
            t.roundaboutOut = Roundabout(t.leaving);
            t.sameLink = first ? MDB_rte_lnk_id(&rec) == (start->lnk_ofs & cNoLink)
                               : MDB_rte_lnk_id(&rec) == MDB_rte_lnk_id(&r[i - 1]);
        }
        // The byte arithmetic wraps as the circle does: out 10 and in 250 give 16, and 0 is
        // straight on. The record stores the angle in steps of four, here 4.
        auto const angle = static_cast<std::uint8_t>(t.bearingOut - t.bearingIn);
        rec.lnk_flags = (rec.lnk_flags & ~MDB_LNK_ANGLE_MASK) | (angle >> 2);
        MDB_rte_nod_wa_type* view = ViewById(work, rec.lnk_map_id);
        std::uint32_t turn = 0;
        std::uint8_t const mean = static_cast<std::uint8_t>((t.speedIn + t.speedOut) / 2);
        // Going straight on costs nothing. Staying on the same link is charged only when pricing.
        if (cfg->turn_cost && angle != 0 && view && !(t.sameLink && !pricing)) {
            turn =
                RTE_get_turn_cost(work, view, t.speedIn, t.speedOut, t.levelIn, t.levelOut, t.bearingIn, t.bearingOut,
                                  t.oneWayIn, t.oneWayOut, t.roundaboutIn, t.roundaboutOut, 0, nullptr);
            std::uint32_t const seconds = cfg->fastest ? turn : ConfiguredTime(work, turn, mean);
            // For a shortest route the turn enters the cost at five eighths, so 80 adds 50, while
            // its time is converted separately. The seconds go into both the route and this
            // record.
            cost += cfg->fastest ? turn : (std::uint64_t{turn} * 5) >> 3;
            route->time = RTE_saturate(std::uint64_t{route->time} + seconds);
            rec.lnk_time = RTE_saturate(std::uint64_t{rec.lnk_time} + seconds);
        }
        if (pricing && cfg->trav_cost && view && !IsBasemapRecord(work, rec) && !last) {
            std::array<MDB_adj_node_info_type, 30> list;
            std::uint8_t count = 0;
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = MDB_rte_lnk_node(&rec);
            std::uint64_t passing = 0;
            // If the node cannot be read or its list does not fit into 30 entries, `passing` stays
            // 0 and the build goes on.
            if (RTE_get_node_info(view, &block, &node, work) == MDB_DONE &&
                RTE_get_node_adj_list(view, work, &node, &block, 0, list.data(), 30, &count, nullptr, nullptr, nullptr,
                                      0) == MDB_DONE) {
                // A node already charged for a turn is not charged for crossing as well.
                if (turn == 0) {
                    passing += rte_get_node_traversal_cost(work, list.data(), count, t.bearingIn, t.bearingOut,
                                                           t.speedIn, t.levelIn, 0);
                }
                // The next record may lie beyond the adjacency's own neighbour. A copy of the
                // adjacency is then pointed at the record's node to price the nodes skipped
                // between; t.leaving stays as read.
                if (cfg->sj_lyr_drop && t.haveLeaving && t.leaving.adj_node != MDB_rte_lnk_node(&r[i + 1])) {
                    MDB_adj_node_info_type jump = t.leaving;
                    jump.adj_node = MDB_rte_lnk_node(&r[i + 1]);
                    passing += rte_get_superjump_traversal_cost(view, work, &node, &block, &jump, 0);
                }
            }
            std::uint32_t const passingSeconds =
                cfg->fastest ? RTE_saturate(passing) : ConfiguredTime(work, passing, mean);
            // Passing costs change the cost of a fastest route only; for a shortest route they
            // count in its time.
            if (cfg->fastest) cost += passing;
            route->time = RTE_saturate(std::uint64_t{route->time} + passingSeconds);
        }
    }
    if (destination->flags & MDB_GOAL_CATEGORY_2) {
        lastRecord.lnk_flags |= MDB_LNK_CATEGORY_2;
    } else {
        lastRecord.lnk_flags &= ~MDB_LNK_CATEGORY_2;
    }
    cost += std::uint64_t{solution->penalty} + extra;
    // Comparing before subtracting avoids an unsigned wrap and keeps the cost at 1 or more: 500
    // with a bias of 80 gives 420, while 80 gives 1.
    route->cost = cost > work->spd_bias ? RTE_saturate(cost - work->spd_bias) : 1;

    // The meeting record joins the one before when both run along one link the same way, unless it is the last.
    std::uint32_t const m = meetingRecord;
    // compact_route handles the halves separately and never merges a half's last record, so a link
    // running through the meeting node is still split here. The last record is left out because it
    // holds the end piece.
    if (m > 0 && m + 1 < n && MDB_rte_lnk_id(&r[m]) != cNoLink && MDB_rte_lnk_id(&r[m]) == MDB_rte_lnk_id(&r[m - 1]) &&
        r[m].lnk_map_id == r[m - 1].lnk_map_id &&
        (r[m].lnk_flags & MDB_LNK_ALONG) == (r[m - 1].lnk_flags & MDB_LNK_ALONG)) {
        MDB_rte_nod_wa_type* view = ViewById(work, r[m].lnk_map_id);
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = MDB_rte_lnk_node(&r[m]);
        if (view && RTE_get_node_info(view, &block, &node, work) == MDB_DONE && !(node.node_flags & 0x10u)) {
            r[m - 1].lnk_len = RTE_saturate(std::uint64_t{r[m - 1].lnk_len} + r[m].lnk_len);
            r[m - 1].lnk_time = RTE_saturate(std::uint64_t{r[m - 1].lnk_time} + r[m].lnk_time);
            // Closing the gap moves the later records down one place, so lastRecord must not be
            // used after this. The meeting node has lost its record, and `meeting` is moved to the
            // node of the record that absorbed it.
            std::copy(r + m + 1, r + n, r + m);
            --route->lnk_cnt;
            *meeting = RTE_node_key(work, IndexById(work, r[m - 1].lnk_map_id), MDB_rte_lnk_node(&r[m - 1]));
        }
    }
    return MDB_DONE;
}

// ---- Lengths and times of the finished route.

void RTE_finish_route_lengths(RTE_wa_type const* work, MDB_rte_type* route) {
    // Totals are built anew from the start piece and the records, replacing what build_route left
    // in them.
    std::uint64_t dist = route->start_dist, time = route->start_time;
    for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) {
        Link_t& rec = route->links[i];
        // The last record already holds metres and its own time, so it is only summed. The others
        // must come from a build without pricing and be converted once, as a second run would
        // scale metres again.
        if (i + 1 < route->lnk_cnt) {
            // Lengths are fractions of a full circle in 32-bit fixed point, and adding half a unit
            // rounds to the nearest metre: 2^30 gives a quarter of MDB_rte_metres_per_circle.
            std::uint64_t const metres = (std::uint64_t{rec.lnk_len} * MDB_rte_metres_per_circle + (1ull << 31)) >> 32;
            rec.lnk_len = static_cast<std::uint32_t>(metres);
            // Seconds per metre × 1024: faster roads take less time.
            std::uint64_t const f = rec.lnk_spd_cls < 8 ? work->spd_pairs[rec.lnk_spd_cls][1] : 1;
            // The driving time is added to the turn seconds that build_route stored in the record.
            // A factor of 64 over 800 metres gives (51200 + 512) >> 10 = 50.
            rec.lnk_time = RTE_saturate(rec.lnk_time + ((f * metres + 512) >> 10));
        }
        dist += rec.lnk_len;
        time += rec.lnk_time;
        rec.lnk_spd_cls = 0;
    }
    route->dist = RTE_saturate(dist);
    route->time = RTE_saturate(time);
}
