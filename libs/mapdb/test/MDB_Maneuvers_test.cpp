// The maneuver pass over whole routes of small fixture towns, through MDB_find_route: the turn values it gives the
// records, the records it splits, merges and removes, and its failures.
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MDB_TestRoute.h"
#include "Test_Allocations.h"
#include "Test_JcvIterator.h"
#include "Test_NetworkGenerator.h"
#include "guidance/MDB_FindRoute.h"
#include "guidance/MDB_Maneuvers.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Goals.h"

namespace {

using test::NetLink_t;
using test::NetNode_t;
using test::NetworkModel_t;
using test::Point_t;

constexpr double cUnitsPerMetre = 4294967296.0 / 40076594.0;
constexpr double cPi = 3.14159265358979323846;
constexpr Point_t cCentre{1 << 20, 1 << 20};

// The point `metres` from `from` at compass bearing `degrees` (near the equator, where a unit of longitude is one of
// latitude), on the map's grid of 256 units.
Point_t Towards(Point_t const& from, double degrees, double metres) {
    double const r = degrees * cPi / 180;
    auto const grid = [](double units) { return static_cast<std::int32_t>(std::lround(units / 256) * 256); };
    return {from.lat + grid(std::cos(r) * metres * cUnitsPerMetre),
            from.lon + grid(std::sin(r) * metres * cUnitsPerMetre)};
}

// A town: nodes and links, written in one format, opened, and routed between goals in the middle of two links.
struct Town_t {
    NetworkModel_t model;

    std::uint32_t Node(Point_t at) {
        model.nodes.push_back(NetNode_t{at});
        return static_cast<std::uint32_t>(model.nodes.size() - 1);
    }
    std::uint32_t Link(std::vector<std::uint32_t> nodes, std::string name, NetLink_t extra = {}) {
        extra.nodes = std::move(nodes);
        extra.name = std::move(name);
        model.links.push_back(extra);
        return static_cast<std::uint32_t>(model.links.size() - 1);
    }
};

struct Routed_t {
    int status = -1;
    std::vector<std::uint8_t> kinds;  // The turn values.
    std::vector<MDB_rte_link_type> records;
    std::vector<MDB_rte_jump_type> jumps;
    MDB_rte_type header;
    std::vector<std::uint32_t> linkIds;  // By model link.
};

// The goal in the middle of a link's first stretch.
MDB_rte_goal_type Goal(test::OpenedFiles_t& map, NetworkModel_t const& model, std::uint32_t link) {
    MDB_rte_goal_type goal;
    EXPECT_EQ(test::GoalMidLink(&map.wa, model, link, &goal, 5), 0);
    return goal;
}

// A town's map, written in one format and opened, with its routing view.
struct TownMap_t {
    TownMap_t(NetworkModel_t const& model, int format) : files(test::WriteRoadMap(model, format)), map(files.subfiles) {
        status = map.status == 0 ? MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0) : map.status;
    }
    ~TownMap_t() { MDB_close_rte_nod_work_area(&view); }
    TownMap_t(TownMap_t const&) = delete;
    TownMap_t& operator=(TownMap_t const&) = delete;

    test::RoadMapFiles_t files;
    test::OpenedFiles_t map;
    MDB_rte_nod_wa_type view;
    int status = -1;
};

// A route work area for the pass alone, over the given maps and between two goals, whose closed-list heap has room
// for the pass's work area and a little more.
struct PassArea_t {
    PassArea_t(std::vector<MDB_rte_nod_wa_type*> views, MDB_rte_goal_type& start, MDB_rte_goal_type& destination)
        : maps(std::move(views)), memory(sizeof(rte_maneuver_wa_type) / sizeof(std::max_align_t) + 2) {
        MDB_init_route_config(&cfg);
        route.cfg = &cfg;
        route.maps = maps.data();
        route.map_cnt = static_cast<std::uint16_t>(maps.size());
        route.bwd.target = &start;
        route.fwd.target = &destination;
        route.clist_heap.base = reinterpret_cast<unsigned char*>(memory.data());
        route.clist_heap.max_len = static_cast<std::uint32_t>(memory.size() * sizeof(std::max_align_t));
    }
    PassArea_t(PassArea_t const&) = delete;
    PassArea_t& operator=(PassArea_t const&) = delete;

    MDB_rte_cfg_type cfg;
    std::vector<MDB_rte_nod_wa_type*> maps;
    std::vector<std::max_align_t> memory;
    RTE_wa_type route;
};

// What a route of a town is given besides its goals: a configuration, a junction-view iterator, and a look at the
// written map and its view before the search.
struct Hooks_t {
    MDB_rte_cfg_type const* cfg = nullptr;
    RTE_jcv_fn jcv = nullptr;
    void* jcvData = nullptr;
    std::function<void(test::RoadMapFiles_t const&, MDB_rte_nod_wa_type&)> before;
};

