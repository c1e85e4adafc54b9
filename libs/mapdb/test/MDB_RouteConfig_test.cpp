/*
 * Checks the defaults that MDB_init_route_config writes into a route configuration record. The
 * record is first filled with a junk byte pattern, so the checks can tell a written zero from
 * memory that happened to be zero. After the one init call, scalar and pointer fields are read
 * into a table of names, actual values and expected values, and a single loop compares them. The
 * two speed arrays are compared element by element against one shared list.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "roads/MDB_RouteConfig.h"

namespace {

TEST(MDB_RouteConfig, InitWritesEveryDefault) {
    MDB_rte_cfg_type cfg;
    // Without this fill, a skipped field could pass by luck. With it, a skipped byte-sized field
    // reads 165 and a skipped pointer is non-null, and neither matches its row below.
    std::memset(&cfg, 0xA5, sizeof cfg);  // Whatever the caller's record held before.
    MDB_init_route_config(&cfg);

    // The rows copy the values out of cfg as the array is built, so init has to run first. Pointer
    // rows store the result of a comparison with nullptr, so an expected 1 means the pointer is
    // null. A new field is checked only once it has a row here.
    struct Field {
        char const* name;
        // 64 bits hold flags, narrow counters and 0xFFFFFFFF alike without truncation.
        std::uint64_t got, expected;
    } const fields[] = {
        {"strict_access", cfg.strict_access, 1},
        {"avoid_ferries", cfg.avoid_ferries, 0},
        {"avoid_lvl_a", cfg.avoid_lvl_a, 1},
        {"avoid_unpaved", cfg.avoid_unpaved, 1},
        {"allow_u_turns", cfg.allow_u_turns, 0},
        {"fastest", cfg.fastest, 1},
        {"prefer_major", cfg.prefer_major, 1},
        {"time_restr_always", cfg.time_restr_always, 1},
        {"mnvr_opt_a", cfg.mnvr_opt_a, 0},
        {"mnvr_opt_b", cfg.mnvr_opt_b, 1},
        {"mnvr_opt_c", cfg.mnvr_opt_c, 0},
        {"vehicle", cfg.vehicle, 0},
        {"restr_cost_1", cfg.restr_cost_1, 600},
        {"restr_cost_2", cfg.restr_cost_2, 30},
        {"restr_cost_3", cfg.restr_cost_3, 600},
        {"restr_cost_4", cfg.restr_cost_4, 0xFFFFFFFF},
        {"link_change_cost", cfg.link_change_cost, 2},
        {"closed_link_cost", cfg.closed_link_cost, 0xFFFFFFFF},
        {"depart_date", cfg.depart_date == nullptr, 1},
        {"depart_time", cfg.depart_time == nullptr, 1},
        {"extra_iters", cfg.extra_iters, 384},
        {"lyr_cfg", cfg.lyr_cfg, 2},
        {"max_lyr", cfg.max_lyr, 4},
        {"side_iters", cfg.side_iters, 20},
        {"est_spd", cfg.est_spd, 25},
        {"max_sols", cfg.max_sols, 6},
        {"bmap_min_lyr", cfg.bmap_min_lyr, 2},
        {"jump_list_max", cfg.jump_list_max, 15},
        {"stall_max", cfg.stall_max, 250},
        {"jump_iters", cfg.jump_iters, 1024},
        {"bmap_radius", cfg.bmap_radius, 1000},
        {"bmap_cost_x8", cfg.bmap_cost_x8, 10},
        {"jump_pct_a", cfg.jump_pct_a, 50},
        {"jump_pct_b", cfg.jump_pct_b, 75},
        {"jump_heap_pct", cfg.jump_heap_pct, 75},
        {"blk_cache_cnt", cfg.blk_cache_cnt, 25},
        {"lnk_cache_cnt", cfg.lnk_cache_cnt, 32},
        {"hash_bits", cfg.hash_bits, 6},
        {"node_shift", cfg.node_shift, 24},
        {"open_maps_max", cfg.open_maps_max, 4},
        {"max_maps", cfg.max_maps, 48},
        {"auto_close_max", cfg.auto_close_max, 16},
        {"cat_pref[0]", cfg.cat_pref[0], 128},
        {"cat_pref[1]", cfg.cat_pref[1], 128},
        {"cat_pref[2]", cfg.cat_pref[2], 128},
        {"use_bmap_wa", cfg.use_bmap_wa, 0},
        {"quiet", cfg.quiet, 1},
        {"spd_drop_cost", cfg.spd_drop_cost, 50},
        {"lyr_quick", cfg.lyr_quick, 0},
        {"avoid_opt", cfg.avoid_opt, 1},
        {"trav_min_cls", cfg.trav_min_cls, 2},
        {"trav_cost", cfg.trav_cost, 5},
        {"turn_cost", cfg.turn_cost, 3},
        {"start_heading", cfg.start_heading == nullptr, 1},
        {"straight_dist", cfg.straight_dist, 0},
        {"avoid_links", cfg.avoid_links == nullptr, 1},
        {"avoid_link_cnt", cfg.avoid_link_cnt, 0},
        {"avoid_area_cost", cfg.avoid_area_cost, 0xFFFFFFFF},
        {"avoid_areas", cfg.avoid_areas == nullptr, 1},
        {"avoid_area_cnt", cfg.avoid_area_cnt, 0},
        {"heap_share", cfg.heap_share, 12},
        {"sj_lyr_drop", cfg.sj_lyr_drop, 2},
        {"superjump", cfg.superjump, 0},
        {"adj_opt", cfg.adj_opt, 0},
        {"trk_max_dist", cfg.trk_max_dist, 0},
        {"trk_first", cfg.trk_first == nullptr, 1},
        {"trk_last", cfg.trk_last == nullptr, 1},
        {"cfg_spds_only", cfg.cfg_spds_only, 0},
        {"ignore_kind8", cfg.ignore_kind8, 0},
        {"ignore_kind9", cfg.ignore_kind9, 0},
        {"ignore_kind10", cfg.ignore_kind10, 0},
        {"seasonal_free", cfg.seasonal_free, 0},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every wrong field. The name is
    // streamed because the failing expression reads the same for each row.
    for (auto const& field : fields) EXPECT_EQ(field.got, field.expected) << field.name;

    // 5, 13, 25, 35, 45, 58, 67 and 80 mph in tenths of a metre per second, rounded down.
    std::uint16_t const speeds[8] = {22, 58, 111, 156, 201, 259, 299, 357};
    // For example, 25 mph is 11.176 m/s, or 111.76 tenths, which gives 111 at index 2.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cfg.srch_spds[i], speeds[i]) << i;
        // Both arrays start out equal but are separate members, so each needs its own check.
        EXPECT_EQ(cfg.rte_spds[i], speeds[i]) << i;
    }
}

}  // namespace
