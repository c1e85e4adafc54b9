#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "VDB_Waypoint.h"

namespace vdb {

// Finds a waypoint's near equal without a look at all the others. It keeps addresses, so a waypoint is taken out
// before it is changed or destroyed.
class WaypointGrid_t {
public:
    void Add(Waypoint_t const& waypoint);
    void Remove(Waypoint_t const& waypoint);

    bool HasFuzzyEqual(Waypoint_t const& waypoint) const;

private:
    std::set<std::pair<std::uint64_t, Waypoint_t const*>> mByCell;
};

}  // namespace vdb
