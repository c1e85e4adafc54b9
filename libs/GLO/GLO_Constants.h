// Factors between units.
#pragma once

namespace glo {

// Fifteen digits and no more: stored coordinates were rounded with this value.
inline constexpr double gcPi = 3.14159265358979;
inline constexpr double gcDegreesPerRadian = 180 / gcPi;
inline constexpr double gcRadiansPerDegree = gcPi / 180;

inline constexpr double gcMetersPerFoot = 0.3048;
inline constexpr double gcMetersPerMile = 1609.344;
inline constexpr double gcMetersPerKnot = 1852.0;  // The nautical mile.
inline constexpr double gcSquareMetersPerAcre = 4046.8564224;
inline constexpr double gcSquareMetersPerHectare = 10000.0;
inline constexpr double gcKilogramsPerPound = 0.45359237;
inline constexpr double gcDegreesCPerDegreeF = 5.0 / 9;
inline constexpr double gcDegreeConversionOffset = 32.0;  // 0 °C in Fahrenheit.

}  // namespace glo
