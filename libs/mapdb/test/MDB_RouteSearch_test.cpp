#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MDB_TestRoute.h"
#include "Test_NetworkGenerator.h"
#include "guidance/MDB_FindRoute.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RouteBuild.h"
#include "route/MDB_RouteLists.h"

namespace {

using test::NetworkModel_t;
using test::Point_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;
constexpr std::int32_t cKm = 107170;  // Semicircles in a kilometre, near the equator.

// A map of the model with its routing view, and goals snapped onto it.
struct Routed_t {
    Routed_t(NetworkModel_t const& model, int format, test::NodOptions_t const& options = {})
        : m(model, format, {}, options) {
        status = m.status;
        if (status == 0) status = MDB_open_rte_nod_work_area(&m.wa, &view, 0, 0);
    }
    ~Routed_t() { MDB_close_rte_nod_work_area(&view); }

    // The goal at the middle of model link `l`, between its points `k` and `k + 1`.
    MDB_rte_goal_type Goal(NetworkModel_t const& model, std::size_t l, std::size_t k = 0, double t = 0.5) {
        std::vector<Point_t> const points = model.links[l].Points(model.nodes);
        MDB_rte_start_info_type start;
        start.posn = {static_cast<std::int32_t>(points[k].lat + t * (points[k + 1].lat - points[k].lat)),
                      static_cast<std::int32_t>(points[k].lon + t * (points[k + 1].lon - points[k].lon))};
        start.radius = 50;
        MDB_uline_type line;
        MDB_nrst_linfo_type nearest;
        MDB_rte_goal_type goal;
        EXPECT_EQ(MDB_get_nrst_nodes(&m.wa, &start, &line, 257, &nearest, &goal), 0);
        EXPECT_EQ(goal.lnk_ofs, m.net.linkIds[l]);
        return goal;
    }

    std::uint32_t Node(std::uint32_t modelNode) const { return m.nod.layout.nodeIds[modelNode]; }

    test::RoutedNetwork_t m;
    MDB_rte_nod_wa_type view;
    int status = -1;
};

// The route in a buffer of its own.
struct Found_t {
    int status = -1;
    std::vector<std::uint64_t> storage;
    MDB_rte_type const* route = nullptr;
    MDB_rte_stats_type stats;

    std::vector<std::uint32_t> Nodes() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) out.push_back(MDB_rte_lnk_node(&route->links[i]));
        return out;
    }
};

Found_t Find(Routed_t& r, MDB_rte_goal_type start, MDB_rte_goal_type destination, MDB_rte_cfg_type const* cfg,
             std::size_t bytes = 1 << 20) {
    Found_t found;
    found.storage.resize(bytes / 8);
    found.status = MDB_find_route(&r.view, &start, &r.view, &destination, nullptr, found.storage.data(),
                                  static_cast<std::uint32_t>(bytes), cfg, &found.stats, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    found.route = reinterpret_cast<MDB_rte_type const*>(found.storage.data());
    return found;
}

// The point `x` km east and `y` km north of a corner inside the default map box, on the map's 24-bit grid.
Point_t At(double x, double y) {
    std::int32_t const lat = 0x0F800000, lon = 0x07800000;
    double const cosine = std::cos(lat * std::numbers::pi / 2147483648.0);
    auto const grid = [](double v) { return static_cast<std::int32_t>(v / 256) * 256; };
    return Point_t{lat + grid(y * cKm), lon + grid(x * cKm / cosine)};
}

// Two ways from a start link to a destination link: straight on, 1 km on a slow road, or round three sides of a
// rectangle, 2 km on a fast one.
//
//      3 ---- 4
//      |      |
//  0 - 1 ---- 2 - 5
NetworkModel_t TwoWays() {
    NetworkModel_t model;
    for (Point_t p : {At(0, 0), At(0.4, 0), At(1.4, 0), At(0.4, 0.5), At(1.4, 0.5), At(1.8, 0)})
        model.nodes.push_back({p});
    auto const link = [&](std::uint32_t a, std::uint32_t b, std::uint8_t speed) {
        test::NetLink_t l;
        l.nodes = {a, b};
        l.name = "ROAD";
        l.speedClass = speed;
        model.links.push_back(l);
    };
    link(0, 1, 3);  // 0: the start link
    link(1, 2, 1);  // 1: slow and short
    link(1, 3, 7);  // 2-4: fast and long
    link(3, 4, 7);
    link(4, 2, 7);
    link(2, 5, 3);  // 5: the destination link
    return model;
}

TEST(RouteSearch, FastestTakesTheFastWayRoundAndShortestTheShortOne) {
    NetworkModel_t const model = TwoWays();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Routed_t r(model, format);
        ASSERT_EQ(r.status, 0);
        MDB_rte_goal_type const start = r.Goal(model, 0), destination = r.Goal(model, 5);
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.turn_cost = 0;
        cfg.trav_cost = 0;
        Found_t const fastest = Find(r, start, destination, &cfg);
        ASSERT_EQ(fastest.status, 0);
        EXPECT_EQ(fastest.Nodes(), (std::vector<std::uint32_t>{r.Node(1), r.Node(3), r.Node(4), r.Node(2)}));
        // 200 m to node 1, 500 + 1000 + 500 m round, 200 m from node 2: a metre of rounding for each piece.
        EXPECT_NEAR(fastest.route->dist, 2400, 5);
        EXPECT_NEAR(fastest.route->start_dist, 200, 1);
        EXPECT_EQ(static_cast<void const*>(fastest.route), static_cast<void const*>(fastest.storage.data()));
        auto const* links = reinterpret_cast<unsigned char const*>(fastest.route->links);
        auto const* begin = reinterpret_cast<unsigned char const*>(fastest.storage.data());
        EXPECT_GT(links, begin);
        EXPECT_LT(links, begin + 4096);
        std::uint32_t sum = fastest.route->start_dist;
        for (std::uint32_t i = 0; i < fastest.route->lnk_cnt; ++i) sum += fastest.route->links[i].lnk_len;
        EXPECT_EQ(sum, fastest.route->dist);
        // Each record's time from its length at seconds per metre × 1024 of class 7 (35.7 m/s): 10240 / 357.
        for (std::uint32_t i = 0; i + 1 < fastest.route->lnk_cnt; ++i) {
            MDB_rte_link_type const& record = fastest.route->links[i];
            EXPECT_EQ(record.lnk_time, (28 * record.lnk_len + 512) >> 10) << i;
            EXPECT_EQ(record.lnk_spd_cls, 0u);
        }

        // The statistics: one map, the solutions, both heaps' use.
        EXPECT_EQ(fastest.stats.map_cnt, 1u);
        EXPECT_GE(fastest.stats.sol_cnt, 1u);
        EXPECT_LT(fastest.stats.sol_idx, fastest.stats.sol_cnt);
        EXPECT_GT(fastest.stats.open_peak, 0u);
        EXPECT_EQ(fastest.stats.open_peak_bytes, fastest.stats.open_peak * sizeof(RTE_olist_entry_type));
        EXPECT_GT(fastest.stats.closed_used, 0u);
        EXPECT_GT(fastest.stats.table_bytes, sizeof(RTE_wa_type));
        EXPECT_GT(fastest.stats.blk_hits + fastest.stats.blk_misses, 0u);

        cfg.fastest = 0;
        Found_t const shortest = Find(r, start, destination, &cfg);
        ASSERT_EQ(shortest.status, 0);
        EXPECT_EQ(shortest.Nodes(), (std::vector<std::uint32_t>{r.Node(1), r.Node(2)}));
        EXPECT_NEAR(shortest.route->dist, 1400, 3);
    }
}

}  // namespace

