// The maneuver pass over whole routes of small fixture towns, through MDB_find_route: the turn values it gives the
// records, the records it splits, merges and removes, and its failures.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_Goals.h"
#include "MDB_Maneuvers.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteNodes.h"
#include "MDB_TestMap.h"
#include "Test_NetworkGenerator.h"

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
};

// The goal in the middle of a link's first stretch.
MDB_rte_goal_type Goal(test::OpenedFiles_t& map, NetworkModel_t const& model, std::uint32_t link) {
    std::vector<Point_t> const points = model.links[link].Points(model.nodes);
    MDB_rte_start_info_type start;
    start.posn = {points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
    start.radius = 5;
    MDB_uline_type line;
    MDB_nrst_linfo_type nearest;
    MDB_rte_goal_type goal;
    EXPECT_EQ(MDB_get_nrst_nodes(&map.wa, &start, &line, 257, &nearest, &goal), 0);
    return goal;
}

Routed_t Route(NetworkModel_t const& model, int format, std::uint32_t from, std::uint32_t to,
               MDB_rte_cfg_type const* cfg = nullptr) {
    test::RoadMapFiles_t const files = test::WriteRoadMap(model, format);
    test::OpenedFiles_t map(files.subfiles);
    Routed_t out;
    if (map.status != 0) return out;
    MDB_rte_nod_wa_type view;
    if (MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0) != 0) return out;
    MDB_rte_goal_type start = Goal(map, model, from), destination = Goal(map, model, to);
    std::vector<std::uint64_t> buffer(1 << 17);
    out.status = MDB_find_route(&view, &start, &view, &destination, nullptr, buffer.data(),
                                static_cast<std::uint32_t>(buffer.size() * 8), cfg, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (out.status == 0) {
        auto const* route = reinterpret_cast<MDB_rte_type const*>(buffer.data());
        out.header = *route;
        out.records.assign(route->links, route->links + route->lnk_cnt);
        if (route->jmp_recs) out.jumps.assign(route->jmp_recs, route->jmp_recs + route->jmp_rec_cnt);
        for (MDB_rte_link_type const& r : out.records) out.kinds.push_back(r.mnvr);
    }
    MDB_close_rte_nod_work_area(&view);
    return out;
}

// A one-way roundabout of ten nodes, driven counter-clockwise, with a road leaving outwards at each node: the route
// enters from the road at node 0 and leaves by the road at node k, so that every node it passes has an exit on the
// right.
struct Roundabout_t : Town_t {
    std::vector<std::uint32_t> roads;
    Roundabout_t() {
        std::vector<std::uint32_t> ring;
        for (int i = 0; i < 10; ++i) ring.push_back(Node(Towards(cCentre, -36.0 * i, 60)));
        NetLink_t way;
        way.roundabout = true;
        way.oneWay = true;
        for (int i = 0; i < 10; ++i) Link({ring[i], ring[(i + 1) % 10]}, "RING", way);
        for (int i = 0; i < 10; ++i) {
            std::uint32_t const outer = Node(Towards(cCentre, -36.0 * i, 240));
            roads.push_back(Link({outer, ring[i]}, "ROAD " + std::to_string(i)));
        }
    }
};

TEST(Maneuvers, RoundaboutExitsAreCountedUpToTheNinth) {
    struct {
        int exit;
        std::uint8_t value;  // At the exit.
    } const cases[] = {
        {1, 15}, {2, 15 | 1 << 6}, {3, 15 | 2 << 6}, {4, 15 | 3 << 6}, {5, 18}, {8, 18 | 3 << 6}, {9, 2},
    };
    Roundabout_t const town;
    for (int format : {1, 2}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " exit " + std::to_string(c.exit));
            Routed_t const r = Route(town.model, format, town.roads[0], town.roads[c.exit]);
            ASSERT_EQ(r.status, 0);
            std::vector<std::uint8_t> expected(c.exit + 1, 0);
            expected.front() = 14;
            expected.back() = c.value;
            EXPECT_EQ(r.kinds, expected);
        }
    }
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
