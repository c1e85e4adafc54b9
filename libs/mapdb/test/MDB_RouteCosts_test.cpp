#include <algorithm>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MDB_TestRoute.h"
#include "bits/MDB_FixedPoint.h"
#include "route/MDB_RouteCosts.h"

namespace {

using test::Adjacency;
using test::CostArea_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;

TEST(RouteCost, StraightLineEstimate) {
    CostArea_t area;
    area.route.cos_scale = 1 << 30;  // A half.
    struct {
        scposn_type a, b;
        std::uint32_t metres;
    } const cases[] = {
        {{1000, 2000}, {1000, 2000}, 0},
        {{0, 0}, {1 << 30, 0}, 10019149},  // A quarter of 40076594 m, rounded.
        // dlat 1e6, dlon 4e6 / 2: m/2 + 7M/8 = 2.25e6 units.
        {{0, 0}, {1000000, 4000000}, 20995},
        {{1000000, 4000000}, {0, 0}, 20995},
        // A pure east-west difference of 2e6 scaled by a half: M alone, 1e6 units.
        {{0, 0}, {0, 2000000}, 9331},
        // Across the 180° meridian the short way: 32 units.
        {{0, 0x7FFFFFF0}, {0, static_cast<std::int32_t>(0x80000010)}, 0},
        {{0, 0x7FFFFFF0}, {1000000, static_cast<std::int32_t>(0x80000010)}, 9331},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(RTE_est_distance_cost(&area.route, &c.a, &c.b), c.metres) << c.b.lat << " " << c.b.lon;
    }
}

TEST(RouteCost, DistanceToTime) {
    CostArea_t area;
    struct {
        std::uint32_t metres;
        std::uint8_t speedClass, bonus, mph, configured;
        std::uint32_t seconds;
    } const cases[] = {
        {1000, 7, 6, 0, 0, 27},     // ((1000 × (10240 / 361)) >> 9 + 1) >> 1
        {1000, 7, 0, 0, 0, 27},     // 130 km/h is 361 too.
        {1000, 7, 6, 1, 0, 27},     // 357
        {1000, 3, 2, 1, 0, 56},     // 40 mph: 178
        {1000, 2, 3, 0, 0, 79},     // 45 km/h: 125
        {1000, 0, 0, 0, 0, 10000},  // Speed 0 counts as 1.
        {1000, 2, 7, 0, 0, 90},     // The configured 111: 10240 / 111 = 92.
        {1000, 2, 0, 0, 1, 90},     // cfg_spds_only
        {1000, 9, 7, 0, 0, 1},      // No configured speed: 1 per 1024 m.
        {0xFFFFFFFF, 0, 0, 0, 0, RTE_cost_max},
    };
    for (auto const& c : cases) {
        area.cfg.cfg_spds_only = c.configured;
        EXPECT_EQ(RTE_spd_dist_to_time_cost(&area.route, c.metres, c.speedClass, c.bonus, c.mph), c.seconds)
            << int{c.speedClass} << " " << int{c.bonus};
    }
}

// The class values and traffic crossings of the turn table, for each traffic side.
struct TurnRow_t {
    std::uint8_t first, last;
    std::uint8_t minor, major;
    bool crosses, uTurn;
};
constexpr TurnRow_t cRightHand[] = {
    {33, 48, 1, 1, false, false},  {49, 80, 2, 2, false, false},    {81, 96, 2, 4, false, false},
    {97, 111, 4, 8, false, false}, {112, 144, 20, 20, false, true}, {145, 159, 6, 10, true, false},
    {160, 175, 4, 8, true, false}, {176, 207, 4, 4, true, false},   {208, 223, 2, 2, true, false},
};
constexpr TurnRow_t cLeftHand[] = {
    {33, 48, 2, 2, true, false},    {49, 80, 4, 4, true, false},     {81, 96, 4, 6, true, false},
    {97, 111, 6, 10, true, false},  {112, 144, 20, 20, false, true}, {145, 159, 4, 8, false, false},
    {160, 175, 2, 4, false, false}, {176, 207, 2, 2, false, false},  {208, 223, 1, 1, false, false},
};

MDB_rte_nod_wa_type View(bool leftHand, std::uint32_t mapId = 0x100) {
    MDB_rte_nod_wa_type view;
    view.nod.values.header[30] = leftHand ? 1 : 0;  // Network flags (29-32) bit 8.
    view.values.map_id = mapId;
    return view;
}

TEST(RouteCost, TurnTableOnBothTrafficSides) {
    CostArea_t area;
    for (bool const leftHand : {false, true}) {
        MDB_rte_nod_wa_type const view = View(leftHand);
        for (TurnRow_t const& row : leftHand ? cLeftHand : cRightHand) {
            for (std::uint8_t const angle : {row.first, row.last}) {
                SCOPED_TRACE(testing::Message() << "left " << leftHand << " angle " << int{angle});
                std::uint8_t const in = 10;
                auto const out = static_cast<std::uint8_t>(in + angle);
                std::uint8_t uTurn = 7;
                // The bare class value: a minor turn joins two class-0 roads of mean speed class 2 or less.
                area.cfg.turn_cost = 0;
                EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 2, 3, 0, 0, in, out, 0, 0, 0, 0, 0, &uTurn), row.minor);
                EXPECT_EQ(uTurn, row.uTurn);
                EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 3, 3, 0, 0, in, out, 0, 0, 0, 0, 0, &uTurn), row.major);
                EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 2, 2, 1, 0, in, out, 0, 0, 0, 0, 0, nullptr),
                          row.major);
                // Backward the angle is negated.
                auto const mirrored = static_cast<std::uint8_t>(in - angle);
                EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 3, 3, 0, 0, in, mirrored, 0, 0, 0, 0, 1, &uTurn),
                          row.major);
                // A crossing turn from a one-way link costs three quarters: 4 × (4 × k) on roads of class 1.
                area.cfg.turn_cost = 4;
                std::uint32_t const plain = 16u * row.major;
                EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 4, 4, 1, 1, in, out, 1, 0, 0, 0, 0, nullptr),
                          row.crosses ? plain * 3 / 4 : plain);
                EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 4, 4, 1, 1, in, out, 0, 0, 0, 0, 0, nullptr), plain);
            }
        }
        // Within 32 units of straight on, nothing.
        area.cfg.turn_cost = 0;
        for (int const angle : {0, 1, 32, 224, 255}) {
            std::uint8_t uTurn = 7;
            auto const out = static_cast<std::uint8_t>(100 + angle);
            EXPECT_EQ(RTE_get_turn_cost(&area.route, &view, 3, 3, 1, 1, 100, out, 0, 0, 0, 0, 0, &uTurn), 0u);
            EXPECT_EQ(uTurn, 0);
        }
    }
}