namespace {

// The first record's turn takes the start goal's level from its own bits, not from the class byte above them: a
// level-0 road gets the lower turn cost of a minor road, a higher level does not.
TEST(RouteSearch, TheFirstTurnTakesTheStartGoalsLevel) {
    NetworkModel_t const model = TwoWays();
    Routed_t r(model, 1);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type const start = r.Goal(model, 0), destination = r.Goal(model, 5);
    // The class byte of a speed class 3 sets bits 12 and 13; the level bits are clear.
    ASSERT_EQ((start.flags >> MDB_GOAL_LEVEL_SHIFT) & 7u, 0u);
    ASSERT_NE((start.flags >> 11) & 7u, 0u);
    MDB_rte_goal_type raised = start;
    raised.flags |= std::uint32_t{3} << MDB_GOAL_LEVEL_SHIFT;
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.trav_cost = 0;
    Found_t const low = Find(r, start, destination, &cfg), high = Find(r, raised, destination, &cfg);
    ASSERT_EQ(low.status, 0);
    ASSERT_EQ(high.status, 0);
    std::vector<std::uint32_t> const round{r.Node(1), r.Node(3), r.Node(4), r.Node(2)};
    EXPECT_EQ(low.Nodes(), round);
    EXPECT_EQ(high.Nodes(), round);
    EXPECT_EQ(low.route->dist, high.route->dist);
    // From a level-0 road the left turn at node 1 costs three quarters of what it costs from a level-3 road.
    EXPECT_GT(high.route->time, low.route->time);
    EXPECT_EQ(high.route->links[1].lnk_time, low.route->links[1].lnk_time);
}

// Goals whose middle latitude is a pole: the cosine scale is 0 there and counts as the least positive value.
TEST(RouteSearch, GoalsAtAPoleStillRoute) {
    NetworkModel_t const model = TwoWays();
    Routed_t r(model, 1);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type start = r.Goal(model, 0), destination = r.Goal(model, 5);
    for (std::int32_t lat : {0x40000000, -0x40000000}) {
        SCOPED_TRACE(lat);
        start.posn.lat = destination.posn.lat = lat;
        Found_t const found = Find(r, start, destination, nullptr);
        ASSERT_EQ(found.status, 0);
        EXPECT_EQ(found.Nodes(), (std::vector<std::uint32_t>{r.Node(1), r.Node(3), r.Node(4), r.Node(2)}));
        EXPECT_NEAR(found.route->dist, 2400, 5);
    }
}

// Two mirror-image ways of equal cost from a start link in the south to a destination link in the north.
//
//  3 - 2 - 6
//  |   |   |     5 above 2 and 0 below 1; the middle link 1 - 2 is absent.
//  4 - 1 - 7
NetworkModel_t Mirrored() {
    NetworkModel_t model;
    for (Point_t p :
         {At(0, 0), At(0, 0.4), At(0, 1.4), At(-0.5, 1.4), At(-0.5, 0.4), At(0, 1.8), At(0.5, 1.4), At(0.5, 0.4)}) {
        model.nodes.push_back({p});
    }
    for (auto [a, b] : {std::pair{0u, 1u}, {1u, 4u}, {4u, 3u}, {3u, 2u}, {1u, 7u}, {7u, 6u}, {6u, 2u}, {2u, 5u}}) {
        test::NetLink_t l;
        l.nodes = {a, b};
        l.name = "ROAD";
        model.links.push_back(l);
    }
    return model;
}

TEST(RouteSearch, EqualSolutionsGoToTheLowerIndex) {
    NetworkModel_t const model = Mirrored();
    Routed_t r(model, 1);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type const start = r.Goal(model, 0), destination = r.Goal(model, 7);
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.turn_cost = 0;  // The turn table is not symmetric.
    cfg.trav_cost = 0;
    Found_t const found = Find(r, start, destination, &cfg);
    ASSERT_EQ(found.status, 0);
    ASSERT_GE(found.stats.sol_cnt, 2u);
    EXPECT_EQ(found.stats.sol_idx, 0u);
    std::vector<std::uint32_t> const nodes = found.Nodes();
    EXPECT_TRUE(nodes == (std::vector<std::uint32_t>{r.Node(1), r.Node(4), r.Node(3), r.Node(2)}) ||
                nodes == (std::vector<std::uint32_t>{r.Node(1), r.Node(7), r.Node(6), r.Node(2)}));
}

}  // namespace

