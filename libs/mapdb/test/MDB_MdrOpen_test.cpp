/*
 * Builds index headers byte by byte, opens them in memory and checks what opening derives from
 * them: code page, sort ids, record counts, field widths and flags. Header lays down the fixed
 * start, and Put and PutWord then write descriptors or single words over its zeros, so a test
 * spells out just the fields it is about. An opened index reports two results, status for the file
 * and huffman for the label table, and a table that fails to load leaves status at 0. Many cases
 * come in pairs on either side of a limit.
 */
#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "MPB_FileHooks.h"
#include "Test_Bytes.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;

// A header of `length` bytes: the magic, version 1, code page 1250, sort ids 7 and 0x8009, then descriptors whose
// words are their own header offsets, so that each field shows where it was read from.
Bytes_t Header(std::uint16_t length, std::size_t total = 700) {
    Bytes_t bytes(total, 0);
    // The header's own length, low byte first. It is independent of `total`, the bytes really
    // present, so a test can claim a short header in a longer file.
    bytes[0] = static_cast<std::uint8_t>(length);
    bytes[1] = static_cast<std::uint8_t>(length >> 8);
    // Ten letters and a two-byte version fill bytes 2 to 13, which is why a later test spoils the
    // magic at byte 3 and the version at byte 12.
    Bytes_t const magic = Hex("'TALDEX MDR' 01 00");
    std::copy(magic.begin(), magic.end(), bytes.begin() + 2);
    Bytes_t const ids = Hex("e2 04 07 00 09 80");
    std::copy(ids.begin(), ids.end(), bytes.begin() + 21);
    return bytes;
}

// A descriptor of the ordinary form at `at`: offset, size, record size, flags.
void Put(Bytes_t& bytes, std::size_t at, std::uint32_t offset, std::uint32_t size, std::uint16_t recordSize,
         std::uint32_t flags) {
    // Writes 14 bytes, low byte first, so the caller must leave room up to `at` + 13. A descriptor
    // at 29 therefore ends with byte 42.
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(offset >> (8 * k));
    for (int k = 0; k < 4; ++k) bytes[at + 4 + k] = static_cast<std::uint8_t>(size >> (8 * k));
    bytes[at + 8] = static_cast<std::uint8_t>(recordSize);
    bytes[at + 9] = static_cast<std::uint8_t>(recordSize >> 8);
    for (int k = 0; k < 4; ++k) bytes[at + 10 + k] = static_cast<std::uint8_t>(flags >> (8 * k));
}

// Serves the header words that are no ordinary descriptor, such as an offset and size pair without
// a record size.
void PutWord(Bytes_t& bytes, std::size_t at, std::uint32_t word) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(word >> (8 * k));
}

