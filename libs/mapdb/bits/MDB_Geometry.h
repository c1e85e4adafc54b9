// Positions and boxes as the map reader keeps them: signed 32-bit semicircles, 2^31 to half a turn.
#pragma once

#include <cstdint>

namespace geo {
class Box_t;
class Position_t;
}  // namespace geo

struct scposn_type {
    std::int32_t lat = 0;
    std::int32_t lon = 0;

    void cvt(geo::Position_t const& position);  // The semicircles as they are.
    operator geo::Position_t() const;           // Without altitude; a latitude beyond a pole raises OutOfRange_t.
    bool operator==(scposn_type const&) const = default;
};

// Longitudes run eastward from west to east, so a box may cross the 180° meridian. No conversion reorders edges.
struct MDB_bbox_type_tag {
    std::int32_t north = 0;
    std::int32_t east = 0;
    std::int32_t south = 0;
    std::int32_t west = 0;

    void cvt(geo::Box_t const& box);  // A box without corners raises OutOfRange_t.
    operator geo::Box_t() const;      // Corners beyond a pole raise OutOfRange_t.
    bool operator==(MDB_bbox_type_tag const&) const = default;
};
