/*
 * Runs the traffic writer and record packers on small inputs and compares the output with bytes
 * worked out by hand, so a wrong width, order or byte order shows up. The file tests write into a
 * temporary folder, close the writer and only then read the result back. Expected refusals go
 * through Failure(), which turns a raised assertion into its message. NewHeader() supplies the
 * field widths that the country and map records are packed with, so changing its sizes changes the
 * expected bytes and offsets.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TRF_Reader.h"
#include "TRF_Records.h"
#include "TRF_TestSupport.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Writer.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"

// The fixtures of TRF_Records_test.cpp, written independently of the library.
namespace {

using test::Bytes_t;
using test::Hex;
using trftest::Failure;
using trftest::Narrow;

// Binary mode and stream-buffer iterators keep every byte, including zeros and whitespace. A file
// that can't be opened gives an empty result, which the caller's comparison then catches.
Bytes_t ReadAll(std::wstring const& path) {
    std::ifstream in(Narrow(path), std::ios::binary);
    return Bytes_t(std::istreambuf_iterator<char>(in), {});
}

// A copy of the header with its label offset at 0 and the given sizes, so that the output starts the label section.
trf_pckd_trf_hdr_type NewHeader(std::uint32_t labelSize, std::uint32_t flags) {
    trf_pckd_trf_hdr_type header;
    header.Set(trf::hdr::cLinkIdBits, 1, 7);
    // Four bounds of 20 bits make the 80 bits, or 10 bytes, that precede the tables in a country
    // record.
    header.Set(trf::hdr::cCoordinateBits, 1, 20);
    header.Set(trf::hdr::cLabelSize, 4, labelSize);
    header.Set(trf::hdr::cDataSize, 4, 13);
    header.Set(trf::hdr::cInfoOffset, 4, 0x200);
    header.Set(trf::hdr::cInfoSize, 4, 0x100);
    header.Set(trf::hdr::cFlags, 4, flags);
    return header;
}

TEST(TrfWriter, WritesBytesStringsAndMapRecords) {
    test::TempFolder_t folder;
    EXPECT_EQ(Failure([&] { trf::TRF_Writer_t writer(Narrow(folder / L"missing/OUT.TRF")); }),
              "Failed to open new TRF file in TRF_Writer_t constructor");
    std::wstring const path = folder / L"OUT.TRF";
    {
        trf::TRF_Writer_t writer(Narrow(path));
        writer.WriteString("");
        writer.WriteString("ab");
        // The empty string takes just its terminator and "ab" takes 3 bytes: 1 + 3 = 4.
        EXPECT_EQ(writer.GetCurrentSize(), 4u);
        writer.WriteMapLocationRecord(0x01020304, 0xFF, 1);  // 5 bytes below 256.
        writer.WriteMapLocationRecord(7, 0x1234, 2);
        // 0x100 needs nine bits, so one byte can't hold it. The final comparison also shows that
        // the refused record leaves no bytes behind.
        EXPECT_EQ(Failure([&] { writer.WriteMapLocationRecord(7, 0x100, 1); }),
                  "Map table offset does not fit its field");
        std::uint8_t const patch = 0xEE;
        // Overwrites the byte at position 1, the "a" of "ab", without moving the end: the file
        // stays at 4 + 5 + 6 = 15 bytes.
        writer.WriteBytes(1, &patch, 1);
        writer.Close();
    }
    EXPECT_EQ(ReadAll(path), Hex("00 ee 62 00 ff 04 03 02 01 34 12 07 00 00 00"));
    // A device that takes nothing: the failure shows at the close.
    std::ifstream full("/dev/full");
    // Skips this part on systems that have no such device.
    if (full.good()) {
        trf::TRF_Writer_t writer("/dev/full");
        writer.WriteString("abc");
        EXPECT_EQ(Failure([&] { writer.Close(); }), "Failed to write to output file");
    }
}

TEST(TrfWriter, PacksCountryRecordsInTheHeadersWidths) {
    trf_cntry_tbl_rec_type country{};
    country.head_0_7 = 0x21;
    country.head_18_22 = 12;
    // Each table starts where the previous one ends: 0 + 6 = 6, 6 + 4 = 10, and 10 + 3 = 13, the
    // header's data size.
    country.tables[0] = {0, 6, 1};
    country.tables[1] = {6, 4, 1};
    country.tables[2] = {10, 3, 1};
    country.byte = 0x04;
    country.offsets = {0, 0x40, 0x80};
    test::TempFolder_t folder;
    std::wstring const path = folder / L"C.TRF";
    trf_pckd_trf_hdr_type header = NewHeader(16, 0x0F);
    {
        trf::TRF_Writer_t writer(Narrow(path));
        // 3 bytes of head, 10 of bounds, three tables of 3 bytes, 1 single byte and three 2-byte
        // offsets: 3 + 10 + 9 + 1 + 6 = 29.
        EXPECT_EQ(writer.WriteCountryRecord(country, header), 29u);
        header.Set(trf::hdr::cDataSize, 4, 0x100);  // Now 2-byte table offsets: 3 bytes more.
        EXPECT_EQ(writer.WriteCountryRecord(country, header), 32u);
        writer.Close();
    }
    Bytes_t const bytes = ReadAll(path);
    // Stops here on a wrong length, as the slices below would otherwise run past the end. 29 + 32
    // = 61.
    ASSERT_EQ(bytes.size(), 61u);
    // 0x21, code parts 0, width 12 - 1 in bits 18-22; then 80 bits of zero bounds.
    EXPECT_EQ(Bytes_t(bytes.begin(), bytes.begin() + 3), Hex("21 00 2c"));
    EXPECT_EQ(Bytes_t(bytes.begin() + 13, bytes.begin() + 29), Hex("00 06 00 06 04 00 0a 03 00 04 00 00 40 00 80 00"));
    EXPECT_EQ(Bytes_t(bytes.begin() + 29 + 13, bytes.begin() + 29 + 22), Hex("00 00 06 00 06 00 04 00 0a"));
}

TEST(TrfWriter, MapInfoSizesAtAndAbove16Bytes) {
    struct Case_t {
        std::uint32_t boundBits;
        std::uint32_t size;
        Bytes_t flagBytes;
    } const cases[] = {
        {8, 7, Hex("c7 31")},       // 51 bits: 7 bytes, 6 in bits 11-14.
        {27, 16, Hex("87 7e 00")},  // 7 + 2 + 8 + 108 + 2 = 127 bits: 16, written as 15 and a 0 byte.
        {30, 18, Hex("47 7f 02")},  // 139 bits: 18 bytes.
    };
    for (Case_t const& c : cases) {
        trf::InfoTableRecord_t info;
        info.flags = 0x02;
        // The width is stored less one, from bit 6 up. For 8 bits: 1 + 6 + (7 << 6) = 0x1C7, and
        // the size code 6 << 11 makes it 0x31C7, written low byte first as c7 31.
        info.mapInfoFlags = static_cast<std::uint16_t>(1 | 3 << 1 | (c.boundBits - 1) << 6);
        info.mapInfos.resize(2);
        info.mapInfos[1].newMapIndex = 1;
        std::vector<std::uint8_t> bytes;
        trf::BitBuffer_t out(bytes);
        info.Write(out, 0x1000, NewHeader(16, 0x0F), 0, 0, 0, 2, false);
        EXPECT_EQ(info.recordLoc, 0x1000);
        EXPECT_EQ(info.mapInfos[0].GetMapInfoSize(info.mapInfoFlags, NewHeader(16, 0x0F), 2), c.size);
        // One leading byte, the flag bytes, then two records of equal size. For 30 bits that is 1
        // + 3 + 2 * 18 = 40.
        ASSERT_EQ(bytes.size(), 1 + c.flagBytes.size() + 2 * c.size) << c.boundBits;
        EXPECT_EQ(Bytes_t(bytes.begin() + 1, bytes.begin() + 1 + c.flagBytes.size()), c.flagBytes);
        // The second record: last bit, then map index 1.
        EXPECT_EQ(bytes[1 + c.flagBytes.size() + c.size] & 7, 1 | 1 << 1);
    }
}

}  // namespace
