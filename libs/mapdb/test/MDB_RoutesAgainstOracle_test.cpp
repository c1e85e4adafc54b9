// Routes of the route search on generated networks, judged by the route oracle: every route is a drivable path of the
// model between the goals, keeping one-way rules, prohibiting restrictions, avoided categories, ferries and links and
// the ban on U-turns, and its length and time add up. No route comes exactly when the oracle finds none.
//
// The route's cost as the oracle prices it is held to 1 % above the oracle's cheapest route where the search's own
// rules let it find the cheapest: plain shortest routes on level 0, from enough meetings that the cheapest is among
// them. Elsewhere they do not promise it: a side that
// climbs a level leaves the roads below it, each side prices a drop of speed class and the detour onto a minor road in
// its own direction of search, a turn at the meeting node is priced by neither side, and the solutions are chosen by
// the pricing build, whose turn costs take levels for road classes and which adds the avoidance costs of the records
// to the penalties. Routes dearer than 1 % are listed there.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_Allocations.h"
#include "Test_NetworkGenerator.h"
#include "Test_RouteOracle.h"
#include "guidance/MDB_FindRoute.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RouteBuild.h"

namespace {

using test::NetworkModel_t;
using test::OracleGoal_t;
using test::OracleRules_t;
using test::RouteOracle_t;

constexpr std::uint32_t cBuffer = 16u << 20;
constexpr double cBar = 1.01;

// One map of a generated network, opened, with the model's names for its node ids and link offsets.
struct GeneratedMap_t {
    GeneratedMap_t(NetworkModel_t const& model, int format, test::RoadMapOptions_t const& options = {})
        : files(test::WriteRoadMap(model, format, options)), map(files.subfiles) {
        status = map.status == 0 ? MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0) : map.status;
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) node[files.nod.layout.nodeIds[n]] = n;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) link[files.net.linkIds[l]] = l;
    }
    test::RoadMapFiles_t files;
    test::OpenedFiles_t map;
    MDB_rte_nod_wa_type view;
    int status = -1;
    std::map<std::uint32_t, std::uint32_t> node, link;  // Model node by node id, model link by link offset.
};

// The configuration, and the same rules for the oracle. Avoided links and areas lie on the cheapest route by the
// default rules: its middle link, or a box around its middle node.
enum class Avoid_t { nothing, link, area };
struct Setting_t {
    std::string name;
    MDB_rte_cfg_type cfg;
    OracleRules_t rules;
    Avoid_t avoid = Avoid_t::nothing;
    bool cheapest = false;  // The search finds the cheapest route: the bar holds.
};

OracleRules_t RulesOf(MDB_rte_cfg_type const& cfg) {
    OracleRules_t rules;
    rules.fastest = cfg.fastest;
    rules.strictAccess = cfg.strict_access;
    rules.avoidFerries = cfg.avoid_ferries;
    rules.avoidLevelA = cfg.avoid_lvl_a;
    rules.avoidUnpaved = cfg.avoid_unpaved;
    rules.allowUTurns = cfg.allow_u_turns;
    rules.preferMajor = cfg.prefer_major;
    rules.restrictionsAlways = cfg.time_restr_always;
    rules.vehicle = cfg.vehicle;
    rules.restrictionCost[0] = cfg.restr_cost_1;
    rules.restrictionCost[1] = cfg.restr_cost_2;
    rules.restrictionCost[2] = cfg.restr_cost_3;
    rules.restrictionCost[3] = cfg.restr_cost_4;
    rules.linkChangeCost = cfg.link_change_cost;
    rules.closedLinkCost = cfg.closed_link_cost;
    std::copy(std::begin(cfg.srch_spds), std::end(cfg.srch_spds), rules.speeds);
    rules.estimateSpeed = cfg.est_spd;
    std::copy(std::begin(cfg.cat_pref), std::end(cfg.cat_pref), rules.categoryPreference);
    rules.speedDropCost = cfg.spd_drop_cost;
    rules.traversalMinClass = cfg.trav_min_cls;
    rules.traversalCost = cfg.trav_cost;
    rules.turnCost = cfg.turn_cost;
    rules.configuredSpeedsOnly = cfg.cfg_spds_only;
    rules.ignoreKind8 = cfg.ignore_kind8;
    rules.ignoreKind9 = cfg.ignore_kind9;
    rules.ignoreKind10 = cfg.ignore_kind10;
    rules.seasonalFree = cfg.seasonal_free;
    rules.avoidAreaCost = cfg.avoid_area_cost;
    for (std::uint16_t i = 0; i < cfg.avoid_area_cnt; ++i) {
        MDB_bbox_type_tag const& box = cfg.avoid_areas[i];
        rules.avoidedAreas.push_back({box.north, box.east, box.south, box.west});
    }
    return rules;
}