Routed_t Route(NetworkModel_t const& model, int format, std::uint32_t from, std::uint32_t to,
               Hooks_t const& hooks = {}) {
    TownMap_t m(model, format);
    auto& [files, map, view, status] = m;
    Routed_t out;
    out.linkIds = files.net.linkIds;
    if (status != 0) return out;
    if (hooks.before) hooks.before(files, view);
    MDB_rte_goal_type start = Goal(map, model, from), destination = Goal(map, model, to);
    std::vector<std::uint64_t> buffer(1 << 17);
    out.status = MDB_find_route(&view, &start, &view, &destination, nullptr, buffer.data(),
                                static_cast<std::uint32_t>(buffer.size() * 8), hooks.cfg, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, hooks.jcv, hooks.jcvData);
    if (out.status == 0) {
        auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
        out.header = *route;
        out.records.assign(route->links, route->links + route->lnk_cnt);
        if (route->jmp_recs) out.jumps.assign(route->jmp_recs, route->jmp_recs + route->jmp_rec_cnt);
        for (MDB_rte_link_type const& r : out.records) out.kinds.push_back(r.mnvr);
    }
    return out;
}

// The junction-view step from one routing node to a neighbour: the neighbour's index in the node's adjacencies.
test::JcvStep_t StepBetween(MDB_rte_nod_wa_type& view, std::uint32_t from, std::uint32_t to) {
    std::vector<MDB_adj_node_info_type> list(30);
    std::uint8_t count = 0;
    EXPECT_EQ(MDB_get_node_adj_list(&view, from, list.data(), 30, &count, nullptr, nullptr, 0), 0);
    std::uint32_t index = 0;
    while (index < count && list[index].adj_node != to) ++index;
    std::uint32_t width = 0;
    while ((1u << width) < count) ++width;
    return {test::JcvStep_t::Kind_t::Adjacency, index, width};
}

// Two left turns: north on MAIN, west on BEND for `metres`, south on BACK, which is one-way with route attribute 7.
struct UTurn_t : Town_t {
    std::uint32_t n0, n1, n2, n3, main, bend, back;
    explicit UTurn_t(double metres) {
        n0 = Node(cCentre);
        n1 = Node(Towards(cCentre, 0, 200));
        n2 = Node(Towards(model.nodes[n1].at, 270, metres));
        n3 = Node(Towards(model.nodes[n2].at, 180, 200));
        NetLink_t way;
        way.oneWay = true;      // Route attribute 7 of the second format,
        way.thirdRoute = true;  // and of the first.
        main = Link({n0, n1}, "MAIN");
        bend = Link({n1, n2}, "BEND");
        back = Link({n2, n3}, "BACK", way);
    }
};

// A one-way roundabout of ten nodes, driven counter-clockwise, with a road leaving outwards at each node: the route
// enters from the road at node 0 and leaves by the road at node k, so that every node it passes has an exit on the
// right. Driven clockwise, those exits lie on the left, and spurs into the ring at the nodes of `inner` on the right.
struct Roundabout_t : Town_t {
    std::vector<std::uint32_t> roads;
    explicit Roundabout_t(bool clockwise = false, std::vector<int> const& inner = {}) {
        double const turn = clockwise ? 36.0 : -36.0;
        std::vector<std::uint32_t> ring;
        for (int i = 0; i < 10; ++i) ring.push_back(Node(Towards(cCentre, turn * i, 60)));
        NetLink_t way;
        way.roundabout = true;
        way.oneWay = true;
        for (int i = 0; i < 10; ++i) Link({ring[i], ring[(i + 1) % 10]}, "RING", way);
        for (int i = 0; i < 10; ++i) {
            std::uint32_t const outer = Node(Towards(cCentre, turn * i, 240));
            roads.push_back(Link({outer, ring[i]}, "ROAD " + std::to_string(i)));
        }
        for (int i : inner) Link({Node(Towards(cCentre, turn * i, 20)), ring[i]}, "SPUR " + std::to_string(i));
    }
};

// Driven clockwise, the ring goes on to the right of the exit, which makes it kind 16; the left count decides its
// index even where spurs on the right were passed.
// The junction-view step reader asks for the node view of each map a path enters: the route's view of a map of its
// table, and none, without a failure, for any other map.
TEST(Maneuvers, TheNodeViewOfAJunctionViewPathIsTheRoutesOrNone) {
    test::CostArea_t area;
    MDB_rte_nod_wa_type view;
    view.values.map_id = 0x101;
    area.maps[0] = &view;
    area.route.map_cnt = 1;
    MDB_rte_nod_wa_type* found = nullptr;
    EXPECT_EQ(jcv_open_nod(0x101, &found, &area.route), 0);
    EXPECT_EQ(found, &view);
    EXPECT_EQ(jcv_open_nod(0x102, &found, &area.route), 0);
    EXPECT_EQ(found, nullptr);
}

