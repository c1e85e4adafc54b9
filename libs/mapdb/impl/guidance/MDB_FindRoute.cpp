// MDB_find_route: the route work area laid out in the caller's buffer, the search, the pricing of each solution, the
// build of the cheapest and the maneuver pass over it.
#include "guidance/MDB_FindRoute.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "guidance/MDB_Maneuvers.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/roads/MDB_AdjacencyFields.h"
#include "impl/route/MDB_RouteBuildImpl.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Calendar.h"
#include "route/MDB_RestrictionChecks.h"
#include "route/MDB_RouteBuild.h"
#include "route/MDB_RouteCosts.h"
#include "route/MDB_RouteLists.h"
#include "route/MDB_RouteSearch.h"

namespace {

using namespace mdb;
using namespace mdb::build;

constexpr std::size_t cAlign = alignof(std::max_align_t);
constexpr std::uint32_t cLongRoute = 250000;  // Metres.
constexpr std::uint8_t cMaxVehicle = 9;
constexpr std::uint8_t cMaxLyrCfg = 4;
constexpr std::uint32_t cSmallHeapShare = 12;
constexpr std::uint64_t cMiB = 1u << 20, c256KiB = 1u << 18;
constexpr std::size_t cHeapBeyondBuffer = 8u << 20;

// Lays pieces out one after the other in the caller's buffer, each aligned for its type and zeroed.
struct Carver_t {
    unsigned char* at;
    unsigned char* end;
    bool failed = false;

    unsigned char* Bytes(std::size_t size, std::size_t align) {
        auto const p = reinterpret_cast<std::uintptr_t>(at);
        std::uintptr_t const aligned = (p + align - 1) & ~(std::uintptr_t{align} - 1);
        if (failed || aligned < p || aligned > reinterpret_cast<std::uintptr_t>(end) ||
            size > reinterpret_cast<std::uintptr_t>(end) - aligned) {
            failed = true;
            return nullptr;
        }
        auto* const out = reinterpret_cast<unsigned char*>(aligned);
        std::memset(out, 0, size);
        at = out + size;
        return out;
    }
    template <class T>
    T* Take(std::size_t count) {
        return reinterpret_cast<T*>(Bytes(count * sizeof(T), alignof(T)));
    }
};

bool ValidTime(time_type const* t) {
    return t->hour < 24 && t->minute < 60 && t->second < 60;
}

// The bad values of a configuration: status 1.
bool Refused(MDB_rte_cfg_type const* cfg) {
    if (cfg->max_lyr > 5 || cfg->hash_bits > 8 || cfg->auto_close_max == 0 || cfg->est_spd == 0 ||
        cfg->lyr_cfg > cMaxLyrCfg || cfg->vehicle > cMaxVehicle || cfg->heap_share > 100 || cfg->node_shift > 31) {
        return true;
    }
    // A key of all ones means none: the largest key must stay below it.
    if ((std::uint64_t{cfg->max_maps} << cfg->node_shift) > 0xFFFFFFFFu) return true;
    if (cfg->depart_date && mdb_date_to_ad_days(cfg->depart_date) == 0) return true;
    return cfg->depart_time && !ValidTime(cfg->depart_time);
}

// What the search set up and must take down on every way out.
struct Setup_t {
    RTE_wa_type* work = nullptr;
    MDB_rte_nod_wa_type* basemapView = nullptr;
    std::array<MDB_work_area_tag_type*, 3> areas{};  // Spare, link and straight-ahead work areas of our own.
    MDB_uline_type* line = nullptr;
    MDB_rte_nod_wa_type* slots = nullptr;
    std::uint8_t slotCount = 0;
    bool cleaned = false;  // The map table's clean-up has run.

    // The clean-up of the map table: with the route's map ids the views it uses stay open.
    void CleanUp(std::uint32_t const* ids = nullptr, std::uint32_t count = 0) {
        if (!cleaned && work && work->maps) RTE_cleanup_work_area(work, ids, count);
        cleaned = true;
    }