std::vector<Setting_t> Settings() {
    std::vector<Setting_t> settings;
    auto const add = [&](std::string name, auto const& change, Avoid_t avoid = Avoid_t::nothing) {
        Setting_t s{std::move(name), {}, {}, avoid, false};
        MDB_init_route_config(&s.cfg);
        change(s.cfg);
        settings.push_back(s);
    };
    add("default", [](MDB_rte_cfg_type&) {});
    add("shortest", [](MDB_rte_cfg_type& c) { c.fastest = 0; });
    add("no turn costs", [](MDB_rte_cfg_type& c) { c.turn_cost = 0; });
    add("dear turns", [](MDB_rte_cfg_type& c) { c.turn_cost = 9; });
    for (std::uint8_t set = 0; set < 5; ++set) {
        add("lyr_cfg " + std::to_string(set), [set](MDB_rte_cfg_type& c) { c.lyr_cfg = set; });
    }
    add("one solution", [](MDB_rte_cfg_type& c) { c.max_sols = 1; });
    add("category 2 avoided", [](MDB_rte_cfg_type& c) { c.cat_pref[2] = 255; });
    add("minor roads preferred", [](MDB_rte_cfg_type& c) { c.cat_pref[0] = 64, c.cat_pref[2] = 200; });
    add("no ferries", [](MDB_rte_cfg_type& c) { c.avoid_ferries = 1; });
    add(
        "an avoided link", [](MDB_rte_cfg_type&) {}, Avoid_t::link);
    add(
        "an avoided area", [](MDB_rte_cfg_type& c) { c.avoid_area_cost = 900; }, Avoid_t::area);
    // None of the rules above. The search builds the cheapest of the meetings it collects, up to max_sols of them
    // and extra_iters iterations after the first; the default six can all miss the cheapest route, so it is asked
    // to collect more.
    add("plain shortest", [](MDB_rte_cfg_type& c) {
        c.fastest = 0, c.turn_cost = 0, c.prefer_major = 0, c.spd_drop_cost = 0, c.lyr_cfg = 4, c.max_lyr = 0;
        c.cat_pref[0] = c.cat_pref[1] = c.cat_pref[2] = 64;
        c.max_sols = 255, c.extra_iters = 1000;
    });
    settings.back().cheapest = true;
    for (Setting_t& s : settings) s.rules = RulesOf(s.cfg);
    return settings;
}

// A goal snapped near the middle of a seeded stretch of a two-node road link.
struct Snapped_t {
    int status = -1;
    MDB_rte_goal_type goal;
    OracleGoal_t oracle;
};

