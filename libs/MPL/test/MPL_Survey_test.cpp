#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_MapDirectory.h"
#include "Test_Expect.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"

namespace mpl {
namespace {

template <class Items>
std::vector<std::uint32_t> Records(Items const& items) {
    std::vector<std::uint32_t> records;
    for (auto const& item : items) records.push_back(item.record);
    return records;
}

TEST(DirectorySurvey, WalksEveryLevelAsTheModelNamesItsChildren) {
    test::MemoryMapsDatabase_t database;
    database.Add(L"FAMILY.MDR", test::WriteIndex(test::SurveyedIndex(true)).bytes);
    MapDirectory_t const d(7, MapsDatabase_t(database), L"FAMILY");
    using R = std::vector<std::uint32_t>;
    EXPECT_EQ(Records(d.FindPlsStates({})), (R{1, 2}));
    EXPECT_EQ(Records(d.FindPlsTownships({1})), (R{1, 2}));
    EXPECT_EQ(Records(d.FindPlsTownships({2})), (R{3}));
    EXPECT_EQ(Records(d.FindPlsTownships({0})), R{});  // No parent: nothing asked of the index.
    EXPECT_EQ(Records(d.FindPlsRanges({1})), (R{1, 2}));
    EXPECT_EQ(Records(d.FindPlsSections({1})), R{});  // An empty child range: not the next parent's children.
    EXPECT_EQ(Records(d.FindPlsSections({2})), (R{1}));
    EXPECT_EQ(Records(d.FindPlsSections({3})), R{});
    EXPECT_EQ(Records(d.FindPlsSections({4})), (R{2}));
    EXPECT_EQ(test::Raised<SearchException_t>([&] { d.FindPlsRanges({9}); }).Message(), L"Error code: 1\nString: 9\n");

    auto const states = d.FindPlsStates({});
    EXPECT_EQ(states.begin()->DisplayName(d), L"Alba, 65 meridian");
    auto const townships = d.FindPlsTownships({1});
    EXPECT_EQ(townships.begin()->Name(d, 0), L"511");
    EXPECT_EQ(townships.begin()->DisplayName(d), L"511\u00BDS ");
    auto const ranges = d.FindPlsRanges({1});
    EXPECT_EQ(ranges.begin()->DisplayName(d), L"341W Alt.");
    auto const sections = d.FindPlsSections({4});
    EXPECT_EQ(sections.begin()->DisplayName(d), L"Section 5");

    test::MemoryMapsDatabase_t plain;
    plain.Add(L"FAMILY.MDR", test::WriteIndex(test::FamilyIndex()).bytes);
    MapDirectory_t const unsurveyed(7, MapsDatabase_t(plain), L"FAMILY");
    EXPECT_EQ(Records(unsurveyed.FindPlsStates({})), R{});
}

TEST(DirectorySurvey, ShowsOddDirectionsAndFractionsAsNothing) {
    MapDirectory_t const d;
    FoundPlsTownship_t township;
    township.township = {2, 4, 12, 0};
    EXPECT_EQ(township.DisplayName(d), L"12 ");
    FoundPlsRange_t range;
    range.range = {0, 0, 0, 3, 0};
    EXPECT_EQ(range.DisplayName(d), L"3E ");
}

}  // namespace
}  // namespace mpl
