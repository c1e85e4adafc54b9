/*
 * Scales unsigned spans by a divisor, clamping where the quotient leaves 32 bits, and brings
 * angles into [-half, half).
 */
#include "GEO_Semicircle.h"

#include <cmath>

#include "GLO_Cast.h"

namespace geo {

Semidiff_t operator/(Semidiff_t span, double divisor) {
    return Semidiff_t(glo::clamp_cast<std::uint32_t>(span.Value() / divisor));
}

double NormalizeLon(double angle, double half) {
    // With half 180, 540 becomes 540 - 360 * 2 = -180.
    return angle - 2 * half * std::floor((angle + half) / (2 * half));
}

}  // namespace geo