Snapped_t Snap(GeneratedMap_t& m, NetworkModel_t const& model, std::uint32_t l, bool origin) {
    test::NetLink_t const& link = model.links[l];
    std::vector<test::Point_t> const points = link.Points(model.nodes);
    test::Point_t const& p = points[points.size() / 2 - 1];
    test::Point_t const& q = points[points.size() / 2];
    MDB_rte_start_info_type start;
    start.posn = {static_cast<std::int32_t>((std::int64_t{p.lat} * 3 + q.lat * 2) / 5),
                  static_cast<std::int32_t>((std::int64_t{p.lon} * 3 + q.lon * 2) / 5)};
    start.radius = 20;
    start.origin = origin;
    start.adjust = 1;
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    start.cfg = &cfg;
    MDB_uline_type line;
    MDB_nrst_linfo_type nearest;
    Snapped_t s;
    s.status = MDB_get_nrst_nodes(&m.map.wa, &start, &line, 257, &nearest, &s.goal);
    if (s.status != 0) return s;
    MDB_rte_goal_type const& g = s.goal;
    OracleGoal_t& o = s.oracle;
    o.link = m.link.at(g.lnk_ofs);
    if (g.node_a != 0xFFFFFFFF) o.a = m.node.at(g.node_a);
    if (g.node_b != 0xFFFFFFFF) o.b = m.node.at(g.node_b);
    o.distA = g.dist_a;
    o.distB = g.dist_b;
    test::SetGoalFlags(o, g.flags);
    return s;
}

// The model's arcs along a route's records: each record runs from its node along its link to the next record's node.
// None when a record does not lead there.
std::optional<std::vector<std::uint32_t>> ArcsOf(GeneratedMap_t const& m, NetworkModel_t const& model,
                                                 RouteOracle_t const& oracle, MDB_rte_type const& route) {
    std::vector<std::uint32_t> arcs;
    for (std::uint32_t i = 0; i + 1 < route.lnk_cnt; ++i) {
        MDB_rte_link_type const& record = route.links[i];
        auto const from = m.node.find(MDB_rte_lnk_node(&record));
        auto const to = m.node.find(MDB_rte_lnk_node(&route.links[i + 1]));
        auto const link = m.link.find(MDB_rte_lnk_id(&record));
        if (from == m.node.end() || to == m.node.end() || link == m.link.end()) return std::nullopt;
        std::vector<std::uint32_t> const& nodes = model.links[link->second].nodes;
        auto const at = std::find(nodes.begin(), nodes.end(), from->second);
        if (at == nodes.end()) return std::nullopt;
        bool const along = record.lnk_flags & MDB_LNK_ALONG;
        for (std::ptrdiff_t k = at - nodes.begin(); nodes[static_cast<std::size_t>(k)] != to->second;) {
            std::ptrdiff_t const next = along ? k + 1 : k - 1;
            if (next < 0 || next >= static_cast<std::ptrdiff_t>(nodes.size())) return std::nullopt;
            std::optional<std::uint32_t> const arc = oracle.ArcBetween(
                nodes[static_cast<std::size_t>(k)], nodes[static_cast<std::size_t>(next)], link->second);
            if (!arc) return std::nullopt;
            arcs.push_back(*arc);
            k = next;
        }
    }
    return arcs;
}

// Where the avoided link or area of a pair lies: on the middle arc of the cheapest route by the default rules. False
// when that route has no arc.
struct Avoidance_t {
    MDB_rte_avoid_link_type link{};
    MDB_bbox_type_tag area{};
};

bool Avoid(GeneratedMap_t const& m, NetworkModel_t const& model, RouteOracle_t const& byDefault,
           OracleGoal_t const& from, OracleGoal_t const& to, Avoid_t avoid, Avoidance_t& avoidance,
           MDB_rte_cfg_type& cfg, OracleRules_t& rules) {
    test::OracleRoute_t const plain = byDefault.Cheapest(from, to);
    if (plain.arcs.empty()) return false;
    test::OracleArc_t const& middle = byDefault.Arcs()[plain.arcs[plain.arcs.size() / 2]];
    if (avoid == Avoid_t::link) {
        std::vector<std::uint32_t> const& ends = model.links[middle.link].nodes;
        avoidance.link = {m.view.values.map_id,
                          m.files.net.linkIds[middle.link],
                          m.files.nod.layout.nodeIds[ends.front()],
                          m.files.nod.layout.nodeIds[ends.back()],
                          0xFFFFFFFF,
                          0,
                          0xFFFF,
                          0xFFFF};
        cfg.avoid_links = &avoidance.link;
        cfg.avoid_link_cnt = 1;
        rules.avoidedLinks = {{middle.link, 0xFFFFFFFF}};
        return true;
    }
    test::Point_t const& at = model.nodes[middle.from].at;
    std::int32_t const half = test::cGeneratedStep / 3;
    avoidance.area = {at.lat + half, at.lon + half, at.lat - half, at.lon - half};
    cfg.avoid_areas = &avoidance.area;
    cfg.avoid_area_cnt = 1;
    rules = RulesOf(cfg);
    return true;
}

