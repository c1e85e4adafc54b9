// The cost model: links as it sees them, then the estimate, travel times and the costs of turns, of passing junctions,
// of superjumps and of tracks.
#include "route/MDB_RouteCosts.h"

#include <algorithm>
#include <cstdlib>

#include "address/MDB_Intersections.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkNodes.h"
#include "roads/MDB_RouteNodes.h"

using namespace mdb;

namespace {

constexpr std::uint32_t cLeftHandTraffic = 1u << 8;  // Of the network flags.
constexpr std::uint8_t cCategory2 = 0x20;            // Of adj_class.
constexpr std::uint32_t cOneWay = MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST;
constexpr std::uint8_t cSuperjumpReads = 8;
constexpr std::uint8_t cAdjacencies = 30;

// Metres of a distance in position units, rounded half up.
std::uint32_t Metres(std::uint64_t units) {
    // A position unit is one 2^32nd of a circle, so the shift by 32 divides by the units in a
    // circle. The product needs the 64-bit operand.
    return static_cast<std::uint32_t>((units * MDB_rte_metres_per_circle + (1ull << 31)) >> 32);
}

// The speed pair of a class; a class above 7 counts as 7.
std::array<std::uint32_t, 2> const& Pair(RTE_wa_type const* route, std::uint32_t speedClass) {
    return route->spd_pairs[std::min<std::uint32_t>(speedClass, 7)];
}

std::uint8_t RoadClass(std::uint32_t adjFlags) {
    return static_cast<std::uint8_t>((adjFlags >> MDB_ADJ_ROAD_SHIFT) & 7);
}

std::uint8_t SpeedClass(std::uint32_t adjFlags) {
    return static_cast<std::uint8_t>((adjFlags >> MDB_ADJ_SPEED_SHIFT) & 7);
}

std::uint8_t CategoryOfClass(std::uint32_t roadClass) {
    return roadClass == 0 ? 0 : roadClass <= 2 ? 1 : 2;
}

// The class value of a turn by its angle and whether it crosses the traffic, for one traffic side.
struct TurnRow_t {
    std::uint8_t last;  // The row holds angles from the previous row's last + 1 to this one.
    std::uint8_t minor;
    std::uint8_t major;
    bool crosses;
};

// Right-hand traffic (network flags bit 8 clear) and left-hand traffic.
constexpr TurnRow_t cTurnRows[2][9] = {
    {{48, 1, 1, false},
     {80, 2, 2, false},
     {96, 2, 4, false},
     {111, 4, 8, false},
     {144, 20, 20, false},
     {159, 6, 10, true},
     {175, 4, 8, true},
     {207, 4, 4, true},
     {223, 2, 2, true}},
    {{48, 2, 2, true},
     {80, 4, 4, true},
     {96, 4, 6, true},
     {111, 6, 10, true},
     {144, 20, 20, false},
     {159, 4, 8, false},
     {175, 2, 4, false},
     {207, 2, 2, false},
     {223, 1, 1, false}},
};
// Angles are bytes with 256 steps to the circle, so 32 is 45 degrees, 64 a right angle and 128 a
// half turn. Up to 45 degrees to either side counts as straight on.
constexpr std::uint8_t cStraightMax = 32;
constexpr std::uint8_t cStraightMin = 224;
// The half turn with 16 steps to either side. These limits match the fifth row of both tables, so
// a change to one needs the other.
constexpr std::uint8_t cUTurnFirst = 112;
constexpr std::uint8_t cUTurnLast = 144;

// True within 16 steps of a right angle to either side, 64 or 192. The byte difference wraps, so
// bearings 250 and 58 differ by 64 and cross.
bool Crossing(std::uint8_t difference) {
    return (difference >= 48 && difference <= 80) || (difference >= 176 && difference <= 208);
}

}  // namespace

// ---- Links as the cost model sees them.

std::uint8_t RTE_link_category(MDB_adj_node_info_type const* adj) {
    // The flag outranks the road class: a link of class 0 that carries it is still category 2.
    if (adj->adj_class & cCategory2) return 2;
    return CategoryOfClass(RoadClass(adj->adj_flags));
}

