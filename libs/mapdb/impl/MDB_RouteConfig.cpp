/*
 * Fills a route configuration with its default values, among them the speed tables, which are
 * converted from a table in miles per hour. Anything set earlier is overwritten, so a caller
 * applies its own choices afterwards.
 */
#include "MDB_RouteConfig.h"

namespace {

// Miles per hour to tenths of a metre per second: 4580 / 1024 ≈ 4.4704.
std::uint16_t MphToDecimetresPerSecond(std::uint32_t mph) {
    // The shift rounds down: 65 mph gives 297700 / 1024, cut to 290, or 29.0 m/s.
    return static_cast<std::uint16_t>(mph * 4580 >> 10);
}

}  // namespace

// Clears the structure first, so a field without a line of its own below ends up zero or null
// rather than undefined.
void MDB_init_route_config(MDB_rte_cfg_type* cfg) {
    *cfg = {};
    cfg->strict_access = 1;
    cfg->avoid_ferries = 0;
    cfg->avoid_lvl_a = 1;
    cfg->avoid_unpaved = 1;
    cfg->allow_u_turns = 0;
    cfg->fastest = 1;
    cfg->prefer_major = 1;
    cfg->time_restr_always = 1;
    cfg->mnvr_opt_a = 0;
    cfg->mnvr_opt_b = 1;
    cfg->mnvr_opt_c = 0;
    cfg->vehicle = 0;
    cfg->restr_cost_1 = 600;
    cfg->restr_cost_2 = 30;
    cfg->restr_cost_3 = 600;
    cfg->restr_cost_4 = 0xFFFFFFFF;
    cfg->link_change_cost = 2;
    cfg->closed_link_cost = 0xFFFFFFFF;
    cfg->depart_date = nullptr;
    cfg->depart_time = nullptr;
    for (int i = 0; i < 8; ++i) {
        // Search and route speeds start out equal but are separate tables, so that one can be
        // changed without the other.
        cfg->srch_spds[i] = MphToDecimetresPerSecond(MDB_rte_dflt_speeds_mph[i]);
        cfg->rte_spds[i] = cfg->srch_spds[i];
    }
    cfg->extra_iters = 384;
    cfg->lyr_cfg = 2;
    cfg->max_lyr = 4;
    cfg->side_iters = 20;
    cfg->est_spd = 25;
    cfg->max_sols = 6;
    cfg->bmap_min_lyr = 2;
    cfg->jump_list_max = 15;
    cfg->stall_max = 250;
    cfg->jump_iters = 1024;
    cfg->bmap_radius = 1000;
    cfg->bmap_cost_x8 = 10;
    cfg->jump_pct_a = 50;
    cfg->jump_pct_b = 75;
    cfg->jump_heap_pct = 75;
    cfg->blk_cache_cnt = 25;
    cfg->lnk_cache_cnt = 32;
    cfg->hash_bits = 6;
    cfg->node_shift = 24;
    cfg->open_maps_max = 4;
    cfg->max_maps = 48;
    cfg->auto_close_max = 16;
    cfg->cat_pref[0] = 128;
    cfg->cat_pref[1] = 128;
    cfg->cat_pref[2] = 128;
    cfg->use_bmap_wa = 0;
    cfg->quiet = 1;
    cfg->spd_drop_cost = 50;
    cfg->lyr_quick = 0;
    cfg->avoid_opt = 1;
    cfg->trav_min_cls = 2;
    cfg->trav_cost = 5;
    cfg->turn_cost = 3;
    cfg->start_heading = nullptr;
    cfg->straight_dist = 0;
    // Null goes with the count of 0 on the next line; pointer and count have to be changed
    // together, as with the areas below.
    cfg->avoid_links = nullptr;
    cfg->avoid_link_cnt = 0;
    cfg->avoid_area_cost = 0xFFFFFFFF;
    cfg->avoid_areas = nullptr;
    cfg->avoid_area_cnt = 0;
    cfg->heap_share = 12;
    cfg->sj_lyr_drop = 2;
    cfg->superjump = 0;
    cfg->adj_opt = 0;
    cfg->trk_max_dist = 0;
    cfg->trk_first = nullptr;
    cfg->trk_last = nullptr;
    cfg->cfg_spds_only = 0;
    cfg->ignore_kind8 = 0;
    cfg->ignore_kind9 = 0;
    cfg->ignore_kind10 = 0;
    cfg->seasonal_free = 0;
}
