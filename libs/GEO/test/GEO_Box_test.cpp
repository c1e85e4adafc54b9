/*
 * Checks boxes on the globe, whose longitudes run eastward from west to east and may cross the
 * 180° meridian. Hand-picked cases pin down ties, wrapping, unknown altitudes and the stored
 * bytes. A randomised test then compares union, intersection and overlap with plain sets of grid
 * points, which Model_t produces without using the box code for its own answer.
 */
#include <bitset>
#include <random>

#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Testing.h"

namespace geo {
namespace {

using test::Hex;

// A box without height or altitudes, so that a case turns on longitudes alone. West comes first
// here, but the constructor takes east before west.
Box_t Band(double west, double east) {
    return {0, 0, Deg(east), Deg(west)};
}

Box_t Layer(Altitude_t const& bottom, Altitude_t const& top) {
    return {0, 0, 0, 0, top, bottom};
}

// The widest box there is: its width is one short of a full turn, as the step from gcMaxLon to
// gcMinLon closes the ring.
Box_t const cEquator(0, 0, gcMaxLon, gcMinLon);

TEST(Box, AnEmptyOneHoldsNothingAndHasNoEdges) {
    Box_t empty;
    empty.InitBox({}, Semidiff_t(5), Semidiff_t(5));
    // Minimize runs on a box that was initialised before, so the checks below cover emptying as
    // well as default construction.
    empty.Minimize();
    EXPECT_FALSE(empty.Contains({}) || empty.Overlaps(cEquator) || cEquator.Overlaps(empty));
    EXPECT_THROW(empty.North(), glo::OutOfRange_t);
    EXPECT_THROW(empty.Bottom(), glo::OutOfRange_t);
    EXPECT_EQ(empty | cEquator, cEquator);
    EXPECT_EQ(cEquator | empty, cEquator);
    EXPECT_TRUE((cEquator & empty).IsEmpty());
    EXPECT_TRUE(Box_t(Polyline_t()).IsEmpty());
}

// At exactly half a turn neither way is shorter, and the box then runs eastward from the line's
// end to its start: 90 to -90 gives Band(-90, 90), the reverse Band(90, -90). One unknown altitude
// leaves the box without any.
TEST(Box, AroundALineTakesTheShorterWayAndOrdersItsEdges) {
    struct {
        Position_t start, end;
        Box_t box;
    } const cases[] = {
        {At(0, 10), At(0, -10), Band(-10, 10)},     {At(0, -10), At(0, 10), Band(-10, 10)},
        {At(0, 170), At(0, -170), Band(170, -170)}, {At(0, 90), At(0, -90), Band(-90, 90)},
        {At(0, -90), At(0, 90), Band(90, -90)},     {At(-5, 0, 1.0), At(5, 0, 9.0), {At(5, 0, 9.0), At(-5, 0, 1.0)}},
        {At(0, 0, 1.0), At(0, 0), Band(0, 0)},
    };
    for (auto const& [start, end, box] : cases) EXPECT_EQ(Box_t(Line_t(start, end)), box);

    EXPECT_EQ(Box_t(Polyline_t{At(1, 2, 3.0)}), Box_t(At(1, 2, 3.0), At(1, 2, 3.0)));
    // The lines run eastward over 120, 120 and 110 degrees, so the box spans 350 and leaves out
    // only the ten between -10 and 0.
    EXPECT_EQ(Box_t(Polyline_t{At(0, 0), At(0, 120), At(0, -120), At(0, -10)}), Band(0, -10));
}

TEST(Box, AroundACircleStopsAtThePolesAndOnceAround) {
    auto const around = [](Position_t const& center, std::uint32_t radius) {
        return Box_t(Circle_t(center, Semidiff_t(radius)));
    };
    // North stops at the pole, while east wraps: gcMaxLon + 20 is gcMinLon + 19.
    EXPECT_EQ(around({gcMaxLat - 10, gcMaxLon, 7.0}, 20),
              Box_t(gcMaxLat, gcMaxLat - 30, gcMinLon + 19, gcMaxLon - 20, 7.0, 7.0));
    // The largest radius whose double still fits in a turn. From 0x80000000 on, the doubled radius
    // would wrap, and the box must be the full ring wherever the centre lies.
    EXPECT_EQ(around({}, 0x7FFFFFFF), Box_t(gcMaxLat, gcMinLat, gcMaxLon, gcMinLon + 1));
    for (std::uint32_t const radius : {0x80000000U, 0xFFFFFFFFU}) {
        EXPECT_EQ(around(At(-10, 20), radius), Box_t(gcMaxLat, gcMinLat, gcMaxLon, gcMinLon));
    }
}

TEST(Box, TheCentreIsHalfwayEastwardRoundedDown) {
    // The width is 5 across the 180° meridian; its half is cut to 2, and gcMaxLon + 2 is gcMinLon
    // + 1. Likewise the latitude is -3 + 1 = -2.
    EXPECT_EQ(Box_t(0, -3, gcMinLon + 4, gcMaxLon, 30.0, 10.0).Center(), Position_t(-2, gcMinLon + 1, 20.0));
    EXPECT_EQ(Layer(10.0, 30.0).Depth(), 20.0);
    EXPECT_THROW(Box_t(-1000, 1000, 0, 0).Center(), glo::OutOfRange_t);
}

// Two bands half a turn apart leave equal gaps, and the union then runs from the second's west to
// the first's east, so swapping the operands changes the result. Bands that meet at both ends join
// to the full ring, though their intersection is still one box, here the whole of Band(0, 100).
TEST(Box, UnionAndIntersectionSettleTiesAndAltitudes) {
    struct {
        Box_t a, b, joined, shared;
    } const cases[] = {
        {Band(170, 175), Band(-175, -170), Band(170, -170), {}},
        {Band(0, 0), Band(-180, -180), Band(-180, 0), {}},
        {Band(-180, -180), Band(0, 0), Band(0, -180), {}},
        {Band(10, 20), Band(10, 20), Band(10, 20), Band(10, 20)},
        {Band(0, 100), Band(90, 10), cEquator, Band(0, 100)},
        {Layer(0.0, 100.0), Layer({}, 500.0), Layer(0.0, 100.0), Layer({}, {})},
        {Layer({}, {}), Layer(0.0, 100.0), Layer(0.0, 100.0), Layer({}, {})},
        {Layer(0.0, 10.0), Layer(10.0, 20.0), Layer(0.0, 20.0), {}},
        {Layer(5.0, 20.0), Layer(0.0, 10.0), Layer(0.0, 20.0), Layer(5.0, 10.0)},
    };
    // A layer with one unknown edge counts as having no altitudes: the union ignores its 500, and
    // the intersection knows neither edge. Layers that merely touch, as at 10, share nothing.
    for (auto const& [a, b, joined, shared] : cases) {
        EXPECT_EQ(a | b, joined);
        EXPECT_EQ(a & b, shared);
    }
}

// The model: a box whose edges lie on a grid of 22.5° is the set of its points on a grid twice as fine.
constexpr int cColumns = 32;
// Both poles have a row, 180 / 11.25 + 1 = 17, whereas a column 32 would be column 0 again.
constexpr int cRows = 17;
using Points_t = std::bitset<cColumns * cRows>;

Position_t GridPoint(int row, int column) {
    return At(-90 + row * 11.25, -180 + column * 11.25);
}

// Edges are row and column numbers and must be even. The odd columns and rows then lie strictly
// between possible edges and reveal even the narrowest gap.
struct Model_t {
    int north, south, east, west;

