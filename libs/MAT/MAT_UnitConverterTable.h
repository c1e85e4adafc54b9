#pragma once

#include "MAT_UnitConverterIntf.h"
#include "MAT_UnitTypes.h"

namespace mat {

// The converter of each quantity in each unit system. They are made on first use, with the suffixes of the language
// then in force, and last until the program ends. A number that is no enumerator fails an assertion.
class UnitConverterTable_t {
public:
    UnitConverterIntf_t const* AreaConverter(AreaUnits_t units) const;
    UnitConverterIntf_t const* DepthConverter(DepthUnits_t units) const;
    UnitConverterIntf_t const* DistanceConverter(DistUnitsTypes_t units) const;
    UnitConverterIntf_t const* ElevationConverter(ElevationUnits_t units) const;
    UnitConverterIntf_t const* PaceConverter(
        DistUnitsTypes_t units) const;  // At sea, feet mean statute; metres, metric.
    UnitConverterIntf_t const* SpeedConverter(DistUnitsTypes_t units) const;
    UnitConverterIntf_t const* TemperatureConverter(TemperatureUnits_t units) const;
    UnitConverterIntf_t const* WeightConverter(WeightUnitsTypes_t units) const;
};

UnitConverterTable_t const& UnitConverterTable();

}  // namespace mat