TEST(RouteCost, TurnCostSteps) {
    MDB_rte_nod_wa_type const right = View(false), left = View(true), basemap = View(false, 0x200);
    MDB_work_area_tag_type basemapArea;
    basemapArea.values.map_id = 0x200;
    // A right turn of 64 units between class-1 roads of speed class 4: k = 2, c = 3 × (4 × 2) = 24.
    struct {
        char const* name;
        MDB_rte_nod_wa_type const* view;
        std::uint8_t vehicle = 0, fastest = 1, speedIn = 4, speedOut = 4, roadIn = 1, roadOut = 1;
        std::uint8_t oneWayIn = 0, roundIn = 0, roundOut = 0;
        std::uint32_t turnCost = 3;
        std::uint32_t expected;
    } const cases[] = {
        {.name = "plain", .view = &right, .expected = 24},
        {.name = "truck", .view = &right, .vehicle = 6, .expected = 96},
        {.name = "no turn costs for class 4", .view = &right, .vehicle = 4, .expected = 0},
        {.name = "crossing from a one-way", .view = &left, .oneWayIn = 1, .expected = 36},  // 3 × 4 × 4 × 3/4
        {.name = "onto a roundabout", .view = &right, .roundOut = 1, .expected = 12},
        {.name = "on the roundabout", .view = &right, .roundIn = 1, .roundOut = 1, .expected = 0},
        {.name = "in the basemap", .view = &basemap, .expected = 18},                          // (3 × 24 + 3) >> 2
        {.name = "major roads in the basemap", .view = &basemap, .roadIn = 4, .expected = 6},  // (24 + 3) >> 2
        {.name = "off a class-0 road", .view = &right, .roadIn = 0, .expected = 18},
        // Shortest: × 20 m/s of class 4, then a quarter off a class-0 road.
        {.name = "shortest off a class-0 road", .view = &right, .fastest = 0, .roadIn = 0, .expected = 120},
        // A minor crossing turn: c = 0 becomes 1.
        {.name = "at least 1",
         .view = &left,
         .speedIn = 0,
         .speedOut = 0,
         .roadIn = 0,
         .roadOut = 0,
         .turnCost = 1,
         .expected = 1},
        {.name = "saturates",
         .view = &right,
         .fastest = 0,
         .speedIn = 7,
         .speedOut = 7,
         .turnCost = 0xFFFFFFFF,
         .expected = RTE_cost_max},
    };
    for (auto const& c : cases) {
        CostArea_t area;
        area.route.bmap_wa = &basemapArea;
        area.cfg.vehicle = c.vehicle;
        area.cfg.fastest = c.fastest;
        area.cfg.turn_cost = c.turnCost;
        EXPECT_EQ(RTE_get_turn_cost(&area.route, c.view, c.speedIn, c.speedOut, c.roadIn, c.roadOut, 0, 64, c.oneWayIn,
                                    0, c.roundIn, c.roundOut, 0, nullptr),
                  c.expected)
            << c.name;
    }
}

