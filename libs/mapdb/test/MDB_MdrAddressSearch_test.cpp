/*
 * Checks the merged address, finder and intersection searches over three maps against lists built
 * from searches of each map alone. The search tests set up an AddressFamily_t, call a multi-map
 * search through a small wrapper and compare slot by slot, including the slots that must stay
 * empty. The two merge functions are also driven directly with short hand-made lists. Progress
 * reports go to Record, whose false answer makes a search end with status 4. The last test repeats
 * the searches over damaged bytes and checks what a search leaves behind, not its status.
 */
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrAddressFamily.h"
#include "MDB_MdrTestIndex.h"
#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "index/MDB_MdrAddressSearch.h"
#include "index/MDB_MdrRegionWalks.h"

namespace {

using namespace addressfamily;

// What one map gives: its regions and postcode in its own ids; no postcode means the map is skipped.
struct OneMap_t {
    // Empty regions and a pcode of -1 each mean no such filter; only skip takes the map out of the
    // expected list.
    std::vector<MDB_csc_type> regions;
    std::int32_t pcode = -1;
    bool skip = false;
};

// The merged list the searches of single maps give: keys ascending, a later map's result before an earlier one's of
// the same key, each map's own order kept, cut to the capacity.
std::vector<MDB_mdr_ainfo_type> Expected(AddressFamily_t& f, std::vector<OneMap_t> const& maps, char const* text,
                                         std::size_t capacity, std::size_t lastMap = 3, std::uint8_t whole = 0) {
    // The parts are the key, 3 - k, the place in the map's own list and the result. Ascending
    // order on 3 - k puts a later map first among equal keys: map 3 (k = 2) has 1, map 1 (k = 0)
    // has 3.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::size_t, MDB_ainfo_type>> all;
    for (std::uint32_t k = 0; k < lastMap; ++k) {
        if (maps[k].skip) continue;
        MDB_dsrd_adr_type dsrd;
        dsrd.text = text;
        // Label offsets differ from map to map, so the street is looked up by name in each map's
        // own table.
        dsrd.lbl_id = f.files[k].labels.at(cStreet);
        dsrd.csc = maps[k].regions.empty() ? nullptr : maps[k].regions.data();
        dsrd.csc_cnt = static_cast<std::uint32_t>(maps[k].regions.size());
        dsrd.pcode = maps[k].pcode;
        dsrd.refine = whole;  // The finder's streets are exact matches, searched by whole names.
        // Room for 16, the same as the one-map buffer that Search and FinderSearch hand over. The
        // sizes must stay equal, or a map with more results would be cut differently on the two
        // sides.
        std::vector<MDB_ainfo_type> results(16);
        MDB_uline_type line;
        EXPECT_EQ(MDB_adr_srch(&f.alone[k]->wa, &dsrd, &line, 256, results.data(), 16, whole, nullptr, 0), 0);
        // The first negative number ends a map's list.
        for (std::size_t i = 0; i < results.size() && results[i].num >= 0; ++i) {
            all.emplace_back(results[i].key, 3 - k, i, results[i]);
        }
    }
    // Only the first three parts are compared. No two entries share both map and place, so the
    // order is fully determined and the result itself need not be comparable.
    std::stable_sort(all.begin(), all.end(), [](auto const& a, auto const& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    std::vector<MDB_mdr_ainfo_type> expected;
    // The cut comes after the sort, so a capacity of 3 keeps the three smallest keys of the maps
    // together, not the first three found.
    for (std::size_t i = 0; i < std::min(capacity, all.size()); ++i) {
        MDB_mdr_ainfo_type entry;
        // Undoes the 3 - k of the sort part: 1 becomes map 3 and 3 becomes map 1.
        entry.map_rnum = 4 - std::get<1>(all[i]);
        entry.ainfo = std::get<3>(all[i]);
        expected.push_back(entry);
    }
    return expected;
}

// Walks the whole output list, not just the expected part. Slots past the expected end must equal
// a default entry, which catches results left over from an earlier search in the same buffer.
void ExpectResults(std::vector<MDB_mdr_ainfo_type> const& results, std::vector<MDB_mdr_ainfo_type> const& expected) {
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        MDB_mdr_ainfo_type const want = i < expected.size() ? expected[i] : MDB_mdr_ainfo_type{};
        MDB_mdr_ainfo_type const& r = results[i];
        EXPECT_EQ(r.first, 0u);
        EXPECT_EQ(r.last, 0u);
        EXPECT_EQ(r.map_rnum, want.map_rnum);
        EXPECT_EQ(r.ainfo.key, want.ainfo.key);
        EXPECT_EQ(r.ainfo.num, want.ainfo.num);
        EXPECT_EQ(r.ainfo.lnk, want.ainfo.lnk);
        EXPECT_EQ(r.ainfo.rng, want.ainfo.rng);
        EXPECT_EQ(r.ainfo.side, want.ainfo.side);
        EXPECT_EQ(r.ainfo.pos.lat, want.ainfo.pos.lat);
        EXPECT_EQ(r.ainfo.pos.lon, want.ainfo.pos.lon);
    }
}

// Collects the percentages in the order they arrive. Assigning a fresh value, as in {{}, 2},
// restarts the count while the registered pointer stays good.
struct Progress_t {
    std::vector<int> values;
    std::size_t stopAt = 0;  // The answer that says stop, from 1; 0 never.
};

// Records the family's progress (phase 1); the one-map searches' own reports go on.
bool Record(std::uint8_t phase, std::uint8_t percent, void* context) {
    // Other phases are neither stored nor counted, so stopAt counts reports of phase 1 only.
    auto* progress = static_cast<Progress_t*>(context);
    if (phase != 1) return true;
    progress->values.push_back(percent);
    // The value is stored before the comparison, so the report that is answered with a stop is
    // still in the list. The size is at least 1 here, which is why a stopAt of 0 never matches.
    return progress->values.size() != progress->stopAt;
}

// The size of results is the capacity given to the search, so a caller picks the cut by sizing the
// vector. The one-map buffer and the line are scratch space for this call.
int Search(AddressFamily_t& f, std::vector<MDB_mdr_strt_mtch_type> const& entries, MDB_csc_type const* locality,
           std::int32_t pcode, std::vector<MDB_mdr_ainfo_type>* results, char const* text) {
    std::vector<MDB_ainfo_type> oneMap(16);
    std::vector<MDB_uline_type> line(1);
    return MDB_mdr_adr_srch(f.family->wa, entries.data(), static_cast<std::uint32_t>(entries.size()), text, locality,
                            pcode, results->data(), static_cast<std::uint16_t>(results->size()), line.data(), 256,
                            oneMap.data(), 16, 0, nullptr, 0);
}

TEST(MdrAddressSearch, MergesEachMapsResultsByKey) {
    AddressFamily_t f;
    ASSERT_EQ(f.family->status, 0);
    // A filter is a record number of the index and a kind: 1 for a city, 2 for a state, 3 for a
    // country. The expected maps below hold the same places in each map's own numbers.
    MDB_csc_type const ashford{1, 1};
    MDB_csc_type const none{cNone, 1}, zeroCity{0, 1}, zeroCountry{0, 3}, noKind{2, 0};
    MDB_csc_type const north{2, 2}, south{3, 2}, alba{2, 3}, borea{3, 3}, zone{4, 3};
    struct Case_t {
        char const* what;
        MDB_csc_type const* locality;
        std::int32_t pcode;
        std::vector<OneMap_t> maps;
    };
    auto const u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    std::vector<MDB_csc_type> const city1{{u(f.city1), 1}}, city2{{u(f.city2a), 1}, {u(f.city2b), 1}};
    // The first five filters name no place and must act like no filter at all. In "city and
    // postcode", record 4 is the second "AB1" record, that of map 2, yet map 1 is still searched
    // with its own postcode: one record stands for its whole run. In "zone and postcode" the zone
    // covers the three maps, and postcode 5 then leaves map 3 alone.
    std::vector<Case_t> const cases = {
        {"no filter", nullptr, -1, {{}, {}, {}}},
        {"a filter of number all ones", &none, -1, {{}, {}, {}}},
        {"a city of number 0", &zeroCity, -1, {{}, {}, {}}},
        {"a country of number 0", &zeroCountry, -1, {{}, {}, {}}},
        {"a filter of kind 0", &noKind, -1, {{}, {}, {}}},
        {"city with two records in map 2", &ashford, -1, {{city1}, {city2}, {{}, -1, true}}},
        {"postcode of maps 1 and 2", nullptr, 3, {{{}, f.pcode1}, {{}, f.pcode2}, {{}, -1, true}}},
        {"postcode of map 3 alone", nullptr, 5, {{{}, -1, true}, {{}, -1, true}, {{}, f.pcode3}}},
        {"city and postcode", &ashford, 4, {{city1, f.pcode1}, {city2, f.pcode2}, {{}, -1, true}}},
        {"state of maps 1 and 2", &north, -1, {{{{f.north[0], 2}}}, {{{f.north[1], 2}}}, {{}, -1, true}}},
        {"state of map 2 alone", &south, -1, {{{}, -1, true}, {{{2, 2}}}, {{}, -1, true}}},
        {"country of maps 1 and 2", &alba, -1, {{{{1, 3}}}, {{{1, 3}}}, {{}, -1, true}}},
        {"country of map 3", &borea, -1, {{{}, -1, true}, {{}, -1, true}, {{{1, 3}}}}},
        {"zone of every map", &zone, -1, {{{{1, 3}}}, {{{1, 3}}}, {{{1, 3}}}}},
        {"zone and postcode", &zone, 5, {{{}, -1, true}, {{}, -1, true}, {{{1, 3}}, f.pcode3}}},
    };
    for (char const* text : {"7", "12", "1"}) {
        for (Case_t const& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", number " + text);
            // A capacity of 3 makes the merge push larger keys off the end while maps are still
            // being added.
            for (std::size_t capacity : {16, 3}) {
                std::vector<MDB_mdr_ainfo_type> results(capacity);
                ASSERT_EQ(Search(f, f.Matches(), c.locality, c.pcode, &results, text), 0);
                std::vector<MDB_mdr_ainfo_type> const expected = Expected(f, c.maps, text, capacity);
                ExpectResults(results, expected);
            }
        }
    }
    // A filter without records of its own stops the search before any map: spelled country 1 (its spelling 2 holds
    // the run).
    std::vector<MDB_mdr_ainfo_type> none16(16);
    MDB_csc_type const empty{1, 3};
    EXPECT_EQ(Search(f, f.Matches(), &empty, -1, &none16, "7"), 1);
    // Status 1 also has to leave the list empty.
    ExpectResults(none16, {});
    // The results are real: the unfiltered street gives some in each map.
    std::vector<MDB_mdr_ainfo_type> results(48);
    // 48 slots are three maps of at most 16 results each, so no map's results can be pushed out
    // before the check below.
    ASSERT_EQ(Search(f, f.Matches(), nullptr, -1, &results, "7"), 0);
    for (std::uint32_t map = 1; map <= 3; ++map) {
        EXPECT_TRUE(std::any_of(results.begin(), results.end(), [&](auto const& r) { return r.map_rnum == map; }));
    }
}

TEST(MdrAddressSearch, ProgressAndCancel) {
    AddressFamily_t f;
    ASSERT_EQ(f.family->status, 0);
    Progress_t progress;
    MDB_mdr_set_srch_prg_cb(f.family->wa, Record, &progress);
    std::vector<MDB_mdr_ainfo_type> results(16);
    ASSERT_EQ(Search(f, f.Matches(), nullptr, -1, &results, "7"), 0);
    // One report per entry, rounded to the nearest percent: 1 of 3 is 33, 2 of 3 is 67.
    EXPECT_EQ(progress.values, (std::vector<int>{33, 67, 100}));

    // A stop after the second map keeps the first map's results; the second's are not merged.
    progress = {{}, 2};
    // The buffer still holds the results of the full search above, so the comparison with map 1
    // alone also shows that a search clears its list before it starts.
    ASSERT_EQ(Search(f, f.Matches(), nullptr, -1, &results, "7"), 4);
    EXPECT_EQ(progress.values, (std::vector<int>{33, 67}));
    ExpectResults(results, Expected(f, {{}, {}, {}}, "7", 16, 1));

    // Skipped maps still report; a failing map load stops the search with its status.
    progress = {};
    std::vector<MDB_mdr_strt_mtch_type> entries = f.Matches();
    entries.insert(entries.begin() + 1, {9, 0, 0, 0, 0});
    // The list is now maps 1, 9, 2 and 3, each worth 25 percent. Postcode 5 is in map 3 alone, so
    // map 1 is skipped but reports 25; the failing entry for map 9 still reports 50, and maps 2
    // and 3 are not reached.
    EXPECT_NE(Search(f, entries, nullptr, 5, &results, "7"), 0);
    EXPECT_EQ(progress.values, (std::vector<int>{25, 50}));
    ExpectResults(results, {});
}

TEST(MdrAddressSearch, MergeKeepsKeyOrderAndPutsEqualKeysBefore) {
    // Builds a one-map list with one default slot at the end, whose negative number closes it.
    // Each entry's number is its place in the list, so the checks can tell entries of equal key
    // apart.
    auto one = [](std::vector<std::uint32_t> const& keys) {
        std::vector<MDB_ainfo_type> list(keys.size() + 1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            list[i].num = static_cast<std::int32_t>(i);
            list[i].key = keys[i];
        }
        return list;
    };
    std::vector<MDB_mdr_ainfo_type> results(4);
    auto const first = one({5, 9, 20});
    mdb_mdr_merge_ainfo(results.data(), 4, 1, first.data(), 4);
    auto const second = one({9, 9, 30});
    mdb_mdr_merge_ainfo(results.data(), 4, 2, second.data(), 4);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (auto const& r : results) got.emplace_back(r.map_rnum, r.ainfo.key);
    // Map 2's two nines go before map 1's nine and keep their own order, as the numbers 0 and 1
    // show. With four slots, map 1's 20 and map 2's 30 fall off the end.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 5}, {2, 9}, {2, 9}, {1, 9}}));
    EXPECT_EQ(results[1].ainfo.num, 0);
    EXPECT_EQ(results[2].ainfo.num, 1);

    // An empty list takes a map's results as they come, up to the first negative number.
    std::vector<MDB_mdr_ainfo_type> empty(4);
    // Descending keys show that the first merge copies without sorting: 8 stays ahead of 2. Slot 2
    // keeps its default values, so the closing entry is not copied.
    auto const unsorted = one({8, 2});
    mdb_mdr_merge_ainfo(empty.data(), 4, 3, unsorted.data(), 3);
    EXPECT_EQ(empty[0].ainfo.key, 8u);
    EXPECT_EQ(empty[1].ainfo.key, 2u);
    EXPECT_EQ(empty[2].map_rnum, 0u);
    EXPECT_EQ(empty[2].ainfo.num, -1);
    EXPECT_EQ(empty[2].ainfo.key, 0x3FFFFFFFu);
}

int FinderSearch(AddressFamily_t& f, std::uint32_t finder, std::vector<MDB_mdr_ainfo_type>* results, char const* text) {
    // Besides the one-map buffer, the finder search needs a list in which one street's results are
    // gathered before they join the final list.
    std::vector<MDB_mdr_ainfo_type> street(16);
    std::vector<MDB_ainfo_type> oneMap(16);
    std::vector<MDB_uline_type> line(1);
    return MDB_mdr_pcode_fndr_adr_srch(f.family->wa, text, finder, results->data(),
                                       static_cast<std::uint16_t>(results->size()), street.data(), 16, line.data(), 256,
                                       oneMap.data(), 16);
}

// What the finder on the street gives: the street's results in North's maps with the finder's postcode, searched by
// whole name as exact matches.
std::vector<MDB_mdr_ainfo_type> FinderExpected(AddressFamily_t& f, char const* text, std::size_t capacity) {
    // Both maps use the same postcode number because index records 1 and 2 carry finderPcode for
    // map 1 and for map 2. Map 3 is skipped, as North has no state there.
    std::vector<OneMap_t> const maps = {
        {{{f.north[0], 2}}, f.finderPcode}, {{{f.north[1], 2}}, f.finderPcode}, {{}, -1, true}};
    return Expected(f, maps, text, capacity, 3, 1);
}

TEST(MdrPostcodeFinderAddressSearch, SearchesTheStreetsOfTheNearestRoad) {
    AddressFamily_t f;
    ASSERT_EQ(f.family->status, 0);
    for (char const* text : {"7", "12", "1", "30"}) {
        SCOPED_TRACE(std::string("number ") + text);
        for (std::size_t capacity : {16, 3}) {
            std::vector<MDB_mdr_ainfo_type> results(capacity);
            ASSERT_EQ(FinderSearch(f, 5, &results, text), 0);
            std::vector<MDB_mdr_ainfo_type> const expected = FinderExpected(f, text, capacity);
            // Without this, two empty lists would agree and the comparison would prove nothing.
            ASSERT_FALSE(expected.empty());
            ExpectResults(results, expected);
        }
    }

    // Finder numbers count from 1. The family's last three are 5, 6 and 7, so 8 is just past the
    // end.
    struct {
        char const* what;
        std::uint32_t finder;
        int status;
    } const cases[] = {
        {"the nearest road has no name", 6, 3},
        {"the index has no record of the finder's postcode", 7, 1},
        {"no such finder", 8, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MDB_mdr_ainfo_type> results(4);
        // A stale entry is planted so that the check sees whether a failing search clears the list
        // too.
        results[0].map_rnum = 9;
        EXPECT_EQ(FinderSearch(f, c.finder, &results, "7"), c.status);
        ExpectResults(results, {});
    }
}

TEST(MdrPostcodeFinderAddressSearch, ProgressAndCancel) {
    AddressFamily_t f;
    ASSERT_EQ(f.family->status, 0);
    std::vector<MDB_mdr_ainfo_type> const expected = FinderExpected(f, "7", 16);
    ASSERT_FALSE(expected.empty());
    Progress_t progress;
    MDB_mdr_set_srch_prg_cb(f.family->wa, Record, &progress);
    std::vector<MDB_mdr_ainfo_type> results(16);
    // Each map of the street's list (maps 1 and 2), then the street, the only one of its road.
    ASSERT_EQ(FinderSearch(f, 5, &results, "7"), 0);
    // The first 50 and 100 are the two maps of the street's own search, the last 100 is the street
    // itself, one of one.
    EXPECT_EQ(progress.values, (std::vector<int>{50, 100, 100}));
    ExpectResults(results, expected);
    // A stop after the street keeps its results; a stop inside its search leaves none merged.
    progress = {{}, 3};
    EXPECT_EQ(FinderSearch(f, 5, &results, "7"), 4);
    ExpectResults(results, expected);
    progress = {{}, 1};
    EXPECT_EQ(FinderSearch(f, 5, &results, "7"), 4);
    EXPECT_EQ(progress.values, (std::vector<int>{50}));
    ExpectResults(results, {});
    // The progress object is destroyed before the family, so the work area lets go of its pointer
    // first.
    MDB_mdr_set_srch_prg_cb(f.family->wa, nullptr, nullptr);
}

// Searches one map alone, numbered from 1, for the meetings of two named streets. The returned
// list has 8 slots whatever is found; a key of 0xFF marks the first empty one, so 0xFF in slot 0
// means no meeting.
std::vector<MDB_iinfo_type> OneMapIntersections(AddressFamily_t& f, std::uint32_t map, std::string const& a,
                                                std::string const& b, MDB_csc_type const* city = nullptr) {
    MDB_dsrd_int_type wanted;
    wanted.csc = city;
    wanted.csc_cnt = city != nullptr ? 1 : 0;
    wanted.lbl1 = f.files[map - 1].labels.at(a);
    wanted.lbl2 = f.files[map - 1].labels.at(b);
    std::vector<MDB_iinfo_type> results(8);
    std::vector<MDB_uline_type> lines(2);
    std::vector<std::uint8_t> work(4096);
    EXPECT_EQ(MDB_intrsctn_srch(&f.alone[map - 1]->wa, &wanted, &lines[0], &lines[1], 256, results.data(), 8,
                                work.data(), static_cast<std::uint32_t>(work.size())),
              0);
    return results;
}

// Passes no postcode (-1) and gives each map 8 slots, the same as OneMapIntersections, so both
// sides see the same one-map lists.
int Intersections(AddressFamily_t& f, std::vector<MDB_mdr_strt_mtch_type> const& a,
                  std::vector<MDB_mdr_strt_mtch_type> const& b, std::vector<MDB_mdr_iinfo_type>* results,
                  MDB_csc_type const* locality = nullptr) {
    std::vector<MDB_iinfo_type> oneMap(8);
    std::vector<MDB_uline_type> lines(2);
    std::vector<std::uint8_t> work(4096);
    return MDB_mdr_intrsctn_srch(f.family->wa, a.data(), static_cast<std::uint32_t>(a.size()), b.data(),
                                 static_cast<std::uint32_t>(b.size()), locality, -1, &lines[0], &lines[1], 256,
                                 results->data(), static_cast<std::uint16_t>(results->size()), oneMap.data(), 8,
                                 work.data(), static_cast<std::uint32_t>(work.size()));
}

// Stricter than do_iinfos_match, which also accepts the two streets in swapped order: here the
// labels must stand in the same order, so a swapped result counts as different.
bool SameIntersection(MDB_iinfo_type const& a, MDB_iinfo_type const& b) {
    return a.key == b.key && a.lbl_a == b.lbl_a && a.lbl_b == b.lbl_b && a.lnk_a == b.lnk_a && a.lnk_b == b.lnk_b &&
           a.pos.lat == b.pos.lat && a.pos.lon == b.pos.lon;
}

TEST(MdrIntersectionSearch, PairsWithinOneMapMergedByKeyOnce) {
    AddressFamily_t f;
    ASSERT_EQ(f.family->status, 0);
    auto const [a, b] = Crossing(f.networks[0]);
    ASSERT_FALSE(a.empty());
    auto entry = [&](std::uint32_t map, std::string const& name) {
        return MDB_mdr_strt_mtch_type{map, f.files[map - 1].labels.at(name), 0, 0, 0};
    };
    // Street a in maps 1, 2 and 3, street b in maps 3 and 1: the pairs of map 1 and of map 3, in that order.
    std::vector<MDB_mdr_iinfo_type> results(16);
    ASSERT_EQ(Intersections(f, {entry(1, a), entry(2, a), entry(3, a)}, {entry(3, b), entry(1, b)}, &results), 0);
    // The merge as the text puts it: the first map's list as it is, then each result after the listed ones of its key
    // (looking on from the previous insertion), a repeat ending its map's merge.
    std::vector<std::pair<std::uint32_t, MDB_iinfo_type>> expected;
    for (std::uint32_t map : {1u, 3u}) {
        std::vector<MDB_iinfo_type> const one = OneMapIntersections(f, map, a, b);
        ASSERT_NE(one[0].key, 0xFF) << "map " << map;
        std::size_t from = 0;
        for (MDB_iinfo_type const& r : one) {
            if (r.key == 0xFF) break;
            if (expected.empty() || map == 1) {
                expected.emplace_back(map, r);
                continue;
            }
            // With keys 1 and 3 listed and 1 and 2 to add, the new 1 goes to slot 1, the next look
            // starts at slot 2, finds 3 and puts the 2 before it: 1, 1, 2, 3.
            std::size_t at = from;
            bool repeat = false;
            while (at < expected.size() && expected[at].second.key <= r.key) {
                repeat = repeat || (expected[at].second.key == r.key && do_iinfos_match(expected[at].second, r));
                ++at;
            }
            if (repeat) break;
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), {map, r});
            from = at + 1;
        }
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        if (i < expected.size()) {
            EXPECT_EQ(results[i].map_rnum, expected[i].first);
            EXPECT_TRUE(SameIntersection(results[i].iinfo, expected[i].second));
        } else {
            // Only the key is checked: the first merge copies empty slots along with their map
            // number, so a slot without a meeting may still name map 1.
            EXPECT_EQ(results[i].iinfo.key, 0xFF);
        }
    }