// A route of the search: a path of the model from an end of the start goal to an end of the destination goal,
// drivable by the model's rules (then `*price` is its cost as the oracle prices it), whose length and time add up,
// with turn values of the maneuver pass at the positions of their nodes.
void CheckRoute(GeneratedMap_t& m, NetworkModel_t const& model, RouteOracle_t const& judge, int format,
                OracleGoal_t const& from, OracleGoal_t const& to, MDB_rte_type const& route,
                std::optional<std::uint64_t>* price) {
    ASSERT_GE(route.lnk_cnt, 1u);
    // A path of the model from an end of the start goal to an end of the destination goal.
    std::uint32_t const first = m.node.at(MDB_rte_lnk_node(&route.links[0]));
    std::uint32_t const last = m.node.at(MDB_rte_lnk_node(&route.links[route.lnk_cnt - 1]));
    EXPECT_TRUE(first == from.a || first == from.b);
    EXPECT_TRUE(last == to.a || last == to.b);
    std::optional<std::vector<std::uint32_t>> const arcs = ArcsOf(m, model, judge, route);
    ASSERT_TRUE(arcs) << "not a path of the model";
    // Length and time add up.
    std::uint64_t dist = route.start_dist, time = route.start_time;
    for (std::uint32_t i = 0; i < route.lnk_cnt; ++i) {
        dist += route.links[i].lnk_len;
        time += route.links[i].lnk_time;
    }
    EXPECT_EQ(route.dist, dist);
    EXPECT_EQ(route.time, time);
    // The maneuvers: kinds that the pass gives, each at its node's position; one map, so no transition.
    EXPECT_EQ(route.jmp_rec_cnt, 0);
    for (std::uint32_t i = 0; i < route.lnk_cnt; ++i) {
        MDB_rte_link_type const& record = route.links[i];
        std::uint8_t const kind = record.mnvr & 0x1F;
        EXPECT_TRUE(kind != 9 && kind != 20 && kind != 21 && kind != 22 && kind != 23 && kind < 28) << i;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = MDB_rte_lnk_node(&record);
        ASSERT_EQ(MDB_get_node_info(&m.view, &block, &node), 0);
        EXPECT_EQ(record.mnvr_posn[0], node.posn.lat) << i;
        EXPECT_EQ(record.mnvr_posn[1], node.posn.lon) << i;
    }
    std::uint64_t metres = 0;
    for (std::uint32_t a : *arcs) metres += judge.Arcs()[a].metres;
    std::uint64_t const inner = dist - route.start_dist - route.links[route.lnk_cnt - 1].lnk_len;
    // A record's length is rounded once: up to a metre a record, half a metre an arc it merges, and in
    // format 2 the stored stretch may differ by 256 units (2.4 m) from the model's.
    double const slack = route.lnk_cnt + static_cast<double>(arcs->size()) * (format == 2 ? 3.0 : 0.5);
    EXPECT_NEAR(static_cast<double>(inner), static_cast<double>(metres), slack);
    // Drivable by the model's rules, and no dearer than 1 % above the cheapest.
    *price = judge.Price(from, to, *arcs);
    EXPECT_TRUE(*price) << "the route breaks a rule";
}

struct Miss_t {
    std::uint32_t seed;
    int format;
    std::string setting;
    int pair;
    double ratio;
    bool cheapest;
};

