// What the tests of the route search's costs and checks share: a route work area with its cost context filled as a
// search fills it, over storage of its own.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bits/MDB_BlockHeap.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"

namespace test {

// The default configuration, the speed pairs of its search speeds ((s + 5) / 10 metres per second, 10240 / s
// seconds per metre × 1024), a cosine scale of 1 and the time-estimate factor of its estimate speed.
struct CostArea_t {
    CostArea_t() {
        MDB_init_route_config(&cfg);
        route.cfg = &cfg;
        route.maps = maps.data();
        route.auto_close = autoClose.data();
        route.lnk_hdr = &hdr;
        route.cos_scale = 0x7FFFFFFF;
        Refresh();
    }
    CostArea_t(CostArea_t const&) = delete;
    CostArea_t& operator=(CostArea_t const&) = delete;

    // After a change of the configuration's speeds.
    void Refresh() {
        for (int c = 0; c < 8; ++c) {
            std::uint32_t const s = cfg.srch_spds[c];
            route.spd_pairs[c] = {(s + 5) / 10, 10240 / s};
        }
        route.est_time_fac = 1024 / cfg.est_spd;
        route.mean_pref = static_cast<std::uint16_t>((cfg.cat_pref[0] + cfg.cat_pref[1] + cfg.cat_pref[2]) / 3);
    }

    MDB_rte_cfg_type cfg;
    RTE_wa_type route;
    MDB_ulnk_hdr_type hdr{};
    std::array<MDB_rte_nod_wa_type*, 48> maps{};
    std::array<std::uint16_t, 16> autoClose{};
};

// An adjacency record with the fields the cost model reads.
inline MDB_adj_node_info_type Adjacency(std::uint8_t bearing, std::uint8_t speedClass, std::uint8_t roadClass,
                                        std::uint32_t flags = 0) {
    MDB_adj_node_info_type record;
    record.adj_bearing = bearing;
    record.adj_flags =
        flags | std::uint32_t{speedClass} << MDB_ADJ_SPEED_SHIFT | std::uint32_t{roadClass} << MDB_ADJ_ROAD_SHIFT;
    return record;
}

// Whether the segment meets the closed box, by a test of its own: the segment's box overlaps the box, and the box's
// corners do not all lie strictly on one side of the segment's line.
inline bool SegmentMeetsBox(scposn_type const& a, scposn_type const& b, MDB_bbox_type_tag const& box) {
    if (std::max(a.lat, b.lat) < box.south || std::min(a.lat, b.lat) > box.north) return false;
    if (std::max(a.lon, b.lon) < box.west || std::min(a.lon, b.lon) > box.east) return false;
    int below = 0, above = 0;
    for (scposn_type const& corner : {scposn_type{box.north, box.west}, scposn_type{box.north, box.east},
                                      scposn_type{box.south, box.east}, scposn_type{box.south, box.west}}) {
        std::int64_t const cross = (std::int64_t{b.lon} - a.lon) * (std::int64_t{corner.lat} - a.lat) -
                                   (std::int64_t{b.lat} - a.lat) * (std::int64_t{corner.lon} - a.lon);
        below += cross < 0;
        above += cross > 0;
    }
    return below != 4 && above != 4;
}

}  // namespace test
