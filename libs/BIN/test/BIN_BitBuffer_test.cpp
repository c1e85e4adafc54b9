/*
 * Checks how UTL::bit_buffer packs values of 0 to 32 bits into a byte vector, in either bit order.
 * The first tests compare exact bytes, byte counts and positions for small cases. The last one
 * sends random values through two buffers, one that stores and one that only counts, and reads the
 * stored bytes back with test::BitReader_t. Fixed seeds make a failing run repeatable.
 */
#include <random>
#include <vector>

#include "BIN_BitBuffer.h"
#include "Test_Bits.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace {

using Bytes_t = std::vector<std::uint8_t>;
using Buffer_t = UTL::bit_buffer<Bytes_t>;

constexpr std::uint32_t cPadding = 0xFFFFFFFF;  // Zeros up to the next byte.

TEST(BitBuffer, PacksValuesWithoutGaps) {
    Bytes_t bytes;
    Buffer_t buffer(bytes);
    EXPECT_EQ(buffer.pad_to_next_byte(true), 0u);  // Fresh: aligned, and nothing to add.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(buffer.append_value(3, 2), 1u);
    EXPECT_EQ(buffer.append_value(5, 3), 0u);
    // The first value fills bits 0 and 1 with 11, the second puts 101 above it: 10111 is 0x17.
    // Only the first append began a byte, hence the results 1 and 0.
    EXPECT_EQ(bytes, test::Hex("17"));
    EXPECT_EQ(buffer.bit_count, 5u);
    EXPECT_EQ(buffer.append_value(0xFFFF, 0), 0u);
    EXPECT_EQ(bytes, test::Hex("17"));

    Bytes_t ones;
    Buffer_t onesBuffer(ones);
    onesBuffer.append_value(3, 2);
    onesBuffer.append_value(5, 3);
    // Passing false pads with ones: the three free bits add 0xE0 to 0x17, giving 0xF7.
    EXPECT_EQ(onesBuffer.pad_to_next_byte(false), 0u);
    EXPECT_EQ(ones, test::Hex("F7"));
    EXPECT_EQ(buffer.pad_to_next_byte(true), 0u);
    EXPECT_EQ(bytes, test::Hex("17"));
    EXPECT_EQ(buffer.bit_count, 8u);
    EXPECT_EQ(onesBuffer.bit_count, 8u);
}

TEST(BitBuffer, StoresOnlyTheWidthInEitherOrder) {
    // Bits above the width are dropped. Plain order starts with the lowest bits at the bottom of a
    // byte, so 0xABC gives BC, 0A; reverse order starts with the highest bits at the top, giving
    // AB, C0.
    struct {
        std::uint32_t value;
        std::uint32_t width;
        bool reverse;
        char const* bytes;
        std::uint32_t added;
    } const cases[] = {
        {0xABC, 12, false, "BC 0A", 2},
        {0xABC, 12, true, "AB C0", 2},
        {0xFF, 4, false, "0F", 1},
        {0xFF, 4, true, "F0", 1},
        {0xFFFFFFFF, 32, false, "FF FF FF FF", 4},
        {0x80000001, 32, true, "80 00 00 01", 4},
    };
    for (auto const& c : cases) {
        Bytes_t bytes;
        Buffer_t buffer(bytes);
        EXPECT_EQ(c.reverse ? buffer.reverse_append_value(c.value, c.width) : buffer.append_value(c.value, c.width),
                  c.added);
        EXPECT_EQ(bytes, test::Hex(c.bytes)) << c.bytes;
    }
    Bytes_t bytes;
    Buffer_t msbFirst(bytes);
    msbFirst.msb_first = true;
    msbFirst.append_value(0xABC, 12);
    EXPECT_EQ(bytes, test::Hex("AB C0"));
}