    void TearDown() {
        if (!work) return;
        rte_clist_detach_index(work);
        rte_node_memo_detach(work);
        rte_close_search_room(work);
        CleanUp();
        for (std::uint8_t i = 0; i < slotCount; ++i) {
            MDB_close_rte_nod_work_area(&slots[i]);
            MDB_destroy_rte_nod_wa(&slots[i]);
        }
        slotCount = 0;
        for (MDB_work_area_tag_type*& area : areas) {
            if (!area) continue;
            MDB_close(area);
            MDB_destroy_work_area(area);
            area = nullptr;
        }
        if (line) std::destroy_at(line);
        line = nullptr;
        if (basemapView) {
            MDB_close_rte_nod_work_area(basemapView);
            MDB_destroy_rte_nod_wa(basemapView);
            basemapView = nullptr;
        }
        work->avoid_links = nullptr;
        work->avoid_areas = nullptr;
        std::destroy_at(work);
        work = nullptr;
    }
    ~Setup_t() { TearDown(); }
};

// Whether the start comes before the destination along their common link.
bool Precedes(MDB_rte_goal_type const* s, MDB_rte_goal_type const* d) {
    if (s->next_ord != d->prev_ord + 1u) return false;
    if (s->line_sub != d->line_sub) return s->line_sub < d->line_sub;
    if (s->pnt_idx != d->pnt_idx) return s->pnt_idx < d->pnt_idx;
    if (s->node_a != cNone) return s->dist_a < d->dist_a;
    if (s->node_b != cNone) return s->dist_b > d->dist_b;
    return true;
}

std::uint32_t Difference(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : 0;
}

// The route between two goals on one link, when it needs no search: with no record, or with one at a shared end.
// 1 when it applies.
int SameLinkRoute(RTE_wa_type* work, MDB_rte_nod_wa_type* view, MDB_rte_goal_type const* s, MDB_rte_goal_type const* d,
                  MDB_rte_type* header, Link_t* record, bool* hasRecord, int* status) {
    MDB_rte_cfg_type const* cfg = work->cfg;
    *hasRecord = false;
    *status = 0;
    bool const precedes = Precedes(s, d);
    bool const sameEnds = s->node_a == d->node_a && s->node_b == d->node_b;
    bool const endMissing = s->node_a == cNone || s->node_b == cNone;
    bool const direct =
        ((s->flags & MDB_GOAL_ONEWAY) && cfg->vehicle != 4 && cfg->vehicle != 5 && precedes) ||
        (sameEnds && (endMissing || (precedes && (s->flags & MDB_GOAL_B_USABLE) && (d->flags & MDB_GOAL_A_USABLE)) ||
                      (!precedes && (s->flags & MDB_GOAL_A_USABLE) && (d->flags & MDB_GOAL_B_USABLE))));
    if (direct) {
        std::uint32_t units = 0;
        if (precedes) {
            units = d->node_a != cNone ? Difference(d->dist_a, s->dist_a) : Difference(s->dist_b, d->dist_b);
        } else {
            units = d->node_b != cNone ? Difference(d->dist_b, s->dist_b) : Difference(s->dist_a, d->dist_a);
        }
        std::uint32_t const metres = units / cUnitsPerMetre;
        std::uint32_t const time = ConfiguredTime(work, metres, ClassByte(s, precedes) & 7u);
        header->dist = header->start_dist = metres;
        header->time = header->start_time = time;
        return 1;
    }
    // One record at an end both goals use, and only that end.
    auto const onlyEnd = [](MDB_rte_goal_type const* g, std::uint32_t node) {
        std::uint32_t const usable = g->flags & (MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE);
        if (node == g->node_a && node != cNone) return usable == MDB_GOAL_A_USABLE;
        return node == g->node_b && node != cNone && usable == MDB_GOAL_B_USABLE;
    };
    std::uint32_t shared = cNone;
    for (std::uint32_t node : {s->node_a, s->node_b}) {
        if (node != cNone && (node == d->node_a || node == d->node_b) && onlyEnd(s, node) && onlyEnd(d, node)) {
            shared = node;
        }
    }
    if (shared == cNone) return 0;
    std::array<MDB_adj_node_info_type, 30> list;
    std::uint8_t count = 0;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = shared;
    if ((*status = RTE_get_node_info(view, &block, &node, work)) != 0) return 0;
    int const read =
        RTE_get_node_adj_list(view, work, &node, &block, 0, list.data(), 30, &count, nullptr, nullptr, nullptr, 1);
    if (read != 0 && !(read == 2 || read == 3)) {
        *status = read;
        return 0;
    }
    std::uint32_t withNeighbour = 0;
    for (std::uint8_t i = 0; i < count; ++i) withNeighbour += list[i].adj_node != cNone;
    if (withNeighbour >= 3 || (node.node_flags & 0x10u)) return 0;
    bool const startAtA = shared == s->node_a, endAtA = shared == d->node_a;
    std::uint32_t const startMetres = (startAtA ? s->dist_a : s->dist_b) / cUnitsPerMetre;
    std::uint32_t const endMetres = (endAtA ? d->dist_a : d->dist_b) / cUnitsPerMetre;
    header->start_dist = startMetres;
    header->start_time = PieceTime(work, startMetres, ClassByte(s, !startAtA), true);
    std::uint32_t const endTime = PieceTime(work, endMetres, ClassByte(d, !endAtA), true);
    header->dist = startMetres + endMetres;
    header->time = RTE_saturate(std::uint64_t{header->start_time} + endTime);
    *record = Link_t{};
    record->lnk_map_id = d->map_id;
    MDB_rte_set_lnk_id(record, d->lnk_ofs & cNoLink);
    MDB_rte_set_lnk_node(record, shared);
    record->lnk_len = endMetres;
    record->lnk_time = endTime;
    auto const turn = static_cast<std::int8_t>(
        static_cast<std::uint8_t>((endAtA ? d->brg_a : d->brg_b) - (startAtA ? s->brg_a : s->brg_b)));
    record->lnk_flags = static_cast<std::uint32_t>(((turn >> 2) + 32) & 63);
    if (endAtA) record->lnk_flags |= MDB_LNK_ALONG;
    if (d->flags & MDB_GOAL_CATEGORY_2) record->lnk_flags |= MDB_LNK_CATEGORY_2;
    record->mnvr_posn[0] = node.posn.lat;
    record->mnvr_posn[1] = node.posn.lon;
    *hasRecord = true;
    return 1;
}

// A transition record goes between two records of different maps unless the jump value of the maneuvers is 0: the
// maps are of one family and neither is the basemap.
bool CountsTransition(RTE_wa_type const* work, Link_t const& a, Link_t const& b) {
    if (a.lnk_map_id == b.lnk_map_id) return false;
    std::uint16_t const ia = IndexById(work, a.lnk_map_id), ib = IndexById(work, b.lnk_map_id);
    if (ia >= work->map_cnt || ib >= work->map_cnt) return true;
    if (work->bmap_wa && (ia == work->bmap_idx || ib == work->bmap_idx)) return true;
    MDB_rte_nod_wa_type const* va = work->maps[ia];
    MDB_rte_nod_wa_type const* vb = work->maps[ib];
    return va->values.series != vb->values.series || va->values.family != vb->values.family;
}

// The tolls the route passes, into the monetary work area: both goals' links and every record's link. A toll id
// array that cannot be had marks the total all ones.
int CollectTolls(RTE_wa_type* work, MDB_rte_type const* route) {
    int status = 0;
    Link_t const* const r = route->links;
    std::uint32_t const n = route->lnk_cnt;
    auto const settle = [&](int result) {
        if (result == 2) {
            work->money_wa->total = cNone;
            return 0;
        }
        return result == 3 ? 0 : result;
    };
    if (n == 0) return MDB_DONE;
    if ((status = settle(RTE_get_goal_money_restrs(work, MDB_rte_lnk_node(&r[0]), 1))) != 0) return status;
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        std::uint32_t const link = MDB_rte_lnk_id(&r[i]);
        MDB_rte_nod_wa_type* view = ViewById(work, r[i].lnk_map_id);
        if (link == cNoLink || !view || r[i + 1].lnk_map_id != r[i].lnk_map_id) continue;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = MDB_rte_lnk_node(&r[i]);
        if ((status = RTE_get_node_info(view, &block, &node, work)) != 0) return status;
        if (!(node.node_flags & 0x10u)) continue;
        std::array<MDB_adj_node_info_type, 2> two;
        std::uint8_t count = 0;
        std::uint32_t list = 0;
        int const read =
            RTE_get_node_adj_list(view, work, &node, &block, 0, two.data(), 2, &count, &list, nullptr, &link, 1);
        if (read != 0 && read != 2 && read != 3) return read;
        bool const along = (r[i].lnk_flags & MDB_LNK_ALONG) != 0;
        for (std::uint8_t k = 0; k < count; ++k) {
            if (Forward(two[k]) != along) continue;
            if ((status = settle(RTE_get_money_restrs(view, work, &node, &block, list, &two[k], 0))) != 0) {
                return status;
            }
            break;
        }
    }
    return settle(RTE_get_goal_money_restrs(work, MDB_rte_lnk_node(&r[n - 1]), 0));
}

