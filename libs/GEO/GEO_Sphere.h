// Geometry on the unit sphere, and the correction that carries its distances over to the flattened earth.
#pragma once

#include <array>

namespace geo {

// x points to 0°N 0°E, y to 0°N 90°E and z to the north pole.
using UnitVector_t = std::array<double, 3>;

// The local directions at a point. A pole has none, so there east is along x.
void NorthEast(UnitVector_t const& point, UnitVector_t& north, UnitVector_t& east);

// What the flattening adds to the central angle between two points with these z components, in radians.
// It is 0 for points within 18.5 km of each other, or of being opposite.
double Perturbation(double z1, double z2, double angle);

// Metres on the earth, with that correction.
double SurfaceDistance(UnitVector_t const& from, UnitVector_t const& to);

}  // namespace geo