TEST(Maneuvers, RoundaboutExitsAreCountedUpToTheNinth) {
    struct {
        bool clockwise;
        std::vector<int> inner;
        int exit;
        std::uint8_t value;  // At the exit.
    } const cases[] = {
        {false, {}, 1, 15},
        {false, {}, 2, 15 | 1 << 6},
        {false, {}, 3, 15 | 2 << 6},
        {false, {}, 4, 15 | 3 << 6},
        {false, {}, 5, 18},
        {false, {}, 8, 18 | 3 << 6},
        {false, {}, 9, 2},
        {true, {}, 1, 16},
        {true, {}, 3, 16 | 2 << 6},
        {true, {2}, 3, 16 | 2 << 6},
        {true, {1, 2}, 3, 16 | 2 << 6},
        {true, {}, 9, 6},
    };
    for (int format : {1, 2}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + (c.clockwise ? " clockwise" : "") + " exit " +
                         std::to_string(c.exit) + " spurs " + std::to_string(c.inner.size()));
            Roundabout_t const town(c.clockwise, c.inner);
            Routed_t const r = Route(town.model, format, town.roads[0], town.roads[c.exit]);
            ASSERT_EQ(r.status, 0);
            std::vector<std::uint8_t> expected(c.exit + 1, 0);
            expected.front() = 14;
            expected.back() = c.value;
            EXPECT_EQ(r.kinds, expected);
        }
    }
}

// The junction-view file of a route's first junction, cut at every length and with seeded bytes flipped: the route
// comes back with any status, without harm.
TEST(Maneuvers, ADamagedJunctionViewFile) {
    UTurn_t const town(40);
    TownMap_t m(town.model, 2);
    ASSERT_EQ(m.status, 0);
    auto& [files, map, view, opened] = m;
    MDB_rte_goal_type const start = Goal(map, town.model, town.main), destination = Goal(map, town.model, town.back);
    auto const id = [&](std::uint32_t n) { return files.nod.layout.nodeIds[n]; };
    test::JcvPath_t path;
    path.startNode = id(town.n1);
    path.side = 1;
    path.steps = {StepBetween(view, id(town.n1), id(town.n2))};
    path.groups = {{{.picture = 0}}};
    test::JcvModel_t model;
    model.maps = {{.id = view.values.map_id, .links = {{.id = files.net.linkIds[town.bend], .paths = {path}}}}};
    model.pictures = {test::Bytes_t(24, 0x5A)};
    test::JcvWritten_t const written = test::WriteJcv(model);
    std::vector<std::uint64_t> buffer(1 << 17);
    int routes = 0;
    // The first route takes the room of the routing node view's caches.
    test::ForEachDamagedWithin(written.bytes, 200, test::cReaderBuffers, [&](test::Bytes_t const& damaged) {
        test::MemoryMapsDatabase_t database;
        test::JcvFiles_t jcv;
        {
            test::Unwatched_t const copying;
            database.Add(L"J.JCV", damaged);
            jcv.files.push_back({"J", database.OpenFile(L"J.JCV"), written.header});
        }
        MDB_rte_goal_type from = start, to = destination;
        int const status = MDB_find_route(&view, &from, &view, &to, nullptr, buffer.data(),
                                          static_cast<std::uint32_t>(buffer.size() * 8), nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, test::JcvIterate, &jcv);
        routes += status == 0;
    });
    EXPECT_GT(routes, 0);
}

// Two left turns around a piece of road shorter than 31 m make one U-turn when the road after them has route
// attribute 7; at 40 m they stay two turns.
TEST(Maneuvers, TwoLeftTurnsAroundAShortPieceMakeAUTurn) {
    for (int format : {1, 2}) {
        for (auto const& [metres, kinds] : {std::pair{24.0, std::vector<std::uint8_t>{4 | 0x20, 0}},
                                            std::pair{40.0, std::vector<std::uint8_t>{6, 6}}}) {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(metres));
            UTurn_t const town(metres);
            Routed_t const r = Route(town.model, format, town.main, town.back);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.kinds, kinds);
        }
    }
}