void StoreStatistics(RTE_wa_type const* work, MDB_rte_stats_type* stats) {
    mdb_blk_heap_wa_type const& open = work->olist_heap;
    mdb_blk_heap_wa_type const& closed = work->clist_heap;
    std::uint32_t const openBitmap = mdb_blk_heap_bitmap_cnt(&open);
    std::uint32_t const openBlocks = open.total_cnt >= openBitmap ? open.total_cnt - openBitmap : 0;
    stats->open_peak = openBlocks >= open.low_free_cnt ? openBlocks - open.low_free_cnt : 0;
    stats->open_low_free = open.low_free_cnt;
    stats->open_peak_bytes = stats->open_peak * open.blk_sz;
    stats->open_bytes = open.len;
    std::uint32_t const closedBitmap = mdb_blk_heap_bitmap_cnt(&closed);
    std::uint32_t const closedBlocks = closed.total_cnt >= closedBitmap ? closed.total_cnt - closedBitmap : 0;
    stats->closed_used = closedBlocks >= closed.free_cnt ? closedBlocks - closed.free_cnt : 0;
    stats->closed_free = closed.free_cnt;
    stats->closed_used_bytes = stats->closed_used * closed.blk_sz;
    stats->map_cnt = work->map_cnt;
    stats->sol_cnt = work->sol_cnt;
}

// ---- The pieces of MDB_find_route: the setup, the search, the pricing of its solutions, the build.

// The figures that the search reads from the work area rather than the configuration: the mean category
// preference, the straight-ahead distance left past the start's end piece, and each speed class's pair and ratio.
void TakeConfiguration(RTE_wa_type* work, MDB_rte_cfg_type const& defaults, MDB_rte_goal_type const* start) {
    MDB_rte_cfg_type const* cfg = work->cfg;
    std::uint32_t const sum = std::uint32_t{cfg->cat_pref[0]} + cfg->cat_pref[1] + cfg->cat_pref[2];
    work->mean_pref = static_cast<std::uint16_t>(sum / 3);

    bool const startBothEnds =
        (start->flags & (MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE)) == (MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE);
    if (cfg->straight_dist && !startBothEnds) {
        std::uint32_t const toEnd =
            ((start->flags & MDB_GOAL_B_USABLE) ? start->dist_b : start->dist_a) / cUnitsPerMetre;
        work->straight_left = cfg->straight_dist > toEnd ? cfg->straight_dist - toEnd : 0;
    }
    bool anyRatio = false;
    for (std::size_t i = 0; i < 8; ++i) {
        std::uint32_t s = cfg->srch_spds[i] ? cfg->srch_spds[i] : defaults.srch_spds[i];
        if (s == 0) s = 1;
        if (!cfg->fastest && cfg->srch_spds[i]) {
            std::uint32_t const ratio = std::uint32_t{defaults.srch_spds[i]} * 128 / cfg->srch_spds[i];
            work->spd_ratio[i] = static_cast<std::uint16_t>(ratio == 128 ? 0 : std::min<std::uint32_t>(ratio, 0xFFFF));
            anyRatio = anyRatio || work->spd_ratio[i] != 0;
        }
        work->spd_pairs[i] = {(s + 5) / 10, 10240 / s};
    }
    work->spd_bias = anyRatio ? 0x8000 : 0;
    work->est_time_fac = 1024u / cfg->est_spd;
}

