// Fixed-point trigonometry, products and quotients, the tests and combinations of boxes, bearings and sides of
// segments, flat distances and the point-in-polygon test.
#include "bits/MDB_FixedPoint.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "impl/bits/MDB_BoxTests.h"

namespace {

__extension__ typedef __int128 Int128_t;  // Products that may pass 2^63.

constexpr std::int32_t cOne = 0x7FFFFFFF;              // 1.0 in Q31.
constexpr std::int64_t cPole = std::int64_t{1} << 30;  // 90° in semicircles.
// Angles are in units of which 2^31 make half a circle, so the full circle is exactly the range of
// 32 bits and wrapping arithmetic goes round it.
constexpr double cRadiansPerSemicircle = std::numbers::pi / 2147483648.0;

// b − a as a signed offset, wrapping round the circle.
std::int32_t Difference(std::int32_t b, std::int32_t a) {
    // Unsigned subtraction wraps by definition, where signed overflow would be undefined. From
    // 2147483647 to -2147483648 the result is 1, a step across 180°.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
}

// Adds modulo the circle, so a longitude moved past 180° comes out on the other side.
std::int32_t Plus(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The eastward offset of a longitude from a west edge.
std::uint32_t East(std::int32_t longitude, std::int32_t west) {
    // Reaches up to 2^32 - 1, so a box across 180°, whose east is numerically below its west,
    // still gets its true width.
    return static_cast<std::uint32_t>(longitude) - static_cast<std::uint32_t>(west);
}

// Scales by 2^31 - 1, because 1.0 itself has no Q31 form, and saturates at both ends.
std::int32_t ToQ31(double value) {
    double const scaled = std::nearbyint(value * cOne);
    if (scaled >= cOne) return cOne;
    if (scaled <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
}

// The latitudes of a radius around a position, limited to the poles.
void Latitudes(std::int32_t latitude, std::int32_t radius, MDB_bbox_type_tag* box) {
    // In 64 bits, as latitude and radius together may pass 32 before the poles limit them.
    std::int64_t const south = std::int64_t{latitude} - radius;
    std::int64_t const north = std::int64_t{latitude} + radius;
    box->south = static_cast<std::int32_t>(south < -cPole ? -cPole : south);
    box->north = static_cast<std::int32_t>(north > cPole ? cPole : north);
}

}  // namespace

MDB_bbox_type_tag const* MDB_get_invalid_bbox() {
    return &MDB_invalid_bbox;
}

std::int32_t mdb_fxd_cos_s32(std::int32_t angle) {
    return ToQ31(std::cos(angle * cRadiansPerSemicircle));
}

std::int32_t mdb_fxd_sin_s32(std::int32_t angle) {
    return ToQ31(std::sin(angle * cRadiansPerSemicircle));
}

// 0.5 times 0.5 is 2^30 * 2^30 >> 31 = 2^29, or 0.25. The shift rounds down, also for negative
// products.
std::int32_t mdb_fxd_mul_s32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint64_t>((std::int64_t{a} * b) >> 31));
}

// The quotient as Q31, truncated toward zero: 1 / 4 gives 2^29. A quotient of magnitude 1 or more
// saturates by sign. That case also takes in b = 0, so the division below never meets a zero.
std::int32_t mdb_fxd_div_s32(std::int32_t a, std::int32_t b) {
    std::int64_t const magnitudeA = std::llabs(a);
    std::int64_t const magnitudeB = std::llabs(b);
    if (magnitudeA >= magnitudeB) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int32_t>::min() : cOne;
    }
    return static_cast<std::int32_t>((std::int64_t{a} * (std::int64_t{1} << 31)) / b);
}