// Gives the same three categories as RTE_link_category, from a packed entry whose top bit plays
// the part of cCategory2 and whose low three bits are the road class.
std::uint8_t RTE_entry_category(std::uint16_t flags) {
    if (flags & 0x8000) return 2;
    return CategoryOfClass(flags & 7u);
}

// Bit 1 may be set or clear; the other bits must be exactly 0x1F5. Bits 3 and 9 are clear in both
// patterns.
bool RTE_is_exemption_pattern(std::uint32_t mask) {
    return mask == ((mask & 2u) ? 0x1F7u : 0x1F5u);
}

// The ten-bit mask has one bit per vehicle, and a vehicle above 9 has none, so nothing is closed
// to it. For vehicle 0, mask 0x001 closes the link, while 0x1F5 closes it only under
// strict_access.
bool RTE_is_link_closed(MDB_rte_cfg_type const* cfg, std::uint32_t adjFlags) {
    std::uint32_t const mask = (adjFlags >> MDB_ADJ_VALUE_SHIFT) & 0x3FF;
    if (cfg->vehicle > 9 || !(mask & (1u << cfg->vehicle))) return false;
    return cfg->strict_access != 0 || !RTE_is_exemption_pattern(mask);
}

// ---- The cost functions.

std::uint32_t RTE_est_distance_cost(RTE_wa_type const* route, scposn_type const* a, scposn_type const* b) {
    std::int64_t const latDelta = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->lat) - b->lat);
    // The subtraction wraps in 32 bits and is then read as signed, which gives the short way
    // round. Longitudes 0x7FFFFFFF and 0x80000000 lie one unit apart, not a whole circle.
    std::int64_t const lonDelta = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->lon) - b->lon);
    std::uint64_t const dlat = static_cast<std::uint64_t>(std::llabs(latDelta));
    // cos_scale is a fraction scaled by 2^31 that shrinks the longitude difference to the length
    // of a latitude unit. The absolute value is taken before the shift, so east and west round
    // alike.
    std::uint64_t const dlon = static_cast<std::uint64_t>(std::llabs(lonDelta * route->cos_scale) >> 31);
    std::uint64_t const high = std::max(dlat, dlon), low = std::min(dlat, dlon);
    // Approximates the diagonal without a square root as 7/8 of the longer side plus half the
    // shorter. Sides of 1000 and 1000 give (1000 + 1750) / 2 = 1375, against a true 1414. Once the
    // shorter side is below a quarter of the longer, the blend falls under the longer side, which
    // is then used instead.
    std::uint64_t const blend = (low + ((8 * high - high) >> 2)) >> 1;
    return Metres(std::max(high, blend));
}

std::uint32_t RTE_spd_dist_to_time_cost(RTE_wa_type const* route, std::uint32_t metres, std::uint8_t speedClass,
                                        std::uint8_t bonus, std::uint8_t mph) {
    std::uint64_t perMetre = 1;  // Seconds per metre × 1024.
    // Bonus 7 and cfg_spds_only both select the configured pair. A class above 7 has no entry in
    // any of the tables, so it takes this branch too and keeps the 1, which is 1024 metres to the
    // second.
    if (bonus == 7 || route->cfg->cfg_spds_only || speedClass > 7) {
        if (speedClass <= 7) perMetre = route->spd_pairs[speedClass][1];
    } else {
        std::uint32_t speed = 0;  // 0.1 m/s.
        if (bonus == 6 && speedClass == 7) {
            speed = mph ? 357 : 361;
        } else if (mph) {
            speed = ((RTE_speed_base_mph[speedClass] + 5u * bonus) * 4580) >> 10;
        } else {
            // 2850 / 1024 turns km/h into tenths of a metre per second, as 4580 / 1024 does for
            // mph. 50 km/h becomes 139, or 13.9 m/s.
            speed = ((RTE_speed_base_kph[speedClass] + 5u * bonus) * 2850) >> 10;
        }
        // 10240 is 1024 times the ten tenths in a metre per second. A speed of 139 gives 73, and
        // the lower bound of 1 prevents a division by zero.
        perMetre = 10240 / std::max<std::uint32_t>(speed, 1);
    }
    // Shifting by 9, adding 1 and shifting once more rounds to the nearest second. 1000 metres at
    // 73 give 73000, then 142, then 143 >> 1 = 71 seconds.
    return RTE_saturate((((metres * perMetre) >> 9) + 1) >> 1);
}

