// The cost that the caller's wishes add to a link: category preferences, avoided links and areas, avoided kinds of
// link and the dynamic-cost callback, all in RTE_get_avoidance_cost.
#include "route/MDB_Avoidance.h"

#include <algorithm>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkPoints.h"
#include "roads/MDB_NetLines.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_RouteCosts.h"

namespace {

using mdb::cNone;
using mdb::cNoSegPoint;
constexpr std::uint32_t cAvoidedKind = 1u << 27;  // Adjacency flag bit 27.
constexpr std::uint32_t cAccessBit7 = 1u << 24;
constexpr std::int32_t cRoughMargin = 0x4000;  // Of the rough box test, in position units on every side.
constexpr std::uint16_t cPoints = 257;
constexpr std::uint32_t cDynamicProhibited = 1800;
constexpr std::uint8_t cMph = 0x08;  // Of adj_class.

std::uint32_t Local(RTE_wa_type const* route, std::uint32_t key) {
    std::uint32_t const shift = route->cfg->node_shift;
    return shift >= 32 ? key : key & ((1u << shift) - 1);
}

MDB_bbox_type_tag Widened(MDB_bbox_type_tag const& box) {
    auto const plus = [](std::int32_t v, std::int32_t d) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(d));
    };
    return {plus(box.north, cRoughMargin), plus(box.east, cRoughMargin), plus(box.south, -cRoughMargin),
            plus(box.west, -cRoughMargin)};
}

// B's index for a record limited to `length` metres from A: the node where walking from A along the link towards B
// would use the length up. False when the walk cannot be made.
bool LimitedEnd(RTE_wa_type* route, MDB_rte_nod_wa_type* view, MDB_rte_avoid_link_type* record) {
    std::uint32_t const link = record->lnk_ofs;
    std::uint32_t const growing = record->pnt_a < record->pnt_b ? std::uint32_t{MDB_ADJ_FORWARD} : 0;
    mdb::NodHeader_t const h(&view->nod);
    std::uint64_t const steps = h.Format2() ? h.Node2Size() : h.Node1Size();
    std::uint32_t left = record->length;
    std::uint32_t at = record->node_a;
    for (std::uint64_t step = 0;; ++step) {
        if (step > steps) return false;
        MDB_adj_node_info_type two[2];
        std::uint8_t count = 0;
        int const status = MDB_get_node_adj_list(view, at, two, 2, &count, nullptr, &link, 1);
        if (status != MDB_DONE && status != MDB_NO_ROOM && status != MDB_NONE) return false;
        MDB_adj_node_info_type const* next =
            std::find_if(two, two + count, [&](auto const& r) { return (r.adj_flags & MDB_ADJ_FORWARD) == growing; });
        if (next == two + count || next->adj_node == cNone || next->adj_dist_m >= left) break;
        left -= next->adj_dist_m;
        at = next->adj_node;
    }
    std::uint16_t a = cNoSegPoint, b = cNoSegPoint;
    if (get_node_indices(route, view, link, record->node_a, at, &a, &b) != MDB_DONE) return false;
    record->pnt_b = b;
    return true;
}

