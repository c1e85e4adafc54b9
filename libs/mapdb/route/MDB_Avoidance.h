// What the route search adds to the cost of a link for the caller's wishes: road-category preferences, avoided
// links, avoided areas, unpaved and other avoided kinds of link, and the caller's dynamic-cost callback, which the
// maneuver pass calls with the same record.
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteWorkArea.h"

// An avoided stretch of a link, from node A towards node B, as the caller lists them (the configuration's
// `avoid_links`). The search marks both point indices 0xFFFF before it starts, fills them on first use and may then
// exchange A and B so that A's index is the smaller.
struct MDB_rte_avoid_link_type {
    std::uint32_t map_id;
    std::uint32_t lnk_ofs;
    std::uint32_t node_a;  // Map-local node ids.
    std::uint32_t node_b;
    std::uint32_t cost;    // 0xFFFFFFFF: prohibited.
    std::uint32_t length;  // Metres from A along the link that the avoidance is limited to; 0: the stretch A-B.
    std::uint16_t pnt_a;   // Segment-point indices along the link.
    std::uint16_t pnt_b;
};
static_assert(sizeof(MDB_rte_avoid_link_type) == 28);

// What the dynamic-cost callback is told about a link. It answers a cost in seconds, or 0xFFFFFFFF, which the search
// takes as 1800 seconds rather than a prohibition.
struct MDB_dyn_cost_data_type {
    MDB_work_area_tag_type* dc_area = nullptr;
    MDB_rte_nod_wa_type const* dc_view = nullptr;
    std::uint8_t dc_spd_cls = 0;
    std::uint8_t dc_dir = 0;    // 1: the step runs towards the search's origin (the backward side).
    std::uint8_t dc_plain = 0;  // 1 when `avoid_opt` is 0.
    std::uint32_t dc_lnk = 0;
    std::uint32_t dc_time = 0;  // Seconds to drive the link.
    std::uint32_t dc_from = 0;
    std::uint32_t dc_to = 0;
    std::uint16_t dc_pnt_lo = 0xFFFF;  // Segment-point indices of the two nodes, the smaller first.
    std::uint16_t dc_pnt_hi = 0xFFFF;
    scposn_type const* dc_from_pos = nullptr;
    scposn_type const* dc_to_pos = nullptr;
    void const* dc_ref_pos = nullptr;  // A record that starts with a position.
    std::int32_t dc_cos = 0;
    MDB_uline_type* dc_uline = nullptr;
    MDB_ulnk_hdr_type* dc_hdr = nullptr;
    std::uint32_t dc_len = 0;  // Metres.
    std::uint32_t reserved[2] = {0, 0};
};

// The extra cost of expanding the adjacency `adj` of `node` with link cost `linkCost`, or 0xFFFFFFFF when the link
// must not be used. The link's category preference gives up to 9 × the link cost (128 doubles it); a step onto a
// less preferred category (with `direction` set; from one, with it clear) adds a little; avoided kinds of link add
// multiples of the link cost. With a view and the neighbour's estimated position, the position-dependent cost of
// rte_get_avoid_cost is added, and the mean preference then counts when it is the higher.
std::uint32_t RTE_get_avoidance_cost(RTE_wa_type* route, MDB_rte_node_info_type const* node,
                                     MDB_adj_node_info_type const* adj, std::uint32_t linkCost, std::uint8_t category,
                                     std::uint8_t arrivingCategory, std::uint8_t direction, MDB_rte_nod_wa_type* view,
                                     scposn_type const* farEstimate);

// The cost of the step from `nodeId` (a route node key; `nodePos` its position) over `adj` for the avoided links
// whose stretch it overlaps (the first such one), the first avoided area it crosses, and the dynamic-cost callback;
// multiplied by `est_spd` on shortest routes. 0xFFFFFFFF when a prohibiting link or area is met.
std::uint32_t rte_get_avoid_cost(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId,
                                 MDB_adj_node_info_type const* adj, scposn_type const* nodePos,
                                 scposn_type const* farEstimate, std::uint8_t direction);