// Routes between seeded goal pairs under every setting, in both formats.
// Under every setting, or those named in `only`. `*none` counts the searches that found no route.
void RoutesAgainstTheOracle(std::uint32_t nodes, std::uint32_t seed, int pairs, std::uint32_t removed = 12,
                            std::vector<std::string> const& only = {}, int* none = nullptr,
                            std::vector<int> const& formats = {1, 2}) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = nodes, .seed = seed, .removedPercent = removed});
    std::vector<std::uint32_t> roads;  // Links a goal may lie on: of one step, no ferry.
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        test::NetLink_t const& link = model.links[l];
        if (link.nodes.size() == 2 && !link.ferry && !link.unpaved && !link.roundabout) roads.push_back(l);
    }
    std::vector<Setting_t> settings = Settings();
    if (!only.empty()) {
        std::erase_if(settings,
                      [&](Setting_t const& s) { return std::find(only.begin(), only.end(), s.name) == only.end(); });
    }
    std::vector<Miss_t> misses;
    std::vector<std::uint8_t> buffer(cBuffer);
    for (int format : formats) {
        SCOPED_TRACE(format);
        GeneratedMap_t m(model, format);
        ASSERT_EQ(m.status, 0);
        std::mt19937 random(seed);
        std::vector<std::pair<Snapped_t, Snapped_t>> goals;
        while (static_cast<int>(goals.size()) < pairs) {
            Snapped_t const start = Snap(m, model, roads[random() % roads.size()], true);
            Snapped_t const destination = Snap(m, model, roads[random() % roads.size()], false);
            ASSERT_EQ(start.status, 0);
            ASSERT_EQ(destination.status, 0);
            if (start.oracle.link != destination.oracle.link) goals.emplace_back(start, destination);
        }
        RouteOracle_t const byDefault(model, format, settings.front().rules);
        for (Setting_t const& setting : settings) {
            SCOPED_TRACE(setting.name);
            RouteOracle_t const oracle(model, format, setting.rules);
            for (int pair = 0; pair < pairs; ++pair) {
                SCOPED_TRACE(pair);
                MDB_rte_goal_type start = goals[pair].first.goal, destination = goals[pair].second.goal;
                OracleGoal_t const& from = goals[pair].first.oracle;
                OracleGoal_t const& to = goals[pair].second.oracle;
                MDB_rte_cfg_type cfg = setting.cfg;
                OracleRules_t rules = setting.rules;
                Avoidance_t avoidance;
                if (setting.avoid != Avoid_t::nothing &&
                    !Avoid(m, model, byDefault, from, to, setting.avoid, avoidance, cfg, rules))
                    continue;
                std::optional<RouteOracle_t> avoiding;
                if (setting.avoid != Avoid_t::nothing) avoiding.emplace(model, format, rules);
                RouteOracle_t const& judge = avoiding ? *avoiding : oracle;
                test::OracleRoute_t const best = judge.Cheapest(from, to);
                int const status = MDB_find_route(&m.view, &start, &m.view, &destination, nullptr, buffer.data(),
                                                  cBuffer, &cfg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr);
                if (!best.found) {
                    EXPECT_EQ(status, 3);
                    if (none) ++*none;
                    continue;
                }
                ASSERT_EQ(status, 0);
                auto const* route = reinterpret_cast<MDB_rte_type const*>(
                    buffer.data() + (4 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 4) % 4);
                std::optional<std::uint64_t> price;
                CheckRoute(m, model, judge, format, from, to, *route, &price);
                if (!price) continue;
                double const ratio =
                    static_cast<double>(*price) / static_cast<double>(std::max<std::uint64_t>(best.cost, 1));
                if (ratio > cBar) misses.push_back({seed, format, setting.name, pair, ratio, setting.cheapest});
            }
        }
    }
    for (Miss_t const& miss : misses) {
        std::printf("seed %u format %d %s pair %d: %.4f of the cheapest\n", miss.seed, miss.format,
                    miss.setting.c_str(), miss.pair, miss.ratio);
        EXPECT_FALSE(miss.cheapest) << miss.setting << " " << miss.pair;
    }
}

TEST(RoutesAgainstTheOracle, TenThousandNodes) {
    RoutesAgainstTheOracle(10000, 31, 6);
}

