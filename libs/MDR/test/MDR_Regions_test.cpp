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
