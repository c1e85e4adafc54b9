/*
 * These tests pin down what an allocation watch counts and how the sweeps over damaged copies of a
 * byte string judge a check. The watch tests allocate known sizes and compare the largest one
 * seen, while the sweep tests provoke a single failure or collect the copies and compare them.
 */
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Test_Allocations.h"

namespace {

// The alignment is above the usual default of operator new, so these objects go through its
// aligned overloads. 640 is a multiple of 64, so no padding changes the size.
struct alignas(64) Aligned_t {
    std::uint8_t bytes[640];
};

TEST(AllocationWatch, SeesTheLargestOfEveryFormOfNew) {
    test::AllocationWatch_t const watch;
    EXPECT_EQ(watch.Largest(), 0u);
    // The swap hands the 300-byte buffer to a vector on the heap, which dies with the statement.
    // That vector object is itself allocated but is far smaller.
    std::vector<std::uint8_t>(300).swap(*std::make_unique<std::vector<std::uint8_t>>());
    EXPECT_EQ(watch.Largest(), 300u);
    delete[] new (std::nothrow) char[500];
    EXPECT_EQ(watch.Largest(), 500u);
    delete new Aligned_t;
    EXPECT_EQ(watch.Largest(), sizeof(Aligned_t));
    delete[] new (std::nothrow) Aligned_t[2];
    EXPECT_EQ(watch.Largest(), 2 * sizeof(Aligned_t));
    std::vector<std::uint8_t>(100).swap(*std::make_unique<std::vector<std::uint8_t>>());
    EXPECT_EQ(watch.Largest(), 2 * sizeof(Aligned_t));  // The largest, not the last.
}

TEST(AllocationWatch, NestsPausesAndKeepsToItsThread) {
    test::AllocationWatch_t const outer;
    {
        test::AllocationWatch_t const inner;
        delete[] new char[200];
        EXPECT_EQ(inner.Largest(), 200u);
    }
    EXPECT_EQ(outer.Largest(), 200u);
    {
        test::Unwatched_t const paused;
        delete[] new char[900];
    }
    std::thread([] { delete[] new char[800]; }).join();
    EXPECT_EQ(outer.Largest(), 200u);
    delete[] new char[300];
    EXPECT_EQ(outer.Largest(), 300u);  // Watched again after the pause.
}

TEST(ForEachDamagedWithin, FailsAnAllocationBeyondTheBytesAndTheAllowance) {
    test::ForEachDamagedWithin(test::Bytes_t(10, 7), 3, 5,
                               [](test::Bytes_t const& damaged) { delete[] new char[damaged.size() + 5]; });
    // The copy of 9 bytes allocates 15 against a limit of 9 + 5 = 14. A limit taken from the
    // undamaged 10 bytes would let it pass. The macro accepts exactly one failure, so the other
    // copies must stay within theirs.
    EXPECT_NONFATAL_FAILURE(
        test::ForEachDamagedWithin(
            test::Bytes_t(10, 7), 3, 5,
            [](test::Bytes_t const& damaged) { delete[] new char[damaged.size() + (damaged.size() == 9 ? 6 : 5)]; }),
        "damaged copy of 9 bytes");
}

TEST(ForEachDamagedWithin, FailsACheckThatTakesTooLong) {
    using std::chrono::milliseconds;
    EXPECT_NONFATAL_FAILURE(test::ForEachDamagedWithin(
                                test::Bytes_t(4, 7), 0, 0,
                                [](test::Bytes_t const& damaged) {
                                    if (damaged.size() == 2) std::this_thread::sleep_for(milliseconds(30));
                                },
                                milliseconds(10)),
                            "damaged copy of 2 bytes took");
}

// Each part of a sweep checks every third copy of the whole sweep, cuts and flips, and nothing else.
TEST(ForEachDamaged, APartChecksItsShareOfTheWholeSweep) {
    test::Bytes_t const bytes = {1, 2, 3, 4, 5, 6, 7};
    std::vector<test::Bytes_t> whole;
    test::ForEachDamaged(bytes, 10, [&](test::Bytes_t const& damaged) { whole.push_back(damaged); });
    ASSERT_EQ(whole.size(), 7u + 10u);
    for (int index = 0; index < 3; ++index) {
        std::vector<test::Bytes_t> part;
        test::ForEachDamaged(bytes, 10, [&](test::Bytes_t const& damaged) { part.push_back(damaged); }, {index, 3});
        std::vector<test::Bytes_t> expected;
        // With 17 copies, part 0 takes 0, 3, up to 15, and the three parts hold 6, 6 and 5 copies.
        for (std::size_t copy = index; copy < whole.size(); copy += 3) expected.push_back(whole[copy]);
        EXPECT_EQ(part, expected) << index;
    }
}

}  // namespace