TEST(RouteCost, NodeTraversal) {
    constexpr std::uint32_t cOneWay = MDB_ADJ_ONEWAY_ALONG;
    struct {
        char const* name;
        std::vector<MDB_adj_node_info_type> records;
        std::uint8_t in, out, speedOut, roadOut, backward, minClass, fastest;
        std::uint32_t expected;
    } const cases[] = {
        // One crossing road of class 3, road class 2: u = 3 × 5, halved for a single road.
        {"one crossing road",
         {Adjacency(128, 3, 2), Adjacency(0, 3, 2), Adjacency(64, 3, 2), Adjacency(192, 1, 0)},
         0,
         0,
         3,
         2,
         0,
         2,
         1,
         8},
        {"crossing roads below trav_min_cls", {Adjacency(64, 1, 3), Adjacency(192, 1, 3)}, 0, 0, 3, 2, 0, 2, 1, 0},
        // r = 5, o = 3: 25 + 5 for the slower class out, + 5 × 3 for the lower road class; halved when all are
        // one-way.
        {"two one-way roads", {Adjacency(64, 4, 1, cOneWay), Adjacency(192, 5, 3, cOneWay)}, 0, 0, 4, 1, 0, 2, 1, 23},
        {"a two-way road among them", {Adjacency(64, 4, 1, cOneWay), Adjacency(192, 5, 3)}, 0, 0, 4, 1, 0, 2, 1, 45},
        // Faster and higher out: 5 × 2 − 5 − 5 × 2, not below 0.
        {"faster out", {Adjacency(64, 2, 0), Adjacency(192, 2, 0)}, 0, 0, 3, 2, 0, 2, 1, 0},
        // Minor everything: 2 × 5 = 10, halved once.
        {"minor roads", {Adjacency(64, 2, 0), Adjacency(192, 2, 0)}, 0, 0, 2, 0, 0, 2, 1, 5},
        // Out at 64: the road at 128 crosses the out-bearing, not the in-bearing.
        {"forward", {Adjacency(128, 3, 2)}, 0, 64, 3, 2, 0, 2, 1, 8},
        // Backward the bearings are 192 and 128: the same road is the out-bearing itself.
        {"backward", {Adjacency(128, 3, 2)}, 0, 64, 3, 2, 1, 2, 1, 0},
        // trav_min_cls 0 counts a class-0 road: r = 0, so u = 5 × 2 for the road class, × 2 m/s of class 0, halved.
        {"trav_min_cls 0", {Adjacency(64, 0, 1)}, 0, 0, 0, 0, 0, 0, 0, 10},
    };
    for (auto const& c : cases) {
        CostArea_t area;
        area.cfg.trav_min_cls = c.minClass;
        area.cfg.fastest = c.fastest;
        EXPECT_EQ(
            rte_get_node_traversal_cost(&area.route, c.records.data(), static_cast<std::uint8_t>(c.records.size()),
                                        c.in, c.out, c.speedOut, c.roadOut, c.backward),
            c.expected)
            << c.name;
    }
}

