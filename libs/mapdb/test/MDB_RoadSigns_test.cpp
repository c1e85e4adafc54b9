/*
 * Tests the reading of road signs: a link's sign list, the texts a sign points to, their form as
 * strings, and the search for the next sign along a road. Signs and texts lie on different links:
 * a sign names its destination link, a point on it and a text number, and that link's texts are
 * found by point and number. Both fixtures build the small network several times, since its sign
 * bytes contain link ids and label values known only once it has been written. The last test runs
 * these and other searches over damaged subfiles and accepts any status.
 */
#include <array>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapBytes.h"
#include "address/MDB_CrossLines.h"
#include "address/MDB_NearestAddress.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Window.h"
#include "features/MDB_Features.h"
#include "guidance/MDB_RoadSigns.h"
#include "labels/MDB_Labels.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Goals.h"
#include "route/MDB_StraightAhead.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::NetworkModel_t;
using test::operator+;

constexpr std::uint32_t cNone = 0xFFFFFFFF;
constexpr std::uint32_t cListLink = 0;  // Main St carries the signs,
constexpr std::uint32_t cTextLink = 1;  // its continuation east their texts.
// The kind of a text value starts at bit 23, above the label value. Kinds 1 to 4 occur in the
// expected values below, and a value of kind 0 is a number.
constexpr std::uint32_t cKind = 1u << 23;

Bytes_t U24(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16)};
}

// Signs at points 3, 5 and 7: header 0x15 (4-bit positions and destination points, a 2-bit high text number),
// entries of 2 packed bytes and 3 with the destination link and the text number's low bits.
Bytes_t SignList(std::uint32_t destination) {
    // The packed bytes read from the low bits up: 27 01 is 0x0127, position 7, destination point
    // 2, high text part 1. The low two bits of the text number sit above the link id, so 1 << 22
    // adds 1, and the number is 1 * 4 + 1 = 5.
    return Hex("15") + Hex("23 00") + U24(destination) + Hex("45 00") + U24(destination | 1u << 22) + Hex("27 01") +
           U24(destination | 1u << 22);
}

// Header 0x09: 4-bit keys and 8-bit group offsets. Keys 2 (group at 0) and 4 (at 16). Key 2: item 0 with exit "A2"
// and two second-string texts, item 1 a text of kind 6; key 4: item 0 a third-string text, item 1 a first one.
Bytes_t SignTexts(std::map<std::string, std::uint32_t> const& labels) {
    auto const value = [&](char const* name, std::uint32_t bits) { return U24(labels.at(name) | bits); };
    Bytes_t const group2 = Hex("15 03 A2 00 80") + value("NORTH ST", 0) + value("FARM TRACK", 3u << 22) + Hex("09 08") +
                           value("WEST RD", 3u << 22);
    Bytes_t const group4 = Hex("09 04") + value("SOUTH RD", 1u << 23) + Hex("09 01") + value("MAIN ST", 3u << 22);
    // The key entry 04 01 is 0x0104, key 4 and offset 0x10, so the first group has to be exactly
    // 16 bytes long; another length needs another entry.
    EXPECT_EQ(group2.size(), 16u);
    return Hex("09 02") + Hex("02 00") + Hex("04 01") + group2 + group4;
}

// The small network in one format, its signs' bytes written with the link ids and labels that the map takes.
struct SignMap_t {
    explicit SignMap_t(int format) : model(test::SmallNetwork()) {
        std::unique_ptr<test::RoutedNetwork_t> built = std::make_unique<test::RoutedNetwork_t>(model, format);
        // The first build supplies ids and labels; each round writes them into the sign bytes and
        // builds again, because adding signs can move both. The byte strings have the same length
        // in each round, so only the values in them change and the rounds can settle.
        for (int round = 0; round < 3; ++round) {
            model.links[cListLink].destinations1 = SignList(built->net.linkIds[cTextLink]);
            model.links[cTextLink].destinations2 = SignTexts(built->labels);
            built = std::make_unique<test::RoutedNetwork_t>(model, format);
        }
        map = std::move(built);
    }
    std::uint32_t Id(std::uint32_t link) const { return map->net.linkIds[link]; }
    std::uint32_t Label(char const* name) const { return map->labels.at(name); }

    NetworkModel_t model;
    std::unique_ptr<test::RoutedNetwork_t> map;
};

