// Goal pairs on a generated road network, and what the route search gives for them as one digest, so that a change
// that must change no route shows that it changes none: every status, every statistics record but its cache hits and
// misses, and every route's header, jump and link records count, field by field. The cache counts are left out: they
// count what reaches the readers' caches, which a search that remembers what it decoded asks less often.
//
//     test::RoutePairs_t pairs(test::GenerateNetwork({.nodes = 30000, .seed = 5}), 2, 12);
//     std::uint64_t const digest = test::ProbeRoutes(pairs, cfg, 1u << 24).digest;
//
// Shared by the route search's tests and its benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "Test_Digest.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkGenerator.h"
#include "Test_RouteOracle.h"
#include "core/MDB_Open.h"
#include "guidance/MDB_FindRoute.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RouteBuild.h"

namespace test {

struct GoalPair_t {
    MDB_rte_goal_type start, destination;
    OracleGoal_t from, to;
};

// The model's map in one NOD format, opened, with `count` goal pairs a third of the network's width or more apart,
// each goal snapped to the middle of the first step of a two-node road link, chosen by a generator seeded with `seed`.
struct RoutePairs_t {
    RoutePairs_t(NetworkModel_t const& model, int format, int count, std::uint32_t seed = 41) {
        RoadMapFiles_t files = WriteRoadMap(model, format);
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) node[files.nod.layout.nodeIds[n]] = n;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) link[files.net.linkIds[l]] = l;
        for (auto& [extension, bytes] : files.subfiles) {
            database.Add(L"R" + std::wstring(extension.begin(), extension.end()), std::move(bytes));
        }
        handle.database = database;
        status = MDB_open(&wa, "R", nullptr, handle);
        if (status == 0) status = MDB_open_rte_nod_work_area(&wa, &view, 0, 0);
        std::vector<std::uint32_t> roads;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            NetLink_t const& road = model.links[l];
            if (road.nodes.size() == 2 && !road.ferry && !road.unpaved && !road.roundabout) roads.push_back(l);
        }
        auto const width = std::lround(std::sqrt(static_cast<double>(model.nodes.size())));
        std::int64_t const apart = std::int64_t{cGeneratedStep} * width / 3;
        std::mt19937 random(seed);
        while (status == 0 && static_cast<int>(pairs.size()) < count) {
            std::uint32_t const a = roads[random() % roads.size()], b = roads[random() % roads.size()];
            Point_t const& p = model.nodes[model.links[a].nodes[0]].at;
            Point_t const& q = model.nodes[model.links[b].nodes[0]].at;
            if (std::abs(std::int64_t{p.lat} - q.lat) + std::abs(std::int64_t{p.lon} - q.lon) < apart) continue;
            GoalPair_t pair;
            if (Snap(model, a, true, pair.start, pair.from) && Snap(model, b, false, pair.destination, pair.to)) {
                pairs.push_back(pair);
            }
        }
    }
    ~RoutePairs_t() { MDB_close(&wa); }
    RoutePairs_t(RoutePairs_t const&) = delete;
    RoutePairs_t& operator=(RoutePairs_t const&) = delete;

    bool Snap(NetworkModel_t const& model, std::uint32_t l, bool origin, MDB_rte_goal_type& goal,
              OracleGoal_t& oracle) {
        std::vector<Point_t> const points = model.links[l].Points(model.nodes);
        Point_t const& p = points[0];
        Point_t const& q = points[1];
        MDB_rte_start_info_type start;
        start.posn = {static_cast<std::int32_t>((std::int64_t{p.lat} + q.lat) / 2),
                      static_cast<std::int32_t>((std::int64_t{p.lon} + q.lon) / 2)};
        start.radius = 20;
        start.origin = origin;
        start.adjust = 1;
        MDB_uline_type line;
        MDB_nrst_linfo_type nearest;
        if (MDB_get_nrst_nodes(&wa, &start, &line, 257, &nearest, &goal) != 0) return false;
        oracle.link = link.at(goal.lnk_ofs);
        if (goal.node_a != 0xFFFFFFFF) oracle.a = node.at(goal.node_a);
        if (goal.node_b != 0xFFFFFFFF) oracle.b = node.at(goal.node_b);
        oracle.distA = goal.dist_a;
        oracle.distB = goal.dist_b;
        SetGoalFlags(oracle, goal.flags);
        return true;
    }

    MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    MDB_rte_nod_wa_type view;
    int status = -1;
    std::map<std::uint32_t, std::uint32_t> node, link;  // Model node by node id, model link by link offset.
    std::vector<GoalPair_t> pairs;
};

struct Probe_t {
    std::uint64_t digest = 0;
    std::uint32_t statuses[5] = {};  // Searches by status 0 to 4.
    std::uint64_t settled = 0;       // Closed entries at the ends of the searches.
};

// Told just before and just after each search, with nothing else in between: the benchmark counts the heap that one
// search takes beside its buffer so.
class SearchWatch_t {
public:
    virtual ~SearchWatch_t() = default;
    virtual void Before() = 0;
    virtual void After() = 0;
};

// Routes every pair in a buffer of `length` bytes and digests what each search gives.
inline Probe_t ProbeRoutes(RoutePairs_t& map, MDB_rte_cfg_type const& cfg, std::uint32_t length,
                           SearchWatch_t* watch = nullptr) {
    std::vector<std::uint64_t> buffer((length + 7) / 8);  // Aligned, as the route lands at the buffer's start.
    Probe_t probe;
    Digest_t digest;
    for (GoalPair_t pair : map.pairs) {
        MDB_rte_stats_type s;
        if (watch) watch->Before();
        int const status =
            MDB_find_route(&map.view, &pair.start, &map.view, &pair.destination, nullptr, buffer.data(), length, &cfg,
                           &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (watch) watch->After();
        digest.Add(status, s.open_peak, s.open_low_free, s.open_peak_bytes, s.open_bytes, s.closed_used, s.closed_free,
                   s.closed_used_bytes, s.table_bytes, s.map_cnt, s.sol_cnt, s.sol_idx, s.max_lyr, s.search_word,
                   s.mnvr_word, s.straight_map_id, s.straight_lnk, s.straight_node, s.straight_next);
        if (status >= 0 && status < 5) ++probe.statuses[status];
        probe.settled += s.closed_used;
        if (status != 0) continue;
        auto const& route = *reinterpret_cast<MDB_rte_type const*>(buffer.data());
        digest.Add(route.lnk_cnt, route.jmp_rec_cnt, route.reserved, route.cost, route.dist, route.time,
                   route.start_dist, route.start_time);
        for (std::uint16_t j = 0; route.jmp_recs && j < route.jmp_rec_cnt; ++j) {
            MDB_rte_jump_type const& r = route.jmp_recs[j];
            digest.Add(r.jmp_lat, r.jmp_lon, r.jmp_ref, r.jmp_sub, r.jmp_pnt, r.jmp_flags);
        }
        for (std::uint32_t l = 0; l < route.lnk_cnt; ++l) {
            MDB_rte_link_type const& r = route.links[l];
            digest.Add(r.lnk_map_id, r.lnk_id_lo, r.lnk_id_hi, r.mnvr, r.lnk_node_lo, r.lnk_node_hi, r.reserved,
                       r.lnk_flags, r.lnk_len, r.lnk_time, r.lnk_spd_cls, r.mnvr_posn[0], r.mnvr_posn[1]);
        }
    }
    probe.digest = digest.Value();
    return probe;
}

}  // namespace test