TEST(RouteCost, TrackDistance) {
    CostArea_t area;
    scposn_type const track[] = {{0, 0}, {2000000, 0}, {2000000, 2000000}};
    scposn_type const position{1000000, 1000000};
    area.cfg.trk_first = &track[0];
    area.cfg.trk_last = &track[0];  // One point: no segment.
    EXPECT_EQ(rte_get_trk_cost(&area.route, &position), 0u);
    area.cfg.trk_last = &track[1];
    EXPECT_EQ(rte_get_trk_cost(&area.route, &position), 9331u);  // 1e6 units to the first segment.
    scposn_type const near{1500000, 1000000};
    area.cfg.trk_last = &track[2];
    EXPECT_EQ(rte_get_trk_cost(&area.route, &near), 4666u);  // 5e5 units to the second.
}

TEST(RouteCost, SegmentAgainstBox) {
    MDB_bbox_type_tag const box{20, 30, 10, 10};  // north, east, south, west
    struct {
        scposn_type a, b;
        std::uint8_t crosses, inside;
    } const cases[] = {
        {{15, 20}, {50, 50}, 1, 1},  // One end inside.
        {{0, 0}, {30, 40}, 1, 0},    // Through.
        {{0, 0}, {5, 40}, 0, 0},     // South of it.
        {{25, 5}, {15, 5}, 0, 0},    // West of it.
        {{30, 0}, {0, 30}, 1, 0},    // In at the north-west corner, out across the south edge.
        {{21, 11}, {19, 9}, 1, 0},   // Touching the north-west corner alone.
        {{21, 10}, {19, 8}, 0, 0},   // Just beside it.
    };
    for (auto const& c : cases) {
        std::uint8_t inside = 7;
        EXPECT_EQ(does_seg_cross_box(&c.a, &c.b, &box, &inside), c.crosses) << c.a.lat << "," << c.a.lon;
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(does_seg_cross_box(&c.b, &c.a, &box, nullptr), c.crosses);
    }
    // Against the brute-force test, on a grid small enough to hit edges and corners.
    std::mt19937 random(25);
    auto const coordinate = [&] { return static_cast<std::int32_t>(random() % 24) * 1000; };
    int crossing = 0;
    for (int i = 0; i < 20000; ++i) {
        std::int32_t const lat1 = coordinate(), lat2 = coordinate(), lon1 = coordinate(), lon2 = coordinate();
        MDB_bbox_type_tag const b{std::max(lat1, lat2), std::max(lon1, lon2), std::min(lat1, lat2),
                                  std::min(lon1, lon2)};
        scposn_type const p{coordinate(), coordinate()}, q{coordinate(), coordinate()};
        bool const expected = test::SegmentMeetsBox(p, q, b);
        crossing += expected;
        ASSERT_EQ(does_seg_cross_box(&p, &q, &b, nullptr), expected)
            << p.lat << "," << p.lon << " " << q.lat << "," << q.lon << " in " << b.south << "-" << b.north << " "
            << b.west << "-" << b.east;
    }
    EXPECT_GT(crossing, 2000);
}

// The segment-point indices of the model's nodes along its links, in both formats: the link through a further
// routing node has its nodes at 0, 1 and 2.
TEST(RouteCost, NodeIndicesAlongALink) {
    test::NetworkModel_t const model = test::SmallNetwork();
    constexpr std::uint32_t cLoop = 5;  // n1, n6, n7.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoutedNetwork_t map(model, format);
        ASSERT_EQ(map.status, 0);
        MDB_rte_nod_wa_type view;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0), 0);
        CostArea_t area;
        MDB_work_area_tag_type linkArea;
        area.route.lnk_wa = &linkArea;  // No spare work area.
        std::uint32_t const link = map.net.linkIds[cLoop];
        auto const id = [&](std::uint32_t n) { return map.nod.layout.nodeIds[n]; };
        struct {
            std::uint32_t a, b;
            std::uint16_t indexA, indexB;
        } const cases[] = {
            {id(6), id(7), 1, 2},           {id(7), id(1), 2, 0},
            {cNone, cNone, 0xFFFF, 0xFFFF}, {id(1), cNone, 0, 1},  // d = 0: the unknown one is 1.
            {cNone, id(7), 1, 3},  // d = 2: the unknown one d − 1, the known one d + 1.
            {id(6), cNone, 2, 0},
        };
        for (auto const& c : cases) {
            std::uint16_t a = 7, b = 7;
            EXPECT_EQ(get_node_indices(&area.route, &view, link, c.a, c.b, &a, &b), 0);
            EXPECT_EQ(a, c.indexA);
            EXPECT_EQ(b, c.indexB);
        }
        std::uint16_t a = 7, b = 7;
        EXPECT_EQ(get_node_indices(&area.route, &view, link, id(3), cNone, &a, &b), 3);  // Not on the link.
        EXPECT_EQ(linkArea.values.map_id, view.values.map_id);
        MDB_close(&linkArea);
        MDB_close_rte_nod_work_area(&view);
    }
}

}  // namespace