std::uint32_t RTE_get_turn_cost(RTE_wa_type const* route, MDB_rte_nod_wa_type const* view, std::uint8_t speedIn,
                                std::uint8_t speedOut, std::uint8_t roadIn, std::uint8_t roadOut,
                                std::uint8_t bearingIn, std::uint8_t bearingOut, std::uint8_t oneWayIn,
                                std::uint8_t oneWayOut, std::uint8_t roundaboutIn, std::uint8_t roundaboutOut,
                                std::uint8_t backward, std::uint8_t* uTurn) {
    // Cleared before the early returns, so the caller gets a defined value even when the turn is
    // free.
    if (uTurn) *uTurn = 0;
    MDB_rte_cfg_type const* cfg = route->cfg;
    if (cfg->vehicle == 4) return 0;
    std::uint8_t angle = static_cast<std::uint8_t>(bearingOut - bearingIn);
    // Negating the byte swaps the sides and keeps the sharpness: 64 becomes 192. The U-turn range
    // 112 to 144 maps onto itself.
    if (backward) angle = static_cast<std::uint8_t>(-angle);
    // Also guards the table search below: angles from 224 up lie past the last row, so without
    // this return the loop would run off the table.
    if (angle <= cStraightMax || angle >= cStraightMin) return 0;
    // Without a view the traffic side is unknown and right-hand traffic is assumed.
    bool const leftHand = view && (NodHeader_t(&view->nod).NetFlags() & cLeftHandTraffic);
    std::uint32_t const mean = (std::uint32_t{speedIn} + speedOut) / 2;
    bool const minor = roadIn == 0 && roadOut == 0 && mean <= 2;
    TurnRow_t const* row = cTurnRows[leftHand ? 1 : 0];
    while (angle > row->last) ++row;
    // Set before the return for a zero turn_cost, so U-turns are reported even when turns carry no
    // configured cost.
    if (uTurn && angle >= cUTurnFirst && angle <= cUTurnLast) *uTurn = 1;
    std::uint64_t const k = minor ? row->minor : row->major;
    // With no configured cost the bare table value is returned, and none of the adjustments below
    // apply.
    if (cfg->turn_cost == 0) return static_cast<std::uint32_t>(k);
    // A right-angled turn across right-hand traffic has angle 192 and k = 4. With fastest set,
    // turn_cost 2 and mean 3 it costs 2 * 3 * 4 = 24; a one-way road on either side makes that 18,
    // and a roundabout on one side then 9.
    std::uint64_t c = std::uint64_t{cfg->turn_cost} * (mean * k);
    if (!cfg->fastest) c *= Pair(route, mean)[0];
    if (cfg->vehicle == 6) c *= 4;
    if (row->crosses) {
        if (oneWayIn || oneWayOut) c = c * 3 >> 2;
        // Keeps a turn across the traffic from being free when the mean class is 0. The roundabout
        // step comes later and can still bring the 1 down to 0.
        c = std::max<std::uint64_t>(c, 1);
    }
    if (roundaboutIn || roundaboutOut) c = (roundaboutIn && roundaboutOut) ? 0 : c >> 1;
    if (route->bmap_wa && view && view->values.map_id == route->bmap_wa->values.map_id) {
        bool const major = roadIn > 3 || roadOut > 3 || (roadIn > 2 && roadOut > 2);
        // Both fractions round up, so a cost above 0 stays above 0 here: 10 becomes 3 on major
        // roads and 8 on others.
        c = major ? (c + 3) >> 2 : (3 * c + 3) >> 2;
    }
    if (roadIn == 0 && !minor) c = cfg->fastest ? c * 3 >> 2 : c >> 2;
    return RTE_saturate(c);
}

