#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MDB_TestRoute.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_RouteCosts.h"

namespace {

using test::CostArea_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;

MDB_adj_node_info_type Flags(std::uint32_t flags) {
    MDB_adj_node_info_type adj;
    adj.adj_flags = flags;
    return adj;
}

TEST(Avoidance, PreferencesAndAvoidedKinds) {
    constexpr std::uint32_t L = 800;
    struct {
        char const* name;
        std::array<std::uint8_t, 3> prefs;
        std::uint8_t category, arriving, direction;
        std::uint32_t flags;
        std::uint8_t avoidA, unpaved, vehicle;
        std::uint32_t linkCost, expected;
    } const cases[] = {
        {"neutral", {128, 128, 128}, 0, 0, 1, 0, 1, 1, 0, L, 2 * L},
        {"129", {129, 128, 128}, 0, 0, 1, 0, 1, 1, 0, L, L + L / 8},
        {"64", {64, 128, 128}, 0, 0, 1, 0, 1, 1, 0, L, L},
        {"255", {255, 128, 128}, 0, 0, 1, 0, 1, 1, 0, L, 9 * L},
        {"0", {0, 128, 128}, 0, 0, 1, 0, 1, 1, 0, L, 0},
        // From preference 100 onto 200: 4450 for 200, and (100 × 120 + 120) >> 8 = 47 for the change.
        {"onto a less preferred category", {100, 128, 200}, 2, 0, 1, 0, 1, 1, 0, L, 4450 + 47},
        {"the same, backward", {100, 128, 200}, 2, 0, 0, 0, 1, 1, 0, L, 4450},
        {"off a less preferred category backward", {200, 128, 100}, 2, 0, 0, 0, 1, 1, 0, L, 1250 + 47},
        {"avoided kind at level 3", {128, 128, 128}, 0, 0, 1, 1u << 27, 3, 1, 0, L, 4 * L},
        {"avoided kind at level 1", {128, 128, 128}, 0, 0, 1, 1u << 27, 1, 1, 0, L, 2 * L},
        {"unpaved at level 2", {128, 128, 128}, 0, 0, 1, MDB_ADJ_UNPAVED, 1, 2, 0, L, 3 * L},
        {"access bit 7 for class 0", {128, 128, 128}, 0, 0, 1, 1u << 24, 1, 1, 0, L, 3 * L},
        {"access bit 7 for class 1", {128, 128, 128}, 0, 0, 1, 1u << 24, 1, 1, 1, L, 2 * L},
        {"saturates", {255, 128, 128}, 0, 0, 1, MDB_ADJ_UNPAVED, 1, 255, 0, 0x40000000, RTE_cost_max},
    };
    for (auto const& c : cases) {
        CostArea_t area;
        std::copy(c.prefs.begin(), c.prefs.end(), area.cfg.cat_pref);
        area.cfg.avoid_lvl_a = c.avoidA;
        area.cfg.avoid_unpaved = c.unpaved;
        area.cfg.vehicle = c.vehicle;
        area.Refresh();
        MDB_rte_node_info_type node;
        MDB_adj_node_info_type const adj = Flags(c.flags);
        EXPECT_EQ(RTE_get_avoidance_cost(&area.route, &node, &adj, c.linkCost, c.category, c.arriving, c.direction,
                                         nullptr, nullptr),
                  c.expected)
            << c.name;
    }
}

// The dynamic-cost callback's record, and what its answer costs.
struct Dynamic_t {
    static std::uint32_t Answer(MDB_dyn_cost_data_type* data, void* context) {
        auto* self = static_cast<Dynamic_t*>(context);
        self->seen = *data;
        ++self->calls;
        return self->answer;
    }
    std::uint32_t answer = 0;
    int calls = 0;
    MDB_dyn_cost_data_type seen;
};

TEST(Avoidance, DynamicCosts) {
    struct {
        std::uint32_t answer;
        std::uint8_t fastest;
        std::uint32_t expected;
    } const cases[] = {
        {80, 1, 80},
        {80, 0, (80 + 7) / 8 * 25},
        {cNone, 1, 1800},  // Not a prohibition.
        {cNone, 0, 1800 * 25},
    };
    MDB_rte_nod_wa_type view;
    view.values.map_id = 0x100;
    MDB_rte_goal_type destination;
    scposn_type const from{1000, 2000}, to{3000, 4000};
    for (auto const& c : cases) {
        CostArea_t area;
        Dynamic_t dynamic;
        dynamic.answer = c.answer;
        area.cfg.fastest = c.fastest;
        area.route.dyn_cost_fn = &Dynamic_t::Answer;
        area.route.dyn_cost_ud = &dynamic;
        area.route.fwd.target = &destination;
        MDB_adj_node_info_type adj = test::Adjacency(0, 2, 1);
        adj.adj_node = 77;
        adj.adj_lnk_ofs = 0x450;
        adj.adj_dist_m = 1000;
        adj.adj_class = 3;  // Three bonus steps, km/h: 45 km/h.
        EXPECT_EQ(rte_get_avoid_cost(&area.route, &view, 5u << 24 | 12, &adj, &from, &to, 0), c.expected);
        ASSERT_EQ(dynamic.calls, 1);
        MDB_dyn_cost_data_type const& d = dynamic.seen;
        EXPECT_EQ(d.dc_view, &view);
        EXPECT_EQ(d.dc_spd_cls, 2);
        EXPECT_EQ(d.dc_dir, 1);
        EXPECT_EQ(d.dc_plain, 0);
        EXPECT_EQ(d.dc_lnk, 0x450u);
        EXPECT_EQ(d.dc_time, 79u);  // RTE_spd_dist_to_time_cost of 1000 m at 45 km/h.
        EXPECT_EQ(d.dc_from, 5u << 24 | 12);
        EXPECT_EQ(d.dc_to, 77u);
        EXPECT_EQ(d.dc_pnt_lo, 0xFFFF);
        EXPECT_EQ(d.dc_from_pos, &from);
        EXPECT_EQ(d.dc_to_pos, &to);
        EXPECT_EQ(d.dc_ref_pos, &destination);
        EXPECT_EQ(d.dc_len, 1000u);
        // A position-dependent cost lets the mean preference count: categories 0, 128, 255 give 127 for category 0,
        // (127 × 256 × 2) >> 7 = 508.
        area.cfg.cat_pref[0] = 0;
        area.cfg.cat_pref[2] = 255;
        area.Refresh();
        MDB_rte_node_info_type node;
        node.node_id = 12;
        node.posn = from;
        std::uint32_t const p = c.expected;
        EXPECT_EQ(RTE_get_avoidance_cost(&area.route, &node, &adj, 256, 0, 0, 1, &view, &to), RTE_saturate(p + 508ull));
        EXPECT_EQ(RTE_get_avoidance_cost(&area.route, &node, &adj, 256, 0, 0, 1, nullptr, nullptr), 0u);
    }
}

// A road east from n0 through n1 and n2 to n3, bent north between n0 and n1, and a road north from n1 to n4.
test::NetworkModel_t AvoidanceNetwork() {
    constexpr std::int32_t cLat = 0x0F8000 * 256, cLon = 0x078000 * 256, cStep = 256 * 64;
    test::NetworkModel_t model;
    auto const at = [&](std::int32_t x, std::int32_t y) { return test::Point_t{cLat + y * cStep, cLon + x * cStep}; };
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {20, 0}, {30, 0}, {10, 10}})
        model.nodes.push_back({at(x, y), 0, 0, {}});
    test::NetLink_t road;
    road.nodes = {0, 1, 2, 3};
    road.shapes = {{at(3, 6), at(7, 6)}};
    road.name = "ROAD";
    test::NetLink_t north;
    north.nodes = {1, 4};
    north.name = "NORTH";
    model.links = {road, north};
    return model;
}

