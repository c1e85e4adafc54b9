#include <vector>

#include <gtest/gtest.h>

#include "MDR_TestSupport.h"

namespace {

using mdrtest::Failure;
using List_t = std::vector<std::uint32_t>;

TEST(TrimmerRegionLists, SpelledRegionsAreKeptWhenTheirRunHoldsAKeptRegion) {
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    ASSERT_EQ(index.status, 0);
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
    EXPECT_EQ(trimmer.fill_state_rnum_list(), 1);  // The lists are missing.
    EXPECT_TRUE(trimmer.have_map(1));
    EXPECT_FALSE(trimmer.have_map(2));
    lists.firstLlocRnums.emplace();
    lists.firstLlocRnums2.emplace();
    lists.stateRnums.emplace();
    lists.stateRnums2.emplace();
    // States by name of maps 3, 1, 2, 2; spelled runs [1, 2), [2, 4), [4, 5).
    ASSERT_EQ(trimmer.fill_state_rnum_list(), 0);
    EXPECT_EQ(*lists.stateRnums, List_t{2});
    EXPECT_EQ(*lists.stateRnums2, List_t{2});
    EXPECT_EQ(*lists.firstLlocRnums, List_t{2});
    // Countries by name of maps 1, 2, 3; spelled runs [1, 1), [1, 3), [3, 4). The kept spelling "Albe" is not its
    // country's name holder and so has no first country locality.
    lists.firstLlocRnums->clear();
    EXPECT_EQ(trimmer.fill_cntry_rnum_list(), 1);
    lists.cntryRnums.emplace();
    lists.cntryRnums2.emplace();
    ASSERT_EQ(trimmer.fill_cntry_rnum_list(), 0);
    EXPECT_EQ(*lists.cntryRnums, List_t{1});
    EXPECT_EQ(*lists.cntryRnums2, List_t{2});
    EXPECT_EQ(*lists.firstLlocRnums, List_t{0});
    EXPECT_EQ(*lists.firstLlocRnums2, List_t{0});
}

TEST(TrimmerRegionLists, FeatureCitiesAreLookedUpWithoutInserting) {
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100});
    EXPECT_LT(Failure([&] { trimmer.get_feat_city_rnum(1); }), 0);
    EXPECT_TRUE(trimmer.CityRnumMap().empty());
}

}  // namespace

namespace {

TEST(TrimmerRegionLists, CityAndStateListsFollowTheKeptRegions) {
    test::TempFolder_t folder;
    test::OpenedIndex_t index(mdrtest::TrimmableIndex());
    mdr::Trimmer_t trimmer(*index.wa);
    trimmer.EstimateSize({0x100, 0x200});
    mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
    trimmer.NewHeader().Set32(89, 300);  // 300 new cities of one byte: entries of two bytes.
    trimmer.NewHeader().Set16(93, 1);
    lists.cntryCityRnums = {0x20, 0x10};
    lists.cntryFirstCityMap = {{0x10, 1}, {0x20, 0x102}, {0x10, 3}, {0x30, 9}};
    lists.statePairs = {{0x10, 0x40}};
    lists.stateFirstCityMap = {{{0x10, 0x40}, 2}, {{0x10, 0x41}, 5}};
    lists.stateRnums2 = {1, 2, 3};
    lists.cntryStateMap = {{0x10, 3}, {0x20, 1}, {0x10, 2}};
    trimmer.OpenOutput(folder / L"out");
    EXPECT_EQ(trimmer.pack_cntry_city_tbl(), 6u);
    EXPECT_EQ(trimmer.pack_state_city_tbl(), 2u);
    EXPECT_EQ(trimmer.pack_cntry_state_tbl(), 3u);
    trimmer.CloseOutput();
    EXPECT_EQ(test::ReadBytes(folder / L"out"), test::Hex("0201 0100 0300  0200  01 03 02"));
    mdr::Header_t const& h = trimmer.NewHeader();
    EXPECT_EQ(h.U16(364), 2);
    EXPECT_EQ(h.U16(392), 2);
    EXPECT_EQ(h.U16(378), 1);
    EXPECT_EQ(h.U32(388), 2u);
    EXPECT_EQ(h.U32(408) & 0x4, 0x4u);
    EXPECT_EQ(h.U32(422) & 0xC, 0xCu);
    lists.statePairs.reset();
    EXPECT_GT(Failure([&] { trimmer.pack_state_city_tbl(); }), 0);
}

}  // namespace

namespace {

// The spelled states of maps 1 and 2 over three kept state localities, with the accelerator entries of two regions.
TEST(TrimmerRegionLists, SpelledStatesShareALocalityOnlyWithTheirSuccessor) {
    struct {
        char const* name;
        std::uint32_t southLocality;
        std::vector<std::uint32_t> accelerators;
        char const* bytes;  // Empty: the packer fails.
    } const cases[] = {
        // North begins the localities and the accelerator; South has none.
        {"own localities", 0, {3, 2}, "01 01 00 01  03 00 00 00"},
        // South starts where North does: North gives up its locality and its accelerator position.
        {"a shared locality", 2, {3, 2}, "01 00 00 00  03 01 00 01"},
        // A region total of 2^24 does not fit the accelerator field.
        {"accelerators beyond 24 bits", 0, {0x1000000, 1}, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder_t folder;
        test::IndexModel_t model = mdrtest::TrimmableIndex();
        model.spelledStates.records[2].firstLocality = c.southLocality;
        test::OpenedIndex_t index(model);
        mdr::Trimmer_t trimmer(*index.wa);
        trimmer.EstimateSize({0x100, 0x200});
        mdr::Trimmer_t::Lists_t& lists = trimmer.Lists();
        lists.firstLlocRnums.emplace();
        lists.stateRnums.emplace();
        lists.stateRnums2.emplace();
        ASSERT_EQ(trimmer.fill_state_rnum_list(), 0);
        lists.stateLlocRnums = {2, 3, 4};
        lists.stateFirstCityMap.emplace();
        lists.statePairs.emplace();
        lists.cntryStateMap.emplace();
        lists.regionAccCounts = c.accelerators;
        trimmer.OpenOutput(folder / L"out");
        std::uint32_t byName = 0, spelled = 0;
        int const failure = Failure([&] { trimmer.pack_state_alpha_tbls(byName, spelled); });
        trimmer.CloseOutput();
        if (*c.bytes == 0) {
            EXPECT_GT(failure, 0);
            continue;
        }
        ASSERT_EQ(failure, 0);
        test::Bytes_t const out = test::ReadBytes(folder / L"out");
        EXPECT_EQ(test::Bytes_t(out.begin() + byName, out.end()), test::Hex(c.bytes));
        EXPECT_EQ(spelled, 8u);
        EXPECT_EQ(trimmer.NewHeader().U16(406), 4);
        EXPECT_EQ(lists.cntryStateMap->size(), 2u);
    }
}

}  // namespace
