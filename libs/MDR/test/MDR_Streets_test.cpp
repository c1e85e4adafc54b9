#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using test::Bytes_t;
using test::Hex;

// 2100 streets, alternately of maps 1 and 2, with an index entry at every hundredth and an interval of 1024.
test::IndexModel_t ManyStreets() {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.streets.records.clear();
    for (std::uint32_t n = 1; n <= 2100; ++n) {
        model.streets.records.push_back(
            {.map = 2 - n % 2, .labelOffset = 0x800000 | n, .label = "S" + std::to_string(n)});
    }
    model.streetIndex.flags = 2 << 8 | 1;
    model.streetIndex.recordSize = 4;
    model.streetIndex.records.clear();
    for (std::uint32_t n = 1; n <= 2100; n += 100) {
        model.streetIndex.records.push_back({std::string{'K', static_cast<char>('a' + n / 100)}, n});
    }
    return model;
}

TEST(TrimmerStreetIndex, AnEntryOnceNineTenthsOfAnIntervalOfKeptStreetsHavePassed) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(ManyStreets());
    ASSERT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    trimmer.Lists().streetRnums.emplace();
    trimmer.fetch_rnums(*trimmer.Lists().streetRnums, mdr::Rnums_t::streets, 0);
    ASSERT_EQ(trimmer.Lists().streetRnums->size(), 1050u);
    trimmer.OpenOutput(folder / L"index");
    EXPECT_EQ(trimmer.pack_addr_lloc_ndx(), 8u);
    trimmer.CloseOutput();
    // After the entry of street 1901, 950 kept streets lie behind: the first entry, then 1901 as kept street 951.
    EXPECT_EQ(test::ReadBytes(folder / L"index"), Hex("'Ka' 01 00 'Kt' b7 03"));
    EXPECT_EQ(trimmer.NewHeader().U16(135), 4);
    EXPECT_EQ(trimmer.NewHeader().U32(131), 8u);
}

TEST(TrimmerStreetIndex, FewKeptStreetsOrNoIndexWriteNothing) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());  // Four streets.
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100, 0x200});
    trimmer.OpenOutput(folder / L"index");
    if (trimmer.OldHeader().U32(131) != 0) {
        EXPECT_GT(Failure([&] { trimmer.pack_addr_lloc_ndx(); }), 0);  // The kept streets are missing.
        trimmer.Lists().streetRnums.emplace();
        trimmer.fetch_rnums(*trimmer.Lists().streetRnums, mdr::Rnums_t::streets, 0);
    }
    EXPECT_EQ(trimmer.pack_addr_lloc_ndx(), 0u);
    trimmer.CloseOutput();
    EXPECT_EQ(test::ReadBytes(folder / L"index"), Bytes_t{});
}

}  // namespace

namespace {

struct Table_t {
    Bytes_t bytes;
    std::uint32_t flags = 0;
    std::uint16_t recordSize = 0;
    std::vector<std::uint32_t> regionAccCounts;
    std::vector<mdr::Trimmer_t::pckd_acc_tbl_t> accelerators;
};

// One street table of the maps `ids` as the trimmer packs it, after `prepare` has set the lists.
template <typename Prepare_t>
Table_t PackStreets(test::IndexModel_t const& model, std::vector<std::uint32_t> const& ids, mdr::Rnums_t kind,
                    std::size_t descriptor, Prepare_t&& prepare) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(model);
    EXPECT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize(ids);
    trimmer.OpenOutput(folder / L"out");
    mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
    lists.regionAccCounts.emplace();
    lists.streetRnums.emplace();
    lists.cityLlocRnums.emplace();
    lists.stateLlocRnums.emplace();
    lists.cntryLlocRnums.emplace();
    prepare(lists);
    Table_t table;
    std::uint32_t const size = trimmer.pack_addr_lloc_tbl(kind);
    EXPECT_EQ(size, trimmer.NewHeader().U32(descriptor + 4));
    trimmer.CloseOutput();
    table.bytes = test::ReadBytes(folder / L"out");
    table.flags = trimmer.NewHeader().U32(descriptor + 10);
    table.recordSize = trimmer.NewHeader().U16(descriptor + 8);
    table.regionAccCounts = *lists.regionAccCounts;
    table.accelerators = trimmer.AccelTables();
    return table;
}

void NoLists(mdr::Trimmer_t::Lists_t&) {}

// Streets without body flags: three of one body "High", with the suffixes " St", " Rd" and " Ave".
test::IndexModel_t PlainStreets() {
    test::IndexModel_t model = mdrtest::TrimmableIndex();
    model.streets.flags = 0x1 | 0x2 | 0x20;
    model.streets.records = {
        {.map = 1, .labelOffset = 0x21, .label = "High\x1fSt"},
        {.map = 2, .labelOffset = 0x22, .label = "High\x1fRd"},
        {.map = 1,
         .labelOffset = 0x23,
         .label = "High\x1f"
                  "Ave"},
        {.map = 3, .labelOffset = 0x24, .label = "Quay"},
    };
    return model;
}

