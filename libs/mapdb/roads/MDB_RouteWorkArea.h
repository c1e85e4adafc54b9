// The records of the route search and of the walks along roads. They follow the rules of MDB_WorkArea.h.
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_BlockHeap.h"
#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_RouteConfig.h"

// One map that takes part in a route search.
struct MDB_rte_map_info_type {
    MDB_user_hndl_type user_hndl;
    struct values_type {
        std::uint8_t flag;
        std::uint32_t map_id;
    } values{};
};

MDB_rte_map_info_type* MDB_create_rte_map_info(void* storage);  // Null does nothing.
void MDB_destroy_rte_map_info(MDB_rte_map_info_type* info);
int MDB_init_rte_map_info(MDB_rte_map_info_type* info);  // Everything but the handle; answers 0.
MDB_rte_map_info_type* MDB_copy_rte_map_info(MDB_rte_map_info_type* destination, MDB_rte_map_info_type const* source);

// The routing data of one map, without the rest of the map: a routing node view. Its NOD part has files of its own
// (open flag bit 1) or shares the map's; a view with open flags 3 may be closed and reopened by the route search.
struct MDB_rte_nod_wa_type {
    MDB_user_hndl_type user_hndl;
    MDB_nod_wa_type nod;
    struct values_type {
        char map_name[11];
        std::uint32_t map_id;
        MDB_bbox_type_tag bbox;
        std::uint16_t series;  // The two map-information words that name the map's family.
        std::uint16_t family;
        std::uint8_t round_bits;  // Node positions are rounded to this many bits; 0 none.
        std::uint8_t open_flags;  // Bit 0 auto close, bit 1 own files.
    } values{};
};

inline constexpr std::uint8_t MDB_RTE_AUTO_CLOSE = 1;
inline constexpr std::uint8_t MDB_RTE_OWN_FILES = 2;

MDB_rte_nod_wa_type* MDB_create_rte_nod_wa(void* storage);  // Null does nothing.
void MDB_destroy_rte_nod_wa(MDB_rte_nod_wa_type* view);

// What a route search used: its heaps, its tables, its solutions and its caches (a miss is counted when the record
// read enters its cache), and where a straight-ahead run at the start ended.
struct MDB_rte_stats_type {
    std::uint32_t open_peak = 0;  // Open heap blocks minus the bitmap's minus the lowest free count.
    std::uint32_t open_low_free = 0;
    std::uint32_t open_peak_bytes = 0;
    std::uint32_t open_bytes = 0;
    std::uint32_t closed_used = 0;  // At the end.
    std::uint32_t closed_free = 0;
    std::uint32_t closed_used_bytes = 0;
    std::uint32_t table_bytes = 0;  // Taken by the fixed tables.
    std::uint32_t map_cnt = 0;
    std::uint16_t sol_cnt = 0;
    std::uint16_t sol_idx = 0;  // The chosen solution.
    std::uint8_t max_lyr = 0;   // The highest level either side reached.
    // The block-header and link caches' counts, of the reads that reach them: the search's memo of decoded nodes
    // reads each node through them once.
    std::uint32_t blk_hits = 0;
    std::uint32_t blk_misses = 0;
    std::uint32_t lnk_hits = 0;
    std::uint32_t lnk_misses = 0;
    std::uint32_t search_word = 0;  // Set to 0 after the search.
    std::uint32_t mnvr_word = 0;    // Set to 0 after the maneuvers.
    std::uint32_t straight_map_id = 0;
    std::uint32_t straight_lnk = 0;
    std::uint32_t straight_node = 0;
    std::uint32_t straight_next = 0;
};

// A node as the progress report names it.
struct MDB_rte_node_id_type {
    std::uint32_t map_id = 0;
    std::uint16_t reserved_lo = 0;  // All ones in a report.
    std::uint8_t reserved_hi = 0;
    std::uint16_t node_lo = 0;  // The node id's low 16 bits, then bits 16-23.
    std::uint8_t node_hi = 0;
    std::uint32_t word_a = 0;
    std::uint32_t word_b = 0;
};

