/*
 * Checks the search for streets that match a given street, mostly by comparing its match lists
 * with a scan of a small table. StreetIndex turns cStreets into an index model, and Scan derives
 * from the same table the status and entries the library should give. The first test runs each
 * street through the options, map filters and capacities. The remaining tests use hand-written
 * models for sparse indexes, given texts, postcodes, state filters and name variants, where the
 * expected numbers are written out.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrStreetMatch.h"

namespace {

using test::IndexModel_t;

// The prefix is a count of characters that Body cuts from the front. With prefix 3, "LE MILL RD"
// has the body "MILL RD"; with prefix 0 the same name is its own body. That is why the two records
// stand next to each other but belong to different bodies.
struct Street_t {
    std::string name;
    std::uint32_t prefix = 0, map = 1;
    std::string Body() const { return name.substr(prefix); }
};

// In body order, then by whole name. "LE MILL RD" of map 3 has the separable prefix "LE ".
std::vector<Street_t> const cStreets = {
    {"HIGH ST", 0, 1}, {"HIGH ST", 0, 2}, {"HIGH ST", 0, 2}, {"LE MILL RD", 0, 1}, {"LE MILL RD", 3, 3},
    {"MILL RD", 0, 1}, {"MILL RD", 0, 3}, {"QUAY", 0, 1},    {"QUAY", 0, 2},       {"QUAY", 0, 3},
};

// The family index with these streets: index labels, prefix lengths, the first record of each run of equal names
// (body and whole name) marked.
IndexModel_t StreetIndex(bool marks) {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags = 0x1 | 0x20 | (marks ? 0x2 : 0);
    m.streets.records.clear();
    for (std::size_t k = 0; k < cStreets.size(); ++k) {
        Street_t const& s = cStreets[k];
        // Both name and prefix length have to agree for a record to continue a run. The second "LE
        // MILL RD" therefore starts a run of its own, because its prefix is 3 and not 0.
        bool const start = k == 0 || cStreets[k - 1].name != s.name || cStreets[k - 1].prefix != s.prefix;
        // The offset 0x100 + k differs for each record, so a match entry can be traced back to its
        // street. Bit 0x800000 is the run mark and is not part of the offset the entries return.
        m.streets.records.push_back({.map = s.map,
                                     .labelOffset = (start ? 0x800000u : 0) | static_cast<std::uint32_t>(0x100 + k),
                                     .label = s.name,
                                     .prefix = s.prefix});
    }
    return m;
}

struct Entry_t {
    std::uint32_t map, offset;
    bool exact, prefixed;
    bool operator==(Entry_t const&) const = default;
};
std::ostream& operator<<(std::ostream& out, Entry_t const& e) {
    return out << "{map " << e.map << " at " << e.offset << (e.exact ? " exact" : "") << (e.prefixed ? " prefixed" : "")
               << "}";
}

// The match list of street n by a scan of the model.
std::pair<int, std::vector<Entry_t>> Scan(std::uint32_t n, bool prefixRule, bool exactOnly,
                                          std::vector<std::uint32_t> const& maps, std::uint32_t capacity) {
    Street_t const& key = cStreets[n - 1];
    // With the prefix rule the key's whole name is looked up as a body. Street 5, "LE MILL RD"
    // with prefix 3, then finds only street 4; without the rule its body "MILL RD" finds streets
    // 5, 6 and 7.
    std::string const body = prefixRule ? key.name : key.Body();
    std::vector<std::size_t> bodies, exact;
    for (std::size_t k = 0; k < cStreets.size(); ++k) {
        if (cStreets[k].Body() != body) continue;
        bodies.push_back(k);
        // A prefixed key matches whole names whatever their prefix; another its own prefix length too.
        bool const same = cStreets[k].name == key.name && (key.prefix != 0 || cStreets[k].prefix == key.prefix);
        if (same) exact.push_back(k);
    }
    // Exact matches come first, then the other bodies before them, then those after. For street 6
    // without the prefix rule the order is streets 6, 7 and then 5. The tests compare the lists in
    // order, so this sequence matters.
    std::vector<std::size_t> order = exact;
    if (!exactOnly) {
        for (std::size_t k : bodies) {
            if (!exact.empty() && k < exact.front()) order.push_back(k);
        }
        for (std::size_t k : bodies) {
            if (exact.empty() || k > exact.back()) order.push_back(k);
        }
    }
    std::vector<Entry_t> entries;
    for (std::size_t k : order) {
        Street_t const& s = cStreets[k];
        bool const prefixed = s.prefix != 0;
        // Under the prefix rule a prefixed record is left out, even though its body matches.
        if (prefixRule && prefixed) continue;
        if (!prefixed) {
            // The map filter and the limit of one entry for each map apply to unprefixed streets
            // only. "HIGH ST" has two records on map 2, and just the first, at offset 0x101, is
            // listed.
            if (!maps.empty() && std::ranges::find(maps, s.map) == maps.end()) continue;
            if (std::ranges::any_of(entries, [&](Entry_t const& e) { return e.map == s.map && !e.prefixed; })) {
                continue;
            }
        }
        // The capacity is tested only once a further entry has passed the filters, so a list that
        // fills exactly still gives 0. With capacity 1, "HIGH ST" without a map filter gives
        // status 2 and keeps its map 1 entry.
        if (entries.size() == capacity) return {2, entries};
        bool const inExact = std::ranges::find(exact, k) != exact.end();
        entries.push_back({s.map, static_cast<std::uint32_t>(0x100 + k), prefixRule && inExact, prefixed});
    }
    return {0, entries};
}

TEST(MdrStreetMatch, MatchListsEqualAScanOfTheModel) {
    for (bool const marks : {true, false}) {
        test::OpenedIndex_t index(StreetIndex(marks));
        ASSERT_EQ(index.status, 0);
        for (std::uint32_t n = 1; n <= cStreets.size(); ++n) {
            for (int options = 0; options < 4; ++options) {
                // Bit 0 of the counter is the prefix rule and bit 1 the exact-only option, so 0 to
                // 3 cover the four combinations.
                bool const prefixRule = options & 1, exactOnly = options & 2;
                for (std::vector<std::uint32_t> const& maps : {std::vector<std::uint32_t>{}, {1, 3}}) {
                    for (std::uint32_t const capacity : {3u, 1u}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "marks " << marks << " street " << n << " options " << options << " maps "
                                     << maps.size() << " capacity " << capacity);
                        auto const [status, expected] = Scan(n, prefixRule, exactOnly, maps, capacity);
                        MDB_mdr_strt_mtch_type entries[3] = {};
                        // A value no list here can have, so a call that leaves the count unset is
                        // noticed.
                        std::uint32_t count = 9;
                        EXPECT_EQ(MDB_mdr_get_street_mtch_list(index.wa, n, entries, &count, capacity, maps.data(),
                                                               static_cast<std::uint32_t>(maps.size()), exactOnly,
                                                               nullptr, prefixRule),
                                  status);
                        std::vector<Entry_t> got;
                        for (std::uint32_t k = 0; k < count; ++k) {
                            EXPECT_EQ(entries[k].whole_name, entries[k].prefixed);
                            got.push_back({entries[k].map_rnum, entries[k].lbl_offset, entries[k].exact != 0,
                                           entries[k].prefixed != 0});
                        }
                        EXPECT_EQ(got, expected);
                    }
                }
            }
        }
        std::uint32_t count = 0;
        EXPECT_EQ(MDB_mdr_get_max_street_mtch_cnt(index.wa, 6, 0, nullptr, false, &count), 0);
        EXPECT_EQ(count, 3u);  // Without a collation file the maps suffice.
    }
}

TEST(MdrStreetMatch, GivenTextsAndASparseStreetIndex) {
    IndexModel_t m = StreetIndex(false);
    m.streetIndex.flags = 1 << 8;
    // Each record holds the number of the first street in its stretch: H covers streets 1 to 4,
    // and M starts at 5. A search for "LE MILL RD" must therefore begin at H, as L sorts between H
    // and M.
    m.streetIndex.records = {{"H", 1}, {"M", 5}};  // "LE MILL RD" lies in the record of H.
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    std::uint32_t bodyFirst = 0, bodyCount = 0, exactFirst = 0, exactCount = 0;
    // With no street number the two texts give the body and the whole name. The first values that
    // come back count from zero: 4 with a count of 3 means streets 5, 6 and 7.
    EXPECT_EQ(mdb_mdr_find_street_matches(index.wa, 0xFFFFFFFF, MDB_LLOC_STREETS, 0xFFFFFFFF, &bodyFirst, &bodyCount,
                                          &exactFirst, &exactCount, true, "MILL RD", "MILL RD"),
              0);
    EXPECT_EQ(bodyFirst, 4u);
    EXPECT_EQ(bodyCount, 3u);
    EXPECT_EQ(exactFirst, 5u);  // Given texts have no prefix: the prefixed record is no exact match.
    EXPECT_EQ(exactCount, 2u);
    // With null texts, street 4 supplies the name itself. Street numbers count from one, so its
    // zero-based position is 3.
    EXPECT_EQ(mdb_mdr_find_street_matches(index.wa, 4, MDB_LLOC_STREETS, 0xFFFFFFFF, &bodyFirst, &bodyCount,
                                          &exactFirst, &exactCount, true, nullptr, nullptr),
              0);
    EXPECT_EQ(bodyFirst, 3u);
    EXPECT_EQ(bodyCount, 1u);
    EXPECT_EQ(exactFirst, 3u);
}

TEST(MdrStreetMatch, ExactPostcodeMatches) {
    IndexModel_t m = test::FamilyIndex();
    m.postcodes.records = {{1, 1, "AB1"}, {2, 1, "AB1"}, {3, 1, "AB1"}, {1, 2, "AB2"}, {3, 2, "ZZ9"}};
    {
        test::OpenedIndex_t index(m);
        ASSERT_EQ(index.status, 0);
        struct {
            std::uint32_t n, first, count;
            int status;
        } const cases[] = {{2, 1, 3, 0}, {4, 4, 1, 0}, {5, 5, 1, 0}, {0, 0, 0, 1}, {6, 0, 0, 1}, {0xFFFFFFFF, 0, 0, 1}};
        for (auto const& c : cases) {
            std::uint32_t first = 9, count = 9;
            EXPECT_EQ(mdb_mdr_find_exact_pcode_matches(index.wa, c.n, &first, &count), c.status) << c.n;
            EXPECT_EQ(first, c.first) << c.n;
            EXPECT_EQ(count, c.count) << c.n;
        }
    }
}

TEST(MdrStreetMatch, AStateFilterMatchesInTheStateLocalities) {
    test::OpenedIndex_t index(test::FamilyIndex());  // North's localities: High St of maps 1 and 2, Quay of map 1.
    ASSERT_EQ(index.status, 0);
    MDB_csc_type const north{2, MDB_LLOC_STATES}, none{0, MDB_LLOC_STATES};
    MDB_mdr_strt_mtch_type entries[3] = {};
    std::uint32_t count = 0;
    // With a state filter the number 2 counts in the state localities, not in the streets, and the
    // matches stay within that state.
    ASSERT_EQ(MDB_mdr_get_street_mtch_list(index.wa, 2, entries, &count, 3, nullptr, 0, false, &north, true), 0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0].map_rnum, 1u);
    EXPECT_EQ(entries[1].map_rnum, 2u);
    EXPECT_EQ(entries[1].lbl_offset, 0x21u);
    EXPECT_EQ(entries[1].exact, 1);
    // Without a filter the number is a street's: street 2 is High St of map 2.
    ASSERT_EQ(MDB_mdr_get_street_mtch_list(index.wa, 2, entries, &count, 3, nullptr, 0, true, &none, true), 0);
    EXPECT_EQ(count, 2u);
}

// The street locality index is sparse: a name may sort into the record before the first one whose prefix it matches.
TEST(MdrStreetMatch, ASparseIndexRecordBeforeTheMatchIsSearched) {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags = 0x1;
    m.streets.records = {{.map = 1, .label = "A"},
                         {.map = 1, .label = "AB"},
                         {.map = 2, .label = "B"},
                         {.map = 3, .label = "BA"},
                         {.map = 1, .label = "BB"}};
    m.streetIndex.flags = 2 << 8;
    // AB covers streets 2 and 3, BA starts at 4. A search for "B" that began at BA would miss
    // street 3, so the record before has to be searched too.
    m.streetIndex.records = {{"AB", 2}, {"BA", 4}};  // "B" lies in the record of AB but matches BA's prefix.
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    MDB_mdr_strt_mtch_type entries[3] = {};
    std::uint32_t count = 0;
    ASSERT_EQ(MDB_mdr_get_street_mtch_list(index.wa, 3, entries, &count, 3, nullptr, 0, false, nullptr, true), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0].map_rnum, 2u);
}

// Variants of the name with a letter moved on in the alphabet find the streets that carry them, each in a cycle of
// its own; a name of which no variant exists adds nothing.
TEST(MdrStreetMatch, VariantsOfTheNameAddTheirStreets) {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags = 0x1 | 0x2;
    m.streets.records = {{.map = 1, .labelOffset = 0x800000 | 1, .label = "MAIN ST"},
                         {.map = 2, .labelOffset = 0x800000 | 2, .label = "MEIN ST"},
                         {.map = 2, .labelOffset = 3, .label = "MEIN ST"},
                         {.map = 3, .labelOffset = 0x800000 | 4, .label = "QUAY"}};
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    struct {
        std::uint32_t street;
        char const* variants;
        std::vector<std::uint32_t> maps;
    } const cases[] = {{1, nullptr, {1}}, {1, "AEIO", {1, 2}}, {4, "AEIO", {3}}, {1, "A", {1}}};
    for (auto const& c : cases) {
        MDB_mdr_strt_mtch_type entries[4] = {};
        std::uint32_t count = 0;
        ASSERT_EQ(MDB_mdr_get_street_mtch_list(index.wa, c.street, entries, &count, 4, nullptr, 0, false, nullptr, true,
                                               c.variants),
                  0);
        std::vector<std::uint32_t> maps;
        for (std::uint32_t k = 0; k < count; ++k) maps.push_back(entries[k].map_rnum);
        EXPECT_EQ(maps, c.maps) << c.street << " " << (c.variants ? c.variants : "");
    }
}

}  // namespace
