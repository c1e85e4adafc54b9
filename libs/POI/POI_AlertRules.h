// Speeds and distances of alerts. They follow the setting "Units".
#pragma once

#include <cstddef>
#include <string_view>

#include "POI_AlertInfo.h"

namespace poi {

// 200 km/h, in metres per second. A number in a name that is as fast or faster is not meant as a speed.
inline constexpr double gcSpeedLimit = 55.55555555555556;

constexpr bool IsAlertSpeed(double speed) {
    return speed > 0 && speed < gcSpeedLimit;
}

// 400 m, or a quarter of a mile.
double GetDefaultDist();

// How far ahead to warn at a speed.
double GetCameraDist(double speed);

// The first whole number other than 0 from `start` on, in metres per second; 0 when there is none.
double GetSpeed(std::wstring_view text, std::size_t start);

// The speed in a name such as "School @ 30", which is then cut at the "@".
glo::Optional_t<double> TakeSpeed(std::wstring_view& name);

// Whether the path of a point file or a sound marks a guided tour.
AlertInfo_t::TriggerType_t TriggerTypeOf(std::wstring_view path);

}  // namespace poi