namespace {

std::uint32_t DirectTime(std::uint32_t metres, std::uint16_t speed) {
    return (((metres * (10240u / speed)) >> 9) + 1) >> 1;
}

TEST(RouteSearch, ArgumentsAndConfigurationsAreChecked) {
    NetworkModel_t const model = TwoWays();
    Routed_t r(model, 1);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type start = r.Goal(model, 0), destination = r.Goal(model, 5);
    std::vector<std::uint64_t> buffer(1 << 17);
    auto const find = [&](MDB_rte_nod_wa_type* a, MDB_rte_goal_type* s, MDB_rte_goal_type* d, void* b,
                          std::uint32_t length, MDB_rte_cfg_type const* cfg) {
        return MDB_find_route(a, s, &r.view, d, nullptr, b, length, cfg, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    std::uint32_t const bytes = static_cast<std::uint32_t>(buffer.size() * 8);
    EXPECT_EQ(find(nullptr, &start, &destination, buffer.data(), bytes, nullptr), 1);
    EXPECT_EQ(find(&r.view, nullptr, &destination, buffer.data(), bytes, nullptr), 1);
    EXPECT_EQ(find(&r.view, &start, nullptr, buffer.data(), bytes, nullptr), 1);
    EXPECT_EQ(find(&r.view, &start, &destination, nullptr, bytes, nullptr), 1);
    MDB_rte_goal_type nowhere = destination;
    nowhere.node_a = nowhere.node_b = cNone;
    EXPECT_EQ(find(&r.view, &start, &nowhere, buffer.data(), bytes, nullptr), 3);
    EXPECT_EQ(find(&r.view, &start, &destination, buffer.data(), sizeof(RTE_wa_type) - 1, nullptr), 2);
    EXPECT_EQ(find(&r.view, &start, &destination, buffer.data(), bytes, nullptr), 0);

    date_type const badDate{2024, 13, 1};
    time_type const badTime{24, 0, 0};
    date_type const goodDate{2024, 2, 29};
    time_type const goodTime{23, 59, 59};
    struct {
        char const* what;
        void (*edit)(MDB_rte_cfg_type&);
        int status;
    } const cases[] = {
        {"max_lyr 6", [](MDB_rte_cfg_type& c) { c.max_lyr = 6; }, 1},
        {"max_lyr 5", [](MDB_rte_cfg_type& c) { c.max_lyr = 5; }, 0},
        {"hash_bits 9", [](MDB_rte_cfg_type& c) { c.hash_bits = 9; }, 1},
        {"auto_close_max 0", [](MDB_rte_cfg_type& c) { c.auto_close_max = 0; }, 1},
        {"est_spd 0", [](MDB_rte_cfg_type& c) { c.est_spd = 0; }, 1},
        {"lyr_cfg 5", [](MDB_rte_cfg_type& c) { c.lyr_cfg = 5; }, 1},
        {"lyr_cfg 4", [](MDB_rte_cfg_type& c) { c.lyr_cfg = 4; }, 0},
        {"vehicle 10", [](MDB_rte_cfg_type& c) { c.vehicle = 10; }, 1},
        {"heap_share 101", [](MDB_rte_cfg_type& c) { c.heap_share = 101; }, 1},
        {"node_shift 32", [](MDB_rte_cfg_type& c) { c.node_shift = 32; }, 1},
        {"keys up to all ones", [](MDB_rte_cfg_type& c) { c.node_shift = 26, c.max_maps = 64; }, 1},
        {"keys below all ones", [](MDB_rte_cfg_type& c) { c.node_shift = 26, c.max_maps = 63; }, 0},
    };
    for (auto const& c : cases) {
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        c.edit(cfg);
        EXPECT_EQ(find(&r.view, &start, &destination, buffer.data(), bytes, &cfg), c.status) << c.what;
    }
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.depart_date = &badDate;
    EXPECT_EQ(find(&r.view, &start, &destination, buffer.data(), bytes, &cfg), 1);
    cfg.depart_date = &goodDate;
    cfg.depart_time = &badTime;
    EXPECT_EQ(find(&r.view, &start, &destination, buffer.data(), bytes, &cfg), 1);
    cfg.depart_time = &goodTime;
    EXPECT_EQ(find(&r.view, &start, &destination, buffer.data(), bytes, &cfg), 0);
}

// One link of 1 km between two others, so that its end nodes have two records each.
NetworkModel_t Line() {
    NetworkModel_t model = TwoWays();
    model.links = {model.links[0], model.links[1], model.links[5]};  // 0 - 1 - 2 - 5
    return model;
}

TEST(RouteSearch, RoutesOnOneLink) {
    NetworkModel_t const model = Line();
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Routed_t r(model, format);
        ASSERT_EQ(r.status, 0);
        MDB_rte_goal_type const near = r.Goal(model, 1, 0, 0.3), far = r.Goal(model, 1, 0, 0.7);
        std::uint32_t const both = MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE;
        struct {
            char const* what;
            bool reversed;       // From the far point to the near one.
            std::uint32_t s, d;  // Usable ends of start and destination.
            bool oneWay;
            int records;         // -1: a route found by the search.
            std::uint32_t node;  // Model node of the record.
        } const cases[] = {
            {"onwards, both ways open", false, both, both, false, 0, 0},
            {"backwards, both ways open", true, both, both, false, 0, 0},
            {"onwards on a one-way link", false, MDB_GOAL_B_USABLE, MDB_GOAL_A_USABLE, true, 0, 0},
            {"back through the end at B", true, MDB_GOAL_B_USABLE, MDB_GOAL_B_USABLE, false, 1, 2},
            {"on through the end at A", false, MDB_GOAL_A_USABLE, MDB_GOAL_A_USABLE, false, 1, 1},
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.what);
            MDB_rte_goal_type s = c.reversed ? far : near, d = c.reversed ? near : far;
            s.flags = (s.flags & ~both) | c.s | (c.oneWay ? std::uint32_t{MDB_GOAL_ONEWAY} : 0u);
            d.flags = (d.flags & ~both) | c.d | (c.oneWay ? std::uint32_t{MDB_GOAL_ONEWAY} : 0u);
            Found_t const found = Find(r, s, d, nullptr);
            ASSERT_EQ(found.status, 0);
            ASSERT_EQ(found.route->lnk_cnt, static_cast<std::uint32_t>(c.records));
            EXPECT_EQ(found.route->jmp_recs, nullptr);
            if (c.records == 0) {
                std::uint32_t const units = c.reversed ? d.dist_b - s.dist_b : d.dist_a - s.dist_a;
                std::uint32_t const metres = units / 107;
                EXPECT_NEAR(metres, 400, 3);
                EXPECT_EQ(found.route->dist, metres);
                EXPECT_EQ(found.route->start_dist, metres);
                EXPECT_EQ(found.route->time, DirectTime(metres, 58));  // The link's speed class 1.
                EXPECT_EQ(found.route->cost, found.route->time);
            } else {
                bool const atA = c.d == MDB_GOAL_A_USABLE;
                std::uint32_t const toNode = (atA ? s.dist_a : s.dist_b) / 107,
                                    fromNode = (atA ? d.dist_a : d.dist_b) / 107;
                MDB_rte_link_type const& record = found.route->links[0];
                EXPECT_EQ(MDB_rte_lnk_node(&record), r.Node(c.node));
                EXPECT_EQ(MDB_rte_lnk_id(&record), r.m.net.linkIds[1]);
                EXPECT_EQ(found.route->start_dist, toNode);
                EXPECT_EQ(record.lnk_len, fromNode);
                EXPECT_EQ(found.route->dist, toNode + fromNode);
                EXPECT_NEAR(found.route->dist, 1000, 3);
                EXPECT_EQ((record.lnk_flags & MDB_LNK_ALONG) != 0, atA);
                EXPECT_EQ(record.lnk_flags & MDB_LNK_ANGLE_MASK, 32u);  // Back the way it came.
            }
        }
    }
}

TEST(RouteSearch, ProgressOnlyRisesAndACancelStops) {
    NetworkModel_t const model = TwoWays();
    Routed_t r(model, 2);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type start = r.Goal(model, 0), destination = r.Goal(model, 5);
    struct Reports_t {
        std::vector<int> percentages;
        bool cancel = false;
        static std::uint8_t Report(std::uint8_t kind, MDB_rte_node_id_type*, MDB_rte_node_id_type*, std::uint8_t pct,
                                   void* context) {
            auto* self = static_cast<Reports_t*>(context);
            if (kind == 7) self->percentages.push_back(pct);
            return self->cancel ? 0 : 1;
        }
    };
    std::vector<std::uint64_t> buffer(1 << 17);
    for (std::uint8_t quiet : {std::uint8_t{1}, std::uint8_t{0}}) {
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.quiet = quiet;
        Reports_t reports;
        ASSERT_EQ(MDB_find_route(&r.view, &start, &r.view, &destination, nullptr, buffer.data(),
                                 static_cast<std::uint32_t>(buffer.size() * 8), &cfg, nullptr, nullptr, nullptr,
                                 Reports_t::Report, &reports, nullptr, nullptr, nullptr, nullptr, nullptr),
                  0);
        ASSERT_GE(reports.percentages.size(), 3u);
        EXPECT_TRUE(std::is_sorted(reports.percentages.begin(), reports.percentages.end()));
        EXPECT_EQ(reports.percentages.back(), 100);
        Reports_t cancelled;
        cancelled.cancel = true;
        EXPECT_EQ(MDB_find_route(&r.view, &start, &r.view, &destination, nullptr, buffer.data(),
                                 static_cast<std::uint32_t>(buffer.size() * 8), &cfg, nullptr, nullptr, nullptr,
                                 Reports_t::Report, &cancelled, nullptr, nullptr, nullptr, nullptr, nullptr),
                  1);
        EXPECT_EQ(cancelled.percentages.size(), 1u);
    }
}

}  // namespace