TEST(RoutesAgainstTheOracle, AHundredThousandNodes) {
    // Format 2 alone, so that the sanitizers keep it quick; both formats run on ten thousand nodes.
    RoutesAgainstTheOracle(100000, 33, 2, 12, {"default", "plain shortest"}, nullptr, {2});
}

// With one link of two removed, many pairs have no route.
TEST(RoutesAgainstTheOracle, ASparseNetwork) {
    int none = 0;
    RoutesAgainstTheOracle(10000, 32, 12, 50, {}, &none);
    EXPECT_GT(none, 0);
}

// Six nodes, x east and y north, every link of speed class 3, the start on n0-n1 and the destination on n2-n5:
//
//     y=1         n3 ------- n4
//                 |            '.
//     y=0   n0 -- n1 -- n2 ----- n5
//              s           d
//
// A two-node record of type 2 (data 2: four times restr_cost_1) from one end of a link to the other, stored at both
// ends, costs a route that drives the link from that end to the other, and nothing to a route that only starts or
// ends on it: on the link driven in full it makes both the search and the oracle detour over n3 and n4; on the
// start's or the destination's link it changes nothing.
TEST(RoutesAgainstTheOracle, ARestrictionCostsOnlyALinkDrivenInFull) {
    std::vector<std::uint32_t> const straight{1, 2}, detour{1, 3, 4, 5};  // Nodes from the start's end.
    struct {
        char const* what;
        std::optional<std::uint32_t> restricted;  // Link.
        std::vector<std::uint32_t> const* nodes;
    } const cases[] = {
        {"no record", std::nullopt, &straight},
        {"on the link driven in full", 1, &detour},
        {"on the start's link", 0, &straight},
        {"on the destination's link", 2, &straight},
    };
    NetworkModel_t plain;
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 0}}) {
        plain.nodes.push_back({{0x0F800000 + y * test::cGeneratedStep, 0x07800000 + x * test::cGeneratedStep}});
    }
    for (auto [a, b] : {std::pair{0u, 1u}, {1u, 2u}, {2u, 5u}, {1u, 3u}, {3u, 4u}, {4u, 5u}}) {
        test::NetLink_t link;
        link.nodes = {a, b};
        link.name = "ROAD";
        plain.links.push_back(link);
    }
    std::vector<std::uint8_t> buffer(cBuffer);
    for (int format : {1, 2}) {
        std::optional<std::uint64_t> unrestricted;  // The cost of the straight route without any record.
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            NetworkModel_t model = plain;
            if (c.restricted) {
                test::NetRestriction_t record;
                record.type = 2;
                record.data = 2;
                record.nodes = model.links[*c.restricted].nodes;
                record.links = {*c.restricted};
                for (std::uint32_t at : record.nodes) {
                    record.at = at;
                    model.restrictions.push_back(record);
                }
            }
            GeneratedMap_t m(model, format);
            ASSERT_EQ(m.status, 0);
            Snapped_t start = Snap(m, model, 0, true), destination = Snap(m, model, 2, false);
            ASSERT_EQ(start.status, 0);
            ASSERT_EQ(destination.status, 0);
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            ASSERT_EQ(MDB_find_route(&m.view, &start.goal, &m.view, &destination.goal, nullptr, buffer.data(), cBuffer,
                                     &cfg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr),
                      0);
            auto const* route = reinterpret_cast<MDB_rte_type const*>(
                buffer.data() + (4 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 4) % 4);
            std::vector<std::uint32_t> nodes;
            for (std::uint32_t i = 0; i < route->lnk_cnt; ++i)
                nodes.push_back(m.node.at(MDB_rte_lnk_node(&route->links[i])));
            EXPECT_EQ(nodes, *c.nodes);
            RouteOracle_t const oracle(model, format, RulesOf(cfg));
            test::OracleRoute_t const best = oracle.Cheapest(start.oracle, destination.oracle);
            ASSERT_TRUE(best.found);
            std::optional<std::uint64_t> price;
            CheckRoute(m, model, oracle, format, start.oracle, destination.oracle, *route, &price);
            EXPECT_EQ(price, best.cost);
            if (!c.restricted) unrestricted = best.cost;
            if (c.nodes == &straight) {
                EXPECT_EQ(best.cost, unrestricted);
            } else {
                EXPECT_GT(best.cost, unrestricted);
            }
        }
    }
}

