/*
 * Starts from the member initializers, which are not metric, and overwrites all six together when
 * metric applies, so the defaults are never a mixture.
 */
#include "MAT_SystemUnits.h"

#include "Platform_Locale.h"
#include "WIN_Application.h"

namespace mat {

SystemUnits_t::SystemUnits_t() {
    if (!win::UserPreferenceFlag(L"AppleMetricUnits").ValueOr(platform::UsesMetricUnits())) return;
    distance = DistUnitsTypes_t::Metric;
    elevation = ElevationUnits_t::Meters;
    depth = DepthUnits_t::Meters;
    area = AreaUnits_t::SqMetersKilometers;
    temperature = TemperatureUnits_t::Celsius;
    weight = WeightUnitsTypes_t::Kilograms;
}

}  // namespace mat
