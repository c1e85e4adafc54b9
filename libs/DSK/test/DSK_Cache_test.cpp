/*
 * Runs a cache of two blocks over a medium in memory and compares the medium's bytes and the
 * cache's checksum with expected values.
 */
#include "DSK_Testing.h"
#include "impl/DSK_Cache.h"

namespace dsk {
namespace {

TEST(Cache, TheLeastRecentlyUsedBlockMakesRoom) {
    auto const media = glo::MakeSmart<MemoryMedia_t>();
    Cache_t cache(media, 2, {.blockCount = 8}, 1, Enigma_t(0x0F));
    // Writing 5 again leaves 6 as the oldest, so 7 pushes out only 6, which lands at sector 1 + 6
    // = 7, byte 3584, XORed with 0x0F.
    for (std::uint8_t const number : Hex("05 06 05 07")) cache.WriteBlock(number, 1, Bytes_t{number});
    EXPECT_EQ(media->bytes, Hex("ff*3584 f0 09 f0*510"));
    EXPECT_EQ(cache.Checksum(), 0xF9);  // Minus the sum of 6 and 511 times 0xFF.

    EXPECT_THAT(cache.GetBlockData(6).first(3), testing::ElementsAre(0xFF, 6, 0xFF));
    media->isReadOnly = true;
    EXPECT_THROW(cache.WriteBlock(6, 0, {}), fil::BadFile_t);
    EXPECT_THROW(cache.ReadBlock(8, 0, {}), fil::BadFile_t);
}

}  // namespace
}  // namespace dsk
