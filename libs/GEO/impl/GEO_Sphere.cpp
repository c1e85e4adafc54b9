/*
 * Gives directions and distances on the globe from unit vectors. Distances start from the angle at
 * the centre, which Perturbation corrects for the flattening before the semi-major axis turns it
 * into metres.
 */
#include "GEO_Sphere.h"

#include <algorithm>
#include <cmath>

#include "GEO_Constants.h"
#include "GLO_VectorMath.h"

namespace geo {

void NorthEast(UnitVector_t const& point, UnitVector_t& north, UnitVector_t& east) {
    auto const [x, y, z] = point;
    // Rounding can lift z * z above 1, and the root would then be NaN.
    double const fromAxis = std::sqrt(std::max(1 - z * z, 0.0));
    // At a pole every direction is along a meridian, so the x axis serves as east.
    if (fromAxis < gcAngularEpsilon) {
        east = {1, 0, 0};
        north = {0, z, 0};
    } else {
        east = {-y / fromAxis, x / fromAxis, 0};
        north = {-east[1] * z, east[0] * z, fromAxis};
    }
}

double Perturbation(double z1, double z2, double angle) {
    // Closer to 0° or 180°, one of the divisors below vanishes.
    constexpr double cSmallestSine = 0.00290435536;

    double const sine = std::sin(angle);
    // The negated test also sends a NaN angle to 0.
    if (!(sine > cSmallestSine)) return 0;
    double const cosine = std::cos(angle);
    double const p = (z1 + z2) * (z1 + z2) / (1 + cosine);
    double const q = (z1 - z2) * (z1 - z2) / (1 - cosine);
    return gcWGS84Flatness * 0.25 * (3 * (p - q) * sine - (p + q) * angle);
}

double SurfaceDistance(UnitVector_t const& from, UnitVector_t const& to) {
    // Unlike an arc cosine, atan2 stays accurate for tiny and nearly opposite angles.
    double const angle = std::atan2(glo::Magnitude(glo::Cross(from, to)), glo::Dot(from, to));
    return (angle + Perturbation(from[2], to[2], angle)) * gcWGS84SemiMajorAxis;
}

}  // namespace geo