// The nearest integer root: 6 gives 2, as 6 - 4 does not exceed 2, while 7 gives 3. Keeping the
// root within 32 bits keeps its square within 64.
std::uint32_t mdb::WideSqrt(std::uint64_t value) {
    std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
    // The double estimate may be off by one either way; settle on the floor.
    while (root > 0 && (root > 0xFFFFFFFFu || root * root > value)) --root;
    while (root < 0xFFFFFFFFu && (root + 1) * (root + 1) <= value) ++root;
    // Nearest: round up when value lies beyond root² + root, that is beyond (root + ½)².
    if (value - root * root > root && root < 0xFFFFFFFFu) ++root;
    return static_cast<std::uint32_t>(root);
}

// Takes x before y, unlike std::atan2. An x of zero gives exactly a quarter turn, upward when y is
// zero too.
std::int32_t mdb_fxd_atan2_s32(std::int32_t x, std::int32_t y) {
    if (x == 0) return y >= 0 ? (1 << 30) : -(1 << 30);
    double const turns = std::atan2(static_cast<double>(y), static_cast<double>(x)) / cRadiansPerSemicircle;
    double const rounded = std::nearbyint(turns);
    // Half a turn does not fit as a positive value, so both signs of it end as the same negative
    // number, one unit above the smallest.
    if (rounded >= 2147483648.0 || rounded <= -2147483648.0) return static_cast<std::int32_t>(0x80000001u);
    return static_cast<std::int32_t>(rounded);
}

// a * b / c, rounded to the nearest by halving a doubled quotient: 7 * 1 / 2 gives 7 doubled and
// (7 + 1) >> 1 = 4, while -3.5 becomes -3. A zero c saturates by the product's sign; a result
// beyond 32 bits keeps its low 32.
std::int32_t mdb_scale_s32(std::int32_t a, std::int32_t b, std::int32_t c) {
    Int128_t const product = static_cast<Int128_t>(a) * b;
    if (c == 0) return product < 0 ? std::numeric_limits<std::int32_t>::min() : cOne;
    Int128_t const doubled = (2 * product) / c;   // Truncates toward zero.
    Int128_t const rounded = (doubled + 1) >> 1;  // Arithmetic: halves go up.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
}

// Projects the position onto the segment in a flat plane, where longitudes are scaled by the
// cosine, and returns the distance to the point found. `nearest` is written before the other
// points are last read, so it must not be the same object as `end` or `position`.
std::uint32_t mdb_nearest_segpnt(scposn_type const* start, scposn_type const* end, scposn_type const* position,
                                 scposn_type* nearest, std::int32_t cosine) {
    std::int32_t const segmentX = mdb_fxd_mul_s32(Difference(end->lon, start->lon), cosine);
    std::int32_t const segmentY = Difference(end->lat, start->lat);
    std::int32_t const toX = mdb_fxd_mul_s32(Difference(position->lon, start->lon), cosine);
    std::int32_t const toY = Difference(position->lat, start->lat);
    std::uint32_t const length = mdb_seglen(segmentX, segmentY, std::numeric_limits<std::int32_t>::min());
    *nearest = *start;
    bool const atStart = position->lat == start->lat && position->lon == start->lon;
    // A position on the end falls at the end, which the rounded length could otherwise fall just short of.
    bool const atEnd = position->lat == end->lat && position->lon == end->lon;
    if (atEnd && !atStart) {
        *nearest = *end;
    } else if (!atStart && length != 0) {
        // The dot product over the length is the distance along the segment. For a segment (300,
        // 400) of length 500 and a position offset (150, 200), it is 125000 / 500 = 250, half way.
        // Zero or less keeps the start, the length or more gives the end.
        Int128_t const dot = static_cast<Int128_t>(segmentX) * toX + static_cast<Int128_t>(segmentY) * toY;
        Int128_t const along = dot / length;
        if (along >= length) {
            *nearest = *end;
        } else if (along > 0) {
            std::int64_t const offsetX = static_cast<std::int64_t>(segmentX * along / length);
            std::int64_t const offsetY = static_cast<std::int64_t>(segmentY * along / length);
            // Dividing by the cosine undoes the scaling, turning the flat offset back into
            // longitude units.
            nearest->lon = Plus(start->lon, mdb_fxd_div_s32(static_cast<std::int32_t>(offsetX), cosine));
            nearest->lat = Plus(start->lat, offsetY);
        }
    }
    return mdb_seglen(Difference(position->lon, nearest->lon), Difference(position->lat, nearest->lat), cosine);
}

