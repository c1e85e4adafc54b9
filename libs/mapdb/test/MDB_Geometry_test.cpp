/*
 * Checks that boxes, positions and entry points keep their raw integer values when converted
 * between the map's stored types and the geo types, and that latitudes beyond a pole are refused.
 */
#include "GEO_Box.h"
#include "GLO_Exception.h"
#include "MPB_Criteria.h"
#include "Test_Expect.h"
#include "bits/MDB_Geometry.h"

namespace {

TEST(Geometry, BoxesConvertUnchangedBothWays) {
    MDB_bbox_type_tag const cases[] = {
        {.north = 1 << 29, .east = 100, .south = -(1 << 29), .west = -100},
        {.north = -5, .east = -(1 << 30), .south = 5, .west = 1 << 30},  // South north of north; west east of east.
        {.north = 1 << 30, .east = INT32_MAX, .south = -(1 << 30), .west = INT32_MIN},
    };
    // Each box goes to the geo type and back, so a corner swapped in one direction shows in the
    // field checks and one swapped in both still fails there.
    for (MDB_bbox_type_tag const& box : cases) {
        geo::Box_t const converted = box;
        EXPECT_EQ(converted.North().Value(), box.north);
        EXPECT_EQ(converted.East().Value(), box.east);
        EXPECT_EQ(converted.South().Value(), box.south);
        EXPECT_EQ(converted.West().Value(), box.west);
        MDB_bbox_type_tag back;
        back.cvt(converted);
        EXPECT_EQ(back, box);
    }
}

TEST(Geometry, APositionBeyondAPoleRaises) {
    scposn_type const pole{.lat = 1 << 30, .lon = 7};
    geo::Position_t const position = pole;
    EXPECT_EQ(position.Lat().Value(), 1 << 30);
    EXPECT_EQ(position.Lon().Value(), 7);
    EXPECT_FALSE(position.Alt().IsKnown());
    // A latitude of 1 << 30 is still accepted above, and one unit more throws.
    EXPECT_THROW((void)geo::Position_t(scposn_type{.lat = (1 << 30) + 1}), glo::OutOfRange_t);
    EXPECT_THROW((void)geo::Box_t(MDB_bbox_type_tag{.north = INT32_MIN}), glo::OutOfRange_t);
    MDB_bbox_type_tag box;
    EXPECT_THROW(box.cvt(geo::Box_t()), glo::OutOfRange_t);  // An empty box has no corners.
}

TEST(Geometry, EntryPointsKeepTheirStoredWidths) {
    // The reference keeps its low 22 bits, so 0xFFC00005 becomes 5; code keeps two bits, so 7
    // becomes 3; the 2 reads as a true flag.
    mpl::EntryPoint_t const entry(geo::Position_t(1, 2), 0xFFC00005, 2, 7);
    EXPECT_EQ(entry.reference, 5u);
    EXPECT_TRUE(entry.flag);
    EXPECT_EQ(entry.code, 3);
    EXPECT_FALSE(mpl::EntryPoint_t(geo::Position_t(), 0, 0, 0).flag);
}

}  // namespace