TEST(BitBuffer, DropsLeadBytesOnceWritten) {
    // A bit_pos of 8 means that the next bit needs a new byte. Of 12 bits, dropping one byte
    // leaves 4 bits in a started byte; dropping two, or 5 where only 2 exist, leaves the buffer as
    // if fresh.
    struct {
        std::uint32_t bits;
        std::uint32_t cleared;
        std::size_t left;
        std::uint32_t bitCount;
        std::uint8_t bitPos;
    } const cases[] = {
        {12, 1, 1, 4, 4}, {12, 2, 0, 0, 8}, {16, 2, 0, 0, 8}, {16, 1, 1, 8, 8}, {16, 5, 0, 0, 8},
    };
    for (auto const& c : cases) {
        Bytes_t bytes;
        Buffer_t buffer(bytes);
        buffer.append_value(0xFFFF, c.bits);
        buffer.clear_lead_bytes(c.cleared);
        EXPECT_EQ(bytes.size(), c.left);
        EXPECT_EQ(buffer.bit_count, c.bitCount);
        EXPECT_EQ(buffer.bit_pos, c.bitPos);
        EXPECT_EQ(buffer.byte_index, 0u);
        buffer.append_value(1, 1);  // A full or fresh byte is not written again.
        EXPECT_EQ(bytes.size(), c.left + (c.bitPos == 8 ? 1 : 0));
        // With 4 bits in use the new bit is the fifth, 0x10. In the other cases it opens a byte as
        // 0x01, where that bit is clear.
        EXPECT_EQ(bytes.back() & 0x10, c.bitPos == 4 ? 0x10 : 0);
    }
}

// Values of random widths in random orders, padding and dropping, against a reader of its own.
TEST(BitBuffer, RandomStreamsReadBack) {
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        std::mt19937 random(seed);
        bool const reverse = seed % 2 == 0;
        Bytes_t bytes;
        Bytes_t written;  // What was dropped, in order.
        Buffer_t buffer(bytes);
        Bytes_t counted;
        Buffer_t counter(counted);
        counter.count_only = true;
        // Padding appends in the buffer's own order, so a reverse stream that pads sets it.
        buffer.msb_first = counter.msb_first = reverse;
        struct Value_t {
            std::uint32_t value;
            std::uint32_t width;
        };
        std::vector<Value_t> values;
        std::uint64_t bytesAdded = 0;
        for (int i = 0; i < 200; ++i) {
            std::uint32_t const width = static_cast<std::uint32_t>(random() % 33);
            std::uint32_t const value = static_cast<std::uint32_t>(random());
            // Shifting a 32-bit value by 32 is undefined, so the full width has its own branch.
            // Width 3 gives the mask 7.
            std::uint32_t const kept = width == 32 ? value : value & ((std::uint32_t{1} << width) - 1);
            bool const explicitlyReverse = reverse && random() % 2 == 0;
            std::uint32_t const added =
                explicitlyReverse ? buffer.reverse_append_value(value, width) : buffer.append_value(value, width);
            // The counter takes the plain call even when the buffer takes the reverse one, because
            // the number of bytes begun depends on the widths alone.
            EXPECT_EQ(counter.append_value(value, width), added);
            bytesAdded += added;
            values.push_back({kept, width});
            if (random() % 10 == 0) {
                buffer.pad_to_next_byte(true);
                counter.pad_to_next_byte(true);
                values.push_back({0, cPadding});
            }
            if (random() % 7 == 0 && buffer.bit_count >= 16) {
                // Holds back the last full byte and any started one: 23 bits give 23 / 8 - 1 = 1
                // byte to drop. The bytes are copied first, since clearing removes them.
                std::uint32_t const full = buffer.bit_count / 8 - 1;
                written.insert(written.end(), bytes.begin(), bytes.begin() + full);
                buffer.clear_lead_bytes(full);
                counter.clear_lead_bytes(full);
            }
        }
        written.insert(written.end(), bytes.begin(), bytes.end());
        EXPECT_TRUE(counted.empty());
        EXPECT_EQ(counter.bit_count, buffer.bit_count);
        // bytesAdded leaves out the padding calls, so this also shows that padding only fills a
        // byte already begun.
        EXPECT_EQ(written.size(), bytesAdded);
        test::BitReader_t reader(written, reverse);
        for (Value_t const& v : values) {
            if (v.width == cPadding) {
                // At position 13 this reads 3 bits, and at 16 none.
                EXPECT_EQ(reader.Read(static_cast<std::uint32_t>((8 - reader.Position() % 8) % 8)), 0u);
                continue;
            }
            ASSERT_EQ(reader.Read(v.width), v.value) << "seed " << seed;
        }
    }
}

}  // namespace