namespace {

TEST(RouteSearch, EveryBufferLengthGivesTheRouteOrTooSmall) {
    NetworkModel_t const model = TwoWays();
    Routed_t r(model, 2);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type const start = r.Goal(model, 0), destination = r.Goal(model, 5);
    std::vector<std::uint32_t> const expected = Find(r, start, destination, nullptr).Nodes();
    int routes = 0, small = 0;
    for (std::uint64_t length = sizeof(RTE_wa_type) - 16; length < (8u << 20); length = length * 9 / 8 + 7) {
        SCOPED_TRACE(length);
        // Exactly the length, so that a write beyond it is a heap overflow; unaligned by one byte.
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[length + 1]);
        MDB_rte_goal_type s = start, d = destination;
        int const status = MDB_find_route(&r.view, &s, &r.view, &d, nullptr, buffer.get() + 1,
                                          static_cast<std::uint32_t>(length), nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(status == 0 || status == 2) << status;
        if (status == 2) {
            ++small;
            continue;
        }
        ++routes;
        auto const* route = reinterpret_cast<MDB_rte_type const*>(
            (reinterpret_cast<std::uintptr_t>(buffer.get() + 1) + alignof(std::max_align_t) - 1) &
            ~(std::uintptr_t{alignof(std::max_align_t)} - 1));
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) nodes.push_back(MDB_rte_lnk_node(&route->links[i]));
        EXPECT_EQ(nodes, expected);
        auto const* end = reinterpret_cast<unsigned char const*>(route->links + route->lnk_cnt);
        EXPECT_LE(end, buffer.get() + 1 + length);
    }
    EXPECT_GT(routes, 10);
    EXPECT_GT(small, 3);
}

TEST(RouteSearch, TwoThreadsWithoutAConfigurationEachGetTheirOwnRoute) {
    NetworkModel_t const model = TwoWays();
    Routed_t a(model, 1), b(model, 2);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    MDB_rte_goal_type const fromA = a.Goal(model, 0), toA = a.Goal(model, 5);
    MDB_rte_goal_type const fromB = b.Goal(model, 5), toB = b.Goal(model, 0);  // The other way.
    std::vector<std::uint32_t> const alone = Find(a, fromA, toA, nullptr).Nodes();
    std::vector<std::uint32_t> const back = Find(b, fromB, toB, nullptr).Nodes();
    ASSERT_FALSE(alone.empty());
    ASSERT_FALSE(back.empty());
    std::vector<std::vector<std::uint32_t>> got(2);
    {
        std::vector<std::thread> threads;
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) got[0] = Find(a, fromA, toA, nullptr).Nodes();
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) got[1] = Find(b, fromB, toB, nullptr).Nodes();
        });
        for (std::thread& t : threads) t.join();
    }
    EXPECT_EQ(got[0], alone);
    EXPECT_EQ(got[1], back);
}

}  // namespace

namespace {

// Whether the records run along the model: each record's link joins its node to the next record's node.
void ExpectConnected(NetworkModel_t const& model, test::WrittenNod_t const& nod, test::WrittenNet_t const& net,
                     MDB_rte_type const* route, MDB_rte_goal_type const& start, MDB_rte_goal_type const& destination) {
    std::map<std::uint32_t, std::uint32_t> linkOf, nodeOf;
    for (std::uint32_t l = 0; l < net.linkIds.size(); ++l) linkOf[net.linkIds[l]] = l;
    for (std::uint32_t n = 0; n < nod.layout.nodeIds.size(); ++n) nodeOf[nod.layout.nodeIds[n]] = n;
    ASSERT_GT(route->lnk_cnt, 0u);
    std::uint32_t const first = MDB_rte_lnk_node(&route->links[0]);
    std::uint32_t const last = MDB_rte_lnk_node(&route->links[route->lnk_cnt - 1]);
    EXPECT_TRUE(first == start.node_a || first == start.node_b);
    EXPECT_TRUE(last == destination.node_a || last == destination.node_b);
    std::uint64_t dist = route->start_dist;
    for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) {
        dist += route->links[i].lnk_len;
        if (i + 1 == route->lnk_cnt) break;
        std::uint32_t const id = MDB_rte_lnk_id(&route->links[i]);
        ASSERT_TRUE(linkOf.count(id)) << i;
        test::NetLink_t const& link = model.links[linkOf[id]];
        for (std::uint32_t node : {MDB_rte_lnk_node(&route->links[i]), MDB_rte_lnk_node(&route->links[i + 1])}) {
            ASSERT_TRUE(nodeOf.count(node));
            EXPECT_NE(std::find(link.nodes.begin(), link.nodes.end(), nodeOf[node]), link.nodes.end()) << i;
        }
        // Along a one-way link only its way.
        if (link.oneWay) {
            EXPECT_NE(route->links[i].lnk_flags & MDB_LNK_ALONG, 0u) << i;
        }
    }
    EXPECT_EQ(dist, route->dist);
}

TEST(RouteSearch, RoutesOnAGeneratedNetworkRunAlongItsLinks) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 10000, .seed = 7});
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoadMapFiles_t const files = test::WriteRoadMap(model, format);
        test::OpenedFiles_t opened(files.subfiles);
        ASSERT_EQ(opened.status, 0);
        MDB_rte_nod_wa_type view;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&opened.wa, &view, 0, 0), 0);
        std::mt19937 random(static_cast<std::uint32_t>(format));
        std::vector<std::uint64_t> buffer(1 << 21);  // 16 MiB
        int found = 0, climbed = 0;
        for (int pair = 0; pair < 12; ++pair) {
            MDB_rte_goal_type goals[2];
            bool snapped = true;
            for (MDB_rte_goal_type& goal : goals) {
                test::NetLink_t const& link = model.links[random() % model.links.size()];
                std::vector<Point_t> const points = link.Points(model.nodes);
                MDB_rte_start_info_type at;
                at.posn = {points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
                at.radius = 30;
                MDB_uline_type line;
                MDB_nrst_linfo_type nearest;
                snapped = snapped && MDB_get_nrst_nodes(&opened.wa, &at, &line, 257, &nearest, &goal) == 0;
            }
            if (!snapped) continue;
            SCOPED_TRACE(pair);
            MDB_rte_stats_type stats;
            int const status = MDB_find_route(&view, &goals[0], &view, &goals[1], nullptr, buffer.data(),
                                              static_cast<std::uint32_t>(buffer.size() * 8), nullptr, &stats, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            ASSERT_TRUE(status == 0 || status == 3) << status;
            if (status != 0) continue;
            ++found;
            climbed += stats.max_lyr > 0;
            auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
            if (route->lnk_cnt == 0) continue;
            ExpectConnected(model, files.nod, files.net, route, goals[0], goals[1]);
        }
        EXPECT_GT(found, 6);
        EXPECT_GT(climbed, 0);  // Long routes climb the route levels.
        MDB_close_rte_nod_work_area(&view);
    }
}

}  // namespace