// The maps descriptor fills bytes 29 to 42, so a length of 42 leaves it out and 43 takes it in.
// The cities descriptor at 85 ends with byte 98 and needs 99 in the same way.
TEST(MdrOpen, HeaderGatesReadEachDescriptorOnlyWhenTheLengthPassesItsLastByte) {
    struct {
        std::uint16_t length;
        std::uint16_t codePage, sortId, secondSortId;
        std::uint32_t maps, cities, delimiters, zones;
    } const cases[] = {
        {28, 0, 0, 0, 0, 0, 0, 0},              // No code page, no section.
        {42, 1250, 7, 0x8009, 0, 0, 0, 0},      // The sort ids; the maps descriptor ends at 42.
        {43, 1250, 7, 0x8009, 10, 0, 0, 0},     // The maps only.
        {99, 1250, 7, 0x8009, 10, 5, 0, 0},     // Up to the cities.
        {700, 1250, 7, 0x8009, 10, 5, 0, 0},    // Exactly 700: nothing from 620 on.
        {668, 1250, 7, 0x8009, 10, 5, 620, 3},  // The late descriptors.
        {701, 1250, 7, 0x8009, 10, 5, 620, 3},
    };
    // With 800 bytes the file covers even the longest header of the cases, so the stated length
    // alone decides what is read.
    for (auto const& c : cases) {
        Bytes_t bytes = Header(c.length, 800);
        // A count is the size divided by the record size: 40 / 4 gives 10 maps and 50 / 10 gives 5
        // cities.
        Put(bytes, 29, 700, 40, 4, 0);  // 10 maps.
        Put(bytes, 85, 700, 50, 10, 0x10);
        PutWord(bytes, 620, 620);
        bytes[624 + 4] = 6;  // Address formats: 6 bytes of records of 2.
        bytes[624 + 8] = 2;
        // 9 / 3 gives 3 here and 6 / 2 gives 3 above, so one expected column serves both wide
        // tables.
        bytes[644 + 4] = 9;
        bytes[644 + 8] = 3;
        test::OpenedIndex_t index(bytes);
        ASSERT_EQ(index.status, 0) << c.length;
        auto const& v = index.wa->mdr.values;
        EXPECT_EQ(index.wa->mdr.code_page, c.codePage) << c.length;
        EXPECT_EQ(v.sort_id, c.sortId) << c.length;
        EXPECT_EQ(v.second_sort_id, c.secondSortId) << c.length;
        EXPECT_EQ(v.tables[MDB_MDR_MAPS].count, c.maps) << c.length;
        EXPECT_EQ(v.tables[MDB_MDR_CITIES].count, c.cities) << c.length;
        EXPECT_EQ(v.delims_offset, c.delimiters) << c.length;
        EXPECT_EQ(v.wide_tables[MDB_MDR_CNTRY_ZONES].count, c.zones) << c.length;
        EXPECT_EQ(v.wide_tables[MDB_MDR_ADDR_FORMATS].count, c.zones) << c.length;
    }
}

TEST(MdrOpen, ASectionOfRecordSizeZeroHoldsNoRecords) {
    Bytes_t bytes = Header(246);
    // The size of 50 stays nonzero, so the count of 0 has to come from the record size, by which
    // nothing can be divided.
    Put(bytes, 85, 100, 50, 0, 0);
    Put(bytes, 232, 100, 50, 0, 0);
    test::OpenedIndex_t index(bytes);
    ASSERT_EQ(index.status, 0);
    EXPECT_EQ(index.wa->mdr.values.tables[MDB_MDR_CITIES].count, 0u);
    EXPECT_EQ(index.huffman, 0);  // No table to load.
    MDB_mdr_ucity_type city{};
    EXPECT_EQ(MDB_mdr_get_city(index.wa, &city, 1), 1);
}

TEST(MdrOpen, RefusesAWrongMagicVersionOrMissingFiles) {
    Bytes_t good = Header(43);
    Bytes_t magic = good, version = good;
    magic[3] = 'b';
    version[12] = 2;
    EXPECT_EQ(test::OpenedIndex_t(good).status, 0);
    EXPECT_EQ(test::OpenedIndex_t(magic).status, 1);
    EXPECT_EQ(test::OpenedIndex_t(version).status, 1);
    // The header still claims 43 bytes but the file ends after 30, one byte into the maps
    // descriptor.
    EXPECT_EQ(test::OpenedIndex_t(Bytes_t(good.begin(), good.begin() + 30)).status, 1);  // The maps cut short.
    test::OpenedIndex_t noSort(good, "NOSUCHSORT");
    // The index itself is good here, so a sort that cannot be opened is what fails. The index file
    // must not stay open after that.
    EXPECT_EQ(noSort.status, 1);
    EXPECT_FALSE(MDB_fopen_chk(noSort.wa->mdr.file));

    // An empty database: the name leads to no file at all.
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle{.database = database};
    MDB_mdr_work_area_type wa;
    EXPECT_EQ(MDB_mdr_open(&wa, "FAMILY", nullptr, handle), 1);
}