// The tables, the caches and the work areas that the configuration and the callbacks ask for; 2 when the buffer
// has no room for them.
int CarveTables(Carver_t& carve, Setup_t& setup, MDB_rte_nod_wa_type const* startView,
                MDB_rte_nod_wa_type const* destinationView, MDB_work_area_tag_type const* basemap, bool basemapOpen,
                bool mapOpen, bool dynCost) {
    RTE_wa_type* const work = setup.work;
    MDB_rte_cfg_type const* cfg = work->cfg;
    std::uint32_t const buckets = 1u << cfg->hash_bits;
    work->fwd.buckets = carve.Take<RTE_clist_entry_type*>(buckets);
    work->bwd.buckets = carve.Take<RTE_clist_entry_type*>(buckets);
    work->fwd.bucket_mask = work->bwd.bucket_mask = buckets - 1;
    work->maps = carve.Take<MDB_rte_nod_wa_type*>(cfg->max_maps);
    work->sols = carve.Take<RTE_solution_id_type>(std::max<std::uint8_t>(cfg->max_sols, 1));
    work->auto_close = carve.Take<std::uint16_t>(cfg->auto_close_max);
    if (cfg->blk_cache_cnt) {
        work->blk_cache = carve.Take<MDB_rte_node_block_type>(cfg->blk_cache_cnt);
        if (work->blk_cache) std::uninitialized_default_construct_n(work->blk_cache, cfg->blk_cache_cnt);
    }
    if (cfg->lnk_cache_cnt) {
        work->lnk_cache = carve.Take<rte_link_info_type>(cfg->lnk_cache_cnt);
        if (work->lnk_cache) std::uninitialized_default_construct_n(work->lnk_cache, cfg->lnk_cache_cnt);
    }
    if (mapOpen && cfg->open_maps_max) {
        setup.slots = carve.Take<MDB_rte_nod_wa_type>(cfg->open_maps_max);
        if (setup.slots) {
            for (std::uint8_t i = 0; i < cfg->open_maps_max; ++i) MDB_create_rte_nod_wa(&setup.slots[i]);
            setup.slotCount = cfg->open_maps_max;
        }
        work->open_views = setup.slots;
    }
    if (basemapOpen && basemap->values.map_id != startView->values.map_id) {
        work->fwd.jump_list = carve.Take<RTE_olist_entry_type*>(std::max<std::uint8_t>(cfg->jump_list_max, 1));
    }
    if (basemapOpen && basemap->values.map_id != destinationView->values.map_id) {
        work->bwd.jump_list = carve.Take<RTE_olist_entry_type*>(std::max<std::uint8_t>(cfg->jump_list_max, 1));
    }
    auto const area = [&](std::size_t slot) {
        unsigned char* storage = carve.Bytes(sizeof(MDB_work_area_tag_type), alignof(MDB_work_area_tag_type));
        setup.areas[slot] = MDB_create_work_area(storage);
        return setup.areas[slot];
    };
    auto const linkHeader = [&] { return carve.Bytes(sizeof(MDB_ulnk_hdr_type), alignof(MDB_ulnk_hdr_type)); };
    if (cfg->use_bmap_wa) work->spare_wa = area(0);
    bool const avoidLinks = cfg->avoid_links && cfg->avoid_link_cnt;
    bool const avoidAreas = cfg->avoid_areas && cfg->avoid_area_cnt;
    if (avoidLinks || avoidAreas || dynCost) {
        work->lnk_wa = work->spare_wa ? work->spare_wa : area(1);
        work->lnk_hdr = linkHeader();
    }
    if (avoidLinks) {
        work->avoid_links = cfg->avoid_links;
        auto* records = static_cast<unsigned char*>(cfg->avoid_links);
        std::uint16_t const none = 0xFFFF;
        for (std::uint16_t i = 0; i < cfg->avoid_link_cnt; ++i) {
            std::memcpy(records + 28u * i + 24, &none, 2);
            std::memcpy(records + 28u * i + 26, &none, 2);
        }
    }
    if (avoidAreas) work->avoid_areas = cfg->avoid_areas;
    if (work->straight_left > 0) {
        work->straight_wa = work->spare_wa ? work->spare_wa : work->lnk_wa ? work->lnk_wa : area(2);
        work->straight_hdr = work->lnk_hdr ? work->lnk_hdr : linkHeader();
    }
    bool const basemapElsewhere = basemapOpen && (basemap->values.map_id != startView->values.map_id ||
                                                  basemap->values.map_id != destinationView->values.map_id);
    if (cfg->use_bmap_wa || basemapElsewhere || avoidAreas || dynCost) {
        unsigned char* storage = carve.Bytes(sizeof(MDB_uline_type), alignof(MDB_uline_type));
        if (storage) setup.line = work->uline = new (storage) MDB_uline_type;
    }
    if (basemapOpen) {
        unsigned char* storage = carve.Bytes(sizeof(MDB_rte_nod_wa_type), alignof(MDB_rte_nod_wa_type));
        if (storage) setup.basemapView = MDB_create_rte_nod_wa(storage);
    }
    return carve.failed ? MDB_NO_ROOM : MDB_DONE;
}

