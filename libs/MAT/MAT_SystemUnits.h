#pragma once

#include "MAT_UnitTypes.h"

namespace mat {

// The units of a user who has chosen none: metric throughout, or none of them. The preference "AppleMetricUnits"
// decides, and without it the user's region.
struct SystemUnits_t {
    SystemUnits_t();

    DistUnitsTypes_t distance = DistUnitsTypes_t::Statute;
    ElevationUnits_t elevation = ElevationUnits_t::Feet;
    DepthUnits_t depth = DepthUnits_t::Feet;
    AreaUnits_t area = AreaUnits_t::SqFeetMiles;
    TemperatureUnits_t temperature = TemperatureUnits_t::Fahrenheit;
    WeightUnitsTypes_t weight = WeightUnitsTypes_t::Pounds;
};

}  // namespace mat
