/*
 * Holds the bit and byte readers over files to data built in memory and written into a test file.
 * The bit streams are fetched in three directions and compared with the fields that went in, while
 * a copy of one handle keeps moving the file position the handles share. The other tests walk
 * through self-sized numbers and a buffered byte reader until the data runs out. Calls answer 0 on
 * success and 1 when the bytes do not suffice.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_MapBytes.h"
#include "Test_MapsDatabase.h"
#include "bits/MDB_BitReader.h"

namespace {

using test::Bytes_t;
using test::operator+;

using File_t = test::ByteFile_t;

TEST(FileBitReader, ReadsAcrossBlocksWhileCopiesOfTheHandleMove) {
    std::mt19937 random(9);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fields;
    test::LsbBitWriter_t lsb;
    test::MsbBitWriter_t msb;
    test::BackwardBitWriter_t backward;
    for (int i = 0; i < 900; ++i) {
        std::uint32_t const bits = 1 + static_cast<std::uint32_t>(random() % 32);
        // The full width needs its own case because shifting a 32-bit value by 32 is undefined.
        // For 3 bits the mask is (1 << 3) - 1 = 7.
        std::uint32_t const value = static_cast<std::uint32_t>(random()) & (bits == 32 ? ~0u : (1u << bits) - 1);
        fields.emplace_back(value, bits);
        lsb.Put(value, bits);
        msb.Put(value, bits);
        backward.Put(value, bits);
    }
    Bytes_t const prefix(37, 0xEE);  // The streams start inside a block.
    File_t lsbFile(prefix + lsb.Bytes());
    File_t msbFile(prefix + msb.Bytes());
    File_t backwardFile(backward.Bytes() + prefix);
    ASSERT_GT(lsb.Bytes().size(), 1500u);
    mdb_fbitbuf_tag_type forward, reversed, back;
    ASSERT_EQ(mdb_fbitbuf_init(lsbFile.file, 37, 0, &forward), 0);
    ASSERT_EQ(mdb_fbitbuf_init(msbFile.file, 37, 0, &reversed), 0);
    // The backward reader is given the offset where its stream ends, so the prefix lies behind the
    // stream and must stay unread.
    ASSERT_EQ(mdb_fbitbuf_rev_init(backwardFile.file, static_cast<std::uint32_t>(backward.Bytes().size()), &back), 0);
    fil::FilePtr_t const copy = lsbFile.file;  // Shares the position with the reader's handle.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint8_t scratch[3];
        // Moves the shared position to a random place before every round, so a reader that trusted
        // the handle's position would fetch the wrong bytes.
        ASSERT_EQ(mdb_fread(copy, static_cast<std::int64_t>(random() % 1000), scratch, 3, nullptr), 0);
        std::uint32_t a = 0, b = 0, c = 0;
        ASSERT_EQ(mdb_fbitbuf_fetch(&forward, &a, fields[i].second), 0) << i;
        ASSERT_EQ(mdb_fbitbuf_fetch_rev(&reversed, &b, fields[i].second), 0) << i;
        ASSERT_EQ(mdb_fbitbuf_rev_fetch(&back, &c, fields[i].second), 0) << i;
        ASSERT_EQ(a, fields[i].first) << i;
        ASSERT_EQ(b, fields[i].first) << i;
        ASSERT_EQ(c, fields[i].first) << i;
    }
    std::uint32_t rest = 0;
    // At most 7 padding bits remain after the last field, too few for 8.
    EXPECT_EQ(mdb_fbitbuf_fetch(&forward, &rest, 8), 1);
    // On bytes of the caller's, the reader takes them where they lie and the file's blocks after them.
    Bytes_t held = lsb.Bytes();
    // The first 100 bytes come from memory and the later ones from the file, where offset 37
    // matches held[0].
    held.resize(100);
    mdb_fbitbuf_tag_type on;
    mdb_fbitbuf_init_on(lsbFile.file, 37, held.data(), 100, mdb_fbitbuf_file_rebuf, nullptr, &on);
    std::uint64_t bitsRead = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint32_t a = 0;
        ASSERT_EQ(mdb_fbitbuf_fetch(&on, &a, fields[i].second), 0) << i;
        ASSERT_EQ(a, fields[i].first) << i;
        bitsRead += fields[i].second;
        // A partly read byte counts as passed: 1 bit gives 38, 9 bits give 39.
        ASSERT_EQ(mdb_fbitbuf_position(&on), 37 + (bitsRead + 7) / 8) << i;
    }
    EXPECT_EQ(mdb_fbitbuf_fetch(&on, &rest, 8), 1);
    mdb_fbitbuf_tag_type past;
    // 900 fields of up to 32 bits take at most 3600 bytes, so with the prefix the file ends well
    // before 5000.
    EXPECT_EQ(mdb_fbitbuf_init(lsbFile.file, 5000, 0, &past), 1);
    mdb_fbitbuf_tag_type none;
    EXPECT_EQ(mdb_fbitbuf_init({}, 0, 0, &none), 1);
}

TEST(FileBitReader, VariableSizeFieldsInTheFile) {
    test::ByteWriter_t out;
    // The width belongs to the encoding, not to the value: the last entry stores 0 in 4 bytes.
    std::vector<std::pair<std::uint32_t, int>> const numbers = {{1, 1}, {100, 2}, {70000, 3}, {1u << 28, 4}, {0, 4}};
    for (auto const& [value, width] : numbers) out.Append(test::Vs(value, width));
    out.U8(0x02);  // Two bytes announced, one there.
    File_t file(out.Bytes());
    std::uint32_t position = 0;
    std::uint32_t expectedPosition = 0;
    for (auto const& [value, width] : numbers) {
        std::uint32_t read = 99;
        ASSERT_EQ(mdb_get_var_fld_size(file.file, &position, &read), 0);
        expectedPosition += static_cast<std::uint32_t>(width);
        EXPECT_EQ(read, value);
        EXPECT_EQ(position, expectedPosition);
    }
    std::uint32_t read = 99;
    EXPECT_EQ(mdb_get_var_fld_size(file.file, &position, &read), 1);
    std::uint32_t beyond = 99;
    EXPECT_EQ(mdb_get_var_fld_size(file.file, &++position, &beyond), 1);
    EXPECT_EQ(beyond, 0u);
}

TEST(FileByteReader, ReadsAheadUpToTheEndOfTheFile) {
    Bytes_t bytes(700);
    // The pattern repeats after 256 bytes, so a refill that is off by one 255-byte store would
    // show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    File_t file(bytes);
    std::uint8_t store[255];
    mdb_fbuf_type reader;
    ASSERT_EQ(mdb_fbuf_init(&reader, file.file, 3, store, sizeof store), 0);
    std::vector<std::uint8_t> out(690);
    std::size_t at = 0;
    // 300 and 380 exceed the store, so one fetch has to span several blocks. The counts add up to
    // 690, which from offset 3 leaves 7 of the 700 bytes.
    for (std::uint32_t count : {1u, 2u, 300u, 7u, 380u}) {
        ASSERT_EQ(mdb_fbuf_fetch(&reader, out.data() + at, count, nullptr), 0) << at;
        at += count;
    }
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 3));
    EXPECT_EQ(mdb_fbuf_tell(&reader), 693u);
    std::uint8_t last[8];
    EXPECT_EQ(mdb_fbuf_fetch(&reader, last, 7, nullptr), 0);
    EXPECT_EQ(mdb_fbuf_fetch(&reader, last, 1, nullptr), 1);
    // A failed fetch must not spoil the reader: after a seek it delivers again.
    mdb_fbuf_seek(&reader, 10);
    ASSERT_EQ(mdb_fbuf_fetch(&reader, last, 1, nullptr), 0);
    EXPECT_EQ(last[0], bytes[10]);
    mdb_fbuf_type closed;
    EXPECT_EQ(mdb_fbuf_init(&closed, {}, 0, store, sizeof store), 1);
}

}  // namespace
