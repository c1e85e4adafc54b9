#pragma once

#include "GEO_Position.h"

namespace geo {

class Line_t;

// A way along a great circle, given by where it starts, how far it goes and in which direction it sets out.
// Line_t(vector).End() is where it leads.
class Vector_t {
public:
    Vector_t(Position_t const& origin, double length, double bearing);
    explicit Vector_t(Line_t const& line);  // Between equal or opposite ends the bearing is 0.

    Position_t const& Origin() const { return mOrigin; }
    double Length() const { return mLength; }    // Metres.
    double Bearing() const { return mBearing; }  // Degrees clockwise from north, within [0, 360).

private:
    Position_t mOrigin;
    double mLength = 0;
    double mBearing = 0;
};

inline constexpr double gcDegreesPerTurn = 360;

// The same direction within [0, 360).
double NormalizeBearing(double degrees);

}  // namespace geo
