#include <vector>

#include <gtest/gtest.h>

#include "MDB_LinkHeader.h"
#include "MDB_StraightAhead.h"
#include "MDB_TestMap.h"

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