// With 60 % of the minor links removed, the first six meetings of a plain shortest search can all miss the cheapest
// route by more than the bar.
TEST(RoutesAgainstTheOracle, PlainShortestOnASparserNetwork) {
    RoutesAgainstTheOracle(10000, 32, 12, 60, {"plain shortest"});
}

// Routes over the NOD and NET of a small generated network cut at every length and with seeded bytes flipped, from
// goals snapped on the sound map: any status, no crash, no hang, no allocation beyond the file's size and nothing
// written outside the buffer, which ends where ASan watches.
TEST(RoutesAgainstTheOracle, DamagedFiles) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 64, .seed = 8});
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        GeneratedMap_t sound(model, format);
        ASSERT_EQ(sound.status, 0);
        Snapped_t const start = Snap(sound, model, 0, true);
        Snapped_t const destination = Snap(sound, model, static_cast<std::uint32_t>(model.links.size() - 1), false);
        ASSERT_EQ(start.status, 0);
        ASSERT_EQ(destination.status, 0);
        int routes = 0;
        std::vector<std::uint8_t> buffer(256u << 10);  // Its end is the end of its allocation, which ASan guards.
        auto const search = [&](std::string const& extension, test::Bytes_t const& damaged) {
            test::OpenedFiles_t map(sound.files.subfiles, {{extension, damaged}});
            MDB_rte_nod_wa_type view;
            if (map.status != 0 || MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0) != 0) return;
            MDB_rte_goal_type from = start.goal, to = destination.goal;
            routes += MDB_find_route(&view, &from, &view, &to, nullptr, buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size()), nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0;
        };
        for (std::string const extension : {".NOD", ".NET"}) {
            test::ForEachDamagedWithin(sound.files.subfiles.at(extension), 200, test::cReaderBuffers,
                                       [&](test::Bytes_t const& bytes) { search(extension, bytes); });
        }
        EXPECT_GT(routes, 0);
    }
}