// The room of the closed lists' index and the node memo: the search's whole heap beyond its buffer stays within the
// buffer's size and cHeapBeyondBuffer besides. Each map entered keeps its NOD caches' most out of it.
std::size_t HelperRoom(std::uint32_t length) {
    return std::size_t{length} + cHeapBeyondBuffer;
}

// The heaps from the rest of the buffer: the open list its share, the closed list all that remains, and the closed
// list's index beside them.
int LayHeaps(RTE_wa_type* work, Carver_t& carve, unsigned char const* begin, MDB_rte_stats_type* stats) {
    MDB_rte_cfg_type const* cfg = work->cfg;
    std::uint32_t const tables = static_cast<std::uint32_t>(carve.at - begin);
    std::uint64_t const rest = static_cast<std::uint64_t>(work->buf_end - carve.at);
    std::uint64_t n = rest * cfg->heap_share / (100 * sizeof(RTE_olist_entry_type));
    if (cfg->heap_share <= cSmallHeapShare) {
        if (n > 1024 && rest < cMiB) {
            n = 1024;
        } else if (n > 512 && rest < c256KiB) {
            n = 512;
        }
    }
    unsigned char* openBase = carve.Bytes(0, alignof(RTE_olist_entry_type));
    if (!openBase) return MDB_NO_ROOM;
    std::uint64_t const openBytes = n * sizeof(RTE_olist_entry_type);
    if (openBytes > static_cast<std::uint64_t>(work->buf_end - openBase)) return MDB_NO_ROOM;
    if (int const status = mdb_create_blk_heap(&work->olist_heap, openBase, static_cast<std::uint32_t>(openBytes),
                                               sizeof(RTE_olist_entry_type))) {
        return status;
    }
    work->olist_blk = static_cast<std::uint8_t>(sizeof(RTE_olist_entry_type));
    work->olist_max = static_cast<std::uint32_t>(work->olist_heap.total_cnt * 3 / 4);
    carve.at = openBase + openBytes;
    unsigned char* closedBase = carve.Bytes(0, alignof(RTE_clist_entry_type));
    if (!closedBase) return MDB_NO_ROOM;
    std::uint64_t closedBytes = static_cast<std::uint64_t>(work->buf_end - closedBase);
    std::uint64_t const wide = closedBytes / 24, narrow = closedBytes / 20;
    if (wide >= std::min<std::uint64_t>(65536, narrow)) {
        work->clist_blk = 24;
        work->clist_link_bits = 32;
    } else {
        // Every block index fits 16 bits.
        work->clist_blk = 20;
        work->clist_link_bits = 16;
        closedBytes = std::min<std::uint64_t>(closedBytes, 65536 * 20);
        work->buf_end = closedBase + closedBytes;
    }
    if (int const status = mdb_create_blk_heap(
            &work->clist_heap, closedBase, static_cast<std::uint32_t>(std::min<std::uint64_t>(closedBytes, 0xFFFFFFFF)),
            work->clist_blk)) {
        return status;
    }
    rte_open_search_room(work, HelperRoom(work->buf_len));
    rte_clist_attach_index(work);
    rte_node_memo_attach(work);
    if (stats) stats->table_bytes = tables;
    return MDB_DONE;
}

// The maps: start, destination, and the basemap's own view; then each side's target, the other side's goal.
int AddMaps(Setup_t& setup, MDB_rte_nod_wa_type* startView, MDB_rte_goal_type* start,
            MDB_rte_nod_wa_type* destinationView, MDB_rte_goal_type* destination, MDB_work_area_tag_type* basemap,
            bool basemapOpen) {
    RTE_wa_type* const work = setup.work;
    std::uint16_t startIndex = 0, destinationIndex = 0;
    if (int const status = RTE_add_map(work, startView, &startIndex, 0)) return status;
    if (int const status = RTE_add_map(work, destinationView, &destinationIndex, 0)) return status;
    if (basemapOpen && setup.basemapView) {
        work->bmap_wa = basemap;
        if (int const status = MDB_open_rte_nod_work_area(basemap, setup.basemapView, 0, 0)) return status;
        if (int const status = RTE_add_map(work, setup.basemapView, &work->bmap_idx, 0)) return status;
        work->fwd.on_bmap = startIndex == work->bmap_idx;
        work->bwd.on_bmap = destinationIndex == work->bmap_idx;
    }
    work->fwd.target = destination;
    work->fwd.target_map = destinationIndex;
    work->bwd.target = start;
    work->bwd.target_map = startIndex;
    RTE_update_level_blk_switch(work, &work->fwd);
    RTE_update_level_blk_switch(work, &work->bwd);
    return MDB_DONE;
}

