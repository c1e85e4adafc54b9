/*
 * Checks how a traffic file is opened, refused and read, using small files built in memory from a
 * header, a country record and a map table. TrafficFile joins these parts, Source_t writes them to
 * a temporary folder and opens the result, and the tests hand the opened work area to the static
 * reader calls. The expected numbers follow from the offsets and sizes in the header bytes, so
 * builders and expectations have to change together. Some tests fill a work area by hand instead,
 * to reach record sizes and starts without a file. Refusals are compared by their message text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TRF_Reader.h"
#include "TRF_Records.h"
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

// Packs 29 bytes, least significant bit first: a 24-bit head, four 20-bit coordinates, three table
// entries of 3 bytes, one byte and three 2-byte bases, which is 3 + 10 + 9 + 1 + 6.
Bytes_t CountryRecord() {
    test::LsbBitWriter_t out;
    // The field at bit 18 is stored one lower than it is read: 15 here comes back as 16.
    out.Put(0x12 | 0x05 << 8 | 0x3 << 14 | 15 << 18, 24);
    for (std::uint32_t coordinate : {1u, 2u, 3u, 0xFFFFFu}) out.Put(coordinate, 20);
    out.PadToByte();
    // An entry holds an offset into the data section and a record size, not a count. The reader
    // has to work the count out from where the next table starts.
    for (auto [offset, size] : {std::pair{10, 2}, {20, 5}, {30, 3}}) {
        out.Put(offset, 8);
        out.Put(size, 16);
    }
    out.Put(0x77, 8);
    // 300 needs both bytes, so a base read in one byte would show up as 44.
    for (std::uint32_t base : {1u, 2u, 300u}) out.Put(base, 16);
    return out.Bytes();
}

// Lays the parts end to end, so that the country record falls at 73 and the map table at 102 as
// the header says. The resize holds the header at 73 bytes whatever is passed in. The result has
// 120 bytes and stops short of the data, info and label sections, yet it opens, which is enough
// for tests of the header and the two tables.
Bytes_t TrafficFile(Bytes_t header = cHeader) {
    header.resize(73, 0);
    return header + CountryRecord() + cMapTable;
}

// Members are built in declaration order: the folder writes the file, path keeps its name for
// opening it again, and traffic opens it. Destruction runs the other way, so the reader goes
// before the folder.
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
    // Failure gives back the message alone, without the file and line that what() adds.
    EXPECT_EQ(Failure([] { trf::RuntimeErrorCheck(false, "Failed", "f", 2); }), "Failed");
}

TEST(TrafficMessaging, OpensByPathAndClosesWhatCannotBeTrimmed) {
    // The header names 73 and 102 as fixed numbers, so a part of another length would shift what
    // follows it away from its offset.
    ASSERT_EQ(cHeader.size(), 73u);
    ASSERT_EQ(CountryRecord().size(), 29u);
    {
        Source_t source(TrafficFile());
        ASSERT_TRUE(source.traffic.IsOpen());
        EXPECT_EQ(source.traffic.WorkArea().values.country_count, 1);
        EXPECT_EQ(source.traffic.WorkArea().values.second_count, 3);
        // Init clears the values but leaves the file open. That is why the first Close still has
        // something to close and returns 0, while the second returns 1.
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
    // The magic takes bytes 2 to 11, so byte 12 is the first one after it, and byte 4, changed
    // next, lies inside it.
    wrongVersion[12] = 2;
    wrongMagic[4] ^= 0xFF;
    noMagic[0] = 2;  // The stored header ends before the magic.
    // The last two cases end after 1 and 40 bytes, both within the header itself.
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
    // The bytes are those of a file that opens under a plain name; the non-ASCII letter in the
    // path is enough to have it refused.
    mpl::TrafficMessaging_t notAscii(folder.Write(L"\u00e9.TRF", TrafficFile()));
    EXPECT_FALSE(notAscii.IsOpen());
    mpl::TrafficMessaging_t nothing;
    EXPECT_FALSE(nothing.IsOpen());
}

// The header's first byte is its stored length. A length of 100 still yields 73 bytes, and a
// length of 60 turns bytes 60 to 72 into 0. Bytes 63, 65 and 69 prove the latter, because the file
// holds 6, 0x12 and 7 there.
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
        // Starting from 0xEE shows up a byte that ReadHeader leaves untouched, which a zeroed copy
        // would hide.
        copy.bytes.fill(0xEE);
        trf::TRF_Reader_t::ReadHeader(source.traffic.WorkArea(), copy);
        for (std::uint32_t i = 0; i < 73; ++i) {
            EXPECT_EQ(copy.bytes[i], i < c.lastKept ? header[i] : 0) << int(c.length) << " at " << i;
        }
    }
    trf_pckd_trf_hdr_type copy;
    copy.bytes = {};
    std::copy(cHeader.begin(), cHeader.end(), copy.bytes.begin());
    // The bytes 2c 01 00 00, lowest first, are 0x12C or 300. Get and Set take the field's offset
    // and its width in bytes.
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
    // A 20-bit coordinate is moved up by 12 bits to fill 32, so 0xFFFFF becomes 0xFFFFF000.
    EXPECT_EQ(record.coordinates[3], 0xFFFFF000u);
    EXPECT_EQ(record.tables[0].offset, 10u);
    EXPECT_EQ(record.tables[1].offset, 20u);
    EXPECT_EQ(record.tables[2].offset, 30u);
    // The count is the distance to the next table divided by the record size: (20 - 10) / 2 is 5,
    // and (30 - 20) / 5 is 2. The third table has no successor and runs to the end of the data
    // section.
    EXPECT_EQ(record.tables[0].count, 5u);
    EXPECT_EQ(record.tables[1].count, 2u);
    EXPECT_EQ(record.tables[2].count, 75u);  // (255 - 30) / 3
    EXPECT_EQ(record.byte, 0x77);
    EXPECT_EQ(record.offsets[2], 300u);
    // The file has one country, so index 1 is the first one outside the table.
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::ReadCountryRec(source.traffic.WorkArea(), 1, record); }),
              "Failed to get country record from TRF file");
    EXPECT_EQ(CountryRecord()[0], 0x12);  // The head, least significant bit first.
    // The head is 0x12 | 0x500 | 0xC000 | 0x3C0000, or 0x3CC512, and is stored from its low byte
    // up.
    EXPECT_EQ(CountryRecord()[1], 0xC5);
    EXPECT_EQ(CountryRecord()[2], 0x3C);
}

TEST(TrfReader, MapIdsAndTheInfoBytesOfChosenMaps) {
    Source_t source(TrafficFile());
    TRF_wa_type& wa = source.traffic.WorkArea();
    std::vector<unsigned long> ids;
    trf::TRF_Reader_t::GetMapIdList(wa, ids);
    // The list keeps the file's order and includes map 0, so an id's place in it is the index of
    // its map record.
    EXPECT_EQ(ids, (std::vector<unsigned long>{7, 0, 9}));
    struct Case_t {
        std::vector<unsigned long> ids;
        // A map's info runs from its own start to the next record's start, or to the end of the
        // section for the last record. The map-0 part is counted whatever is asked for, and an
        // unknown id adds nothing, even when given twice.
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
        // A record ends in a 4-byte map id, so a size of 4 leaves 0 bytes for the offset. Both
        // calls have to refuse such a size with the same message.
        bad.values.second_record_size = size;
        bad.values.range45 = 300;
        bad.second_table.resize(std::size_t{4} * count);
        EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::GetMapIdList(bad, ids); }), "Invalid map record size in TRF file");
        EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::GetInfoBytesForMapId(bad, {7}); }),
                  "Invalid map record size in TRF file");
    }
}

TEST(TrfReader, MapTableOffsetsMustAscendWithinTheInfoSection) {
    // The third start is 0x50 in the first table, below the second start of 100, and 0x12D in the
    // second table, one past the section's 300 bytes. The call asks for map 7, whose own range of
    // 0 to 100 is in order, so the check has to reach beyond the maps asked for.
    for (Bytes_t const& table : {Hex("00 00 07 00 00 00 64 00 00 00 00 00 50 00 09 00 00 00"),
                                 Hex("00 00 07 00 00 00 64 00 00 00 00 00 2d 01 09 00 00 00")}) {
        Bytes_t file = TrafficFile();
        // The map table is the last part of the file: three records of 6 bytes.
        std::copy(table.begin(), table.end(), file.end() - 18);
        Source_t damaged(file);
        EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::GetInfoBytesForMapId(damaged.traffic.WorkArea(), {7}); }),
                  "Map table offsets out of order in TRF file");
    }
}

// FindMapIndex turns a position in the file into the index of the map record whose range holds it.
TEST(TrfReader, MapTableStartsAreReadInTheRecordSizeLessTheMapId) {
    // Records of 8 bytes: a 4-byte start, then the map id, though an info section of 200 bytes needs only one byte.
    TRF_wa_type wa = {};
    wa.values.second_count = 3;
    wa.values.second_record_size = 8;
    wa.values.range45 = 200;
    wa.values.value41 = 1000;  // The info section's offset.
    struct Case_t {
        Bytes_t table;
        // A position in the file, not in the section: 1120 less 1000 is 120, between the starts
        // 100 and 150, so index 1. Likewise 1160 gives 160, past the last start, so index 2.
        std::uint64_t key;
        std::uint32_t index;  // Or a failure.
        // Null marks a case that has to succeed.
        char const* failure;
    } const cases[] = {
        {Hex("00*4 07 00*3  64 00*3 08 00*3  96 00*3 09 00*3"), 1120, 1, nullptr},
        {Hex("00*4 07 00*3  64 00*3 08 00*3  96 00*3 09 00*3"), 1160, 2, nullptr},
        // The third start is 0x01000096, beyond the info section: cut to its low byte it would be 150.
        {Hex("00*4 07 00*3  64 00*3 08 00*3  96 00 00 01 09 00*3"), 1160, 0,
         "Map table offset beyond the info section in TRF file"},
    };
    for (Case_t const& c : cases) {
        wa.second_table = c.table;
        if (c.failure) {
            EXPECT_EQ(Failure([&] { (void)trf::TRF_Reader_t::FindMapIndex(wa, c.key); }), c.failure) << c.key;
        } else {
            EXPECT_EQ(trf::TRF_Reader_t::FindMapIndex(wa, c.key), c.index) << c.key;
        }
    }
}

// A file that fuzzing found: its third map-table start (16,187,392) lies far beyond its info section of 332 bytes,
// where a start read in too few bytes put a location's map info on the wrong map.
TEST(TrfReader, AFoundFileWhoseMapTableStartPassesTheInfoSectionIsRefused) {
    Source_t source(
        Hex("49 00 'TALDEX TRF' 01 00*8 08 08 95 00 00 00 57 00 00 00 38 02 00 00 05 00*5 ec 00 00 00 4c 01 00 00 49"
            " 00 00 00 17 00 2e 00 00 00 77 00 00 00 08 00 1e 00 00 00 03 00 00 00 74 02 74 f1 82 03 c3 00 0b 00 21 03"
            " 00 27 03 00*8 b3 04 5c d4 eb ed e1 2d 0a 00 4b 03 00 51 03 00 01 00*6 55 00*5 55 00 65 00 00 00 a4 00 66"
            " 00 00 00 f7 00 67 00 00 00 4c 01 68 00 00 00 e8 03 55 23 25 9c a9 ef 03 25 00 e9 03 00*7 72 03 ea 03 f7"
            " 73 45 8f 3c d1 ef d1 0c d0 07 00 d1 07 03 b8 0b 07 b9 0b 19 e8 03 81 00 64 10 'X5Kp' e9 03 d9 00 96 2d"
            " 4f 45 83 75 ea 03 27 01 8a 12 9a 4c 84 ca d0 07 2c d1 07 30 b8 0b 35 b9 0b 45 01 00*6 28 4c 2f bb 03"
            " 'l<nf' 11 30 b3 c6 80 c7 22 00 02 03 8d 4e 8e 48 76 14 48 25 1a aa 4f 2f 87 60 e7 02 02 00 21 00 2e 02"
            " 61 00 9b 08 01 01 14 ba 1c 9d c9 00 69 88 fe c5 e4 92 af 00 22 03 2b 0f d2 12 f7 24 79 2e b6 ed f1 d7 1e"
            " 02 00 0f 00 00 00 02 82 7f 02 dc 65 12 8e 94 78 5d db 52 9f dd 25 49 41 03 ff d2 01 53 8b 4d f7 a3 99 24"
            " d2 29 62 b5 a0 8b 7f 46 10 77 00 0f 00 00 02 02 0a 6d fc 47 3a 28 22 e5 c9 92 81 c4 8f ce 8b 02 e3 01 00"
            " 51 60 00 01 cf 10 d7 f0 50 6c 02 0f 00 00 2e 24 02 36 7e 06 e4 29 b8 44 94 5e 18 9e 24 89 eb ae 1d c7 06"
            " 0f df b3 0b 28 54 00 97 98 0c 82 bb bd 6e 68 00 00 00 55 00 65 00 00 00 a4 00 66 00 00 00 f7 00 67 00 00"
            " 00 4c 01 68 00 00 00 e8 03 55 23 25 9c a9 ef 03 25 00 e9 03 a4 83 37 05 0f 00 00 05 23 1e 7f 04 7a 23 ce"
            " d9 6e a2 e5 47 b3 a6 7d a1 8c bf 82 fd a1 b9 4f 3b 73 06 13 b1 d9 1f 27 f1 26 c5 3f b5 c6 e2 a1 79 df ac"
            " 23 1b 0f 00 00 6b 08 90 75 a4 43 ca ce ec 'f#JzVG' c2 fa 94 52 87 8d a2 39 e7 54 92 bb 49 9c 32 eb 7b a3"
            " 5c 'Ring' 00"));
    TRF_wa_type& wa = source.traffic.WorkArea();
    std::vector<unsigned long> ids;
    trf::TRF_Reader_t::GetMapIdList(wa, ids);
    // Stays empty until a record is refused, which also ends the inner loop. The final check
    // therefore needs the refusal to have happened.
    std::string failure;
    for (unsigned short c = 0; c < wa.values.country_count; ++c) {
        trf_cntry_tbl_rec_type country{};
        trf::TRF_Reader_t::ReadCountryRec(wa, c, country);
        for (unsigned long i = 0; i < country.tables[0].count && failure.empty(); ++i) {
            failure = Failure([&] {
                trf::LabelSet_t labels;
                trf::LocationRecord_t location;
                location.Init(wa, country, i);
                trf::InfoTableRecord_t info;
                info.Init(wa, country, location, labels);
                // Map infos that are read before the refusal are checked too: none may lead to id
                // 103.
                for (auto const& map : info.mapInfos) EXPECT_NE(ids.at(map.mapIndex), 103U);
            });
        }
    }
    EXPECT_EQ(failure, "Map table offset beyond the info section in TRF file");
}

TEST(TrfReader, StringsRecordNumbersAndWidths) {
    Bytes_t const bytes = Hex("'abc' 00 'de' ff 01 00 02");
    mdb_fbitbuf_mem_type memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    mdb_fbitbuf_tag_type reader;
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &memory, &reader), 0);
    std::string text = "x";
    // Appends to the text it is given and consumes the NUL, so the next read starts at 'd'.
    trf::TRF_Reader_t::ReadFileString(&reader, text, 100);
    EXPECT_EQ(text, "xabc");
    text.clear();
    // 'd' and 'e' use up the limit of 2 before the reader meets a NUL.
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::ReadFileString(&reader, text, 2); }),
              "Can't get character for label from old trf");  // No NUL within the section.

    // Starts afresh at byte 6, the ff, whatever the failed read has consumed.
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 6, 0, mdb_fbitbuf_in_mem_rebuf, &memory, &reader), 0);
    unsigned long value = 0;
    // The second argument sets the width, one byte for 255 and two for 256, and the result is the
    // stored number plus one: ff gives 256, and 01 00 gives 2.
    trf::TRF_Reader_t::ReadVariableLengthRecordNum(&reader, 255, value);  // One byte: ff.
    EXPECT_EQ(value, 0x100u);
    trf::TRF_Reader_t::ReadVariableLengthRecordNum(&reader, 256, value);  // Two bytes: 01 00.
    EXPECT_EQ(value, 2u);
    // 65536 calls for three bytes, and one, the 02, is left.
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::ReadVariableLengthRecordNum(&reader, 65536, value); }),
              "Failed to read in variable sized index");

    // The width is that of n itself, not of n different values, so 4 takes 3 bits; 0 still takes
    // one. Bytes are the bits divided by 8 and rounded up: 256 has 9 bits and takes 2 bytes.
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
    // Widths of 0 and 5 lie just outside what a 32-bit offset can be stored in.
    EXPECT_EQ(Failure([&] { trf::ltoh_variable_byte_offset(field, 5); }), "Invalid size for offset");
    EXPECT_EQ(Failure([&] { trf::ltoh_variable_byte_offset(field, 0); }), "Invalid size for offset");
}

}  // namespace