// Routes from the first map of two to the second, given straight to the search with both views: the maps are the
// bands of one generated network, in one family (joined at edge nodes) or in two (joined by the nearest node). Every
// record lies in one of the two maps, the first at an end of the start goal and the last at an end of the destination
// goal; each turn value is a kind that the pass gives, at its node's position in its map; length and time add up; and
// every transition record is filled by the record that leaves a map and taken by the record that arrives in the next,
// once.
TEST(RoutesAgainstTheOracle, AcrossTwoMapsOfANetwork) {
    NetworkModel_t const whole = test::GenerateNetwork({.nodes = 2500, .seed = 4});
    test::NetworkFamily_t const family = test::SplitNetwork(whole, 2);
    struct {
        char const* what;
        std::uint16_t series;  // Of the second map.
        std::uint8_t spare;
    } const cases[] = {{"one family", 7, 0}, {"two families", 8, 1}};
    for (auto const& c : cases) {
        for (int format : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(format));
            std::vector<std::unique_ptr<GeneratedMap_t>> maps;
            for (std::uint32_t k = 0; k < 2; ++k) {
                maps.push_back(std::make_unique<GeneratedMap_t>(
                    family.models[k], format,
                    test::RoadMapOptions_t{.name = "0000010" + std::to_string(k + 1),
                                           .series = k == 0 ? std::uint16_t{7} : c.series,
                                           .dateWord = 9}));
                ASSERT_EQ(maps.back()->status, 0);
            }
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.use_bmap_wa = c.spare;
            std::vector<std::uint8_t> buffer(cBuffer);
            std::mt19937 random(static_cast<std::uint32_t>(format));
            int transitions = 0;
            for (int pair = 0; pair < 6; ++pair) {
                SCOPED_TRACE(pair);
                Snapped_t goals[2];
                for (std::uint32_t k = 0; k < 2; ++k) {
                    NetworkModel_t const& model = family.models[k];
                    std::uint32_t l = 0;
                    do {
                        l = static_cast<std::uint32_t>(random() % model.links.size());
                    } while (model.links[l].nodes.size() != 2 || model.links[l].ferry || model.links[l].roundabout);
                    goals[k] = Snap(*maps[k], model, l, k == 0);
                    ASSERT_EQ(goals[k].status, 0);
                }
                ASSERT_EQ(MDB_find_route(&maps[0]->view, &goals[0].goal, &maps[1]->view, &goals[1].goal, nullptr,
                                         buffer.data(), cBuffer, &cfg, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr),
                          0);
                auto const* route = reinterpret_cast<MDB_rte_type const*>(
                    buffer.data() + (4 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 4) % 4);
                ASSERT_GE(route->lnk_cnt, 2u);
                std::uint64_t dist = route->start_dist, time = route->start_time;
                std::uint16_t taken = 0;
                for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) {
                    SCOPED_TRACE(i);
                    MDB_rte_link_type const& record = route->links[i];
                    dist += record.lnk_len;
                    time += record.lnk_time;
                    std::uint8_t const kind = record.mnvr & 0x1F, jump = record.mnvr >> 5;
                    EXPECT_TRUE(kind != 9 && kind != 22 && kind != 23 && kind < 28);
                    if (kind == 21 && jump != 0) {
                        // The transition pair's second half takes the next transition record, which the record
                        // leaving the map filled with its position and the flags of the way on.
                        ASSERT_GE(i, 1u);
                        MDB_rte_link_type const& leaving = route->links[i - 1];
                        EXPECT_EQ(leaving.mnvr, 20 | jump << 5);
                        ASSERT_LT(taken, route->jmp_rec_cnt);
                        MDB_rte_jump_type const& filled = route->jmp_recs[taken++];
                        EXPECT_EQ(filled.jmp_lat, leaving.mnvr_posn[0]);
                        EXPECT_EQ(filled.jmp_lon, leaving.mnvr_posn[1]);
                        // Jump values 1 and 3 give the flags to the pair's second half, 2 and 4 to the record
                        // before its first.
                        ASSERT_TRUE(jump <= 4);
                        bool const toSecond = jump == 1 || jump == 3;
                        ASSERT_TRUE(toSecond || i >= 2);
                        EXPECT_EQ(route->links[toSecond ? i : i - 2].lnk_flags, filled.jmp_flags) << int{jump};
                    }
                    std::uint32_t const k = record.lnk_map_id == 0x101 ? 0 : 1;
                    ASSERT_EQ(record.lnk_map_id, 0x101u + k);
                    std::uint32_t const node = MDB_rte_lnk_node(&record);
                    if (i == 0) {
                        EXPECT_TRUE(node == goals[0].goal.node_a || node == goals[0].goal.node_b);
                    }
                    if (i + 1 == route->lnk_cnt) {
                        EXPECT_EQ(k, 1u);
                        EXPECT_TRUE(node == goals[1].goal.node_a || node == goals[1].goal.node_b);
                    }
                    if (node == 0xFFFFFF) continue;  // The second half of a transition pair.
                    ASSERT_TRUE(maps[k]->node.contains(node));
                    MDB_rte_node_block_type block;
                    MDB_rte_node_info_type info;
                    info.node_id = node;
                    ASSERT_EQ(MDB_get_node_info(&maps[k]->view, &block, &info), 0);
                    EXPECT_EQ(record.mnvr_posn[0], info.posn.lat);
                    EXPECT_EQ(record.mnvr_posn[1], info.posn.lon);
                }
                EXPECT_EQ(taken, route->jmp_rec_cnt);
                EXPECT_EQ(route->dist, dist);
                EXPECT_EQ(route->time, time);
                EXPECT_EQ(route->links[0].lnk_map_id, 0x101u);
                transitions += route->jmp_rec_cnt;
            }
            EXPECT_EQ(transitions > 0, c.spare != 0);  // Within one family no transition record.
        }
    }
}

}  // namespace