std::uint32_t rte_get_node_traversal_cost(RTE_wa_type const* route, MDB_adj_node_info_type const* records,
                                          std::uint8_t count, std::uint8_t bearingIn, std::uint8_t bearingOut,
                                          std::uint8_t speedOut, std::uint8_t roadOut, std::uint8_t backward) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint8_t in = bearingIn, out = bearingOut;
    // A backward search meets the node from its far side, so the two bearings change places and
    // each turns by half a circle. In 64 and out 10 become in 138 and out 192.
    if (backward) {
        in = static_cast<std::uint8_t>(bearingOut - 128);
        out = static_cast<std::uint8_t>(bearingIn - 128);
    }
    // The largest speed class counted; below any class until one is.
    int r = int{cfg->trav_min_cls} - 1;
    std::uint32_t o = 0, n = 0;
    bool allOneWay = true;
    for (std::uint8_t i = 0; i < count; ++i) {
        MDB_adj_node_info_type const& record = records[i];
        std::uint8_t const speed = SpeedClass(record.adj_flags);
        std::uint8_t const bearing = record.adj_bearing;
        if (speed < cfg->trav_min_cls || bearing == in || bearing == out) continue;
        // A road counts when it lies roughly at right angles to the way in or to the way out; one
        // of the two is enough.
        if (!Crossing(static_cast<std::uint8_t>(bearing - in)) && !Crossing(static_cast<std::uint8_t>(bearing - out)))
            continue;
        ++n;
        // The highest speed class and the highest road class are kept separately and may come from
        // different roads.
        r = std::max<int>(r, speed);
        o = std::max<std::uint32_t>(o, RoadClass(record.adj_flags));
        if (!(record.adj_flags & cOneWay)) allOneWay = false;
    }
    // Must come before r is made unsigned: with no road counted, r is still one below the minimum
    // class, which is -1 for a minimum of 0.
    if (n == 0) return 0;
    std::uint64_t const unit = cfg->trav_cost;
    // The values are unsigned, so a reduction stops at 0 instead of wrapping to a huge cost.
    auto const less = [](std::uint64_t value, std::uint64_t by) { return value > by ? value - by : 0; };
    auto const cls = static_cast<std::uint32_t>(r);
    std::uint64_t u = cls * unit;
    if (speedOut < cls) u += unit;
    if (speedOut > cls) u = less(u, unit);
    // With fastest set, unit 10, cls 3, speedOut 2, roadOut 0 and o = 1, u goes from 30 to 40 to
    // 60. A single crossing road halves it to 30, and if that road is one-way, to 15.
    if (roadOut < o) u += unit * (o - roadOut + 1);
    if (roadOut > o) u = less(u, unit * (roadOut - o));
    if (!cfg->fastest) u *= Pair(route, cls)[0];
    if (cls <= 2 && roadOut == 0 && o == 0 && speedOut <= 2) u = (u + 1) >> 1;
    if (n == 1) u = (u + 1) >> 1;
    if (allOneWay) u = (u + 1) >> 1;
    return RTE_saturate(u);
}

