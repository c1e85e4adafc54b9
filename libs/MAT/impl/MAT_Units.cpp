/*
 * Ties each unit setting to a registry value and hands out the converter for the stored choice.
 * The constructor takes over an older distance word, then replaces numbers outside their enum.
 * Speed and pace have no setting and follow the distance system. Listeners are kept as bare
 * pointers and told through Notify.
 */
#include "MAT_Units.h"

#include "MAT_UnitConverterTable.h"

namespace mat {
namespace {

// Earlier releases stored the distance system under this name, as a word.
constexpr wchar_t cOldDistanceName[] = L"DistanceUnits";

// The match is exact: "Nautical" gives the variant in feet, "nautical" the fallback.
DistUnitsTypes_t OldDistance(win::RegKey_t const& key, DistUnitsTypes_t fallback) {
    std::wstring word;
    key.Get(cOldDistanceName, word);
    if (word == L"Statute") return DistUnitsTypes_t::Statute;
    if (word == L"Metric") return DistUnitsTypes_t::Metric;
    if (word == L"Nautical") return DistUnitsTypes_t::NauticalFeet;
    return fallback;
}

// Accepts zero up to `last`: depth, whose Fathoms is 2, keeps 2 and replaces 3 or -1. `last` must
// be the highest enumerator, or a valid choice above it would be reset at each start.
template <class T>
void Repair(win::RegValue_t<T>& setting, T last, T fallback) {
    if (setting.Get() < T() || setting.Get() > last) setting.Set(fallback);
}

}  // namespace

Units_t::Units_t(win::RegKey_t const& key)
    : mDistance(key, L"DistanceUnitsType", mDefaults.distance),
      mElevation(key, L"ElevationUnits", mDefaults.elevation),
      mDepth(key, L"DepthUnits", mDefaults.depth),
      mArea(key, L"AreaUnits", mDefaults.area),
      mTemperature(key, L"TemperatureUnits", mDefaults.temperature),
      mWeight(key, L"WeightUnitsType", mDefaults.weight) {
    // The word wins over a number already stored. It goes only once the new number is set, and it
    // must go, or the next start would undo a later choice.
    try {
        if (key.ValueExists(cOldDistanceName)) {
            mDistance.Set(OldDistance(key, mDefaults.distance));
            key.Delete(cOldDistanceName);
        }
    } catch (win::RegUnreadable_t const&) {
        // The older setting stays for a run that can read it.
    }
    Repair(mDistance, DistUnitsTypes_t::NauticalMeters, mDefaults.distance);
    Repair(mElevation, ElevationUnits_t::Meters, mDefaults.elevation);
    Repair(mDepth, DepthUnits_t::Fathoms, mDefaults.depth);
    Repair(mArea, AreaUnits_t::Hectares, mDefaults.area);
    Repair(mTemperature, TemperatureUnits_t::Fahrenheit, mDefaults.temperature);
    Repair(mWeight, WeightUnitsTypes_t::Pounds, mDefaults.weight);
}

UnitConverterIntf_t const* Units_t::DistanceConverter() const {
    return UnitConverterTable().DistanceConverter(mDistance.Get());
}

UnitConverterIntf_t const* Units_t::SpeedConverter() const {
    return UnitConverterTable().SpeedConverter(mDistance.Get());
}

UnitConverterIntf_t const* Units_t::PaceConverter() const {
    return UnitConverterTable().PaceConverter(mDistance.Get());
}

UnitConverterIntf_t const* Units_t::ElevationConverter() const {
    return UnitConverterTable().ElevationConverter(mElevation.Get());
}

UnitConverterIntf_t const* Units_t::DepthConverter() const {
    return UnitConverterTable().DepthConverter(mDepth.Get());
}

UnitConverterIntf_t const* Units_t::AreaConverter() const {
    return UnitConverterTable().AreaConverter(mArea.Get());
}

UnitConverterIntf_t const* Units_t::TemperatureConverter() const {
    return UnitConverterTable().TemperatureConverter(mTemperature.Get());
}

UnitConverterIntf_t const* Units_t::WeightConverter() const {
    return UnitConverterTable().WeightConverter(mWeight.Get());
}

// Adding a listener twice counts once. It must be removed before it is destroyed.
void Units_t::AddListener(UnitsListener_t* listener) const {
    glo::Assert(listener != nullptr);
    mListeners.insert(listener);
}

// Walks a copy, since a listener may remove itself or others while it is told. The lookup skips
// those removed meanwhile; one added meanwhile waits for the next round.
void Units_t::Notify() const {
    for (UnitsListener_t* listener : std::set(mListeners)) {
        if (mListeners.contains(listener)) listener->UnitsChanged();
    }
}

Units_t& Units() {
    static Units_t units(win::SettingsKey());
    return units;
}

}  // namespace mat
