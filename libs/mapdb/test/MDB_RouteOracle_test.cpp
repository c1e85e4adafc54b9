// The generated road networks and the route oracle that the route search is judged by.
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_NetworkGenerator.h"
#include "Test_RouteOracle.h"
#include "core/MDB_NodeRecords.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using test::NetworkModel_t;
using test::OracleGoal_t;
using test::OracleRules_t;
using test::RouteOracle_t;

TEST(NetworkGenerator, TheSameSeedGivesTheSameBytes) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        NetworkModel_t const model = test::GenerateNetwork({.nodes = 10000, .seed = 11});
        EXPECT_GE(model.nodes.size(), 10000u);
        test::RoadMapFiles_t const once = test::WriteRoadMap(model, format);
        test::RoadMapFiles_t const again =
            test::WriteRoadMap(test::GenerateNetwork({.nodes = 10000, .seed = 11}), format);
        EXPECT_EQ(once.subfiles, again.subfiles);
        test::RoadMapFiles_t const other =
            test::WriteRoadMap(test::GenerateNetwork({.nodes = 10000, .seed = 12}), format);
        EXPECT_NE(once.subfiles.at(".NOD"), other.subfiles.at(".NOD"));
    }
}

TEST(NetworkGenerator, HasEveryKindOfLinkAndRestriction) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 10000, .seed = 5});
    std::set<std::string> kinds;
    for (test::NetLink_t const& link : model.links) {
        if (link.nodes.size() > 2) kinds.insert("continuation");
        if (link.oneWay) kinds.insert("one-way");
        if (link.roundabout) kinds.insert("roundabout");
        if (link.unpaved) kinds.insert("unpaved");
        if (link.ferry) kinds.insert("ferry");
        if (link.access) kinds.insert("access");
        if (link.optional & 2) kinds.insert("category");
        if (link.attribute7) kinds.insert("attribute 7");
        if (!link.shapes.empty()) kinds.insert("bent");
        if ((link.classCode & 7) != 7 && (link.classCode & 8)) kinds.insert("mph steps");
        if ((link.classCode & 7) != 7 && !(link.classCode & 8)) kinds.insert("km/h steps");
        kinds.insert("level " + std::to_string(link.level));
    }
    for (test::NetRestriction_t const& r : model.restrictions) {
        kinds.insert("type " + std::to_string(r.type) + " of " + std::to_string(r.nodes.size()));
        if (!r.modifiers.empty()) kinds.insert("timed");
    }
    for (char const* kind : {"continuation", "one-way",     "roundabout",   "unpaved",     "ferry",       "access",
                             "category",     "attribute 7", "bent",         "mph steps",   "km/h steps",  "level 0",
                             "level 1",      "level 2",     "level 3",      "type 1 of 3", "type 2 of 3", "type 5 of 3",
                             "type 3 of 2",  "type 8 of 2", "type 10 of 2", "type 2 of 2", "timed"}) {
        EXPECT_TRUE(kinds.count(kind)) << kind;
    }
    // No link the oracle cannot price: none of 29 m or less, none closed to vehicle class 0.
    RouteOracle_t const oracle(model, 2, {});
    for (test::OracleArc_t const& arc : oracle.Arcs()) ASSERT_GT(arc.metres, 29u);
    for (test::NetLink_t const& link : model.links) ASSERT_EQ(link.access & 1u, 0u);
    // The same levels in both formats: no road class above its link's route level, since format 2 searches a link at
    // the larger of the two.
    for (test::NetLink_t const& link : model.links) ASSERT_LE(link.roadClass, link.level);
}

