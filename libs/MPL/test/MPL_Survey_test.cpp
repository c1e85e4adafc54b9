/*
 * Walks the land survey levels of a map directory: states, townships, ranges, sections and finally
 * the areas on a map. Each search takes the record number of a parent, and its results supply the
 * parents for the next level down. The first tests use an index in memory and compare record
 * numbers and display names. The last one installs an index together with a matching map, because
 * areas are found by comparing a designation with the polygons of the map itself.
 */
#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_Installed.h"
#include "MPL_MapDirectory.h"
#include "Test_Expect.h"
#include "Test_IndexWriter.h"
#include "Test_MapsDatabase.h"

namespace mpl {
namespace {

// Keeps the order of iteration, so the comparisons below check the order of the results as well as
// their number.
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
    // The argument is the parent's record number, and children are numbered through across
    // parents: state 1 has townships 1 and 2, so the first child of state 2 is township 3, not 1.
    EXPECT_EQ(Records(d.FindPlsTownships({1})), (R{1, 2}));
    EXPECT_EQ(Records(d.FindPlsTownships({2})), (R{3}));
    EXPECT_EQ(Records(d.FindPlsTownships({0})), R{});  // No parent: nothing asked of the index.
    EXPECT_EQ(Records(d.FindPlsRanges({1})), (R{1, 2}));
    EXPECT_EQ(Records(d.FindPlsSections({1})), R{});  // An empty child range: not the next parent's children.
    EXPECT_EQ(Records(d.FindPlsSections({2})), (R{1}));
    EXPECT_EQ(Records(d.FindPlsSections({3})), R{});
    EXPECT_EQ(Records(d.FindPlsSections({4})), (R{2}));
    // Unlike parent 0, a parent number the index does not have is an error, and the message
    // carries that number.
    EXPECT_EQ(test::Raised<SearchException_t>([&] { d.FindPlsRanges({9}); }).Message(), L"Error code: 1\nString: 9\n");

    auto const states = d.FindPlsStates({});
    EXPECT_EQ(states.begin()->DisplayName(d), L"Alba, 65 meridian");
    auto const townships = d.FindPlsTownships({1});
    // Name gives the bare number; DisplayName adds the fraction, the direction and a space, which
    // stays even when nothing follows it.
    EXPECT_EQ(townships.begin()->Name(d, 0), L"511");
    EXPECT_EQ(townships.begin()->DisplayName(d), L"511\u00BDS ");
    auto const ranges = d.FindPlsRanges({1});
    EXPECT_EQ(ranges.begin()->DisplayName(d), L"341W Alt.");
    auto const sections = d.FindPlsSections({4});
    EXPECT_EQ(sections.begin()->DisplayName(d), L"Section 5");