namespace {

// A road east through n0 to n3 on level 2, with continuation records from n0 and n3 over the lower-level nodes n1
// and n2, where roads cross: two at n1 (class 3, road class 2) and one at n2 (class 4, road class 1). Format 1 only:
// the format-2 writer gives an inner node of a four-node link a reverse record to the link's first node that no
// forward record matches.
test::NetworkModel_t SuperjumpNetwork() {
    constexpr std::int32_t cLat = 0x0F8000 * 256, cLon = 0x078000 * 256, cStep = 256 * 64;
    test::NetworkModel_t model;
    auto const node = [&](std::int32_t x, std::int32_t y, std::uint8_t classBits) {
        model.nodes.push_back({{cLat + y * cStep, cLon + x * cStep}, classBits, 0, std::nullopt});
    };
    node(0, 0, 2);   // n0
    node(10, 0, 0);  // n1
    node(20, 0, 0);  // n2
    node(30, 0, 2);  // n3
    node(10, -10, 0);
    node(10, 10, 0);
    node(20, 10, 0);
    auto const link = [&](std::vector<std::uint32_t> nodes, std::uint8_t speed, std::uint8_t road, std::uint8_t level) {
        test::NetLink_t l;
        l.nodes = std::move(nodes);
        l.name = "ROAD";
        l.speedClass = speed;
        l.roadClass = road;
        l.level = level;
        model.links.push_back(l);
    };
    link({0, 1, 2, 3}, 5, 3, 2);
    link({4, 1}, 3, 2, 0);
    link({1, 5}, 3, 2, 0);
    link({2, 6}, 4, 1, 0);
    return model;
}

TEST(RouteCost, SuperjumpTraversal) {
    test::NetworkModel_t const model = SuperjumpNetwork();
    test::WrittenNod_t const written = test::WriteNod(model, {.format = 1});
    test::NodView_t nod(written.bytes);
    ASSERT_EQ(nod.status, 0);
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = written.layout.nodeIds[0];
    ASSERT_EQ(MDB_get_node_info(&nod.view, &block, &node), 0);
    MDB_adj_node_info_type records[30];
    std::uint8_t count = 0;
    ASSERT_EQ(MDB_get_node_adj_list(&nod.view, node.node_id, records, 30, &count, nullptr, nullptr, 1), 0);
    MDB_adj_node_info_type const* superjump =
        std::find_if(records, records + count, [](auto const& r) { return (r.adj_flags & MDB_ADJ_CONTINUATION) != 0; });
    ASSERT_NE(superjump, records + count);
    ASSERT_EQ(superjump->adj_node, written.layout.nodeIds[3]);
    CostArea_t area;
    area.route.fwd.lyr = 2;
    // At n1: u = 3 × 5 − 5 for the faster class out − 5 for the higher road class = 5; at n2 one road:
    // 4 × 5 − 5 − 2 × 5 = 5, halved to 3.
    EXPECT_EQ(rte_get_superjump_traversal_cost(&nod.view, &area.route, &node, &block, superjump, 0), 8u);
    // On level 2 the path has no lower nodes.
    area.cfg.sj_lyr_drop = 0;
    EXPECT_EQ(rte_get_superjump_traversal_cost(&nod.view, &area.route, &node, &block, superjump, 0), 0u);
}

}  // namespace