TEST(RoadSigns, SignsBetweenTwoPointsAndTheirTexts) {
    for (int format : {1, 2}) {
        SignMap_t s(format);
        ASSERT_EQ(s.map->status, 0);
        MDB_work_area_tag_type* wa = &s.map->wa;
        SCOPED_TRACE(format);
        // The range may be given from either end; the smaller bound is included and the larger is
        // not. Thus 7 and 3 give the signs at 3 and 5, and 0 to 3 gives none although a sign
        // stands at 3.
        struct {
            std::uint16_t lower, upper;
            std::vector<std::uint16_t> positions;
        } const cases[] = {{7, 3, {3, 5}}, {4, 8, {5, 7}}, {0, 3, {}}, {0, 100, {3, 5, 7}}};
        for (auto const& c : cases) {
            MDB_rte_sign_sws_type walk;
            walk.lower = c.lower;
            walk.upper = c.upper;
            walk.link = s.Id(cListLink);
            std::vector<std::uint16_t> positions;
            for (int status = MDB_get_1st_road_sign(wa, &walk); status == 0;
                 status = MDB_get_nxt_road_sign(wa, &walk)) {
                positions.push_back(walk.sign.position);
                EXPECT_EQ(walk.sign.dest_link, s.Id(cTextLink));
                EXPECT_EQ(walk.sign.link, s.Id(cListLink));
            }
            EXPECT_EQ(positions, c.positions) << c.lower << "-" << c.upper;
            EXPECT_EQ(walk.entry_size, 5);
            EXPECT_EQ(walk.count, 3);
        }
        MDB_rte_sign_sws_type walk;
        walk.upper = 100;
        walk.link = s.Id(cListLink);
        std::vector<MDB_rte_sign_loc_type> signs;
        for (int status = MDB_get_1st_road_sign(wa, &walk); status == 0; status = MDB_get_nxt_road_sign(wa, &walk))
            signs.push_back(walk.sign);
        ASSERT_EQ(signs.size(), 3u);
        EXPECT_EQ(signs[0].dest_point, 2);
        EXPECT_EQ(signs[0].text, 0);
        EXPECT_EQ(signs[1].dest_point, 4);
        EXPECT_EQ(signs[1].text, 1);
        EXPECT_EQ(signs[2].text, 5);  // High part 1, low bits 1.

        std::uint32_t values[20];
        std::uint32_t count = 9;
        ASSERT_EQ(MDB_get_road_sign_text(wa, &signs[0], values, 20, &count), 0);
        // The kind depends on the string a text belongs to as well as on its stored bits: FARM
        // TRACK and MAIN ST are both stored with 3 << 22, yet come back as kinds 3 and 1.
        EXPECT_EQ(
            std::vector<std::uint32_t>(values, values + count),
            (std::vector<std::uint32_t>{0xA2, s.Label("NORTH ST") | 2 * cKind, s.Label("FARM TRACK") | 3 * cKind}));
        // A short array is no error: the status stays 0, while the label reader reports 2 for a
        // cut text. A caller whose count equals its capacity cannot tell whether more was stored.
        ASSERT_EQ(MDB_get_road_sign_text(wa, &signs[0], values, 2, &count), 0);
        EXPECT_EQ(count, 2u);  // Cut at the capacity.
        ASSERT_EQ(MDB_get_road_sign_text(wa, &signs[1], values, 20, &count), 0);
        EXPECT_EQ(std::vector<std::uint32_t>(values, values + count),
                  (std::vector<std::uint32_t>{s.Label("MAIN ST") | 1 * cKind}));
        // Item 5 of key 2's group would lie beyond the texts' length.
        EXPECT_EQ(MDB_get_road_sign_text(wa, &signs[2], values, 20, &count), 1);
        // A destination point without a key and a link without texts both give 3 with nothing
        // returned, while a text number that leads beyond the texts is bad input, 1.
        MDB_rte_sign_loc_type missing = signs[0];
        missing.dest_point = 3;  // Between the keys.
        EXPECT_EQ(MDB_get_road_sign_text(wa, &missing, values, 20, &count), 3);
        EXPECT_EQ(count, 0u);
        missing.dest_link = s.Id(cListLink);  // A list and no texts.
        EXPECT_EQ(MDB_get_road_sign_text(wa, &missing, values, 20, &count), 3);

        // The result is 1 for the link that carries the sign list and 0 for the one the signs lead
        // to, which has only the texts. Go by this and not by the name.
        EXPECT_EQ(MDB_is_link_road_sign_dest(wa, s.Id(cListLink)), 1);
        EXPECT_EQ(MDB_is_link_road_sign_dest(wa, s.Id(cTextLink)), 0);
        EXPECT_EQ(MDB_is_link_road_sign_dest(wa, s.Id(2)), 0);
        walk.link = s.Id(2);
        EXPECT_EQ(MDB_get_1st_road_sign(wa, &walk), 3);
        walk.link = cNone;
        EXPECT_EQ(MDB_get_1st_road_sign(wa, &walk), 1);
    }
}