// Every node of a generated map reads back in both formats with the model's position and adjacencies: neighbour,
// link, direction, one-way bits, speed class, level and length.
TEST(NetworkGenerator, ReadsBackThroughTheRoutingReaders) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 2500, .seed = 9});
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoadMapFiles_t const files = test::WriteRoadMap(model, format);
        test::OpenedFiles_t map(files.subfiles);
        ASSERT_EQ(map.status, 0);
        MDB_rte_nod_wa_type view;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0), 0);
        RouteOracle_t const oracle(model, format, {});
        std::map<std::uint32_t, std::uint32_t> modelNode;  // By node id.
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) modelNode[files.nod.layout.nodeIds[n]] = n;
        std::map<std::uint32_t, std::uint32_t> modelLink;  // By link offset.
        for (std::uint32_t l = 0; l < model.links.size(); ++l) modelLink[files.net.linkIds[l]] = l;
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            SCOPED_TRACE(n);
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = files.nod.layout.nodeIds[n];
            ASSERT_EQ(MDB_get_node_info(&view, &block, &node), 0);
            EXPECT_EQ(node.posn.lat, model.nodes[n].at.lat);
            EXPECT_EQ(node.posn.lon, model.nodes[n].at.lon);
            MDB_adj_node_info_type list[30];
            std::uint8_t count = 0;
            ASSERT_EQ(MDB_get_node_adj_list(&view, node.node_id, list, 30, &count, nullptr, nullptr, 1), 0);
            // The model's records: each single step, and the continuation to the link's end. Both name the step's
            // neighbour as the first node of their run.
            using Record_t = std::tuple<std::uint32_t, std::uint32_t, bool, bool, std::uint32_t>;  // ... first node.
            std::multiset<Record_t> expected, got;
            std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> units;
            for (std::uint32_t a : oracle.ArcsFrom(n)) {
                test::OracleArc_t const& arc = oracle.Arcs()[a];
                test::NetLink_t const& link = model.links[arc.link];
                expected.insert({arc.to, arc.link, arc.forward, false, arc.to});
                units[{arc.to, arc.link}] = arc.units;
                std::uint32_t const end = arc.forward ? link.nodes.back() : link.nodes.front();
                if (end != arc.to) expected.insert({end, arc.link, arc.forward, true, arc.to});
            }
            for (std::uint8_t i = 0; i < count; ++i) {
                MDB_adj_node_info_type const& a = list[i];
                ASSERT_TRUE(modelNode.count(a.adj_node));
                ASSERT_TRUE(modelLink.count(a.adj_lnk_ofs));
                ASSERT_TRUE(modelNode.count(a.adj_first_node));
                std::uint32_t const l = modelLink[a.adj_lnk_ofs];
                bool const forward = a.adj_flags & MDB_ADJ_FORWARD;
                got.insert({modelNode[a.adj_node], l, forward, (a.adj_flags & MDB_ADJ_CONTINUATION) != 0,
                            modelNode[a.adj_first_node]});
                test::NetLink_t const& link = model.links[l];
                EXPECT_EQ((a.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7u, link.speedClass);
                EXPECT_EQ((a.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7u, link.roadClass);
                std::uint32_t const oneWay = !link.oneWay ? 0u
                                             : forward    ? std::uint32_t{MDB_ADJ_ONEWAY_ALONG}
                                                          : std::uint32_t{MDB_ADJ_ONEWAY_AGAINST};
                EXPECT_EQ(a.adj_flags & (MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST), oneWay);
                EXPECT_EQ((a.adj_flags & MDB_ADJ_ROUNDABOUT) != 0, link.roundabout);
                EXPECT_EQ((a.adj_flags & MDB_ADJ_UNPAVED) != 0, link.unpaved);
                EXPECT_EQ((a.adj_class & 0x80) != 0, link.ferry);
                if (!(a.adj_flags & MDB_ADJ_CONTINUATION)) {
                    // Format 2 measures a straight stretch itself: within one unit of 256 of the stored length.
                    std::uint32_t const want = units[{modelNode[a.adj_node], l}];
                    if (format == 1) {
                        EXPECT_EQ(a.adj_dist, want);
                    } else {
                        EXPECT_NEAR(static_cast<double>(a.adj_dist), want, 256.0);
                    }
                }
            }
            EXPECT_EQ(got, expected);
        }
    }
}

