// Fixed-point sums, box tests and bearings of the map reader.
//
// Fixed-point fractions are Q31: 2^31 − 1 stands for 1.0. A box's longitudes are measured as unsigned offsets from its
// west edge, so a box whose east edge lies numerically below its west edge crosses the 180° meridian. Coordinates
// wrap as unsigned numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "bits/MDB_Geometry.h"

// The box that means "none": just beyond the south pole, so that no position or box lies in it.
inline constexpr MDB_bbox_type_tag MDB_invalid_bbox = {-(1 << 30) - 1, 0x7FFFFFFF, -(1 << 30) - 1, 0x7FFFFFFF};
MDB_bbox_type_tag const* MDB_get_invalid_bbox();

// Cosine and sine of an angle as Q31 fractions, rounded from double.
std::int32_t mdb_fxd_cos_s32(std::int32_t angle);
std::int32_t mdb_fxd_sin_s32(std::int32_t angle);
// The 64-bit product shifted right by 31, taken to 32 bits.
std::int32_t mdb_fxd_mul_s32(std::int32_t a, std::int32_t b);
// a × 2^31 / b, truncated; 2^31 − 1 (same signs) or −2^31 (different signs) when |a| ≥ |b|, which covers b = 0.
std::int32_t mdb_fxd_div_s32(std::int32_t a, std::int32_t b);
namespace mdb {
// The square root of mdb_fxd_sqrt_u64 for values that a double does not hold exactly.
std::uint32_t WideSqrt(std::uint64_t value);
}  // namespace mdb
// The integer nearest to the square root, at most 2^32 − 1.
inline std::uint32_t mdb_fxd_sqrt_u64(std::uint64_t value) {
    if (value >= (std::uint64_t{1} << 52)) return mdb::WideSqrt(value);
    // The value is exact as a double, and its correctly rounded root lies within 2^-28 of the true root, which lies
    // at least 2^-27 below the next integer: the truncated root is the floor.
    // Through a signed integer: the root lies below 2^26, and a conversion to unsigned would test for 2^63 first.
    auto const floor = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(std::sqrt(static_cast<double>(static_cast<std::int64_t>(value)))));
    return static_cast<std::uint32_t>(floor + (value - floor * floor > floor ? 1 : 0));
}
// The angle of (x, y) anticlockwise from the x axis, 2^31 to half a turn. Exactly half a turn gives 0x80000001;
// x = 0 gives 2^30 when y ≥ 0 (the zero vector too) and −2^30 when y < 0.
std::int32_t mdb_fxd_atan2_s32(std::int32_t x, std::int32_t y);

// a × b / c to the nearest integer, halves upwards, taken to 32 bits. c = 0 saturates as mdb_fxd_div_s32 does.
std::int32_t mdb_scale_s32(std::int32_t a, std::int32_t b, std::int32_t c);
// The flat length of a segment: the longitude difference is scaled by the Q31 cosine. A cosine of −2^31 leaves the
// difference's magnitude unscaled.
inline std::uint32_t mdb_seglen(std::int32_t longitudeDifference, std::int32_t latitudeDifference,
                                std::int32_t cosine) {
    std::int64_t const magnitude = longitudeDifference == std::numeric_limits<std::int32_t>::min()
                                       ? std::numeric_limits<std::int32_t>::max()
                                       : std::llabs(longitudeDifference);
    std::int64_t const scaled = (magnitude * cosine) >> 31;
    std::uint64_t const sum = static_cast<std::uint64_t>(scaled * scaled) +
                              static_cast<std::uint64_t>(std::int64_t{latitudeDifference} * latitudeDifference);
    return mdb_fxd_sqrt_u64(sum);
}
// The flat distance from the position to the nearest point of the segment, which goes to `nearest`: the start for a
// segment of length 0 or a projection at or before it, the end at or beyond it, otherwise the projection.
std::uint32_t mdb_nearest_segpnt(scposn_type const* start, scposn_type const* end, scposn_type const* position,
                                 scposn_type* nearest, std::int32_t cosine);

// The box of a radius around a position, its latitudes limited to the poles. The longitude half-width is the radius
// divided by the cosine while that is below 90° × the cosine, else the radius.
void MDB_calc_srch_bbox(scposn_type const* position, std::int32_t radius, std::int32_t cosine, MDB_bbox_type_tag* box);
// Intersects the box with the box of the radius around the position. A radius of at least 90° × the cosine leaves
// the box unchanged.
void MDB_tighten_bbx(MDB_bbox_type_tag* box, scposn_type const* position, std::int32_t cosine, std::int32_t radius);
// The intersection: the larger south, the smaller north, and the longitudes of the overlap measured from the west
// edge of the wider box.
void MDB_combine_bbxs(MDB_bbox_type_tag* out, MDB_bbox_type_tag const* a, MDB_bbox_type_tag const* b);
// 1 when the boxes overlap, else 0. Edges count.
void MDB_bbxs_ovrlp(MDB_bbox_type_tag const* a, MDB_bbox_type_tag const* b, std::uint8_t* overlap);
// 1 when the position lies in the box, else 0. Edges count.
void MDB_pnt_in_bbx(MDB_bbox_type_tag const* box, scposn_type const* position, std::uint8_t* inside);
// 1 when box b lies wholly in box a, else 0.
void mdb_rgn_in_bbx(MDB_bbox_type_tag const* a, MDB_bbox_type_tag const* b, std::uint8_t* inside);

// 1 when the position lies to the left of the segment seen from its start, else 0 (also on the line).
int mdb_get_side(scposn_type const* start, scposn_type const* end, scposn_type const* position);
// The eighth of a turn in which the segment heads: north 2, north-east 3, east 4, … north-west 9; 1 when its ends
// coincide. The east component is scaled by the cosine of the mean latitude.
std::uint8_t mdb_determine_1way_dir(scposn_type const* from, scposn_type const* to);
// The compass bearing from a to b, 256 to a turn, north 0 and east 64; 0 when they coincide.
std::uint8_t mdb_rte_calc_seg_angle(scposn_type const* a, scposn_type const* b);

// The flat distance between two positions in metres: the longitude difference is scaled by the cosine of the mean
// latitude, and a distance d in position units is (d × 40076594 + 2^31) >> 32 metres.
std::uint32_t MDB_flat_dist(scposn_type const* a, scposn_type const* b);
// The largest flat distance, in position units, from the position to a corner of the box.
std::uint32_t MDB_max_dst_to_bbx(scposn_type const* position, MDB_bbox_type_tag const* box, std::int32_t cosine);
// A box around two positions that holds every path of `length` (position units) between them: their own box,
// widened on every side by half of what the length exceeds their distance by.
void MDB_calc_rough_bbox(scposn_type const* a, scposn_type const* b, std::uint32_t length, MDB_bbox_type_tag* box);
// 1 when the position lies inside the shape by the even-odd rule, else 0; `box` is the shape's box.
int MDB_pnt_in_polygon(scposn_type const* shape, std::uint32_t count, MDB_bbox_type_tag const* box,
                       scposn_type const* position);
