#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "roads/MDB_LinkHeader.h"
#include "route/MDB_Goals.h"
#include "route/MDB_StraightAhead.h"

namespace {

constexpr std::uint32_t cNone = 0xFFFFFFFF;

// Five links out of one junction: two streets, two ramps (types 8 and 9, form 3) and a third street.
test::NetworkModel_t Spokes() {
    test::NetworkModel_t model;
    test::Point_t const centre{0x200000, 0x300000};
    model.nodes.push_back({centre});
    std::uint8_t const types[] = {6, 6, 8, 9, 6};
    for (std::uint32_t i = 0; i < 5; ++i) {
        model.nodes.push_back({{centre.lat + 0x800 * static_cast<std::int32_t>(i + 1), centre.lon + 0x400}});
        test::NetLink_t link;
        link.nodes = {0, i + 1};
        link.name = "SPOKE";
        link.lineType = types[i];
        model.links.push_back(link);
    }
    return model;
}

struct Record_t {
    int link;  // Model link; -1 none.
    std::uint8_t bearing;
    std::uint8_t roadClass = 2;
    std::uint32_t flags = 0;
    bool neighbour = true;
};

TEST(StraightAhead, ChoosesTheRoadThatGoesOn) {
    test::NetworkModel_t const model = Spokes();
    test::RoutedNetwork_t m(model, 1);
    ASSERT_EQ(m.status, 0);
    std::uint32_t const against = MDB_ADJ_ONEWAY_AGAINST;
    struct {
        char const* what;
        std::vector<Record_t> records;  // Record 0 arrives.
        std::uint8_t accept;
        std::uint8_t expected;  // The chosen index; the count for none.
    } const cases[] = {
        {"two records: the other whatever its bend", {{0, 0}, {1, 64}}, 0, 1},
        {"two records: a ramp does not go on from a street", {{0, 0}, {2, 64}}, 0, 2},
        {"a ramp goes on from a ramp", {{2, 0}, {3, 128}, {1, 60}}, 0, 1},
        {"the least deviation, the rival bent 48 or more", {{0, 0}, {1, 128}, {4, 80}}, 0, 1},
        {"deviation 33 is no longer straight", {{0, 0}, {1, 95}, {4, 200}}, 0, 3},
        {"deviation 32 still is", {{0, 0}, {1, 96}, {4, 200}}, 0, 1},
        {"two equally straight roads of one class", {{0, 0}, {1, 128}, {4, 120}}, 0, 3},
        {"a rival off the choice's link drops it whatever its class", {{0, 0}, {1, 128, 4}, {4, 120, 0}}, 0, 3},
        {"a ramp is no rival of a street", {{0, 0}, {1, 128}, {2, 124}}, 0, 1},
        {"a one-way against is neither choice nor rival", {{0, 0}, {1, 128, 2, against}, {4, 136}}, 0, 2},
        {"the arriving link wins at once", {{0, 0}, {4, 128, 1}, {0, 110}, {1, 120, 1}}, 0, 2},
        {"on the arriving link a rival of as high a class drops it", {{0, 0, 1}, {4, 128, 1}, {0, 110}}, 0, 3},
        {"a record without a neighbour is passed over", {{0, 0}, {1, 128, 2, 0, false}, {4, 200}}, 0, 3},
        {"unless it is accepted", {{0, 0}, {1, 128, 2, 0, false}, {4, 200}}, 1, 1},
        {"no link takes the arriving form", {{2, 0}, {-1, 128}, {1, 30}}, 0, 1},
    };
    for (auto const& c : cases) {
        std::vector<MDB_adj_node_info_type> records;
        for (Record_t const& r : c.records) {
            MDB_adj_node_info_type record;
            record.adj_lnk_ofs = r.link < 0 ? cNone : m.net.linkIds.at(static_cast<std::size_t>(r.link));
            record.adj_node = r.neighbour ? 7 : cNone;
            record.adj_bearing = r.bearing;
            record.adj_flags = r.flags | std::uint32_t{r.roadClass} << MDB_ADJ_ROAD_SHIFT;
            records.push_back(record);
        }
        std::uint8_t const count = static_cast<std::uint8_t>(records.size());
        MDB_ulnk_hdr_type hdr{};
        std::uint8_t chosen = 99;
        std::uint8_t const found = MDB_find_straight_adj(&m.wa, records.data(), count, &hdr, 0, &chosen, c.accept);
        EXPECT_EQ(chosen, c.expected) << c.what;
        EXPECT_EQ(found, c.expected < count ? 1 : 0) << c.what;
    }
}

TEST(StraightAhead, FormsOfLinks) {
    test::NetworkModel_t const model = Spokes();
    for (int format : {1, 2}) {
        test::RoutedNetwork_t m(model, format);
        ASSERT_EQ(m.status, 0);
        std::uint8_t const forms[] = {0, 0, 3, 3, 0};
        for (std::size_t i = 0; i < model.links.size(); ++i) {
            MDB_ulnk_hdr_type hdr{};
            std::uint8_t form = 9;
            ASSERT_EQ(RTE_get_link_guid_attr(&m.wa, &hdr, m.net.linkIds[i], &form), 0);
            EXPECT_EQ(form, forms[i]) << format << " " << i;
            EXPECT_EQ(hdr.lnk_id, m.net.linkIds[i]);
        }
        MDB_ulnk_hdr_type hdr{};
        std::uint8_t form = 0;
        EXPECT_NE(RTE_get_link_guid_attr(&m.wa, &hdr, cNone, &form), 0);
        // A failed read of the arriving form chooses nothing.
        MDB_adj_node_info_type records[2];
        records[0].adj_lnk_ofs = cNone;
        records[1].adj_lnk_ofs = m.net.linkIds[1];
        records[1].adj_node = 7;
        std::uint8_t chosen = 0;
        EXPECT_EQ(MDB_find_straight_adj(&m.wa, records, 2, &hdr, 0, &chosen, 0), 0);
        EXPECT_EQ(chosen, 2);
        EXPECT_EQ(MDB_find_straight_adj(&m.wa, records, 2, &hdr, 2, &chosen, 0), 0);
    }
}

}  // namespace

