/*
 * Holds one set of routing choices and moves it to and from a document. Layout walks the members
 * once, in stream order, and serves both Write and Read, so the two directions keep the same
 * sequence. A set can also be filled from another object through RoutePreferencesIntf_t, value by
 * value.
 */
#include "VDB_RoutePreferences.h"

#include "VDB_Layout.h"

namespace vdb {

RoutePreferences_t::RoutePreferences_t(bool avoidTollRoads, bool avoidUnpavedRoads, bool avoidUTurns,
                                       bool avoidCarpoolLanes, bool avoidFerries, bool avoidSeasonalClosures,
                                       bool useAutoroute, CalcType_t calcType, std::uint8_t vehicleType,
                                       RoadPref_t roadsPref, Speeds_t const& speeds)
    : mAvoidTollRoads(avoidTollRoads),
      mAvoidUnpavedRoads(avoidUnpavedRoads),
      mAvoidUTurns(avoidUTurns),
      mAvoidCarpoolLanes(avoidCarpoolLanes),
      mAvoidFerries(avoidFerries),
      mAvoidSeasonalClosures(avoidSeasonalClosures),
      mUseAutoroute(useAutoroute),
      mCalcType(calcType),
      mVehicleType(vehicleType),
      mRoadsPref(roadsPref),
      mSpeeds(speeds) {}

// Delegates with an empty speed table because the interface hands out speeds one category at a
// time. The avoidances are no parameters of the other constructor, so they are assigned in the
// body.
RoutePreferences_t::RoutePreferences_t(RoutePreferencesIntf_t const& source)
    : RoutePreferences_t(source.AvoidTollRoads(), source.AvoidUnpavedRoads(), source.AvoidUTurns(),
                         source.AvoidCarpoolLanes(), source.AvoidFerries(), source.AvoidSeasonalClosures(),
                         source.UseAutoroute(), source.CalcType(), source.VehicleType(), source.RoadsPref(), {}) {
    // Position in the table equals the category's numeric value, the mapping that IndexOf relies
    // on too.
    for (std::size_t index = 0; index < mSpeeds.size(); ++index) {
        mSpeeds[index] = source.CustomSpeed(static_cast<CustomSpeedCat_t>(index));
    }
    mAreas = RouteAreaAvoidances_t(source.AreaAvoidances());
    mRoads = RouteAvoidances_t(source.Avoidances());
}

// The order of these calls is the stored format. Moving or dropping one shifts everything read
// after it.
void RoutePreferences_t::Layout(auto& document, auto& preferences) {
    Transfer(document, preferences.mAvoidTollRoads, preferences.mAvoidUnpavedRoads, preferences.mAvoidUTurns,
             preferences.mAvoidCarpoolLanes, preferences.mAvoidFerries, preferences.mAvoidSeasonalClosures,
             preferences.mUseAutoroute);
    Transfer(document, preferences.mCalcType, preferences.mVehicleType, preferences.mRoadsPref);
    for (auto& speed : preferences.mSpeeds) Transfer(document, speed);
    Transfer(document, preferences.mAreas, preferences.mRoads);
}

void RoutePreferences_t::Write(doc::Output_t& out) const {
    Layout(out, *this);
}

void RoutePreferences_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, Layout<doc::Input_t, RoutePreferences_t>);
}

std::size_t RoutePreferences_t::IndexOf(CustomSpeedCat_t category) const {
    auto const index = static_cast<std::size_t>(category);
    // A negative category becomes a huge number in the cast, so this one upper bound catches it as
    // well.
    glo::Assert(index < mSpeeds.size());
    return index;
}

}  // namespace vdb
