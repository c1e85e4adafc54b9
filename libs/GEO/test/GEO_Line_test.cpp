/*
 * Checks vectors, lines and polylines against each other on the globe. Lines become vectors and
 * back, and points laid out by one type are measured again through Distance or Vector_t. The
 * awkward places get most of the cases: poles, the 180° meridian, coinciding or opposite ends.
 * Stored polylines are compared byte by byte.
 */
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Testing.h"
#include "GEO_Vector.h"

namespace geo {
namespace {

using test::Hex;
using Relation_t = Line_t::Relation_t;

// The cast cuts towards zero, so a point may fall up to one semi, about 9 mm, short.
Position_t OnEquator(double metres, Altitude_t const& alt = {}) {
    return {0, static_cast<std::int32_t>(metres / gcMetersPerSemi), alt};
}

TEST(Vector, KeepsItsBearingWithinOneTurn) {
    // -1e-15 + 360 rounds to 360, which must come out as 0.
    for (auto const& [given, kept] : {std::pair(-90.0, 270.0), {720, 0}, {365, 5}, {-1e-15, 0}}) {
        EXPECT_EQ(Vector_t({}, 1, given).Bearing(), kept) << given;
    }
    for (int lon = -180; lon < 180; ++lon) {
        for (int lat = -80; lat < 80; lat += 20) {
            double const dueNorth = Vector_t(Line_t(At(lat, lon), At(lat + 9, lon))).Bearing();
            // Rounding may put due north a hair to either side of 0, but 360 itself must not
            // appear.
            ASSERT_TRUE(dueNorth < 1e-9 || (dueNorth > 360 - 1e-9 && dueNorth < 360)) << lat << ", " << lon;
        }
    }
}

// At a pole the bearing depends on the axes chosen there. From the north pole the x axis is east,
// so the way down longitude 0 has bearing 90; from the south pole the way down longitude 90 runs
// against north, hence 180.
TEST(Vector, OfALineLeadsBackToItsEnd) {
    struct {
        Position_t start, end;
        double bearing;
    } const cases[] = {
        {At(10, 10, 5.0), At(10, 10), 0}, {At(0, 179), At(0, -179), 90},       {At(50, 8), At(49.9, 8), 180},
        {At(0, 0), At(45, -90), 315},     {At(45, 0), At(45, 90), 54.7356103}, {At(90, 0), At(80, 0), 90},
        {At(-90, 0), At(-80, 90), 180},
    };
    for (auto const& [start, end, bearing] : cases) {
        Vector_t const vector(Line_t(start, end));
        EXPECT_NEAR(vector.Bearing(), bearing, 1e-6);
        EXPECT_EQ(vector.Length(), Distance(start, end));

        // One correction leaves a few millionths of the length.
        Line_t const line(vector);
        EXPECT_EQ(line.Start(), start);
        EXPECT_FALSE(line.End().Alt().IsKnown());
        // The tolerance scales with the length, so the case of length 0 must end exactly where it
        // began.
        EXPECT_LE(Distance(line.End(), end), 5e-5 * vector.Length()) << bearing;
    }
}

// Distances are positive north of this eastward line and negative south of it. They carry no
// flattening: 45 degrees give a plain eighth of the equator, 5009377.09 m. The foot has no
// altitude even where the position has one, and for the pole, equally far from the whole line, it
// is the start.
TEST(Line, ProjectsOntoItsWholeGreatCircle) {
    struct {
        Position_t position;
        double distance;
        Position_t foot;
        Relation_t relation;
    } const cases[] = {
        {{107175, Deg(1), 9.0}, 1000.02, At(0, 1), Relation_t::Between},
        {{-107175, Deg(1)}, -1000.02, At(0, 1), Relation_t::Between},
        {At(0, 0), 0, At(0, 0), Relation_t::Between},
        {At(0, -1), 0, At(0, -1), Relation_t::BeforeStart},
        {At(45, 3), 5009377.09, At(0, 3), Relation_t::BeyondEnd},
        {At(90, 77), 10018754.17, At(0, 0), Relation_t::Between},
    };
    for (auto const& expected : cases) {
        double distance = 0;
        Position_t foot;
        Relation_t relation{};
        Line_t(At(0, 0), At(0, 2)).Project(expected.position, distance, foot, relation);
        EXPECT_NEAR(distance, expected.distance, 0.01);
        EXPECT_EQ(foot, expected.foot);
        EXPECT_EQ(relation, expected.relation) << expected.distance;
    }
}

// Equal or opposite ends have a cross product of zero. The expected normals lie along the y axis,
// so the plane is that of the x and z axes, which holds the start's meridian. The normal need not
// have length 1.
TEST(Line, WithoutADirectionTakesItsMeridian) {
    EXPECT_EQ(Line_t::Normal({0.6, 0, 0.8}, {0.6, 0, 0.8}), (UnitVector_t{0, -0.6, 0}));
    EXPECT_EQ(Line_t::Normal({0, 0, -1}, {0, 0, 1}), (UnitVector_t{0, -1, 0}));
}

// Ends that differ in altitude alone give a single vertex, and ends under one step apart give just
// themselves, as does an end a tenth of a degree from the opposite point. For 50 km, vertices fall
// at 18 and 36 km, without altitudes.
TEST(GreatCircle, HasAVertexEvery18Kilometres) {
    Position_t const start = OnEquator(0, 100.0);
    auto const to = [&](Position_t const& end) { return Line_t(start, end).GreatCircle(); };
    EXPECT_EQ(to(OnEquator(0, 100.5)), Polyline_t{start});
    EXPECT_EQ(to(OnEquator(17000)), (Polyline_t{start, OnEquator(17000)}));
    EXPECT_EQ(to(At(0, 179.9)), (Polyline_t{start, At(0, 179.9)}));
    EXPECT_EQ(to(OnEquator(50000, 7.0)), (Polyline_t{start, {0, 1929117}, {0, 3858235}, OnEquator(50000, 7.0)}));
}

// The starts lie at most 100 semis, about a metre, from the pole, so each path practically follows
// the end's meridian. A step is 0.161696751 degrees, and 90 / 0.161696751 = 556.6 gives 557
// vertices from the start on, plus the end: 558.
TEST(GreatCircle, KeepsItsStepFromBesideAPole) {
    for (std::int32_t const offPole : {0, 1, 8, 10, 15, 30, 100}) {
        for (int lon = -180; lon < 180; lon += 45) {
            Polyline_t const path = Line_t({gcMaxLat - offPole, Deg(10)}, At(0, lon)).GreatCircle();
            ASSERT_EQ(path.size(), 558U) << offPole << " to " << lon;
            EXPECT_NEAR(Distance(path[0], path[1]), 18000, 0.02);
            EXPECT_LT(Distance(path[300], At(90 - 300 * 0.161696751, lon)), 2);
        }
    }
    // Ten semis are about 9 cm from the pole, where the bearing turns quickly along the way.
    Position_t const besidePole(gcMaxLat - 10, 0);
    EXPECT_NEAR(Distance(besidePole, Line_t(Vector_t(besidePole, 1000, 45)).End()), 1000, 0.02);
}

// Equal bearings mean a full turn, so four points stand 90 apart. Otherwise the arc runs clockwise
// from start to end after whole turns are dropped: -30 to 420 is 330 to 60, and two points stand
// 45 apart at 330 and 15. The centre lies close enough to 180° for the circle to cross it.
TEST(Polyline, OfACircleStopsOneStepShortOfTheEndBearing) {
    struct {
        double start, end;
        std::vector<double> bearings;
    } const cases[] = {
        {0, 0, {0, 90, 180, 270}},
        {0, 90, {0, 22.5, 45, 67.5}},
        {-30, 420, {330, 15}},
    };
    Circle_t const circle(At(40, 179.999), Semidiff_t(107175));
    for (auto const& [start, end, bearings] : cases) {
        Polyline_t const arc(circle, static_cast<std::uint32_t>(bearings.size()), start, end);
        ASSERT_EQ(arc.size(), bearings.size());
        for (std::size_t i = 0; i < arc.size(); ++i) {
            Vector_t const spoke(Line_t(circle.Center(), arc[i]));
            EXPECT_NEAR(spoke.Length(), 1000.02, 0.02);
            // The remainder lets 359.9999 count as near 0.
            EXPECT_NEAR(std::remainder(spoke.Bearing() - bearings[i], 360), 0, 0.001);
        }
    }
    // A radius of zero yields no points at all, whereas a count of 1 fails an assertion.
    EXPECT_TRUE(Polyline_t(Circle_t({}, {}), 4, 0, 0).empty());
    EXPECT_FAILED_ASSERTION(Polyline_t(circle, 1, 0, 0));
}

TEST(Polyline, CanBeAppendedToItself) {
    Position_t const a = OnEquator(0), b = OnEquator(1000);
    EXPECT_EQ(Polyline_t().length() + Polyline_t{b}.length(), 0);

    Polyline_t polyline{a, b};
    // The source grows while it is being read, so its old end and storage cannot be relied on
    // during the append.
    polyline += polyline;
    polyline.reverse();
    EXPECT_EQ(polyline, (Polyline_t{b, a, b, a}));
    // The path b, a, b, a has three legs of 1000 m.
    EXPECT_NEAR(polyline.length(), 3000, 0.03);
}

// A 32-bit count precedes the positions, each with a flag for its altitude.
TEST(Polyline, IsReadWholeOrNotAtAll) {
    Polyline_t const stored{{1, 2}, {3, 4}};
    test::Bytes_t const bytes = Hex("02 00*3  01 00*3 02 00*3 00  03 00*3 04 00*3 00");
    EXPECT_EQ(Written(stored), bytes);

    Polyline_t polyline{{9, 9}};
    EXPECT_EQ(Read(bytes, polyline), bin::ios::goodbit);
    // In turn: no count, a count far beyond the one position that follows, and a second position
    // whose latitude lies beyond the pole.
    for (char const* damaged : {"", "ff ff ff ff  00*9", "03 00*3  00*9  ff ff ff 7f 00*5  00*9"}) {
        EXPECT_NE(Read(Hex(damaged), polyline), bin::ios::goodbit) << damaged;
    }
    // Checked after the failed reads, so none of them may have left a part of its data behind.
    EXPECT_EQ(polyline, stored);
}

}  // namespace
}  // namespace geo