namespace {

// Maps side by side along one road, each with its own files and id, joined at edge nodes of equal position.
struct MapRow_t {
    // Map k holds the road from x = k to x = k + 1 km in two links; its ends are edge nodes, listed in its first
    // edge-node table.
    static NetworkModel_t Piece(int k) {
        NetworkModel_t model;
        std::int32_t const lat = 0x0F800000, lon = 0x07800000;
        double const cosine = std::cos(lat * std::numbers::pi / 2147483648.0);
        auto const at = [&](double km) {
            return Point_t{lat, lon + static_cast<std::int32_t>(km * cKm / cosine / 256) * 256};
        };
        for (double x : {0.0, 0.5, 1.0}) model.nodes.push_back({at(k + x)});
        for (std::uint32_t end : {0u, 2u}) {
            model.nodes[end].classBits = 8;  // On the map's edge.
            model.nodes[end].edgeTable = 1;
        }
        for (std::uint32_t a : {0u, 1u}) {
            test::NetLink_t link;
            link.nodes = {a, a + 1};
            link.name = "ROW";
            link.lineType = 4;  // A major road: transitions above level 0 take only such types.
            model.links.push_back(link);
        }
        return model;
    }

    struct Map_t {
        Map_t(int k, int format, std::uint16_t series)
            : Map_t(Piece(k), 0x200u + static_cast<std::uint32_t>(k), format, series) {}
        Map_t(NetworkModel_t const& m, std::uint32_t id, int format, std::uint16_t series)
            : model(m), files(model, format) {
            test::Bytes_t& tre = files.subfiles.at(".TRE");
            for (int b = 0; b < 4; ++b) tre[116 + b] = static_cast<std::uint8_t>(id >> (8 * b));
            tre[69] = static_cast<std::uint8_t>(series);
            tre[70] = static_cast<std::uint8_t>(series >> 8);
            opened = std::make_unique<test::OpenedFiles_t>(files.subfiles);
        }
        NetworkModel_t model;
        test::RoutedNetworkFiles_t files;
        std::unique_ptr<test::OpenedFiles_t> opened;
    };

    MapRow_t(int count, int format, std::vector<std::uint16_t> const& series) {
        for (int k = 0; k < count; ++k)
            maps.push_back(std::make_unique<Map_t>(k, format, series[static_cast<std::size_t>(k)]));
    }

    MDB_rte_goal_type Goal(int k, std::size_t link) {
        Map_t& map = *maps[static_cast<std::size_t>(k)];
        std::vector<Point_t> const points = map.model.links[link].Points(map.model.nodes);
        MDB_rte_start_info_type start;
        start.posn = {points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
        start.radius = 50;
        MDB_uline_type line;
        MDB_nrst_linfo_type nearest;
        MDB_rte_goal_type goal;
        EXPECT_EQ(MDB_get_nrst_nodes(&map.opened->wa, &start, &line, 257, &nearest, &goal), 0);
        return goal;
    }

    std::vector<std::unique_ptr<Map_t>> maps;
};

struct MapOpener_t {
    MapRow_t* row = nullptr;
    std::vector<int> offered;  // Maps the callback opens, in order.
    int calls = 0;
    int stillOpen = 0;  // Slots handed over with a view still open in them.
    static std::uint8_t Open(scposn_type const*, MDB_rte_nod_wa_type const**, std::uint16_t, MDB_rte_nod_wa_type* slots,
                             std::uint8_t slotCount, std::uint16_t, void* context) {
        auto* self = static_cast<MapOpener_t*>(context);
        ++self->calls;
        for (std::uint8_t i = 0; i < slotCount; ++i) {
            self->stillOpen += MDB_fopen_chk(slots[i].nod.files[0]) || slots[i].values.open_flags != 0;
        }
        std::uint8_t n = 0;
        for (int k : self->offered) {
            if (n >= slotCount) break;
            MDB_work_area_tag_type* wa = &self->row->maps[static_cast<std::size_t>(k)]->opened->wa;
            if (MDB_open_rte_nod_work_area(wa, &slots[n], 1, 1) == 0) ++n;
        }
        return n;
    }
};

TEST(RouteSearch, CrossesIntoMapsOfTheFamilyAndCountsTransitionsBetweenFamilies) {
    for (int format : {1, 2}) {
        struct {
            char const* what;
            std::uint16_t seriesB;
            std::uint8_t spare;
            std::uint16_t transitions;
        } const cases[] = {
            {"one family: by the edge nodes, no transition record", 0, 0, 0},
            {"another family: by the nearest node, a transition record", 7, 1, 1},
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " " + c.what);
            MapRow_t row(2, format, {0, c.seriesB});
            MDB_rte_nod_wa_type a, b;
            ASSERT_EQ(MDB_open_rte_nod_work_area(&row.maps[0]->opened->wa, &a, 0, 0), 0);
            ASSERT_EQ(MDB_open_rte_nod_work_area(&row.maps[1]->opened->wa, &b, 0, 0), 0);
            MDB_rte_goal_type start = row.Goal(0, 0), destination = row.Goal(1, 1);
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.use_bmap_wa = c.spare;
            std::vector<std::uint64_t> buffer(1 << 17);
            ASSERT_EQ(MDB_find_route(&a, &start, &b, &destination, nullptr, buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size() * 8), &cfg, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                      0);
            auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
            std::vector<std::uint32_t> maps;
            for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) maps.push_back(route->links[i].lnk_map_id);
            EXPECT_EQ(maps.front(), 0x200u);
            EXPECT_EQ(maps.back(), 0x201u);
            EXPECT_TRUE(std::is_sorted(maps.begin(), maps.end()));
            EXPECT_EQ(route->jmp_rec_cnt, c.transitions);
            EXPECT_EQ(route->jmp_recs != nullptr, c.transitions != 0);
            // The maneuvers: the record that leaves map 0x200 and the one that arrives in map 0x201. Across families
            // (jump value 3) the transition record takes the snapped goal's end B, and the arriving record becomes the
            // transition pair's second half, with the goal's link and the record's flags from the transition record,
            // before a copy of itself.
            std::vector<std::uint8_t> kinds;
            for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) kinds.push_back(route->links[i].mnvr);
            if (c.transitions == 0) {
                EXPECT_EQ(kinds, (std::vector<std::uint8_t>{0, 20, 21, 0}));
            } else {
                ASSERT_EQ(kinds, (std::vector<std::uint8_t>{0, 20 | 3 << 5, 21 | 3 << 5, 0}));
                MDB_rte_jump_type const& jump = route->jmp_recs[0];
                MDB_rte_link_type const& pair = route->links[2];
                EXPECT_EQ(MDB_rte_lnk_node(&pair), 0xFFFFFFu);
                EXPECT_EQ(MDB_rte_lnk_id(&pair), 0u);  // The snapped goal's: the next map's first link.
                EXPECT_EQ(MDB_rte_lnk_id(&route->links[1]), 0xFFFFFFu);
                EXPECT_EQ(pair.lnk_flags, jump.jmp_flags);
                EXPECT_EQ(jump.jmp_flags, 0x40u);  // End B, straight on.
                EXPECT_EQ(jump.jmp_pnt, 1u);
                EXPECT_EQ(jump.jmp_lat, route->links[1].mnvr_posn[0]);
                EXPECT_EQ(jump.jmp_lon, route->links[1].mnvr_posn[1]);
                EXPECT_NEAR(pair.lnk_len, 500, 3);  // The next map's first link, to the goal's end B.
            }
            // 250 m to the first node, 500 m on, 500 m in the next map, 250 m to the destination; the nearest-node
            // transition lands on the far end of the next map's first link, whose length the maneuvers fill in.
            if (c.transitions == 0) {
                EXPECT_NEAR(route->dist, 1500, 6);
            }
            MDB_close_rte_nod_work_area(&a);
            MDB_close_rte_nod_work_area(&b);
        }
    }
}

