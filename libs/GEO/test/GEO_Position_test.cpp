/*
 * Checks positions, which hold angles as 32-bit integers with 2^32 to a turn, so that longitudes
 * wrap by themselves while latitudes are confined to the poles. The cases sit on the borders of
 * rounding, wrapping, tolerance and range, and often use NaN or infinity. Setters and reads that
 * fail are followed by a check that the old value is still there.
 */
#include <limits>

#include "GEO_Position.h"
#include "GEO_Testing.h"

namespace geo {
namespace {

using test::Hex;

constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double cInfinity = std::numeric_limits<double>::infinity();

// Exact comparison is meant here: the last digits follow from a shortened pi, where full precision
// would give 57.29577951308232 degrees per radian.
TEST(Constants, FollowFromTheShortPi) {
    EXPECT_EQ(glo::gcDegreesPerRadian, 57.29577951308238);
    EXPECT_EQ(glo::gcRadiansPerDegree, 0.017453292519943278);
    EXPECT_EQ(gcSemisPerDegree, 11930464.711111112);
    EXPECT_EQ(gcSemisPerRadian, 683565275.5764323);
    EXPECT_EQ(gcWGS84Flatness, 0.0033528106647474805);
    EXPECT_EQ(gcMetersPerSemi, 0.009330691929342794);
    EXPECT_EQ(gcAngularEpsilon, 1.567855942887398e-10);
}

// Rounding comes before wrapping: 179.99999999 degrees is 0.12 semis short of half a turn, rounds
// up to it and becomes gcMinLon, while 179.99999992 is 0.95 short and stays at gcMaxLon. NaN and
// infinity also give gcMinLon instead of throwing.
TEST(Position, LongitudesWrapAndRoundHalvesAwayFromZero) {
    struct {
        double degrees;
        std::int32_t semis;
    } const cases[] = {
        {90, 1 << 30},
        {180, gcMinLon},
        {-180, gcMinLon},
        {540, gcMinLon},
        {179.99999999, gcMinLon},
        {179.99999992, gcMaxLon},
        {-0.0000001, -1},
        {2.5 / gcSemisPerDegree, 3},
        {-2.5 / gcSemisPerDegree, -3},
        {270, -(1 << 30)},
        {cNaN, gcMinLon},
        {cInfinity, gcMinLon},
    };
    for (auto const& [degrees, semis] : cases) {
        Position_t position;
        position.LonDegrees(degrees);
        EXPECT_EQ(position.Lon(), semis) << degrees;
    }

    Position_t position;
    position.LonRadians(glo::gcPi);
    EXPECT_EQ(position.Lon(), gcMinLon);
    position.LonRadians(-1);
    // One radian is 683565275.576 semis, and the half rule rounds it away from zero.
    EXPECT_EQ(position.Lon(), -683565276);
}

TEST(Position, ALatitudeBeyondAPoleIsRefusedAndChangesNothing) {
    Position_t position;
    // Whole turns are dropped before the range is tested, so 270 is taken as -90, the south pole;
    // 180 remains out of range.
    position.LatDegrees(270);
    EXPECT_EQ(position.Lat(), gcMinLat);
    position.LatDegrees(90);
    EXPECT_EQ(position.Lat(), gcMaxLat);

    for (double const degrees : {90.0000001, -90.0000001, 180.0, cNaN, cInfinity}) {
        EXPECT_THROW(position.LatDegrees(degrees), glo::OutOfRange_t) << degrees;
    }
    EXPECT_THROW(position.LatRadians(1.571), glo::OutOfRange_t);
    EXPECT_THROW(position.Lat(gcMinLat - 1), glo::OutOfRange_t);
    EXPECT_THROW(Position_t(gcMaxLat + 1, 0), glo::OutOfRange_t);
    // The position is still at the north pole, so a single semi more leaves the range.
    EXPECT_THROW(Posdiff_t{Semidiff_t(1)} + position, glo::OutOfRange_t);
    // None of the refused values may have been stored.
    EXPECT_EQ(position.Lat(), gcMaxLat);
}

TEST(Position, DifferencesWrapAndNeedBothAltitudes) {
    Position_t const from(-5, gcMaxLon - 3, 10.0);
    // The longitude goes 11 semis eastward across the seam: 3 to gcMaxLon, 1 to gcMinLon and 7
    // more. A third is cut to 3 for both angles, and the altitude difference of 30 becomes 10.
    Posdiff_t const way = Position_t(5, gcMinLon + 7, 40.0) - from;
    EXPECT_EQ(way / 3 + from, Position_t(-2, gcMaxLon, 20.0));
    EXPECT_EQ(way + Position_t(0, gcMaxLon), Position_t(10, gcMinLon + 10));
    EXPECT_FALSE(((from - Position_t()) / 2).alt.IsKnown());

    // The quotients leave the 32-bit range, 2^33 - 2 above and -10 below, and stop at its ends.
    EXPECT_EQ((Semidiff_t(0xFFFFFFFF) / 0.5).Value(), 0xFFFFFFFF);
    EXPECT_EQ((Semidiff_t(10) / -1).Value(), 0U);
}

TEST(Position, ComesBackFromItsUnitVector) {
    EXPECT_THAT(At(30, 90).Cartesian(), testing::Pointwise(testing::DoubleNear(1e-9), {0.0, std::sqrt(0.75), 0.5}));
    // One semi from the south pole the z component rounds to -1, so the latitude can be recovered
    // only from the tiny x and y.
    for (Position_t const& position :
         {At(47, 8, 400.0), At(-33, -180), At(90, 0), Position_t(gcMinLat + 1, gcMaxLon)}) {
        EXPECT_EQ(Position_t(position.Cartesian(), position.Alt()), position);
    }
}

// Both comparisons accept altitudes exactly 1 m apart and refuse 1.0000001. Sideways the fuzzy
// limit falls between 325 semis, 3.03 m, and 326, and it works across the seam, where gcMinLon and
// gcMaxLon are one semi apart. A NaN altitude is unequal yet fuzzily equal to a known one.
TEST(Position, EqualityAllowsAMetreOfAltitudeAndFuzzinessThreeSideways) {
    struct {
        Position_t a, b;
        bool isEqual, isFuzzyEqual;
    } const cases[] = {
        {{1, 2}, {1, 2}, true, true},
        {{1, 2, 5.0}, {1, 2, 6.0}, true, true},
        {{1, 2, 5.0}, {1, 2, 6.0000001}, false, false},
        {{1, 2, 0.0}, {1, 2}, false, false},
        {{1, 2, cNaN}, {1, 2, 0.0}, false, true},
        {{0, 0}, {325, 0}, false, true},
        {{0, 0}, {326, 0}, false, false},
        {{0, 0}, {0, 326}, false, false},
        {{0, gcMinLon}, {0, gcMaxLon}, false, true},
        {{0, gcMinLon}, {0, 0}, false, false},
    };
    for (auto const& [a, b, isEqual, isFuzzyEqual] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::pair(a, b)));
        // Both orders are tried, since either comparison must be symmetric.
        EXPECT_EQ(std::pair(a.Equal(b), b.Equal(a)), std::pair(isEqual, isEqual));
        EXPECT_EQ(std::pair(a.FuzzyEquals(b), b.FuzzyEquals(a)), std::pair(isFuzzyEqual, isFuzzyEqual));
    }
}