// A position snapped onto a link: where it lies on which line, and the routing nodes A and B around it, A before it
// in the link's direction. `flags`: MDB_GOAL_* below.
struct MDB_rte_goal_type {
    scposn_type posn;
    std::uint32_t line_ref = 0xFFFFFFFF;  // The line, as the line readers name it.
    std::uint16_t line_sub = 0;           // Its number among its link's lines, from 0.
    std::uint16_t pnt_idx = 0;            // The first point of the segment that holds the position.
    std::uint32_t node_a = 0xFFFFFFFF;
    std::uint32_t node_b = 0xFFFFFFFF;
    std::uint16_t prev_ord = 0;  // Ordinals of A and B among the link's routing nodes, from 0.
    std::uint16_t next_ord = 0;
    std::uint32_t dist_a = 0;  // Along the line, in position units.
    std::uint32_t dist_b = 0;
    std::uint8_t brg_a = 0;  // The bearing at A (at B) of the link towards the position.
    std::uint8_t brg_b = 0;
    std::uint8_t acc_a = 0;  // Access penalty units.
    std::uint8_t acc_b = 0;
    std::uint32_t flags = 0;
    std::uint32_t lnk_ofs = 0xFFFFFFFF;
    std::uint32_t map_id = 0;
};

enum : std::uint32_t {
    MDB_GOAL_ONEWAY = 1u << 0,
    MDB_GOAL_A_USABLE = 1u << 1,
    MDB_GOAL_B_USABLE = 1u << 2,
    MDB_GOAL_LEVEL_SHIFT = 6,  // 3 bits
    MDB_GOAL_HEADING = 1u << 9,
    MDB_GOAL_OFF_NODES = 1u << 10,
    MDB_GOAL_CATEGORY_2 = 1u << 11,
    MDB_GOAL_CLASS_A_SHIFT = 12,  // Speed class 3 bits, bonus steps 3 bits, mph 1 bit.
    MDB_GOAL_CLASS_B_SHIFT = 19,
};

// What the nearest-node search snaps. Construction zeroes it.
struct MDB_rte_start_info_type {
    scposn_type posn;
    std::uint32_t radius = 0;  // Metres; 0 keeps the work area's search box.
    std::uint8_t origin = 0;
    std::uint8_t bearing = 0;  // 256 to a turn.
    std::uint8_t bearing_known = 0;
    std::uint8_t adjust = 0;                         // Asks for the one-way adjustment of a route start.
    MDB_rte_cfg_type const* cfg = nullptr;           // Null: no restriction is read.
    scposn_type const* ref_posn = nullptr;           // Null: none.
    MDB_nrst_linfo_type const* nrst_line = nullptr;  // Null: search; else snap onto that result's link.
};

// The route search's list entries; their records belong to the open and closed lists.
struct RTE_olist_entry_type;
struct RTE_clist_entry_type;
struct MDB_rte_monetary_cost_wa_t;
struct MDB_dyn_cost_data_type;
struct MDB_jcv_wa_tag_type;
struct RTE_wa_type;

using RTE_map_open_fn = std::uint8_t (*)(scposn_type const* position, MDB_rte_nod_wa_type const** views,
                                         std::uint16_t viewCount, MDB_rte_nod_wa_type* slots, std::uint8_t slotCount,
                                         std::uint16_t level, void* context);
// Answers 0 to stop the search.
using RTE_progress_fn = std::uint8_t (*)(std::uint8_t kind, MDB_rte_node_id_type* first, MDB_rte_node_id_type* second,
                                         std::uint8_t percentage, void* context);
using RTE_dyn_cost_fn = std::uint32_t (*)(MDB_dyn_cost_data_type* data, void* context);
using RTE_jcv_fn = int (*)(std::uint8_t request, MDB_jcv_wa_tag_type* junction, void* context);

// One side of the route search.
struct RTE_srch_wa_type {
    RTE_olist_entry_type* root = nullptr;
    RTE_clist_entry_type** buckets = nullptr;  // 2^hash_bits closed-list trees.
    std::uint32_t bucket_mask = 0;
    std::uint32_t open_cnt = 0;
    MDB_rte_goal_type* target = nullptr;
    std::uint16_t target_map = 0;
    std::uint32_t radius = 0;
    std::uint32_t best_est = 0;
    std::uint32_t blk_lim = 0;  // Closed-heap free-count limits of the level switch.
    std::uint32_t fin_lim = 0;
    std::uint16_t up_cnt = 0;
    std::uint16_t up_away_cnt = 0;
    std::uint8_t lyr = 0;
    std::array<std::uint8_t, 3> up_iters{};
    std::uint8_t open_seen = 0;
    std::uint8_t resort = 0;
    RTE_olist_entry_type** jump_list = nullptr;
    std::uint16_t jump_iter_cnt = 0;
    std::uint16_t behind_cnt = 0;
    std::uint8_t stall_cnt = 0;
    std::uint8_t jump_released = 0;
    std::uint8_t on_bmap = 0;
    std::uint8_t jump_cnt = 0;
    std::uint8_t lvl0_moves = 0;
};

