#pragma once

#include <cstdint>
#include <vector>

#include "GEO_Position.h"

namespace geo {

class Circle_t;

// Positions in order, each joined to the next by a great-circle line.
class Polyline_t : public std::vector<Position_t> {
public:
    using vector::vector;

    // At least 2 points on an arc of the circle, clockwise from the start bearing to one step short of the end
    // bearing. Equal bearings go once around. A circle without a radius gives no points.
    Polyline_t(Circle_t const& circle, std::uint32_t count, double startBearing, double endBearing);

    double length() const;  // Metres.
    void reverse();
    Polyline_t& operator+=(Polyline_t const& other);
};

// A read that fails leaves the polyline as it was.
doc::Output_t& operator<<(doc::Output_t& out, Polyline_t const& polyline);
doc::Input_t& operator>>(doc::Input_t& in, Polyline_t& polyline);

}  // namespace geo
