/*
 * Checks the criteria and search objects by themselves, without an open index. Criteria turn typed
 * text, map sets and regions into plain values, AcceptCriteria carries them into a search, and
 * Current() shows the state the reader would work on. Other tests cover copying that state,
 * walking a result list to its end, naming countries from their own text and testing a point
 * against an area.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "MPL_IndexSearch.h"
#include "MPL_MapDirectory.h"
#include "Test_Expect.h"

namespace {

TEST(IndexCriteria, ConstructorsUpperCaseAndSettersDoNot) {
    mpl::CscFilterInfo_t const region{};
    mpl::CityCriteria_t city(L"k\xF6ln", region, 1252, 1252, {7, 3, 5}, 2, true);
    // The wide text is converted to code page 1252 and upper-cased there, so the byte F6 becomes
    // D6.
    EXPECT_EQ(city.Name(), "K\xD6LN");
    // The maps come out in ascending order although they were given as 7, 3, 5.
    EXPECT_EQ(city.Maps(), (std::vector<std::uint32_t>{3, 5, 7}));
    city.Name(L"bonn");
    EXPECT_EQ(city.Name(), "bonn");
    mpl::AddressCriteria_t const address(L"12a", {.record = 44}, mpl::gcNoRecord, 9, 1252, {});
    // The address text stays as typed, unlike the city and country names, and of the street only
    // its record number is kept.
    EXPECT_EQ(address.text, "12a");
    EXPECT_EQ(address.street, 44u);
    mpl::CountryCriteria_t const country(L"france", 1252, 16, 0);
    EXPECT_EQ(country.name, L"FRANCE");
}

TEST(IndexSearches, AcceptCriteriaCountsTheTextAsTheReaderKeepsIt) {
    MDB_srt_wa_type sort;  // No collation table: one element a byte.
    // The text is cut at 150 bytes: 150 is kept whole, while 151 and 300 both count as 150, which
    // still fits the 8-bit element count.
    struct {
        std::size_t length;
        std::uint8_t elements;
    } const cases[] = {{0, 0}, {12, 12}, {150, 150}, {151, 150}, {300, 150}};
    for (auto const& c : cases) {
        mpl::CityCriteria_t const criteria(std::wstring(c.length, L'A'), {}, 1252, 1252, {}, 3, false);
        mpl::CitySearch_t search;
        search.AcceptCriteria(criteria, sort);
        EXPECT_EQ(search.Current().typed_length, c.elements) << c.length;
        EXPECT_EQ(search.Current().map_filter, nullptr);  // An empty map set names no maps.
        EXPECT_EQ(search.Current().region, 0xFFFFFFFF);
        EXPECT_EQ(search.Current().flags, 3u);
    }
    mpl::CityCriteria_t const streets(L"A", {}, 1252, 1252, {9}, 1, true);
    mpl::CitySearch_t search;
    search.AcceptCriteria(streets, sort);
    // The search type 1 and the streets flag share one field; with the last argument false, as
    // above, the field holds the type alone.
    EXPECT_EQ(search.Current().flags, 1u | MDB_MDR_CITY_WITH_STREETS);
    ASSERT_EQ(search.Current().map_count, 1u);
    EXPECT_EQ(search.Current().map_filter[0], 9u);
}

// The reader's state holds pointers into buffers of the search that owns it. A copy must point at
// its own buffers, or writing "BONN" through the copy would also change the original's "ESSEN".
TEST(IndexSearches, ACopyGoesOnWithBuffersOfItsOwn) {
    mpl::CitySearch_t original;
    std::strcpy(original.Current().text, "ESSEN");
    original.Current().position = 4;
    mpl::CitySearch_t copy(original);
    EXPECT_NE(copy.Current().text, original.Current().text);
    EXPECT_STREQ(copy.Current().text, "ESSEN");
    EXPECT_EQ(copy.Current().state_name, copy.Buffer(1));
    std::strcpy(copy.Current().text, "BONN");
    ++copy.Current().position;
    EXPECT_STREQ(original.Current().text, "ESSEN");
    EXPECT_EQ(original.Current().position, 4u);
    auto const& itself = copy;  // Assigned to itself through another name.
    copy = itself;
    EXPECT_STREQ(copy.Current().text, "BONN");
}

TEST(IndexSearches, AListIsHandedOutUpToItsEnd) {
    mpl::IntersectionSearch_t search;
    search.Results()[0].map_rnum = 5;
    search.Results()[149].map_rnum = 6;
    search.ClearIndex();
    EXPECT_EQ(search.Current().map_rnum, 5u);
    // The list has 150 places, so 149 steps from index 0 reach the last one and one more reaches
    // the end, where reading the current item is an assertion failure.
    for (int i = 0; i < 149; ++i) search.Increment();
    EXPECT_EQ(search.Current().map_rnum, 6u);
    search.Increment();
    EXPECT_TRUE(search.AtEnd());
    EXPECT_FAILED_ASSERTION((void)search.Current());
}

TEST(IndexSearches, CountriesNameThemselves) {
    mpl::MapDirectory_t const closed;
    mpl::FoundCountry_t const name(L"UNITED KINGDOM", 0xFFFFFFFF, false), abbreviation(L"UK", 0xFFFFFFFF, true);
    // Selector 0x800 title-cases a full name but leaves an abbreviation in capitals, so "UK" does
    // not become "Uk".
    EXPECT_EQ(name.Name(closed, 0x800), L"United Kingdom");
    EXPECT_EQ(name.Name(closed, 0), L"UNITED KINGDOM");
    EXPECT_EQ(abbreviation.Name(closed, 0x800), L"UK");
    EXPECT_EQ(name.DisplayName(closed), L"United Kingdom");  // No label, so no other form.
    mpl::CountrySearch_t search;
    EXPECT_EQ(search.type, 3u);
    EXPECT_EQ(search.labelSelector, 0xFFFFFFFF);
    search.AcceptCriteria(mpl::CountryCriteria_t(L"uk", 1252, 128, 1));
    EXPECT_EQ(search.name, L"UK");
    EXPECT_EQ(search.labelSelector, 128u);
    search.current = abbreviation;
    mpl::FoundCountry_t* found = nullptr;
    // With a null pointer a result is allocated, and the caller must delete it. With an existing
    // one, as in the second call, the same object is overwritten, so the secondary mark has to be
    // replaced too.
    search.ProduceResult(found);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsSecondary());
    mpl::FoundCountry_t* const same = found;
    search.current = name;
    search.ProduceResult(found);
    EXPECT_EQ(found, same);
    EXPECT_FALSE(found->IsSecondary());
    delete found;
}

TEST(MapAreas, AnAreaHoldsWhatItsShapeEncloses) {
    mpl::Area_t area;
    area.area.shape = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    // The bounding box matches the square of side 1000. The point at 500, 500 lies inside both,
    // and the one with 1500 lies outside both.
    area.area.values.bbox = {1000, 1000, 0, 0};
    EXPECT_TRUE(area.Contains(geo::Position_t(geo::Semicircle_t(500), geo::Semicircle_t(500))));
    EXPECT_FALSE(area.Contains(geo::Position_t(geo::Semicircle_t(1500), geo::Semicircle_t(500))));
}

}  // namespace
