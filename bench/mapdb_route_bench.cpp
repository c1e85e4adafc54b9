// The route search on a generated network of a million nodes, against Dijkstra's search over the same model in flat
// arrays, with the same cost functions and turns priced, each stopping when its destination is settled. The same
// search over nodes, with no turn priced, is reported as the floor ("floor"), and every route of the yardstick must
// cost what the route oracle's cheapest route costs.
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "ArrayDijkstra.h"
#include "MDB_Goals.h"
#include "MDB_Open.h"
#include "MDB_RouteBuild.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteNodes.h"
#include "Ratio.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkGenerator.h"
#include "Test_RouteOracle.h"

namespace {

constexpr std::uint32_t cNodes = 1000000;
constexpr std::uint32_t cSeed = 41;
constexpr int cPairs = 100;
constexpr std::uint32_t cBuffer = 16u << 20;

struct Pair_t {
    MDB_rte_goal_type start, destination;
    test::OracleGoal_t from, to;
};

// The map of the network, opened, with goal pairs a third of the network or more apart, snapped to their links.
struct RouteMap_t {
    RouteMap_t(test::NetworkModel_t const& model, int format) {
        test::RoadMapFiles_t files = test::WriteRoadMap(model, format);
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
            test::NetLink_t const& road = model.links[l];
            if (road.nodes.size() == 2 && !road.ferry && !road.unpaved && !road.roundabout) roads.push_back(l);
        }
        std::int64_t const apart = std::int64_t{test::cGeneratedStep} * 1000 / 3;
        std::mt19937 random(cSeed);
        while (status == 0 && static_cast<int>(pairs.size()) < cPairs) {
            std::uint32_t const a = roads[random() % roads.size()], b = roads[random() % roads.size()];
            test::Point_t const& p = model.nodes[model.links[a].nodes[0]].at;
            test::Point_t const& q = model.nodes[model.links[b].nodes[0]].at;
            if (std::abs(std::int64_t{p.lat} - q.lat) + std::abs(std::int64_t{p.lon} - q.lon) < apart) continue;
            Pair_t pair;
            if (Snap(model, a, true, pair.start, pair.from) && Snap(model, b, false, pair.destination, pair.to)) {
                pairs.push_back(pair);
            }
        }
    }
    ~RouteMap_t() { MDB_close(&wa); }

    bool Snap(test::NetworkModel_t const& model, std::uint32_t l, bool origin, MDB_rte_goal_type& goal,
              test::OracleGoal_t& oracle) {
        std::vector<test::Point_t> const points = model.links[l].Points(model.nodes);
        test::Point_t const& p = points[0];
        test::Point_t const& q = points[1];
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
        test::SetGoalFlags(oracle, goal.flags);
        return true;
    }

    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    MDB_rte_nod_wa_type view;
    int status = -1;
    std::map<std::uint32_t, std::uint32_t> node, link;
    std::vector<Pair_t> pairs;
};

void RoutesAgainstDijkstra(benchmark::State& state, int format) {
    test::NetworkModel_t const model = test::GenerateNetwork({.nodes = cNodes, .seed = cSeed});
    RouteMap_t map(model, format);
    if (map.status != 0) {
        state.SkipWithError("the map does not open");
        return;
    }
    test::RouteOracle_t const oracle(model, format, {});
    auto const nodes = static_cast<std::uint32_t>(model.nodes.size());
    bench::TurnGraph_t const turns(oracle, nodes);
    bench::NodeGraph_t const floor(oracle, nodes);
    struct Legs_t {
        std::vector<bench::Leg_t> departures, arrivals, fromNodes, toNodes;
        std::optional<std::uint64_t> direct;
    };
    std::vector<Legs_t> legs;
    for (Pair_t const& pair : map.pairs) {
        Legs_t& l = legs.emplace_back();
        l.departures = oracle.Departures(pair.from);
        l.arrivals = oracle.Arrivals(pair.to);
        l.direct = oracle.Direct(pair.from, pair.to);
        for (bench::Leg_t const& d : l.departures) l.fromNodes.push_back({oracle.Arcs()[d.arc].to, d.cost});
        for (bench::Leg_t const& a : l.arrivals) l.toNodes.push_back({oracle.Arcs()[a.arc].to, a.cost});
        std::optional<std::uint64_t> const found =
            bench::ArraySearch_t(turns.States()).Cheapest(turns, l.departures, l.arrivals, l.direct).cost;
        test::OracleRoute_t const best = oracle.Cheapest(pair.from, pair.to);
        if (found != (best.found ? std::optional(best.cost) : std::nullopt)) {
            state.SkipWithError("the yardstick misses the cheapest route");
            return;
        }
    }
    std::vector<std::uint8_t> buffer(cBuffer);
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    std::uint32_t routes = 0, settled = 0, floorSettled = 0;
    double searchSeconds = 0, yardstickSeconds = 0;
    auto const search = [&] {
        routes = 0;
        return searchSeconds = bench::Seconds([&] {
                   for (Pair_t pair : map.pairs) {
                       routes += MDB_find_route(&map.view, &pair.start, &map.view, &pair.destination, nullptr,
                                                buffer.data(), cBuffer, &cfg, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0;
                   }
               });
    };
    bench::ArraySearch_t dijkstra(turns.States()), plain(floor.States());
    auto const yardstick = [&] {
        settled = 0;
        return yardstickSeconds = bench::Seconds([&] {
                   for (Legs_t const& l : legs)
                       settled += dijkstra.Cheapest(turns, l.departures, l.arrivals, l.direct).settled;
               });
    };
    floorSettled = 0;
    double const floorSeconds = bench::Seconds([&] {
        for (Legs_t const& l : legs) floorSettled += plain.Cheapest(floor, l.fromNodes, l.toNodes, l.direct).settled;
    });
    bench::Compare(state, 1.0, search, yardstick);
    double const pairs = static_cast<double>(map.pairs.size());
    state.counters["pairs"] = pairs;
    state.counters["routes"] = routes;
    state.counters["settled"] = settled / pairs;         // By the yardstick, per route.
    state.counters["search_s"] = searchSeconds / pairs;  // Seconds per route, of the last run.
    state.counters["yardstick_s"] = yardstickSeconds / pairs;
    state.counters["floor_s"] = floorSeconds / pairs;
    state.counters["floor_settled"] = floorSettled / pairs;
}
BENCHMARK_CAPTURE(RoutesAgainstDijkstra, Format1, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RoutesAgainstDijkstra, Format2, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