// A family of two maps cut from one network: each node of the cut is an edge node of both, and the edge-node table of
// each map finds the other map's copy at the same position. The basemap keeps the major roads and reads back.
TEST(NetworkGenerator, CutsAFamilyWithEdgeNodesAndABasemap) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 2500, .seed = 4});
    test::NetworkFamily_t const family = test::SplitNetwork(model, 2);
    ASSERT_EQ(family.models.size(), 2u);
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        std::vector<std::unique_ptr<test::RoadMapFiles_t>> files;
        std::vector<std::unique_ptr<test::OpenedFiles_t>> maps;
        std::vector<MDB_rte_nod_wa_type> views(2);
        for (std::uint32_t k = 0; k < 2; ++k) {
            files.push_back(std::make_unique<test::RoadMapFiles_t>(test::WriteRoadMap(
                family.models[k], format, {.name = "0000010" + std::to_string(k + 1), .series = 7, .dateWord = 9})));
            maps.push_back(std::make_unique<test::OpenedFiles_t>(files.back()->subfiles));
            ASSERT_EQ(maps.back()->status, 0);
            ASSERT_EQ(MDB_open_rte_nod_work_area(&maps.back()->wa, &views[k], 0, 0), 0);
        }
        EXPECT_EQ(views[0].values.series, views[1].values.series);
        EXPECT_EQ(views[0].values.family, views[1].values.family);
        int edges = 0;
        for (std::uint32_t k = 0; k < 2; ++k) {
            test::NetworkModel_t const& part = family.models[k];
            test::NetworkModel_t const& other = family.models[1 - k];
            for (std::uint32_t i = 0; i < part.nodes.size(); ++i) {
                if (!part.nodes[i].edgeTable) continue;
                ++edges;
                std::uint32_t const original = family.nodes[k][i];
                auto const copy = std::find(family.nodes[1 - k].begin(), family.nodes[1 - k].end(), original);
                ASSERT_NE(copy, family.nodes[1 - k].end());
                auto const j = static_cast<std::uint32_t>(copy - family.nodes[1 - k].begin());
                EXPECT_EQ(other.nodes[j].edgeTable, part.nodes[i].edgeTable);
                scposn_type const at{part.nodes[i].at.lat, part.nodes[i].at.lon};
                std::uint32_t found = 0;
                std::uint8_t const level = part.nodes[i].edgeTable == 2 ? model.edgeLevel : 0;
                ASSERT_EQ(RTE_find_edge_node(&views[1 - k], &at, &found, level), 0) << i;
                EXPECT_EQ(found, files[1 - k]->nod.layout.nodeIds[j]);
            }
        }
        EXPECT_GT(edges, 50);
    }
    test::NetworkFamily_t const basemap = test::BasemapOf(model);
    for (test::NetLink_t const& link : basemap.models[0].links) EXPECT_GE(link.level, 2);
    test::RoadMapFiles_t const files = test::WriteRoadMap(basemap.models[0], 2, {.name = "00000200"});
    test::OpenedFiles_t map(files.subfiles);
    ASSERT_EQ(map.status, 0);
    MDB_rte_nod_wa_type view;
    ASSERT_EQ(MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0), 0);
    for (std::uint32_t id : files.nod.layout.nodeIds) {
        MDB_adj_node_info_type list[30];
        std::uint8_t count = 0;
        ASSERT_EQ(MDB_get_node_adj_list(&view, id, list, 30, &count, nullptr, nullptr, 1), 0);
        EXPECT_GT(count, 0);
    }
}

// A hand-made network, x east and y north, every link of road class 1 and one step long:
//
//     y=1         n3 ------- n4
//                 | fast     | fast
//     y=0   n0 -- n1 ------- n2 -- n5
//              s     slow       d
//
// The start lies in the middle of n0-n1, the destination in the middle of n2-n5. The direct road n1-n2 is speed
// class 0; the detour over n3 and n4 is class 7, three steps long.
struct HandMade_t {
    HandMade_t() {
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 0}}) {
            model.nodes.push_back({{0x0F800000 + y * cStep, 0x07800000 + x * cStep}, 0, 0, std::nullopt});
        }
        auto const link = [&](std::uint32_t a, std::uint32_t b, std::uint8_t speed) {
            test::NetLink_t l;
            l.nodes = {a, b};
            l.speedClass = speed;
            l.roadClass = 1;
            model.links.push_back(l);
        };
        link(0, 1, 3);  // 0: s
        link(1, 2, 0);  // 1: slow
        link(1, 3, 7);  // 2
        link(3, 4, 7);  // 3
        link(4, 2, 7);  // 4
        link(2, 5, 3);  // 5: d
    }
    static constexpr std::int32_t cStep = 10240;
    OracleGoal_t Goal(std::uint32_t link) const {
        OracleGoal_t goal;
        goal.link = link;
        goal.a = model.links[link].nodes[0];
        goal.b = model.links[link].nodes[1];
        goal.distA = goal.distB = cStep / 2;
        goal.level = 1;
        return goal;
    }
    NetworkModel_t model;
};

TEST(RouteOracle, FindsTheRouteKnownByHand) {
    std::vector<std::uint32_t> const direct{1, 2}, detour{1, 3, 4, 2};  // Nodes from the start's end.
    struct {
        char const* name;
        bool fastest;
        bool restricted;  // No way straight on from n0 over n1 to n2.
        bool oneWay;      // n1-n2 one-way towards n1.
        std::vector<std::uint32_t> const* nodes;
    } const cases[] = {
        {"fastest takes the fast detour", true, false, false, &detour},
        {"shortest takes the direct road", false, false, false, &direct},
        {"a prohibited turn makes it detour", false, true, false, &detour},
        {"a one-way road makes it detour", false, false, true, &detour},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HandMade_t net;
        if (c.restricted) {
            test::NetRestriction_t turn;
            turn.at = 1;
            turn.type = 5;  // restr_cost_4: prohibited
            turn.nodes = {0, 1, 2};
            turn.links = {0, 1};
            net.model.restrictions.push_back(turn);
        }
        if (c.oneWay) {
            net.model.links[1].oneWay = true;
            net.model.links[1].nodes = {2, 1};
        }
        OracleRules_t rules;
        rules.fastest = c.fastest;
        rules.turnCost = 0;
        RouteOracle_t const oracle(net.model, 2, rules);
        test::OracleRoute_t const route = oracle.Cheapest(net.Goal(0), net.Goal(5));
        ASSERT_TRUE(route.found);
        std::vector<std::uint32_t> nodes{route.startEnd};
        for (std::uint32_t a : route.arcs) nodes.push_back(oracle.Arcs()[a].to);
        EXPECT_EQ(nodes, *c.nodes);
        EXPECT_EQ(oracle.Price(net.Goal(0), net.Goal(5), route.arcs), route.cost);
    }
}

