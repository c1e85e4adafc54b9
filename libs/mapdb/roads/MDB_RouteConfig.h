// What a caller sets for a route search, with its defaults, and the constant tables the search prices routes by.
//
// Positions are semicircles; metres = (d × 40076594 + 2^31) >> 32 in 64 bits. Speeds are in tenths of a metre per
// second, bearings and turn angles 256 to a turn. Costs are unsigned 32-bit seconds (fastest) or metres (shortest);
// all ones means prohibited.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"

// A calendar date: month 1 to 12, day 1 to 31.
struct date_type {
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
};

struct time_type {
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
};

inline constexpr std::uint32_t MDB_rte_metres_per_circle = 40076594;

// A distance in position units (2^32 to the circle) in metres, halves up.
inline constexpr std::uint32_t mdb_adj_metres(std::uint32_t distance) {
    return static_cast<std::uint32_t>((std::uint64_t{distance} * MDB_rte_metres_per_circle + (1ull << 31)) >> 32);
}

// The route configuration, owned by the caller. The search only reads it, except that it marks the two point indexes
// of every avoided-link record 0xFFFF before it starts.
struct MDB_rte_cfg_type {
    std::uint8_t strict_access;  // 0: a link whose access mask equals the exemption pattern is open to every vehicle.
    std::uint8_t avoid_ferries;
    std::uint8_t avoid_lvl_a;    // 255: links with adjacency flag bit 27 are never expanded; else an avoidance level.
    std::uint8_t avoid_unpaved;  // Avoidance level of unpaved links.
    std::uint8_t allow_u_turns;
    std::uint8_t fastest;       // 1: costs in seconds; 0: in metres.
    std::uint8_t prefer_major;  // Shortest routes pay extra on minor roads.
    std::uint8_t time_restr_always;
    std::uint8_t mnvr_opt_a;
    std::uint8_t mnvr_opt_b;
    std::uint8_t mnvr_opt_c;
    std::uint8_t vehicle;  // Class 0 to 9: the bit of the 10-bit access masks that applies.
    std::uint32_t restr_cost_1;
    std::uint32_t restr_cost_2;
    std::uint32_t restr_cost_3;
    std::uint32_t restr_cost_4;
    std::uint32_t link_change_cost;  // Passing from one link onto another at a node.
    std::uint32_t closed_link_cost;  // All ones: closed links serve only to leave the start area.
    date_type const* depart_date;
    time_type const* depart_time;
    std::uint16_t srch_spds[8];  // Per speed class, 0.1 m/s, during the search.
    std::uint16_t rte_spds[8];   // Per speed class when the chosen route is built; 0 keeps the search speed.
    std::uint16_t extra_iters;   // Iterations after the first meeting, to collect further solutions.
    std::uint8_t lyr_cfg;        // Level-tuning set 0 to 4.
    std::uint8_t max_lyr;        // Highest route level the search climbs to; above 5 is refused.
    std::uint8_t side_iters;     // Expansions of one side before the search turns to the other.
    std::uint8_t est_spd;        // Metres per second behind the time estimate.
    std::uint8_t max_sols;
    std::uint8_t bmap_min_lyr;
    std::uint8_t jump_list_max;
    std::uint8_t stall_max;
    std::uint16_t jump_iters;
    std::uint32_t bmap_radius;
    std::uint8_t bmap_cost_x8;  // Eighths of the plain cost of links that leave a basemap node.
    std::uint8_t jump_pct_a;
    std::uint8_t jump_pct_b;
    std::uint8_t jump_heap_pct;
    std::uint8_t blk_cache_cnt;  // Entries of the node-block header cache.
    std::uint8_t lnk_cache_cnt;  // Entries of the link-info cache.
    std::uint8_t hash_bits;      // Closed-list buckets per side = 2^hash_bits; above 8 is refused.
    std::uint8_t node_shift;     // Bits of the node id in a route node key; the map index lies above them.
    std::uint8_t open_maps_max;
    std::uint16_t max_maps;        // Capacity of the route's map table.
    std::uint16_t auto_close_max;  // Capacity of the auto-close list; 0 is refused.
    std::uint8_t cat_pref[3];      // Road categories 0 to 2: 128 neutral, 255 avoided.
    std::uint8_t use_bmap_wa;
    std::uint8_t quiet;           // 1: no progress report per open-list entry.
    std::uint16_t spd_drop_cost;  // Metres for dropping two or more speed classes in one step.
    std::uint8_t lyr_quick;
    std::uint8_t avoid_opt;
    std::uint8_t trav_min_cls;
    std::uint32_t trav_cost;  // 0: none.
    std::uint32_t turn_cost;  // 0: none.
    std::uint8_t const* start_heading;
    std::uint32_t straight_dist;
    void* avoid_links;  // Avoided-link records of 28 bytes.
    std::uint16_t avoid_link_cnt;
    std::uint32_t avoid_area_cost;
    MDB_bbox_type_tag const* avoid_areas;
    std::uint16_t avoid_area_cnt;
    std::uint8_t heap_share;   // Open-list share of the free buffer.
    std::uint8_t sj_lyr_drop;  // 0 disables the superjump cost.
    std::uint8_t superjump;
    std::uint8_t adj_opt;
    std::uint32_t trk_max_dist;    // 0: no limit.
    scposn_type const* trk_first;  // Null: no track.
    scposn_type const* trk_last;
    std::uint8_t cfg_spds_only;
    std::uint8_t ignore_kind8;
    std::uint8_t ignore_kind9;
    std::uint8_t ignore_kind10;
    std::uint8_t seasonal_free;
};

