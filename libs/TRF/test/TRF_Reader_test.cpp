#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TRF_Reader.h"
#include "TRF_TestSupport.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"

namespace {

using test::Bytes_t;
using test::Hex;
using trftest::Failure;
using trftest::Narrow;
using test::operator+;

// 20-bit coordinates; data at 0x200 of 255 bytes (1-byte table offsets); labels at 0x400; info at 0x300 of 300
// bytes (2-byte info bases); one country of 29 bytes at 73; three map records of 6 bytes at 102.
Bytes_t const cHeader =
    Hex("49 00 'TALDEX TRF' 01 00 00*7 14 07 "
        "00 02 00 00 ff 00 00 00 00 04 00 00 10 00 00 00 00 00 "
        "00 03 00 00 2c 01 00 00 49 00 00 00 1d 00 1d 00 00 00 "
        "66 00 00 00 06 00 12 00 00 00 07 00 00 00");

// Map 7 from 0, the map-0 entry from 100, map 9 from 150.
Bytes_t const cMapTable = Hex("00 00 07 00 00 00 64 00 00 00 00 00 96 00 09 00 00 00");

Bytes_t CountryRecord() {
    test::LsbBitWriter_t out;
    out.Put(0x12 | 0x05 << 8 | 0x3 << 14 | 15 << 18, 24);
    for (std::uint32_t coordinate : {1u, 2u, 3u, 0xFFFFFu}) out.Put(coordinate, 20);
    out.PadToByte();
    for (auto [offset, size] : {std::pair{10, 2}, {20, 5}, {30, 3}}) {
        out.Put(offset, 8);
        out.Put(size, 16);
    }
    out.Put(0x77, 8);
    for (std::uint32_t base : {1u, 2u, 300u}) out.Put(base, 16);
    return out.Bytes();
}

Bytes_t TrafficFile(Bytes_t header = cHeader) {
    header.resize(73, 0);
    return header + CountryRecord() + cMapTable;
}

struct Source_t {
    explicit Source_t(Bytes_t const& bytes) : path(folder.Write(L"FAMILY.TRF", bytes)), traffic(path) {}

