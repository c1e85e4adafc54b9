/*
 * Checks the type-ahead search over postcodes against Scan_t, a plain linear scan of the same
 * sorted list, over a grid of typed texts, flags and map filters. Each round runs the nearest
 * search on both sides, then steps forward and backward from that one start until the scan reports
 * the end. Result_t brings both answers into one comparable form. Two further tests with fixed
 * expected values cover stepping through postcode finders and putting the space into a typed
 * postcode.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrPostcodeTypeAhead.h"

namespace {

using test::IndexModel_t;

// One entry of the model: a postcode and the map it lies on. The same text on several maps makes a
// run of neighbouring entries.
struct Postcode_t {
    std::string text;
    std::uint32_t map;
};
// Must stay in byte order, as the scan relies on equal texts and equal beginnings being
// neighbours. AB1 is a run of three, AB2 is also the beginning of AB22, and B1 is a run of two.
std::vector<Postcode_t> const cPostcodes = {{"AB1", 1}, {"AB1", 2}, {"AB1", 3}, {"AB2", 1}, {"AB22", 2},
                                            {"AC1", 3}, {"B1", 1},  {"B1", 2},  {"CR2", 3}, {"ZZ9", 1}};

IndexModel_t PostcodeIndex() {
    IndexModel_t m = test::FamilyIndex();
    m.postcodes.records.clear();
    for (std::size_t k = 0; k < cPostcodes.size(); ++k) {
        // Ids and record numbers count from 1 while the scan's indexes count from 0; Result adds
        // the 1 back.
        m.postcodes.records.push_back({cPostcodes[k].map, static_cast<std::uint32_t>(k + 1), cPostcodes[k].text});
    }
    return m;
}

// On a failure just the status is filled in, so two failures are equal when their statuses are,
// whatever the search left in its state.
struct Result_t {
    int status = 0;
    std::uint32_t current = 0, run = 0;
    std::string text;
    bool operator==(Result_t const&) const = default;
};
std::ostream& operator<<(std::ostream& out, Result_t const& r) {
    return out << "{" << r.status << " postcode " << r.current << " run " << r.run << " '" << r.text << "'}";
}

// The postcode search by a scan of the model.
class Scan_t {
public:
    // Keeps a pointer to the filter, so the vector must outlive the scan and its copies.
    explicit Scan_t(std::vector<std::uint32_t> const& maps) : mMaps(&maps) {}

    Result_t Nearest(std::string text, std::uint8_t typed, std::uint32_t flags) {
        mFlags = flags;
        mTyped = typed;
        // Bits 0 and 1 choose the target: 1 the entry after the matches, 2 the one before them, 3
        // demands a match. For "B" the matches are indexes 6 and 7, so mode 0 starts at 6 (B1),
        // mode 1 at 8 (CR2) and mode 2 at 5 (AC1).
        std::uint32_t const mode = flags & 3;
        bool const wrap = (flags & 0x38) == 8, lastOfRun = flags & 4;
        mLo = 0, mHi = static_cast<std::int64_t>(cPostcodes.size()) - 1;
        // Narrows the range to entries that share the typed text, without its last character
        // unless mode 3 asks for all of it. Clamping and wrapping afterwards stay inside this
        // range.
        if (!(typed == 0 || mode == 0 || (typed == 1 && mode != 3))) {
            auto const [first, count] = Matches(text, mode == 3 ? typed : typed - 1, mLo, mHi);
            if (count == 0) return {3};
            mLo = first, mHi = first + count - 1;
        }
        // Done after the narrowing, which still counts the 0x01 as the last typed character.
        // "AB\x01" narrows by "AB" in mode 1, then "AB" itself is looked up and sorts before AB1.
        if (!text.empty() && text.back() == 0x01) text.pop_back();
        auto [index, count] = Matches(text, typed, mLo, mHi);
        if (count == 0 && mode == 3) return {3};
        // The first match may lie one past the range when the text sorts after everything, so it
        // is brought back before the mode moves it, and again afterwards.
        index = Clamp(index, wrap);
        if (mode == 1) index += count;
        if (mode == 2) index -= 1;
        index = Clamp(index, wrap);
        // The filter refused the entry, so look on in the mode's own direction. If that finds
        // nothing and bits 3 to 5 are clear, turn round once; that result is final and skips the
        // adjustment below.
        if (!Admits(index)) {
            std::int64_t found = Walk(index, 1, mode != 2, wrap);
            if (found < 0 && (flags & 0x38) == 0) return Land(Walk(index, 1, mode == 2, false));
            if (found < 0) return {3};
            index = found;
        }
        Land(index);
        // Moves to the first or last entry sharing the typed characters, but leaves the run length
        // of the landing entry. "A" with flags 4 lands on AB1 with run 3, then moves to index 5,
        // so the result is postcode 6 with run 3.
        if ((mode == 2) != lastOfRun) {
            auto const [first, run] = Matches(cPostcodes[mCurrent].text, typed, mLo, mHi);
            mCurrent = mode == 2 ? first : first + run - 1;
        }
        return Result();
    }

    Result_t Step(bool forward) {
        // Steps walk the whole list again, not the range that Nearest narrowed.
        mLo = 0, mHi = static_cast<std::int64_t>(cPostcodes.size()) - 1;
        return Land(Walk(mCurrent, mRun, forward, false));
    }

private:
    bool Admits(std::int64_t i) const {
        // An empty filter admits everything.
        return mMaps->empty() || std::ranges::find(*mMaps, cPostcodes[i].map) != mMaps->end();
    }
    std::pair<std::int64_t, std::int64_t> Matches(std::string const& text, std::size_t n, std::int64_t lo,
                                                  std::int64_t hi) const {
        // Compares at most n characters. With n = 0 every entry matches, which is what an empty
        // typed text relies on.
        auto const order = [&](std::int64_t i) { return std::strncmp(text.c_str(), cPostcodes[i].text.c_str(), n); };
        std::int64_t first = lo;
        while (first <= hi && order(first) > 0) ++first;
        std::int64_t count = 0;
        while (first + count <= hi && order(first + count) == 0) ++count;
        // Without a match the count is 0 and first is where the text would be inserted, possibly
        // hi + 1.
        return {first, count};
    }
    std::int64_t Clamp(std::int64_t i, bool wrap) const {
        // "ZZZ" gives index 10, one past the end: clamped it becomes 9 (ZZ9), with wrapping 0
        // (AB1).
        return i < mLo ? (wrap ? mHi : mLo) : i > mHi ? (wrap ? mLo : mHi) : i;
    }
    // The first admitted entry after (before) s's run; -1 when none.
    std::int64_t Walk(std::int64_t s, std::int64_t run, bool forward, bool wrap) const {
        // Forward skips the whole run at s; backward needs just s - 1, since s is normally the
        // first of its run.
        std::int64_t p = forward ? s + run : s - 1;
        // The bound ends the walk even when it wraps and the filter admits nothing.
        for (std::int64_t k = 0; k <= mHi - mLo + 1; ++k, p += forward ? 1 : -1) {
            if (p < mLo || p > mHi) {
                if (!wrap) return -1;
                p = p < mLo ? mHi : mLo;
            }
            if (p == s) return -1;
            if (!Admits(p)) continue;
            bool const same = std::strncmp(cPostcodes[s].text.c_str(), cPostcodes[p].text.c_str(), mTyped) == 0;
            // In mode 3 an admitted entry with another beginning ends the walk instead of being
            // skipped.
            if ((mFlags & 3) == 3 && !same) return -1;
            return p;
        }
        return -1;
    }
    Result_t Land(std::int64_t p) {
        // A failed step leaves the position as it was.
        if (p < 0) return {3};
        // One character more than the text takes in the terminating zero, so AB2 does not match
        // AB22. The current entry becomes the first of its run, even if the filter admitted a
        // later one: with map 2, AB1 is found at index 1 but reported as postcode 1.
        auto const [first, count] = Matches(cPostcodes[p].text, cPostcodes[p].text.size() + 1, mLo, mHi);
        mCurrent = first;
        mRun = count;
        return Result();
    }
    Result_t Result() const {
        return {0, static_cast<std::uint32_t>(mCurrent + 1), static_cast<std::uint32_t>(mRun),
                cPostcodes[mCurrent].text};
    }

    std::vector<std::uint32_t> const* mMaps;
    std::uint32_t mFlags = 0;
    std::uint8_t mTyped = 0;
    std::int64_t mLo = 0, mHi = 0, mCurrent = 0, mRun = 1;
};

// The search state with its text buffer. The state points into this same object and into the
// caller's filter, so a copied Search_t would still write to the first one's buffer.
struct Search_t {
    explicit Search_t(std::vector<std::uint32_t> const& maps) {
        s.text = text;
        s.text_size = sizeof text;
        s.map_filter = maps.data();
        s.map_count = static_cast<std::uint32_t>(maps.size());
    }
    Result_t Of(int status) const {
        return status != 0 ? Result_t{status} : Result_t{0, s.current, s.run_length, text};
    }

    MDB_mdr_pcode_sws_type s{};
    char text[151] = {};
};

std::string const cTexts[] = {"", "A", "AB\x01", "0", "ZZZ", "AD", "AB22", "AB1XXXXXXXX", "B"};

TEST(MdrPostcodeTypeAhead, SearchesEqualAScanOfTheModel) {
    test::OpenedIndex_t index(PostcodeIndex());
    ASSERT_EQ(index.status, 0);
    for (std::vector<std::uint32_t> const& maps : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{2}}) {
        for (std::string const& text : cTexts) {
            // The list mixes the target modes with bit 2, with wrapping (8) and with 0x10, which
            // neither wraps nor turns round.
            for (std::uint32_t const flags :
                 {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 14u, 0x10u, 0x12u}) {
                SCOPED_TRACE(::testing::Message() << "maps " << maps.size() << " '" << text << "' flags " << flags);
                Scan_t scan(maps);
                Search_t search(maps);
                search.s.typed_length = static_cast<std::uint8_t>(text.size());
                search.s.flags = flags;
                Result_t const expected = scan.Nearest(text, search.s.typed_length, flags);
                ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_pcode(index.wa, text.c_str(), &search.s)), expected);
                if (expected.status != 0) continue;
                // Copying the state brings back its numbers and pointers but not the characters in
                // the text buffer.
                MDB_mdr_pcode_sws_type const start = search.s;
                Scan_t const from = scan;
                for (bool const forward : {true, false}) {
                    search.s = start;
                    scan = from;
                    // Twelve steps are more than the ten entries, so each direction runs into its
                    // end.
                    for (int k = 0; k < 12; ++k) {
                        Result_t const next = scan.Step(forward);
                        int const status = forward ? MDB_mdr_splfnd_nxt_pcode(index.wa, &search.s)
                                                   : MDB_mdr_splfnd_prev_pcode(index.wa, &search.s);
                        ASSERT_EQ(search.Of(status), next) << (forward ? "next " : "previous ") << k;
                        if (next.status != 0) break;
                    }
                }
            }
        }
    }
}

TEST(MdrPostcodeTypeAhead, FindersStepWithoutFilters) {
    IndexModel_t m = test::FamilyIndex();
    m.finders.records = {{0, 'E', "E1", 1}, {1, 'M', "M1", 0}, {0, 'N', "N1", 1}, {2, 'N', "N2", 0}, {1, 'S', "S1", 0}};
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    char text[151];
    struct {
        std::uint32_t flags;
        std::uint32_t nearest;
        std::vector<std::uint32_t> next, previous;
    } const cases[] = {{0, 3, {4, 5}, {2, 1}}, {3, 3, {4}, {}}, {1, 5, {}, {4, 3, 2, 1}}};
    for (auto const& c : cases) {
        for (bool const forward : {true, false}) {
            MDB_mdr_pcode_fndr_sws_type s{text, 1, sizeof text, c.flags};
            s.region = 0xFFFFFFFF;
            ASSERT_EQ(MDB_mdr_splfnd_nrst_pcode_fndr(index.wa, "N", &s), 0);
            EXPECT_EQ(s.current, c.nearest);
            for (std::uint32_t const want : forward ? c.next : c.previous) {
                ASSERT_EQ(forward ? MDB_mdr_splfnd_nxt_pcode_fndr(index.wa, &s)
                                  : MDB_mdr_splfnd_prev_pcode_fndr(index.wa, &s),
                          0);
                EXPECT_EQ(s.current, want);
                EXPECT_EQ(text, m.finders.records[want - 1].label);
            }
            std::uint32_t const last = s.current;
            EXPECT_EQ(
                forward ? MDB_mdr_splfnd_nxt_pcode_fndr(index.wa, &s) : MDB_mdr_splfnd_prev_pcode_fndr(index.wa, &s),
                3);
            EXPECT_EQ(s.current, last);  // A walk that leaves the typed text puts the state back.
        }
    }
}

TEST(MdrPostcodeTypeAhead, TypedPostcodesGetTheirSpace) {
    IndexModel_t m = test::FamilyIndex();
    m.spelledCountries.flags |= 0x100;  // First postcode finders.
    // Country 1 gets a first postcode finder. Asking for country 2 gives status 3 and for 9,
    // outside the section, 1.
    m.spelledCountries.records[0].firstFinder = 1;
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    struct {
        char const* typed;
        std::uint32_t country;
        std::uint16_t size;
        int status;
        std::uint8_t flag;
        char const* out;
    } const cases[] = {
        {"SW1A1AA", 1, 20, 0, 1, "SW1A 1AA"},
        {"M11AA", 1, 20, 0, 1, "M1 1AA"},
        {"CR21", 1, 20, 0, 1, "CR2 1"},
        {"W1A1", 1, 20, 0, 1, "W1A 1"},
        {"SW1A 1AA", 1, 20, 0, 0, ""},
        {"12345", 1, 20, 0, 0, ""},
        {"A1", 1, 20, 0, 0, ""},
        {"W1A1", 2, 20, 3, 0, ""},
        {"W1A1", 1, 5, 2, 0, ""},
        {"W1A1", 1, 6, 0, 1, "W1A 1"},
        {"W1A1", 9, 20, 1, 0, ""},
    };
    for (auto const& c : cases) {
        char out[20];
        // The buffer and the flag start with rubbish, so the cases that expect "" and 0 prove that
        // both are written on failures too. "W1A 1" needs 6 bytes with its end, hence the refusal
        // at 5.
        std::memset(out, 'x', sizeof out);
        std::uint8_t flag = 9;
        EXPECT_EQ(MDB_mdr_get_poss_pcode_str(index.wa, c.typed, c.country, &flag, out, c.size), c.status) << c.typed;
        EXPECT_EQ(flag, c.flag) << c.typed;
        EXPECT_STREQ(out, c.out) << c.typed;
    }
}

}  // namespace
