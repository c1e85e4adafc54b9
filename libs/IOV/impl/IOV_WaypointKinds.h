/*
 * Tests waypoint types by range, so the order of the enumerators in vdb::WaypointType_t decides
 * what belongs to a kind.
 */
#pragma once

#include "VDB_WaypointId.h"

namespace iov {

constexpr bool IsAviationKind(vdb::WaypointType_t type) {
    return type >= vdb::WaypointType_t::Airport && type <= vdb::WaypointType_t::AirportNdb;
}

constexpr bool IsMapKind(vdb::WaypointType_t type) {
    return type >= vdb::WaypointType_t::MapPoint && type <= vdb::WaypointType_t::MapLine;
}

}  // namespace iov
