/*
 * Finds out whether a nearly equal waypoint is held without comparing against all of them:
 * waypoints are filed by square cell, and a lookup visits the four cells around the position.
 */
#include "VDB_WaypointGrid.h"

namespace vdb {
namespace {

// Semicircles. Half a cell is more than nearly equal positions can be apart, so four cells hold them all.
constexpr std::uint32_t cCellSize = 1024;
constexpr std::uint32_t cHalfCell = cCellSize / 2;

std::uint64_t CellOf(geo::Position_t const& position, std::uint32_t north = 0, std::uint32_t east = 0) {
    std::uint64_t const row = (static_cast<std::uint32_t>(position.Lat().Value()) + north) / cCellSize;
    return row << 32 | (static_cast<std::uint32_t>(position.Lon().Value()) + east) / cCellSize;
}

}  // namespace

void WaypointGrid_t::Add(Waypoint_t const& waypoint) {
    mByCell.emplace(CellOf(waypoint.position), &waypoint);
}

void WaypointGrid_t::Remove(Waypoint_t const& waypoint) {
    // The cell is worked out anew, so the position must be the same as at Add, or the entry stays
    // behind.
    mByCell.erase({CellOf(waypoint.position), &waypoint});
}

bool WaypointGrid_t::HasFuzzyEqual(Waypoint_t const& waypoint) const {
    // A latitude of 1000 gives 488 and 1512, thus rows 0 and 1.
    for (std::uint32_t const north : {-cHalfCell, cHalfCell}) {
        for (std::uint32_t const east : {-cHalfCell, cHalfCell}) {
            std::uint64_t const cell = CellOf(waypoint.position, north, east);
            for (auto near = mByCell.lower_bound({cell, {}}); near != mByCell.end() && near->first == cell; ++near) {
                if (near->second->FuzzyEquals(waypoint)) return true;
            }
        }
    }
    return false;
}

}  // namespace vdb
