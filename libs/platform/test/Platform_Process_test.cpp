#include <cstdint>
#include <vector>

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

}  // namespace
}  // namespace platform