TEST(RoadSigns, TextValuesAsStrings) {
    SignMap_t s(1);
    ASSERT_EQ(s.map->status, 0);
    MDB_work_area_tag_type* wa = &s.map->wa;
    // A value without a kind is printed as hex digits, so 162 gives A2. length includes the
    // terminator: 3 is just enough for A2, while 2 leaves room for A and gives status 2.
    struct {
        std::uint32_t value;
        std::uint16_t length;
        int status;
        std::string text;
    } const cases[] = {
        {0xA2, 20, 0, "A2"},
        {162, 3, 0, "A2"},
        {0xA2, 2, 2, "A"},
        {0, 2, 0, "0"},
        {0x3FFFFF, 20, 0, "3FFFFF"},
        {0x12A, 20, 0, "12A"},
        {s.Label("MAIN ST") | 1 * cKind, 20, 0, "MAIN ST"},  // Kind 1 keeps its case.
        {s.Label("NORTH ST") | 2 * cKind, 20, 0, "North St"},
        {s.Label("SOUTH RD") | 4 * cKind, 20, 0, "South Rd"},
    };
    for (auto const& c : cases) {
        // One byte more than the reader is told about; its x must survive, which shows that
        // nothing is written right behind length.
        std::vector<char> buffer(c.length + 1, 'x');
        EXPECT_EQ(MDB_get_road_sign_label(wa, c.value, buffer.data(), c.length, 0), c.status) << c.text;
        EXPECT_EQ(std::string(buffer.data()), c.text);
        EXPECT_EQ(buffer[c.length], 'x');
    }
    wchar_t wide[20] = {};
    ASSERT_EQ(
        MDB_get_road_sign_label(wa, s.Label("NORTH ST") | 2 * cKind, reinterpret_cast<char*>(wide), sizeof wide, 1), 0);
    EXPECT_EQ(std::wstring(wide), L"North St");
}

