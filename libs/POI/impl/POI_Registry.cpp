/*
 * Gives access to the stored settings through one shared object, made when first asked for.
 */
#include "POI_Registry.h"

#include "MAT_SystemUnits.h"
#include "MAT_UnitConverterTable.h"
#include "WIN_AppMetaData.h"

namespace poi {

Registry_t::Registry_t(win::RegKey_t const& key)
    : units(key, L"Units", mat::SystemUnits_t().distance),
      directory(key, L"Directory", std::wstring()),
      level(key, L"Level", PromptLevel_t::Express) {
    // A damaged setting must not reach the converters, which would fail an assertion.
    using enum mat::DistUnitsTypes_t;
    // Takes Statute and NauticalMeters as the ends of the range, so a unit outside them would be
    // reset to the system's.
    if (units.Get() < Statute || units.Get() > NauticalMeters) units.Set(mat::SystemUnits_t().distance);
}

mat::UnitConverterIntf_t const& Registry_t::SpeedConverter() const {
    return *mat::UnitConverterTable().SpeedConverter(units.Get());
}

win::RegKey_t const& SettingsKey() {
    static win::RegKey_t const key({win::TaldexCurrentUserKey(), win::AppMetaData().ProductName()}, L"Settings");
    return key;
}

Registry_t& Registry() {
    // The key is complete before the registry is, so it is also destroyed after it.
    static Registry_t registry(SettingsKey());
    return registry;
}

}  // namespace poi
