/*
 * Checks both record frames: a record_t has a 4-byte length before its type, an oldrecord_t has
 * its type before a 2-byte length. Records pass through a stringstream, and the tests look at the
 * raw bytes, the payload, and the state left when a frame is cut short.
 */
#include "BIN_Record.h"
#include "GLO_Exception.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace bin {
namespace {

using test::Hex;

TEST(Record, FramesAreLaidOutAsDocumented) {
    record_t record('D');
    record << std::uint16_t{102};
    record_t empty('A');
    oldrecord_t old('X');
    old.put(1).put(2);

    stringstream out;
    out << record << empty << old;
    EXPECT_EQ(out.bytes(), Hex("02 00 00 00 'D' 66 00  00 00 00 00 'A'  'X' 02 00 01 02"));
}

TEST(Record, ReadingStaysInsideTheFrameAndKeepsTheEncoding) {
    stringstream in(Hex("02 00 00 00 'N' e9 00  'X' 01 00 07  00 00 00 00 'A'"));
    record_t name;
    oldrecord_t old;
    record_t empty;
    ASSERT_TRUE(in >> setencoding(1252) >> name >> old >> empty);

    std::wstring text;
    EXPECT_TRUE(name >> text);
    EXPECT_EQ(text, L"\u00E9");
    // The payload is used up, and the next frame's bytes must not be taken for more text.
    EXPECT_FALSE(name >> text);
    EXPECT_EQ(old.bytes(), Hex("07"));
    EXPECT_EQ(std::string({name.type(), old.type(), empty.type()}), "NXA");
}

TEST(Record, OnlyAStreamThatEndsInsideAFrameIsBad) {
    struct {
        char const* stream;
        bool isBad;
        char const* payload;
    } const cases[] = {
        {"", false, ""},
        {"01 00 00 00", true, ""},
        {"01 00 00 00 'R'", true, ""},
        {"0a 00 00 00 'R' 01 02 03 04", true, "01 02 03 04"},
        {"ff ff ff ff 'R' 05*5000", true, "05*5000"},
    };
    for (auto const& [stream, isBad, payload] : cases) {
        // An empty stream only fails, since no frame was begun. The 5000-byte case exceeds the
        // 4096-byte chunk, so what arrived is kept across two reads.
        stringstream in(Hex(stream));
        record_t record;
        EXPECT_FALSE(in >> record) << stream;
        EXPECT_EQ(in.bad(), isBad) << stream;
        EXPECT_EQ(record.bytes(), Hex(payload)) << stream;
    }
}

TEST(Record, AnOldRecordHoldsAtMost65535Bytes) {
    oldrecord_t record('X');
    stringstream out;
    record.fill('a', 65535);
    out << record;
    record.put(0);
    // 65536 does not fit the 16-bit length. The cast comes before any output, so out still holds
    // just the first record.
    EXPECT_THROW(out << record, glo::OutOfRange_t);
    EXPECT_EQ(out.bytes(), Hex("'X' ff ff 'a'*65535"));
}

}  // namespace
}  // namespace bin
