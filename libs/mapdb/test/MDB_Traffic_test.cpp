/*
 * Checks the reader of traffic files against files built byte by byte. CountryRecord packs one
 * country record, TrafficFile joins header, records and second table, and Traffic_t stores the
 * bytes in a folder of its own and opens them from there. The tests read the records back, move
 * the data size across the limits of the offset widths, spoil single bytes, and finally run
 * through many damaged files looking only at relations that must hold for whatever was accepted. A
 * record's table counts are not stored: they follow from where the next table starts.
 */
#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Test_Allocations.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"
#include "traffic/MDB_Traffic.h"

namespace {

using test::Bytes_t;
using test::Hex;

struct Country_t {
    std::uint32_t head;
    std::uint32_t coordinates[4];
    std::uint32_t tables[3][2];  // offset, record size
    std::uint32_t byte;
    std::uint32_t offsets[3];
};

// Packs the fields from the lowest bit up. With 20-bit coordinates and 1-byte offsets, 24 + 4 × 20
// bits make 13 bytes, the tables 3 × 3, the single byte 1 and the last offsets 3: 26 in all. A
// larger size is filled with zeros, but a smaller one would cut the record off.
Bytes_t CountryRecord(Country_t const& c, int coordinateBits, int offsetBytes, int lastBytes, std::size_t size) {
    test::LsbBitWriter_t out;
    out.Put(c.head, 24);
    for (std::uint32_t coordinate : c.coordinates) out.Put(coordinate, coordinateBits);
    // The tables start on a whole byte, which matters for coordinate widths that do not end on
    // one.
    out.PadToByte();
    for (auto const& table : c.tables) {
        out.Put(table[0], 8 * offsetBytes);
        out.Put(table[1], 16);
    }
    out.Put(c.byte, 8);
    for (std::uint32_t offset : c.offsets) out.Put(offset, 8 * lastBytes);
    Bytes_t bytes = out.Bytes();
    bytes.resize(size, 0);
    return bytes;
}

// A header of 73 bytes: 20-bit coordinates, data at 0x100 of 255 bytes (1-byte offsets), a range of 16 for the
// last offsets, two countries of 26 bytes at 73, and a second table of two 2-byte records behind them.
Bytes_t const cHeader =
    Hex("49 00 'TALDEX TRF' 01 00 00*7 "
        "14 07 00 01 00 00 ff 00 00 00 00*4 00*4 00 00 00*4 10 00 00 00 "
        "49 00 00 00 1a 00 34 00 00 00 7d 00 00 00 02 00 04 00 00 00 00*4");

Country_t const cFirst = {
    0x12 | (0x05 << 8) | (0x3 << 14) | (0x04 << 18), {1, 2, 3, 0xFFFFF}, {{10, 2}, {20, 5}, {30, 3}}, 0x77, {1, 2, 3}};
Country_t const cSecond = {0, {0, 0, 0, 0}, {{40, 2}, {50, 1}, {60, 5}}, 0, {4, 5, 6}};

Bytes_t TrafficFile(Bytes_t header = cHeader) {
    Bytes_t bytes = std::move(header);
    // The records have to start at byte 73 whatever length the given header has.
    bytes.resize(73, 0);
    for (Country_t const& country : {cFirst, cSecond}) {
        Bytes_t const record = CountryRecord(country, 20, 1, 1, 26);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    Bytes_t const second = Hex("aa bb cc dd");
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

struct Traffic_t {
    explicit Traffic_t(Bytes_t const& bytes) {
        folder.Write(L"FAMILY.TRF", bytes);
        handle.base_path = folder.Path() + L"/";
    }
    // Opening is left to the test, so that a refused file can be examined through the returned
    // status.
    int Open() { return TRF_open(&wa, "FAMILY.TRF", handle); }

    test::TempFolder_t folder;
    MDB_user_hndl_type handle;
    TRF_wa_type wa;
};

TEST(Traffic, ReadsTheHeaderAndCountryRecords) {
    ASSERT_EQ(cHeader.size(), 73u);
    Bytes_t longer = cHeader;
    longer[0] = 100;  // A header of 100 bytes is read as 73.
    for (Bytes_t const& header : {cHeader, longer}) {
        Traffic_t traffic(TrafficFile(header));
        ASSERT_EQ(traffic.Open(), 0);
        EXPECT_EQ(traffic.wa.values.country_count, 2);
        EXPECT_EQ(traffic.wa.values.coordinate_bits, 20);
        EXPECT_EQ(traffic.wa.second_table, Hex("aa bb cc dd"));
        trf_cntry_tbl_rec_type record{};
        record.index = 0;
        ASSERT_EQ(trf_get_cntry_rec(&traffic.wa, &record), 0);
        EXPECT_EQ(record.head_0_7, 0x12);
        EXPECT_EQ(record.head_8_13, 0x05);
        EXPECT_EQ(record.head_14_17, 0x3);
        EXPECT_EQ(record.head_18_22, 0x05);
        EXPECT_EQ(record.coordinates[0], 4096u);  // 1 in the top 20 bits
        EXPECT_EQ(record.coordinates[3], 0xFFFFF000u);
        EXPECT_EQ(record.tables[0].offset, 0x100u + 10);
        // The span to the next table divided by the record size: (20 - 10) / 2 = 5, and (30 - 20)
        // / 5 = 2 for the second table.
        EXPECT_EQ(record.tables[0].count, 5u);
        EXPECT_EQ(record.tables[1].count, 2u);
        // The next country starts at 40, so (40 - 30) / 3 gives 3, with the remainder dropped.
        EXPECT_EQ(record.tables[2].count, 3u);  // up to the next country's first table
        EXPECT_EQ(record.byte, 0x77);
        EXPECT_EQ(record.offsets[2], 3u);
        record.index = 1;
        ASSERT_EQ(trf_get_cntry_rec(&traffic.wa, &record), 0);
        EXPECT_EQ(record.tables[2].count, 39u);  // the last country's reaches the data size: (255 − 60) / 5
        // Index 2 is one past the last country and gives 3, which is distinct from the 1 of a
        // damaged record.
        record.index = 2;
        EXPECT_EQ(trf_get_cntry_rec(&traffic.wa, &record), 3);
        EXPECT_EQ(TRF_close(&traffic.wa), 0);
        // The first close leaves nothing to close, so a repeated one reports 1.
        EXPECT_EQ(TRF_close(&traffic.wa), 1);
    }
}

TEST(Traffic, OffsetWidthsFollowTheirRanges) {
    struct {
        // Each pair of neighbours straddles a limit: 255 still fits offsets of one byte, 256 needs
        // two.
        std::uint32_t dataSize;
        int width;
    } const cases[] = {{255, 1}, {256, 2}, {65535, 2}, {65536, 3}, {(1u << 24) - 1, 3}, {1u << 24, 4}};
    for (auto const& c : cases) {
        Bytes_t header = cHeader;
        // The data size is written lowest byte first, in four bytes.
        for (int i = 0; i < 4; ++i) header[27 + i] = static_cast<std::uint8_t>(c.dataSize >> (8 * i));
        header[53] = 40;  // room for the widest record
        header[55] = 40;  // one country
        header[59] = 73 + 40;
        Bytes_t bytes = header;
        Bytes_t const record = CountryRecord(cFirst, 20, c.width, 1, 40);
        bytes.insert(bytes.end(), record.begin(), record.end());
        // Four bytes for the second table, which the header still announces; without them the open
        // would be refused.
        bytes.resize(bytes.size() + 4, 0);
        Traffic_t traffic(bytes);
        ASSERT_EQ(traffic.Open(), 0);
        trf_cntry_tbl_rec_type read{};
        ASSERT_EQ(trf_get_cntry_rec(&traffic.wa, &read), 0) << c.dataSize;
        EXPECT_EQ(read.tables[1].offset, 0x100u + 20) << c.dataSize;
        // The only country is also the last, so its third table runs to the end of the data: for
        // 255 bytes, (255 - 30) / 3 = 75.
        EXPECT_EQ(read.tables[2].count, (c.dataSize - 30) / 3) << c.dataSize;
    }
}

TEST(Traffic, RefusesBadHeadersAndRecords) {
    // The expected record status counts only where open is 0. A bad coordinate width passes the
    // open and is refused when a record is read.
    struct {
        std::size_t at;
        std::uint8_t byte;
        int open, record;
        char const* why;
    } const cases[] = {
        {2, 'X', 1, 3, "magic"},
        {12, 2, 1, 3, "version"},
        {21, 0, 0, 1, "coordinate width 0"},
        {21, 33, 0, 1, "coordinate width 33"},
        {66, 1, 1, 3, "a second table beyond the file"},
        {63, 0, 0, 0, "no second table"},
    };
    for (auto const& c : cases) {
        Bytes_t bytes = TrafficFile();
        bytes[c.at] = c.byte;
        Traffic_t traffic(bytes);
        EXPECT_EQ(traffic.Open(), c.open) << c.why;
        trf_cntry_tbl_rec_type record{};
        if (c.open == 0) {
            EXPECT_EQ(trf_get_cntry_rec(&traffic.wa, &record), c.record) << c.why;
        }
        if (c.at == 63) {
            EXPECT_TRUE(traffic.wa.second_table.empty());
        }
        // Closing is needed after a refused open as well, and succeeds.
        EXPECT_EQ(TRF_close(&traffic.wa), 0) << "a failed open leaves the file open: " << c.why;
    }
    Country_t descending = cFirst;
    // The second table now starts at 5, before the first at 10. The span between them would be
    // negative, so the record is refused instead of yielding a huge count.
    descending.tables[1][0] = 5;
    Bytes_t bytes = cHeader;
    Bytes_t const record = CountryRecord(descending, 20, 1, 1, 26);
    bytes.insert(bytes.end(), record.begin(), record.end());
    // Brings the file to its full length of 129 bytes, with a second country of zeros, so that the
    // open succeeds and only the record fails.
    bytes.resize(73 + 52 + 4, 0);
    Traffic_t traffic(bytes);
    ASSERT_EQ(traffic.Open(), 0);
    trf_cntry_tbl_rec_type read{};
    EXPECT_EQ(trf_get_cntry_rec(&traffic.wa, &read), 1);
    Traffic_t missing(bytes);
    EXPECT_EQ(TRF_open(&missing.wa, "NONE.TRF", missing.handle), 1);
}

TEST(Traffic, DamagedFilesFailSafely) {
    using testing::AnyOf;
    test::TempFolder_t folder;
    MDB_user_hndl_type handle;
    handle.base_path = folder.Path() + L"/";
    test::ForEachDamagedWithin(TrafficFile(), 200, test::cFileReadBuffer, [&](Bytes_t const& bytes) {
        {
            // The scope ends before the open, so this object covers the writing of the file and
            // not the reading under test.
            test::Unwatched_t const writing;
            folder.Write(L"T.TRF", bytes);
        }
        TRF_wa_type wa;
        int const open = TRF_open(&wa, "T.TRF", handle);
        EXPECT_THAT(open, AnyOf(0, 1));
        if (open == 0) {
            auto const& v = wa.values;
            // What was accepted must agree with itself: the loaded table has the size its count
            // and record size announce, and lies within the file.
            EXPECT_EQ(wa.second_table.size(), std::size_t{v.second_count} * v.second_record_size);
            if (!wa.second_table.empty()) {
                EXPECT_LE(v.second_offset + wa.second_table.size(), bytes.size());
            }
            // The first countries, and one past the last where there are few.
            for (std::uint32_t index = 0; index <= std::min<std::uint32_t>(v.country_count, 4); ++index) {
                trf_cntry_tbl_rec_type record{};
                record.index = static_cast<std::uint16_t>(index);
                int const status = trf_get_cntry_rec(&wa, &record);
                if (index >= v.country_count) {
                    EXPECT_EQ(status, 3);
                    continue;
                }
                EXPECT_THAT(status, AnyOf(0, 1));
                if (status != 0) continue;
                // Each table ends where the next begins; the last country's third ends with the data.
                auto const end = [](trf_cntry_tbl_rec_type::table_type const& t) {
                    // Computed in 64 bits, since a damaged offset and count could wrap around in
                    // 32 and make a bad end look small.
                    return std::uint64_t{t.offset} + std::uint64_t{t.count} * t.record_size;
                };
                auto const& t = record.tables;
                EXPECT_LE(end(t[0]), t[1].offset);
                EXPECT_LE(end(t[1]), t[2].offset);
                // For the other countries the third table is bounded by the next country's first
                // table, which this record does not hold.
                if (index + 1 == v.country_count) {
                    EXPECT_LE(end(t[2]), std::uint64_t{v.data_offset} + v.data_size);
                }
            }
        }
        // Runs for refused files too, as those can still be open.
        TRF_close(&wa);
    });
}

}  // namespace