// A junction-view path of the first record's link that starts at its node on the route's side and whose steps the
// route follows to its end marks the record; a path with a step beyond the route's end, or on the other side, does
// not.
TEST(Maneuvers, AJunctionViewWhosePathTheRouteFollows) {
    struct {
        char const* what;
        int steps;
        std::uint8_t side;
        bool marked;
    } const cases[] = {
        {"followed", 1, 1, true},
        {"a step beyond the route", 2, 1, false},
        {"the other side", 1, 0, false},
    };
    UTurn_t const town(40);
    for (int format : {1, 2}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " " + c.what);
            test::MemoryMapsDatabase_t database;
            test::JcvFiles_t files;
            Hooks_t hooks;
            hooks.jcv = test::JcvIterate;
            hooks.jcvData = &files;
            hooks.before = [&](test::RoadMapFiles_t const& map, MDB_rte_nod_wa_type& view) {
                auto const id = [&](std::uint32_t n) { return map.nod.layout.nodeIds[n]; };
                auto const step = [&](std::uint32_t from, std::uint32_t to) {
                    return StepBetween(view, id(from), id(to));
                };
                test::JcvPath_t path;
                path.startNode = id(town.n1);
                path.side = c.side;
                path.steps = {step(town.n1, town.n2)};
                if (c.steps == 2) path.steps.push_back(step(town.n2, town.n3));
                test::JcvModel_t model;
                model.maps = {
                    {.id = view.values.map_id, .links = {{.id = map.net.linkIds[town.bend], .paths = {path}}}}};
                test::JcvWritten_t const written = test::WriteJcv(model);
                test::Unwatched_t const copying;
                database.Add(L"J.JCV", written.bytes);
                files.files.push_back({"J", database.OpenFile(L"J.JCV"), written.header});
            };
            Routed_t const r = Route(town.model, format, town.main, town.back, hooks);
            ASSERT_EQ(r.status, 0);
            ASSERT_EQ(r.records.size(), 2u);
            EXPECT_EQ((r.records[0].lnk_flags & MDB_LNK_JCV) != 0, c.marked);
            EXPECT_EQ(r.records[1].lnk_flags & MDB_LNK_JCV, 0u);
            EXPECT_GT(files.calls, 0);
        }
    }
}

// Lane connections at the first junction (the arriving road a ramp, as a road of form 0 reads none): marker 1 where
// they start, 2 on the further node they cover, 3 after they end; none without the configuration's lane check.
TEST(Maneuvers, LaneMarkersFollowALaneRestriction) {
    struct {
        char const* what;
        bool further;
        std::uint8_t check;
        std::vector<std::uint32_t> markers;
    } const cases[] = {
        {"three nodes", false, 1, {1, 3}},
        {"a further node", true, 1, {1, 2}},
        {"no lane check", false, 0, {0, 0}},
    };
    for (int format : {1, 2}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " " + c.what);
            UTurn_t town(40);
            town.model.links[town.main].lineType = 8;
            test::NetRestriction_t lanes{.at = town.n1, .type = 12};
            lanes.nodes = {town.n0, town.n1, town.n2};
            lanes.links = {town.main, town.bend};
            if (c.further) {
                lanes.nodes.push_back(town.n3);
                lanes.links.push_back(town.back);
            }
            lanes.lanes = {{1, 1}};
            town.model.restrictions.push_back(lanes);
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.mnvr_opt_c = c.check;
            Hooks_t hooks;
            hooks.cfg = &cfg;
            Routed_t const r = Route(town.model, format, town.main, town.back, hooks);
            ASSERT_EQ(r.status, 0);
            std::vector<std::uint32_t> markers;
            for (MDB_rte_link_type const& record : r.records) markers.push_back(record.lnk_flags >> 10 & 3);
            EXPECT_EQ(markers, c.markers);
        }
    }
}

NetLink_t Motorway() {
    return NetLink_t{.speedClass = 6, .roadClass = 4};
}
// A ramp: a link whose line type gives it form 3.
NetLink_t Ramp(std::uint8_t speedClass) {
    return NetLink_t{.lineType = 8, .speedClass = speedClass, .roadClass = 3};
}