TEST(TrimmerStreets, NamesAreNumberedIntoBodyFlags) {
    Table_t const t = PackStreets(PlainStreets(), {0x100, 0x200}, mdr::Rnums_t::streets, 113, NoLists);
    // One (empty) prefix and three suffixes: 1 + 2 + 1 bits in one byte. Body flags: first mark, prefix, suffix << 2.
    EXPECT_EQ(t.bytes, Hex("01 210080 00 09  02 220080 00 04  01 230080 00 00"));
    EXPECT_EQ(t.recordSize, 6);
    EXPECT_EQ(t.flags, 0x23u | 0x4 | 1 << 6 | 1 << 9);
    ASSERT_EQ(t.accelerators.size(), 1u);
    EXPECT_EQ(t.accelerators[0].kind, 255);
    EXPECT_EQ(t.accelerators[0].entries.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(t.accelerators[0].entries[0].key.data())), "High");
    EXPECT_EQ(t.regionAccCounts, std::vector<std::uint32_t>{1});
}

TEST(TrimmerStreets, CarriedBodyFlagsAreKept) {
    // High St (parts 0x43: prefix 1, suffix 1 over 5 prefix bits) and Quay of map 1.
    Table_t const t = PackStreets(mdrtest::TrimmableIndex(), {0x100}, mdr::Rnums_t::streets, 113, NoLists);
    EXPECT_EQ(t.bytes, Hex("01 210080 00 4300  01 230080 00 0100"));
    EXPECT_EQ(t.recordSize, 7);
    EXPECT_EQ(t.flags & 0x3FFF, 0x23u | 0x4 | 2 << 6 | 5 << 9);
    ASSERT_EQ(t.accelerators.size(), 1u);
    EXPECT_EQ(t.accelerators[0].entries.size(), 2u);
    EXPECT_EQ(t.accelerators[0].entries[1].record, 2u);
}

TEST(TrimmerStreets, LocalitiesAreGroupedByRegion) {
    // State localities 2, 3 (High St of maps 1 and 2) in one region, 4 (Quay) in the next.
    Table_t const state = PackStreets(mdrtest::TrimmableIndex(), {0x100, 0x200}, mdr::Rnums_t::stateLocalities, 300,
                                      [](mdr::Trimmer_t::Lists_t& lists) {
                                          lists.firstLlocRnums = {2, 4};
                                      });
    EXPECT_EQ(state.bytes, Hex("01 210080 00 15  02 210000 00 2a  01 230080 00 01"));
    EXPECT_EQ(state.recordSize, 6);
    EXPECT_EQ(state.flags, 0x1u | 0x2 | 0x4 | 1 << 3 | 3 << 6 | 1 << 13);
    EXPECT_EQ(state.regionAccCounts, (std::vector<std::uint32_t>{1, 1}));
    // City localities that name streets 1, 4 and 1 of map 1 are written as full street records.
    Table_t const city = PackStreets(mdrtest::TrimmableIndex(), {0x100}, mdr::Rnums_t::cityLocalities, 286,
                                     [](mdr::Trimmer_t::Lists_t& lists) {
                                         lists.firstLlocRnums = {1, 5};
                                     });
    EXPECT_EQ(city.bytes, Hex("01 210080 00 4300  01 230080 00 0100  01 210080 00 4300"));
    EXPECT_EQ(city.recordSize, 7);
    EXPECT_EQ(city.flags, 0x2u | 0x4 | 2 << 3 | 5 << 6);
    EXPECT_TRUE(city.accelerators.empty());
}

TEST(TrimmerStreets, UnusableSourcesAndMissingListsFail) {
    test::IndexModel_t noLabels = mdrtest::TrimmableIndex();
    noLabels.streets.flags &= ~0x1u;
    test::IndexModel_t cityIntoRegions = mdrtest::TrimmableIndex();
    cityIntoRegions.cityLocalities.flags = 0x20000;
    auto const lists = [](mdr::Trimmer_t::Lists_t& l) { l.firstLlocRnums = {1}; };
    EXPECT_GT(Failure([&] { PackStreets(noLabels, {0x100}, mdr::Rnums_t::streets, 113, NoLists); }), 0);
    EXPECT_GT(Failure([&] { PackStreets(cityIntoRegions, {0x100}, mdr::Rnums_t::cityLocalities, 286, lists); }), 0);
    EXPECT_GT(Failure([&] {
                  PackStreets(mdrtest::TrimmableIndex(), {0x100}, mdr::Rnums_t::streets, 113,
                              [](mdr::Trimmer_t::Lists_t& l) { l.streetRnums.reset(); });
              }),
              0);
    EXPECT_GT(
        Failure([&] { PackStreets(mdrtest::TrimmableIndex(), {0x100}, mdr::Rnums_t::stateLocalities, 300, NoLists); }),
        0);  // No region starts.
    EXPECT_GT(Failure([&] { PackStreets(mdrtest::TrimmableIndex(), {0x100}, mdr::Rnums_t::features, 113, NoLists); }),
              0);
}

}  // namespace