// The figures that every estimate of the search shares: the bearing table and the straight line between the goals.
void SetEstimates(RTE_wa_type* work, MDB_rte_goal_type const* start, MDB_rte_goal_type const* destination) {
    for (std::int32_t k = 0; k < 17; ++k) {
        std::int32_t const angle = (1 << 30) - k * (1 << 26);  // 90° down to 0° in steps of 5.625°.
        work->trig[k] = {mdb_fxd_cos_s32(angle), mdb_fxd_sin_s32(angle)};
    }
    std::uint32_t const straightLine = RTE_est_distance_cost(work, &start->posn, &destination->posn);
    work->long_route = straightLine > cLongRoute;
    work->est_total = work->cfg->fastest
                          ? RTE_saturate((((std::uint64_t{straightLine} * work->est_time_fac) >> 9) + 1) >> 1)
                          : straightLine;
    work->fwd.best_est = work->bwd.best_est = work->est_total;
}

// The records' room ends where the closed heap starts: the maneuvers keep their work area there.
std::uint32_t RecordRoom(RTE_wa_type const* work, Link_t const* records) {
    auto const room =
        reinterpret_cast<std::uintptr_t>(work->clist_heap.base) -
        std::min(reinterpret_cast<std::uintptr_t>(work->clist_heap.base), reinterpret_cast<std::uintptr_t>(records));
    return static_cast<std::uint32_t>(room / sizeof(Link_t));
}

// The route between two goals on one link that needs no search, laid out at `result` with its records at
// `records`: true when it applies. A status other than 0 in `*status` (2: no room for its record) ends the call.
bool LaySameLinkRoute(RTE_wa_type* work, MDB_rte_nod_wa_type* view, MDB_rte_goal_type const* start,
                      MDB_rte_goal_type const* destination, MDB_rte_type* result, Link_t* records, int* status) {
    MDB_rte_type found;
    Link_t single;
    bool hasRecord = false;
    bool const sameLink = SameLinkRoute(work, view, start, destination, &found, &single, &hasRecord, status) != 0;
    if (!sameLink || *status != MDB_DONE) return sameLink;
    if (reinterpret_cast<unsigned char*>(records + (hasRecord ? 1 : 0)) > work->clist_heap.base) {
        *status = 2;
        return true;
    }
    *result = found;
    result->links = records;
    result->lnk_cnt = hasRecord ? 1 : 0;
    if (hasRecord) records[0] = single;
    result->cost = work->cfg->fastest ? result->time : result->dist;
    return true;
}

// Seeds both sides with their goal entries, the cheaper end at the root.
int SeedSides(RTE_wa_type* work, MDB_rte_goal_type const* start, MDB_rte_goal_type const* destination) {
    for (RTE_srch_wa_type* side : {&work->fwd, &work->bwd}) {
        MDB_rte_goal_type const* origin = side == &work->fwd ? start : destination;
        std::array<RTE_olist_entry_type*, 2> entries{};
        if ((origin->flags & MDB_GOAL_A_USABLE) && origin->node_a != cNone) {
            if (int const status = RTE_init_goal_entry(work, side, origin->node_a, &entries[0])) return status;
        }
        if ((origin->flags & MDB_GOAL_B_USABLE) && origin->node_b != cNone) {
            if (int const status = RTE_init_goal_entry(work, side, origin->node_b, &entries[1])) return status;
        }
        if (entries[0] && entries[1]) {
            bool const aFirst = rte_olist_priority(entries[0]) < rte_olist_priority(entries[1]);
            side->root = aFirst ? entries[0] : entries[1];
            if (!RTE_olist_add_entry(work, side->root, aFirst ? entries[1] : entries[0], -1)) {
                rte_free_olist_entry(work, side, aFirst ? entries[1] : entries[0]);
            }
        } else {
            side->root = entries[0] ? entries[0] : entries[1];
        }
    }
    return MDB_DONE;
}

// Prices every solution by building it at `records`, from the last one found to the first: `*chosen` is the
// cheapest, the first found among equals. With fewer than two solutions the first is chosen unpriced.
int PriceSolutions(RTE_wa_type* work, MDB_rte_type* result, Link_t* records, std::uint32_t* meeting,
                   std::uint8_t* chosen) {
    if (work->sol_cnt < 2) return MDB_DONE;
    int status = 0;
    std::uint64_t best = ~std::uint64_t{0};
    for (std::int32_t k = work->sol_cnt - 1; k >= 0 && status == MDB_DONE; --k) {
        result->links = records;
        status = build_route(work, &work->sols[k], result, RecordRoom(work, records), meeting, 1);
        if (status == MDB_DONE && result->cost <= best) {
            best = result->cost;
            *chosen = static_cast<std::uint8_t>(k);
        }
    }
    return status;
}

// Builds the chosen solution for real, at the route's own speeds and with the monetary work area.
int BuildChosen(RTE_wa_type* work, std::uint8_t chosen, MDB_rte_monetary_cost_wa_t* money, MDB_rte_type* result,
                Link_t* records, std::uint32_t* meeting) {
    for (std::size_t i = 0; i < 8; ++i) {
        if (std::uint32_t const s = work->cfg->rte_spds[i]) work->spd_pairs[i] = {(s + 5) / 10, 10240 / s};
    }
    work->money_wa = money;
    result->links = records;
    return build_route(work, &work->sols[chosen], result, RecordRoom(work, records), meeting, 0);
}