    // An index without survey data gives an empty walk at the top level and raises nothing.
    test::MemoryMapsDatabase_t plain;
    plain.Add(L"FAMILY.MDR", test::WriteIndex(test::FamilyIndex()).bytes);
    MapDirectory_t const unsurveyed(7, MapsDatabase_t(plain), L"FAMILY");
    EXPECT_EQ(Records(unsurveyed.FindPlsStates({})), R{});
}

TEST(DirectorySurvey, ShowsOddDirectionsAndFractionsAsNothing) {
    // The directory is never opened: these names have to come from the found records alone.
    MapDirectory_t const d;
    FoundPlsTownship_t township;
    township.township = {2, 4, 12, 0};
    // The 2 and the 4 leave no trace in the name; only the number and the trailing space remain.
    EXPECT_EQ(township.DisplayName(d), L"12 ");
    FoundPlsRange_t range;
    range.range = {0, 0, 0, 3, 0};
    EXPECT_EQ(range.DisplayName(d), L"3E ");
}

// Survey polygons of the west map (type 0x93, subtype 9) with their designations, over a square of the map each.
test::ExtendedFeature_t SurveyPolygon(test::LandSurvey_t const& survey, std::int32_t at) {
    test::ExtendedFeature_t polygon;
    polygon.type = 0x93;
    polygon.subtype = 9;
    // `at` serves as both latitude and longitude, so the squares lie along a diagonal. With this
    // side, starts at 0x10000, 0x30000 and 0x50000 units leave a gap of one side between
    // neighbours, and the first corner tells which polygon was found.
    std::int32_t const side = 0x10000 * test::cUnit;
    polygon.points = {{at, at}, {at + side, at}, {at + side, at + side}, {at, at + side}};
    polygon.classBlock = test::ClassBlock_t{0x13, 1, test::LandSurveyPayload(survey, true)};
    return polygon;
}

TEST(DirectorySurvey, WalksDownToTheAreasOfASectionOnTheirMap) {
    test::InFreshProcess([] {
        // Section 1 names objects 1 and 2, both in the west map, over all of it: object 1 is polygon reference 9,
        // object 2 reference 15.
        // A section number above 255, as the survey data's 10 bits allow.
        test::LandSurvey_t const wanted{9, 5, 1, 2, 7, 0, 0, 3, 300};
        test::LandSurvey_t otherSection = wanted, secondObject = wanted;
        // 300 - 256 is 44, which has the same low byte as 300. Were the section cut to 8 bits
        // anywhere, this polygon would match too, and it is stored ahead of the wanted one.
        otherSection.section = 300 - 256;
        secondObject.reference = 15;
        secondObject.township = 8;
        std::int32_t const unit = test::cUnit;
        test::Install({}, 24, [&](test::IndexModel_t& index, test::MapModel_t& west) {
            index = test::SurveyedIndex(true);
            index.maps = {100, 200, 300};
            std::uint32_t const north = test::cSplit, east = test::cSplit;
            // The level below the sections. The third record belongs to section 2, so a walk from
            // section 1 must stop before it.
            auto& objects = index.survey->levels[4].records;
            objects = {{{1, 2}, {0, 24}, {0, 24}, {north, 24}, {east, 24}, {9, 4}},
                       {{1, 2}, {0, 24}, {0, 24}, {north, 24}, {east, 24}, {15, 4}},
                       {{2, 2}, {0, 24}, {0, 24}, {north, 24}, {east, 24}, {0, 4}}};
            west.subdivisions[0].regionBits = 0;  // An extended record, for extended features.
            west.subdivisions[0].extendedAreas = {SurveyPolygon(otherSection, 0x10000 * unit),
                                                  SurveyPolygon(wanted, 0x30000 * unit),
                                                  SurveyPolygon(secondObject, 0x50000 * unit)};
        });
        MapDirectory_t const& d = MapDirectory(std::uint16_t{7});
        ASSERT_TRUE(d.IsOpen());
        // The walk from the state to the section, as the surveyed index nests them.
        ASSERT_EQ(Records(d.FindPlsTownships({1})), (std::vector<std::uint32_t>{1, 2}));
        ASSERT_EQ(Records(d.FindPlsRanges({1})), (std::vector<std::uint32_t>{1, 2}));
        ASSERT_EQ(Records(d.FindPlsSections({2})), (std::vector<std::uint32_t>{1}));
        // Carries over the designation without the polygon reference, which the search has to take
        // from the section's objects. The section stays 16 bits wide, so that 300 survives.
        auto const designation = [](test::LandSurvey_t const& s) {
            return MDB_pls_info_input_type{0,
                                           static_cast<std::uint8_t>(s.meridian),
                                           static_cast<std::uint8_t>(s.townshipDirection),
                                           static_cast<std::uint8_t>(s.townshipFraction),
                                           static_cast<std::uint16_t>(s.township),
                                           static_cast<std::uint8_t>(s.rangeDirection),
                                           static_cast<std::uint8_t>(s.rangeFraction),
                                           static_cast<std::uint16_t>(s.range),
                                           static_cast<std::uint16_t>(s.section),
                                           0};
        };
        // The areas are copied out, so the checks below do not depend on the walk, whose range
        // lasts only as long as the loop.
        std::vector<FoundPlsArea_t> found;
        for (FoundPlsArea_t const& area : d.FindPlsAreas({1, designation(wanted)})) found.push_back(area);
        // Object 1 finds its polygon; object 2 has none of that designation, which ends the walk.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].productId, test::cInstalledA);
        // The first entry of index.maps.
        EXPECT_EQ(found[0].regionId, 100u);
        EXPECT_EQ(found[0].area.aux.survey.reference, 9);
        EXPECT_EQ(found[0].area.aux.survey.section, 300);
        // The second square's corner; the polygon of section 44 would give 0x10000 units.
        EXPECT_EQ(found[0].area.area.shape.front().lat, 0x30000 * unit);
        // The designation of object 2's polygon: object 1 has none, and the walk ends before object 2.
        auto const none = d.FindPlsAreas({1, designation(secondObject)});
        EXPECT_EQ(none.begin(), none.end());
    });
}

}  // namespace
}  // namespace mpl
