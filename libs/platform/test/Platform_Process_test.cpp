#include <cstdint>
#include <cstdlib>
#include <vector>

#include <malloc.h>

#include "Platform_Process.h"
#include "Test_Expect.h"

namespace platform {
namespace {

// A table of a large page or more starts on a large page's boundary, where the system can back it with large pages,
// and keeps what it holds as it grows from the heap's small blocks into them and on.
TEST(LargePages, ATableOfALargePageOrMoreStartsOnOne) {
    std::vector<std::uint32_t, LargePageAllocator_t<std::uint32_t>> table(16, 7);
    for (std::size_t const n : {cLargePage / 4, cLargePage / 4 * 3 + 1}) {
        table.resize(n, 9);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % cLargePage, 0u) << n;
        EXPECT_EQ(table[15], 7u) << n;
        EXPECT_EQ(table[16], 9u) << n;
        table.back() = 1;
    }
    EXPECT_FALSE(LargePageAllocator_t<std::uint32_t>::Large(cLargePage / 4 - 1));
}

std::ptrdiff_t gToldLargePages = 0;

// What a search counts against its room is what the system holds: large pages whole, and a heap block with the heap's
// bytes around it.
TEST(LargePages, WhatABlockHoldsIsCountedAsTheSystemGivesIt) {
    constexpr std::size_t cMiB = std::size_t{1} << 20;
    // Whole small pages of 4 KiB, those that fill a large page backed by one where the system can.
    EXPECT_EQ(LargePagesHeld(1), 4096u);
    EXPECT_EQ(LargePagesHeld(2 * cMiB), 2 * cMiB);
    EXPECT_EQ(LargePagesHeld(2 * cMiB + 1), 2 * cMiB + 4096);

    WatchLargePages([](std::ptrdiff_t bytes) { gToldLargePages += bytes; });
    void* const block = AllocateLargePages(2 * cMiB + 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % cLargePage, 0u);
    EXPECT_EQ(gToldLargePages, static_cast<std::ptrdiff_t>(2 * cMiB + 4096));
    static_cast<unsigned char*>(block)[2 * cMiB + 4095] = 1;  // The last byte held.
    FreeLargePages(block, 2 * cMiB + 1);
    EXPECT_EQ(gToldLargePages, 0);
    WatchLargePages(nullptr);
    std::vector<std::uint32_t, LargePageAllocator_t<std::uint32_t>> table(cLargePage / 4 + 1);
    EXPECT_EQ(gToldLargePages, 0);  // Nobody is told.
    EXPECT_EQ(LargePageAllocator_t<std::uint32_t>::Held(table.size()), 2 * cMiB + 4096);

    // The heap's chunks: a word of size, in multiples of 16 bytes, 32 at least; from 128 KiB on, whole pages with
    // the word once more.
    struct {
        std::size_t bytes, held;
    } const cases[] = {{1, 32}, {24, 32}, {25, 48}, {100, 112}, {4000, 4016}, {200000, 200704}};
    for (auto const& c : cases) {
        EXPECT_EQ(HeapHeld(c.bytes), c.held) << c.bytes;
        void* const p = std::malloc(c.bytes);
        EXPECT_LE(malloc_usable_size(p) + sizeof(std::size_t), c.held) << c.bytes;  // The heap holds no more.
        std::free(p);
    }
    EXPECT_EQ(LargePageAllocator_t<std::uint32_t>::Held(25), 112u);
}

}  // namespace
}  // namespace platform