// Longitude units shrink with the cosine, so the half width grows: at a cosine of 0.5 a radius of
// 1000 gives 2000. The division is used only while the result stays under 90°; beyond that the
// half width is the radius itself.
void MDB_calc_srch_bbox(scposn_type const* position, std::int32_t radius, std::int32_t cosine, MDB_bbox_type_tag* box) {
    Latitudes(position->lat, radius, box);
    std::int32_t const halfWidth =
        radius < mdb_fxd_mul_s32((1 << 30) - 1, cosine) ? mdb_fxd_div_s32(radius, cosine) : radius;
    box->west = Plus(position->lon, -std::int64_t{halfWidth});
    box->east = Plus(position->lon, halfWidth);
}

// Cuts the box down to the part around the position. Where the radius would span 90° of longitude
// or more to either side, the box stays as it is.
void MDB_tighten_bbx(MDB_bbox_type_tag* box, scposn_type const* position, std::int32_t cosine, std::int32_t radius) {
    if (radius >= mdb_fxd_mul_s32((1 << 30) - 1, cosine)) return;
    MDB_bbox_type_tag around{};
    Latitudes(position->lat, radius, &around);
    std::int32_t const halfWidth = mdb_fxd_div_s32(radius, cosine);
    around.west = Plus(position->lon, -std::int64_t{halfWidth});
    around.east = Plus(position->lon, halfWidth);
    MDB_bbox_type_tag const before = *box;
    MDB_combine_bbxs(box, &before, &around);
}

// Intersects two boxes, measuring longitudes from the wider one's west edge: 0 to 100 with 80 to
// 120 gives 80 to 100. Boxes that do not meet are not reported: separate latitudes leave south
// above north, and separate longitudes leave the wider box's range.
void MDB_combine_bbxs(MDB_bbox_type_tag* out, MDB_bbox_type_tag const* a, MDB_bbox_type_tag const* b) {
    bool const aWider = East(a->east, a->west) >= East(b->east, b->west);
    MDB_bbox_type_tag const wide = aWider ? *a : *b;
    MDB_bbox_type_tag const other = aWider ? *b : *a;
    std::uint32_t const span = East(wide.east, wide.west);
    out->south = a->south > b->south ? a->south : b->south;
    out->north = a->north < b->north ? a->north : b->north;
    out->west = East(other.west, wide.west) <= span ? other.west : wide.west;
    out->east = East(other.east, wide.west) <= span ? other.east : wide.east;
}

void MDB_bbxs_ovrlp(MDB_bbox_type_tag const* a, MDB_bbox_type_tag const* b, std::uint8_t* overlap) {
    *overlap = mdb::BoxesOverlap(*a, *b) ? 1 : 0;
}

// All four edges count as inside.
void MDB_pnt_in_bbx(MDB_bbox_type_tag const* box, scposn_type const* position, std::uint8_t* inside) {
    *inside = box->south <= position->lat && position->lat <= box->north &&
                      East(position->lon, box->west) <= East(box->east, box->west)
                  ? 1
                  : 0;
}

void mdb_rgn_in_bbx(MDB_bbox_type_tag const* a, MDB_bbox_type_tag const* b, std::uint8_t* inside) {
    *inside = mdb::BoxInside(*a, *b) ? 1 : 0;
}

