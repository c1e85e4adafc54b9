// The unit systems that a user can choose from. Their numbers are stored in the settings.
#pragma once

#include <cstdint>

namespace mat {

enum class DistUnitsTypes_t : std::int32_t { Statute, Metric, NauticalFeet, NauticalMeters };  // Also speed and pace.
enum class ElevationUnits_t : std::int32_t { Feet, Meters };
enum class DepthUnits_t : std::int32_t { Feet, Meters, Fathoms };
enum class AreaUnits_t : std::int32_t { SqFeetMiles, SqMetersKilometers, Acres, Hectares };
enum class TemperatureUnits_t : std::int32_t { Celsius, Fahrenheit };
enum class WeightUnitsTypes_t : std::int32_t { Kilograms, Pounds };

}  // namespace mat