// The cost of the first avoided link whose stretch the step overlaps; 0 for none. The step's indices go to `lo` and
// `hi` once they are known.
std::uint32_t AvoidedLinks(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t from, std::uint32_t to,
                           std::uint32_t link, std::uint16_t* lo, std::uint16_t* hi) {
    auto* records = static_cast<MDB_rte_avoid_link_type*>(route->avoid_links);
    if (records == nullptr) return 0;
    for (std::uint16_t i = 0; i < route->cfg->avoid_link_cnt; ++i) {
        MDB_rte_avoid_link_type& r = records[i];
        if (r.lnk_ofs != link || r.map_id != view->values.map_id) continue;
        if (r.pnt_a == cNoSegPoint || r.pnt_b == cNoSegPoint) {
            if (get_node_indices(route, view, link, r.node_a, r.node_b, &r.pnt_a, &r.pnt_b) != MDB_DONE) continue;
            bool const neighbours = std::max(r.pnt_a, r.pnt_b) - std::min(r.pnt_a, r.pnt_b) <= 1;
            if (r.length != 0 && !neighbours && !LimitedEnd(route, view, &r)) continue;
        }
        // The step's own indices, from the record where its nodes are the record's.
        auto const known = [&](std::uint32_t n) {
            return n == r.node_a ? r.pnt_a : n == r.node_b ? r.pnt_b : cNoSegPoint;
        };
        std::uint16_t a = known(from), b = known(to);
        if ((a == cNoSegPoint || b == cNoSegPoint) && get_node_indices(route, view, link, from, to, &a, &b) != MDB_DONE)
            continue;
        if (r.pnt_a > r.pnt_b) {
            std::swap(r.node_a, r.node_b);
            std::swap(r.pnt_a, r.pnt_b);
        }
        *lo = std::min(a, b);
        *hi = std::max(a, b);
        if (r.pnt_a < *hi && r.pnt_b > *lo) return r.cost;
    }
    return 0;
}

// Whether the link's own line between the two positions touches the box; a failing open or cut counts as touching.
bool GeometryTouches(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t link, scposn_type const& from,
                     scposn_type const& to, MDB_bbox_type_tag const& box) {
    MDB_work_area_tag_type* wa = route->lnk_wa;
    MDB_uline_type* line = route->uline;
    if (wa == nullptr || line == nullptr || RTE_open_series_map(view, wa) != MDB_DONE) return true;
    MDB_sublink_type sublink;
    if (MDB_get_sublink(wa, line, cPoints, link, &from, &to, nullptr, &sublink) != MDB_DONE) return true;
    MDB_lnk_dscrptr_type stretch;
    stretch.list.kind = 1;
    stretch.list.sub_lnk_id = link;
    stretch.list.sublink = &sublink;
    stretch.list.part_start = from;
    stretch.list.part_end = to;
    MDB_netline_ws_type walk;
    int status = MDB_get_1st_net_line(wa, line, cPoints, &stretch, &walk);
    for (; status == MDB_DONE; status = MDB_get_nxt_net_line(wa, line, cPoints, &stretch, &walk)) {
        for (std::size_t k = 0; k + 1 < line->points.size(); ++k) {
            if (does_seg_cross_box(&line->points[k], &line->points[k + 1], &box, nullptr)) return true;
        }
    }
    return status != MDB_NONE;
}

}  // namespace

std::uint32_t RTE_get_avoidance_cost(RTE_wa_type* route, MDB_rte_node_info_type const* node,
                                     MDB_adj_node_info_type const* adj, std::uint32_t linkCost, std::uint8_t category,
                                     std::uint8_t arrivingCategory, std::uint8_t direction, MDB_rte_nod_wa_type* view,
                                     scposn_type const* farEstimate) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint8_t const* pref = cfg->cat_pref;
    category = std::min<std::uint8_t>(category, 2);
    arrivingCategory = std::min<std::uint8_t>(arrivingCategory, 2);
    std::uint64_t const L = linkCost;
    std::uint64_t e = pref[category];
    std::uint32_t p = 0;
    if (view != nullptr && farEstimate != nullptr) {
        p = rte_get_avoid_cost(route, view, node->node_id, adj, &node->posn, farEstimate, direction);
        if (p != 0) e = std::max<std::uint64_t>(e, route->mean_pref);
    }
    std::uint64_t g = e == 0 ? 0 : e <= 128 ? (e * L * 2) >> 7 : L + (((e - 127) * L * 8) >> 7);
    std::uint32_t const l = direction ? pref[category] : pref[arrivingCategory];
    std::uint32_t const h = direction ? pref[arrivingCategory] : pref[category];
    if (l > h) g += ((l - h) * 120 + 120) >> 8;
    if (cfg->avoid_lvl_a >= 2 && (adj->adj_flags & cAvoidedKind)) g += L * (cfg->avoid_lvl_a - 1u);
    if (cfg->avoid_unpaved >= 2 && (adj->adj_flags & MDB_ADJ_UNPAVED)) g += L * (cfg->avoid_unpaved - 1u);
    if ((adj->adj_flags & cAccessBit7) && cfg->vehicle == 0) g += L;
    return p == cNone ? cNone : RTE_saturate(p + g);
}