    test::TempFolder_t folder;
    std::wstring path;
    mpl::TrafficMessaging_t traffic;
};

TEST(TrfErrors, AssertComposesMessageFileAndLine) {
    trf::Assert_t const error("Out of memory", "libs/TRF/trf_here", 417);
    EXPECT_STREQ(error.what(), "Out of memory\nAt libs/TRF/trf_here:417");
    EXPECT_EQ(error.Line(), 417);
    EXPECT_NO_THROW(trf::RuntimeErrorCheck(true, "x", "y", 1));
    EXPECT_EQ(Failure([] { trf::RuntimeErrorCheck(false, "Failed", "f", 2); }), "Failed");
}

TEST(TrafficMessaging, OpensByPathAndClosesWhatCannotBeTrimmed) {
    ASSERT_EQ(cHeader.size(), 73u);
    ASSERT_EQ(CountryRecord().size(), 29u);
    {
        Source_t source(TrafficFile());
        ASSERT_TRUE(source.traffic.IsOpen());
        EXPECT_EQ(source.traffic.WorkArea().values.country_count, 1);
        EXPECT_EQ(source.traffic.WorkArea().values.second_count, 3);
        source.traffic.Init();
        EXPECT_TRUE(source.traffic.IsOpen());
        EXPECT_EQ(source.traffic.WorkArea().values.country_count, 0);
        EXPECT_EQ(source.traffic.Close(), 0);
        EXPECT_FALSE(source.traffic.IsOpen());
        EXPECT_EQ(source.traffic.Close(), 1);
        source.traffic.Open(source.path);  // Opens again after a close.
        EXPECT_TRUE(source.traffic.IsOpen());
    }
    // A file that is there and is refused is no file without maps, which a trim would keep nothing of: the trim
    // fails, as it does on one that cannot be read.
    Bytes_t cut = TrafficFile();
    cut.resize(cut.size() - 1);  // The map table runs past the end.
    Bytes_t wrongVersion = TrafficFile(), wrongMagic = TrafficFile(), noMagic = TrafficFile();
    wrongVersion[12] = 2;
    wrongMagic[4] ^= 0xFF;
    noMagic[0] = 2;  // The stored header ends before the magic.
    for (Bytes_t const& refused :
         {cut, wrongVersion, wrongMagic, noMagic, Bytes_t(cHeader.begin(), cHeader.begin() + 1),
          Bytes_t(cHeader.begin(), cHeader.begin() + 40)}) {
        Source_t source(refused);
        EXPECT_FALSE(source.traffic.IsOpen()) << refused.size();
        EXPECT_EQ(source.traffic.WorkArea().values.country_count, 0);
        EXPECT_EQ(Failure([&] { trf::Trimmer_t t(source.traffic.WorkArea()); }),
                  "TRF file pointer is NULL in trf::Trimmer_t constructor")
            << refused.size();
    }
    test::TempFolder_t folder;
    mpl::TrafficMessaging_t missing(folder / L"NONE.TRF");
    EXPECT_FALSE(missing.IsOpen());
    mpl::TrafficMessaging_t notAscii(folder.Write(L"\u00e9.TRF", TrafficFile()));
    EXPECT_FALSE(notAscii.IsOpen());
    mpl::TrafficMessaging_t nothing;
    EXPECT_FALSE(nothing.IsOpen());
}

TEST(TrfReader, ReadsTheHeaderUpToItsFirst73Bytes) {
    struct Case_t {
        std::uint8_t length;
        std::uint32_t lastKept;                         // Bytes beyond it read as 0.
    } const cases[] = {{73, 73}, {100, 73}, {60, 60}};  // Shorter than 14, it lacks the magic and is refused.
    for (Case_t const& c : cases) {
        Bytes_t header = cHeader;
        header[0] = c.length;
        Bytes_t file = TrafficFile(header);
        // The shorter headers keep a readable map table: only the copy is cut.
        Source_t source(file);
        trf_pckd_trf_hdr_type copy;
        copy.bytes.fill(0xEE);
        trf::TRF_Reader_t::ReadHeader(source.traffic.WorkArea(), copy);
        for (std::uint32_t i = 0; i < 73; ++i) {
            EXPECT_EQ(copy.bytes[i], i < c.lastKept ? header[i] : 0) << int(c.length) << " at " << i;
        }
    }
    trf_pckd_trf_hdr_type copy;
    copy.bytes = {};
    std::copy(cHeader.begin(), cHeader.end(), copy.bytes.begin());
    EXPECT_EQ(copy.Get(trf::hdr::cInfoSize, 4), 300u);
    EXPECT_EQ(copy.Get(trf::hdr::cMapRecordSize, 2), 6u);
    copy.Set(trf::hdr::cFlags, 4, 0x12345678);
    EXPECT_EQ(copy.bytes[69], 0x78);
    EXPECT_EQ(copy.bytes[72], 0x12);
}

TEST(TrfReader, ReadsCountryRecordsRelativeToTheDataSection) {
    Source_t source(TrafficFile());
    trf_cntry_tbl_rec_type record{};
    trf::TRF_Reader_t::ReadCountryRec(source.traffic.WorkArea(), 0, record);
    EXPECT_EQ(record.head_0_7, 0x12);
    EXPECT_EQ(record.head_8_13, 0x05);
    EXPECT_EQ(record.head_14_17, 0x3);
    EXPECT_EQ(record.head_18_22, 16);
    EXPECT_EQ(record.coordinates[3], 0xFFFFF000u);
    EXPECT_EQ(record.tables[0].offset, 10u);
    EXPECT_EQ(record.tables[1].offset, 20u);
    EXPECT_EQ(record.tables[2].offset, 30u);
    EXPECT_EQ(record.tables[0].count, 5u);
    EXPECT_EQ(record.tables[1].count, 2u);
    EXPECT_EQ(record.tables[2].count, 75u);  // (255 - 30) / 3
    EXPECT_EQ(record.byte, 0x77);
    EXPECT_EQ(record.offsets[2], 300u);
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::ReadCountryRec(source.traffic.WorkArea(), 1, record); }),
              "Failed to get country record from TRF file");
    EXPECT_EQ(CountryRecord()[0], 0x12);  // The head, least significant bit first.
    EXPECT_EQ(CountryRecord()[1], 0xC5);
    EXPECT_EQ(CountryRecord()[2], 0x3C);
}

