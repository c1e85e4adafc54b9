/*
 * Checks the type-ahead city search, and the next and previous steps from its result, against a
 * plain linear scan. Cities_t builds a seeded map model with parallel vectors indexed by city
 * record, and Oracle_t works out the expected record from those alone. The first test gives the
 * same typed text, flags and filter to the library and to Oracle_t::Find, then walks on from a
 * found record. Model positions count from 0 while record numbers count from 1, which leaves 0 for
 * nothing found. The second test covers names from a point's details and searches ending in status
 * 3.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "labels/MDB_CitySearch.h"
#include "labels/MDB_Places.h"

namespace {

using test::MapModel_t;
using test::MapPlace_t;

// Means no filter when passed as country or state. The oracle also uses it as the number of a city
// without a region, which puts such a city above the real countries.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// Cities sorted by name over two countries with states and one without; some named by a point of the same name,
// some with copies in further languages, which take their first copy's name in the sort. Within the cities that
// begin with one letter the regions ascend in an order that every filter's region order follows, so that each
// prefix's run is sorted as a binary search needs.
struct Cities_t {
    MapModel_t model = test::OneSubdivision();
    std::vector<std::string> sorted;  // The name each record sorts by.
    std::vector<bool> named;
    std::vector<std::size_t> base;  // The first copy of each record.

    // A country's states come before the country itself, countries by number, cities without a region last.
    std::uint32_t Key(std::uint16_t region) const {
        std::uint32_t const index = region & 0x3FFF;
        if (index == 0) return 0xFFFFFFFF;
        // The low half 0xFFFF puts a country behind its own states: states 1 and 2 of country 1
        // give 0x10001 and 0x10002, country 1 gives 0x1FFFF, and state 3 of country 2 follows with
        // 0x20003.
        if (region & MDB_REGION_COUNTRY) return index << 16 | 0xFFFF;
        return std::uint32_t{model.states[index - 1].country} << 16 | index;
    }

    explicit Cities_t(std::uint32_t seed) {
        std::mt19937 random(seed);
        model.countries = {{"Aland"}, {"Borduria"}, {"Cland"}};
        model.states = {{"North", 0, 1}, {"South", 0, 1}, {"East", 0, 2}};
        static char const* const syllables[] = {"a", "ab", "b", "ba", "c", "ca", "ac", "bb"};
        std::vector<std::string> names;
        for (int i = 0; i < 60; ++i) {
            std::string name;
            for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) name += syllables[random() % 8];
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::uint16_t const regions[] = {1, 2, 3, MDB_REGION_COUNTRY | 1, MDB_REGION_COUNTRY | 3, 0};
        for (std::size_t start = 0; start < names.size();) {
            std::size_t end = start;
            while (end < names.size() && names[end][0] == names[start][0]) ++end;
            std::vector<std::uint16_t> chosen;
            for (std::size_t i = start; i < end; ++i) chosen.push_back(regions[random() % 6]);
            // Sorting the drawn regions before they are dealt out makes names and regions ascend
            // together within one first letter. If "a" and "ab" drew regions 3 and 1, "a" gets 1
            // and "ab" gets 3.
            std::sort(chosen.begin(), chosen.end(),
                      [this](std::uint16_t a, std::uint16_t b) { return Key(a) < Key(b); });
            for (std::size_t i = start; i < end; ++i) Add(names[i], chosen[i - start], random);
            start = end;
        }
    }

    void Add(std::string const& name, std::uint16_t region, std::mt19937& random) {
        MapPlace_t city{name, 0, 0, region};
        bool const byPoint = random() % 3 == 0;
        if (byPoint) {
            test::MapPoint_t point;
            point.type = 0x01;
            point.label = name;
            model.subdivisions[0].points.push_back(point);
            // The subdivision number starts at bit 16, with the point number, counted from 1,
            // below it. The size is read after the push, so the first point gives 0x10001.
            city.namingPoint = 1u << 16 | static_cast<std::uint32_t>(model.subdivisions[0].points.size());
            city.label = "";
        }
        bool const copies = random() % 5 == 0;
        if (copies) city.language = 1;
        std::size_t const first = model.cities.size();
        model.cities.push_back(city);
        sorted.push_back(name);
        named.push_back(byPoint);
        base.push_back(first);
        if (!copies) return;
        for (std::uint8_t language : {std::uint8_t{2}, std::uint8_t{3}}) {
            model.cities.push_back({name + "-" + std::to_string(language), language, 0, region});
            sorted.push_back(name);
            named.push_back(false);
            base.push_back(first);
        }
    }
};

// The search as a linear scan of the model.
struct Oracle_t {
    Cities_t const& cities;
    std::uint32_t flags;
    bool pointCities;
    std::uint32_t country, state;
    std::uint32_t range = 0;

    std::uint16_t RegionOf(std::size_t i) const { return cities.model.cities[cities.base[i]].region; }
    bool Filtered() const { return country != cNone || state != cNone; }

    // Places the filter against a city in the terms of Compare: 0 for inside, 1 for a filter
    // before the city, 2 for one after it. Country 1 arrives as state 1 with range 2, so states 1
    // and 2 and the country itself give 0 and state 3 gives 1. A range of 0xFFFF means one state
    // alone; its country is then no match and counts as behind it, just as Key sorts it.
    int Order(std::size_t i) const {
        if (!Filtered()) return 0;
        std::uint16_t const region = RegionOf(i);
        std::uint32_t const index = region & 0x3FFF;
        auto const order = [](std::uint32_t v, std::uint32_t f) { return v < f ? 2 : v == f ? 0 : 1; };
        if (!(region & MDB_REGION_COUNTRY) && index != 0) {
            if (range == 0xFFFF) return order(index, state);
            if (range != 0) return index < state ? 2 : index >= state + range ? 1 : 0;
            return index == state ? 2 : index > state ? 1 : 2;
        }
        std::uint32_t const c = index != 0 ? index : cNone;
        return range == 0xFFFF ? (c < country ? 2 : 1) : order(c, country);
    }
    // The key against entry i over n bytes: 0 match, 1 before, 2 after.
    int Compare(std::string const& key, std::size_t n, std::size_t i, bool regions) const {
        int const c = std::strncmp(key.c_str(), cities.sorted[i].c_str(), n);
        if (c != 0) return c < 0 ? 1 : 2;
        return regions ? Order(i) : 0;
    }
    // The first match and the count, or the insertion index and 0.
    std::pair<std::int64_t, std::size_t> Scan(std::string const& key, std::size_t n, std::size_t lo, std::size_t hi,
                                              bool regions) const {
        std::int64_t first = -1, insert = -1;
        std::size_t count = 0;
        // Reads the whole range, hi included. Without a match, insert is the first entry that the
        // key sorts before, or hi + 1 when it sorts after all of them, so the caller has to clamp
        // the result.
        for (std::size_t i = lo; i <= hi; ++i) {
            int const c = Compare(key, n, i, regions);
            if (c == 0 && count++ == 0) first = static_cast<std::int64_t>(i);
            if (c != 2 && insert < 0) insert = static_cast<std::int64_t>(i);
        }
        return {count != 0 ? first : insert < 0 ? static_cast<std::int64_t>(hi) + 1 : insert, count};
    }
    bool Accepted(std::size_t i) const {
        MapPlace_t const& city = cities.model.cities[i];
        if (Filtered()) {
            std::uint32_t const index = city.region & 0x3FFF;
            bool inside = false;
            if (!(city.region & MDB_REGION_COUNTRY) && index != 0)
                inside = range == 0xFFFF ? index == state : range != 0 && index >= state && index < state + range;
            else if (city.region & MDB_REGION_COUNTRY)
                inside = range != 0xFFFF && index == country;
            if (!inside) return false;
        }
        if (pointCities && !cities.named[i]) return false;
        return city.language <= 1;
    }
    // From index `at` (0-based) to the next acceptable one within lo to hi; -1 for none.
    std::int64_t Walk(std::int64_t at, bool forward, bool wrap, std::int64_t lo, std::int64_t hi) const {
        std::int64_t p = at + (forward ? 1 : -1);
        for (std::size_t steps = 0; steps < cities.sorted.size(); ++steps) {
            if (p < lo || p > hi) {
                if (!wrap) return -1;
                p = p < lo ? hi : lo;
            }
            // A wrapped walk ends when it is back at its start, which is not tested again. From 5
            // within 2 to 5, going forward, it tries 2, 3 and 4 and then gives -1.
            if (p == at) return -1;
            if (Accepted(static_cast<std::size_t>(p))) return p;
            p += forward ? 1 : -1;
        }
        return -1;
    }
    // Tests the record that the search lands on. Unlike Accepted it ignores the language and takes
    // the naming point from the first copy, so a search can end on a copy that a walk would skip.
    bool Probe(std::size_t i) const { return Order(i) == 0 && !(pointCities && !cities.named[cities.base[i]]); }

    // The found record number, or 0 for status 3.
    std::uint32_t Find(std::string typed) const {
        std::uint32_t const mode = flags & 3;
        bool const last = flags & 4, wrap = (flags & 0x38) == 8;
        std::size_t const total = cities.sorted.size();
        std::size_t lo = 0, hi = total - 1;
        std::size_t const typedLength = typed.size();
        // Narrows the range to names that begin with the typed text, or in modes 1 and 2 with all
        // but its last byte. For "bz", which begins no name, modes 1 and 2 keep the names in "b"
        // and mode 3 finds nothing.
        if (typedLength > 1 && mode != 0) {
            auto const [first, count] = Scan(typed, mode == 3 ? typedLength : typedLength - 1, 0, total - 1, false);
            if (count == 0) return 0;
            lo = static_cast<std::size_t>(first);
            hi = lo + count - 1;
        }
        // A trailing \x01 leaves the text but stays counted in typedLength. The compare then takes
        // in the terminator, so "ab\x01" matches the whole name "ab" but not "abb".
        if (!typed.empty() && typed.back() == '\x01') typed.pop_back();
        auto const clamp = [&](std::int64_t i) {
            return i < static_cast<std::int64_t>(lo)   ? static_cast<std::int64_t>(wrap ? hi : lo)
                   : i > static_cast<std::int64_t>(hi) ? static_cast<std::int64_t>(wrap ? lo : hi)
                                                       : i;
        };
        auto [first, count] = Scan(typed, typedLength, lo, hi, true);
        std::int64_t at = clamp(first);
        // Mode 1 starts behind the matches, mode 2 before them. With lo 10, hi 14 and three
        // matches from 10, mode 1 starts at 13; mode 2 would start at 9, which becomes 14 with
        // wrap and 10 without.
        if (mode == 1) at = clamp(at + static_cast<std::int64_t>(count));
        if (mode == 2) at = clamp(at - 1);
        bool turned = false;
        if (!Probe(static_cast<std::size_t>(at))) {
            std::int64_t next = Walk(at, mode != 2, wrap, lo, hi);
            // With no bit of 0x38 set, a search that runs out of records tries the other direction
            // from the same start. A result reached that way skips the move to the run's edge
            // below.
            if (next < 0 && (flags & 0x38) == 0) {
                next = Walk(at, mode == 2, false, lo, hi);
                turned = true;
            }
            if (next < 0) return 0;
            at = next;
        }
        // Moves to an edge of the run that shares the found name's first typedLength bytes within
        // the filter: mode 2 to the first record unless flag 4 is set, other modes to the last if
        // it is.
        if (!turned && ((mode == 2 && !last) || (mode != 2 && last))) {
            auto const [runFirst, runCount] =
                Scan(cities.sorted[static_cast<std::size_t>(at)], typedLength, lo, hi, true);
            if (runCount != 0) {
                at = mode == 2 ? runFirst : runFirst + static_cast<std::int64_t>(runCount) - 1;
                if (!Probe(static_cast<std::size_t>(at))) {
                    at = Walk(at, mode == 2, false, lo, hi);
                    if (at < 0) return 0;
                }
            }
        }
        return static_cast<std::uint32_t>(at + 1);
    }
};

TEST(CityTypeAhead, AgainstALinearScanOfTheSortedCities) {
    std::mt19937 random(7);
    std::size_t found = 0;
    for (std::uint32_t seed : {1u, 2u}) {
        Cities_t const cities(seed);
        test::OpenedMap_t map(cities.model, seed == 2);
        ASSERT_EQ(map.status, 0);
        // The arguments, and the filter they make: the country's states, or one state and its country.
        struct Filter_t {
            // State numbers run on through the countries, so a country becomes a first state and a
            // count. Country 2 owns only state 3, giving range 1; country 3 owns none and takes 4,
            // the number past the last state, with range 0.
            std::uint32_t country, state, range, stateFilter, countryFilter;
        } const filters[] = {{cNone, cNone, 0, cNone, cNone},
                             {1, cNone, 2, 1, 1},
                             {2, cNone, 1, 3, 2},
                             {3, cNone, 0, 4, 3},
                             {cNone, 2, 0xFFFF, 2, 1}};
        for (int round = 0; round < 400; ++round) {
            std::string typed = cities.sorted[random() % cities.sorted.size()];
            typed.resize(std::min<std::size_t>(typed.size(), 1 + random() % 4));
            if (round % 11 == 0) typed = "bz";
            if (round % 13 == 0) typed += '\x01';
            std::uint32_t const flags = static_cast<std::uint32_t>(random() % 4) | (random() % 2 ? 4u : 0u) |
                                        std::vector<std::uint32_t>{0, 8, 0x10}[random() % 3];
            Filter_t const filter = filters[random() % std::size(filters)];
            bool const points = random() % 4 == 0;
            Oracle_t const oracle{cities, flags, points, filter.countryFilter, filter.stateFilter, filter.range};
            std::uint32_t const expected = oracle.Find(typed);
            char name[40];
            MDB_upnt_type point;
            MDB_city_sws_type search;
            search.text = name;
            search.size = sizeof name;
            search.typed = static_cast<std::uint8_t>(typed.size());
            search.flags = flags;
            search.point = &point;
            std::uint32_t count = 0;
            int const status =
                MDB_splfnd_nrst_city(map.wa, typed.c_str(), points, filter.country, filter.state, &search, &count);
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " round " << round << " '" << typed << "' flags " << flags << " country "
                         << filter.country << " state " << filter.state << " points " << points);
            ASSERT_EQ(status, expected == 0 ? 3 : 0);
            if (status != 0) continue;
            ++found;
            EXPECT_EQ(search.position, expected);
            EXPECT_EQ(search.current, expected);
            // A copy found by its place in the sort shows its first copy's name and naming point.
            MapPlace_t const& city = cities.model.cities[cities.base[expected - 1]];
            EXPECT_EQ(std::string(name), cities.sorted[expected - 1]);
            EXPECT_EQ(point.values.point_id, city.namingPoint.value_or(cNone));
            // Next and previous walk on from there without wrap.
            for (bool forward : {true, false}) {
                // Each walk starts from the found record on its own copy. The copies still point
                // to `name` and `point`, so those are checked before a step can write to them.
                MDB_city_sws_type walker = search;
                std::int64_t const next =
                    oracle.Walk(expected - 1, forward, false, 0, static_cast<std::int64_t>(cities.sorted.size()) - 1);
                int const step =
                    forward ? MDB_splfnd_nxt_city(map.wa, &walker, 0) : MDB_splfnd_prev_city(map.wa, &walker, 0);
                EXPECT_EQ(step, next < 0 ? 3 : 0);
                if (step == 0) {
                    EXPECT_EQ(walker.current, next + 1);
                }
            }
        }
    }
    // Without a minimum among the 800 searches, the test could pass on status 3 answers alone, for
    // which the checks of name, point and walks are skipped.
    EXPECT_GT(found, 300u);
}

TEST(CityTypeAhead, RefusalsAndNamesFromDetails) {
    MapModel_t model = test::OneSubdivision();
    model.details = {{"Bergen"}};
    auto const references = test::WriteMap(model).detailsReferences;
    test::MapPoint_t point;
    point.type = 0x01;
    point.details = references[0];
    model.subdivisions[0].points = {point};
    // The second city has no label and refers to point 1 of subdivision 1, so a search for "B" can
    // reach it only through the details of that point.
    model.cities = {{"Aarau"}, {"", 0, 0, 0, 1u << 16 | 1}};
    model.detailsFlags = 0x2000;
    char name[20];
    MDB_city_sws_type search;
    search.text = name;
    search.size = sizeof name;
    search.typed = 1;
    {
        test::OpenedMap_t map(model);
        ASSERT_EQ(map.status, 0);
        ASSERT_EQ(MDB_splfnd_nrst_city(map.wa, "B", 0, cNone, cNone, &search, nullptr), 0);
        EXPECT_EQ(search.current, 2u);
        EXPECT_EQ(std::string(name), "Bergen");                 // The naming point's details name it.
        EXPECT_EQ(MDB_splfnd_nxt_city(map.wa, &search, 0), 3);  // Next from the last city.
        EXPECT_EQ(mdb_get_city_with_idx(map.wa, &search, 0, 1), 0);
        EXPECT_EQ(std::string(name), "Aarau");
    }
    model.cityNamingPoints = false;  // Then no city is named by a point.
    model.cities = {{"Aarau"}};
    test::OpenedMap_t map(model);
    EXPECT_EQ(MDB_splfnd_nrst_city(map.wa, "A", 1, cNone, cNone, &search, nullptr), 3);
    EXPECT_EQ(MDB_splfnd_nrst_city(map.wa, "A", 0, cNone, cNone, &search, nullptr), 0);
    model.cities.clear();
    test::OpenedMap_t empty(model);
    EXPECT_EQ(MDB_splfnd_nrst_city(empty.wa, "A", 0, cNone, cNone, &search, nullptr), 3);
}

}  // namespace
