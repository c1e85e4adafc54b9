/*
 * Checks the Japanese address tables of a map: prefectures, their cities and the cities' housing
 * areas. One test compares the written bytes with tables made by hand, others read single records
 * and the ranges of children they point to, and the rest run the typed search and its steps
 * forwards and backwards. Parents store just their first child, so a range depends on the records
 * that follow; several tests change one field to see the effect. A search struct carries its state
 * from the first lookup into the steps, so the order of calls on it matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "labels/MDB_Japan.h"

namespace {

using test::HousingArea_t;
using test::JapanRecord_t;
using test::MapModel_t;
using test::operator+;

// The sample tables of the map writer.
MapModel_t JapanModel() {
    MapModel_t model = test::OneSubdivision();
    model.lblLength = 374;
    // Three prefectures, five cities and eight housing areas. Kyoto has no cities of its own and
    // shares Osaka's.
    model.japan = test::SampleJapanTables();
    return model;
}

TEST(JapaneseAddresses, TablesWrittenByHand) {
    test::WrittenMap_t const written = test::WriteMap(JapanModel());
    test::Bytes_t const& lbl = written.subfiles.at(".LBL");
    // A label field is three bytes, low byte first. Extra bits go in on top, such as 0x800000 on
    // the record that shares a range.
    auto const label = [&](std::string const& text, std::uint32_t bits = 0) {
        std::uint32_t const value = written.labels.at(text) | bits;
        return test::Bytes_t{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value >> 16)};
    };
    // Names, a 1-byte child (the larger count is 5) and a 2-byte sort-list start; the second record shares the
    // range of record 1. The first list holds 2, 1, 0 in 2 bits each; the third 1, 0 in 1 bit each.
    test::Bytes_t const expected = label("Osaka") + label("o-saka") + test::Hex("01 0000") + label("Kyoto", 0x800000) +
                                   label("kyo-to") + test::Hex("01 0000") + label("Nara") + label("na-ra") +
                                   test::Hex("04 0100");
    // Nine bytes a record: two labels of 3, a child of 1 and a start of 2, so 27 for the three
    // prefectures.
    EXPECT_EQ(test::Bytes_t(lbl.begin() + written.japanTables[0], lbl.begin() + written.japanTables[1]), expected);
    // The first value takes the lowest bits: 2, 1, 0 in two bits each make 2 + 1 * 4 + 0 * 16 = 6,
    // and 1, 0 in one bit each make 1.
    EXPECT_EQ(test::Bytes_t(lbl.begin() + written.japanTables[3], lbl.begin() + written.japanTables[4]),
              test::Hex("06 01"));
}

TEST(JapaneseAddresses, RecordsRangesAndSortLists) {
    for (bool vmp : {false, true}) {
        test::OpenedMap_t map(JapanModel(), vmp);
        ASSERT_EQ(map.status, 0);
        // A range ends just before the next parent's own first child: Nara begins at city 4, so
        // Osaka and Kyoto end at 3, while Nara runs to the last city, 5. The lists need 6 and 2
        // bits, so each has a length of one byte.
        struct {
            std::uint32_t number, first, last, start, length;
        } const prefectures[] = {{1, 1, 3, 0, 1}, {2, 1, 3, 0, 1}, {3, 4, 5, 1, 1}};
        for (auto const& c : prefectures) {
            MDB_unpacked_prefecture_type record;
            ASSERT_EQ(MDB_get_prefecture_rec(map.wa, c.number, &record), 0) << c.number;
            EXPECT_EQ((std::vector<std::uint32_t>{record.first_city, record.last_city, record.sort_start,
                                                  record.sort_length}),
                      (std::vector<std::uint32_t>{c.first, c.last, c.start, c.length}));
        }
        MDB_unpacked_prefecture_type osaka;
        ASSERT_EQ(MDB_get_prefecture_rec(map.wa, 1, &osaka), 0);
        EXPECT_EQ(osaka.first_name, map.Label("Osaka"));
        EXPECT_EQ(osaka.second_name, map.Label("o-saka"));
        std::uint32_t number = 0;
        ASSERT_EQ(MDB_get_pref_city_id_by_skey(map.wa, &osaka, 0, &number), 0);
        EXPECT_EQ(number, 2u);  // First child + v - 1.
        // Three cities have places 0 to 2, so place 3 is refused.
        EXPECT_EQ(MDB_get_pref_city_id_by_skey(map.wa, &osaka, 3, &number), 3);
        MDB_unpacked_prefecture_city_type gose;
        ASSERT_EQ(MDB_get_prefecture_city_rec(map.wa, 5, &gose), 0);
        EXPECT_EQ((std::vector<std::uint32_t>{gose.first_area, gose.last_area}), (std::vector<std::uint32_t>{7, 8}));
        MDB_unpacked_prefecture_city_type minoh;
        ASSERT_EQ(MDB_get_prefecture_city_rec(map.wa, 2, &minoh), 0);
        EXPECT_EQ((std::vector<std::uint32_t>{minoh.first_area, minoh.last_area}), (std::vector<std::uint32_t>{3, 3}));
        ASSERT_EQ(MDB_get_housing_area_id_by_skey(map.wa, &minoh, 0, &number), 0);  // One child: 1 bit.
        EXPECT_EQ(number, 2u);
        MDB_unpacked_housing_area_type area;
        ASSERT_EQ(MDB_get_housing_area_rec(map.wa, 3, &area), 0);
        EXPECT_EQ(area.second_name, map.Label("area 3"));
        // Coordinates come back multiplied by 256, and the negative one shows that the sign
        // survives.
        EXPECT_EQ(area.first, 300 * 256);
        EXPECT_EQ(area.second, -3 * 256);
        // Records count from 1, so 0 is outside the table, as is 4 with three prefectures. The
        // largest number must not wrap round into the table.
        for (std::uint32_t beyond : {0u, 4u, 0xFFFFFFFFu}) {
            EXPECT_EQ(MDB_get_prefecture_rec(map.wa, beyond, &osaka), 3);
        }
        EXPECT_EQ(MDB_get_housing_area_rec(map.wa, 9, &area), 3);
    }
    MapModel_t model = JapanModel();
    // The bits from 3 up hold the width of a sort-list start, so 2u << 3 is the 2-byte start of
    // the table written by hand.
    model.japan.flags = {2u << 3, 4 | 2u << 3, 0xC};  // Cities without ranges; areas without coordinates.
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    MDB_unpacked_prefecture_city_type city;
    EXPECT_EQ(MDB_get_prefecture_city_rec(map.wa, 1, &city), 3);
    // The name is filled in even though the missing range makes the call return 3.
    EXPECT_EQ(city.first_name, map.Label("Sakai"));
    MDB_unpacked_housing_area_type area;
    ASSERT_EQ(MDB_get_housing_area_rec(map.wa, 1, &area), 0);
    // A table without coordinates is no error: the status is 0 and both fields hold the lowest
    // 32-bit value.
    EXPECT_EQ(area.first, static_cast<std::int32_t>(0x80000000));
    EXPECT_EQ(area.second, static_cast<std::int32_t>(0x80000000));
    model.japan.flags[0] = 5u << 3;  // A sort-list start wider than 4 bytes.
    test::OpenedMap_t wide(model);
    MDB_unpacked_prefecture_type prefecture;
    EXPECT_EQ(MDB_get_prefecture_rec(wide.wa, 1, &prefecture), 1);
}

// A child field beyond the child table gives a range that names records the table does not hold: refused, as a
// following child field below 2 is, rather than cut at the count, which would hand a parent children not its own.
TEST(JapaneseAddresses, RangesBeyondTheChildTableAreRefused) {
    MapModel_t model = JapanModel();
    model.japan.prefectures[2].child = 9;  // Nara: city 9 of 5, so Osaka's (and Kyoto's) cities run to 8.
    model.japan.cities[4].child = 20;      // Gose: housing area 20 of 8, so Ikoma's run to 19.
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    MDB_unpacked_prefecture_type prefecture;
    // Osaka and Kyoto would get cities 1 to 8 and Nara would begin at 9, all beyond the five
    // cities. The refusal must also leave no last city behind for a caller to use.
    for (std::uint32_t number : {1u, 2u, 3u}) {
        EXPECT_EQ(MDB_get_prefecture_rec(map.wa, number, &prefecture), 1) << number;
        EXPECT_EQ(prefecture.last_city, 0u) << number;
    }
    MDB_unpacked_prefecture_city_type city;
    ASSERT_EQ(MDB_get_prefecture_city_rec(map.wa, 3, &city), 0);  // Ikeda's housing areas 4 and 5 are in the table.
    EXPECT_EQ((std::vector<std::uint32_t>{city.first_area, city.last_area}), (std::vector<std::uint32_t>{4, 5}));
    // Ikoma would run from area 6 to 19 and Gose would begin at 20, where the table ends at 8.
    for (std::uint32_t number : {4u, 5u}) EXPECT_EQ(MDB_get_prefecture_city_rec(map.wa, number, &city), 1) << number;
    char text[20];
    MDB_housing_area_sws_type search;
    search.text = text;
    search.size = sizeof text;
    search.typed = 1;
    search.city = 4;
    // The search must pass on the parent's status 1; a 3 would read as a text that matches
    // nothing.
    EXPECT_EQ(MDB_splfnd_nrst_housing_area(map.wa, "C", &search, 0), 1);
}

TEST(JapaneseAddresses, PrefecturesTypedAndStepped) {
    test::OpenedMap_t map(JapanModel());
    ASSERT_EQ(map.status, 0);
    char text[20];
    MDB_prefecture_sws_type search;
    search.text = text;
    search.size = sizeof text;
    // The number of characters to compare. The last argument of the search picks the names: 1 for
    // the first names, 0 for the second.
    search.typed = 2;
    ASSERT_EQ(MDB_splfnd_nrst_prefecture(map.wa, "Na", &search, 1), 0);
    EXPECT_EQ(search.current, 3u);
    EXPECT_EQ(std::string(text), "Nara");
    ASSERT_EQ(MDB_splfnd_nrst_prefecture(map.wa, "ky", &search, 0), 0);  // The second names, then the first shown.
    EXPECT_EQ(search.current, 2u);
    EXPECT_EQ(std::string(text), "Kyoto");
    EXPECT_EQ(MDB_splfnd_nrst_prefecture(map.wa, "Zz", &search, 1), 3);
    // With nothing typed, a step goes by record number alone.
    search.typed = 0;
    search.current = 3;
    EXPECT_EQ(MDB_splfnd_nxt_prefecture(map.wa, &search), 3);  // Off the end without wrap.
    // A step that runs off the end also empties the text.
    EXPECT_EQ(text[0], 0);
    // This bit lets a step go on from the other end, so prefecture 3 is followed by 1 and,
    // backwards, 1 by 3.
    search.flags = 0x8;
    ASSERT_EQ(MDB_splfnd_nxt_prefecture(map.wa, &search), 0);
    EXPECT_EQ(search.current, 1u);
    EXPECT_EQ(std::string(text), "Osaka");
    ASSERT_EQ(MDB_splfnd_prev_prefecture(map.wa, &search), 0);
    EXPECT_EQ(search.current, 3u);
    // A typed text only the current prefecture matches: round with wrap, back to it.
    search.typed = 1;
    // The buffer still holds Nara from the step back, so the one typed character is N. Option 1
    // compares first names, and of Osaka, Kyoto and Nara just the last begins with it.
    search.option = 1;
    ASSERT_EQ(MDB_splfnd_nxt_prefecture(map.wa, &search), 0);
    EXPECT_EQ(search.current, 3u);
    EXPECT_EQ(std::string(text), "Nara");
}

// The children of a parent in the order a search reads them, and what it names them by.
struct Order_t {
    std::vector<std::uint32_t> records;
    std::vector<std::string> names;
};

Order_t OrderOf(std::vector<JapanRecord_t> const& parents, std::size_t parent, std::uint32_t first, std::uint32_t last,
                bool option, auto const& nameOf) {
    Order_t order;
    // Both ends belong to the range, so first must not be above last. For Osaka, with first = 1
    // and the list 2, 1, 0, the option gives records 3, 2, 1; without it they are 1, 2, 3.
    for (std::uint32_t k = 0; k <= last - first; ++k) {
        std::uint32_t const record = option ? first + parents[parent].sortList[k] : first + k;
        order.records.push_back(record);
        order.names.push_back(nameOf(record, option));
    }
    return order;
}

TEST(JapaneseAddresses, CitiesAndAreasAgainstALinearScan) {
    MapModel_t const model = JapanModel();
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    auto const& japan = model.japan;
    char text[20];
    // Prefecture 2 is not among the parents, as it has the same range as 1. Each city chosen has
    // two housing areas.
    struct Parent_t {
        std::uint32_t number, first, last;
    } const prefectures[] = {{1, 1, 3}, {3, 4, 5}}, cities[] = {{1, 1, 2}, {3, 4, 5}, {5, 7, 8}};
    std::size_t matched = 0;
    for (bool option : {false, true}) {
        for (auto const& p : prefectures) {
            Order_t const order =
                OrderOf(japan.prefectures, p.number - 1, p.first, p.last, option, [&](std::uint32_t r, bool first) {
                    return first ? japan.cities[r - 1].first : japan.cities[r - 1].second;
                });
            for (std::string const& name : order.names) {
                for (std::size_t n = 1; n <= 3; ++n) {
                    std::string const typed = name.substr(0, n);
                    // The typed text is the start of a name in this list, so the scan ends at a
                    // match, though perhaps at an earlier name with the same start.
                    std::size_t at = 0;
                    while (at < order.names.size() && order.names[at].compare(0, n, typed) != 0) ++at;
                    MDB_prefecture_city_sws_type search;
                    search.text = text;
                    search.size = sizeof text;
                    search.typed = static_cast<std::uint8_t>(n);
                    search.prefecture = p.number;
                    ASSERT_EQ(MDB_splfnd_nrst_prefecture_city(map.wa, typed.c_str(), &search, option), 0);
                    EXPECT_EQ(search.current, order.records[at]) << typed;
                    // The text shown is the first name, whichever names were compared.
                    EXPECT_EQ(std::string(text), japan.cities[search.current - 1].first);
                    ++matched;
                    // The steps go on in the same order, wrapping.
                    search.flags = 0x8;
                    ASSERT_EQ(MDB_splfnd_nxt_prefecture_city(map.wa, &search), 0);
                    // The neighbour in reading order is expected whether or not its name begins
                    // with the typed text.
                    std::size_t const next = (at + 1) % order.records.size();
                    EXPECT_EQ(search.current, order.records[next]);
                }
            }
            MDB_prefecture_city_sws_type none;
            // A struct of its own, so that nothing from the searches above carries over.
            none.text = text;
            none.size = sizeof text;
            none.typed = 2;
            none.prefecture = p.number;
            EXPECT_EQ(MDB_splfnd_nrst_prefecture_city(map.wa, "zz", &none, option), 3);
        }
        for (auto const& c : cities) {
            Order_t const order =
                OrderOf(japan.cities, c.number - 1, c.first, c.last, option, [&](std::uint32_t r, bool first) {
                    return first ? japan.areas[r - 1].first : japan.areas[r - 1].second;
                });
            for (std::size_t at = 0; at < order.names.size(); ++at) {
                MDB_housing_area_sws_type search;
                search.text = text;
                search.size = sizeof text;
                search.typed = static_cast<std::uint8_t>(order.names[at].size());
                search.city = c.number;
                ASSERT_EQ(MDB_splfnd_nrst_housing_area(map.wa, order.names[at].c_str(), &search, option), 0);
                EXPECT_EQ(search.current, order.records[at]);
                ++matched;
                // Each walk below starts from this copy. It brings back the record but not the
                // characters, since text still points to the same buffer.
                MDB_housing_area_sws_type const found = search;
                // The wrap flag has not been set yet, so a step from the last area must end with
                // 3.
                EXPECT_EQ(MDB_splfnd_nxt_housing_area(map.wa, &search), at + 1 < order.names.size() ? 0 : 3);
                // With wrap, a walk each way visits every other area once, in order, and ends where it began.
                for (bool forward : {true, false}) {
                    search = found;
                    search.flags = 0x8;
                    std::vector<std::uint32_t> walked;
                    // The walk ends when a step returns something other than 0. The limit on its
                    // length stops a step that would go round for ever.
                    while (walked.size() <= order.records.size() &&
                           (forward ? MDB_splfnd_nxt_housing_area : MDB_splfnd_prev_housing_area)(map.wa, &search) ==
                               0) {
                        walked.push_back(search.current);
                    }
                    std::vector<std::uint32_t> expected;
                    std::size_t const n = order.records.size();
                    // k starts at 1 to leave out the area the walk began at. With n = 2 and at =
                    // 0, forwards gives place 1 and backwards (0 + 2 - 1) % 2 = 1 as well.
                    for (std::size_t k = 1; k < n; ++k)
                        expected.push_back(order.records[(at + (forward ? k : n - k)) % n]);
                    EXPECT_EQ(walked, expected) << forward;
                }
                // A step back after a step on begins a walk of its own.
                search = found;
                search.flags = 0x8;
                // A single area has no neighbour to step to and come back from.
                if (order.records.size() > 1) {
                    ASSERT_EQ(MDB_splfnd_nxt_housing_area(map.wa, &search), 0);
                    EXPECT_EQ(MDB_splfnd_prev_housing_area(map.wa, &search), 0);
                    EXPECT_EQ(search.current, order.records[at]);
                }
            }
        }
    }
    // Two options with five cities and three lengths make 30, and two options with six areas make
    // 12. The total of 42 passes the bound, which the cities alone would not.
    EXPECT_GT(matched, 30u);
}

}  // namespace
