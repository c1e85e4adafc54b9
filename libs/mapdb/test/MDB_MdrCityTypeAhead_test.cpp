/*
 * Checks the type-ahead city search against a slow but simple search over the same cities.
 * Cities() gives one sorted list; CityIndex turns it into index records, run marks and region
 * lists, while Scan_t walks the list directly. Search_t holds the caller's side of a real search,
 * and both sides are reduced to a Result_t for comparison. Order matters: a nearest search must
 * land first, because the next and previous steps go on from the position, flags and typed length
 * it leaves behind. Later tests cover two indexes used in turn, street and region limits,
 * cancelling, and region names read from maps.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "MPB_TextHooks.h"
#include "index/MDB_MdrCityTypeAhead.h"
#include "index/MDB_MdrRegionWalks.h"

namespace {

using test::IndexModel_t;

// As a region number this means no region list: the search then runs over the whole city table.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// A city of the model: its name, its map and the map-local state that places it.
struct City_t {
    std::string name;
    std::uint32_t map = 1, state = 1;
    // The low six bits are a language number and the top two are flags; a city with either flag
    // passes the language check unless the search is strict.
    std::uint8_t flagByte = 0x80;
    bool indexFlag = false;
};

// The states of the family index by map and map-local id, with their country and spelled state.
struct Region_t {
    std::string state, country;
    // 1-based record numbers in the index's spelled states and spelled countries, used to build
    // and to choose the region lists.
    std::uint32_t spelledState, spelledCountry;
};
Region_t RegionOf(City_t const& c) {
    // Spelled states are East 1, North 2, South 3; spelled countries are Alba 1 and Borea 3.
    // Country 2 is left without cities on purpose.
    if (c.map == 3) return {"East", "Borea", 1, 3};
    if (c.map == 2 && c.state == 2) return {"South", "Alba", 3, 1};
    return {"North", "Alba", 2, 1};
}

// The map is not part of the key, so the AB of map 1 and the AB of map 2 in North, Alba are one
// place, while the AB in South is another.
auto Key(City_t const& c) {
    Region_t const r = RegionOf(c);
    return std::tuple{c.name, r.state, r.country};
}

// Cities in name order: every name in capitals, so that without a sort file bytes order them as the collation would.
std::vector<City_t> Cities() {
    // Taking the current language at run time gives the strict language filter cities it can
    // accept, whatever that language is.
    std::uint8_t const english = static_cast<std::uint8_t>(MDB_get_language());
    std::vector<City_t> cities = {
        {"A", 1},
        {"AB", 1},
        {"AB", 2},
        {"AB", 2, 2},
        {"ABBA", 3},
        {"AC", 1, 1, 0x07},  // Another language, no flag.
        {"B", 2, 2, english},
        {"BA", 3, 1, 0x47},  // Another language, the second flag.
        {"BAA", 1, 1, 0x80, true},
        {"BB", 2, 1, 0x80, true},
        {"C", 3},
        {"CA", 1, 1, english},
        {"CAB", 2},
        {"CAB", 1},
        {"CAB", 2, 2},
    };
    // Namesakes by map, as the index orders them.
    std::ranges::sort(cities, {}, [](City_t const& c) { return std::tuple_cat(Key(c), std::tuple{c.map}); });
    // The sorted list has 15 cities: the three named AB are numbers 2 to 4, ABBA is 5, B is 7, C
    // is 11, and the three named CAB are 13 to 15.
    return cities;
}

// The family index with these cities: index labels, regions by the 16-bit field, run marks, a flag byte, the index
// flag in the top bit of the map-local index; their state and country lists.
IndexModel_t CityIndex(std::vector<City_t> const& cities) {
    IndexModel_t m = test::FamilyIndex();
    m.cities.flags = 0x4 | 0x8 | 0x10 | 0x200 | 0x1000;
    m.cities.records.clear();
    for (std::size_t k = 0; k < cities.size(); ++k) {
        City_t const& c = cities[k];
        // A mark opens a new run wherever name, state or country differs from the city before.
        // This relies on the list being sorted by the same key.
        bool const start = k == 0 || Key(cities[k - 1]) != Key(c);
        // The map-local index is just the position in the list, at most 15 here, so it never
        // reaches bit 0x80, which holds the index flag.
        m.cities.records.push_back({.map = c.map,
                                    .index = static_cast<std::uint32_t>(k + 1) | (c.indexFlag ? 0x80u : 0),
                                    .labelOffset = start ? 0x800000u : 0,
                                    .field16 = c.state,
                                    .label = c.name,
                                    .flagByte = c.flagByte});
    }
    m.stateCities.records.clear();
    m.countryCities.records.clear();
    for (std::uint32_t s = 1; s <= 3; ++s) {
        // The lists of all states lie end to end, and firstCity is the 1-based place where one
        // starts, so it must be taken before its cities are added. East holds cities 5, 8 and 11,
        // so East starts at 1 and North at 4; North has nine, so South starts at 13.
        m.spelledStates.records[s - 1].firstCity = static_cast<std::uint32_t>(m.stateCities.records.size() + 1);
        for (std::size_t k = 0; k < cities.size(); ++k) {
            if (RegionOf(cities[k]).spelledState == s)
                m.stateCities.records.push_back(static_cast<std::uint32_t>(k + 1));
        }
    }
    for (std::uint32_t s : {1u, 3u}) {
        // The same layout by country: Alba has twelve cities and starts at 1, so Borea starts at
        // 13.
        m.spelledCountries.records[s - 1].firstCity = static_cast<std::uint32_t>(m.countryCities.records.size() + 1);
        for (std::size_t k = 0; k < cities.size(); ++k) {
            if (RegionOf(cities[k]).spelledCountry == s)
                m.countryCities.records.push_back(static_cast<std::uint32_t>(k + 1));
        }
    }
    m.spelledCountries.records[1].firstCity = 0;  // A spelling without cities.
    return m;
}

// A whole-table accelerator of first letters.
void Accelerate(IndexModel_t& m, std::vector<City_t> const& cities) {
    std::vector<test::IxAccelEntry_t> entries;
    for (std::size_t k = 0; k < cities.size(); ++k) {
        std::string const prefix = cities[k].name.substr(0, 1);
        // One entry for each new first letter, with the 1-based number of its first city: A at 1,
        // B at 7, C at 11. The cities must be sorted, or a letter would get several entries.
        if (entries.empty() || entries.back().prefix != prefix) entries.push_back({prefix, std::uint32_t(k + 1)});
    }
    // With these operands all the shifted terms are 0, so the layout value is 1.
    std::uint16_t const layout = 1 | (1 - 1) << 1 | (1 + 1 - 2) << 3 | (1 - 1) << 8;
    m.accelerators = {{layout, 0, {{layout, entries}}}};
    m.cities.flags |= 1 << 5;
}

// The filters of one search.
struct Filter_t {
    char const* name;
    // Empty means that cities of all maps pass.
    std::vector<std::uint32_t> maps;
    std::uint32_t flags = 0;
    std::uint8_t kind = 0;
    std::string state, country;  // Texts, or label texts for kinds 3 and 4.
    // regionKind 9 makes the region a spelled state number; the scan takes it as a spelled country
    // number otherwise.
    std::uint32_t region = cNone, regionKind = 0;
};

// On failure only status is set and the rest keeps its defaults, so two failures are equal when
// their statuses are.
struct Result_t {
    int status = 0;
    std::uint32_t current = 0, run = 0;
    std::string name;
    bool operator==(Result_t const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Result_t const& r) {
    return out << "{" << r.status << " city " << r.current << " run " << r.run << " '" << r.name << "'}";
}

// The city search by a linear scan of the model.
class Scan_t {
public:
    // The scan keeps pointers to all three arguments, so they must outlive it and its copies.
    Scan_t(std::vector<City_t> const& cities, Filter_t const& filter, test::WrittenIndex_t const& written)
        : mCities(&cities), mFilter(&filter), mWritten(&written) {
        for (std::size_t k = 0; k < cities.size(); ++k) {
            Region_t const r = RegionOf(cities[k]);
            bool const in =
                filter.region == cNone || (filter.regionKind == 9 ? r.spelledState : r.spelledCountry) == filter.region;
            if (in) mList.push_back(k);
        }
    }

    // The text is taken by value because a closing 0x01 is cut off below.
    Result_t Nearest(std::string text, std::uint8_t typed, std::uint32_t flags) {
        mFlags = flags | mFilter->flags;
        mTyped = typed;
        // Mode 0 takes the place where the text stands, 1 the entry after the matches, 2 the entry
        // before them, and 3 insists on a match.
        std::uint32_t const mode = mFlags & 3;
        bool const wrap = mFlags & 8, lastOfRun = mFlags & 4;
        if (mList.empty()) return {3};
        std::int64_t lo = 0, hi = static_cast<std::int64_t>(mList.size()) - 1;
        // First stage, for the whole table only: the range shrinks to the names that share all but
        // the last typed element, or all of them in mode 3. "CAB" in mode 1 keeps the names
        // starting with CA, positions 11 to 14. Later clamping and wrapping stay inside this
        // range.
        if (mFilter->region == cNone && !(typed == 0 || mode == 0 || (typed == 1 && mode != 3))) {
            auto const [first, count] = Matches(text, mode == 3 ? typed : typed - 1, lo, hi);
            if (count == 0) return {3};
            lo = first, hi = first + count - 1;
        }
        // typed is not lowered with the text: "AB" is now compared over three bytes, so its
        // terminator takes part and AB matches but ABBA does not. In mode 3 the first stage has
        // already failed, as the 0x01 was still there.
        if (!text.empty() && text.back() == 0x01) text.pop_back();
        auto [index, count] = Matches(text, typed, lo, hi);
        if (count == 0 && mode == 3) return {3};
        // A text after all names stands at hi + 1, so it is brought into range before the mode
        // moves it, and again afterwards. "CAB" in mode 1 goes from 12 past three matches to 15,
        // which becomes 14, or 11 with wrap.
        index = Clamp(index, lo, hi, wrap);
        if (mode == 1) index += count;
        if (mode == 2) index -= 1;
        index = Clamp(index, lo, hi, wrap);
        if (!Accepts(index)) {
            bool const forward = mode != 2;
            std::int64_t found = Walk(index, forward, wrap, lo, hi, index);
            // Without wrap, a search that runs off one end is tried once more the other way from
            // the same entry. With wrap the first walk has already gone round the whole range.
            if (found < 0 && !wrap) return Land(Walk(index, !forward, wrap, lo, hi, index));
            if (found < 0) return {3};
            index = found;
        }
        // Going forward, the entry reached is the first of its group, and going backward the last.
        // If that is the end asked for, nothing more is needed.
        if ((mode == 2) == lastOfRun) return Land(index);
        // Otherwise the result moves to the other end of the group of entries that share the typed
        // elements with the entry found.
        auto const [first, run] = Matches(Name(index), typed, lo, hi);
        std::int64_t const end = mode == 2 ? first : first + run - 1;
        if (Accepts(end)) return Land(end);
        // The far end may be filtered out, so the walk turns back into the group. It finds
        // something at the latest at index, which is accepted and lies in that group.
        return Land(Walk(end, mode == 2, false, lo, hi, end));
    }

    // Next or previous from the last result, over the whole list without wrap.
    Result_t Step(bool forward) {
        std::int64_t const last = static_cast<std::int64_t>(mList.size()) - 1;
        std::int64_t from = mAt;
        // Over the whole table a step leaves the entire run: from the AB run at positions 1 and 2,
        // next starts at 2 and reaches 3. mFirst is a position among all cities and fits here
        // because the list is then the full table. In a region list the step starts from the entry
        // itself.
        if (mFilter->region == cNone) from = forward ? mFirst + mRun - 1 : mFirst;
        return Land(Walk(from, forward, false, 0, last, mAt));
    }

private:
    std::string const& Name(std::int64_t i) const { return (*mCities)[mList[i]].name; }

    // strncmp stops at a terminator, so "AB" equals "ABBA" over two bytes but not over three, and
    // everything is equal over zero bytes.
    static int Compare(std::string const& a, std::string const& b, std::size_t n) {
        return std::strncmp(a.c_str(), b.c_str(), n);
    }

    // The first entry of lo … hi that matches over n bytes, or where the text stands, and the count.
    std::pair<std::int64_t, std::int64_t> Matches(std::string const& text, std::size_t n, std::int64_t lo,
                                                  std::int64_t hi) const {
        // Both loops need names in ascending order. Without a match the count is 0 and first is
        // the insertion point, which can be hi + 1.
        std::int64_t first = lo;
        while (first <= hi && Compare(text, Name(first), n) > 0) ++first;
        std::int64_t count = 0;
        while (first + count <= hi && Compare(text, Name(first + count), n) == 0) ++count;
        return {first, count};
    }

    static std::int64_t Clamp(std::int64_t i, std::int64_t lo, std::int64_t hi, bool wrap) {
        // With wrap an index below the range goes to its end and one above to its start; without
        // wrap it stops at the nearer bound.
        return i < lo ? (wrap ? hi : lo) : i > hi ? (wrap ? lo : hi) : i;
    }

    bool Accepts(std::int64_t i) const {
        City_t const& c = (*mCities)[mList[i]];
        Region_t const r = RegionOf(c);
        if (!mFilter->maps.empty() && std::ranges::find(mFilter->maps, c.map) == mFilter->maps.end()) return false;
        switch (mFilter->kind) {
            case 0: break;
            case 3:
            case 4:
                // Kinds 3 and 4 compare label numbers of the written index, not texts; 4 checks
                // the country alone, 3 the state too.
                if (mWritten->Label(r.country) != mWritten->Label(mFilter->country)) return false;
                if (mFilter->kind == 3 && mWritten->Label(r.state) != mWritten->Label(mFilter->state)) return false;
                break;
            case 5:
                if (r.state != mFilter->state) return false;
                [[fallthrough]];
            default:
                if (r.country != mFilter->country) return false;
        }
        auto const language = static_cast<std::uint32_t>(MDB_get_language());
        bool const flagged = c.flagByte & 0xC0;
        // The language must match if the search is strict or the city has no flag, and language 0
        // matches nothing. So 0x80 passes a normal search but fails a strict one.
        if (((mFlags & 0x1000000) || !flagged) && ((c.flagByte & 0x3Fu) != language || language == 0)) return false;
        std::uint32_t const index = (mFlags >> 25) & 3;
        // Bits 25 and 26 as one number: 1 wants cities with the index flag, 2 wants those without,
        // and other values let both through.
        return !(index == 1 && !c.indexFlag) && !(index == 2 && c.indexFlag);
    }

    // The first acceptable entry from `from` (exclusive) on; -1 when none. In mode 3 it must share the first
    // typed elements of the entry `named`.
    std::int64_t Walk(std::int64_t from, bool forward, bool wrap, std::int64_t lo, std::int64_t hi,
                      std::int64_t named) const {
        if (from < 0) return -1;
        std::int64_t const start = from;
        std::int64_t p = from;
        for (std::int64_t k = 0; k <= hi - lo + 1; ++k) {
            p += forward ? 1 : -1;
            if (p < lo || p > hi) {
                if (!wrap) return -1;
                p = p < lo ? hi : lo;
            }
            // With wrap, coming back to the start means that no other entry was acceptable.
            if (p == start) return -1;
            if (!Accepts(p)) continue;
            // In mode 3 the first acceptable entry with other typed elements ends the walk; it is
            // not skipped, since in a sorted list the matching names are adjacent.
            if ((mFlags & 3) == 3 && Compare(Name(named), Name(p), mTyped) != 0) return -1;
            return p;
        }
        return -1;
    }

    Result_t Land(std::int64_t i) {
        // A failed walk returns before the position is touched, so the last good position stays.
        if (i < 0) return {3};
        // The run is measured over all cities, not over the list or the filter. With only map 2
        // allowed, landing on its AB in North still reports city 2 with a run of 2, though city 2
        // is in map 1.
        std::size_t first = mList[i], last = mList[i];
        while (first > 0 && Key((*mCities)[first - 1]) == Key((*mCities)[mList[i]])) --first;
        while (last + 1 < mCities->size() && Key((*mCities)[last + 1]) == Key((*mCities)[mList[i]])) ++last;
        mAt = i;
        mRun = static_cast<std::int64_t>(last - first + 1);
        // The walks over the whole section step from the run's first record.
        mFirst = static_cast<std::int64_t>(first);
        return {0, static_cast<std::uint32_t>(first + 1), static_cast<std::uint32_t>(mRun), Name(i)};
    }

    std::vector<City_t> const* mCities;
    Filter_t const* mFilter;
    test::WrittenIndex_t const* mWritten;
    std::vector<std::size_t> mList;  // The searched list: indexes into the cities.
    // Nearest sets the flags and typed length, and Step relies on them through Walk.
    std::uint32_t mFlags = 0;
    std::uint8_t mTyped = 0;
    std::int64_t mAt = 0, mFirst = 0, mRun = 0;
};

// A search state with its buffers.
struct Search_t {
    explicit Search_t(Filter_t const& filter) {
        // The state points into this object's own buffers, so a copied Search_t would still write
        // to the buffers of the original.
        s.text = text;
        s.text_size = sizeof text;
        s.state_name = state;
        s.state_name_size = sizeof state;
        s.country_name = country;
        s.country_name_size = sizeof country;
        // Only the pointer is kept: a filter with maps must outlive the search.
        s.map_filter = filter.maps.data();
        s.map_count = static_cast<std::uint32_t>(filter.maps.size());
        s.region = filter.region;
        s.region_kind = filter.regionKind;
        s.region_filter.kind = filter.kind;
    }
    Result_t Of(int status) const {
        return status != 0 ? Result_t{status} : Result_t{0, s.current, s.run_length, text};
    }

    MDB_mdr_city_sws_type s{};
    char text[151] = {};
    char state[151] = {};
    char country[151] = {};
};

// The typed texts: empty, one element, ending in 0x01, before all, after all, between two runs, a whole name,
// longer than any name.
std::string const cTexts[] = {"", "A", "B", "AB\x01", "0", "ZZ", "AD", "CAB", "BA", "ABBAXXXXXXXXXXXX"};

TEST(MdrCityTypeAhead, SearchesEqualALinearScanOfTheModel) {
    std::vector<City_t> const cities = Cities();
    std::pair<char const*, std::function<void(IndexModel_t&)>> const variants[] = {
        {"plain", [](IndexModel_t&) {}},
        {"accelerated", [&](IndexModel_t& m) { Accelerate(m, cities); }},
        {"namesakes by names", [](IndexModel_t& m) { m.cities.flags &= ~0x10u; }},
        {"huffman-coded labels", [](IndexModel_t& m) { m.labels = test::IndexLabels_t::huffman; }},
    };
    std::vector<Filter_t> const filters = {
        {"none"},
        {"maps 1 and 3", {1, 3}},
        {"strict language", {}, 0x1000000},
        {"index flag set", {}, 1u << 25},
        {"index flag clear", {}, 2u << 25},
        {"country by label", {}, 0, 4, "", "Alba"},
        {"state by label", {}, 0, 3, "North", "Alba"},
        {"state by name", {}, 0, 5, "South", "Alba"},
        {"country by name", {}, 0, 2, "", "Borea"},
        {"state list", {}, 0, 0, "", "", 2, 9},
        {"country list of a zone member", {2}, 0, 0, "", "", 1, 10},
    };
    for (auto const& [variant, change] : variants) {
        IndexModel_t m = CityIndex(cities);
        change(m);
        test::OpenedIndex_t index(m);
        ASSERT_EQ(index.status, 0) << variant;
        for (Filter_t const& filter : filters) {
            Search_t search(filter);
            // Kinds 2 and 5 take texts in words 3 and 4; the others take label numbers in words 2
            // and 3.
            if (filter.kind == 5 || filter.kind == 2) {
                search.s.region_filter.word(3).text = filter.state.c_str();
                search.s.region_filter.word(4).text = filter.country.c_str();
            } else {
                // A text without a label in the written index becomes 0 rather than being looked
                // up.
                search.s.region_filter.word(2).number =
                    index.written.labels.count(filter.state) ? index.written.Label(filter.state) : 0;
                search.s.region_filter.word(3).number =
                    index.written.labels.count(filter.country) ? index.written.Label(filter.country) : 0;
            }
            for (std::string const& text : cTexts) {
                // The sixteen values cover each mode with and without the last-of-run bit (4) and
                // the wrap bit (8).
                for (std::uint32_t flags = 0; flags < 16; ++flags) {
                    SCOPED_TRACE(::testing::Message()
                                 << variant << ", " << filter.name << ", '" << text << "' flags " << flags);
                    Scan_t scan(cities, filter, index.written);
                    auto const typed = static_cast<std::uint8_t>(text.size());
                    search.s.typed_length = typed;
                    search.s.flags = flags | filter.flags;
                    Result_t const expected = scan.Nearest(text, typed, flags);
                    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_city(index.wa, text.c_str(), &search.s, 1)), expected);
                    if (expected.status != 0) continue;
                    // Both directions start from the same landing, so the state and the scan are
                    // saved here. The state's copy holds pointers to the buffers, not their
                    // characters.
                    MDB_mdr_city_sws_type const start = search.s;
                    Scan_t const from = scan;
                    for (bool const forward : {true, false}) {
                        search.s = start;
                        search.s.text = search.text;
                        scan = from;
                        // Steps do not wrap and there are 15 cities, so 20 rounds are enough to
                        // run off the end and compare that status as well.
                        for (int k = 0; k < 20; ++k) {
                            Result_t const next = scan.Step(forward);
                            int const status = forward ? MDB_mdr_splfnd_nxt_city(index.wa, &search.s, 0)
                                                       : MDB_mdr_splfnd_prev_city(index.wa, &search.s, 0);
                            ASSERT_EQ(search.Of(status), next) << (forward ? "next " : "previous ") << k;
                            if (next.status != 0) break;
                        }
                    }
                }
            }
        }
    }
}

TEST(MdrCityTypeAhead, EachIndexKeepsItsOwnFirstStage) {
    std::vector<City_t> const one = Cities();
    std::vector<City_t> const two = [&] {
        std::vector<City_t> cities = one;
        // Removing cities 2 to 4 shifts the later numbers by three: CA is city 12 in one index and
        // 9 in the other. A range carried over from one index to the other would therefore give
        // wrong results.
        cities.erase(cities.begin() + 1, cities.begin() + 4);  // Without the cities named AB.
        return cities;
    }();
    test::OpenedIndex_t first(CityIndex(one)), second(CityIndex(two));
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    Filter_t const none{"none"};
    for (std::string const text : {"AB", "ABB", "AB", "CA", "CAB"}) {
        for (auto const& [index, cities] : {std::pair{&first, &one}, std::pair{&second, &two}}) {
            Scan_t scan(*cities, none, index->written);
            // The search state is new each time, so nothing can pass from one search to the next
            // through it.
            Search_t search(none);
            search.s.typed_length = static_cast<std::uint8_t>(text.size());
            search.s.flags = MDB_MDR_TA_AFTER;
            EXPECT_EQ(search.Of(MDB_mdr_splfnd_nrst_city(index->wa, text.c_str(), &search.s, 1)),
                      scan.Nearest(text, search.s.typed_length, MDB_MDR_TA_AFTER))
                << text;
        }
    }
}

TEST(MdrCityTypeAhead, RegionsStreetsAndCancelling) {
    std::vector<City_t> const cities = Cities();
    IndexModel_t m = CityIndex(cities);
    m.cities.flags |= 0x100;  // First city localities: cities 2 and 5 have streets.
    for (std::size_t k = 0; k < m.cities.records.size(); ++k) {
        m.cities.records[k].firstLocality = k == 1 || k == 4 ? 1 : 0;
    }
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    Search_t search(Filter_t{"none"});
    auto const nearest = [&](std::uint32_t flags, std::uint32_t region, std::uint32_t kind) {
        search.s.flags = flags;
        search.s.region = region;
        search.s.region_kind = kind;
        return search.Of(MDB_mdr_splfnd_nrst_city(index.wa, "", &search.s, 0));
    };
    // The run length is 2 although city 3 has no streets: the limit decides where the search
    // lands, not how long the run is.
    EXPECT_EQ(nearest(MDB_MDR_CITY_WITH_STREETS, cNone, 0), (Result_t{0, 2, 2, "AB"}));
    EXPECT_EQ(MDB_mdr_splfnd_nxt_city(index.wa, &search.s, 0), 0);
    EXPECT_EQ(search.Of(0), (Result_t{0, 5, 1, "ABBA"}));
    // City 5 is the last one with streets, so the next step finds nothing.
    EXPECT_EQ(MDB_mdr_splfnd_nxt_city(index.wa, &search.s, 0), 3);
    EXPECT_EQ(nearest(0, 2, MDB_MDR_REGION_COUNTRY).status, 3);  // A spelling without cities.
    // Region 1 with kind 8 is refused with status 1, unlike the empty list above, which is a plain
    // miss with status 3.
    EXPECT_EQ(nearest(0, 1, 8).status, 1);
    EXPECT_EQ(nearest(0, 0, 8).status, 0);  // 0 names no region.
    std::uint32_t first = 0, last = 0;
    EXPECT_EQ(mdb_mdr_get_state_city_range(index.wa, 3, &first, &last), 0);  // South, the last: to the list's end.
    EXPECT_EQ(last, m.stateCities.records.size());
    // Without a region the call still succeeds and hands cNone back as the first entry.
    EXPECT_EQ(mdb_mdr_get_state_city_range(index.wa, cNone, &first, &last), 0);
    EXPECT_EQ(first, cNone);
    int calls = 0;
    // The callback agrees on its first call and refuses from the second on, so the first search
    // completes and the second one ends with status 4. calls must live as long as the callback can
    // run.
    MDB_mdr_set_srch_prg_cb(
        index.wa, [](std::uint8_t, std::uint8_t, void* context) { return ++*static_cast<int*>(context) < 2; }, &calls);
    EXPECT_EQ(nearest(0, cNone, 0).status, 0);
    EXPECT_EQ(nearest(0, cNone, 0).status, 4);
}

// With index labels but no country and state records, a city's regions are labels of its map: the region filter
// reads them from the map.
TEST(MdrCityTypeAhead, RegionFilterReadsEachLabelFromItsSource) {
    std::vector<test::MapModel_t> const maps = test::FamilyMaps();
    IndexModel_t m = test::LinkedIndex(maps);
    m.cities.flags = (m.cities.flags & ~0x10u) | 0x4;
    // The field holds the map-local state: 2 for city 2 of map 2, and 1 for the others.
    for (auto& c : m.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
    m.countries.records.clear();
    m.states.records.clear();
    test::IndexFamily_t family(m, maps);
    ASSERT_EQ(family.status, 0);
    Search_t search(Filter_t{"none"});
    // Kind 5 compares the state and country by name, so the search needs their texts even though
    // the index has no records for them.
    search.s.region_filter.kind = 5;
    search.s.region_filter.word(3).text = "South";
    search.s.region_filter.word(4).text = "Alba";
    ASSERT_EQ(MDB_mdr_splfnd_nrst_city(family.wa, "", &search.s, 0), 0);
    // City 3 is the only one in South, Alba, so the step after it must report status 3.
    EXPECT_EQ(search.s.current, 3u);
    EXPECT_STREQ(search.state, "South");
    EXPECT_STREQ(search.country, "Alba");
    EXPECT_EQ(MDB_mdr_splfnd_nxt_city(family.wa, &search.s, 0), 3);
}

}  // namespace