    Box_t Box() const { return {GridPoint(north, east), GridPoint(south, west)}; }

    Points_t Points() const {
        Points_t points;
        // Walks eastward and tests for the end only after setting a column, so west 30 and east 2
        // give 30, 31, 0, 1, 2, and equal edges give one column.
        for (int column = west;; column = (column + 1) % cColumns) {
            for (int row = south; row <= north; ++row) points.set(row * cColumns + column);
            if (column == east) return points;
        }
    }
};

Model_t RandomModel(std::mt19937& random) {
    // Clearing the lowest bit leaves 0 to 16 for rows and 0 to 30 for columns. Only the rows are
    // put in order afterwards, as west may exceed east.
    auto const even = [&](int limit) { return static_cast<int>(random() % limit) & ~1; };
    int const a = even(cRows), b = even(cRows);
    return {std::max(a, b), std::min(a, b), even(cColumns), even(cColumns)};
}

Points_t Contained(Box_t const& box) {
    Points_t points;
    for (int i = 0; i < cColumns * cRows; ++i) points[i] = box.Contains(GridPoint(i / cColumns, i % cColumns));
    return points;
}

// How many points the smallest box has that holds the given ones: all columns but the longest run of unused ones.
std::size_t SmallestCover(Points_t const& points) {
    std::bitset<cColumns> used;
    int north = 0, south = cRows;
    for (int i = 0; i < cColumns * cRows; ++i) {
        if (!points[i]) continue;
        used.set(i % cColumns);
        south = std::min(south, i / cColumns);
        // Points come row by row, so the last one seen has the northernmost row.
        north = i / cColumns;
    }
    int longestGap = 0;
    // Two rounds count a gap across the seam in one piece: unused columns 30, 31, 0 and 1 make 4.
    for (int i = 0, gap = 0; i < 2 * cColumns; ++i) {
        gap = used[i % cColumns] ? 0 : gap + 1;
        longestGap = std::max(longestGap, gap);
    }
    return (north - south + 1) * (cColumns - longestGap);
}

TEST(Box, AgreesWithSetsOfPoints) {
    std::mt19937 random(1);
    for (int round = 0; round < 500; ++round) {
        Model_t const a = RandomModel(random), b = RandomModel(random);
        SCOPED_TRACE(testing::PrintToString(std::pair(a.Box(), b.Box())));
        // Contains must agree with the model first, because the checks below read their results
        // through it.
        ASSERT_EQ(Contained(a.Box()), a.Points());

        Points_t const either = a.Points() | b.Points();
        Points_t const joined = Contained(a.Box() | b.Box());
        ASSERT_EQ(joined & either, either);
        // Only the size is compared, as two equally long gaps allow two smallest boxes.
        ASSERT_EQ(joined.count(), SmallestCover(either));

        // Only where they meet at both ends does the intersection hold more than they share.
        Points_t const both = a.Points() & b.Points();
        Points_t const shared = Contained(a.Box() & b.Box());
        ASSERT_EQ(a.Box().Overlaps(b.Box()), both.any());
        ASSERT_EQ(shared & both, both);
        ASSERT_EQ(shared & a.Points(), shared);
        ASSERT_TRUE(shared == both || (a.Box() | b.Box()).Width() == cEquator.Width());
    }
}

// The flag is 0 for a box with edges, followed by the north-east and the south-west corner. North
// 1 below south 2 must survive unsorted.
TEST(Box, IsStoredAsAFlagAndItsCornersAsTheyAre) {
    Box_t const upsideDown(1, 2, 3, 4);
    test::Bytes_t const bytes = Hex("00  01 00*3 03 00*3 00  02 00*3 04 00*3 00");
    EXPECT_EQ(Written(upsideDown), bytes);
    EXPECT_EQ(Written(Box_t()), Hex("01"));

    Box_t box;
    EXPECT_EQ(Read(bytes, box), bin::ios::goodbit);
    // A failed read must leave the box as it was, which the next check confirms.
    EXPECT_NE(Read({}, box), bin::ios::goodbit);
    EXPECT_EQ(box, upsideDown);
    // Any flag but 0 need not be 1: 7 also reads as empty, with no corners after it.
    EXPECT_EQ(Read(Hex("07"), box), bin::ios::goodbit);
    EXPECT_TRUE(box.IsEmpty());
}

}  // namespace
}  // namespace geo