// Leaving a motorway by a ramp on the right, the ramp ending on a road, a ramp that forks from a road, and a ferry
// between two roads: a town each, with the turn values along its route.
TEST(Maneuvers, RampsForksAndFerries) {
    struct Case_t {
        char const* what;
        std::function<void(Town_t&, std::uint32_t&, std::uint32_t&)> build;
        std::vector<std::uint8_t> kinds;
    };
    NetLink_t const motorway = Motorway(), ramp = Ramp(4);
    Case_t const cases[] = {
        {"off the motorway and onto a road",
         [&](Town_t& t, std::uint32_t& from, std::uint32_t& to) {
             std::uint32_t const w = t.Node(cCentre);
             std::uint32_t const j1 = t.Node(Towards(cCentre, 90, 300));
             std::uint32_t const e = t.Node(Towards(t.model.nodes[j1].at, 90, 300));
             std::uint32_t const j2 = t.Node(Towards(t.model.nodes[j1].at, 110, 200));
             std::uint32_t const sw = t.Node(Towards(t.model.nodes[j2].at, 270 - 40, 200));
             std::uint32_t const se = t.Node(Towards(t.model.nodes[j2].at, 90 + 40, 200));
             from = t.Link({w, j1}, "M1", motorway);
             t.Link({j1, e}, "M1", motorway);
             t.Link({j1, j2}, "", ramp);
             t.Link({sw, j2}, "SOUTH ROAD");
             to = t.Link({j2, se}, "SOUTH ROAD");
         },
         {10 | 0x80, 11}},
        {"a ramp that forks from a road",
         [&](Town_t& t, std::uint32_t& from, std::uint32_t& to) {
             std::uint32_t const w = t.Node(cCentre);
             std::uint32_t const f = t.Node(Towards(cCentre, 90, 200));
             std::uint32_t const e = t.Node(Towards(t.model.nodes[f].at, 90, 200));
             std::uint32_t const s = t.Node(Towards(t.model.nodes[f].at, 140, 200));
             from = t.Link({w, f}, "", ramp);
             to = t.Link({f, e}, "", ramp);
             t.Link({f, s}, "SIDE");
         },
         {8 | 0x40}},
        {"a ferry",
         [&](Town_t& t, std::uint32_t& from, std::uint32_t& to) {
             std::uint32_t const a = t.Node(cCentre);
             std::uint32_t const b = t.Node(Towards(cCentre, 0, 200));
             std::uint32_t const c = t.Node(Towards(cCentre, 0, 1200));
             std::uint32_t const d = t.Node(Towards(cCentre, 0, 1400));
             NetLink_t boat;
             boat.lineType = 27;
             from = t.Link({a, b}, "QUAY");
             t.Link({b, c}, "CROSSING", boat);
             to = t.Link({c, d}, "HARBOUR");
         },
         {12, 13}},
    };
    for (int format : {1, 2}) {
        for (Case_t const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " " + c.what);
            Town_t town;
            std::uint32_t from = 0, to = 0;
            c.build(town, from, to);
            Routed_t const r = Route(town.model, format, from, to);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.kinds, c.kinds);
        }
    }
}

// With the map as its own basemap, a right turn becomes a basemap turn when the arriving road's speed class is 5 or
// more (bit 6 above 5), or else the leaving road's is above 4.
TEST(Maneuvers, TurnsOnTheBasemap) {
    struct {
        std::uint8_t in, out;
        std::uint8_t kind;
    } const cases[] = {{6, 3, 17 | 0x40}, {5, 3, 17}, {3, 5, 17}, {4, 4, 2}};
    for (int format : {1, 2}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(c.in) + " " + std::to_string(c.out));
            Town_t town;
            std::uint32_t const a = town.Node(cCentre);
            std::uint32_t const b = town.Node(Towards(cCentre, 0, 300));
            std::uint32_t const d = town.Node(Towards(town.model.nodes[b].at, 90, 300));
            NetLink_t in, out;
            in.speedClass = c.in;
            out.speedClass = c.out;
            std::uint32_t const main = town.Link({a, b}, "MAIN", in);
            std::uint32_t const side = town.Link({b, d}, "SIDE", out);
            TownMap_t m(town.model, format);
            ASSERT_EQ(m.status, 0);
            auto& [files, map, view, opened] = m;
            MDB_rte_goal_type start = Goal(map, town.model, main), destination = Goal(map, town.model, side);
            std::vector<std::uint64_t> buffer(1 << 17);
            ASSERT_EQ(MDB_find_route(&view, &start, &view, &destination, &map.wa, buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size() * 8), nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                      0);
            auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
            ASSERT_EQ(route->lnk_cnt, 1u);
            EXPECT_EQ(route->links[0].mnvr, c.kind);
        }
    }
}

// A keep left at a motorway fork, behind a ramp that left the motorway on the left within the same link: the ramp's
// junction gets a record of its own with a keep right.
TEST(Maneuvers, AKeepLooksBackForAnEarlierFork) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        NetLink_t const motorway = Motorway(), ramp = Ramp(3);
        Town_t town;
        std::uint32_t const s = town.Node(Towards(cCentre, 180, 300));
        std::uint32_t const w = town.Node(cCentre);
        std::uint32_t const f = town.Node(Towards(cCentre, 0, 300));
        std::uint32_t const j = town.Node(Towards(cCentre, 0, 600));
        Point_t const at = town.model.nodes[j].at;
        std::uint32_t const off = town.Node(Towards(town.model.nodes[f].at, -20, 300));
        std::uint32_t const left = town.Node(Towards(at, -15, 300));
        std::uint32_t const right = town.Node(Towards(at, 15, 300));
        std::uint32_t const before = town.Link({s, w}, "M1", motorway);
        std::uint32_t const through = town.Link({w, f, j}, "M1", motorway);
        town.Link({f, off}, "", ramp);
        std::uint32_t const north = town.Link({j, left}, "M2", motorway);
        town.Link({j, right}, "M3", motorway);
        Routed_t const r = Route(town.model, format, before, north);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.kinds, (std::vector<std::uint8_t>{0, 25, 24}));
        // The fork's record runs on along the same link, with the piece from the fork to the keep.
        EXPECT_EQ(MDB_rte_lnk_id(&r.records[1]), r.linkIds[through]);
        EXPECT_NEAR(r.records[0].lnk_len, 300, 3);
        EXPECT_NEAR(r.records[1].lnk_len, 300, 3);
    }
}

