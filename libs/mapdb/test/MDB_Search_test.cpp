/*
 * Checks mdb_binary_search and mdb_bsf against hand-worked tables and, for the search, against the
 * standard library's bounds. The search never sees the data: it hands indexes to
 * Sorted_t::Compare, which looks the entry up, answers on which side of it the key lies and notes
 * the index in probed. That list grows over the life of a Sorted_t, so a test looks at it before
 * it searches again.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bits/MDB_Search.h"

namespace {

struct Sorted_t {
    std::vector<int> entries;
    int key = 0;
    // No range searched here reaches this index, so by default no probe fails.
    std::uint32_t failAt = ~0u;
    std::vector<std::uint32_t> probed;

    // Answers for the key, not the entry: key 3 against entry 5 is BEFORE, against entry 2 AFTER.
    // A probe outside the entries makes at() throw.
    static int Compare(void* context, std::uint32_t index) {
        auto& self = *static_cast<Sorted_t*>(context);
        self.probed.push_back(index);
        if (index == self.failAt) return 7;
        int const entry = self.entries.at(index);
        return self.key == entry ? MDB_BSCF_MATCH : self.key < entry ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    }
};

TEST(BinarySearch, OutIndexWithAndWithoutAMatch) {
    struct {
        int key;
        std::uint32_t count, out;
    } const cases[] = {
        {5, 3, 2},   // 1 2 5 5 5 30
        {0, 0, 0},   // before everything: the last probe
        {31, 0, 6},  // after everything: the last probe plus one
        {25, 0, 5}, {7, 0, 5}, {3, 0, 2}, {1, 1, 0}, {30, 1, 5},
    };
    for (auto const& c : cases) {
        Sorted_t sorted{{1, 2, 5, 5, 5, 30}, c.key};
        std::uint32_t out = 99;
        EXPECT_EQ(mdb_binary_search(Sorted_t::Compare, &sorted, 0, 5, &out), c.count) << c.key;
        EXPECT_EQ(out, c.out) << c.key;
        if (c.count > 0) {
            EXPECT_EQ(sorted.probed.back(), out) << "the first match is handed over last";
        }
    }
}

TEST(BinarySearch, EmptyRangesAndFailures) {
    Sorted_t sorted{{1, 2, 3}, 2};
    std::uint32_t out = 99;
    // First above last is an empty range: nothing is probed and out becomes the first index, 2.
    EXPECT_EQ(mdb_binary_search(Sorted_t::Compare, &sorted, 2, 1, &out), 0u);
    EXPECT_EQ(out, 2u);
    EXPECT_TRUE(sorted.probed.empty());
    // The middle of 0 to 2 is 1, so the failing index is met and out moves from 2 to 1.
    sorted.failAt = 1;
    EXPECT_EQ(mdb_binary_search(Sorted_t::Compare, &sorted, 0, 2, &out), 0u);
    EXPECT_EQ(out, 1u);
    Sorted_t duplicates{{4, 4, 4, 4, 4, 4, 4}, 4};
    duplicates.failAt = 0;  // Fails while looking for the first match.
    EXPECT_EQ(mdb_binary_search(Sorted_t::Compare, &duplicates, 0, 6, &out), 0u);
}

TEST(BinarySearch, AgreesWithALinearScanOverSeededRuns) {
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> entries(random() % 40);
        for (int& entry : entries) entry = static_cast<int>(random() % 12) * 2;  // Even values, in runs.
        std::sort(entries.begin(), entries.end());
        std::uint32_t const first = entries.empty() ? 0 : static_cast<std::uint32_t>(random() % entries.size());
        // Odd keys fall between the even entries, -1 lies below them all, 23 and 24 above.
        for (int key = -1; key < 25; ++key) {
            Sorted_t sorted{entries, key};
            std::uint32_t out = 99;
            // Wraps to 0xFFFFFFFF when there are no entries, so that case searches 1 to 0 instead.
            std::uint32_t const last = static_cast<std::uint32_t>(entries.size()) - 1;
            std::uint32_t const count = entries.empty()
                                            ? mdb_binary_search(Sorted_t::Compare, &sorted, 1, 0, &out)
                                            : mdb_binary_search(Sorted_t::Compare, &sorted, first, last, &out);
            // The scan starts at first, but out counts from the start of entries.
            auto const begin = entries.begin() + first;
            auto const lower = std::lower_bound(begin, entries.end(), key);
            auto const upper = std::upper_bound(begin, entries.end(), key);
            ASSERT_EQ(count, static_cast<std::uint32_t>(upper - lower)) << round << " " << key;
            if (entries.empty()) continue;
            if (count > 0) {
                ASSERT_EQ(out, static_cast<std::uint32_t>(lower - entries.begin()));
            } else {
                ASSERT_EQ(out, static_cast<std::uint32_t>(lower - entries.begin())) << "the place to insert it";
            }
        }
    }
}

TEST(BitScan, LowestSetBit) {
    EXPECT_EQ(mdb_bsf(1), 0);
    EXPECT_EQ(mdb_bsf(0x80000000u), 31);
    EXPECT_EQ(mdb_bsf(0x00F0F000u), 12);
}

}  // namespace
