/*
 * Turns a line into an origin, a length and a bearing in [0, 360). Both constructors pass bearings
 * through NormalizeBearing; the one from a line measures the angle in the north and east axes at
 * its start.
 */
#include "GEO_Vector.h"

#include <cmath>

#include "GEO_Line.h"
#include "GLO_VectorMath.h"

namespace geo {

Vector_t::Vector_t(Position_t const& origin, double length, double bearing)
    : mOrigin(origin), mLength(length), mBearing(NormalizeBearing(bearing)) {}

Vector_t::Vector_t(Line_t const& line) : mOrigin(line.Start()) {
    UnitVector_t const start = line.Start().Cartesian();
    UnitVector_t const end = line.End().Cartesian();
    mLength = SurfaceDistance(start, end);

    double const sine = glo::Magnitude(glo::Cross(start, end));
    // Equal or opposite ends single out no direction, so mBearing keeps its initial value.
    if (sine <= gcAngularEpsilon) return;
    UnitVector_t north, east;
    NorthEast(start, north, east);
    double const radians = std::atan2(glo::Dot(end, east) / sine, glo::Dot(end, north) / sine);
    mBearing = NormalizeBearing(radians * glo::gcDegreesPerRadian);
}

double NormalizeBearing(double degrees) {
    double bearing = std::fmod(degrees, gcDegreesPerTurn);
    // fmod keeps the sign, so -90 becomes 270 here.
    if (bearing < 0) bearing += gcDegreesPerTurn;
    // A hair west of north is lost in that sum.
    return bearing == gcDegreesPerTurn ? 0 : bearing;
}

}  // namespace geo