// The network with a route work area whose link work area and line buffer serve the avoidance costs.
struct Avoiding_t {
    Avoiding_t() : model(AvoidanceNetwork()), map(model, 1) {
        status = map.status == 0 ? MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0) : map.status;
        area.route.lnk_wa = &linkArea;
        area.route.uline = &line;
        area.route.maps[0] = &view;
        area.route.map_cnt = 1;
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = Id(n);
            if (status == 0) status = MDB_get_node_info(&view, &block, &node);
            nodes.push_back(node);
        }
    }
    ~Avoiding_t() {
        MDB_close(&linkArea);
        MDB_close_rte_nod_work_area(&view);
    }

    std::uint32_t Id(std::uint32_t n) const { return map.nod.layout.nodeIds[n]; }
    std::uint32_t Link(std::uint32_t l) const { return map.net.linkIds[l]; }
    // The step from n towards m over link l, its far position estimated as the real one unless given.
    std::uint32_t Step(std::uint32_t n, std::uint32_t m, std::uint32_t l, scposn_type const* estimate = nullptr) {
        MDB_adj_node_info_type records[30];
        std::uint8_t count = 0;
        MDB_get_node_adj_list(&view, Id(n), records, 30, &count, nullptr, nullptr, 1);
        for (std::uint8_t i = 0; i < count; ++i) {
            if (records[i].adj_node == Id(m) && records[i].adj_lnk_ofs == Link(l)) {
                return rte_get_avoid_cost(&area.route, &view, Id(n), &records[i], &nodes[n].posn,
                                          estimate ? estimate : &nodes[m].posn, 1);
            }
        }
        ADD_FAILURE() << "no step n" << n << " to n" << m;
        return 0;
    }
    void Avoid(std::vector<MDB_rte_avoid_link_type> const& list) {
        links = list;
        for (MDB_rte_avoid_link_type& r : links) r.pnt_a = r.pnt_b = 0xFFFF;
        area.route.avoid_links = links.data();
        area.cfg.avoid_link_cnt = static_cast<std::uint16_t>(links.size());
    }
    void Areas(std::vector<MDB_bbox_type_tag> const& list, std::uint32_t cost) {
        boxes = list;
        area.route.avoid_areas = boxes.data();
        area.cfg.avoid_area_cnt = static_cast<std::uint16_t>(boxes.size());
        area.cfg.avoid_area_cost = cost;
    }

    test::NetworkModel_t model;
    test::RoutedNetwork_t map;
    MDB_rte_nod_wa_type view;
    MDB_work_area_tag_type linkArea;
    MDB_uline_type line;
    CostArea_t area;
    std::vector<MDB_rte_node_info_type> nodes;
    std::vector<MDB_rte_avoid_link_type> links;
    std::vector<MDB_bbox_type_tag> boxes;
    int status = -1;
};

