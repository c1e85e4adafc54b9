/*
 * Compares the fixed-point arithmetic and the map geometry built on it with doubles, exact
 * integers and hand-worked cases. Angles and coordinates are 32-bit integers in which 2^31 stands
 * for 180°, so longitudes wrap by themselves, and fractions such as cosines use the same 2^31 as
 * one. The later tests cover boxes, nearest points on segments, bearings, distances and polygons.
 * Random inputs come from fixed seeds, so a failure can be repeated. Tolerances appear where
 * rounding may differ, and exact equality is asked for elsewhere.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bits/MDB_FixedPoint.h"

namespace {

// As a longitude this is the 180° meridian. As a cosine argument it serves as exactly one, since
// its magnitude is 2^31, a value cMax just misses.
constexpr std::int32_t cMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t cMax = std::numeric_limits<std::int32_t>::max();

// Deg(90) is 1 << 30. Deg(180) would be 2^31, which does not fit, so the tests write cMin for that
// meridian.
std::int32_t Deg(double degrees) {
    return static_cast<std::int32_t>(std::llround(degrees * 0x1p31 / 180.0));
}

TEST(FixedPoint, TrigonometryIsRoundedDouble) {
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        // All 32 random bits are taken as a signed angle, so the whole circle is covered, negative
        // angles included.
        std::int32_t const angle = static_cast<std::int32_t>(random());
        double const radians = angle * std::numbers::pi / 0x1p31;
        // The results are scaled by cMax because 2^31 itself has no positive 32-bit form; the
        // cosine of 0 is therefore cMax.
        EXPECT_NEAR(mdb_fxd_cos_s32(angle), std::cos(radians) * cMax, 1.0) << angle;
        EXPECT_NEAR(mdb_fxd_sin_s32(angle), std::sin(radians) * cMax, 1.0) << angle;
    }
    EXPECT_EQ(mdb_fxd_cos_s32(0), cMax);
}

TEST(FixedPoint, ProductsQuotientsAndRoots) {
    EXPECT_EQ(mdb_fxd_mul_s32(1 << 30, 1 << 30), 1 << 29);  // ½ × ½
    EXPECT_EQ(mdb_fxd_mul_s32(-(1 << 30), 1 << 30), -(1 << 29));
    // Quotients are fractions of 2^31: 1 / 2 gives 2^30, and 1 / cMin gives -1. A quotient of one
    // or more saturates, as 2 / 2 does to cMax. Division by zero saturates by the sign of the
    // dividend, with 0 / 0 counted as positive.
    struct {
        std::int32_t a, b, quotient;
    } const divisions[] = {
        {1, 2, 1 << 30}, {-1, 2, -(1 << 30)}, {2, 2, cMax}, {5, 0, cMax},  {-5, 0, cMin},
        {2, -2, cMin},   {cMin, cMin, cMax},  {0, 0, cMax}, {1, cMin, -1},
    };
    for (auto const& division : divisions) {
        EXPECT_EQ(mdb_fxd_div_s32(division.a, division.b), division.quotient) << division.a << " / " << division.b;
    }
    // Roots round to the nearest integer: √6 ≈ 2.45 gives 2 and √7 ≈ 2.65 gives 3. The root of the
    // largest 64-bit value would round to 2^32 and is held at 0xFFFFFFFF.
    struct {
        std::uint64_t value;
        std::uint32_t root;
    } const roots[] = {{0, 0},
                       {1, 1},
                       {2, 1},
                       {3, 2},
                       {6, 2},
                       {7, 3},
                       {25, 5},
                       {30, 5},
                       {31, 6},
                       {~std::uint64_t{0}, 0xFFFFFFFF},
                       {0xFFFFFFFE00000001ull, 0xFFFFFFFF}};
    for (auto const& root : roots) EXPECT_EQ(mdb_fxd_sqrt_u64(root.value), root.root) << root.value;
    // Around k² and (k + ½)², where an estimate a little off gives the wrong root: k² − 1 rounds up to k, k² + k
    // stays at k, k² + k + 1 is k + 1. Up to 2^26 the roots of values below 2^52, and a few beyond.
    std::mt19937_64 random(3);
    // The bases start at 2 because k² − 1 rounds to k only from there on: for k = 1 it is 0, whose
    // root is 0. The last base is the largest whose k + 1 still fits 32 bits.
    std::vector<std::uint64_t> bases = {
        2, 3, (1ull << 26) - 2, (1ull << 26) - 1, 1ull << 26, (1ull << 26) + 1, 0xFFFFFFFEull};
    for (int i = 0; i < 200; ++i) bases.push_back(2 + random() % ((1ull << 26) - 2));
    for (std::uint64_t const k : bases) {
        std::uint64_t const square = k * k;
        EXPECT_EQ(mdb_fxd_sqrt_u64(square - 1), k) << k;
        EXPECT_EQ(mdb_fxd_sqrt_u64(square), k) << k;
        EXPECT_EQ(mdb_fxd_sqrt_u64(square + k), k) << k;
        EXPECT_EQ(mdb_fxd_sqrt_u64(square + k + 1), k + 1) << k;
    }
    for (int i = 0; i < 1000; ++i) {
        // The random shift spreads the values over all magnitudes; unshifted ones would nearly all
        // be close to the top of the range.
        std::uint64_t const value = random() >> (random() % 64);
        long double const exact = std::sqrt(static_cast<long double>(value));
        EXPECT_LE(std::fabs(static_cast<long double>(mdb_fxd_sqrt_u64(value)) - exact), 0.5L) << value;
    }
}

TEST(FixedPoint, AngleOfAVector) {
    // A quarter turn is 1 << 30, so (3, 3) gives 1 << 29 for 45° and (-3, -3) gives -(3 << 29) for
    // -135°. The zero vector has no direction and answers 90°. Straight west comes out one unit
    // short of cMin.
    struct {
        std::int32_t x, y, angle;
    } const cases[] = {
        {1, 0, 0},       {0, 5, 1 << 30},      {0, 0, 1 << 30}, {0, -5, -(1 << 30)}, {-7, 0, -2147483647},
        {3, 3, 1 << 29}, {-3, -3, -(3 << 29)},
    };
    for (auto const& c : cases) EXPECT_EQ(mdb_fxd_atan2_s32(c.x, c.y), c.angle) << c.x << ", " << c.y;
}

TEST(FixedPoint, ScaledProductRoundsHalvesUpAndSaturatesAtZero) {
    // The result is a × b / c with halves going towards plus infinity: 15 / 2 = 7.5 gives 8, while
    // -15 / 2 = -7.5 gives -7. The product needs 64 bits, as cMin × cMin is 2^62. With c zero the
    // sign of the product picks the limit, and a zero product gives cMax.
    struct {
        std::int32_t a, b, c, result;
    } const cases[] = {
        {5, 3, 2, 8},
        {-5, 3, 2, -7},
        {7, 1, 2, 4},
        {-7, 1, 2, -3},
        {10, 10, 3, 33},
        {cMin, cMin, cMin, cMin},
        {cMax, cMax, cMax, cMax},
        {4, 5, 0, cMax},
        {-4, 5, 0, cMin},
        {0, 5, 0, cMax},
    };
    for (auto const& c : cases) EXPECT_EQ(mdb_scale_s32(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}

TEST(FixedPoint, SegmentLength) {
    EXPECT_EQ(mdb_seglen(3, 4, cMin), 5u);
    EXPECT_EQ(mdb_seglen(-3, -4, cMin), 5u);
    // The third argument scales the first difference, the one in longitude: 1000 at a cosine of
    // one half is 500.
    EXPECT_EQ(mdb_seglen(1000, 0, 1 << 30), 500u);
    EXPECT_EQ(mdb_seglen(cMin, 0, cMin), static_cast<std::uint32_t>(cMax));
    EXPECT_EQ(mdb_seglen(cMin, cMin, cMin), 3037000499u);  // √2 × 2^31, nearest
}

TEST(Boxes, CrossTheMeridianWhenEastLiesBelowWest) {
    // Box fields run north, east, south, west. This one starts at 170° and goes east over 180° to
    // -170°, so it is 20° wide although its east is the smaller number.
    MDB_bbox_type_tag const pacific = {Deg(10), Deg(-170), Deg(-10), Deg(170)};
    std::uint8_t inside = 9;
    scposn_type at180 = {0, cMin};
    MDB_pnt_in_bbx(&pacific, &at180, &inside);
    EXPECT_EQ(inside, 1);
    scposn_type atZero = {0, 0};
    MDB_pnt_in_bbx(&pacific, &atZero, &inside);
    EXPECT_EQ(inside, 0);
    // The edges belong to the box; a single unit further north is already outside.
    scposn_type onEdge = {Deg(10), Deg(170)};
    MDB_pnt_in_bbx(&pacific, &onEdge, &inside);
    EXPECT_EQ(inside, 1);
    scposn_type north = {Deg(10) + 1, Deg(175)};
    MDB_pnt_in_bbx(&pacific, &north, &inside);
    EXPECT_EQ(inside, 0);

    // Each box is tested against the pacific one. The second reaches 10° too far east, so it
    // overlaps without lying within. The fourth has fitting longitudes but starts at 11°, above
    // the northern edge at 10°. The last leaves out just 175° to -175°, so it meets pacific in the
    // 5° at either end.
    struct {
        MDB_bbox_type_tag b;
        std::uint8_t within, overlaps;
    } const cases[] = {
        {{Deg(5), Deg(-175), Deg(-5), Deg(175)}, 1, 1}, {{Deg(5), Deg(-160), Deg(-5), Deg(175)}, 0, 1},
        {{Deg(5), Deg(10), Deg(-5), Deg(0)}, 0, 0},     {{Deg(20), Deg(-175), Deg(11), Deg(175)}, 0, 0},
        {{Deg(5), Deg(175), Deg(-5), Deg(-175)}, 0, 1},  // Round the other way: the whole world but a gap.
    };
    for (auto const& c : cases) {
        std::uint8_t within = 9;
        std::uint8_t overlaps = 9;
        mdb_rgn_in_bbx(&pacific, &c.b, &within);
        MDB_bbxs_ovrlp(&pacific, &c.b, &overlaps);
        EXPECT_EQ(within, c.within) << c.b.west << " to " << c.b.east;
        EXPECT_EQ(overlaps, c.overlaps) << c.b.west << " to " << c.b.east;
    }
    std::uint8_t none = 9;
    // The invalid box must hold no position, not even (0, 0), which a zeroed box with inclusive
    // edges would contain.
    MDB_pnt_in_bbx(MDB_get_invalid_bbox(), &atZero, &none);
    EXPECT_EQ(none, 0);
}

TEST(Boxes, SearchBoxAroundAPosition) {
    std::int32_t const half = 1 << 30;  // cos 60° in Q31
    scposn_type const position = {Deg(60), Deg(179)};
    MDB_bbox_type_tag box{};
    MDB_calc_srch_bbox(&position, Deg(1), half, &box);
    EXPECT_EQ(box.north, Deg(60) + Deg(1));
    EXPECT_EQ(box.south, Deg(60) - Deg(1));
    EXPECT_EQ(box.west, Deg(179) - 2 * Deg(1));                                            // Twice as wide at 60°.
    // The sum is 181°, beyond the signed range. Adding as unsigned makes it wrap to -179° without
    // a signed overflow.
    EXPECT_EQ(box.east, static_cast<std::int32_t>(std::uint32_t(Deg(179)) + 2 * Deg(1)));  // Wraps past 180°.

    // Near the poles the radius outgrows 90° × the cosine and is its own half-width; latitudes stop at the poles.
    scposn_type const pole = {Deg(89), 0};
    MDB_calc_srch_bbox(&pole, cMax, 1, &box);
    EXPECT_EQ(box.north, 1 << 30);
    EXPECT_EQ(box.south, -(1 << 30));
    EXPECT_EQ(box.east, cMax);
    EXPECT_EQ(box.west, -cMax);
}

TEST(Boxes, TighteningIntersectsOrLeavesAWideRadiusAlone) {
    MDB_bbox_type_tag box = {Deg(10), Deg(10), Deg(-10), Deg(-10)};
    scposn_type const position = {Deg(8), Deg(8)};
    // The radius spans 4° to 12° both ways. The box already ends at 10°, so just the south and
    // west sides move in; tightening must not widen a side.
    MDB_tighten_bbx(&box, &position, cMax, Deg(4));
    EXPECT_EQ(box.north, Deg(10));
    EXPECT_EQ(box.south, Deg(8) - Deg(4));
    EXPECT_EQ(box.west, Deg(8) - Deg(4));
    EXPECT_EQ(box.east, Deg(10));

    MDB_bbox_type_tag wide = {Deg(10), Deg(10), Deg(-10), Deg(-10)};
    // 2^20 / 2^31 is 1/2048, and 90° / 2048 is about 0.04°. The latitudes stay as they were too,
    // although the radius alone would have put the south at 7°.
    MDB_tighten_bbx(&wide, &position, 1 << 20, Deg(1));  // 1° is beyond 90° × a tiny cosine.
    EXPECT_EQ(wide.north, Deg(10));
    EXPECT_EQ(wide.south, Deg(-10));
    scposn_type const beyondPole = {cMax - 5, 0};
    MDB_bbox_type_tag near = {1 << 30, Deg(10), 0, Deg(-10)};
    MDB_tighten_bbx(&near, &beyondPole, cMax, 1 << 29);  // The latitude plus the radius passes 2^31 in 32 bits.
    EXPECT_EQ(near.north, 1 << 30);
    // This south is about 135°, above the north at 90°. An empty intersection is left in that
    // form.
    EXPECT_EQ(near.south, cMax - 5 - (1 << 29));
}

// The nearest point by doubles, in the scaled plane.
struct Nearest_t {
    double latitude, longitude, distance;
};
// Projects p onto the line through a and b after shrinking longitudes by the cosine, and clamps
// the fraction t so that the point stays between the ends. An empty segment takes t = 0, which is
// a. The offset in longitude is divided by the cosine again on return, while the distance stays in
// the scaled plane.
Nearest_t NearestByDouble(scposn_type a, scposn_type b, scposn_type p, double cosine) {
    double const abx = (double(b.lon) - a.lon) * cosine, aby = double(b.lat) - a.lat;
    double const apx = (double(p.lon) - a.lon) * cosine, apy = double(p.lat) - a.lat;
    double const length2 = abx * abx + aby * aby;
    double t = length2 == 0 ? 0 : (abx * apx + aby * apy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    double const x = abx * t, y = aby * t;
    return {a.lat + y, a.lon + x / cosine, std::hypot(apx - x, apy - y)};
}

TEST(NearestSegmentPoint, AgreesWithDoubles) {
    std::mt19937 random(11);
    // The small range keeps every difference far from 180°, because NearestByDouble subtracts
    // longitudes without wrapping.
    std::uniform_int_distribution<std::int32_t> coordinate(-(1 << 22), 1 << 22);
    for (int i = 0; i < 3000; ++i) {
        scposn_type const a = {coordinate(random), coordinate(random)};
        scposn_type const b = {coordinate(random), coordinate(random)};
        scposn_type const p = {coordinate(random), coordinate(random)};
        // The cosine is at least 1/8, which bounds the longitude tolerance below at 1 + 3 × 8 = 25
        // units.
        std::int32_t const cosine = std::uniform_int_distribution<std::int32_t>(1 << 28, cMax)(random);
        scposn_type nearest{};
        std::uint32_t const distance = mdb_nearest_segpnt(&a, &b, &p, &nearest, cosine);
        Nearest_t const expected = NearestByDouble(a, b, p, cosine / 0x1p31);
        EXPECT_NEAR(nearest.lat, expected.latitude, 3) << i;
        // The distance along the segment is a whole number of units, so the longitude is good to a few units
        // divided by the cosine.
        EXPECT_NEAR(nearest.lon, expected.longitude, 1 + 3 * 0x1p31 / cosine) << i;
        EXPECT_NEAR(distance, expected.distance, 6) << i;
    }
}

TEST(NearestSegmentPoint, EndsAndEmptySegments) {
    scposn_type const a = {0, 0};
    scposn_type const b = {0, 100};
    scposn_type nearest{};
    scposn_type const beyond = {30, 140};
    // Past the end the nearest point is b: 30 north and 40 east of it make 50.
    EXPECT_EQ(mdb_nearest_segpnt(&a, &b, &beyond, &nearest, cMin), 50u);
    EXPECT_EQ(nearest.lon, 100);
    scposn_type const before = {-4, -3};
    EXPECT_EQ(mdb_nearest_segpnt(&a, &b, &before, &nearest, cMin), 5u);
    EXPECT_EQ(nearest.lon, 0);
    scposn_type const above = {7, 40};
    EXPECT_EQ(mdb_nearest_segpnt(&a, &b, &above, &nearest, cMin), 7u);
    EXPECT_EQ(nearest.lat, 0);
    EXPECT_EQ(nearest.lon, 40);
    EXPECT_EQ(mdb_nearest_segpnt(&a, &a, &above, &nearest, cMin), mdb_seglen(40, 7, cMin));
    EXPECT_EQ(nearest.lon, 0);
    // A position on either end is that end, however the segment's length rounds.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> coordinate(-(1 << 16), 1 << 16);
    for (int i = 0; i < 2000; ++i) {
        scposn_type const s = {coordinate(random) * 256, coordinate(random) * 256};
        // The division by 8 comes before the multiplication, so both ends remain multiples of 256.
        // The offsets may be zero, which makes an empty segment.
        scposn_type const e = {s.lat + coordinate(random) / 8 * 256, s.lon + coordinate(random) / 8 * 256};
        std::int32_t const cosine = std::uniform_int_distribution<std::int32_t>(1 << 28, cMax)(random);
        for (scposn_type const& end : {s, e}) {
            EXPECT_EQ(mdb_nearest_segpnt(&s, &e, &end, &nearest, cosine), 0u) << i;
            // No tolerance here: the end itself must come back, not a point rounded near it.
            EXPECT_EQ(nearest, end) << i;
        }
    }
}

TEST(Bearings, EighthsAndCompassBytes) {
    scposn_type const origin = {0, 0};
    // Eighths count clockwise from 2 for north to 9 for north-west, and 1 means that both
    // positions are equal. Compass bytes divide the full turn into 256, so east is 64 and each
    // eighth adds 32.
    struct {
        std::int32_t north, east;
        std::uint8_t eighth, compass;
    } const cases[] = {
        {100, 0, 2, 0},       {100, 100, 3, 32}, {0, 100, 4, 64},     {-100, 100, 5, 96}, {-100, 0, 6, 128},
        {-100, -100, 7, 160}, {0, -100, 8, 192}, {100, -100, 9, 224}, {0, 0, 1, 0},
    };
    for (auto const& c : cases) {
        scposn_type const to = {c.north, c.east};
        EXPECT_EQ(mdb_determine_1way_dir(&origin, &to), c.eighth) << c.north << ", " << c.east;
        EXPECT_EQ(mdb_rte_calc_seg_angle(&origin, &to), c.compass) << c.north << ", " << c.east;
    }
    // At 60° a degree east is half a degree north: the bearing is about 63.4°, north-east.
    scposn_type const from = {Deg(60), 0};
    scposn_type const to = {Deg(60.5), Deg(2)};
    EXPECT_EQ(mdb_determine_1way_dir(&from, &to), 3);
    // 63.4° × 256 / 360 is 45.1, so 45. The nearest eighth is still north-east, which reaches up
    // to 67.5°.
    EXPECT_EQ(mdb_rte_calc_seg_angle(&from, &to), 45);
    scposn_type const left = {10, 50};
    scposn_type const right = {-10, 50};
    scposn_type const east = {0, 100};
    // Seen along the way from origin to east, north is on the left and answers 1.
    EXPECT_EQ(mdb_get_side(&origin, &east, &left), 1);
    EXPECT_EQ(mdb_get_side(&origin, &east, &right), 0);
}

}  // namespace

namespace {

TEST(BoxHelpers, FlatDistancesAndRoughBoxes) {
    scposn_type const a = {0, 0};
    scposn_type const b = {Deg(1), 0};
    EXPECT_NEAR(MDB_flat_dist(&a, &b), 111326.0, 2.0);  // a degree of latitude, on this project's circle
    scposn_type const c = {Deg(60), 0};
    scposn_type const d = {Deg(60), Deg(1)};
    // At 60° a degree of longitude is half as long as one of latitude.
    EXPECT_NEAR(MDB_flat_dist(&c, &d), 111326.0 / 2, 2.0);
    MDB_bbox_type_tag const box = {100, 50, -100, -50};
    scposn_type const centre = {0, 0};
    // The answer is the distance to the farthest corner, here 50 in longitude and 100 in latitude.
    EXPECT_EQ(MDB_max_dst_to_bbx(&centre, &box, cMin), mdb_seglen(50, 100, cMin));
    MDB_bbox_type_tag rough{};
    scposn_type const from = {0, -300};
    scposn_type const to = {400, 0};
    MDB_calc_rough_bbox(&from, &to, 480, &rough);  // shorter than their distance of 500: their own box
    EXPECT_EQ(rough, (MDB_bbox_type_tag{400, 0, 0, -300}));
    // The length exceeds the direct distance by 700 - 500 = 200, and half of that goes on each
    // side.
    MDB_calc_rough_bbox(&from, &to, 700, &rough);  // 100 more on every side, give or take the cosine's rounding
    EXPECT_NEAR(rough.north, 500, 1);
    EXPECT_NEAR(rough.south, -100, 1);
    EXPECT_NEAR(rough.west, -400, 2);
    EXPECT_NEAR(rough.east, 100, 2);
    scposn_type const east = {0, Deg(179)};
    scposn_type const west = {0, Deg(-179)};
    MDB_calc_rough_bbox(&east, &west, 0, &rough);  // the shorter way round, across 180°
    EXPECT_EQ(rough.west, Deg(179));
    EXPECT_EQ(rough.east, Deg(-179));
}

TEST(BoxHelpers, EvenOddPolygons) {
    // A square with a notch, and one across 180°.
    scposn_type const notched[] = {{0, 0}, {0, 10}, {10, 10}, {10, 6}, {4, 5}, {10, 4}, {10, 0}};
    MDB_bbox_type_tag const box = {10, 10, 0, 0};
    struct {
        scposn_type position;
        int inside;
    } const cases[] = {{{2, 2}, 1}, {{9, 5}, 0}, {{5, 8}, 1}, {{11, 5}, 0}, {{5, -1}, 0}};
    for (auto const& c : cases) {
        EXPECT_EQ(MDB_pnt_in_polygon(notched, 7, &box, &c.position), c.inside)
            << c.position.lat << "," << c.position.lon;
    }
    scposn_type const pacific[] = {{-10, Deg(170)}, {-10, Deg(-170)}, {10, Deg(-170)}, {10, Deg(170)}};
    MDB_bbox_type_tag const across = {10, Deg(-170), -10, Deg(170)};
    scposn_type const at180 = {0, cMin};
    scposn_type const atZero = {0, 0};
    EXPECT_EQ(MDB_pnt_in_polygon(pacific, 4, &across, &at180), 1);
    EXPECT_EQ(MDB_pnt_in_polygon(pacific, 4, &across, &atZero), 0);
    // Two vertices enclose no area, so the position that was inside the full square is now
    // outside.
    EXPECT_EQ(MDB_pnt_in_polygon(pacific, 2, &across, &at180), 0);
}

}  // namespace
