#pragma once

#include <set>

#include "GLO_NonCopyable.h"
#include "MAT_SystemUnits.h"
#include "MAT_UnitConverterIntf.h"
#include "WIN_RegValue.h"

namespace mat {

// Its owner must remove it before it goes.
class UnitsListener_t {
public:
    virtual ~UnitsListener_t() = default;
    virtual void UnitsChanged() = 0;
};

// The user's unit system for each quantity, kept in the settings. What is missing or damaged there becomes the
// system's choice.
class Units_t : glo::NonCopyable_t {
public:
    explicit Units_t(win::RegKey_t const& key);

    // Each stores the choice at once and tells the listeners, even when it is the same as before.
    void DistUnitsType(DistUnitsTypes_t units) { Choose(mDistance, units); }
    void ElevUnitsType(ElevationUnits_t units) { Choose(mElevation, units); }
    void DepthUnitsType(DepthUnits_t units) { Choose(mDepth, units); }
    void AreaUnitsType(AreaUnits_t units) { Choose(mArea, units); }
    void TemperatureUnitsType(TemperatureUnits_t units) { Choose(mTemperature, units); }
    void WeightUnitsType(WeightUnitsTypes_t units) { Choose(mWeight, units); }

    UnitConverterIntf_t const* DistanceConverter() const;
    UnitConverterIntf_t const* SpeedConverter() const;
    UnitConverterIntf_t const* PaceConverter() const;
    UnitConverterIntf_t const* ElevationConverter() const;
    UnitConverterIntf_t const* DepthConverter() const;
    UnitConverterIntf_t const* AreaConverter() const;
    UnitConverterIntf_t const* TemperatureConverter() const;
    UnitConverterIntf_t const* WeightConverter() const;

    // A listener may add and remove listeners, itself too, while it is being told.
    void AddListener(UnitsListener_t* listener) const;
    void RemoveListener(UnitsListener_t* listener) const { mListeners.erase(listener); }
    void Notify() const;

private:
    template <class T>
    void Choose(win::RegValue_t<T>& setting, T units) {
        setting.Set(units);
        Notify();
    }

    SystemUnits_t mDefaults;
    win::RegValue_t<DistUnitsTypes_t> mDistance;
    win::RegValue_t<ElevationUnits_t> mElevation;
    win::RegValue_t<DepthUnits_t> mDepth;
    win::RegValue_t<AreaUnits_t> mArea;
    win::RegValue_t<TemperatureUnits_t> mTemperature;
    win::RegValue_t<WeightUnitsTypes_t> mWeight;
    mutable std::set<UnitsListener_t*> mListeners;
};

Units_t& Units();

}  // namespace mat