    // The same pair twice, once as a prefixed entry: its second search repeats the first and adds nothing.
    std::vector<MDB_mdr_iinfo_type> once(16), twice(16);
    ASSERT_EQ(Intersections(f, {entry(1, a)}, {entry(1, b)}, &once), 0);
    MDB_mdr_strt_mtch_type prefixed = entry(1, b);
    prefixed.prefixed = 1;
    ASSERT_EQ(Intersections(f, {entry(1, a)}, {entry(1, b), prefixed}, &twice), 0);
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(twice[i].map_rnum, once[i].map_rnum);
        EXPECT_TRUE(SameIntersection(twice[i].iinfo, once[i].iinfo));
    }

    // No map in common: nothing searched, nothing listed.
    ASSERT_EQ(Intersections(f, {entry(2, a)}, {entry(1, b), entry(3, b)}, &results), 0);
    for (auto const& r : results) {
        EXPECT_EQ(r.map_rnum, 0u);
        EXPECT_EQ(r.iinfo.key, 0xFF);
    }

    // Progress over every pair, and a stop.
    Progress_t progress;
    MDB_mdr_set_srch_prg_cb(f.family->wa, Record, &progress);
    ASSERT_EQ(Intersections(f, {entry(1, a), entry(1, b)}, {entry(1, b), entry(1, a), entry(1, b)}, &results), 0);
    // Two entries by three make six pairs, here all in map 1, so each one reports: 1 of 6 is 17, 4
    // of 6 is 67.
    EXPECT_EQ(progress.values, (std::vector<int>{17, 33, 50, 67, 83, 100}));
    progress = {{}, 2};
    // The pairs of maps 1 and 2 are the first and fourth of four.
    ASSERT_EQ(Intersections(f, {entry(1, a), entry(2, a)}, {entry(1, b), entry(2, b)}, &results), 4);
    // Pairs of different maps count towards the total but send no report, unlike skipped maps in
    // the address search. Hence 25 is followed at once by 100, and a stop on that last report
    // still gives status 4.
    EXPECT_EQ(progress.values, (std::vector<int>{25, 100}));
    MDB_mdr_set_srch_prg_cb(f.family->wa, nullptr, nullptr);
}