TEST(RouteSearch, TheMapOpenCallbackSuppliesTheMapBetweenAndClosesWhatItDoesNotTake) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        MapRow_t row(4, format, {0, 0, 0, 0});
        // The route from map 0 to map 2 needs map 1; the callback also opens map 3, which holds no node there.
        MDB_rte_nod_wa_type a, c;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&row.maps[0]->opened->wa, &a, 1, 1), 0);
        ASSERT_EQ(MDB_open_rte_nod_work_area(&row.maps[2]->opened->wa, &c, 1, 1), 0);
        MDB_rte_goal_type start = row.Goal(0, 0), destination = row.Goal(2, 1);
        MapOpener_t opener;
        opener.row = &row;
        opener.offered = {3, 1};
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.auto_close_max = 2;  // Three auto-close maps take turns.
        std::vector<std::uint64_t> buffer(1 << 17);
        ASSERT_EQ(MDB_find_route(&a, &start, &c, &destination, nullptr, buffer.data(),
                                 static_cast<std::uint32_t>(buffer.size() * 8), &cfg, nullptr, MapOpener_t::Open,
                                 &opener, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  0);
        EXPECT_GE(opener.calls, 2);
        auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
        std::vector<std::uint32_t> maps;
        for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) {
            if (maps.empty() || maps.back() != route->links[i].lnk_map_id) maps.push_back(route->links[i].lnk_map_id);
        }
        EXPECT_EQ(maps, (std::vector<std::uint32_t>{0x200, 0x201, 0x202}));
        EXPECT_NEAR(route->dist, 2500, 8);
        EXPECT_EQ(route->jmp_rec_cnt, 0);
        // Each call found its slots empty again: the views not taken were closed.
        EXPECT_EQ(opener.stillOpen, 0);
        MDB_close_rte_nod_work_area(&a);
        MDB_close_rte_nod_work_area(&c);
    }
}

}  // namespace

namespace {

// One long link through two further routing nodes, between a link before it and a link after it.
//
//  0 --- 1 --- 2 --- 3 --- 4 --- 5
NetworkModel_t LongLink() {
    NetworkModel_t model = TwoWays();
    model.nodes.resize(6);
    std::int32_t const lon = model.nodes[0].at.lon, step = model.nodes[1].at.lon - model.nodes[0].at.lon;
    for (std::uint32_t n = 0; n < 6; ++n)
        model.nodes[n].at = {model.nodes[0].at.lat, lon + static_cast<std::int32_t>(n) * step};
    test::NetLink_t before = model.links[0], along = model.links[0], after = model.links[0];
    before.nodes = {0, 1};
    along.nodes = {1, 2, 3, 4};
    after.nodes = {4, 5};
    model.links = {before, along, after};
    return model;
}

TEST(RouteSearch, MeetingsStraightAlongALinkAreKeptAndTheLastRecordIsNeverMerged) {
    NetworkModel_t const model = LongLink();
    struct {
        int format;
        std::uint32_t nodesPerBlock;
    } const layouts[] = {{1, 4}, {1, 1}, {2, 4}, {2, 1}};
    for (auto const& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.format) + " " + std::to_string(layout.nodesPerBlock));
        test::NodOptions_t options;
        options.nodesPerBlock = layout.nodesPerBlock;
        Routed_t r(model, layout.format, options);
        ASSERT_EQ(r.status, 0);
        // Between nodes 1 and 2, and between nodes 3 and 4: every meeting lies on the long link, straight on.
        MDB_rte_goal_type const start = r.Goal(model, 1, 0), destination = r.Goal(model, 1, 2);
        Found_t const along = Find(r, start, destination, nullptr);
        ASSERT_EQ(along.status, 0);
        EXPECT_EQ(along.Nodes(), (std::vector<std::uint32_t>{r.Node(2), r.Node(3)}));
        std::uint32_t const step = static_cast<std::uint32_t>(std::lround(0.4 * 1000));
        EXPECT_NEAR(along.route->dist, 2 * step, 4);
        // From the link before into the long link: the record at node 3 ends the route and keeps its own piece.
        MDB_rte_goal_type const before = r.Goal(model, 0);
        Found_t const into = Find(r, before, destination, nullptr);
        ASSERT_EQ(into.status, 0);
        ASSERT_GE(into.route->lnk_cnt, 2u);
        EXPECT_EQ(MDB_rte_lnk_node(&into.route->links[into.route->lnk_cnt - 1]), r.Node(3));
        EXPECT_NEAR(into.route->links[into.route->lnk_cnt - 1].lnk_len, step / 2, 3);
        std::uint32_t sum = into.route->start_dist;
        for (std::uint32_t i = 0; i < into.route->lnk_cnt; ++i) sum += into.route->links[i].lnk_len;
        EXPECT_EQ(sum, into.route->dist);
        EXPECT_NEAR(into.route->dist, step / 2 + 2 * step + step / 2, 5);
    }
}

// The keys of a tree of open entries in order.
void InOrder(RTE_olist_entry_type const* e, std::vector<std::tuple<std::uint32_t, std::uint32_t>>& out) {
    if (!e) return;
    InOrder(e->left, out);
    out.emplace_back(e->node, e->pred);
    InOrder(e->right, out);
}