// Sums the traversal costs of the nodes that a superjump passes over, by walking its link node by
// node at a lower level. The superjump's two end nodes are not included. A read that fails or a
// path that breaks off ends the walk, and the sum so far is returned with no sign of it.
std::uint32_t rte_get_superjump_traversal_cost(MDB_rte_nod_wa_type* view, RTE_wa_type* route,
                                               MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                                               MDB_adj_node_info_type const* superjump, std::uint8_t backward) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint8_t const sideLevel = backward ? route->bwd.lyr : route->fwd.lyr;
    std::uint8_t const level =
        sideLevel > cfg->sj_lyr_drop ? static_cast<std::uint8_t>(sideLevel - cfg->sj_lyr_drop) : 0;
    std::uint32_t const direction = superjump->adj_flags & MDB_ADJ_FORWARD;
    std::uint32_t const link = superjump->adj_lnk_ofs;
    NodHeader_t const h(&view->nod);
    // Bounds the walk, so that links forming a ring cannot keep it going for ever.
    std::uint64_t const steps = h.Format2() ? h.Node2Size() : h.Node1Size();
    std::uint64_t sum = 0;
    // The walk moves on copies, which leaves the caller's node and block as they were.
    MDB_rte_node_info_type at = *node;
    MDB_rte_node_block_type atBlock = *block;
    for (std::uint64_t step = 0; step < steps; ++step) {
        MDB_adj_node_info_type records[cAdjacencies];
        std::uint8_t count = 0;
        // The path runs along the superjump's link, over its records of that level.
        int status = RTE_get_node_adj_list(view, route, &at, &atBlock, level, records, cSuperjumpReads, &count, nullptr,
                                           nullptr, &link, 0);
        // A full buffer or an empty list is not a failure here; the search below works on whatever
        // was read.
        if (status != MDB_DONE && status != MDB_NO_ROOM && status != MDB_NONE) break;
        MDB_adj_node_info_type const* next = std::find_if(records, records + count, [&](auto const& r) {
            return (r.adj_flags & MDB_ADJ_FORWARD) == direction && ((r.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7) == level;
        });
        // Reaching the superjump's own end node is the normal way out, taken before that node is
        // charged.
        if (next == records + count || next->adj_node == superjump->adj_node || next->adj_node == cNone) break;
        // The far node: the records of the superjump's link give the bearings through it.
        MDB_rte_node_info_type far;
        far.node_id = next->adj_node;
        if (RTE_get_node_info(view, &atBlock, &far, route) != MDB_DONE) break;
        count = 0;
        // Reads level 0 and all links this time, because the crossing roads matter now and not
        // just the superjump's link.
        status = RTE_get_node_adj_list(view, route, &far, &atBlock, 0, records, cAdjacencies, &count, nullptr, nullptr,
                                       nullptr, 1);
        if (status != MDB_DONE && status != MDB_NO_ROOM && status != MDB_NONE) break;
        MDB_adj_node_info_type const* onward = nullptr;
        MDB_adj_node_info_type const* back = nullptr;
        for (std::uint8_t i = 0; i < count; ++i) {
            if (records[i].adj_lnk_ofs != link) continue;
            if ((records[i].adj_flags & MDB_ADJ_FORWARD) == direction) {
                if (!onward) onward = &records[i];
            } else if (!back) {
                back = &records[i];
            }
        }
        if (!onward || !back) break;
        // The back record points away from the node towards where the path came from, so half a
        // circle is taken off to get the bearing of arrival: 200 becomes 72. The speed and road
        // class are those of the superjump, not of the onward record.
        sum += rte_get_node_traversal_cost(route, records, count, static_cast<std::uint8_t>(back->adj_bearing - 128),
                                           onward->adj_bearing, SpeedClass(superjump->adj_flags),
                                           RoadClass(superjump->adj_flags), backward);
        // atBlock already belongs to the far node, so at has to follow it before the next read.
        at = far;
    }
    return RTE_saturate(sum);
}

std::uint32_t rte_get_trk_cost(RTE_wa_type const* route, scposn_type const* position) {
    scposn_type const* first = route->cfg->trk_first;
    scposn_type const* last = route->cfg->trk_last;
    // last points at the final position itself, not past it. A track needs at least two positions;
    // with fewer, or none, there is no cost.
    if (first == nullptr || last == nullptr || last <= first) return 0;
    std::uint32_t best = cNone;
    for (scposn_type const* p = first; p < last; ++p) {
        scposn_type nearest;
        // Distances are compared in position units and turned into metres once at the end, so
        // rounding does not affect which segment is nearest.
        best = std::min(best, mdb_nearest_segpnt(p, p + 1, position, &nearest, route->cos_scale));
    }
    return Metres(best);
}