TEST(MdrIntersectionSearch, MergePutsEqualKeysAfterAndStopsAtARepeat) {
    // Fills the list with empty slots of key 0xFF and leaves one at the end. The latitude grows
    // with the place in the list, so entries of one list, or of lists with different bases, are
    // not repeats of each other.
    auto one = [](std::vector<std::uint8_t> const& keys, std::int32_t lat) {
        std::vector<MDB_iinfo_type> list(keys.size() + 1, MDB_iinfo_type{.key = 0xFF});
        for (std::size_t i = 0; i < keys.size(); ++i) {
            list[i] = MDB_iinfo_type{
                .lbl_a = 10, .lbl_b = 20, .pos = {lat + static_cast<std::int32_t>(i), 0}, .key = keys[i]};
        }
        return list;
    };
    std::vector<MDB_mdr_iinfo_type> results(5);
    // An empty list copies every slot, empty ones too.
    auto const first = one({1, 3}, 100);
    mdb_mdr_merge_iinfo(results.data(), 5, 1, first.data(), 3);
    EXPECT_EQ(results[2].map_rnum, 1u);
    EXPECT_EQ(results[2].iinfo.key, 0xFF);
    auto const second = one({1, 2}, 200);
    mdb_mdr_merge_iinfo(results.data(), 5, 2, second.data(), 2);
    std::vector<std::pair<std::uint32_t, int>> got;
    for (auto const& r : results) got.emplace_back(r.map_rnum, r.iinfo.key);
    // Map 2's 1 goes after map 1's, the reverse of the address merge. The empty slot copied from
    // map 1 has moved from slot 2 to slot 4 and still names map 1.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, int>>{{1, 1}, {2, 1}, {2, 2}, {1, 3}, {1, 0xFF}}));
    // A repeat (the streets in the other order) ends the merge: the key 0 after it is not listed.
    std::vector<MDB_iinfo_type> third = one({2, 0}, 0);
    // Map 2's entry of key 2 is already listed; only its street labels are swapped here.
    third[0] = second[1];
    std::swap(third[0].lbl_a, third[0].lbl_b);
    mdb_mdr_merge_iinfo(results.data(), 5, 3, third.data(), 2);
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_NE(results[i].map_rnum, 3u);
    EXPECT_TRUE(do_iinfos_match(third[0], second[1]));
    // The same two streets at another position are a different meeting.
    third[0].pos.lon = 1;
    EXPECT_FALSE(do_iinfos_match(third[0], second[1]));
}

