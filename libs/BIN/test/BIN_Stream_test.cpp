/*
 * Holds the streams to a common set of rules for values, text, ends and positions. BoundedInput
 * runs the same tests on a stringstream, an ifstream and an fstream with equal content, so a
 * change to one kind must keep it in step with the others. The remaining tests cover what differs:
 * growth in memory, the caller's own memory, and files that are missing, patched, full or open
 * both ways.
 */
#include <algorithm>

#include "BIN_FileStream.h"
#include "BIN_Iterator.h"
#include "BIN_MemoryStream.h"
#include "BIN_Stream.h"
#include "BIN_StringStream.h"
#include "GLO_Time.h"
#include "Test_Expect.h"
#include "Test_Files.h"

namespace bin {
namespace {

using test::Hex;

template <class T>
concept Writable = requires(ostream& out, T value) {
    out << value;
};
// The widths of these types depend on the platform, so writing one must not compile, or the byte
// layout would vary.
static_assert(!Writable<std::size_t> && !Writable<wchar_t> && !Writable<void*>);

TEST(Stream, ValuesAreLittleEndian) {
    auto const bytes = Hex("fe ff  fe ff ff ff  01 02 00*6  00 00 80 3f  00*6 f0 3f  01  'abc' 00  80 00  04 03 02 01");
    stringstream out;
    out << std::int16_t{-2} << -2 << 0x0201ULL << 1.0F << 1.0 << true << "abc" << setencoding(1252) << L"€"
        << glo::Time_t(0x01020304);
    EXPECT_EQ(out.bytes(), bytes);

    std::tuple<std::int16_t, std::int32_t, unsigned long long, float, double, bool, std::string, std::wstring,
               glo::Time_t>
        values;
    stringstream in(bytes);
    // Sets the encoding, then reads the tuple's elements from left to right. The wide string needs
    // that encoding.
    std::apply([&](auto&... value) { ((in >> setencoding(1252)) >> ... >> value); }, values);
    EXPECT_TRUE(values == std::tuple(-2, -2, 0x0201U, 1, 1, true, "abc", L"€", glo::Time_t(0x01020304)));
    // Exactly eofbit: the last value used the last byte and no read failed.
    EXPECT_EQ(in.rdstate(), ios::eofbit);
}

TEST(Stream, WideTextNeedsAnEncoding) {
    std::wstring text;
    EXPECT_FAILED_ASSERTION(stringstream() << text);
    EXPECT_FAILED_ASSERTION(stringstream() >> text);
}

// The rules that all streams with an end share.
class BoundedInput : public testing::TestWithParam<std::string> {
protected:
    // The returned reference holds until the next call, which replaces mStream.
    istream& Open(char const* notation) {
        std::wstring const path = mFolder.Write(L"input", Hex(notation));
        if (GetParam() == "string") mStream = std::make_unique<stringstream>(Hex(notation));
        if (GetParam() == "ifstream") mStream = std::make_unique<ifstream>(path);
        if (GetParam() == "fstream") mStream = std::make_unique<fstream>(path, std::ios_base::in);
        return *mStream;
    }