// Writes every default, both speed tables included.
void MDB_init_route_config(MDB_rte_cfg_type* cfg);

inline constexpr std::uint32_t MDB_rte_dflt_speeds_mph[8] = {5, 13, 25, 35, 45, 58, 67, 80};
inline constexpr std::uint8_t RTE_speed_base_mph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
inline constexpr std::uint8_t RTE_speed_base_kph[8] = {0, 10, 30, 50, 70, 90, 100, 130};
inline constexpr std::uint8_t s_shortest_h_cost_adj_factors[6] = {128, 89, 51, 25, 0, 0};  // /256, by lyr_cfg.
inline constexpr std::uint16_t s_truck_rte_cost_factors[8] = {256, 256, 256, 128, 64, 0, 0, 0};
inline constexpr std::uint16_t s_shortest_rte_cost_factors[8] = {51, 51, 12, 0, 0, 0, 0, 0};
inline constexpr std::uint16_t map_jump_typs[16] = {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// One row of the level-switching thresholds.
struct RTE_lyr_threshold_type {
    struct pair_type {
        std::uint8_t a;  // Level-raising entries.
        std::uint8_t b;  // Expansions.
    } pairs[3];
    std::uint32_t dist;  // Metres a side must have reached.
    std::uint8_t blk_pct;
    std::uint8_t fin_pct;
    std::uint8_t keep_cnt;    // Lower-level entries that survive a level switch.
    std::uint8_t keep_slack;  // Their cost margin, /256.
};

// Row lyr_cfg × 5 + level, for levels 0 to 4.
inline constexpr RTE_lyr_threshold_type rte_lyr_thresholds[25] = {
    {{{1, 5}, {2, 1}, {3, 0}}, 500, 10, 0, 1, 16},        {{{1, 5}, {2, 1}, {3, 0}}, 2000, 20, 0, 1, 8},
    {{{1, 10}, {3, 5}, {4, 0}}, 7500, 35, 5, 0, 4},       {{{1, 10}, {3, 5}, {4, 0}}, 50000, 45, 10, 0, 0},
    {{{1, 10}, {3, 5}, {4, 0}}, 100000, 60, 20, 0, 0},    {{{1, 7}, {2, 3}, {3, 0}}, 1000, 25, 0, 5, 16},
    {{{1, 7}, {2, 3}, {3, 0}}, 8000, 45, 0, 2, 16},       {{{1, 15}, {4, 8}, {6, 0}}, 15000, 65, 10, 1, 8},
    {{{1, 15}, {4, 8}, {6, 0}}, 125000, 75, 30, 1, 8},    {{{1, 15}, {4, 8}, {6, 0}}, 250000, 85, 75, 0, 0},
    {{{1, 15}, {2, 7}, {4, 0}}, 2000, 30, 2, 10, 32},     {{{1, 25}, {2, 15}, {8, 0}}, 20000, 60, 5, 3, 32},
    {{{1, 25}, {4, 10}, {12, 0}}, 50000, 75, 20, 2, 16},  {{{1, 25}, {4, 10}, {12, 0}}, 300000, 85, 40, 1, 16},
    {{{1, 25}, {4, 10}, {12, 0}}, 500000, 90, 80, 0, 0},  {{{1, 25}, {2, 15}, {6, 0}}, 3000, 35, 3, 17, 64},
    {{{1, 40}, {2, 25}, {6, 0}}, 25000, 60, 10, 8, 24},   {{{1, 50}, {4, 30}, {16, 0}}, 100000, 77, 25, 5, 16},
    {{{1, 65}, {6, 40}, {16, 0}}, 400000, 88, 70, 2, 16}, {{{1, 65}, {6, 40}, {16, 0}}, 800000, 90, 85, 0, 0},
    {{{1, 50}, {4, 50}, {10, 0}}, 5000, 40, 5, 25, 96},   {{{1, 50}, {4, 50}, {10, 0}}, 45000, 65, 15, 15, 32},
    {{{1, 90}, {8, 50}, {20, 0}}, 200000, 80, 40, 8, 16}, {{{1, 90}, {8, 50}, {20, 0}}, 500000, 90, 75, 3, 8},
    {{{1, 90}, {8, 50}, {20, 0}}, 900000, 95, 85, 0, 0},
};