TEST(MdrOpen, NamesAreCutToTenCharacters) {
    test::MemoryMapsDatabase_t database;
    database.Add(L"ABCDEFGHIJ.MDR", Header(43));
    MDB_user_hndl_type handle{.database = database};
    MDB_mdr_work_area_type wa;
    // Fourteen characters are given and the first ten find the file, so the cut happens before the
    // lookup, and the stored name is the cut one.
    EXPECT_EQ(MDB_mdr_open(&wa, "ABCDEFGHIJKLMN", nullptr, handle), 0);
    EXPECT_STREQ(wa.values.mdr_name, "ABCDEFGHIJ");
    EXPECT_EQ(MDB_mdr_close(&wa), 1);  // No collation file was open.
}

// A map field must hold the highest map number: 255 fits one byte, 256 needs two. A label
// reference has at least 3 bytes and grows to 4 at 0x1000000. The feature width grows between 127
// and 128, not at 256, which leaves one bit of the number's bytes for a mark, and one further byte
// is counted on top: 128 takes 2 + 1 = 3.
TEST(MdrOpen, DerivesTheWidthsOfMapNumbersLabelsAndFeatures) {
    struct {
        std::uint32_t maps, labels, features;
        std::uint8_t mapWidth, labelWidth;
        std::uint16_t featureWidth;
    } const cases[] = {
        {0, 0, 0, 1, 3, 2},
        {255, 0xFFFFFF, 127, 1, 3, 2},
        {256, 0x1000000, 128, 2, 4, 3},
        {65536, 0, 0x7FFFFFFF, 3, 3, 5},
    };
    for (auto const& c : cases) {
        Bytes_t bytes = Header(246);
        // The sizes reach far beyond the 700 bytes of the file. Opening still has to succeed,
        // because it works the widths out from the descriptors without reading the sections.
        Put(bytes, 29, 0, c.maps * 4, 4, 0);
        Put(bytes, 167, 0, c.features, 1, 0);
        PutWord(bytes, 223, 0);
        PutWord(bytes, 227, c.labels);
        test::OpenedIndex_t index(bytes);
        ASSERT_EQ(index.status, 0);
        EXPECT_EQ(index.wa->mdr.values.map_width, c.mapWidth) << c.maps;
        EXPECT_EQ(index.wa->mdr.values.lbl_width, c.labelWidth) << c.labels;
        EXPECT_EQ(index.wa->mdr.values.feat_width, c.featureWidth) << c.features;
    }
    struct {
        std::uint32_t n;
        std::uint8_t bits;
    } const offsets[] = {{0, 0}, {1, 1}, {2, 1}, {256, 8}, {257, 9}};
    // Bits for an offset below n, not for n itself: 256 offsets run from 0 to 255 and need 8 bits,
    // 257 need 9. One offset still takes a bit.
    for (auto const& c : offsets) EXPECT_EQ(mdb_mdr_get_offset_bit_sz(c.n), c.bits) << c.n;
    std::uint8_t width = 0;
    // Here the number itself must fit, so 0x1000000 takes a fourth byte.
    EXPECT_EQ(mdb_mdr_get_rnum_fld_sz(0x1000000, &width), 0);
    EXPECT_EQ(width, 4);
}

TEST(MdrOpen, ClearsTheStreetFlagWhenALocalityHasItsOwnLayout) {
    for (std::uint32_t const localities : {0u, 0x8u, 0x20u, 0x47u}) {
        Bytes_t bytes = Header(620);
        Put(bytes, 113, 0, 0, 0, 0x4001);
        Put(bytes, 300, 0, 0, 0, localities);
        test::OpenedIndex_t index(bytes);
        ASSERT_EQ(index.status, 0);
        // Bits 3 to 5 decide, the ones that give a locality's count of name part bytes. 0x47 has
        // bits around them but none of them, so the street flag 0x4000 stays.
        bool const cleared = (localities & 0x38) != 0;
        EXPECT_EQ(index.wa->mdr.values.tables[MDB_MDR_STREETS].flags, cleared ? 0x1u : 0x4001u) << localities;
    }
}

