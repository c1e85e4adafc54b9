#include <gtest/gtest.h>

#include "MPL_Installed.h"
#include "MPL_MapDirectory.h"
#include "Test_Expect.h"

namespace mpl {
namespace {

using test::cUnit;

// Where the west map's postcode finder puts its one postcode, "AB1" with the trailing characters "AB".
constexpr test::Point_t cFinderAt{0x80000 * cUnit, 0x40000 * cUnit};

// The family index of the reader's tests over the installed maps 100 and 200, with finders of their own: finder 1
// in state 2 (North) or country 3 (Borea), finder 2 in state 3 (South) or country 1 (Alba), each named by its own
// record, finder 3 in no region, finder 4 at an entry the map lacks.
void WithFinders(test::IndexModel_t& index, test::MapModel_t& west, bool countries) {
    index = test::FamilyIndex();
    index.finderPlaces.flags = (countries ? 0x20 : 0) | 0x3;
    index.finderPlaces.records = {{1, 0, countries ? 3u : 2u}, {1, 0, countries ? 1u : 3u}, {1, 0, 0}, {1, 5, 2}};
    index.finders.flags = 0;
    index.finders.records = {{0, 0, "", 0}, {1, 0, "", 0}, {2, 0, "", 0}, {3, 0, "", 0}};
    west.lblLength = 346;
    west.postcodes = {"AB1"};
    west.finderFlags = 2 << 3;
    west.postcodeFinders = {{false, 1, false, {test::FinderPostcode_t{{1, 2}, cFinderAt}}}};
}

TEST(DirectoryAddress, APostalCodeFinderEntryWithItsRegionAndMap) {
    for (bool const countries : {false, true}) {
        test::InFreshProcess([countries] {
            test::Install({}, 24, [&](test::IndexModel_t& index, test::MapModel_t& west) {
                WithFinders(index, west, countries);
            });
            MapDirectory_t const& directory = MapDirectory(std::uint16_t{7});
            ASSERT_TRUE(directory.IsOpen());
            struct {
                std::uint32_t finder;
                wchar_t const* region;
            } const cases[] = {
                {1, countries ? L", Borea" : L", North"},
                {2, countries ? L", Alba" : L", South"},
                {3, L""},  // No region carries the reference: still found.
            };
            for (auto const& c : cases) {
                EuroPostalCodePosition_t position;
                position.region = L"stale";
                ASSERT_TRUE(directory.FindEuroPostalCodePosition(c.finder, position)) << c.finder;
                EXPECT_EQ(position.latitude, cFinderAt.lat);
                EXPECT_EQ(position.longitude, cFinderAt.lon);
                EXPECT_FALSE(position.altitude.IsKnown());
                EXPECT_EQ(position.postalCode, L"AB1AB");
                EXPECT_EQ(position.region, c.region) << c.finder;
                EXPECT_EQ(position.productId, test::cInstalledA);
                EXPECT_TRUE(position.map.IsOpen());
                EXPECT_EQ(position.map.Id(), 100u);
            }
            EuroPostalCodePosition_t position;
            EXPECT_FALSE(directory.FindEuroPostalCodePosition(4, position));  // The map has no such entry.
            EXPECT_FALSE(directory.FindEuroPostalCodePosition(5, position));  // Nor the index such a finder.
            EXPECT_FALSE(directory.FindEuroPostalCodePosition(0, position));
        });
    }
}

}  // namespace
}  // namespace mpl