// An arrival over the same link from another predecessor takes the open entry over, and with it the entry's key: the
// entry moves to its new key's place, where later arrivals of the other keys still find their own entries.
//
//  a ---- b ---- c     one link from a through b to c, and a side road from x to c; x's node id lies between a's
//         x ----/      and b's, so that its arrival at c sorts between theirs
TEST(RouteSearch, AnOpenEntryMovesWithTheKeyThatAMergeGivesIt) {
    NetworkModel_t model;
    for (Point_t p : {At(0, 0), At(0.5, -0.5), At(0.5, 0), At(1, 0)}) model.nodes.push_back({p});
    test::NetLink_t along, side;
    along.nodes = {0, 2, 3};
    side.nodes = {1, 3};
    along.name = side.name = "ROAD";
    model.links = {along, side};
    Routed_t r(model, 1);
    ASSERT_EQ(r.status, 0);
    std::uint32_t const a = r.Node(0), x = r.Node(1), b = r.Node(2), c = r.Node(3);
    ASSERT_TRUE(a < x && x < b);
    test::CostArea_t area;
    area.maps[0] = &r.view;
    area.route.map_cnt = 1;
    std::int32_t const alongLink = static_cast<std::int32_t>(r.m.net.linkIds[0]);
    std::int32_t const sideLink = static_cast<std::int32_t>(r.m.net.linkIds[1]);
    std::uint16_t const flags = RTE_OL_FORWARD | RTE_OL_DIRECTION;
    auto const entry = [&](std::uint32_t node, std::uint32_t pred, std::uint32_t cost) {
        RTE_olist_entry_type e;
        e.node = node;
        e.pred = pred;
        e.adj_idx = 0;
        e.flags = flags;
        e.cost = cost;
        return e;
    };
    RTE_olist_entry_type root = entry(a, cNone, 0);
    root.adj_idx = 255;
    // From a over the link's continuation, then from x over the side road, which sorts after it and below it.
    RTE_olist_entry_type fromA = entry(c, a, 100), fromX = entry(c, x, 200);
    ASSERT_EQ(RTE_olist_add_entry(&area.route, &root, &fromA, alongLink), 1);
    ASSERT_EQ(RTE_olist_add_entry(&area.route, &root, &fromX, sideLink), 1);
    ASSERT_EQ(fromX.parent, &fromA);
    // From b over the same link, cheaper: the entry from a takes it over and its key.
    RTE_olist_entry_type fromB = entry(c, b, 10);
    EXPECT_EQ(RTE_olist_add_entry(&area.route, &root, &fromB, alongLink), 0);
    EXPECT_EQ(fromA.pred, b);
    EXPECT_EQ(fromA.cost, 10u);
    std::vector<std::tuple<std::uint32_t, std::uint32_t>> keys;
    InOrder(&root, keys);
    EXPECT_EQ(keys, (std::vector<std::tuple<std::uint32_t, std::uint32_t>>{{a, cNone}, {c, x}, {c, b}}));
    // A cheaper arrival from x finds its own entry again.
    RTE_olist_entry_type again = entry(c, x, 5);
    EXPECT_EQ(RTE_olist_add_entry(&area.route, &root, &again, sideLink), 0);
    EXPECT_EQ(fromX.cost, 5u);
}

// One two-way link through six routing nodes, from the middle of its first step to the middle of its last: the
// inner nodes' records back to the link's first node must read in both formats.
TEST(RouteSearch, RoutesAlongOneLinkThroughSixNodes) {
    NetworkModel_t model;
    for (int n = 0; n < 6; ++n) model.nodes.push_back({At(n, 0)});
    test::NetLink_t road;
    road.nodes = {0, 1, 2, 3, 4, 5};
    road.name = "ROAD";
    road.speedClass = 3;
    model.links = {road};
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Routed_t r(model, format);
        ASSERT_EQ(r.status, 0);
        for (std::uint32_t n = 0; n < 6; ++n) {
            MDB_adj_node_info_type list[8];
            std::uint8_t count = 0;
            // Each node reaches its neighbours and, from inside the link, its ends.
            EXPECT_EQ(MDB_get_node_adj_list(&r.view, r.Node(n), list, 8, &count, nullptr, nullptr, 1), 0) << n;
            EXPECT_EQ(count, n == 0 || n == 5 ? 2 : n == 1 || n == 4 ? 3 : 4) << n;
        }
        MDB_rte_goal_type const start = r.Goal(model, 0, 0), destination = r.Goal(model, 0, 4);
        Found_t const found = Find(r, start, destination, nullptr);
        ASSERT_EQ(found.status, 0);
        ASSERT_GE(found.route->lnk_cnt, 2u);
        EXPECT_EQ(found.Nodes().front(), r.Node(1));
        EXPECT_EQ(found.Nodes().back(), r.Node(4));
        EXPECT_NEAR(found.route->dist, 4000, 8);
    }
}

}  // namespace

namespace {

// Routes searched over the network's NOD and NET cut at every length and with seeded bytes flipped: any status, no
// crash, no hang, no write beyond the buffer and no allocation beyond the file.
TEST(RouteSearch, DamagedFiles) {
    // The small network has restrictions, a roundabout, a ferry and a foreign node: from its south road to its west
    // road.
    struct {
        NetworkModel_t model;
        std::size_t from, to;
    } const networks[] = {{TwoWays(), 0, 5}, {test::SmallNetwork(), 11, 10}};
    for (auto const& [model, from, to] : networks) {
        for (int format : {1, 2}) {
            SCOPED_TRACE(format);
            Routed_t intact(model, format);
            ASSERT_EQ(intact.status, 0);
            MDB_rte_goal_type const start = intact.Goal(model, from), destination = intact.Goal(model, to);
            // Exactly its length, so that a write beyond it is a heap overflow.
            std::size_t const length = 96 * 1024;
            std::unique_ptr<unsigned char[]> buffer(new unsigned char[length]);
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.max_sols = 2;
            int routes = 0, searched = 0;
            for (char const* extension : {".NOD", ".NET"}) {
                test::ForEachDamagedWithin(
                    intact.m.subfiles.at(extension), 150, test::cReaderBuffers, [&](test::Bytes_t const& damaged) {
                        test::OpenedFiles_t opened(intact.m.subfiles, {{extension, damaged}});
                        MDB_rte_nod_wa_type view;
                        if (opened.status != 0 || MDB_open_rte_nod_work_area(&opened.wa, &view, 0, 0) != 0) {
                            return;
                        }
                        MDB_rte_goal_type s = start, d = destination;
                        ++searched;
                        int const status = MDB_find_route(
                            &view, &s, &view, &d, nullptr, buffer.get(), static_cast<std::uint32_t>(length), &cfg,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                        if (status == 0) {
                            ++routes;
                            auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.get());
                            auto const* end = reinterpret_cast<unsigned char const*>(route->links + route->lnk_cnt);
                            EXPECT_LE(end, buffer.get() + length);
                        }
                        MDB_close_rte_nod_work_area(&view);
                    });
            }
            EXPECT_GT(routes, 0);
            EXPECT_GT(searched, routes);
        }
    }
}

}  // namespace