// The small network with Farm Track one-way into the junction of four roads (n0): Bent Lane carries a sign to the
// track's end behind the junction, North St one to its far side; the track keeps their texts. With `junction` 3 North
// St leaves the junction (and its turn restriction goes), with 2 Bent Lane too, with 6 two roads join it, to the
// north-west and the south-east.
struct AlongRoad_t {
    AlongRoad_t(int format, std::uint8_t text, int junction = 4) : model(test::SmallNetwork()) {
        model.links[cFarm].oneWay = true;
        std::int32_t const step = 256 * 16;  // Of the small network's grid.
        // Adds a node x and y grid steps from n0 and returns its index. origin refers into
        // model.nodes, which push_back may move, so the new point has to be computed before the
        // push, as the argument here is.
        auto const node = [&](std::int32_t x, std::int32_t y) {
            test::Point_t const& origin = model.nodes[0].at;
            model.nodes.push_back({{origin.lat + y * step, origin.lon + x * step}});
            return static_cast<std::uint32_t>(model.nodes.size() - 1);
        };
        if (junction <= 3) {
            model.links[cNorth].nodes = {node(-10, 10), 2};
            model.restrictions.erase(model.restrictions.begin());  // The turn from the track into North St.
        }
        if (junction == 2) model.links[cBent].nodes[0] = node(-10, -5);
        std::vector<std::pair<int, int>> const sides =
            junction == 6 ? std::vector<std::pair<int, int>>{{-7, 7}, {7, -7}} : std::vector<std::pair<int, int>>{};
        for (auto const& [x, y] : sides) {
            test::NetLink_t side;
            side.nodes = {0, node(x, y)};
            side.name = "WEST RD";
            model.links.push_back(side);
        }
        std::unique_ptr<test::RoutedNetwork_t> built = std::make_unique<test::RoutedNetwork_t>(model, format);
        for (int round = 0; round < 3; ++round) {
            std::uint32_t const farm = built->net.linkIds[cFarm];
            auto const& labels = built->labels;
            auto const value = [&](char const* name, std::uint32_t bits) { return U24(labels.at(name) | bits); };
            // Header 0x04: 2-bit positions, 4-bit destination points, no high part: 1 packed byte.
            model.links[cBent].destinations1 = Hex("04 00") + U24(farm | std::uint32_t{text} << 22);
            model.links[cNorth].destinations1 = Hex("04 10") + U24(farm);
            Bytes_t const group0 = Hex("1B 07 2A 01 80") + value("NORTH ST", 0) + value("MAIN ST", 1u << 23) +
                                   value("SOUTH RD", 1u << 23) + Hex("09 08") + value("WEST RD", 3u << 22);
            Bytes_t const group1 = Hex("09 02") + value("WEST RD", 1u << 23);
            // Header 0x09: 4-bit keys, 8-bit group offsets; keys 0 and 1.
            std::uint32_t const second = static_cast<std::uint32_t>(group0.size());
            // The second key's offset is the length of group0: 5 + 9 + 2 + 3 = 19, or 0x13. Its
            // low four bits join key 1 in the first byte and its high bits fill the next, which
            // gives 31 01.
            model.links[cFarm].destinations2 =
                Hex("09 02 00 00") +
                Bytes_t{static_cast<std::uint8_t>(0x01 | (second & 0xF) << 4), static_cast<std::uint8_t>(second >> 4)} +
                group0 + group1;
            built = std::make_unique<test::RoutedNetwork_t>(model, format);
        }
        map = std::move(built);
    }
    // Searches from a point on a link, heading along it.
    int Search(std::uint32_t link, wchar_t const* separator, std::wstring* strings, std::uint8_t* exit) {
        auto state = std::make_unique<MDB_rte_nxt_sign_sws_type>();
        state->map = map->wa;
        std::vector<test::Point_t> const points = model.links[link].Points(model.nodes);
        // Halving each coordinate before adding keeps the sum of two large ones from overflowing.
        // The extra 100 moves the start a little away from the middle of the segment.
        state->start.posn = {points[0].lat / 2 + points[1].lat / 2 + 100, points[0].lon / 2 + points[1].lon / 2 + 100};
        scposn_type const a{points[0].lat, points[0].lon}, b{points[1].lat, points[1].lon};
        // The bearing runs from the first point to the second, so the search follows the link in
        // the order of its points; swapping the two would make it head the other way.
        state->start.bearing = mdb_rte_calc_seg_angle(&a, &b);
        state->start.bearing_known = 1;
        state->start.origin = 1;
        state->start.adjust = 1;
        state->start.radius = 300;
        // Zeroed, so the strings are empty even if a search without result writes nothing. The
        // sizes passed below are in bytes, not characters.
        std::array<std::array<wchar_t, 40>, 3> text{};
        int const found = MDB_get_nxt_road_sign_along_road(
            state.get(), reinterpret_cast<char*>(text[0].data()), sizeof text[0],
            reinterpret_cast<char*>(text[1].data()), sizeof text[1], reinterpret_cast<char*>(text[2].data()),
            sizeof text[2], reinterpret_cast<char const*>(separator), exit);
        for (int k = 0; k < 3; ++k) strings[k] = text[k].data();
        return found;
    }

    static constexpr std::uint32_t cNorth = 2, cFarm = 3, cBent = 4;
    NetworkModel_t model;
    std::unique_ptr<test::RoutedNetwork_t> map;
};