std::uint32_t rte_get_avoid_cost(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId,
                                 MDB_adj_node_info_type const* adj, scposn_type const* nodePos,
                                 scposn_type const* farEstimate, std::uint8_t direction) {
    MDB_rte_cfg_type const* cfg = route->cfg;
    std::uint32_t const from = Local(route, nodeId), to = adj->adj_node, link = adj->adj_lnk_ofs;
    std::uint16_t lo = cNoSegPoint, hi = cNoSegPoint;
    std::uint64_t r = AvoidedLinks(route, view, from, to, link, &lo, &hi);
    if (r == cNone) return cNone;
    // Avoided areas: the first one the step crosses.
    scposn_type far = *farEstimate;
    bool realKnown = false;
    for (std::uint16_t k = 0; route->avoid_areas != nullptr && k < cfg->avoid_area_cnt; ++k) {
        MDB_bbox_type_tag const& box = route->avoid_areas[k];
        std::uint8_t inside = 0;
        MDB_pnt_in_bbx(&box, nodePos, &inside);
        bool crossed = inside != 0;
        if (!crossed) {
            MDB_bbox_type_tag const rough = Widened(box);
            if (!does_seg_cross_box(nodePos, &far, &rough, nullptr)) continue;
            if (!realKnown) {
                // The neighbour's real position replaces the estimate from here on; a failed read keeps it.
                realKnown = true;
                MDB_rte_node_block_type block;
                MDB_rte_node_info_type neighbour;
                neighbour.node_id = to;
                if (RTE_get_node_info(view, &block, &neighbour, route) == MDB_DONE) far = neighbour.posn;
            }
            MDB_pnt_in_bbx(&box, &far, &inside);
            crossed = inside != 0 || GeometryTouches(route, view, link, *nodePos, far, box);
        }
        if (!crossed) continue;
        if (cfg->avoid_area_cost == cNone) return cNone;
        r += cfg->avoid_area_cost;
        break;
    }
    if (route->dyn_cost_fn != nullptr) {
        MDB_dyn_cost_data_type data;
        data.dc_area = route->lnk_wa;
        data.dc_view = view;
        data.dc_spd_cls = static_cast<std::uint8_t>((adj->adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7);
        data.dc_dir = direction == 0 ? 1 : 0;
        data.dc_plain = cfg->avoid_opt == 0 ? 1 : 0;
        data.dc_lnk = link;
        data.dc_time = RTE_spd_dist_to_time_cost(route, adj->adj_dist_m, data.dc_spd_cls, adj->adj_class & 7,
                                                 (adj->adj_class & cMph) ? 1 : 0);
        data.dc_from = nodeId;
        data.dc_to = to;
        data.dc_pnt_lo = lo;
        data.dc_pnt_hi = hi;
        data.dc_from_pos = nodePos;
        data.dc_to_pos = farEstimate;
        data.dc_ref_pos = route->fwd.target;
        data.dc_cos = route->cos_scale;
        data.dc_uline = route->uline;
        data.dc_hdr = static_cast<MDB_ulnk_hdr_type*>(route->lnk_hdr);
        data.dc_len = adj->adj_dist_m;
        std::uint32_t const c = route->dyn_cost_fn(&data, route->dyn_cost_ud);
        if (c == cNone) {
            r = cDynamicProhibited;
        } else {
            r += cfg->fastest ? c : (std::uint64_t{c} + 7) >> 3;
        }
    }
    if (!cfg->fastest) r *= cfg->est_spd;
    return RTE_saturate(r);
}