// The sign of the cross product: 1 when the position lies left of the direction from start to end,
// 0 on the right or on the line. For a segment going north, a position to the west gives 1.
int mdb_get_side(scposn_type const* start, scposn_type const* end, scposn_type const* position) {
    // Each product may reach 2^62, so their difference can pass 64 bits.
    Int128_t const cross =
        static_cast<Int128_t>(Difference(end->lon, start->lon)) * Difference(position->lat, start->lat) -
        static_cast<Int128_t>(Difference(end->lat, start->lat)) * Difference(position->lon, start->lon);
    return cross > 0 ? 1 : 0;
}

namespace {

// The heading from a to b in turns (0 north, 0.25 east), or a negative value when they coincide.
double Heading(scposn_type const* a, scposn_type const* b) {
    std::int32_t const north = Difference(b->lat, a->lat);
    std::int32_t const eastward = Difference(b->lon, a->lon);
    if (north == 0 && eastward == 0) return -1;
    // Eastward steps are shortened by the cosine at the middle latitude, found from the wrapped
    // difference.
    double const meanLatitude = (static_cast<double>(a->lat) + north / 2.0) * cRadiansPerSemicircle;
    double const east = eastward * std::cos(meanLatitude);
    double turns = std::atan2(east, static_cast<double>(north)) / (2 * std::numbers::pi);
    // Moves western headings from the negative half into 0.5 to 1. Rounding may yield 1 itself,
    // which the callers' modulo folds back to north.
    return turns < 0 ? turns + 1 : turns;
}

}  // namespace

// Returns 1 when the points coincide, otherwise 2 for north and onward clockwise by eighths to 9.
// East is 0.25 turns, so eighth 2 and result 4; 0.95 turns rounds to eighth 8, which folds to 0
// and gives 2.
std::uint8_t mdb_determine_1way_dir(scposn_type const* from, scposn_type const* to) {
    double const turns = Heading(from, to);
    if (turns < 0) return 1;
    int const eighth = static_cast<int>(std::floor(turns * 8 + 0.5)) % 8;
    return static_cast<std::uint8_t>(2 + eighth);
}

// The heading in 256ths of a turn, east being 64. Coinciding points give 0, the same as north.
std::uint8_t mdb_rte_calc_seg_angle(scposn_type const* a, scposn_type const* b) {
    double const turns = Heading(a, b);
    if (turns < 0) return 0;
    return static_cast<std::uint8_t>(static_cast<int>(std::floor(turns * 256 + 0.5)) % 256);
}

namespace {

// The sum is taken in 64 bits before halving. The result is never zero: the smallest positive
// value takes its place.
std::int32_t MeanCosine(scposn_type const* a, scposn_type const* b) {
    std::int32_t const mean = static_cast<std::int32_t>((std::int64_t{a->lat} + b->lat) / 2);
    std::int32_t const cosine = mdb_fxd_cos_s32(mean);
    return cosine == 0 ? 1 : cosine;
}

}  // namespace

std::uint32_t MDB_flat_dist(scposn_type const* a, scposn_type const* b) {
    std::uint64_t const units = mdb_seglen(Difference(b->lon, a->lon), Difference(b->lat, a->lat), MeanCosine(a, b));
    // Scales so that the full circle of 2^32 units comes to 40076594 and half of it to 20038297;
    // adding 2^31 before the shift rounds to the nearest.
    return static_cast<std::uint32_t>((units * 40076594u + (1ull << 31)) >> 32);
}

// Tries the four corners and keeps the largest distance, with the one given cosine used for all of
// them.
std::uint32_t MDB_max_dst_to_bbx(scposn_type const* position, MDB_bbox_type_tag const* box, std::int32_t cosine) {
    std::uint32_t largest = 0;
    for (std::int32_t latitude : {box->north, box->south}) {
        for (std::int32_t longitude : {box->west, box->east}) {
            std::uint32_t const distance =
                mdb_seglen(Difference(longitude, position->lon), Difference(latitude, position->lat), cosine);
            if (distance > largest) largest = distance;
        }
    }
    return largest;
}