// inside tells the two ways of meeting the box apart: it is 1 when at least one end lies in the
// box, and 0 when the segment only passes through. It may be null.
std::uint8_t does_seg_cross_box(scposn_type const* a, scposn_type const* b, MDB_bbox_type_tag const* box,
                                std::uint8_t* inside) {
    if (inside) *inside = 0;
    std::uint8_t in = 0;
    MDB_pnt_in_bbx(box, a, &in);
    if (!in) MDB_pnt_in_bbx(box, b, &in);
    if (in) {
        if (inside) *inside = 1;
        return 1;
    }
    scposn_type const segment[2] = {*a, *b};
    scposn_type const nw{box->north, box->west}, ne{box->north, box->east};
    scposn_type const se{box->south, box->east}, sw{box->south, box->west};
    scposn_type const edges[4][2] = {{nw, ne}, {ne, se}, {se, sw}, {sw, nw}};  // North, east, south, west.
    // Both ends are outside here, so the segment meets the box only if it cuts one of its edges.
    for (auto const& edge : edges) {
        scposn_type at;
        if (mdb_segx_chk(segment, edge, &at)) return 1;
    }
    return 0;
}

int RTE_open_series_map(MDB_rte_nod_wa_type const* view, MDB_work_area_tag_type* wa) {
    if (view == nullptr || wa == nullptr) return MDB_FAILED;
    // An id of 0 is not accepted as a match, so a work area holding 0 is closed and opened again.
    if (wa->values.map_id != 0 && wa->values.map_id == view->values.map_id) return MDB_DONE;
    MDB_close(wa);
    if (int const status = MDB_open(wa, view->values.map_name, nullptr, view->user_hndl)) return status;
    MDB_set_rsltn(wa, 24, 0);
    return MDB_DONE;
}

// Both outputs are set to cNoSegPoint before anything can fail. route's link work area and header
// are shared scratch: the call may switch the work area to the view's map, and it overwrites the
// header.
int get_node_indices(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t link, std::uint32_t nodeA,
                     std::uint32_t nodeB, std::uint16_t* indexA, std::uint16_t* indexB) {
    *indexA = cNoSegPoint;
    *indexB = cNoSegPoint;
    // The link work area is the spare one when there is one; the spare alone may be absent.
    MDB_work_area_tag_type* wa = route->lnk_wa;
    auto* hdr = static_cast<MDB_ulnk_hdr_type*>(route->lnk_hdr);
    if (wa == nullptr || hdr == nullptr) return MDB_FAILED;
    if (int const status = RTE_open_series_map(view, wa)) return status;
    *hdr = MDB_ulnk_hdr_type{};
    hdr->lnk_id = link;
    if (int const status = MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0)) return status;
    int result = 0;
    if (nodeA != cNone) result = MDB_get_node_segpoint_idx(wa, nodeA, hdr, indexA, nullptr);
    if (nodeB != cNone) {
        int const status = MDB_get_node_segpoint_idx(wa, nodeB, hdr, indexB, nullptr);
        // Both nodes are looked up even if the first fails, and the first failure is the one
        // returned.
        if (result == 0) result = status;
    }
    // With just one node given, the outputs become segment points beside it. Index 5 gives 4 for
    // the missing node and 6 for the given one, whose output then no longer holds its own index.
    // Index 0 has no predecessor, so it stays 0 and the other becomes 1. If the lookup left
    // cNoSegPoint, neither changes.
    if ((nodeA == cNone) != (nodeB == cNone)) {
        std::uint16_t* known = nodeA == cNone ? indexB : indexA;
        std::uint16_t* unknown = nodeA == cNone ? indexA : indexB;
        if (*known == 0) {
            *unknown = 1;
        } else if (*known != cNoSegPoint) {
            *unknown = static_cast<std::uint16_t>(*known - 1);
            *known = static_cast<std::uint16_t>(*known + 1);
        }
    }
    return result;
}