namespace {

TEST(RouteSearch, JumpsOntoTheBasemapWhereTheDetailMapsEnd) {
    // Maps 0 and 2 of a row with nothing between them, and a basemap road from the end of one to the start of the
    // other.
    MapRow_t row(3, 1, {0, 0, 0});
    NetworkModel_t overview = MapRow_t::Piece(1);
    overview.links = {overview.links[0], overview.links[1]};
    for (test::NetNode_t& node : overview.nodes) node.classBits = 0, node.edgeTable = 0;
    // Of the same family's values as the detail maps: a change onto the basemap is a transition all the same.
    MapRow_t::Map_t basemap(overview, 0x2FF, 1, 0);
    ASSERT_EQ(basemap.opened->status, 0);
    MDB_rte_nod_wa_type a, c;
    ASSERT_EQ(MDB_open_rte_nod_work_area(&row.maps[0]->opened->wa, &a, 0, 0), 0);
    ASSERT_EQ(MDB_open_rte_nod_work_area(&row.maps[2]->opened->wa, &c, 0, 0), 0);
    MDB_rte_goal_type start = row.Goal(0, 0), destination = row.Goal(2, 1);
    for (std::uint8_t released : {std::uint8_t{0}, std::uint8_t{100}}) {
        SCOPED_TRACE(released);
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.jump_pct_b = released;  // 0: the jump entries go to the open list at once.
        std::vector<std::uint64_t> buffer(1 << 17);
        MDB_rte_stats_type stats;
        ASSERT_EQ(MDB_find_route(&a, &start, &c, &destination, &basemap.opened->wa, buffer.data(),
                                 static_cast<std::uint32_t>(buffer.size() * 8), &cfg, &stats, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  0);
        auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
        std::vector<std::uint32_t> maps;
        for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) {
            if (maps.empty() || maps.back() != route->links[i].lnk_map_id) maps.push_back(route->links[i].lnk_map_id);
        }
        EXPECT_EQ(maps, (std::vector<std::uint32_t>{0x200, 0x2FF, 0x202}));
        EXPECT_EQ(route->jmp_rec_cnt, 2);  // Onto the basemap and off it.
        EXPECT_EQ(stats.map_cnt, 3u);
        // Jump value 1 onto the basemap, 2 off it. The pair onto it: the leaving record loses its link to the
        // arriving one, which becomes the pair's second half before a copy of itself. The pair off it: the basemap's
        // last record takes the kind of the transition's angle and the transition record's flags, and a copy of it
        // with neither link nor node goes between. The basemap road runs straight on from the detail map's.
        std::vector<std::uint8_t> kinds;
        for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) kinds.push_back(route->links[i].mnvr);
        ASSERT_EQ(kinds, (std::vector<std::uint8_t>{0, 20 | 1 << 5, 21 | 1 << 5, 0, 0, 20 | 2 << 5, 21 | 2 << 5, 0}));
        MDB_rte_link_type const* r = route->links;
        EXPECT_EQ(MDB_rte_lnk_id(&r[1]), 0xFFFFFFu);
        EXPECT_EQ(MDB_rte_lnk_node(&r[2]), 0xFFFFFFu);
        EXPECT_EQ(r[2].lnk_flags, route->jmp_recs[0].jmp_flags);
        EXPECT_EQ(route->jmp_recs[0].jmp_flags & 0x3F, 0u);  // Straight on.
        EXPECT_EQ(route->jmp_recs[0].jmp_lat, r[1].mnvr_posn[0]);
        EXPECT_EQ(route->jmp_recs[0].jmp_lon, r[1].mnvr_posn[1]);
        EXPECT_EQ(r[4].lnk_map_id, 0x2FFu);
        EXPECT_EQ(r[4].lnk_flags, route->jmp_recs[1].jmp_flags);
        EXPECT_EQ(MDB_rte_lnk_id(&r[5]), 0xFFFFFFu);
        EXPECT_EQ(MDB_rte_lnk_node(&r[5]), 0xFFFFFFu);
        EXPECT_EQ(route->jmp_recs[1].jmp_lat, r[6].mnvr_posn[0]);
        EXPECT_EQ(route->jmp_recs[1].jmp_lon, r[6].mnvr_posn[1]);
    }
    MDB_close_rte_nod_work_area(&a);
    MDB_close_rte_nod_work_area(&c);
}

}  // namespace

namespace {

TEST(RouteSearch, ClosedLinksServeOnlyToLeaveTheStartArea) {
    NetworkModel_t model = TwoWays();
    model.links[1].access = 1;  // The short way is closed to vehicle class 0.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Routed_t r(model, format);
        ASSERT_EQ(r.status, 0);
        MDB_rte_goal_type const start = r.Goal(model, 0), destination = r.Goal(model, 5);
        struct {
            std::uint32_t closedCost;
            std::vector<std::uint32_t> nodes;  // Model nodes.
        } const cases[] = {
            {0xFFFFFFFF, {1, 3, 4, 2}},  // Entries over it wait until an open link is seen, then go.
            {0, {1, 2}},                 // Closed links cost nothing extra.
        };
        for (auto const& c : cases) {
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.fastest = 0;
            cfg.closed_link_cost = c.closedCost;
            Found_t const found = Find(r, start, destination, &cfg);
            ASSERT_EQ(found.status, 0);
            std::vector<std::uint32_t> expected;
            for (std::uint32_t n : c.nodes) expected.push_back(r.Node(n));
            EXPECT_EQ(found.Nodes(), expected) << c.closedCost;
        }
    }
}

}  // namespace

namespace {

// The dynamic-cost callback: counts its calls and makes one link very dear.
struct DynamicCost_t {
    std::uint32_t dear = 0;
    int calls = 0;
    static std::uint32_t Cost(MDB_dyn_cost_data_type* data, void* context) {
        auto* self = static_cast<DynamicCost_t*>(context);
        ++self->calls;
        return data->dc_lnk == self->dear ? 100000 : 0;
    }
};

TEST(RouteSearch, AvoidedLinksAreasAndDynamicCostsSteerTheRoute) {
    NetworkModel_t const model = TwoWays();
    Routed_t r(model, 1);
    ASSERT_EQ(r.status, 0);
    MDB_rte_goal_type const start = r.Goal(model, 0), destination = r.Goal(model, 5);
    std::vector<std::uint32_t> const shortWay{r.Node(1), r.Node(2)},
        longWay{r.Node(1), r.Node(3), r.Node(4), r.Node(2)};
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.fastest = 0;
    ASSERT_EQ(Find(r, start, destination, &cfg).Nodes(), shortWay);

    // The short link avoided, whole.
    std::vector<MDB_rte_avoid_link_type> links{
        {r.view.values.map_id, r.m.net.linkIds[1], r.Node(1), r.Node(2), 0xFFFFFFFF, 0, 0, 0}};
    MDB_rte_cfg_type avoided = cfg;
    avoided.avoid_links = links.data();
    avoided.avoid_link_cnt = 1;
    EXPECT_EQ(Find(r, start, destination, &avoided).Nodes(), longWay);
    EXPECT_NE(links[0].pnt_a, 0xFFFF);  // Marked unknown before the search, filled in on first use.

    // An area over the middle of the short link.
    std::vector<Point_t> const points = model.links[1].Points(model.nodes);
    std::int32_t const lat = points[0].lat, lon = points[0].lon / 2 + points[1].lon / 2;
    MDB_bbox_type_tag const box{lat + 2000, lon + 2000, lat - 2000, lon - 2000};
    MDB_rte_cfg_type area = cfg;
    area.avoid_areas = &box;
    area.avoid_area_cnt = 1;
    EXPECT_EQ(Find(r, start, destination, &area).Nodes(), longWay);

    // The callback makes the short link dear.
    DynamicCost_t dynamic;
    dynamic.dear = r.m.net.linkIds[1];
    MDB_rte_goal_type s = start, d = destination;
    std::vector<std::uint64_t> buffer(1 << 17);
    ASSERT_EQ(MDB_find_route(&r.view, &s, &r.view, &d, nullptr, buffer.data(),
                             static_cast<std::uint32_t>(buffer.size() * 8), &cfg, nullptr, nullptr, nullptr, nullptr,
                             nullptr, DynamicCost_t::Cost, &dynamic, nullptr, nullptr, nullptr),
              0);
    auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) nodes.push_back(MDB_rte_lnk_node(&route->links[i]));
    EXPECT_EQ(nodes, longWay);
    EXPECT_GT(dynamic.calls, 0);
}

}  // namespace