// A meeting of the two sides.
struct RTE_solution_id_type {
    std::uint32_t fwd_pred = 0;
    std::uint32_t node = 0;
    std::uint32_t bwd_pred = 0;
    std::uint32_t penalty = 0;
    std::uint32_t fwd_link = 0xFFFFFFFF;
    std::uint32_t bwd_link = 0xFFFFFFFF;
    std::uint8_t fwd_adj_idx = 255;
    std::uint8_t bwd_adj_idx = 255;
    std::uint8_t fwd_dir = 0;
    std::uint8_t bwd_dir = 0;
};

// The route work area, carved from the caller's buffer with everything it points at.
struct RTE_wa_type {
    mdb_blk_heap_wa_type olist_heap;
    mdb_blk_heap_wa_type clist_heap;
    std::uint32_t olist_max = 0;
    std::uint8_t clist_blk = 0;
    std::uint8_t olist_blk = 0;
    std::uint8_t clist_link_bits = 0;
    unsigned char* buf_start = nullptr;
    std::uint32_t buf_len = 0;
    MDB_rte_nod_wa_type** maps = nullptr;  // By map index.
    unsigned char* buf_end = nullptr;      // Copies of views lie below it.
    MDB_rte_nod_wa_type* open_views = nullptr;
    std::uint16_t copy_cnt = 0;
    std::uint16_t map_cnt = 0;
    std::uint16_t auto_close_cnt = 0;
    std::uint16_t* auto_close = nullptr;  // Map indices, most recently used first.
    RTE_srch_wa_type fwd;
    RTE_srch_wa_type bwd;
    MDB_rte_node_block_type* blk_cache = nullptr;  // blk_cache_cnt entries, most recently used first.
    rte_link_info_type* lnk_cache = nullptr;       // lnk_cache_cnt entries.
    RTE_map_open_fn map_open_fn = nullptr;
    void* map_open_ud = nullptr;
    RTE_dyn_cost_fn dyn_cost_fn = nullptr;
    void* dyn_cost_ud = nullptr;
    RTE_jcv_fn jcv_fn = nullptr;
    void* jcv_ud = nullptr;
    MDB_work_area_tag_type* spare_wa = nullptr;
    MDB_bbox_type_tag const* avoid_areas = nullptr;
    MDB_work_area_tag_type* lnk_wa = nullptr;
    void* avoid_links = nullptr;
    void* lnk_hdr = nullptr;  // A link-header buffer.
    MDB_work_area_tag_type* straight_wa = nullptr;
    std::uint32_t straight_left = 0;
    void* straight_hdr = nullptr;
    std::uint16_t straight_cnt = 0;
    std::array<std::uint32_t, 12> straight_nodes{};
    RTE_progress_fn progress_fn = nullptr;
    void* progress_ud = nullptr;
    RTE_solution_id_type* sols = nullptr;
    std::uint8_t sol_cnt = 0;
    std::uint8_t bmap_sol_cnt = 0;
    std::uint8_t bmap_sol_cap = 0;
    std::uint16_t bmap_idx = 0;
    MDB_work_area_tag_type* bmap_wa = nullptr;
    MDB_uline_type* uline = nullptr;
    std::array<std::array<std::uint32_t, 2>, 8> spd_pairs{};
    std::array<std::uint16_t, 8> spd_ratio{};
    std::uint16_t spd_bias = 0;
    MDB_rte_cfg_type const* cfg = nullptr;
    std::uint32_t est_time_fac = 0;
    std::int32_t cos_scale = 0;
    std::uint64_t lat_scale = 0;  // 2^62 / cos_scale.
    std::uint32_t est_total = 0;
    std::uint16_t extra_cnt = 0;
    std::uint8_t progress_pct = 0;
    std::uint8_t long_route = 0;
    std::uint16_t mean_pref = 0;
    MDB_rte_stats_type* stats = nullptr;
    MDB_rte_monetary_cost_wa_t* money_wa = nullptr;
    std::array<std::array<std::int32_t, 2>, 17> trig{};  // Cosine and sine of 90° down to 0° in steps of 5.625°.
    std::array<MDB_adj_node_info_type, 32> adj{};        // 30, and room for two transition records.
};