// A minor road's link runs on through a fork that asks for a keep right: the record is split there, its first piece
// up to the fork and the new record's from there on.
TEST(Maneuvers, ALinkIsSplitAtAForkOnTheWay) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        NetLink_t road;
        road.speedClass = 4;
        Town_t town;
        std::uint32_t const s = town.Node(Towards(cCentre, 180, 300));
        std::uint32_t const w = town.Node(cCentre);
        std::uint32_t const f = town.Node(Towards(cCentre, 0, 200));
        std::uint32_t const j = town.Node(Towards(cCentre, 0, 600));
        std::uint32_t const n = town.Node(Towards(cCentre, 0, 900));
        std::uint32_t const off = town.Node(Towards(town.model.nodes[f].at, -20, 300));
        std::uint32_t const before = town.Link({s, w}, "MAIN", road);
        std::uint32_t const through = town.Link({w, f, j}, "MAIN", road);
        town.Link({f, off}, "WEST", road);
        std::uint32_t const after = town.Link({j, n}, "MAIN", road);
        Routed_t const r = Route(town.model, format, before, after);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.kinds, (std::vector<std::uint8_t>{0, 25, 0}));
        EXPECT_EQ(MDB_rte_lnk_id(&r.records[1]), r.linkIds[through]);
        EXPECT_NEAR(r.records[0].lnk_len, 200, 3);
        EXPECT_NEAR(r.records[1].lnk_len, 400, 3);
    }
}

// Two right turns around an unnamed piece whose guidance bits are set become one instruction at the first junction,
// which takes the second one's kind and loses its name; without guidance bits on a piece that long they stay two.
TEST(Maneuvers, TwoRightTurnsMergeIntoTheFirst) {
    for (int format : {1, 2}) {
        for (bool guided : {true, false}) {
            SCOPED_TRACE(std::to_string(format) + (guided ? " guided" : ""));
            Town_t town;
            std::uint32_t const n0 = town.Node(cCentre);
            std::uint32_t const n1 = town.Node(Towards(cCentre, 0, 200));
            std::uint32_t const n2 = town.Node(Towards(town.model.nodes[n1].at, 90, 40));
            std::uint32_t const n3 = town.Node(Towards(town.model.nodes[n2].at, 180, 200));
            NetLink_t piece;
            piece.unlabelled = true;
            if (guided) piece.guidance = {.kind = 1, .entries = {{0, 0x01}}};
            std::uint32_t const main = town.Link({n0, n1}, "MAIN");
            town.Link({n1, n2}, "", piece);
            std::uint32_t const back = town.Link({n2, n3}, "BACK");
            Routed_t const r = Route(town.model, format, main, back);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.kinds, guided ? (std::vector<std::uint8_t>{2 | 0x20, 0}) : (std::vector<std::uint8_t>{2, 2}));
        }
    }
}

// A keep right at a fork is dropped when a right turn follows within 60 m, and stays when it follows further on.
TEST(Maneuvers, AKeepJustBeforeATurnIsDropped) {
    for (int format : {1, 2}) {
        for (auto const& [metres, keep] : {std::pair{50.0, 0}, std::pair{75.0, 25}}) {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(metres));
            Town_t town;
            std::uint32_t const n0 = town.Node(cCentre);
            std::uint32_t const fork = town.Node(Towards(cCentre, 0, 200));
            Point_t const at = town.model.nodes[fork].at;
            std::uint32_t const west = town.Node(Towards(at, -20, 200));
            std::uint32_t const east = town.Node(Towards(at, 20, metres));
            std::uint32_t const side = town.Node(Towards(town.model.nodes[east].at, 110, 200));
            std::uint32_t const a = town.Link({n0, fork}, "MAIN");
            town.Link({fork, west}, "WEST ROAD");
            town.Link({fork, east}, "EAST ROAD");
            std::uint32_t const t = town.Link({east, side}, "SIDE");
            Routed_t const r = Route(town.model, format, a, t);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.kinds, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(keep), 2}));
        }
    }
}

