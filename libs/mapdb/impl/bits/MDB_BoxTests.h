// The box tests that walks make of every feature, inline: the public MDB_bbxs_ovrlp and mdb_rgn_in_bbx
// (bits/MDB_FixedPoint.h) answer with them.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"

namespace mdb {

// The eastward offset of a longitude from a west edge.
inline std::uint32_t EastOf(std::int32_t longitude, std::int32_t west) {
    return static_cast<std::uint32_t>(longitude) - static_cast<std::uint32_t>(west);
}

inline bool BoxesOverlap(MDB_bbox_type_tag const& a, MDB_bbox_type_tag const& b) {
    bool const latitudes = a.south <= b.north && b.south <= a.north;
    bool const longitudes =
        EastOf(b.west, a.west) <= EastOf(a.east, a.west) || EastOf(a.west, b.west) <= EastOf(b.east, b.west);
    return latitudes && longitudes;
}

// Whether `b` lies inside `a`.
inline bool BoxInside(MDB_bbox_type_tag const& a, MDB_bbox_type_tag const& b) {
    std::uint32_t const aEast = EastOf(a.east, a.west);
    std::uint32_t const bEast = EastOf(b.east, a.west);
    std::uint32_t const bWest = EastOf(b.west, a.west);
    return b.north <= a.north && b.south >= a.south && bEast <= aEast && bWest <= aEast && bWest <= bEast;
}

}  // namespace mdb
