/*
 * Tests a bit reader that takes fields from a byte block in three orders: forward from the low bit
 * of each byte, forward from the high bit, and backward from the end of the block. A reader is set
 * up with a refill callback and a context pointer, and asks that callback for more bytes when its
 * window runs out. Short cases use literal bytes and the library's in-memory callback. Longer ones
 * write a stream with the test writers, serve it through a local callback in windows of several
 * sizes and compare what comes back. Calls return 0 on success and 1 on refusal or end of data.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Test_MapBytes.h"
#include "bits/MDB_BitReader.h"

namespace {

using test::Bytes_t;
using test::Hex;

// Serves a memory block in windows of a few bytes, so that reads cross windows often.
struct Chunked_t {
    Bytes_t bytes;
    // Must be at least 1: with 0 a refill would report success and leave an empty window.
    std::uint32_t window = 3;
};

// Moves the window on from where the reader stands, or returns 1 when nothing is left in its
// direction. The position is derived from base, begin and next, so each branch must set the three
// so that base + (next - begin) still gives the same position.
int ChunkedRebuf(mdb_fbitbuf_tag_type* reader, void* context) {
    auto const& chunked = *static_cast<Chunked_t const*>(context);
    // Taken before either branch overwrites the fields it is computed from.
    std::uint64_t const position = reader->base + (reader->next - reader->begin);
    if (reader->backward) {
        // Going backward, the position is the number of bytes still to read, so 0 is the end. A
        // position past the block would put the window's end outside it.
        if (position == 0 || position > chunked.bytes.size()) return 1;
        // The test keeps the unsigned subtraction from wrapping. Seven bytes with a window of 3
        // are served as bytes 4 to 6, then 1 to 3, then byte 0 alone.
        std::uint64_t const start = position > chunked.window ? position - chunked.window : 0;
        reader->begin = chunked.bytes.data() + start;
        // Backward reading takes the bytes below next, so a fresh window has next at its end,
        // while base is the offset of begin.
        reader->next = reader->end = chunked.bytes.data() + position;
        reader->base = start;
    } else {
        if (position >= chunked.bytes.size()) return 1;
        // The last window may be short: at position 6 of 7 bytes with a window of 3, stop is 7 and
        // one byte is served.
        std::uint64_t const stop = std::min<std::uint64_t>(position + chunked.window, chunked.bytes.size());
        reader->begin = reader->next = chunked.bytes.data() + position;
        reader->end = chunked.bytes.data() + stop;
        reader->base = position;
    }
    return 0;
}

// A number and the width it is written with. The value must fit in bits, or it could not be read
// back equal.
struct Field_t {
    std::uint32_t value;
    std::uint32_t bits;
};

// The standard fixes the output of std::mt19937, so a seed gives the same fields on each run and a
// failure can be repeated.
std::vector<Field_t> SeededFields(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::vector<Field_t> fields;
    for (int i = 0; i < count; ++i) {
        std::uint32_t const bits = 1 + static_cast<std::uint32_t>(random() % 32);
        // Shifting a 32-bit one by 32 is undefined, so the full width goes without a mask. For 5
        // bits the mask is 31.
        std::uint32_t const value = static_cast<std::uint32_t>(bits == 32 ? random() : random() & ((1u << bits) - 1));
        fields.push_back({value, bits});
    }
    return fields;
}

TEST(BitReader, LiteralBitOrders) {
    Bytes_t const bytes = Hex("b4 0f 81");
    mdb_fbitbuf_mem_type block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    mdb_fbitbuf_tag_type lsb;
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &block, &lsb), 0);
    std::uint32_t value = 0;
    EXPECT_EQ(mdb_fbitbuf_fetch(&lsb, &value, 3), 0);
    EXPECT_EQ(value, 4u);  // 0xb4 = 1011 0100: its low three bits
    EXPECT_EQ(mdb_fbitbuf_fetch(&lsb, &value, 9), 0);
    EXPECT_EQ(value, 0x1F6u);  // 10110 from 0xb4, then 1111 from 0x0f above it
    // The 12 bits end inside the second byte, and a started byte counts as passed, so this is 2
    // and not 1.
    EXPECT_EQ(mdb_fbitbuf_position(&lsb), 2u);

    mdb_fbitbuf_tag_type msb;
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &block, &msb), 0);
    EXPECT_EQ(mdb_fbitbuf_fetch_rev(&msb, &value, 3), 0);
    EXPECT_EQ(value, 5u);  // 101
    EXPECT_EQ(mdb_fbitbuf_fetch_rev(&msb, &value, 9), 0);
    EXPECT_EQ(value, 0x140u);  // 1 0100, then 0000 of 0x0f
    EXPECT_EQ(mdb_fbitbuf_fetch_rev(&msb, &value, 12), 0);
    EXPECT_EQ(value, 0xF81u);
    // The 3, 9 and 12 bits above used up the 24 bits of the block.
    EXPECT_EQ(mdb_fbitbuf_fetch_rev(&msb, &value, 1), 1);

    mdb_fbitbuf_tag_type backward;
    // A backward reader is given the offset just past its first byte, so 3 makes byte 2 the first
    // one read.
    ASSERT_EQ(mdb_fbitbuf_rev_init_custom({}, 3, mdb_fbitbuf_in_mem_rebuf, &block, &backward), 0);
    EXPECT_EQ(mdb_fbitbuf_rev_fetch(&backward, &value, 4), 0);
    EXPECT_EQ(value, 8u);  // 0x81 first, from bit 7
    EXPECT_EQ(mdb_fbitbuf_rev_fetch(&backward, &value, 8), 0);
    EXPECT_EQ(value, 0x10u);                         // 0001 of 0x81, then 0000 of 0x0f
    EXPECT_EQ(mdb_fbitbuf_position(&backward), 1u);  // 0x0f is started, so byte 0 comes next

    mdb_fbitbuf_tag_type skipping;
    // Starts at byte 1 and drops 12 bits: the eight of 0x0f and the low four of 0x81.
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 1, 12, mdb_fbitbuf_in_mem_rebuf, &block, &skipping), 0);
    EXPECT_EQ(mdb_fbitbuf_fetch(&skipping, &value, 4), 0);
    EXPECT_EQ(value, 8u);  // bits 4 to 7 of 0x81
}

TEST(BitReader, SeededStreamsInThreeOrdersAcrossWindows) {
    for (std::uint32_t window : {1u, 3u, 7u, 64u, 100000u}) {
        // The window size doubles as the seed, so each pass has its own fields. 400 fields take at
        // most 1,600 bytes, so the window of 100,000 holds a whole stream, while a window of 1
        // refills for each byte.
        std::vector<Field_t> const fields = SeededFields(window, 400);
        test::LsbBitWriter_t lsb;
        test::MsbBitWriter_t msb;
        test::BackwardBitWriter_t backward;
        for (Field_t const& field : fields) {
            lsb.Put(field.value, field.bits);
            msb.Put(field.value, field.bits);
            backward.Put(field.value, field.bits);
        }
        // These must outlive the readers, which come back to them through the context pointer at
        // each refill.
        Chunked_t lsbBytes{lsb.Bytes(), window};
        Chunked_t msbBytes{msb.Bytes(), window};
        Chunked_t backwardBytes{backward.Bytes(), window};
        mdb_fbitbuf_tag_type forward, reversed, back;
        ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, ChunkedRebuf, &lsbBytes, &forward), 0);
        ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, ChunkedRebuf, &msbBytes, &reversed), 0);
        ASSERT_EQ(mdb_fbitbuf_rev_init_custom({}, static_cast<std::uint32_t>(backwardBytes.bytes.size()), ChunkedRebuf,
                                              &backwardBytes, &back),
                  0);
        // The streams hold no widths, so each fetch must use the width its field was written with;
        // one wrong width would shift the fields after it.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::uint32_t a = 0, b = 0, c = 0;
            ASSERT_EQ(mdb_fbitbuf_fetch(&forward, &a, fields[i].bits), 0) << i;
            ASSERT_EQ(mdb_fbitbuf_fetch_rev(&reversed, &b, fields[i].bits), 0) << i;
            ASSERT_EQ(mdb_fbitbuf_rev_fetch(&back, &c, fields[i].bits), 0) << i;
            ASSERT_EQ(a, fields[i].value) << "window " << window << " field " << i;
            ASSERT_EQ(b, fields[i].value) << "window " << window << " field " << i;
            ASSERT_EQ(c, fields[i].value) << "window " << window << " field " << i;
        }
        // What is left is padding of less than a byte; a whole byte more is past the end.
        std::uint32_t rest = 0;
        EXPECT_EQ(mdb_fbitbuf_fetch(&forward, &rest, 8), 1);
        EXPECT_EQ(mdb_fbitbuf_fetch_rev(&reversed, &rest, 8), 1);
        EXPECT_EQ(mdb_fbitbuf_rev_fetch(&back, &rest, 8), 1);
    }
}

TEST(BitReader, BytesAfterBitsAndVariableSizes) {
    for (std::uint32_t window : {1u, 2u, 5u, 1000u}) {
        test::ByteWriter_t out;
        out.U8(0xA5);  // three bits are read from this byte, the rest is dropped
        out.Text("window");
        // The values sit at the limits of each width: one byte holds up to 127, two up to 16383,
        // three up to 2^21 - 1 and four up to 2^29 - 1. Pairs such as 5 in two bytes show that a
        // longer form than needed is read too.
        std::vector<std::pair<std::uint32_t, int>> const numbers = {
            {0, 1},        {127, 1}, {128, 2},           {5, 2}, {16383, 2}, {16384, 3}, {9, 3}, {(1u << 21) - 1, 3},
            {1u << 21, 4}, {3, 4},   {(1u << 29) - 1, 4}};
        for (auto const& [value, width] : numbers) out.Append(test::Vs(value, width));
        Chunked_t chunked{out.Bytes(), window};
        mdb_fbitbuf_tag_type reader;
        ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, ChunkedRebuf, &chunked, &reader), 0);
        std::uint32_t bits = 0;
        ASSERT_EQ(mdb_fbitbuf_fetch(&reader, &bits, 3), 0);
        std::uint8_t text[6] = {};
        // Byte reads begin at the next whole byte, so the five bits left of 0xA5 must not shift
        // the text.
        ASSERT_EQ(mdb_fbitbuf_fetch_bytes(&reader, text, 6), 0);
        EXPECT_EQ(std::string(text, text + 6), "window");
        for (auto const& [value, width] : numbers) {
            // 99 is not among the numbers, so a call that succeeds without writing its result is
            // caught.
            std::uint32_t read = 99;
            ASSERT_EQ(mdb_fbitbuf_get_var_sz(&reader, &read), 0) << value << " in " << width;
            EXPECT_EQ(read, value) << width;
        }
        std::uint32_t none = 99;
        EXPECT_EQ(mdb_fbitbuf_get_var_sz(&reader, &none), 1);
        EXPECT_EQ(mdb_fbitbuf_fetch_bytes(&reader, text, 1), 1);
    }
    EXPECT_EQ(test::Vs(300), Hex("b2 04"));         // 300 << 2 | 10
    EXPECT_EQ(test::Vs(5, 4), Hex("28 00 00 00"));  // 5 << 3
}

TEST(BitReader, BackwardBytesAndHeaders) {
    // Read backwards from the end: 0x83 0x12 0x34 is a two-byte-wide small header, then a vs and four bytes.
    Bytes_t const bytes = Hex("'abcd' 01 06 34 12 83");
    for (std::uint32_t window : {1u, 4u, 100u}) {
        Chunked_t chunked{bytes, window};
        mdb_fbitbuf_tag_type reader;
        ASSERT_EQ(
            mdb_fbitbuf_rev_init_custom({}, static_cast<std::uint32_t>(bytes.size()), ChunkedRebuf, &chunked, &reader),
            0);
        std::uint32_t length = 0, spare = 0;
        std::uint8_t spareBits = 0;
        // 0x83 ends in the bits 11 and has 0x20 above them. Of u = 0x1234, the upper part 0x123 is
        // the length and the low four bits join the six from 0x83, which makes ten spare bits with
        // the value 0x120.
        ASSERT_EQ(mdb_fbitbuf_rev_get_sm_var_sz(&reader, &length, &spare, &spareBits), 0);
        EXPECT_EQ(spareBits, 10);
        EXPECT_EQ(length, 0x123u);         // u = 0x1234, the byte read first high
        EXPECT_EQ(spare, 0x20u + 4 * 64);  // 0x83 >> 2, and the low four bits of u above it
        std::uint32_t value = 0;
        ASSERT_EQ(mdb_fbitbuf_rev_get_var_sz(&reader, &value), 0);
        EXPECT_EQ(value, 0x0101u);  // 0x06: one more byte; its payload 1 above the byte 0x01
        std::uint8_t text[4] = {};
        // The bytes arrive in memory order although the reader moves backward, so the text is not
        // reversed.
        ASSERT_EQ(mdb_fbitbuf_rev_get_bytes(&reader, text, 4), 0);
        EXPECT_EQ(std::string(text, text + 4), "abcd");
        EXPECT_EQ(mdb_fbitbuf_rev_get_bytes(&reader, text, 1), 1);
    }
    Bytes_t const small = Hex("05 29 2a");  // read first: 0x2a (A 5, B 1), then 0x29 (B 10, A the next byte 5)
    mdb_fbitbuf_mem_type block{small.data(), 3};
    mdb_fbitbuf_tag_type reader;
    ASSERT_EQ(mdb_fbitbuf_rev_init_custom({}, 3, mdb_fbitbuf_in_mem_rebuf, &block, &reader), 0);
    std::uint32_t length = 0, spare = 0;
    std::uint8_t spareBits = 0;
    // One byte holds both parts: 0x2a >> 3 is the length 5, and (0x2a >> 1) & 3 is the spare value
    // 1, two bits wide.
    ASSERT_EQ(mdb_fbitbuf_rev_get_sm_var_sz(&reader, &length, &spare, &spareBits), 0);
    EXPECT_EQ(std::tuple(length, spare, spareBits), std::tuple(5u, 1u, std::uint8_t{2}));
    // 0x29 >> 2 is 10, which fills six spare bits, and the length takes a byte of its own.
    ASSERT_EQ(mdb_fbitbuf_rev_get_sm_var_sz(&reader, &length, &spare, &spareBits), 0);
    EXPECT_EQ(std::tuple(length, spare, spareBits), std::tuple(5u, 10u, std::uint8_t{6}));
}

TEST(BitReader, RefusesBadCountsAndEmptyBlocks) {
    Bytes_t const bytes = Hex("ff ff ff ff ff");
    mdb_fbitbuf_mem_type block{bytes.data(), 5};
    mdb_fbitbuf_tag_type reader;
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &block, &reader), 0);
    std::uint32_t value = 0;
    EXPECT_EQ(mdb_fbitbuf_fetch(&reader, &value, 0), 1);
    EXPECT_EQ(mdb_fbitbuf_fetch(&reader, &value, 33), 1);
    // The block has 40 bits, so this succeeds only if the refused fetch of 33 did not use them up.
    EXPECT_EQ(mdb_fbitbuf_fetch(&reader, &value, 32), 0);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    mdb_fbitbuf_tag_type past;
    // Offset 5 is the end going forward, as 0 is going backward. Setting up the reader already
    // fails there, before a fetch.
    EXPECT_EQ(mdb_fbitbuf_init_custom({}, 5, 0, mdb_fbitbuf_in_mem_rebuf, &block, &past), 1);
    mdb_fbitbuf_tag_type before;
    EXPECT_EQ(mdb_fbitbuf_rev_init_custom({}, 0, mdb_fbitbuf_in_mem_rebuf, &block, &before), 1);
    mdb_fbitbuf_tag_type empty;
    EXPECT_FALSE(empty.file);
}

}  // namespace