// A link through a junction that asks for no instruction is split there, and joined again: one record.
TEST(Maneuvers, ARecordThatOnlyRepeatsItsLinkIsJoinedToTheOneBefore) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Town_t town;
        std::uint32_t const s = town.Node(Towards(cCentre, 180, 200));
        std::uint32_t const n0 = town.Node(cCentre);
        std::uint32_t const n1 = town.Node(Towards(cCentre, 0, 200));
        std::uint32_t const n2 = town.Node(Towards(cCentre, 0, 400));
        std::uint32_t const e = town.Node(Towards(town.model.nodes[n2].at, 0, 200));
        std::uint32_t const east = town.Node(Towards(town.model.nodes[n1].at, 90, 200));
        std::uint32_t const before = town.Link({s, n0}, "MAIN");
        std::uint32_t const through = town.Link({n0, n1, n2}, "MAIN");
        town.Link({n1, east}, "SIDE");
        std::uint32_t const after = town.Link({n2, e}, "MAIN");
        Routed_t const r = Route(town.model, format, before, after);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.records.size(), 2u);
        EXPECT_EQ(MDB_rte_lnk_id(&r.records[0]), r.linkIds[through]);
        EXPECT_NEAR(r.records[0].lnk_len, 400, 3);
        EXPECT_EQ(r.kinds, (std::vector<std::uint8_t>{0, 0}));
    }
}

// The dynamic costs of the caller go into the route's time, record by record, but for the first and the last; an
// answer of all ones makes the time all ones.
struct DynamicCosts_t {
    std::uint32_t answer = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;  // Of the pass: from and to.
    static std::uint32_t Cost(MDB_dyn_cost_data_type* data, void* context) {
        auto* self = static_cast<DynamicCosts_t*>(context);
        if (data->dc_cos == 0) self->steps.push_back({data->dc_from, data->dc_to});  // The pass's calls.
        return self->answer;
    }
};

TEST(Maneuvers, DynamicCostsAreAddedToTheTime) {
    Roundabout_t const town;
    for (int format : {1, 2}) {
        for (std::uint32_t answer : {7u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(answer));
            TownMap_t m(town.model, format);
            ASSERT_EQ(m.status, 0);
            auto& [files, map, view, opened] = m;
            MDB_rte_goal_type start = Goal(map, town.model, town.roads[0]);
            MDB_rte_goal_type destination = Goal(map, town.model, town.roads[3]);
            DynamicCosts_t costs;
            costs.answer = answer;
            std::vector<std::uint64_t> buffer(1 << 17);
            ASSERT_EQ(MDB_find_route(&view, &start, &view, &destination, nullptr, buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size() * 8), nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, DynamicCosts_t::Cost, &costs, nullptr, nullptr, nullptr),
                      0);
            auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
            ASSERT_EQ(route->lnk_cnt, 4u);
            std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;
            for (std::uint32_t i = 1; i + 1 < route->lnk_cnt; ++i) {
                steps.push_back({MDB_rte_lnk_node(&route->links[i]), MDB_rte_lnk_node(&route->links[i + 1])});
            }
            EXPECT_EQ(costs.steps, steps);
            std::uint64_t time = route->start_time;
            for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) time += route->links[i].lnk_time;
            if (answer == 0xFFFFFFFF) {
                EXPECT_EQ(route->time, 0xFFFFFFFFu);
            } else {
                EXPECT_EQ(route->time, time + 2 * answer);
                for (std::uint32_t i = 0; i < route->lnk_cnt; ++i) {
                    EXPECT_EQ(route->links[i].lnk_spd_cls, i == 0 || i == 3 ? 0 : answer) << i;
                }
            }
        }
    }
}

// A route record whose node the roundabout never reaches: the walk goes round until it gives up.
TEST(Maneuvers, ARoundaboutWalkThatNeverArrivesFails) {
    Roundabout_t town;
    for (NetLink_t& link : town.model.links) link.roadClass = 3;  // No link is split.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        TownMap_t m(town.model, format);
        ASSERT_EQ(m.status, 0);
        auto& [files, map, view, opened] = m;
        MDB_rte_goal_type start = Goal(map, town.model, town.roads[0]);
        MDB_rte_goal_type destination = Goal(map, town.model, town.roads[5]);
        PassArea_t pass({&view}, start, destination);
        // From ring node 0 round the ring to the outer end of road 5, which lies on no ring link.
        std::vector<MDB_rte_link_type> records(2);
        for (MDB_rte_link_type& r : records) r.lnk_map_id = view.values.map_id;
        MDB_rte_set_lnk_node(&records[0], files.nod.layout.nodeIds[0]);
        MDB_rte_set_lnk_id(&records[0], files.net.linkIds[0]);
        records[0].lnk_flags = MDB_LNK_ALONG;
        MDB_rte_set_lnk_node(&records[1], files.nod.layout.nodeIds[town.model.links[town.roads[5]].nodes[0]]);
        MDB_rte_type rte;
        rte.lnk_cnt = 2;
        rte.links = records.data();
        EXPECT_EQ(RTE_get_route_maneuvers(&pass.route, &rte, &start, &destination, 0xFFFFFFFF, records.data() + 2), 1);
    }
}