TEST(RoadSigns, NextSignAlongTheRoad) {
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        AlongRoad_t road(format, 0);
        ASSERT_EQ(road.map->status, 0);
        std::wstring strings[3];
        std::uint8_t exit = 9;
        ASSERT_EQ(road.Search(AlongRoad_t::cFarm, L", ", strings, &exit), 1);
        // The three strings are item 0 of group 0: its exit, then NORTH ST and MAIN ST joined by
        // the separator in the second string, and SOUTH RD in the third.
        EXPECT_EQ(strings[0], L"12A");
        EXPECT_EQ(strings[1], L"North St, Main St");
        EXPECT_EQ(strings[2], L"South Rd");
        EXPECT_EQ(exit, 0);
        ASSERT_EQ(road.Search(AlongRoad_t::cFarm, L"", strings, &exit), 1);
        EXPECT_EQ(strings[1], L"North St");  // Only the first text of each string.
        // North St runs one-way into a junction of two roads.
        EXPECT_EQ(road.Search(AlongRoad_t::cNorth, L", ", strings, &exit), 0);
        EXPECT_EQ(strings[0], L"");
        // Text 1 of the group holds a value of kind 6.
        AlongRoad_t stop(format, 1);
        EXPECT_EQ(stop.Search(AlongRoad_t::cFarm, L", ", strings, &exit), 0);
    }
}

TEST(RoadSigns, NextSignAtJunctionsOfTwoToSixRoads) {
    // With two roads at the junction no sign is reported; three, four and six roads give the same
    // sign, so the roads added or taken away do not change the text.
    struct {
        int roads;
        int found;
    } const cases[] = {{2, 0}, {3, 1}, {4, 1}, {6, 1}};
    for (int format : {1, 2}) {
        for (auto const& c : cases) {
            SCOPED_TRACE("format " + std::to_string(format) + ", roads " + std::to_string(c.roads));
            AlongRoad_t road(format, 0, c.roads);
            ASSERT_EQ(road.map->status, 0);
            // The junction has as many roads as the case says.
            MDB_rte_nod_wa_type view;
            ASSERT_EQ(MDB_open_rte_nod_work_area(&road.map->wa, &view, 0, 0), 0);
            MDB_adj_node_info_type records[8];
            std::uint8_t count = 0;
            EXPECT_EQ(
                MDB_get_node_adj_list(&view, road.map->nod.layout.nodeIds[0], records, 8, &count, nullptr, nullptr, 1),
                0);
            EXPECT_EQ(count, c.roads);
            MDB_close_rte_nod_work_area(&view);
            std::wstring strings[3];
            std::uint8_t exit = 9;
            ASSERT_EQ(road.Search(AlongRoad_t::cFarm, L", ", strings, &exit), c.found);
            EXPECT_EQ(strings[1], c.found ? L"North St, Main St" : L"");
        }
    }
}

TEST(RoadSigns, AppendingKeepsWholeCharactersAndItsLength) {
    SignMap_t s(1);
    // The separator goes in only behind an existing text and only whole: with A present, length 3
    // leaves no room for its two bytes and the terminator, so nothing is added. The text itself
    // may be cut, as in "A, EX" at length 6. With an empty separator a second text is not added at
    // all, which agrees with the search above that yields just North St.
    struct {
        char const* before;
        char const* separator;
        std::uint32_t length;
        char const* after;
    } const cases[] = {
        {"", ", ", 10, "EXIT"}, {"A", ", ", 10, "A, EXIT"}, {"A", "", 10, "A"},     {"A", ", ", 3, "A"},
        {"A", ", ", 4, "A, "},  {"A", ", ", 6, "A, EX"},    {"", nullptr, 3, "EX"},
    };
    for (auto const& c : cases) {
        char string[16] = {};
        std::strcpy(string, c.before);
        append_str(&s.map->wa, string, c.length, "EXIT", c.separator);
        EXPECT_STREQ(string, c.after) << c.before << "/" << c.length;
    }
}

