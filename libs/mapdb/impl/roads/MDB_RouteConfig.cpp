// The defaults of a route configuration, as one constant that MDB_init_route_config copies.
#include "roads/MDB_RouteConfig.h"

namespace {

// Default speed class i in tenths of a metre per second: miles per hour × 4580 / 1024 (≈ 4.4704), rounded down.
constexpr std::uint16_t Mph(int speedClass) {
    // The product is formed before the shift, so just the final result is rounded: 65 miles per
    // hour gives 297700 >> 10 = 290, that is 29.0 metres per second.
    return static_cast<std::uint16_t>(MDB_rte_dflt_speeds_mph[speedClass] * 4580 >> 10);
}

// Designated initializers must follow the order of the struct's members, so a new field goes in at
// its place there. Some values depend on each other: a `node_shift` of 24 leaves 8 bits of a
// 32-bit node key for the map index, enough for the 48 of `max_maps`. A `lyr_cfg` of 2 picks rows
// 10 to 14 of the layer thresholds.
constexpr MDB_rte_cfg_type cDefaults = {
    .strict_access = 1,
    .avoid_ferries = 0,
    .avoid_lvl_a = 1,
    .avoid_unpaved = 1,
    .allow_u_turns = 0,
    .fastest = 1,
    .prefer_major = 1,
    .time_restr_always = 1,
    .mnvr_opt_a = 0,
    .mnvr_opt_b = 1,
    .mnvr_opt_c = 0,
    .vehicle = 0,
    .restr_cost_1 = 600,
    .restr_cost_2 = 30,
    .restr_cost_3 = 600,
    .restr_cost_4 = 0xFFFFFFFF,
    .link_change_cost = 2,
    .closed_link_cost = 0xFFFFFFFF,
    .depart_date = nullptr,
    .depart_time = nullptr,
    .srch_spds = {Mph(0), Mph(1), Mph(2), Mph(3), Mph(4), Mph(5), Mph(6), Mph(7)},
    .rte_spds = {Mph(0), Mph(1), Mph(2), Mph(3), Mph(4), Mph(5), Mph(6), Mph(7)},
    .extra_iters = 384,
    .lyr_cfg = 2,
    .max_lyr = 4,
    .side_iters = 20,
    .est_spd = 25,
    .max_sols = 6,
    .bmap_min_lyr = 2,
    .jump_list_max = 15,
    .stall_max = 250,
    .jump_iters = 1024,
    .bmap_radius = 1000,
    .bmap_cost_x8 = 10,
    .jump_pct_a = 50,
    .jump_pct_b = 75,
    .jump_heap_pct = 75,
    .blk_cache_cnt = 25,
    .lnk_cache_cnt = 32,
    .hash_bits = 6,
    .node_shift = 24,
    .open_maps_max = 4,
    .max_maps = 48,
    .auto_close_max = 16,
    .cat_pref = {128, 128, 128},
    .use_bmap_wa = 0,
    .quiet = 1,
    .spd_drop_cost = 50,
    .lyr_quick = 0,
    .avoid_opt = 1,
    .trav_min_cls = 2,
    .trav_cost = 5,
    .turn_cost = 3,
    .start_heading = nullptr,
    .straight_dist = 0,
    .avoid_links = nullptr,
    .avoid_link_cnt = 0,
    .avoid_area_cost = 0xFFFFFFFF,
    .avoid_areas = nullptr,
    .avoid_area_cnt = 0,
    .heap_share = 12,
    .sj_lyr_drop = 2,
    .superjump = 0,
    .adj_opt = 0,
    .trk_max_dist = 0,
    .trk_first = nullptr,
    .trk_last = nullptr,
    .cfg_spds_only = 0,
    .ignore_kind8 = 0,
    .ignore_kind9 = 0,
    .ignore_kind10 = 0,
    .seasonal_free = 0,
};

}  // namespace

// Overwrites the whole record, pointers included, so it must come before the caller's own
// settings.
void MDB_init_route_config(MDB_rte_cfg_type* cfg) {
    *cfg = cDefaults;
}