    // Members are destroyed in reverse order, so mStream and its open file go before mFolder.
    test::TempFolder_t mFolder;
    std::unique_ptr<istream> mStream;
};

INSTANTIATE_TEST_SUITE_P(Kinds, BoundedInput, testing::Values("string", "ifstream", "fstream"));

TEST_P(BoundedInput, AReadAcrossTheEndConsumesNothing) {
    istream& in = Open("01 02 03");
    std::uint32_t number = 7;
    EXPECT_FALSE(in >> number);
    EXPECT_EQ(number, 7U);
    in.clear();

    char rest[10] = {};
    // The failed 4-byte read took none of the 3 bytes, so after clear() the first is still next.
    EXPECT_EQ(in.peek(), 1);
    EXPECT_EQ(in.read(rest, sizeof rest).gcount(), 3U);
    EXPECT_EQ(in.rdstate(), ios::eofbit);
    EXPECT_EQ(in.peek(), -1);
    EXPECT_FALSE(in.ignore(1));
}

TEST_P(BoundedInput, SeekingStaysInside) {
    istream& in = Open("01 02 03");
    EXPECT_EQ(in.seekg(1).get(), 2);
    // The read position is 2 here, and the huge count is cut to the 1 byte left.
    EXPECT_EQ(in.ignore(UINT32_MAX).tellg(), 3);
    in.clear();
    EXPECT_FALSE(in.seekg(4));
}

TEST_P(BoundedInput, AStringNeedsItsZero) {
    istream& in = Open("'a'*40000 00 00 'bc'");
    std::string first, second = "x", third = "kept";
    EXPECT_TRUE(in >> first >> second);
    EXPECT_FALSE(in >> third);
    EXPECT_EQ(first, std::string(40000, 'a'));
    // Holds only if second became empty, from the lone zero, and third was left alone when its
    // text had no zero.
    EXPECT_EQ(second + third, "kept");
}

TEST_P(BoundedInput, IteratorsCopyAllAndOnlyTheBytes) {
    for (char const* notation : {"01 02 03", ""}) {
        stringstream copy;
        std::copy(istream_iterator<std::uint8_t>(Open(notation)), {}, ostream_iterator<std::uint8_t>(copy));
        EXPECT_EQ(copy.bytes(), Hex(notation));
    }
}

TEST(StringStream, GrowsWithZerosAndKeepsItsEof) {
    stringstream stream(Hex("01"));
    stream.get();
    stream.seekp(3).put(9);
    // Writing at 3 fills 1 and 2 with zeros. There is more to read now, yet the eofbit from the
    // first get() stays, so the next one fails.
    EXPECT_EQ(stream.bytes(), Hex("01 00 00 09"));
    stream.seekg(0).get();
    EXPECT_TRUE(stream.fail());
}

TEST(MemoryStreams, WorkOnTheCallersBytes) {
    test::Bytes_t memory(4);
    omemstream(memory.data()).seekp(1) << std::uint16_t{0x0201};
    EXPECT_EQ(memory, Hex("00 01 02 00"));

    imemstream in(memory.data());
    EXPECT_EQ(in.ignore(2).get(), 2);
    EXPECT_EQ(in.tellg(), 3);
}

TEST(InputFile, ReportsThroughItsState) {
    test::TempFolder_t const folder;
    ifstream in(folder / L"missing");
    EXPECT_TRUE(in.bad() && !in.isopen() && in.tellg() == -1);
    // tellg() reports a missing file by -1, but RemainingSize() throws.
    EXPECT_THROW(in.RemainingSize(), fil::FileError_t);

    in.open(folder.Write(L"empty", ""));
    EXPECT_EQ(in.rdstate(), ios::eofbit);
    in.open(folder.Write(L"one", "1"));
    EXPECT_FALSE(in.read(nullptr, 0));
}

TEST(OutputFile, PatchesAndExpands) {
    test::TempFolder_t const folder;
    ofstream out(folder / L"file");
    out.fill('a', 300'000).seekp(1).put('b');
    out.expand(3, 0xFF);
    // expand() added its bytes at the end without moving the write position, so this lands at 2,
    // right after the 'b'.
    out.put('c');
    out.close();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(test::ReadBytes(folder / L"file"), Hex("'abc' 'a'*299997 ff*3"));
}

TEST(OutputFile, ClosingDoesNotHideAFullDisk) {
    // Linux's /dev/full refuses writes for lack of space. One byte can wait in a buffer until
    // close(), while a million can fail earlier; both must end in badbit.
    for (std::uint32_t const size : {1, 1'000'000}) {
        ofstream out(L"/dev/full");
        out.fill('a', size);
        out.close();
        EXPECT_TRUE(out.bad()) << size;
        out.open(L"/dev/null");
        // Opening another file forgets the loss.
        EXPECT_TRUE(out.good());
    }
}

TEST(ReadWriteFile, HasAPositionForEachDirection) {
    using std::ios_base;
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"file", "ab");
    EXPECT_TRUE(fstream(path, ios_base::in | ios_base::app).bad());
    // Append mode alone does not move the starting position; only ate does.
    EXPECT_EQ(fstream(path, ios_base::in | ios_base::out | ios_base::app).tellp(), 0);

    fstream file(path, ios_base::in | ios_base::out | ios_base::ate | ios_base::binary);
    file.put('c').put('d');
    // Both positions start at 2, the end of "ab". The writes move only the write position, to 4,
    // so reading goes on at the 'c'.
    EXPECT_EQ(file.get(), 'c');
    file.seekp(-3, ios_base::cur).put('B');
    // The write went from 4 back to 1 and replaced the 'b'. Reading stood at 3, so two back is
    // that same byte.
    EXPECT_EQ(file.seekg(-2, ios_base::cur).get(), 'B');
    file.close();
    EXPECT_EQ(test::ReadText(path), "aBcd");
}

}  // namespace
}  // namespace bin