// Every search of the road network over one map: any status.
void SearchEverything(MDB_work_area_tag_type* wa, NetworkModel_t const& model, std::vector<std::uint32_t> const& ids) {
    MDB_uline_type line, scratch;
    for (std::size_t l = 0; l < model.links.size(); l += 2) {
        test::Point_t const at = model.nodes[model.links[l].nodes[0]].at;
        scposn_type const position{at.lat + 700, at.lon - 300};
        MDB_set_srch_bbox(wa, &position, 0x4000, 0);
        MDB_nrst_xline_type entries[6];
        MDB_nrst_xinfo_type crossing;
        // crossing does not hold the entries itself: it must point to this array before the call,
        // and the 6 passed below is the array's size.
        crossing.lines = entries;
        for (std::uint8_t mode : {MDB_XLINES_REFINE, MDB_XLINES_CROSSING}) {
            MDB_get_nrst_xlines(wa, &position, &line, &scratch, 257, &crossing, 6, mode);
        }
        MDB_nrst_linfo_type nearest[2];
        MDB_nrst_adrs_type address;
        if (MDB_get_nrst_lines(wa, &position, &line, 257, nearest, 2, &address) == 0) {
            char text[40];
            MDB_get_lbl_id(wa, &line, MDB_LBL_LINE, text, sizeof text, 0x8000);
            MDB_get_lbl_id(wa, &nearest[0], MDB_LBL_NEAREST_LINE, text, sizeof text, 0);
            MDB_xref_line(wa, line.values.line_id, &position, &line, 257, &nearest[1]);
        }
        MDB_rte_start_info_type start;
        start.posn = position;
        start.radius = 100;
        start.adjust = 1;
        // Links 0 and 4 start with a known bearing and link 2 without one, so both kinds of start
        // are tried on the same map.
        start.bearing_known = static_cast<std::uint8_t>(l % 4 == 0);
        MDB_rte_goal_type goal;
        MDB_get_nrst_nodes(wa, &start, &line, 257, nearest, &goal);
        auto state = std::make_unique<MDB_rte_nxt_sign_sws_type>();
        state->map = *wa;
        state->start = start;
        state->start.origin = 1;
        std::array<wchar_t, 30> strings[3] = {};
        std::uint8_t exit = 0;
        MDB_get_nxt_road_sign_along_road(state.get(), reinterpret_cast<char*>(strings[0].data()), sizeof strings[0],
                                         reinterpret_cast<char*>(strings[1].data()), sizeof strings[1],
                                         reinterpret_cast<char*>(strings[2].data()), sizeof strings[2],
                                         reinterpret_cast<char const*>(L", "), &exit);
        MDB_rte_nod_wa_type view;
        // A goal without a node holds cNone, which must not be looked up. The view is closed below
        // only when this open has succeeded.
        if (goal.node_a != cNone && MDB_open_rte_nod_work_area(wa, &view, 0, 0) == 0) {
            MDB_adj_node_info_type records[6];
            std::uint8_t count = 0;
            MDB_get_node_adj_list(&view, goal.node_a, records, 6, &count, nullptr, nullptr, 1);
            MDB_ulnk_hdr_type hdr{};
            std::uint8_t chosen = 0;
            if (count > 0) MDB_find_straight_adj(wa, records, count, &hdr, 0, &chosen, 0);
            MDB_close_rte_nod_work_area(&view);
        }
        MDB_rte_sign_sws_type walk;
        walk.upper = 100;
        walk.link = ids[l];
        MDB_is_link_road_sign_dest(wa, ids[l]);
        // The step limit ends the walk after 49 signs, in case damaged bytes describe a very long
        // list.
        int steps = 0;
        for (int status = MDB_get_1st_road_sign(wa, &walk); status == 0 && ++steps < 50;
             status = MDB_get_nxt_road_sign(wa, &walk)) {
            std::uint32_t values[20];
            std::uint32_t count = 0;
            MDB_get_road_sign_text(wa, &walk.sign, values, 20, &count);
            for (std::uint32_t i = 0; i < count; ++i) {
                char text[20];
                MDB_get_road_sign_label(wa, values[i], text, sizeof text, 1);
            }
        }
    }
}

// The road network's searches over damaged NET, NOD and RGN subfiles in both formats.
TEST(RoadSearchDamage, DamagedFilesAreSearchedSafely) {
    for (int format : {1, 2}) {
        AlongRoad_t s(format, 0);
        ASSERT_EQ(s.map->status, 0);
        SearchEverything(&s.map->wa, s.model, s.map->net.linkIds);
        for (char const* extension : {".NET", ".NOD", ".RGN"}) {
            int opened = 0;
            test::ForEachDamagedWithin(s.map->subfiles.at(extension), 60, test::cReaderBuffers,
                                       [&](Bytes_t const& damaged) {
                                           // One subfile at a time is replaced and the others stay
                                           // whole. Maps that no longer open are passed over;
                                           // opened counts the rest, because a sweep in which none
                                           // opens would test no search.
                                           test::OpenedFiles_t map(s.map->subfiles, {{extension, damaged}});
                                           if (map.status != 0) return;
                                           ++opened;
                                           SearchEverything(&map.wa, s.model, s.map->net.linkIds);
                                       });
            EXPECT_GT(opened, 0) << extension;
        }
    }
}

}  // namespace