// The search from both goals, the pricing of its solutions and the build of the cheapest at `result`, with the
// tolls it passes. A failure of the search or the build cleans the map table up.
int SearchAndBuild(Setup_t& setup, MDB_rte_goal_type const* start, MDB_rte_goal_type const* destination,
                   MDB_rte_monetary_cost_wa_t* money, MDB_rte_stats_type* stats, MDB_rte_type* result, Link_t* records,
                   std::uint32_t* meeting) {
    RTE_wa_type* const work = setup.work;
    if (int const status = SeedSides(work, start, destination)) return status;
    int status = RTE_calc_route(work);
    if (stats) stats->max_lyr = std::max(work->fwd.lyr, work->bwd.lyr);
    if (status != MDB_DONE) {
        if (stats && status != MDB_FAILED) StoreStatistics(work, stats);
        setup.CleanUp();
        return status;
    }
    std::uint8_t chosen = 0;
    status = PriceSolutions(work, result, records, meeting, &chosen);
    if (stats) stats->sol_idx = chosen;
    if (status == MDB_DONE) status = BuildChosen(work, chosen, money, result, records, meeting);
    if (status == MDB_DONE && money) status = CollectTolls(work, result);
    if (stats) StoreStatistics(work, stats);
    if (status != MDB_DONE) setup.CleanUp();
    return status;
}

// Makes room before the route's records for a transition record at each change of map; false when the records,
// moved up, would reach the closed heap.
bool LayTransitions(RTE_wa_type const* work, MDB_rte_type* result, Link_t* records) {
    std::uint32_t transitions = 0;
    for (std::uint32_t i = 0; i + 1 < result->lnk_cnt; ++i) {
        transitions += CountsTransition(work, result->links[i], result->links[i + 1]);
    }
    if (!transitions) return true;
    auto* const jumps = reinterpret_cast<MDB_rte_jump_type*>(records);
    std::size_t const shift = transitions * sizeof(MDB_rte_jump_type);
    unsigned char* moved = reinterpret_cast<unsigned char*>(records) + shift;
    moved += (alignof(Link_t) - reinterpret_cast<std::uintptr_t>(moved) % alignof(Link_t)) % alignof(Link_t);
    if (moved + std::size_t{result->lnk_cnt} * sizeof(Link_t) > work->clist_heap.base) return false;
    std::memmove(moved, records, std::size_t{result->lnk_cnt} * sizeof(Link_t));
    result->links = reinterpret_cast<Link_t*>(moved);
    for (std::uint32_t t = 0; t < transitions; ++t) new (&jumps[t]) MDB_rte_jump_type;
    result->jmp_recs = jumps;
    result->jmp_rec_cnt = static_cast<std::uint16_t>(std::min<std::uint32_t>(transitions, 0xFFFF));
    return true;
}

// The clean-up of the map table that keeps the views the route's records name: their map ids, gathered where the
// closed list was.
void CleanUpKeepingRouteViews(Setup_t& setup, MDB_rte_type const* result) {
    RTE_wa_type* const work = setup.work;
    auto* ids = reinterpret_cast<std::uint32_t*>(
        std::max(reinterpret_cast<unsigned char*>(result->links + result->lnk_cnt), work->clist_heap.base));
    std::uint32_t count = 0;
    std::uint32_t const most =
        static_cast<std::uint32_t>((work->buf_end - reinterpret_cast<unsigned char*>(ids)) / sizeof(std::uint32_t));
    for (std::uint32_t i = 0; i < result->lnk_cnt && count < most; ++i) {
        std::uint32_t const id = result->links[i].lnk_map_id;
        if (std::find(ids, ids + count, id) == ids + count) ids[count++] = id;
    }
    setup.CleanUp(ids, count);
}

// Takes the work area down and moves the route to the aligned start of the buffer: its header, then its transition
// records, then its records.
void MoveToStart(Setup_t& setup, MDB_rte_type const* result, unsigned char* begin) {
    MDB_rte_type header = *result;
    std::size_t const jumpBytes = std::size_t{header.jmp_rec_cnt} * sizeof(MDB_rte_jump_type);
    std::size_t const linkBytes = std::size_t{header.lnk_cnt} * sizeof(Link_t);
    unsigned char const* const jumpsFrom = reinterpret_cast<unsigned char const*>(header.jmp_recs);
    unsigned char const* const linksFrom = reinterpret_cast<unsigned char const*>(header.links);
    setup.TearDown();
    auto* const out = reinterpret_cast<MDB_rte_type*>(begin);
    auto* const jumpsTo = reinterpret_cast<unsigned char*>(out + 1);
    unsigned char* linksTo = jumpsTo + jumpBytes;
    linksTo += (alignof(Link_t) - reinterpret_cast<std::uintptr_t>(linksTo) % alignof(Link_t)) % alignof(Link_t);
    if (jumpBytes) std::memmove(jumpsTo, jumpsFrom, jumpBytes);
    if (linkBytes) std::memmove(linksTo, linksFrom, linkBytes);
    header.jmp_recs = jumpBytes ? reinterpret_cast<MDB_rte_jump_type*>(jumpsTo) : nullptr;
    header.links = reinterpret_cast<Link_t*>(linksTo);
    std::memcpy(static_cast<void*>(out), &header, sizeof header);
}

}  // namespace