TEST(Avoidance, AvoidedLinksAndTheirLengthLimit) {
    Avoiding_t a;
    ASSERT_EQ(a.status, 0);
    std::uint32_t const mapId = a.view.values.map_id;
    // The stretch n0-n3 as given: every step along it.
    a.Avoid({{mapId, a.Link(0), a.Id(0), a.Id(3), 500, 0, 0, 0}});
    EXPECT_EQ(a.Step(0, 1, 0), 500u);
    EXPECT_EQ(a.Step(2, 1, 0), 500u);
    EXPECT_EQ(a.Step(2, 3, 0), 500u);
    EXPECT_EQ(a.Step(1, 4, 1), 0u);  // Another link.
    EXPECT_EQ(a.links[0].pnt_a, 0);
    EXPECT_EQ(a.links[0].pnt_b, 3);
    // Limited to 1 m beyond n1 from n0: B becomes n1.
    MDB_adj_node_info_type first[2];
    std::uint8_t count = 0;
    std::uint32_t const road = a.Link(0);
    ASSERT_EQ(MDB_get_node_adj_list(&a.view, a.Id(0), first, 2, &count, nullptr, &road, 1), 0);
    std::uint32_t const toN1 = first[0].adj_dist_m;
    a.Avoid({{mapId, road, a.Id(0), a.Id(3), 500, toN1 + 1, 0, 0}});
    EXPECT_EQ(a.Step(0, 1, 0), 500u);
    EXPECT_EQ(a.Step(1, 2, 0), 0u);
    EXPECT_EQ(a.links[0].pnt_b, 1);
    // Given from n3 backwards: A and B are exchanged so that A's index is the smaller.
    a.Avoid({{mapId, road, a.Id(3), a.Id(1), 700, 0, 0, 0}});
    EXPECT_EQ(a.Step(0, 1, 0), 0u);
    EXPECT_EQ(a.Step(1, 2, 0), 700u);
    EXPECT_EQ(a.links[0].node_a, a.Id(1));
    EXPECT_EQ(a.links[0].pnt_a, 1);
    EXPECT_EQ(a.links[0].pnt_b, 3);
    // Another map's link is not this one.
    a.Avoid({{mapId + 1, road, a.Id(0), a.Id(3), 500, 0, 0, 0}});
    EXPECT_EQ(a.Step(0, 1, 0), 0u);
    // The first overlapping record decides; a prohibiting one beats a finite area.
    a.Avoid({{mapId, road, a.Id(2), a.Id(3), cNone, 0, 0, 0}, {mapId, road, a.Id(0), a.Id(3), 500, 0, 0, 0}});
    a.Areas(
        {{a.nodes[3].posn.lat + 100, a.nodes[3].posn.lon + 100, a.nodes[3].posn.lat - 100, a.nodes[3].posn.lon - 100}},
        300);
    EXPECT_EQ(a.Step(3, 2, 0), cNone);
    EXPECT_EQ(a.Step(1, 2, 0), 500u);
    a.area.cfg.fastest = 0;
    EXPECT_EQ(a.Step(1, 2, 0), 500u * 25);
}