TEST(MdrIntersectionSearch, CityRetriedWithTheMapsFurtherRecords) {
    std::string a, b;
    std::uint32_t meeting = 0;
    {
        // This first family only serves to find the names and the city. A family's index is fixed
        // once it is constructed, so the real test needs a second one; the networks come from the
        // same seeds, so the names and the city hold there too.
        AddressFamily_t f;
        std::tie(a, b) = Crossing(f.networks[0]);
        // The first city of the model's whose filter gives the streets' meeting in map 2.
        for (std::uint32_t c = 1; c <= 12 && meeting == 0; ++c) {
            MDB_csc_type const city{c, 1};
            if (OneMapIntersections(f, 2, a, b, &city)[0].key != 0xFF) meeting = c;
        }
    }
    ASSERT_NE(meeting, 0u);
    // Ashford's first record in map 2 is a city the streets do not meet in, its second the one they meet in.
    AddressFamily_t f({99, meeting});
    ASSERT_EQ(f.family->status, 0);
    MDB_csc_type const absent{99, 1}, present{meeting, 1}, ashford{1, 1};
    // Makes sure that city 99 alone gives nothing, so a result below can come only from the second
    // record.
    EXPECT_EQ(OneMapIntersections(f, 2, a, b, &absent)[0].key, 0xFF);
    std::vector<MDB_iinfo_type> const expected = OneMapIntersections(f, 2, a, b, &present);
    ASSERT_NE(expected[0].key, 0xFF);
    auto entry = [&](std::uint32_t map, std::string const& name) {
        return MDB_mdr_strt_mtch_type{map, f.files[map - 1].labels.at(name), 0, 0, 0};
    };
    std::vector<MDB_mdr_iinfo_type> results(8);
    ASSERT_EQ(Intersections(f, {entry(2, a)}, {entry(2, b)}, &results, &ashford), 0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Both lists have 8 slots and map 2 is the only one merged, so the copied empty slots name
        // map 2 as well.
        EXPECT_EQ(results[i].map_rnum, 2u);
        EXPECT_TRUE(SameIntersection(results[i].iinfo, expected[i]));
    }
}