namespace {

// The point `km` east and `northKm` north of a corner inside the default map box, on the map's 24-bit grid.
test::Point_t At(double km, double northKm) {
    std::int32_t const lat = 0x0F800000, lon = 0x07800000;
    double const cosine = std::cos(lat * std::numbers::pi / 2147483648.0);
    auto const grid = [](double v) { return static_cast<std::int32_t>(v / 256) * 256; };
    return test::Point_t{lat + grid(northKm * 107170), lon + grid(km * 107170 / cosine)};
}

// A one-way start link into a road that goes straight on through two junctions, past a 20 m link, to a dead end.
//
//            3
//            |
//  0 ->----- 1 --------- 2 ---- 4 - 5 ---- 6
test::NetworkModel_t StraightOn() {
    test::NetworkModel_t model;
    for (test::Point_t p : {At(0, 0), At(0.4, 0), At(1.4, 0), At(0.4, 0.5), At(1.8, 0), At(1.82, 0), At(2.22, 0)}) {
        model.nodes.push_back({p});
    }
    for (auto [a, b] : {std::pair{0u, 1u}, {1u, 2u}, {1u, 3u}, {2u, 4u}, {4u, 5u}, {5u, 6u}}) {
        test::NetLink_t link;
        link.nodes = {a, b};
        link.name = "ON";
        link.oneWay = a == 0;
        model.links.push_back(link);
    }
    return model;
}

// A start at the middle of the model's first link, a one-way link, so that only its end B is usable.
MDB_rte_start_info_type OnwardsFromTheFirstLink(test::NetworkModel_t const& model) {
    std::vector<test::Point_t> const points = model.links[0].Points(model.nodes);
    MDB_rte_start_info_type start;
    start.posn = {points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
    start.radius = 50;
    start.origin = 1;
    start.adjust = 1;
    return start;
}

TEST(StraightAhead, FollowsTheRoadForADistance) {
    test::NetworkModel_t const model = StraightOn();
    for (int format : {1, 2}) {
        test::RoutedNetwork_t m(model, format);
        ASSERT_EQ(m.status, 0);
        MDB_rte_start_info_type start = OnwardsFromTheFirstLink(model);
        auto const node = [&](std::uint32_t n) { return m.nod.layout.nodeIds[n]; };
        struct {
            std::uint32_t metres;
            int link;  // Model link reached.
            std::uint32_t behind, ahead;
        } const cases[] = {
            {100, 0, 0, 1},   // Not as far as the link's end: the goal's own link.
            {500, 1, 1, 2},   // Runs out on the next link.
            {1300, 3, 2, 4},  // Straight on through node 2.
            {1615, 3, 2, 4},  // Runs out on the 20 m link: not stepped onto.
            {1650, 5, 5, 6},  // Past it.
            {9000, 5, 5, 6},  // The dead end stops the walk.
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " " + std::to_string(c.metres));
            MDB_uline_type line;
            std::uint32_t link = 0, behind = 0, ahead = 0;
            ASSERT_EQ(MDB_project_dist_along_road(&m.wa, c.metres, &start, &line, 257, &link, &behind, &ahead), 0);
            EXPECT_EQ(link, m.net.linkIds[static_cast<std::size_t>(c.link)]);
            EXPECT_EQ(behind, node(c.behind));
            EXPECT_EQ(ahead, node(c.ahead));
        }
        // Both ends usable: nothing to follow.
        start.adjust = 0;
        MDB_uline_type line;
        std::uint32_t link = 0, behind = 0, ahead = 0;
        EXPECT_EQ(MDB_project_dist_along_road(&m.wa, 500, &start, &line, 257, &link, &behind, &ahead), 0);
        EXPECT_EQ(link, cNone);
        EXPECT_EQ(behind, cNone);
        EXPECT_EQ(ahead, cNone);
    }
}

}  // namespace