// A record between two records of another map is the only one on its map: it is doubled, the first copy without
// length, time or speed class.
TEST(Maneuvers, ARecordAloneOnItsMapIsDoubled) {
    UTurn_t const town(40);
    TownMap_t a(town.model, 1), b(town.model, 1);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    b.view.values.map_id = a.view.values.map_id + 1;  // Another map of the same roads.
    MDB_rte_goal_type start = Goal(a.map, town.model, town.main);
    MDB_rte_goal_type destination = Goal(a.map, town.model, town.back);
    PassArea_t pass({&a.view, &b.view}, start, destination);
    auto const id = [&](std::uint32_t n) { return a.files.nod.layout.nodeIds[n]; };
    std::vector<MDB_rte_link_type> records(4);
    records[0].lnk_map_id = records[2].lnk_map_id = a.view.values.map_id;
    records[1].lnk_map_id = b.view.values.map_id;
    MDB_rte_set_lnk_node(&records[0], id(town.n1));
    MDB_rte_set_lnk_node(&records[1], id(town.n1));
    MDB_rte_set_lnk_id(&records[1], a.files.net.linkIds[town.bend]);
    records[1].lnk_flags = MDB_LNK_ALONG;
    records[1].lnk_len = 4000;
    records[1].lnk_time = 5;
    records[1].lnk_spd_cls = 3;
    MDB_rte_set_lnk_node(&records[2], id(town.n2));
    MDB_rte_type rte;
    rte.lnk_cnt = 3;
    rte.links = records.data();
    RTE_get_route_maneuvers(&pass.route, &rte, &start, &destination, 0xFFFFFFFF, records.data() + 4);
    ASSERT_EQ(rte.lnk_cnt, 4u);
    std::vector<std::uint32_t> ids;
    for (MDB_rte_link_type const& r : records) ids.push_back(r.lnk_map_id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{a.view.values.map_id, b.view.values.map_id, b.view.values.map_id,
                                               a.view.values.map_id}));
    EXPECT_EQ(MDB_rte_lnk_node(&records[1]), MDB_rte_lnk_node(&records[2]));
    EXPECT_EQ(records[1].lnk_len, 0u);
    EXPECT_EQ(records[1].lnk_time, 0u);
    EXPECT_NE(records[2].lnk_len, 0u);
    // Too small a room for the copy.
    rte.lnk_cnt = 3;
    records[3] = records[2] = records[1] = MDB_rte_link_type{};
    records[1].lnk_map_id = b.view.values.map_id;
    records[2].lnk_map_id = a.view.values.map_id;
    EXPECT_EQ(RTE_get_route_maneuvers(&pass.route, &rte, &start, &destination, 0xFFFFFFFF, records.data() + 3), 2);
}

// The work area lies at the start of the closed-list heap's memory, which must be longer than it: at its exact size
// the pass only clears the turn values and positions.
TEST(Maneuvers, AClosedListMemoryOfTheWorkAreaSizeIsTooSmall) {
    for (std::size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        std::vector<std::max_align_t> memory(sizeof(rte_maneuver_wa_type) / sizeof(std::max_align_t) + 2);
        RTE_wa_type route;
        route.clist_heap.base = reinterpret_cast<unsigned char*>(memory.data());
        route.clist_heap.max_len = static_cast<std::uint32_t>(sizeof(rte_maneuver_wa_type) + extra);
        std::vector<MDB_rte_link_type> records(2);
        for (MDB_rte_link_type& r : records) {
            r.mnvr = 0x47;
            r.mnvr_posn[0] = r.mnvr_posn[1] = 5;
            r.lnk_len = 9;
        }
        MDB_rte_type rte;
        rte.lnk_cnt = 2;
        rte.links = records.data();
        MDB_rte_goal_type const goal;
        // With room for the work area the pass goes on, and fails on the route, whose maps the work area lacks.
        EXPECT_EQ(RTE_get_route_maneuvers(&route, &rte, &goal, &goal, 0xFFFFFFFF, records.data() + 2), extra ? 1 : 2);
        for (MDB_rte_link_type const& r : records) {
            EXPECT_EQ(r.mnvr, 0);
            EXPECT_EQ(r.mnvr_posn[0], 0);
            EXPECT_EQ(r.mnvr_posn[1], 0);
            EXPECT_EQ(r.lnk_len, 9u);
        }
    }
}

}  // namespace