// The setup carves the work area, its tables and its heaps from the buffer; the search and the pricing of its
// solutions build the route where the open heap lay; the maneuvers take the closed heap's memory; and the route
// moves to the buffer's start.
int MDB_find_route(MDB_rte_nod_wa_type* startView, MDB_rte_goal_type* start, MDB_rte_nod_wa_type* destinationView,
                   MDB_rte_goal_type* destination, MDB_work_area_tag_type* basemap, void* buffer, std::uint32_t length,
                   MDB_rte_cfg_type const* cfg, MDB_rte_stats_type* stats, RTE_map_open_fn mapOpen, void* mapOpenData,
                   RTE_progress_fn progress, void* progressData, RTE_dyn_cost_fn dynCost, void* dynCostData,
                   MDB_rte_monetary_cost_wa_t* money, RTE_jcv_fn jcv, void* jcvData) {
    if (!startView || !start || !destinationView || !destination || !buffer) return MDB_FAILED;
    if ((start->node_a == cNone && start->node_b == cNone) ||
        (destination->node_a == cNone && destination->node_b == cNone)) {
        return MDB_NONE;
    }
    // The defaults belong to the call: nothing is shared between calls.
    MDB_rte_cfg_type defaults;
    MDB_init_route_config(&defaults);
    if (!cfg) cfg = &defaults;
    if (Refused(cfg)) return MDB_FAILED;

    auto* const raw = static_cast<unsigned char*>(buffer);
    auto const base = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t const aligned = (base + cAlign - 1) & ~(std::uintptr_t{cAlign} - 1);
    if (aligned - base > length) return MDB_NO_ROOM;
    std::uint32_t const usable = static_cast<std::uint32_t>((length - (aligned - base)) & ~std::uint32_t{3});
    if (usable < sizeof(RTE_wa_type)) return MDB_NO_ROOM;
    unsigned char* const begin = reinterpret_cast<unsigned char*>(aligned);
    Carver_t carve{begin, begin + usable};
    Setup_t setup;
    setup.work = new (carve.Bytes(sizeof(RTE_wa_type), alignof(RTE_wa_type))) RTE_wa_type;
    RTE_wa_type* const work = setup.work;
    work->cfg = cfg;
    work->buf_start = begin;
    work->buf_len = usable;
    TakeConfiguration(work, defaults, start);

    bool const basemapOpen = basemap && basemap->values.map_id != 0;
    if (int const status = CarveTables(carve, setup, startView, destinationView, basemap, basemapOpen,
                                       mapOpen != nullptr, dynCost != nullptr)) {
        return status;
    }
    work->map_open_fn = mapOpen;
    work->map_open_ud = mapOpenData;
    work->progress_fn = progress;
    work->progress_ud = progressData;
    work->dyn_cost_fn = dynCost;
    work->dyn_cost_ud = dynCostData;
    work->jcv_fn = jcv;
    work->jcv_ud = jcvData;
    work->stats = stats;
    if (stats) *stats = MDB_rte_stats_type{};
    work->buf_end = begin + usable;

    // The cosine of the middle latitude; at a pole it counts as the least positive value.
    work->cos_scale = std::max(mdb_fxd_cos_s32(start->posn.lat / 2 + destination->posn.lat / 2), 1);
    work->lat_scale = (1ull << 62) / static_cast<std::uint64_t>(work->cos_scale);

    if (int const status = LayHeaps(work, carve, begin, stats)) return status;
    if (int const status = AddMaps(setup, startView, start, destinationView, destination, basemap, basemapOpen)) {
        return status;
    }
    SetEstimates(work, start, destination);

    // The route is laid out where the open heap lay.
    auto* const result = reinterpret_cast<MDB_rte_type*>(work->olist_heap.base);
    auto* const records = reinterpret_cast<Link_t*>(
        (reinterpret_cast<std::uintptr_t>(result + 1) + alignof(Link_t) - 1) & ~(std::uintptr_t{alignof(Link_t)} - 1));
    std::uint32_t meeting = cNone;
    int status = 0;
    bool sameLink = false;
    if (startView->values.map_id == destinationView->values.map_id && start->lnk_ofs == destination->lnk_ofs) {
        sameLink = LaySameLinkRoute(work, startView, start, destination, result, records, &status);
        if (status != MDB_DONE) return status;
    }
    if (!sameLink) {
        status = SearchAndBuild(setup, start, destination, money, stats, result, records, &meeting);
        if (status != MDB_DONE) return status;
    }

    // The closed list is done with: the maneuvers take its memory.
    rte_clist_detach_index(work);
    rte_node_memo_detach(work);
    rte_close_search_room(work);
    if (!LayTransitions(work, result, records)) {
        setup.CleanUp();
        return MDB_NO_ROOM;
    }
    status = RTE_get_route_maneuvers(work, result, start, destination, meeting, work->clist_heap.base);
    if (stats) stats->mnvr_word = 0;
    if (status != MDB_DONE) {
        setup.CleanUp();
        return status;
    }
    CleanUpKeepingRouteViews(setup, result);
    MoveToStart(setup, result, begin);
    if (progress && !progress(7, nullptr, nullptr, 100, progressData)) return MDB_FAILED;
    return MDB_DONE;
}