TEST(RouteOracle, PricesAShortRouteAsTheCostModelDoes) {
    // Start in the middle of n0-n1, destination in the middle of n1-n2: no step, one change of link at n1. Shortest
    // with category preferences of 64: the goal pieces cost their 48 m each, the change of link 2 × the metres per
    // second of the new link's class 0, (22 + 5) / 10 = 2.
    HandMade_t net;
    OracleRules_t rules;
    rules.fastest = false;
    rules.turnCost = 0;
    rules.categoryPreference[0] = rules.categoryPreference[1] = rules.categoryPreference[2] = 64;
    RouteOracle_t const oracle(net.model, 2, rules);
    test::OracleRoute_t const route = oracle.Cheapest(net.Goal(0), net.Goal(1));
    ASSERT_TRUE(route.found);
    EXPECT_TRUE(route.arcs.empty());
    EXPECT_EQ(route.cost, 48u + 2u * 2u + 48u);
    // One step further, to the middle of n2-n5 over the slow road: a step east is 10240 units of longitude, at
    // 21.8° north 9507.9 position units, stored as 37 × 256 = 9472: 88 m, as much again for the preference of 64,
    // and the changes of link onto class 0 and onto class 3 ((156 + 5) / 10 = 16 m/s).
    test::OracleRoute_t const longer = oracle.Cheapest(net.Goal(0), net.Goal(5));
    EXPECT_EQ(longer.cost, 48u + (88u + 88u + 2u * 2u) + 2u * 16u + 48u);
}

// On generated networks every route is a chain of arcs from an end of the start goal to an end of the destination
// goal, its price is its cost, and the fastest route costs no more than the route the shortest search finds.
TEST(RouteOracle, RoutesOnGeneratedNetworksAreConnectedAndPricedAlike) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 10000, .seed = 21});
    std::vector<std::uint32_t> single;  // Links of one step.
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        if (model.links[l].nodes.size() == 2) single.push_back(l);
    }
    OracleRules_t shortest;
    shortest.fastest = false;
    RouteOracle_t const fast(model, 2, {}), near(model, 2, shortest);
    std::mt19937 random(21);
    int found = 0;
    for (int pair = 0; pair < 20; ++pair) {
        auto const goal = [&] {
            std::uint32_t const l = single[random() % single.size()];
            std::optional<std::uint32_t> const arc =
                fast.ArcBetween(model.links[l].nodes[0], model.links[l].nodes[1], l);
            OracleGoal_t g;
            g.link = l;
            g.a = model.links[l].nodes[0];
            g.b = model.links[l].nodes[1];
            g.distA = fast.Arcs()[*arc].units / 3;
            g.distB = fast.Arcs()[*arc].units - g.distA;
            g.aUsable = g.bUsable = true;
            return g;
        };
        OracleGoal_t const start = goal(), destination = goal();
        for (RouteOracle_t const* oracle : {&fast, &near}) {
            test::OracleRoute_t const route = oracle->Cheapest(start, destination);
            if (!route.found) continue;
            ++found;
            EXPECT_TRUE(route.startEnd == *start.a || route.startEnd == *start.b);
            EXPECT_TRUE(route.destinationEnd == *destination.a || route.destinationEnd == *destination.b);
            std::uint32_t at = route.startEnd;
            for (std::uint32_t a : route.arcs) {
                ASSERT_EQ(oracle->Arcs()[a].from, at);
                at = oracle->Arcs()[a].to;
            }
            EXPECT_EQ(at, route.destinationEnd);
            EXPECT_EQ(oracle->Price(start, destination, route.arcs), route.cost);
        }
        test::OracleRoute_t const quickest = fast.Cheapest(start, destination);
        test::OracleRoute_t const shortestRoute = near.Cheapest(start, destination);
        if (quickest.found && shortestRoute.found) {
            std::optional<std::uint64_t> const other = fast.Price(start, destination, shortestRoute.arcs);
            if (other) {
                EXPECT_LE(quickest.cost, *other);
            }
        }
    }
    EXPECT_GT(found, 20);
}

}  // namespace
