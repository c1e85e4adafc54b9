#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrAccel.h"
#include "index/MDB_MdrLocalities.h"

namespace {

using test::IndexModel_t;

// The street a locality record of the model stands for.
test::IxStreet_t const& StreetOf(IndexModel_t const& m, std::uint8_t kind, std::uint32_t n) {
    auto const reference = [&](test::IndexSection_t<test::IxStreet_t> const& section, int shift) {
        return *section.records.at(n - 1).reference >> shift;
    };
    switch (kind) {
        case MDB_LLOC_STREETS: return m.streets.records.at(n - 1);
        case MDB_LLOC_STATES:
            return m.stateLocalities.records.at(n - 1).reference
                       ? m.streets.records.at(reference(m.stateLocalities, 2) - 1)
                       : m.stateLocalities.records.at(n - 1);
        case MDB_LLOC_COUNTRIES: return m.streets.records.at(reference(m.countryLocalities, 2) - 1);
        default: return m.streets.records.at(reference(m.cityLocalities, 1) - 1);
    }
}

std::uint32_t Count(IndexModel_t const& m, std::uint8_t kind) {
    test::IndexSection_t<test::IxStreet_t> const* sections[] = {&m.streets, &m.cityLocalities, &m.stateLocalities,
                                                                &m.countryLocalities};
    return static_cast<std::uint32_t>(sections[kind]->records.size());
}

TEST(MdrLocalities, RecordsRangesAndRunsEqualTheModel) {
    IndexModel_t m = test::FamilyIndex();
    m.cityLocalities.flags |= 0x2;
    m.stateLocalities.flags |= 0x2;
    m.countryLocalities.flags |= 0x2;
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    for (std::uint8_t kind = 0; kind <= 3; ++kind) {
        std::uint32_t const count = Count(m, kind);
        for (std::uint32_t n = 1; n <= count; ++n) {
            MDB_mdr_ustreet_type street{};
            ASSERT_EQ(mdb_mdr_get_lloc_rec(index.wa, &street, n, kind, false, nullptr), 0) << int{kind} << n;
            test::IxStreet_t const& want = StreetOf(m, kind, n);
            EXPECT_EQ(street.map_rnum, want.map) << int{kind} << n;
            EXPECT_EQ(street.lbl_offset, want.labelOffset) << int{kind} << n;
            // The run of equal names around it, by a linear scan.
            std::uint32_t first = n, last = n;
            while (first > 1 && StreetOf(m, kind, first - 1).label == want.label) --first;
            while (last < count && StreetOf(m, kind, last + 1).label == want.label) ++last;
            std::uint32_t runFirst = 0, runCount = 0;
            EXPECT_EQ(mdb_mdr_find_exact_strt_mtch_msb(index.wa, n, kind, &runFirst, &runCount), 0);
            EXPECT_EQ(runFirst, first - 1) << int{kind} << n;
            EXPECT_EQ(runCount, last - first + 1) << int{kind} << n;
        }
        MDB_mdr_ustreet_type street{};
        EXPECT_EQ(mdb_mdr_get_lloc_rec(index.wa, &street, count + 1, kind, false, nullptr), 1);
    }
    MDB_mdr_ustreet_type street{};
    EXPECT_EQ(mdb_mdr_get_lloc_rec(index.wa, &street, 1, 4, false, nullptr), 1);
    std::uint32_t first = 0, count = 0;
    EXPECT_EQ(mdb_mdr_find_exact_strt_mtch_msb(index.wa, 1, 4, &first, &count), 1);

    // The ranges of each city, state and country: the records up to the next region's first, 0-based.
    struct {
        std::uint8_t kind;
        std::uint32_t n;
        int status;
        std::int32_t first, last;
    } const ranges[] = {
        {MDB_LLOC_CITIES, 1, 0, 0, 1},  // Ashford of North in maps 1 and 2; the second record is not primary.
        {MDB_LLOC_CITIES, 3, 0, 2, 2},    {MDB_LLOC_CITIES, 4, 0, 3, 3},
        {MDB_LLOC_CITIES, 5, 0, 4, 4},  // The last city: to the section's end.
        {MDB_LLOC_CITIES, 2, 3, 0, 0},  // Not primary: no localities of its own.
        {MDB_LLOC_STATES, 1, 0, 0, 0},    {MDB_LLOC_STATES, 2, 0, 1, 3},
        {MDB_LLOC_STATES, 3, 3, 0, 0},                                       // South has no streets.
        {MDB_LLOC_COUNTRIES, 1, 0, 0, 2}, {MDB_LLOC_COUNTRIES, 2, 3, 0, 0},  // A spelling that is not the name holder.
        {MDB_LLOC_COUNTRIES, 3, 0, 3, 3}, {5, 1, 0, 0, 3},                   // Any other kind: all the streets.
    };
    for (auto const& r : ranges) {
        std::int32_t a = -7, b = -7;
        EXPECT_EQ(mdb_mdr_get_csc_lloc_range(index.wa, r.n, r.kind, &a, &b), r.status) << int{r.kind} << r.n;
        if (r.status == 0) {
            EXPECT_EQ(a, r.first) << int{r.kind} << r.n;
            EXPECT_EQ(b, r.last) << int{r.kind} << r.n;
        }
    }
}

TEST(MdrLocalities, RunsNeedNameStartBitsAndStopAtTheSectionsEdges) {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags &= ~0x2u;
    {
        test::OpenedIndex_t index(m);
        std::uint32_t first = 9, count = 9;
        EXPECT_EQ(find_exact_strt_mtch_msb(index.wa, 3, &first, &count), 1);
        EXPECT_EQ(first, 2u);
        EXPECT_EQ(count, 0u);
    }
    m.streets.flags |= 0x2;
    m.streets.records[0].labelOffset &= 0x7FFFFF;  // The first record lacks its mark: record 0 is read and fails.
    test::OpenedIndex_t index(m);
    std::uint32_t first = 0, count = 0;
    EXPECT_EQ(find_exact_strt_mtch_msb(index.wa, 2, &first, &count), 1);
    EXPECT_EQ(find_exact_strt_mtch_msb(index.wa, 4, &first, &count), 0);  // The last record ends its run.
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(count, 1u);
}

TEST(MdrLocalities, ASecondRangeCountryEndsAtTheStoredRangeEnd) {
    IndexModel_t m = test::FamilyIndex();
    m.spelledCountries.flags |= 0x200;
    m.spelledCountries.records[2].firstLocality = 0;
    m.spelledCountries.records[2].secondLocality = 2;
    m.rangeEnd = 4;
    test::OpenedIndex_t index(m);
    std::int32_t first = 0, last = 0;
    EXPECT_EQ(set_cntry_lloc_range(index.wa, 3, &first, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
}

// Cities whose streets are picked from their state's localities by per-city blocks of bit-packed entries.
TEST(MdrLocalities, CityBlocksGiveTheirStreetsAmongTheStatesLocalities) {
    IndexModel_t m = test::FamilyIndex();
    m.cities.flags = 0x10 | 0x400 | 0x800 | 0x1000;
    m.cityLocalities.flags = 0x20000 | 0x40000;
    // North's localities are records 2 to 4 of its state localities: entries 0 to 2 take 2 bits.
    m.cityBlocks = {{2, {1, 2}}, {2, {0}}, {1, {0}}, {2, {2, 0, 0}}};
    int const blocks[] = {0, -1, 1, 2, 3};
    for (std::size_t k = 0; k < m.cities.records.size(); ++k) m.cities.records[k].block = blocks[k];
    m.cities.records[1].blockOffset = 1;  // Not primary: the block of city 1.
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    // Each block is one byte; an entry plus the base names a state locality.
    for (std::uint32_t const city : {1u, 2u, 4u, 5u}) {
        MDB_mdr_city_lloc_blk_info_type block{};
        ASSERT_EQ(mdb_mdr_get_city_lloc_blk_info(index.wa, city, &block), 0) << city;
        std::uint32_t const wantBlock = city <= 2 ? 0 : city == 4 ? 2 : 3;
        EXPECT_EQ(block.block_start, wantBlock) << city;
        EXPECT_EQ(block.block_size, 1u) << city;
        std::uint32_t const base = city == 4 ? 1 : 2;
        EXPECT_EQ(block.base, base) << city;
        EXPECT_EQ(block.width, city == 4 ? 1 : 2) << city;
        std::vector<std::uint32_t> const& entries = m.cityBlocks[wantBlock].entries;
        std::size_t real = entries.size();
        while (real > 1 && entries[real - 1] == 0) --real;
        EXPECT_EQ(block.entry_count, city == 4 ? 1u : static_cast<std::uint32_t>(real)) << city;
        for (std::uint32_t e = 1; e <= block.entry_count; ++e) {
            MDB_mdr_ustreet_type street{};
            ASSERT_EQ(mdb_mdr_get_lloc_rec(index.wa, &street, e, MDB_LLOC_CITIES, true, &block), 0);
            auto const& want = m.stateLocalities.records[base + entries[e - 1] - 1];
            EXPECT_EQ(street.map_rnum, want.map) << city << " " << e;
            EXPECT_EQ(street.lbl_offset, want.labelOffset) << city << " " << e;
        }
        MDB_mdr_ustreet_type street{};
        EXPECT_EQ(mdb_mdr_get_lloc_rec(index.wa, &street, block.entry_count + 1, MDB_LLOC_CITIES, true, &block), 1);
    }
    // South has no state localities of its own, and an index without spelled regions has no blocks.
    MDB_mdr_city_lloc_blk_info_type block{};
    EXPECT_EQ(mdb_mdr_get_city_lloc_blk_info(index.wa, 3, &block), 0);
    EXPECT_EQ(block.width, 0);
    EXPECT_EQ(block.entry_count, 0u);
    m.spelledStates.records.clear();
    m.spelledCountries.records.clear();
    test::OpenedIndex_t bare(m);
    EXPECT_EQ(mdb_mdr_get_city_lloc_blk_info(bare.wa, 1, &block), 1);
}

TEST(MdrLocalities, TheStreetLocalityIndexAndItsCompares) {
    IndexModel_t m = test::FamilyIndex();
    m.streetIndex.flags = 2 << 8;
    m.streetIndex.recordSize = 3;
    m.streetIndex.records = {{"HI", 1}, {"LE", 3}, {"QU", 4}};
    m.featureIndex = {1 << 8, {{"I", 1}, {"M", 2}, {"T", 3}}, 2};  // Sparse: a prefix of one byte, no "N" or "O".
    test::OpenedIndex_t index(m);
    MDB_mdr_tbl_type const& features = index.wa->mdr.values.tables[MDB_MDR_FEAT_INDEX];
    ASSERT_EQ(features.count, 3u);
    test::Bytes_t const written(index.written.bytes.begin() + features.offset,
                                index.written.bytes.begin() + features.offset + features.size);
    EXPECT_EQ(written, test::Hex("'I' 01 'M' 02 'T' 03"));
    struct {
        std::uint32_t i;
        int status;
        std::uint32_t first, next;
    } const cases[] = {{0, 0, 1, 3}, {1, 0, 3, 4}, {2, 0, 4, 4}, {3, 1, 0, 0}};
    for (auto const& c : cases) {
        std::uint32_t first = 9, next = 9;
        EXPECT_EQ(mdb_mdr_get_lloc_ndx_lloc_ids(index.wa, c.i, &first, &next), c.status) << c.i;
        EXPECT_EQ(first, c.first) << c.i;
        EXPECT_EQ(next, c.next) << c.i;
    }
    mdb_mdr_lloc_ndx_ctx_type key{index.wa, "LE", 0};
    EXPECT_EQ(lloc_ndx_bscf(&key, 0), 2);
    EXPECT_EQ(lloc_ndx_bscf(&key, 1), 0);
    EXPECT_EQ(lloc_ndx_bscf(&key, 2), 1);
    EXPECT_EQ(lloc_ndx_bscf(&key, 3), 3);
    EXPECT_EQ(key.status, 1);
    char buffer[151];
    mdb_mdr_lloc_ndx_len_ctx_type prefix{index.wa, "Q", 1, buffer, 0};
    EXPECT_EQ(lloc_ndx_len_bscf(&prefix, 2), 0);
    EXPECT_STREQ(buffer, "QU");
    m.streetIndex.flags = 151 << 8;  // A prefix longer than the caller's buffer holds.
    m.streetIndex.recordSize = 153;
    test::OpenedIndex_t longer(m);
    mdb_mdr_lloc_ndx_len_ctx_type cut{longer.wa, "Q", 1, buffer, 0};
    EXPECT_EQ(lloc_ndx_len_bscf(&cut, 0), 3);
    EXPECT_EQ(cut.status, 1);
}

TEST(MdrLocalities, AcceleratorTableNumbersOfEachKind) {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags = (m.streets.flags & ~0x1Cu) | (3 << 2);
    m.cityLocalities.flags |= 5 << 12;
    m.stateLocalities.flags |= 6 << 13;
    m.countryLocalities.flags |= 7 << 18;
    test::OpenedIndex_t index(m);
    EXPECT_EQ(mdb_mdr_get_lloc_acc_tbl_num(index.wa, 0), 3);
    EXPECT_EQ(mdb_mdr_get_lloc_acc_tbl_num(index.wa, 1), 5);
    EXPECT_EQ(mdb_mdr_get_lloc_acc_tbl_num(index.wa, 2), 6);
    EXPECT_EQ(mdb_mdr_get_lloc_acc_tbl_num(index.wa, 3), 7);  // From bits 18 to 20 when 13 to 15 are 0.
    EXPECT_EQ(mdb_mdr_get_lloc_acc_tbl_num(index.wa, 4), 0);
    EXPECT_EQ(mdb_mdr_get_lloc_acc_tbl_num(nullptr, 0), 0);
}

// The second form: one region level, city streets picked from the country localities, accelerators in blocks.
TEST(MdrLocalities, TheSecondFormPicksCityStreetsFromCountryLocalities) {
    IndexModel_t const m = test::Version2Index();
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    struct {
        std::uint32_t city;
        std::vector<std::uint32_t> streets;  // Through the country localities.
    } const cases[] = {{1, {1, 2}}, {2, {1, 2}}, {3, {4}}, {4, {3}}, {5, {1}}};
    for (auto const& c : cases) {
        MDB_mdr_city_lloc_blk_info_type block{};
        ASSERT_EQ(mdb_mdr_get_city_lloc_blk_info(index.wa, c.city, &block), 0) << c.city;
        ASSERT_EQ(block.entry_count, c.streets.size()) << c.city;
        for (std::uint32_t e = 1; e <= block.entry_count; ++e) {
            MDB_mdr_ustreet_type street{};
            ASSERT_EQ(mdb_mdr_get_lloc_rec(index.wa, &street, e, MDB_LLOC_CITIES, true, &block), 0);
            auto const& want = m.streets.records[c.streets[e - 1] - 1];
            EXPECT_EQ(street.map_rnum, want.map) << c.city << " " << e;
            EXPECT_EQ(street.lbl_offset, want.labelOffset) << c.city << " " << e;
        }
    }
    struct {
        std::uint32_t country;
        char const* text;
        std::uint32_t first, count;
    } const searches[] = {
        {1, "QU", 3, 1}, {1, "HI", 1, 3}, {3, "LE", 4, 1}};  // A run before the last entry: to the end.
    for (auto const& s : searches) {
        MDB_mdr_splfnd_tbl_type table{};
        ASSERT_EQ(mdb_mdr_get_splfnd_tbl(index.wa, 1, 4, &table), 0);
        std::uint32_t first = 0, count = 0;
        ASSERT_EQ(mdb_mdr_csc_accel_srch(index.wa, &table, &first, &count, nullptr, s.text, 2, s.country, 10, false),
                  0);
        EXPECT_EQ(first, s.first) << s.text;
        EXPECT_EQ(count, s.count) << s.text;
    }
}

}  // namespace