bool Inside(scposn_type const& p, MDB_bbox_type_tag const& box) {
    return p.lat >= box.south && p.lat <= box.north && p.lon >= box.west && p.lon <= box.east;
}

// Avoided areas over the bent step n0-n1 against a brute-force test of its segments: an area counts when n0 lies
// in it, or when the straight line to n1 touches the area widened by 0x4000 and n1 or a segment of the road does.
TEST(Avoidance, AvoidedAreasAgainstTheRoadsSegments) {
    Avoiding_t a;
    ASSERT_EQ(a.status, 0);
    std::vector<test::Point_t> const points = a.model.links[0].Points(a.model.nodes);
    std::vector<scposn_type> bent;
    for (std::size_t i = 0; i < 4; ++i) bent.push_back({points[i].lat, points[i].lon});  // n0, two shapes, n1.
    scposn_type const n0 = bent.front(), n1 = bent.back();
    MDB_bbox_type_tag const extent{n0.lat + 8 * 16384, n1.lon + 2 * 16384, n0.lat - 2 * 16384, n0.lon - 2 * 16384};
    std::mt19937 random(143);
    int crossed = 0, roughOnly = 0;
    for (int i = 0; i < 400; ++i) {
        MDB_bbox_type_tag const box = test::SeededBox(random, extent);
        MDB_bbox_type_tag const rough{box.north + 0x4000, box.east + 0x4000, box.south - 0x4000, box.west - 0x4000};
        bool touches = Inside(n1, box);
        for (std::size_t k = 0; k + 1 < bent.size(); ++k)
            touches = touches || test::SegmentMeetsBox(bent[k], bent[k + 1], box);
        bool const expected = Inside(n0, box) || (test::SegmentMeetsBox(n0, n1, rough) && touches);
        a.Areas({box}, 300);
        ASSERT_EQ(a.Step(0, 1, 0), expected ? 300u : 0u)
            << box.south << "-" << box.north << " " << box.west << "-" << box.east;
        crossed += expected;
        roughOnly += test::SegmentMeetsBox(n0, n1, rough) && !expected;
    }
    EXPECT_GT(crossed, 40);
    EXPECT_GT(roughOnly, 10);  // The road's geometry decided against the rough test.
}