// The block is a two-byte length and five descriptors of 14 bytes, 72 bytes in all. A limit of 16,
// from the length or from the descriptor's size, leaves room for 2 + 14 bytes and so one
// descriptor. A length of 1 reads the same as 0, and 200 is held back by the size of 72.
TEST(MdrOpen, ReadsTheLandSurveyBlockUpToWhatItsLengthDescriptorAndFileHold) {
    struct {
        std::uint16_t length;
        std::uint32_t size;
        std::uint32_t objectsOffset;  // The fifth descriptor's offset, 0 where it was not read.
        std::uint32_t statesCount;
    } const cases[] = {
        {72, 72, 0x55, 0x11},                                            // All five.
        {16, 72, 0, 0x11},                                               // One descriptor.
        {0, 72, 0x55, 0x11},                                             // Length 0: 80 bytes.
        {1, 72, 0x55, 0x11},  {200, 72, 0x55, 0x11}, {72, 16, 0, 0x11},  // The descriptor's size holds one.
    };
    for (auto const& c : cases) {
        Bytes_t bytes = Header(668, 700);
        Bytes_t block = Hex("00 00") + Bytes_t(80, 0);
        block[0] = static_cast<std::uint8_t>(c.length);
        block[1] = static_cast<std::uint8_t>(c.length >> 8);
        // Distinct offsets, 0x11 to 0x55, show which descriptor a value came from; the fifth one
        // reads 0x55.
        for (int k = 0; k < 5; ++k) block[2 + 14 * k] = static_cast<std::uint8_t>(0x11 * (k + 1));  // Offsets.
        for (int k = 0; k < 5; ++k) block[2 + 14 * k + 4] = 0x11;                                   // Counts.
        // The block is appended right after the 700 header bytes, hence the offset.
        PutWord(bytes, 660, 700);
        PutWord(bytes, 664, c.size);
        test::OpenedIndex_t index(bytes + block);
        ASSERT_EQ(index.status, 0) << c.length;
        auto const& survey = index.wa->mdr.values.survey;
        EXPECT_EQ(survey[MDB_PLS_STATES].offset, 0x11u);
        EXPECT_EQ(survey[MDB_PLS_STATES].count, c.statesCount);
        EXPECT_EQ(survey[MDB_PLS_OBJECTS].offset, c.objectsOffset) << c.length << " " << c.size;
    }
}

TEST(MdrOpen, LoadsTheLabelsHuffmanTableOnlyWhenItFitsItsSection) {
    test::IndexModel_t model = test::FamilyIndex();
    model.labels = test::IndexLabels_t::huffman;
    test::OpenedIndex_t index(model);
    ASSERT_EQ(index.status, 0);
    EXPECT_EQ(index.huffman, 0);
    // A longest code of 0 would mean that nothing was loaded although the load reported success.
    EXPECT_NE(index.wa->huffman.longest, 0);

    Bytes_t bytes = Header(246, 300);
    Put(bytes, 232, 250, 8, 4, 0);  // 2 records of 4 bytes said to be 8 bytes...
    bytes[232 + 4] = 7;             // ...in a section of 7: the count 1 fits, 7 bytes do not hold 2 × 4.
    test::OpenedIndex_t cut(bytes);
    ASSERT_EQ(cut.status, 0);
    EXPECT_EQ(cut.wa->mdr.values.tables[MDB_MDR_HUFFMAN].count, 1u);
    EXPECT_EQ(cut.huffman, 1);               // Four zero bytes are no table.
    // 0x4000 records of 4 bytes are 65536 bytes, while the file ends 4 bytes after the table's
    // start.
    Put(bytes, 232, 296, 4 * 0x4000, 4, 0);  // A table beyond the file.
    EXPECT_EQ(test::OpenedIndex_t(bytes).huffman, 1);
}

}  // namespace
