/*
 * Checks the search for the street nearest to a typed text, and the steps to the next or previous
 * street or body. Scan_t is a second, linear implementation over the table cStreets, from which
 * StreetIndex also builds the index. Nearest sets the position and run that Step then continues
 * from, just as the library's steps continue from the search structure filled by its nearest call.
 * The main test compares the two over texts, map filters and flags; the others check bodies, state
 * localities, delimiters and run ends against written numbers.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrStreetTypeAhead.h"

namespace {

using test::IndexModel_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;

struct Street_t {
    std::string name;
    std::uint32_t prefix = 0, map = 1;
    std::string Body() const { return name.substr(prefix); }
};

// In body order, then by whole name. "LE MILL RD" of map 3 has the separable prefix "LE ".
std::vector<Street_t> const cStreets = {
    {"HIGH ST", 0, 1},    {"HIGH ST", 0, 2}, {"HIGH ST", 0, 2}, {"LE MILL RD", 0, 1},
    {"LE MILL RD", 3, 3}, {"MILL RD", 0, 1}, {"MILL RD", 0, 3}, {"MILL ST", 0, 2},
    {"QUAY", 0, 1},       {"QUAY", 0, 2},    {"QUAY", 0, 3},
};

bool SameName(std::size_t a, std::size_t b) {
    return cStreets[a].name == cStreets[b].name && cStreets[a].prefix == cStreets[b].prefix;
}

// The family index with these streets: index labels, prefix lengths, name parts of one byte whose bit 0 starts a
// run of equal bodies, and (with marks) the first record of each run of equal names marked.
IndexModel_t StreetIndex(bool marks) {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags = 0x1 | 0x20 | (1 << 6) | (marks ? 0x2 : 0);
    m.streets.records.clear();
    for (std::size_t k = 0; k < cStreets.size(); ++k) {
        Street_t const& s = cStreets[k];
        bool const start = k == 0 || !SameName(k - 1, k);
        // Body runs are wider than name runs: "LE MILL RD" with prefix 3 and the two "MILL RD"
        // records share one body, so only street 5 of the three carries the start bit.
        bool const bodyStart = k == 0 || cStreets[k - 1].Body() != s.Body();
        m.streets.records.push_back({.map = s.map,
                                     .labelOffset = (start ? 0x800000u : 0) | static_cast<std::uint32_t>(0x100 + k),
                                     .label = s.name,
                                     .prefix = s.prefix,
                                     .parts = bodyStart ? 1u : 0u});
    }
    return m;
}

// The exact count is the length of the run of equal names around the street found.
struct Result_t {
    int status = 0;
    std::uint32_t current = 0, exact = 0;
    std::string text;
    bool operator==(Result_t const&) const = default;
};
std::ostream& operator<<(std::ostream& out, Result_t const& r) {
    return out << "{" << r.status << " street " << r.current << " exact " << r.exact << " '" << r.text << "'}";
}

// The street search by a scan of the model, over the whole streets section.
class Scan_t {
public:
    explicit Scan_t(std::vector<std::uint32_t> const& maps) : mMaps(&maps) {}

    Result_t Nearest(std::string text, std::uint8_t typed, std::uint32_t flags) {
        mFlags = flags;
        mTyped = typed;
        std::uint32_t const mode = flags & 3;
        bool const wrap = flags & 8, runEnd = flags & 4;
        std::int64_t lo = 0, hi = static_cast<std::int64_t>(cStreets.size()) - 1;
        // Modes 1 and 2 stay among the streets that share all typed letters but the last, mode 3
        // among those that share all of them. With one typed letter, modes 1 and 2 have nothing to
        // share and search the whole section.
        if (!(typed == 0 || mode == 0 || (typed == 1 && mode != 3))) {
            auto const [first, count] = Matches(text, mode == 3 ? typed : typed - 1, lo, hi);
            if (count == 0) return {3};
            lo = first, hi = first + count - 1;
        }
        // The closing 0x01 is dropped only after the range is narrowed, and the typed length keeps
        // counting it. "MI" is then compared over three characters, so its end meets the L of
        // "MILL RD" and nothing is equal. Mode 0 still lands on street 5, the first one not below
        // the text.
        if (!text.empty() && text.back() == 0x01) text.pop_back();
        auto [p, count] = Matches(text, typed, lo, hi);
        if (count == 0 && mode != 0) return {3};
        // A text above all streets gives a position one past the end. For "ZZ" in mode 0 that is
        // 11, which becomes 10, or 0 when wrapping.
        p = Clamp(p, lo, hi, wrap);
        // Mode 1 goes to the street after the matches and mode 2 to the one before them. For "M"
        // the matches are positions 4 to 7, so mode 1 gives 8, "QUAY", and mode 2 gives 3, "LE
        // MILL RD". The second clamp is needed because either move can leave the range.
        if (mode == 1) p += count;
        if (mode == 2) p -= 1;
        p = Clamp(p, lo, hi, wrap);
        bool reversed = false;
        if (!Admits(p)) {
            mFirst = p, mRun = 1;
            // A street the map filter refuses is replaced by the nearest admitted one in the
            // direction of the mode. If there is none and the search does not wrap, the other
            // direction is tried.
            std::int64_t found = Walk(p, mode != 2, wrap, lo, hi);
            if (found < 0 && !wrap) {
                reversed = true;
                found = Walk(p, mode == 2, wrap, lo, hi);
            }
            if (found < 0) return {3};
            p = found;
        }
        // The run is taken over all maps, whatever the filter. With only map 2 admitted, a search
        // that lands on street 2 still reports street 1 and a run of 3.
        Run(p);
        p = mFirst;
        // The run's end is reported only if the walk did not turn round. The run's start stays in
        // mFirst, so later steps are not affected by which end was reported.
        if (!reversed && runEnd && mode != 2) p = mFirst + mRun - 1;
        return {0, static_cast<std::uint32_t>(p + 1), static_cast<std::uint32_t>(mRun), cStreets[p].Body()};
    }

    // Next or previous street of another name, with its whole name.
    Result_t Step(bool forward) {
        // Starting from the run's far edge keeps a step from landing on another record of the same
        // name. Steps never wrap, and they cover the whole table rather than the range of the
        // search.
        std::int64_t const from = forward ? mFirst + mRun - 1 : mFirst;
        std::int64_t const found = Walk(from, forward, false, 0, static_cast<std::int64_t>(cStreets.size()) - 1);
        if (found < 0) return {3};
        Run(found);
        return {0, static_cast<std::uint32_t>(mFirst + 1), static_cast<std::uint32_t>(mRun), cStreets[found].name};
    }

private:
    bool Admits(std::int64_t i) const {
        return mMaps->empty() || std::ranges::find(*mMaps, cStreets[i].map) != mMaps->end();
    }
    // The comparison stops at the end of the shorter string, so a typed length beyond the text
    // makes that end count as a difference.
    static int Compare(std::string const& a, std::string const& b, std::size_t n) {
        return std::strncmp(a.c_str(), b.c_str(), n);
    }
    std::pair<std::int64_t, std::int64_t> Matches(std::string const& text, std::size_t n, std::int64_t lo,
                                                  std::int64_t hi) const {
        std::int64_t first = lo;
        while (first <= hi && Compare(text, cStreets[first].Body(), n) > 0) ++first;
        std::int64_t count = 0;
        while (first + count <= hi && Compare(text, cStreets[first + count].Body(), n) == 0) ++count;
        return {first, count};
    }
    static std::int64_t Clamp(std::int64_t i, std::int64_t lo, std::int64_t hi, bool wrap) {
        return i < lo ? (wrap ? hi : lo) : i > hi ? (wrap ? lo : hi) : i;
    }
    std::int64_t Walk(std::int64_t c, bool forward, bool wrap, std::int64_t lo, std::int64_t hi) const {
        std::int64_t p = c;
        for (std::int64_t k = 0; k <= hi - lo + 1; ++k) {
            p += forward ? 1 : -1;
            if (p < lo || p > hi) {
                if (!wrap) return -1;
                p = p < lo ? hi : lo;
            }
            // A wrapping walk that comes back to its start has found nothing, so the start itself
            // is never a result.
            if (p == c) return -1;
            if (!Admits(p)) continue;
            // In mode 3 the first admitted street has to share the typed letters with the start.
            // If it does not, the walk ends there instead of looking further, and this also ends
            // the steps that follow such a search.
            if ((mFlags & 3) == 3 && mTyped > 0 && Compare(cStreets[c].Body(), cStreets[p].Body(), mTyped) != 0) {
                return -1;
            }
            return p;
        }
        return -1;
    }
    void Run(std::int64_t p) {
        std::int64_t first = p, last = p;
        while (first > 0 && SameName(first - 1, p)) --first;
        while (last + 1 < static_cast<std::int64_t>(cStreets.size()) && SameName(last + 1, p)) ++last;
        mFirst = first;
        mRun = last - first + 1;
    }

    std::vector<std::uint32_t> const* mMaps;
    std::uint32_t mFlags = 0;
    std::uint8_t mTyped = 0;
    std::int64_t mFirst = 0, mRun = 1;
};

struct Search_t {
    // The structure borrows the map list and the text buffer. A filled list therefore has to
    // outlive the search, while an empty one passes a count of 0.
    explicit Search_t(std::vector<std::uint32_t> const& maps) {
        s.text = text;
        s.text_size = sizeof text;
        s.map_filter = maps.data();
        s.map_count = static_cast<std::uint32_t>(maps.size());
        s.locality = cNone;
    }
    Result_t Of(int status) const {
        // After a failure only the status is compared, because the structure may still hold the
        // values of an earlier call.
        return status != 0 ? Result_t{status} : Result_t{0, s.current, s.exact_count, text};
    }

    MDB_mdr_street_sws_type s{};
    char text[151] = {};
};

// The texts include one below all streets ("0"), one above them ("ZZ"), one in a gap ("N"), one
// longer than its nearest name and one that equals a whole name.
std::string const cTexts[] = {"", "M", "MI\x01", "0", "ZZ", "N", "QUAY", "MILL RDXXXXXXXX", "HIGH ST"};

TEST(MdrStreetTypeAhead, SearchesEqualAScanOfTheModel) {
    for (bool const marks : {true, false}) {
        test::OpenedIndex_t index(StreetIndex(marks));
        ASSERT_EQ(index.status, 0);
        for (std::vector<std::uint32_t> const& maps :
             {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{1, 3}, std::vector<std::uint32_t>{2}}) {
            for (std::string const& text : cTexts) {
                // The 16 values combine the mode in the low two bits with the run-end bit 4 and
                // the wrap bit 8.
                for (std::uint32_t flags = 0; flags < 16; ++flags) {
                    SCOPED_TRACE(::testing::Message() << "marks " << marks << " maps " << maps.size() << " '" << text
                                                      << "' flags " << flags);
                    Scan_t scan(maps);
                    Search_t search(maps);
                    search.s.typed_length = static_cast<std::uint8_t>(text.size());
                    search.s.flags = flags;
                    Result_t const expected = scan.Nearest(text, search.s.typed_length, flags);
                    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_street(index.wa, text.c_str(), &search.s, 2)), expected);
                    if (expected.status != 0) continue;
                    MDB_mdr_street_sws_type const start = search.s;
                    Scan_t const from = scan;
                    for (bool const forward : {true, false}) {
                        // Both sides return to the state after the search, so the backward steps
                        // do not depend on the forward ones. Only s is copied, which leaves its
                        // text pointer on this object's buffer.
                        search.s = start;
                        scan = from;
                        // The table has six runs of equal names, so 15 steps are more than enough
                        // to reach the end, where both sides must fail alike.
                        for (int k = 0; k < 15; ++k) {
                            Result_t const next = scan.Step(forward);
                            int const status = forward ? MDB_mdr_splfnd_nxt_street(index.wa, &search.s)
                                                       : MDB_mdr_splfnd_prev_street(index.wa, &search.s);
                            ASSERT_EQ(search.Of(status), next) << (forward ? "next " : "previous ") << k;
                            if (next.status != 0) break;
                        }
                    }
                }
            }
        }
    }
}

// Next and previous body: the first record of the next body run, or of the run before, that a map admits.
TEST(MdrStreetTypeAhead, BodiesStepByTheirStartFlags) {
    test::OpenedIndex_t index(StreetIndex(true));
    ASSERT_EQ(index.status, 0);
    struct {
        std::vector<std::uint32_t> maps;
        std::vector<std::uint32_t> next, previous;
    } const cases[] = {{{}, {4, 5, 8, 9}, {8, 5, 4, 1}}, {{2}, {8}, {}}};
    for (auto const& c : cases) {
        Search_t search(c.maps);
        search.s.typed_length = 1;
        ASSERT_EQ(MDB_mdr_splfnd_nrst_street(index.wa, "H", &search.s, 2), 0);
        for (std::uint32_t const street : c.next) {
            ASSERT_EQ(MDB_mdr_splfnd_nxt_body(index.wa, &search.s), 0);
            EXPECT_EQ(search.s.current, street);
            EXPECT_EQ(search.text, cStreets[street - 1].Body());
        }
        EXPECT_EQ(MDB_mdr_splfnd_nxt_body(index.wa, &search.s), 3);
        for (std::uint32_t const street : c.previous) {
            ASSERT_EQ(MDB_mdr_splfnd_prev_body(index.wa, &search.s), 0);
            EXPECT_EQ(search.s.current, street);
        }
        EXPECT_EQ(MDB_mdr_splfnd_prev_body(index.wa, &search.s), 3);
    }
}

// Without body-start flags the runs of equal bodies are found by name: next skips both records of one body.
TEST(MdrStreetTypeAhead, BodiesStepByRunsWithoutStartFlags) {
    IndexModel_t m = StreetIndex(true);
    m.streets.flags &= ~(7u << 6);
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    Search_t search({});
    ASSERT_EQ(MDB_mdr_splfnd_nrst_street(index.wa, "", &search.s, 2), 0);
    EXPECT_EQ(MDB_mdr_splfnd_nxt_body(index.wa, &search.s), 1);  // Street bodies need the extra field.
}

TEST(MdrStreetTypeAhead, StateLocalities) {
    test::OpenedIndex_t index(test::FamilyIndex());  // North: High St of maps 1 and 2, Quay.
    ASSERT_EQ(index.status, 0);
    Search_t search({});
    search.s.locality = 2;
    search.s.locality_kind = 9;
    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_street(index.wa, "", &search.s, 2)), (Result_t{0, 2, 2, "High St"}));
    // The range counts from zero and the current street from one: positions 1 to 3 are records 2
    // to 4.
    EXPECT_EQ(search.s.range_first, 1u);
    EXPECT_EQ(search.s.range_last, 3u);
    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nxt_street(index.wa, &search.s)), (Result_t{0, 4, 1, "Quay"}));
    EXPECT_EQ(MDB_mdr_splfnd_nxt_street(index.wa, &search.s), 3);
    search.s.locality_kind = 11;
    EXPECT_EQ(MDB_mdr_splfnd_nrst_street(index.wa, "", &search.s, 2), 1);
}

// Each delimiter of the typed text may stand for any of the list; a text of delimiters only ends in bounded time.
TEST(MdrStreetTypeAhead, DelimitersStandForOneAnother) {
    test::OpenedIndex_t index(StreetIndex(true));
    ASSERT_EQ(index.status, 0);
    Search_t search({});
    search.s.delims = " -/";
    search.s.flags = MDB_MDR_TA_MATCHING;
    search.s.typed_length = 7;
    EXPECT_EQ(MDB_mdr_splfnd_nrst_street(index.wa, "MILL-RD", &search.s, 0), 3);
    // Street 5 matches by its body "MILL RD", once the hyphen may stand for a space. The text is
    // the whole name here, where the calls with option 2 give the body.
    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_street(index.wa, "MILL-RD", &search.s, MDB_MDR_STREET_DELIMITERS)),
              (Result_t{0, 5, 1, "LE MILL RD"}));
    // With three delimiters in the list, trying each combination for 150 places would take 3 to
    // the power of 150 comparisons. The length of 150 is also the most that the 151-byte buffer
    // holds beside its closing zero.
    std::string const delimiters(150, '-');
    search.s.typed_length = 150;
    EXPECT_EQ(MDB_mdr_splfnd_nrst_street(index.wa, delimiters.c_str(), &search.s, MDB_MDR_STREET_DELIMITERS), 3);
}

// Landed on the last record of a run of equal names, the steps still leave the whole run behind them.
TEST(MdrStreetTypeAhead, StepsFromTheRunEndLeaveTheRun) {
    IndexModel_t m = test::FamilyIndex();   // North: High St of maps 1 and 2 (records 2 and 3), Quay.
    m.stateLocalities.flags &= ~(7u << 3);  // No extra field: bodies step by their runs.
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    // Each step kind gets a new search, because a step moves the current street away from the run
    // end under test.
    for (int step = 0; step < 3; ++step) {
        Search_t search({});
        search.s.locality = 2;
        search.s.locality_kind = 9;
        search.s.flags = MDB_MDR_TA_LAST_OF_RUN;
        ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_street(index.wa, "", &search.s, 2)), (Result_t{0, 3, 2, "High St"}));
        switch (step) {
            case 0:
                EXPECT_EQ(search.Of(MDB_mdr_splfnd_nxt_street(index.wa, &search.s)), (Result_t{0, 4, 1, "Quay"}));
                break;
            case 1:
                ASSERT_EQ(MDB_mdr_splfnd_nxt_body(index.wa, &search.s), 0);
                EXPECT_EQ(search.s.current, 4u);
                ASSERT_EQ(MDB_mdr_splfnd_prev_body(index.wa, &search.s), 0);
                EXPECT_EQ(search.s.current, 2u);  // The first record of the body before.
                EXPECT_EQ(MDB_mdr_splfnd_prev_body(index.wa, &search.s), 3);
                break;
            // Record 2 lies just before the current record 3 but has the same name, so it is no
            // valid result of a step back.
            default: EXPECT_EQ(MDB_mdr_splfnd_prev_street(index.wa, &search.s), 3);  // Nothing before North's first.
        }
    }
}

}  // namespace