TEST(Avoidance, AvoidedAreasPayOnceAndProhibit) {
    Avoiding_t a;
    ASSERT_EQ(a.status, 0);
    scposn_type const n1 = a.nodes[1].posn;
    MDB_bbox_type_tag const around{n1.lat + 1000, n1.lon + 1000, n1.lat - 1000, n1.lon - 1000};
    MDB_bbox_type_tag const wider{n1.lat + 5000, n1.lon + 5000, n1.lat - 5000, n1.lon - 5000};
    a.Areas({around, wider}, 300);
    EXPECT_EQ(a.Step(1, 4, 1), 300u);  // From inside both.
    EXPECT_EQ(a.Step(4, 1, 1), 300u);  // Into both.
    // The estimate misses, but the rough test with it hits and the real position decides.
    scposn_type const off{n1.lat + 0x3000, n1.lon};
    EXPECT_EQ(a.Step(4, 1, 1, &off), 300u);
    // An estimate far off: the rough test misses and the area is not crossed.
    scposn_type const away{a.nodes[4].posn.lat, a.nodes[4].posn.lon + 200000};
    EXPECT_EQ(a.Step(4, 1, 1, &away), 0u);
    a.Areas({around}, cNone);
    EXPECT_EQ(a.Step(4, 1, 1), cNone);
    EXPECT_EQ(a.Step(2, 3, 0), 0u);
}

}  // namespace

namespace {

// Avoided links and areas priced over the network's NOD cut at every length and with seeded bytes flipped: any
// cost, no crash, no hang and no allocation beyond the file.
TEST(Avoidance, DamagedData) {
    test::NetworkModel_t const model = AvoidanceNetwork();
    test::RoutedNetworkFiles_t const files(model, 1);
    auto const id = [&](std::uint32_t n) { return files.nod.layout.nodeIds[n]; };
    int checked = 0;
    test::ForEachDamagedWithin(files.nod.bytes, 200, test::cReaderBuffers, [&](test::Bytes_t const& damaged) {
        test::OpenedFiles_t opened(files.subfiles, {{".NOD", damaged}});
        MDB_rte_nod_wa_type view;
        if (opened.status != 0 || MDB_open_rte_nod_work_area(&opened.wa, &view, 0, 0) != 0) return;
        CostArea_t area;
        MDB_work_area_tag_type linkArea;
        MDB_uline_type line;
        area.route.lnk_wa = &linkArea;
        area.route.uline = &line;
        std::uint32_t const road = files.net.linkIds[0];
        std::vector<MDB_rte_avoid_link_type> links = {
            {view.values.map_id, road, id(3), id(0), 500, 900, 0xFFFF, 0xFFFF},
            {view.values.map_id, road, id(1), id(2), cNone, 0, 0xFFFF, 0xFFFF}};
        area.route.avoid_links = links.data();
        area.cfg.avoid_link_cnt = 2;
        scposn_type const n1{model.nodes[1].at.lat, model.nodes[1].at.lon};
        MDB_bbox_type_tag const boxes[] = {{n1.lat + 20000, n1.lon - 5000, n1.lat + 10000, n1.lon - 60000}};
        area.route.avoid_areas = boxes;
        area.cfg.avoid_area_cnt = 1;
        area.cfg.avoid_area_cost = 300;
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = id(n);
            if (MDB_get_node_info(&view, &block, &node) != 0) continue;
            MDB_adj_node_info_type records[30];
            std::uint8_t count = 0;
            MDB_get_node_adj_list(&view, node.node_id, records, 30, &count, nullptr, nullptr, 1);
            for (std::uint8_t i = 0; i < count; ++i) {
                scposn_type const estimate{node.posn.lat + 30000, node.posn.lon + 30000};
                rte_get_avoid_cost(&area.route, &view, node.node_id, &records[i], &node.posn, &estimate, 1);
                ++checked;
            }
        }
        MDB_close(&linkArea);
        MDB_close_rte_nod_work_area(&view);
    });
    EXPECT_GT(checked, 1000);
}

}  // namespace