TEST(TrfReader, MapIdsAndTheInfoBytesOfChosenMaps) {
    Source_t source(TrafficFile());
    TRF_wa_type& wa = source.traffic.WorkArea();
    std::vector<unsigned long> ids;
    trf::TRF_Reader_t::GetMapIdList(wa, ids);
    EXPECT_EQ(ids, (std::vector<unsigned long>{7, 0, 9}));
    struct Case_t {
        std::vector<unsigned long> ids;
        unsigned long bytes;
    } const cases[] = {
        {{}, 50},       // The map-0 entry alone: 100 to 150.
        {{7}, 150},     // 0 to 100, and the map-0 entry.
        {{9}, 200},     // The map-0 entry, and 150 to the end (300).
        {{7, 9}, 300},  // Everything.
        {{8, 8}, 50},   // An id the file lacks.
    };
    for (Case_t const& c : cases) EXPECT_EQ(trf::TRF_Reader_t::GetInfoBytesForMapId(wa, c.ids), c.bytes);

    // No room for an offset; a size beyond a table of three records, which holds none of them.
    for (auto const& [count, size] : {std::pair<std::uint16_t, std::uint16_t>{1, 4}, {0, 0xFF05}}) {
        TRF_wa_type bad = {};
        bad.values.second_count = count;
        bad.values.second_record_size = size;
        bad.values.range45 = 300;
        bad.second_table.resize(std::size_t{4} * count);
        EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::GetMapIdList(bad, ids); }), "Invalid map record size in TRF file");
        EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::GetInfoBytesForMapId(bad, {7}); }),
                  "Invalid map record size in TRF file");
    }
}

TEST(TrfReader, MapTableOffsetsMustAscendWithinTheInfoSection) {
    for (Bytes_t const& table : {Hex("00 00 07 00 00 00 64 00 00 00 00 00 50 00 09 00 00 00"),
                                 Hex("00 00 07 00 00 00 64 00 00 00 00 00 2d 01 09 00 00 00")}) {
        Bytes_t file = TrafficFile();
        std::copy(table.begin(), table.end(), file.end() - 18);
        Source_t damaged(file);
        EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::GetInfoBytesForMapId(damaged.traffic.WorkArea(), {7}); }),
                  "Map table offsets out of order in TRF file");
    }
}

TEST(TrfReader, StringsRecordNumbersAndWidths) {
    Bytes_t const bytes = Hex("'abc' 00 'de' ff 01 00 02");
    mdb_fbitbuf_mem_type memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    mdb_fbitbuf_tag_type reader;
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &memory, &reader), 0);
    std::string text = "x";
    trf::TRF_Reader_t::ReadFileString(&reader, text, 100);
    EXPECT_EQ(text, "xabc");
    text.clear();
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::ReadFileString(&reader, text, 2); }),
              "Can't get character for label from old trf");  // No NUL within the section.

    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 6, 0, mdb_fbitbuf_in_mem_rebuf, &memory, &reader), 0);
    unsigned long value = 0;
    trf::TRF_Reader_t::ReadVariableLengthRecordNum(&reader, 255, value);  // One byte: ff.
    EXPECT_EQ(value, 0x100u);
    trf::TRF_Reader_t::ReadVariableLengthRecordNum(&reader, 256, value);  // Two bytes: 01 00.
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::ReadVariableLengthRecordNum(&reader, 65536, value); }),
              "Failed to read in variable sized index");

    struct Width_t {
        unsigned long n;
        std::uint32_t bits, bytes;
    } const widths[] = {{0, 1, 1},         {1, 1, 1},          {2, 2, 1},          {4, 3, 1},
                        {255, 8, 1},       {256, 9, 2},        {65535, 16, 2},     {65536, 17, 3},
                        {0xFFFFFF, 24, 3}, {0x1000000, 25, 4}, {0xFFFFFFFF, 32, 4}};
    for (Width_t const& w : widths) {
        EXPECT_EQ(trf::TRF_Reader_t::GetRequiredBits(w.n), w.bits) << w.n;
        EXPECT_EQ(trf::TRF_Reader_t::GetRequiredBytes(w.n), w.bytes) << w.n;
    }
    std::uint8_t const field[4] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(trf::ltoh_variable_byte_offset(field, 3), 0x030201u);
    EXPECT_EQ(trf::ltoh_variable_byte_offset(field, 4), 0x04030201u);
    EXPECT_EQ(Failure([&] { trf::ltoh_variable_byte_offset(field, 5); }), "Invalid size for offset");
    EXPECT_EQ(Failure([&] { trf::ltoh_variable_byte_offset(field, 0); }), "Invalid size for offset");
}

}  // namespace
