#pragma once

#include "THR_Progress.h"

namespace ioa {

// What a transfer is busy with.
enum class Phase_t {
    None = 0,
    RegionPreparation = 4,
    CategoryNames = 5,
    ProximityWaypoints = 6,
    Waypoints = 7,
    Routes = 8,
    Tracks = 9,
    RegionData = 12,
};

using Progress_t = thr::PhasedProgress_t<Phase_t>;

}  // namespace ioa
