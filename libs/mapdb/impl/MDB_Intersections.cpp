/*
 * Tests two map segments for a crossing point, and rewrites a label in place without control
 * bytes. The crossing test goes from boxes to shared ends to cross-product signs, and only then
 * divides to place the point. Coordinate differences wrap modulo 2^32, so a segment over the
 * longitude seam is measured the short way round.
 */
#include "MDB_Intersections.h"

#include <cstdlib>
#include <cstring>

#include "MDB_FixedPoint.h"

namespace {

// Stored in out->lat before the first test, so a false result leaves this marker there and
// out->lon untouched.
constexpr std::uint32_t cNoCrossing = 0xBFFFFFFF;
constexpr std::uint32_t cHalfTurn = 0x7FFFFFFE;

// Unsigned arithmetic avoids signed overflow, and the wrapped result is the short way round:
// 0x7FFFFFF0 minus -0x7FFFFFF0 gives -32.
std::int32_t Minus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t Plus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The box of a segment: latitudes without their marker bit, longitudes the shorter way round.
MDB_bbox_type_tag SegmentBox(scposn_type const& a, scposn_type const& b) {
    std::int32_t const latA = a.lat & ~1, latB = b.lat & ~1;
    std::int32_t const low = a.lon < b.lon ? a.lon : b.lon, high = a.lon < b.lon ? b.lon : a.lon;
    // For -0x70000000 and 0x70000000 the gap is 0xE0000000, over half a turn, so the two
    // longitudes swap places in the box.
    bool const across = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) > cHalfTurn;
    return {latA > latB ? latA : latB, across ? low : high, latA < latB ? latA : latB, across ? high : low};
}

bool Same(scposn_type const& a, scposn_type const& b) {
    return a.lat == b.lat && a.lon == b.lon;
}

// The cross product of direction (from → to) with (point − from), longitude as x and latitude as y.
std::int64_t Cross(scposn_type const& from, scposn_type const& to, scposn_type const& point) {
    std::int64_t const dx = Minus(to.lon, from.lon), dy = Minus(to.lat, from.lat);
    std::int64_t const ex = Minus(point.lon, from.lon), ey = Minus(point.lat, from.lat);
    return dx * ey - dy * ex;
}

// Zero counts as both sides, so an end lying exactly on the other line passes.
bool Apart(std::int64_t a, std::int64_t b) {
    return (a <= 0 && b >= 0) || (a >= 0 && b <= 0);
}

// Nearest multiple of 256, halves upward: 0x17F gives 0x100 and 0x180 gives 0x200.
std::int32_t Rounded(std::int32_t value) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(value) + 128u) & ~0xFFu);
}

// The byte after the icon codes: the letter of road icon `code`.
char IconLetter(std::uint8_t code) {
    static char const cLetters[] = " IUSMPO";
    return code < 7 ? cLetters[code] : ' ';
}

}  // namespace

bool mdb_segx_chk(scposn_type const* p, scposn_type const* q, scposn_type* out) {
    out->lat = static_cast<std::int32_t>(cNoCrossing);
    MDB_bbox_type_tag const boxP = SegmentBox(p[0], p[1]), boxQ = SegmentBox(q[0], q[1]);
    std::uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&boxP, &boxQ, &overlap);
    if (overlap == 0) return false;
    // A shared end gives a zero cross product, which Apart accepts, so these joined segments must
    // be turned away first.
    if (Same(p[0], q[0]) || Same(p[0], q[1]) || Same(p[1], q[0])) return false;
    std::int64_t const c1 = Cross(p[0], p[1], q[0]), c2 = Cross(p[0], p[1], q[1]);
    if (!Apart(c1, c2) || !Apart(Cross(q[0], q[1], p[0]), Cross(q[0], q[1], p[1]))) return false;
    // The distances of q's ends from line p are in the ratio |c1| to |c2|, so the crossing lies
    // |c1| / (|c1| + |c2|) along q: 30 and -10 give three quarters. Halving both together keeps
    // that ratio while the sum is brought into 31 bits.
    std::uint64_t a = static_cast<std::uint64_t>(std::llabs(c1)), b = static_cast<std::uint64_t>(std::llabs(c2));
    while (a + b > 0x7FFFFFFFu) a >>= 1, b >>= 1;
    std::int32_t const t = mdb_fxd_div_s32(static_cast<std::int32_t>(a), static_cast<std::int32_t>(a + b));
    out->lat = Rounded(Plus(q[0].lat, mdb_fxd_mul_s32(t, Minus(q[1].lat, q[0].lat))));
    out->lon = Rounded(Plus(q[0].lon, mdb_fxd_mul_s32(t, Minus(q[1].lon, q[0].lon))));
    return true;
}

void mdb_lbl2sortkey(MDB_work_area_tag_type* wa, char* text, std::uint32_t length) {
    (void)wa;
    std::size_t const n = strnlen(text, length);
    if (n == 0) return;
    auto const first = static_cast<std::uint8_t>(text[0]);
    // A leading icon code moves to the end as its letter, so the length stays the same: byte 2
    // followed by "95" becomes "95U". Codes from 7 to 31 leave a space there.
    if (first <= 31) {
        std::memmove(text, text + 1, n - 1);
        text[n - 1] = IconLetter(first);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::uint8_t>(text[i]) <= 31) text[i] = ' ';
    }
}