// A tenth of a degree north keeps the spherical 11131.94 m, while a full degree shrinks from
// 111319.49 to 110573.14. Along the equator the flattening changes nothing, and altitude does not
// count.
TEST(Distance, IsCorrectedForFlatteningBeyond18Kilometres) {
    struct {
        Position_t to;
        double metres;
    } const cases[] = {
        {{0, 0, 8000.0}, 0},        {{0, 1 << 30}, 10018754.17}, {{1 << 30, 0}, 10001958.68},
        {{11930465, 0}, 110573.14}, {{1193046, 0}, 11131.94},    {{0, gcMinLon}, 20037508.34},
    };
    for (auto const& [to, metres] : cases) EXPECT_NEAR(Distance({}, to), metres, 0.005);
}

// Numbers are little-endian: fe ff ff ff is -2, and 00*6 f0 3f is the double 1.0. The flag byte
// tells whether an altitude follows.
TEST(Position, IsStoredAsTwoAnglesAndAnOptionalAltitude) {
    test::Bytes_t const bytes = Hex("01 00 00 00  fe ff ff ff  01 00*6 f0 3f");
    EXPECT_EQ(Written(Position_t(1, -2, 1.0)), bytes);
    EXPECT_EQ(Written(Position_t(1, -2)), Hex("01 00 00 00  fe ff ff ff  00"));

    Position_t position;
    EXPECT_EQ(Read(bytes, position), bin::ios::goodbit);
    // The latitude 0x40000001 is one semi beyond the pole; the next input promises an altitude but
    // ends after one byte of it.
    EXPECT_EQ(Read(Hex("01 00 00 40  00*4  00"), position), bin::ios::badbit);
    EXPECT_NE(Read(Hex("00*8  01 00"), position), bin::ios::goodbit);
    EXPECT_EQ(position, Position_t(1, -2, 1.0));
}

}  // namespace
}  // namespace geo
