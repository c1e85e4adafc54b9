/*
 * Checks mdb_mdr_find_exact_city_matches, which takes a 1-based city number and gives the first
 * record and the length of the run of records that name the same place. The expected answer comes
 * from the test's own model: NamesOf resolves the records to names through the maps, and Scan
 * widens from one record to its neighbours. The tests vary where the lookup finds its information
 * (run marks, labels in the index, labels in the maps, a sort table) and compare both answers.
 */
#include <array>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "Test_Srt.h"
#include "index/MDB_MdrCities.h"

namespace {

using test::IndexModel_t;
using test::MapModel_t;
using Names_t = std::array<std::string, 3>;

// City, state and country of each city record, from the maps' own places.
std::vector<Names_t> NamesOf(IndexModel_t const& index, std::vector<MapModel_t> const& maps) {
    // Map, city, state and country numbers are 1-based, so 1 is taken off before each access; at()
    // throws if a number is 0 or too large.
    std::vector<Names_t> names;
    for (auto const& city : index.cities.records) {
        MapModel_t const& map = maps.at(city.map - 1);
        // Only the low 15 bits count as the city's number in its map: 0x8002 and 2 both pick the
        // second city.
        test::MapPlace_t const& place = map.cities.at((city.index & 0x7FFF) - 1);
        test::MapPlace_t const& state = map.states.at(place.region - 1);
        names.push_back({place.label, state.label, map.countries.at(state.country - 1).label});
    }
    return names;
}

// The run around each record, by a linear scan of the names (or of the marks).
std::pair<std::uint32_t, std::uint32_t> Scan(std::vector<Names_t> const& names, std::uint32_t c,
                                             std::function<bool(std::size_t, std::size_t)> const& same) {
    // c is 1-based, names is 0-based. With names X, Y, Y, Z and c = 3 both ends start at 2, first
    // moves down to 1, and the result is {2, 2}.
    std::size_t first = c - 1, last = c - 1;
    while (first > 0 && same(first - 1, c - 1)) --first;
    while (last + 1 < names.size() && same(last + 1, c - 1)) ++last;
    return {static_cast<std::uint32_t>(first + 1), static_cast<std::uint32_t>(last - first + 1)};
}

TEST(MdrCities, ExactMatchesEqualALinearScanOfTheModel) {
    std::vector<MapModel_t> const maps = test::FamilyMaps();
    std::pair<char const*, std::function<void(IndexModel_t&)>> const variants[] = {
        {"run marks", [](IndexModel_t&) {}},
        {"names from the maps",
         [](IndexModel_t& m) {
             test::DropIndexLabels(m);
             // Bit 0x10 announces the run marks. Once it is clear, the expected runs below come
             // from equal names instead of marks.
             m.cities.flags &= ~0x10u;
         }},
        {"names from the maps beside index labels", [](IndexModel_t& m) { m.cities.flags &= ~0x10u; }},
        {"index labels",
         [](IndexModel_t& m) {
             m.cities.flags = (m.cities.flags & ~0x10u) | 0x4;
             for (auto& c : m.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
         }},
        {"index labels without country and state records",
         [](IndexModel_t& m) {
             m.cities.flags = (m.cities.flags & ~0x10u) | 0x4;
             for (auto& c : m.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
             // The expected names do not change, because NamesOf reads only the city records and
             // the maps.
             m.countries.records.clear();
             m.states.records.clear();
         }},
        {"huffman-coded index labels",
         [](IndexModel_t& m) {
             m.labels = test::IndexLabels_t::huffman;
             m.cities.flags = (m.cities.flags & ~0x10u) | 0x4;
             for (auto& c : m.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
         }},
    };
    for (auto const& [name, change] : variants) {
        SCOPED_TRACE(name);
        IndexModel_t model = test::LinkedIndex(maps);
        change(model);
        test::IndexFamily_t family(model, maps);
        ASSERT_EQ(family.status, 0);
        std::vector<Names_t> const names = NamesOf(model, maps);
        bool const marks = model.cities.flags & 0x10;
        std::vector<int> runs;  // Of each record, by its marks.
        for (auto const& city : model.cities.records) {
            // The number rises by one at each marked record, so records share a number exactly
            // when they are in one run: marks 1, 0, 0, 1, 0 give 1, 1, 1, 2, 2.
            runs.push_back((runs.empty() ? 0 : runs.back()) + ((city.labelOffset & 0x800000) ? 1 : 0));
        }
        for (std::uint32_t c = 1; c <= names.size(); ++c) {
            auto const want = Scan(names, c, [&](std::size_t a, std::size_t b) {
                return marks ? runs[a] == runs[b] : names[a] == names[b];
            });
            std::uint32_t first = 0, count = 0;
            EXPECT_EQ(mdb_mdr_find_exact_city_matches(family.wa, c, &first, &count), 0) << c;
            EXPECT_EQ(first, want.first) << c;
            EXPECT_EQ(count, want.second) << c;
            // The lookup must leave no current map behind, even in the variants that read names
            // from the maps.
            EXPECT_EQ(family.wa->current_map.get(), nullptr);
        }
        std::uint32_t first = 9, count = 9;
        // City numbers start at 1, so 0 is refused with status 1, and 6 must be refused the same
        // way.
        EXPECT_EQ(mdb_mdr_find_exact_city_matches(family.wa, 0, &first, &count), 1);
        EXPECT_EQ(mdb_mdr_find_exact_city_matches(family.wa, 6, &first, &count), 1);
    }
}

TEST(MdrCities, RunMarksBoundTheRunWithoutReadingNames) {
    IndexModel_t model = test::FamilyIndex();  // No maps: a name read would fail.
    struct {
        std::vector<bool> marks;
        std::uint32_t city, first, count;
        int status;
    } const cases[] = {
        {{true, true, true, true, true}, 3, 3, 1, 0},     // Marked, and the next marked: a run of one.
        {{true, false, false, true, false}, 5, 4, 2, 0},  // Unmarked and the last: the run ends there.
        {{true, false, false, true, false}, 2, 1, 3, 0},
        {{false, false, true, true, true}, 2, 0, 0, 1},  // No mark at or before it.
    };
    for (auto const& c : cases) {
        for (std::size_t k = 0; k < c.marks.size(); ++k) {
            auto& offset = model.cities.records[k].labelOffset;
            // The cases share one model, so an unmarked record needs its bit cleared, or a mark
            // set by an earlier case would remain.
            offset = c.marks[k] ? offset | 0x800000 : offset & 0x7FFFFF;
        }
        test::OpenedIndex_t index(model);
        std::uint32_t first = 0, count = 0;
        EXPECT_EQ(mdb_mdr_find_exact_city_matches(index.wa, c.city, &first, &count), c.status) << c.city;
        // The run is compared only on success; the zeros in the failing row are fillers.
        if (c.status == 0) {
            EXPECT_EQ(first, c.first) << c.city;
            EXPECT_EQ(count, c.count) << c.city;
        }
    }
}

// Names that differ only in case are one place under the collation, compared from the maps' labels.
TEST(MdrCities, NamesEqualAtThePrimaryLevelAreOnePlace) {
    std::vector<MapModel_t> maps = test::FamilyMaps();
    maps[1].cities[0].label = "ASHFORD";
    maps[1].extraLabels.push_back("ASHFORD");
    IndexModel_t model = test::LinkedIndex(maps);
    test::DropIndexLabels(model);
    // Run marks would settle the runs without comparing names, so they go too, along with the
    // index labels.
    model.cities.flags &= ~0x10u;
    model.sortId = 7;
    model.secondSortId = 2 | 0x8000;                // Bit 15 is not part of the id.
    test::SrtTable_t maps0 = test::WesternTable();  // For the maps, whose own sort ids are 0.
    maps0.sortId = 0;
    maps0.secondSortId = 0;
    test::SrtFile_t srt;
    srt.directory1 = {maps0, test::WesternTable()};
    for (bool const collated : {false, true}) {
        // Empty bytes mean no sort file: city 2 is then a run of its own, first 2 and count 1.
        // With the tables it joins city 1, first 1 and count 2.
        test::IndexFamily_t family(model, maps, collated ? srt.Bytes() : test::Bytes_t{});
        ASSERT_EQ(family.status, 0);
        std::uint32_t first = 0, count = 0;
        EXPECT_EQ(mdb_mdr_find_exact_city_matches(family.wa, 2, &first, &count), 0);
        EXPECT_EQ(count, collated ? 2u : 1u);
        EXPECT_EQ(first, collated ? 1u : 2u);
    }
}

}  // namespace