namespace {

// A ring of three short links, the first one-way, in a format-2 file whose distance unit is so coarse that they all
// read 0 m long: following the road never uses up the distance, and the walk ends with 1 once it has gone round more
// often than the file has nodes.
//
//    0 ->- 1, 1 --- 2, 2 --- 0, with 2 to the north between them.
TEST(StraightAhead, ARingOfLinksWithoutLengthEndsTheWalk) {
    test::NetworkModel_t model;
    for (test::Point_t p : {At(0, 0), At(0.1, 0), At(0.05, 0.08)}) model.nodes.push_back({p});
    for (auto [a, b] : {std::pair{0u, 1u}, {1u, 2u}, {2u, 0u}}) {
        test::NetLink_t link;
        link.nodes = {a, b};
        link.name = "RING";
        link.oneWay = a == 0;
        model.links.push_back(link);
    }
    test::NodOptions_t options;
    options.distanceShift = 7;  // Units of 2^15 position units, about 300 m: each link rounds to 0.
    test::RoutedNetwork_t m(model, 2, {}, options);
    ASSERT_EQ(m.status, 0);
    MDB_rte_start_info_type const start = OnwardsFromTheFirstLink(model);
    MDB_uline_type line;
    std::uint32_t link = 0, behind = 0, ahead = 0;
    EXPECT_EQ(MDB_project_dist_along_road(&m.wa, 500, &start, &line, 257, &link, &behind, &ahead), 1);
    // Within the first link the walk does not start.
    EXPECT_EQ(MDB_project_dist_along_road(&m.wa, 20, &start, &line, 257, &link, &behind, &ahead), 0);
    EXPECT_EQ(link, m.net.linkIds[0]);
    EXPECT_EQ(ahead, m.nod.layout.nodeIds[1]);
}

}  // namespace
