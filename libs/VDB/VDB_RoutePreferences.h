/*
 * Holds the calculation settings of a route behind an abstract interface, so that callers can work
 * with any implementation of it. The concrete class is a plain value with a default for each
 * setting, and it can be filled from another implementation through the interface alone. Simple
 * settings go through pairs of overloads, where the one without a new value reads and the other
 * writes. The two avoidance lists are instead handed out by reference and edited in place.
 */
#pragma once

#include <array>
#include <cstdint>

#include "VDB_Avoidances.h"

namespace vdb {

// How a route is to be calculated. The database carries these values and neither checks nor interprets them.
class RoutePreferencesIntf_t {
public:
    // These enums name no values, but their fixed underlying type lets them hold any 32-bit
    // number, so a number without a name here survives being carried along.
    enum class CalcType_t : std::int32_t {};
    enum class RoadPref_t : std::int32_t {};
    enum class CustomSpeedCat_t : std::int32_t {};  // 0 to 4.

    virtual ~RoutePreferencesIntf_t() = default;

    virtual bool AvoidTollRoads() const = 0;
    virtual void AvoidTollRoads(bool avoid) = 0;
    virtual bool AvoidUnpavedRoads() const = 0;
    virtual void AvoidUnpavedRoads(bool avoid) = 0;
    virtual bool AvoidUTurns() const = 0;
    virtual void AvoidUTurns(bool avoid) = 0;
    virtual bool AvoidCarpoolLanes() const = 0;
    virtual void AvoidCarpoolLanes(bool avoid) = 0;
    virtual bool AvoidFerries() const = 0;
    virtual void AvoidFerries(bool avoid) = 0;
    virtual bool AvoidSeasonalClosures() const = 0;
    virtual void AvoidSeasonalClosures(bool avoid) = 0;
    virtual bool UseAutoroute() const = 0;
    virtual void UseAutoroute(bool use) = 0;
    virtual CalcType_t CalcType() const = 0;
    virtual void CalcType(CalcType_t type) = 0;
    virtual std::uint8_t VehicleType() const = 0;
    virtual void VehicleType(std::uint8_t type) = 0;
    virtual RoadPref_t RoadsPref() const = 0;
    virtual void RoadsPref(RoadPref_t preference) = 0;
    virtual double CustomSpeed(CustomSpeedCat_t category) const = 0;
    virtual void CustomSpeed(CustomSpeedCat_t category, double speed) = 0;

    // There is no setter for the avoidances: a change made through the reference takes effect in
    // these preferences at once. Const preferences give read access only.
    virtual RouteAreaAvoidancesIntf_t& AreaAvoidances() = 0;
    virtual RouteAreaAvoidancesIntf_t const& AreaAvoidances() const = 0;
    virtual RouteAvoidancesIntf_t& Avoidances() = 0;
    virtual RouteAvoidancesIntf_t const& Avoidances() const = 0;
};

class RoutePreferences_t final : public RoutePreferencesIntf_t {
public:
    using Speeds_t = std::array<double, 5>;

    RoutePreferences_t() = default;
    // Takes no avoidances. Whoever needs some adds them afterwards through AreaAvoidances() and
    // Avoidances().
    RoutePreferences_t(bool avoidTollRoads, bool avoidUnpavedRoads, bool avoidUTurns, bool avoidCarpoolLanes,
                       bool avoidFerries, bool avoidSeasonalClosures, bool useAutoroute, CalcType_t calcType,
                       std::uint8_t vehicleType, RoadPref_t roadsPref, Speeds_t const& speeds);
    // Accepts any implementation of the interface. Given another RoutePreferences_t, overload
    // resolution picks the implicit copy constructor instead, as that is the closer match.
    explicit RoutePreferences_t(RoutePreferencesIntf_t const& source);

    bool AvoidTollRoads() const override { return mAvoidTollRoads; }
    void AvoidTollRoads(bool avoid) override { mAvoidTollRoads = avoid; }
    bool AvoidUnpavedRoads() const override { return mAvoidUnpavedRoads; }
    void AvoidUnpavedRoads(bool avoid) override { mAvoidUnpavedRoads = avoid; }
    bool AvoidUTurns() const override { return mAvoidUTurns; }
    void AvoidUTurns(bool avoid) override { mAvoidUTurns = avoid; }
    bool AvoidCarpoolLanes() const override { return mAvoidCarpoolLanes; }
    void AvoidCarpoolLanes(bool avoid) override { mAvoidCarpoolLanes = avoid; }
    bool AvoidFerries() const override { return mAvoidFerries; }
    void AvoidFerries(bool avoid) override { mAvoidFerries = avoid; }
    bool AvoidSeasonalClosures() const override { return mAvoidSeasonalClosures; }
    void AvoidSeasonalClosures(bool avoid) override { mAvoidSeasonalClosures = avoid; }
    bool UseAutoroute() const override { return mUseAutoroute; }
    void UseAutoroute(bool use) override { mUseAutoroute = use; }
    CalcType_t CalcType() const override { return mCalcType; }
    void CalcType(CalcType_t type) override { mCalcType = type; }
    std::uint8_t VehicleType() const override { return mVehicleType; }
    void VehicleType(std::uint8_t type) override { mVehicleType = type; }
    RoadPref_t RoadsPref() const override { return mRoadsPref; }
    void RoadsPref(RoadPref_t preference) override { mRoadsPref = preference; }
    // The array's operator[] does not check its index, so IndexOf() has to yield 0 to 4 for the
    // five speeds.
    double CustomSpeed(CustomSpeedCat_t category) const override { return mSpeeds[IndexOf(category)]; }
    void CustomSpeed(CustomSpeedCat_t category, double speed) override { mSpeeds[IndexOf(category)] = speed; }

    RouteAreaAvoidancesIntf_t& AreaAvoidances() override { return mAreas; }
    RouteAreaAvoidancesIntf_t const& AreaAvoidances() const override { return mAreas; }
    RouteAvoidancesIntf_t& Avoidances() override { return mRoads; }
    RouteAvoidancesIntf_t const& Avoidances() const override { return mRoads; }

    // Only for documents from data version 109 on.
    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

private:
    // Static, with both parameter types deduced, so that one template can accept the const object
    // of Write() as well as the mutable one of Read().
    static void Layout(auto& document, auto& preferences);
    std::size_t IndexOf(CustomSpeedCat_t category) const;

    bool mAvoidTollRoads = false;
    bool mAvoidUnpavedRoads = false;
    bool mAvoidUTurns = false;
    bool mAvoidCarpoolLanes = false;
    bool mAvoidFerries = false;
    bool mAvoidSeasonalClosures = false;
    bool mUseAutoroute = false;
    // The braces give 0, which has no enumerator to name it.
    CalcType_t mCalcType{};
    std::uint8_t mVehicleType = 0;
    RoadPref_t mRoadsPref{};
    Speeds_t mSpeeds{};
    // Both lists are members held by value, so references from AreaAvoidances() and Avoidances()
    // are valid only as long as this object lives.
    RouteAreaAvoidances_t mAreas;
    RouteAvoidances_t mRoads;
};

}  // namespace vdb
