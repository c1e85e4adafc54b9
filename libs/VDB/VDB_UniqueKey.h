// Keys that are free in several databases at once. Only the name changes: a taken one gets the lowest number that
// makes it free.
#pragma once

#include <cstdint>
#include <vector>

#include "VDB_Key.h"
#include "VDB_WaypointId.h"

namespace vdb {

class Database_t;
class Route_t;

using Databases_t = std::vector<Database_t const*>;

WaypointId_t NumberedWptKey(WaypointId_t const& id, std::uint32_t number, std::uint32_t limit);  // "Harb10"
RouteId_t NumberedRteKey(RouteId_t const& id, std::uint32_t number);                             // "Route 1"
TrackId_t NumberedTrkKey(TrackId_t const& id, std::uint32_t number);                             // "Track 001"

// The NumberedWptKey() with the lowest number that none of the databases has.
WaypointId_t FreeNumberedWptKey(WaypointId_t const& id, std::uint32_t limit, Databases_t const& databases);

// There must be a database. A waypoint's name, taken or not, is also cut to the shortest limit and put into title
// case; an empty one starts as the first database's next new name.
void GloballyUniqueWptKey(WaypointId_t& id, Databases_t const& databases);
void GloballyUniqueRteKey(RouteId_t& id, Databases_t const& databases);
void GloballyUniqueTrkKey(TrackId_t& id, Databases_t const& databases);

// "Home to Work". The route's `current` key, which may be null, does not count as taking that name.
RouteId_t MakeGloballyUniqueAutoName(Route_t const& route, Databases_t const& databases, RouteId_t const* current);

}  // namespace vdb
