#include <tuple>

#include "DSK_Exception.h"
#include "DSK_Geometry.h"
#include "DSK_Sizing.h"
#include "Test_Expect.h"

namespace dsk {
namespace {

using Sizes_t = std::vector<std::uint32_t>;
using Counts_t = std::tuple<int, int, int>;  // Total, root, exponent.

Counts_t CountsOf(UsedBlocks_t const& used) {
    return {used.totalBlocks, used.rootDirBlocks, used.blockExponent};
}

TEST(Geometry, TheLargestThatFitsIsChosen) {
    std::pair<std::uint32_t, Geometry_t> const cases[] = {
        {512, {1, 1, 1}},         {524'800, {2, 1, 512}},     {1'048'576, {2, 1, 1024}},
        {1'049'599, {4, 1, 512}}, {16'809'984, {32, 2, 513}}, {4'294'967'295, {32, 256, 1023}},
    };
    for (auto const& [bytes, geometry] : cases) EXPECT_EQ(LargestGeometryFittingIn(bytes), geometry) << bytes;
    EXPECT_THROW(LargestGeometryFittingIn(511), glo::OutOfRange_t);

    EXPECT_THROW(++Geometry_t(32, 256, 1024), glo::OutOfRange_t);
    EXPECT_EQ(--Geometry_t(4, 2, 1), Geometry_t(2, 2, 1024));
    EXPECT_EQ(--Geometry_t(1, 2, 1), Geometry_t(1, 1, 1024));

    EXPECT_EQ(BestGeometry(2049), Geometry_t(8, 16, 24));
    EXPECT_EQ(BestGeometry(4'194'304), Geometry_t(32, 128, 1024));
    EXPECT_FAILED_ASSERTION(BestGeometry(4'194'305));
}

TEST(UsedBlocks, CountsFilesAndTheirRecords) {
    EXPECT_EQ(CountsOf({{512, 512, 512}, std::uint8_t{0}}), Counts_t(15, 12, 0));
    EXPECT_EQ(CountsOf({{0, 1, 241 * 512}, std::uint32_t{1023}}), Counts_t(255, 13, 0));
    EXPECT_EQ(CountsOf({{1, 2049}, std::uint32_t{2048}}), Counts_t(6, 3, 2));

    // From 241 blocks on, the root needs a second record of its own.
    EXPECT_EQ(CountsOf({Sizes_t(231), std::uint8_t{0}}), Counts_t(240, 240, 0));
    EXPECT_EQ(CountsOf({Sizes_t(232), std::uint8_t{0}}), Counts_t(242, 242, 0));
    EXPECT_THROW(UsedBlocks_t({65'535 * 512}, std::uint8_t{0}), DiskFull_t);
}

TEST(UsedBlocks, ChoosesTheBlockSizeThatTakesLeast) {
    EXPECT_EQ(CountsOf(UsedBlocks_t(Sizes_t{})), Counts_t(9, 9, 0));
    EXPECT_EQ(CountsOf(UsedBlocks_t({10 << 20})), Counts_t(1281, 1, 4));

    // Blocks of 32 KiB would save space, but the first file would need 62,000 of them.
    Sizes_t sizes(200, 1);
    sizes.front() = 62'000 * 32'768;
    EXPECT_EQ(CountsOf(UsedBlocks_t(sizes)), Counts_t(31'202, 3, 7));

    EXPECT_THROW(UsedBlocks_t(Sizes_t(3, 3u << 29)), ExceededMaxDiskSize_t);
    EXPECT_THROW(UsedBlocks_t(Sizes_t(65'535, 1)), DiskFull_t);
    EXPECT_TRUE(UsedBlocks_t({1}, std::uint8_t{0}) < UsedBlocks_t({1}, std::uint8_t{4}));
}

TEST(PartitionParams, FillSectorsWithTheSmallestBlocks) {
    std::tuple<std::uint32_t, int, int> const cases[] = {
        {65'535, 65'535, 0}, {100'000, 50'000, 1}, {131'071, 65'535, 1}, {8'380'416, 65'472, 7}};
    for (auto const& [sectors, count, exponent] : cases) {
        EXPECT_EQ(PartitionParams_t(sectors).blockCount, count);
        EXPECT_EQ(PartitionParams_t(sectors).blockExponent, exponent);
    }
}

}  // namespace
}  // namespace dsk