// A box that holds the points and the detours a path of the given length between them could make.
// `length` is in the same units as mdb_seglen's result.
void MDB_calc_rough_bbox(scposn_type const* a, scposn_type const* b, std::uint32_t length, MDB_bbox_type_tag* box) {
    // The points' own box, its longitudes the shorter way round.
    bool const eastward = Difference(b->lon, a->lon) >= 0;
    box->west = eastward ? a->lon : b->lon;
    box->east = eastward ? b->lon : a->lon;
    box->north = a->lat > b->lat ? a->lat : b->lat;
    box->south = a->lat > b->lat ? b->lat : a->lat;
    std::int32_t const cosine = MeanCosine(a, b);
    std::uint32_t const distance = mdb_seglen(Difference(b->lon, a->lon), Difference(b->lat, a->lat), cosine);
    // A path no longer than the straight line has no slack, so the points' own box stands.
    if (length <= distance) return;
    // Half the slack, rounded up, goes on each side, since a detour must also come back: length
    // 1000 over a distance of 600 leaves a margin of 200.
    std::int64_t const margin = (std::int64_t{length} - distance + 1) / 2;
    std::int64_t const north = box->north + margin;
    std::int64_t const south = box->south - margin;
    box->north = static_cast<std::int32_t>(north > cPole ? cPole : north);
    box->south = static_cast<std::int32_t>(south < -cPole ? -cPole : south);
    // The margin can reach 2^31, one more than a signed 32-bit value holds.
    std::int32_t const clamped = margin > cOne ? cOne : static_cast<std::int32_t>(margin);
    std::int32_t const halfWidth = mdb_fxd_div_s32(clamped, cosine);
    // Widening by a full circle or more would wrap the edges past each other and leave a narrow
    // box. The sum is made in 64 bits so that this shows.
    if (std::uint64_t{East(box->east, box->west)} + 2ull * static_cast<std::uint32_t>(halfWidth) >= 0xFFFFFFFFull) {
        box->west = std::numeric_limits<std::int32_t>::min();  // The whole world.
        box->east = cOne;
        return;
    }
    box->west = Plus(box->west, -std::int64_t{halfWidth});
    box->east = Plus(box->east, halfWidth);
}

// Counts the edges that a ray going east from the position crosses; an odd number means inside.
// `box` must enclose the shape, as a point west of its west edge would wrap to a huge offset.
int MDB_pnt_in_polygon(scposn_type const* shape, std::uint32_t count, MDB_bbox_type_tag const* box,
                       scposn_type const* position) {
    std::uint8_t inBox = 0;
    MDB_pnt_in_bbx(box, position, &inBox);
    if (!inBox || count < 3) return 0;
    // Longitudes as offsets east of the box's west edge, so that a shape across 180° stays in one piece.
    std::int64_t const x = East(position->lon, box->west);
    std::int64_t const y = position->lat;
    bool inside = false;
    // j trails i and starts at the last point, so the edge that closes the shape is tested too.
    for (std::uint32_t i = 0, j = count - 1; i < count; j = i++) {
        std::int64_t const xi = East(shape[i].lon, box->west), yi = shape[i].lat;
        std::int64_t const xj = East(shape[j].lon, box->west), yj = shape[j].lat;
        // A point exactly at the latitude counts as not above it, so a corner shared by two edges
        // is not counted twice, and level edges drop out before any comparison.
        if ((yi > y) == (yj > y)) continue;
        // Where the edge meets the latitude, compared without division.
        Int128_t const lhs = static_cast<Int128_t>(x - xi) * (yj - yi);
        Int128_t const rhs = static_cast<Int128_t>(xj - xi) * (y - yi);
        // Multiplying by the edge's height turns the comparison round when the edge runs down. For
        // an edge from (0, 0) to (10, 10) and the position (3, 5), lhs is 30 and rhs 50: the edge
        // lies to the east and is crossed.
        if ((yj > yi) ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside ? 1 : 0;
}