// The family's searches over a damaged index, damaged subfiles of the finders' map (format 1) and a damaged road
// network of map 2 (format 2): any status may come back, but no crash, no allocation beyond the file and the buffers of
// a loaded map, and no map left loaded.
TEST(MdrFamilyDamage, SearchesOverDamagedFilesRunSafely) {
    AddressFamily_t f;
    ASSERT_EQ(f.family->status, 0);
    auto const [a, b] = Crossing(f.networks[0]);
    std::vector<MDB_mdr_strt_mtch_type> first, second;
    for (std::uint32_t k = 1; k <= 3; ++k) {
        first.push_back({k, f.files[k - 1].labels.at(a), 0, 0, 0});
        second.push_back({k, f.files[k - 1].labels.at(b), 0, 0, 0});
    }
    std::vector<MDB_mdr_strt_mtch_type> const streets = f.Matches(1);
    // Allocated once and shared by the searches, so that the output buffers are not made anew for
    // each damaged copy.
    SearchBuffers_t out;
    // In order: no filter, Ashford, North and the zone. The zone is searched together with
    // postcode 5, the other three without a postcode.
    MDB_csc_type const filters[] = {{cNone, 1}, {1, 1}, {2, 2}, {4, 3}};
    int searched = 0;
    auto const searchAll = [&](test::IndexFamily_t& family) {
        ++searched;
        MDB_mdr_work_area_type* wa = family.wa;
        for (MDB_csc_type const& filter : filters) {
            MDB_mdr_adr_srch(wa, streets.data(), 3, "7", &filter, filter.kind == 3 ? 5 : -1, out.results.data(), 8,
                             &out.lines[0], 256, out.oneMap.data(), 8, 0, nullptr, 0);
            // Checked after each search, as the next one would otherwise start with a map still
            // loaded and hide which search left it.
            EXPECT_EQ(wa->current_map.get(), nullptr);
            MDB_mdr_intrsctn_srch(wa, first.data(), 3, second.data(), 3, &filter, -1, &out.lines[0], &out.lines[1], 256,
                                  out.meetings.data(), 8, out.oneMeeting.data(), 8, out.work.data(),
                                  static_cast<std::uint32_t>(out.work.size()));
            EXPECT_EQ(wa->current_map.get(), nullptr);
        }
        // The three finders take different ways through the search: a street with results, a road
        // without a name, and a postcode the index lacks.
        for (std::uint32_t finder : {5u, 6u, 7u}) {
            MDB_mdr_pcode_fndr_adr_srch(wa, "7", finder, out.results.data(), 8, out.street.data(), 8, &out.lines[0],
                                        256, out.oneMap.data(), 8);
            EXPECT_EQ(wa->current_map.get(), nullptr);
        }
    };
    std::size_t const allowance = std::max(test::cReaderBuffers, sizeof(MDB_work_area_tag_type));
    test::ForEachDamagedWithin(f.family->written.bytes, 100, allowance, [&](test::Bytes_t const& damaged) {
        test::IndexFamily_t family(damaged, f.subfiles, f.ids);
        // Damage may keep the index from opening at all; such copies are passed over, and the
        // count of searched ones shows that not all were.
        if (family.status == 0) searchAll(family);
    });
    EXPECT_GT(searched, 0);
    std::vector<std::pair<std::size_t, char const*>> const damagedFiles = {{0, ".NET"}, {0, ".NOD"}, {0, ".RGN"},
                                                                           {0, ".LBL"}, {1, ".NET"}, {1, ".NOD"}};
    for (auto const& [map, extension] : damagedFiles) {
        SCOPED_TRACE(std::string("map ") + std::to_string(map + 1) + extension);
        searched = 0;
        std::size_t const k = map;
        std::string const name = extension;
        test::ForEachDamagedWithin(f.subfiles[k].at(name), 40, allowance, [&](test::Bytes_t const& damaged) {
            std::vector<std::map<std::string, test::Bytes_t>> maps;
            {
                // The copy of the three maps' files belongs to the test, not to the searches, so
                // the object lives just for this block and ends before the family opens.
                test::Unwatched_t const copying;
                maps = f.subfiles;
                maps[k][name] = damaged;
            }
            // Here the index is intact and one subfile of one map is damaged, so the searches get
            // as far as loading that map.
            test::IndexFamily_t family(f.family->written.bytes, maps, f.ids);
            if (family.status == 0) searchAll(family);
        });
        EXPECT_GT(searched, 0);
    }
}

}  // namespace
