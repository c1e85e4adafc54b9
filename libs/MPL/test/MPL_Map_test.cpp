/*
 * Checks how a Map_t opens, fails to open, shares its work area and finds lines, areas and points,
 * on maps written to memory for each test. Copies of a Map_t point to one work area, which holds
 * the search settings as well as the map's header values, so a change through one copy shows in
 * the others. Searches apply their criteria to that same area and leave them there, which is why
 * the order of the calls matters in several tests.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "GLO_Encoding.h"
#include "MPL_Map.h"
#include "MPL_TestMaps.h"
#include "Test_Expect.h"
#include "core/MDB_Open.h"

namespace {

using test::MapModel_t;
using test::MessageOf;

TEST(MapOpen, BothFormsOpenAMapOfEitherStorage) {
    for (bool vmp : {false, true}) {
        test::MapSet_t set(vmp);
        MapModel_t model = test::GridModel(3);
        model.codePage = 0;
        model.series = 77;
        // Bit 12 is the only flag set: with it the house number follows the street, while the
        // postal code is still reported as not before the city.
        model.mapFlags = 1u << 12;
        set.Add(L"00000100", model);
        mpl::Map_t map(test::cProductA, set.Database(), L"00000100", L"");
        ASSERT_TRUE(map.IsOpen());
        EXPECT_EQ(map.ProductId(), test::cProductA);
        EXPECT_EQ(map.Name(), L"00000100");
        EXPECT_NE(map.Id(), 0u);
        EXPECT_EQ(map.Locale(), 1252u);  // A code page of 0 is 1252.
        EXPECT_EQ(map.Encoding(), 1252u);
        EXPECT_EQ(map.Series(), 77);
        EXPECT_TRUE(map.AddrNumberIsAfterStreet());
        EXPECT_FALSE(map.PostalCodeIsBeforeCity());
        EXPECT_FALSE(map.IsPartial());
        // Levels 3 (18 bits) and 0 (24 bits) have data of their own; level 2 is not searched.
        EXPECT_EQ(map.MinResolution(), 18);
        EXPECT_EQ(map.MaxResolution(), 24);
        // MDB_bbox_type_tag takes its values as north, east, south, west.
        EXPECT_EQ(map.Extents(),
                  geo::Box_t(MDB_bbox_type_tag{model.box.north, model.box.east, model.box.south, model.box.west}));
        // Every type passes the filters of a new map, which are inclusive and empty.
        EXPECT_FALSE(map.LineTypes().exclusive());
        EXPECT_TRUE(map.LineTypes().empty());

        mpl::Map_t other;
        MDB_srt_wa_type sort;
        // This form takes a sort work area in place of a sort name. Both maps are open at once and
        // must report the same id, so the id belongs to the map and not to one opening of it.
        other.Open(test::cProductA, set.Database(), L"00000100", sort);
        EXPECT_TRUE(other.IsOpen());
        EXPECT_EQ(other.Id(), map.Id());
    }
}

TEST(MapOpen, FailuresNameTheImageTheMapAndTheSort) {
    test::MapSet_t set;
    set.Add(L"00000100", test::GridModel(3));
    mpl::Map_t map;
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(map.Locale(), win::AsciiEncoding());
    // The message has a line for each thing known about the attempt. The sort line appears here
    // because a name was passed; the form below has only a work area and leaves that line out.
    EXPECT_EQ(MessageOf([&] { map.Open(test::cProductA, set.Database(), L"NOSUCH", L"SORT"); }),
              L"Image: memory/\nMap: NOSUCH\nSort: SORT\nError code: 1\n");
    EXPECT_FALSE(map.IsOpen());
    EXPECT_NE(map.WorkArea(), nullptr);  // The failed open's work area stays.
    EXPECT_EQ(MessageOf([&] { map.Open(test::cProductA, set.Database(), L"NOSUCH", MDB_srt_wa_type()); }),
              L"Image: memory/\nMap: NOSUCH\nError code: 1\n");
    EXPECT_FALSE(map.IsOpen());
}

TEST(MapOpen, CopiesShareTheWorkAreaUntilTheLastCloses) {
    test::MapSet_t set;
    set.Add(L"00000100", test::GridModel(3));
    mpl::Map_t first(test::cProductA, set.Database(), L"00000100", L"");
    MDB_work_area_tag_type* const shared = first.WorkArea();
    {
        mpl::Map_t second(first);
        EXPECT_EQ(second.WorkArea(), shared);
        // Close gives up only this copy's share: the second one still holds the work area and
        // stays open.
        first.Close();
        EXPECT_FALSE(first.IsOpen());
        EXPECT_TRUE(second.IsOpen());
        EXPECT_EQ(first.ProductId(), test::cProductA);  // Close keeps the product and the code page.
        EXPECT_EQ(first.Locale(), 1252u);
        // Takes a share again before the second copy goes out of scope. After the block this is
        // the only holder, so the map is still open only if assignment counted the share properly.
        first = second;
        EXPECT_TRUE(first.IsOpen());
        auto const& itself = first;  // Assigned to itself through another name.
        first = itself;
        EXPECT_EQ(first.WorkArea(), shared);
    }
    EXPECT_TRUE(first.IsOpen());
    // A search on one copy moves the settings of the other.
    mpl::Map_t copy = first;
    // The values run north, south, east, west, unlike those of MDB_bbox_type_tag: latitudes from
    // 0x0F000000 to 0x10000000, longitudes from 0x07000000 to 0x08000000.
    geo::Box_t const box(geo::Semicircle_t(0x10000000), geo::Semicircle_t(0x0F000000), geo::Semicircle_t(0x08000000),
                         geo::Semicircle_t(0x07000000));
    copy.BoundingBox(box);
    EXPECT_EQ(first.BoundingBox(), box);
}

TEST(MapOpen, LevelsWithoutDataOfTheirOwnAreSkipped) {
    test::MapSet_t set;
    MapModel_t model = test::GridModel(3);
    set.Add(L"00000100", model);
    mpl::Map_t map(test::cProductA, set.Database(), L"00000100", L"");
    // Only level 0 keeps data of its own once level 3 is marked as not searched.
    map.WorkArea()->tre.values.level_mask |= 1u << 3;
    EXPECT_EQ(map.MinResolution(), 24);
    EXPECT_EQ(map.MaxResolution(), 24);
    // A map without such a level is bad data, not a fault of ours.
    map.WorkArea()->tre.values.level_mask |= 1u;
    // Compares just the first five characters, enough to show that the message names the map.
    EXPECT_EQ(MessageOf([&] { (void)map.MinResolution(); }).substr(0, 5), L"Map: ");
    EXPECT_THROW((void)map.MaxResolution(), mpl::MdbException_t);
}

TEST(MapOpen, InfoIsReadOncePerOpen) {
    test::MapSet_t set;
    MapModel_t model = test::GridModel(3);
    model.series = 5;
    set.Add(L"00000100", model);
    model.series = 6;
    set.Add(L"00000200", model);
    mpl::Map_t map(test::cProductA, set.Database(), L"00000100", L"");
    EXPECT_EQ(map.Series(), 5);
    // Opens another map without a Close in between. The two differ only in their series, so a 6
    // shows that the info read for the first map was dropped.
    map.Open(test::cProductA, set.Database(), L"00000200", L"");
    EXPECT_EQ(map.Series(), 6);
}

TEST(MapFeatures, CollectionsAgainstTheModel) {
    for (bool vmp : {false, true}) {
        test::MapSet_t set(vmp);
        // The grid differs in size between the two storage forms, and the expected shapes are
        // scanned from this same model.
        MapModel_t const model = test::GridModel(vmp ? 5 : 4);
        test::WrittenMap_t const& written = set.Add(L"00000100", model);
        mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
        geo::Box_t const all = map.Extents();
        struct {
            std::uint8_t resolution;
            int level;
            mpl::Filter_t filter;
        } const cases[] = {
            {24, 0, mpl::Filter_t(mpl::Filter_t::Inclusive)},
            {32, 0, mpl::Filter_t(mpl::Filter_t::Exclusive)},
            {24, 0, mpl::Filter_t(0x40, 0x42, mpl::Filter_t::Exclusive)},
            {24, 0, mpl::Filter_t(1, 3, mpl::Filter_t::Inclusive)},
        };
        for (auto const& c : cases) {
            for (bool areas : {false, true}) {
                std::vector<test::Shape_t> found;
                mpl::Criteria_t const criteria{c.resolution, all, c.filter};
                if (areas) {
                    for (mpl::Area_t const& a : map.FindAreas(criteria)) {
                        found.push_back(
                            {a.area.values.area_id, a.area.values.type, a.area.values.label, test::Flat(a.area.shape)});
                    }
                } else {
                    for (mpl::Line_t const& l : map.FindLines(criteria)) {
                        found.push_back({l.line.values.line_id, l.line.values.type, l.line.values.label,
                                         test::Flat(l.line.points)});
                    }
                }
                // The search may return shapes in another order than the scan, so they are sorted
                // first. Duplicates stay in the vector and would still fail the comparison.
                std::sort(found.begin(), found.end());
                EXPECT_EQ(found, test::ScanShapes(model, written, c.level, c.filter, areas))
                    << int{c.resolution} << " areas " << areas;
                // A request for 32 bits also ends at 24, the finest resolution the map has, and so
                // reads level 0.
                EXPECT_EQ(map.Resolution(), 24);
            }
        }
    }
}

TEST(MapFeatures, AnEmptyWindowGivesAnEmptyCollection) {
    test::MapSet_t set;
    MapModel_t const model = test::GridModel(4);
    set.Add(L"00000100", model);
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    // The map is const and still accepts the setting, because settings live in the shared work
    // area and not in the object.
    map.ExclusionaryBoundingBox(map.Extents());
    EXPECT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
    // A box south of the map: the reader answers 3 at once.
    geo::Box_t const away(geo::Semicircle_t(-0x20000000), geo::Semicircle_t(-0x20001000), geo::Semicircle_t(10),
                          geo::Semicircle_t(0));
    auto const lines = map.FindLines({24, away, mpl::Filter_t(mpl::Filter_t::Inclusive)});
    EXPECT_TRUE(lines.begin() == lines.end());
    EXPECT_FALSE(map.ExclusionaryBoundingBox().IsKnown());  // Applying criteria removes the exclusion.
    auto const points = map.FindPoints({24, away, mpl::Filter_t(mpl::Filter_t::Inclusive)});
    EXPECT_TRUE(points.begin() == points.end());
}

}  // namespace
