// The measures of the earth, and of the semicircle: the angle of which 2^31 make 180°.
#pragma once

#include <cstdint>
#include <limits>

#include "GLO_Constants.h"

namespace geo {

inline constexpr double gcSemisRange = 4294967296.0;  // Once around.
inline constexpr double gcSemisPerDegree = gcSemisRange / 360;
inline constexpr double gcSemisPerRadian = gcSemisRange / (2 * glo::gcPi);

inline constexpr std::int32_t gcMaxLat = 1 << 30;
inline constexpr std::int32_t gcMinLat = -gcMaxLat;
inline constexpr std::int32_t gcMaxLon = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t gcMinLon = std::numeric_limits<std::int32_t>::min();

inline constexpr double gcWGS84SemiMajorAxis = 6378137.0;  // Metres.
inline constexpr double gcWGS84Flatness = 1 / 298.257223563;
inline constexpr double gcWGS84Equator = 2 * glo::gcPi * gcWGS84SemiMajorAxis;
inline constexpr double gcMetersPerSemi = gcWGS84Equator / gcSemisRange;

// Below these, lengths and angles count as none and altitudes as equal.
inline constexpr double gcDistanceEpsilon = 0.001;                                    // Metres.
inline constexpr double gcAngularEpsilon = gcDistanceEpsilon / gcWGS84SemiMajorAxis;  // Radians.
inline constexpr double gcMaxAltDiff = 1.0;                                           // Metres.

}  // namespace geo
