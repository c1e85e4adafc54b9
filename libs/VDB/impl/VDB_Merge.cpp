#include <algorithm>

#include "VDB_Database.h"
#include "VDB_UniqueKey.h"

namespace vdb {
namespace {

// Frees the name of a stored waypoint by giving it one that neither database has.
void MoveAside(WaypointId_t const& storedId, Database_t& target, Database_t const& source) {
    WaypointId_t newId = storedId;
    GloballyUniqueWptKey(newId, {&target, &source});
    target.wpt_change_key(storedId, newId);
}

// Such a route's name says little: another with the same name may well lead elsewhere.
bool IsNamedAfterANonUserWaypoint(RouteId_t const& id, Route_t const& route) {
    return id.autoName && (!route.front().id.IsUser() || !route.back().id.IsUser());
}

// Frees the name of such a route, by moving that waypoint aside and so having the route named anew.
void MoveRouteAside(RouteId_t const& id, Database_t& target, Database_t const& source) {
    Route_t const& route = target.Routes()[id];
    WaypointId_t const end = (route.back().id.IsUser() ? route.front() : route.back()).id;
    auto const stored = target.Waypoints().find(end);
    if (stored == target.Waypoints().end()) throw KeyNotFound_t(end);
    MoveAside(stored->first, target, source);
    if (source.Waypoints().contains(end)) target.wpt_insert(end, source.Waypoints()[end]);
}

// The key for an item in the target. If the target does not have that key, the item is still to be inserted.
template <class Key, class Value>
Key MergeKey(Key const& id, Value const& value, BasicTable_t<Key, Value> const& source,
             BasicTable_t<Key, Value> const& target, auto numbered) {
    if (!target.contains(id)) return id;
    for (std::uint32_t number = 0;; ++number) {
        Key const candidate = number == 0 ? id : numbered(number);
        auto const here = target.find(candidate);
        if (here != target.end() && !here->second.FuzzyEquals(value)) continue;
        auto const there = source.find(candidate);
        if (there == source.end() || (here != target.end() && there->second.FuzzyEquals(value))) return candidate;
    }
}

}  // namespace

void Database_t::merge_maps(Database_t const& other) {
    for (Map_t const& map : other.mMaps) {
        if (!mMaps.contains(map)) map_insert(map);
    }
}

std::set<TrackId_t> Database_t::merge_trks(Database_t const& other) {
    std::set<TrackId_t> conflicts;
    for (auto const& [id, track] : other.mTracks) {
        auto const stored = mTracks.find(id);
        if (stored == mTracks.end()) {
            trk_insert(id, track);
        } else if (!stored->second.FuzzyEquals(track)) {
            conflicts.insert(stored->first);
        }
    }
    return conflicts;
}

// Non-user waypoints are not taken over here: they come with their routes.
std::set<WaypointId_t> Database_t::merge_usr_wpts(Database_t const& other, WaypointMergeMap_t& merged) {
    std::set<WaypointId_t> conflicts;
    for (auto const& [id, waypoint] : other.mWaypoints) {
        auto const stored = mWaypoints.find(id);
        if (stored == mWaypoints.end()) {
            if (id.IsUser()) wpt_insert(id, waypoint);
        } else if (stored->second.FuzzyEquals(waypoint)) {
            continue;
        } else if (!id.IsUser()) {
            merged.try_emplace(id);
        } else if (stored->first.IsUser()) {
            conflicts.insert(stored->first);
        } else {
            MoveAside(stored->first, *this, other);
            wpt_insert(id, waypoint);
        }
    }
    return conflicts;
}

void Database_t::MergeRoutePoints(Database_t const& other, Route_t& route, WaypointMergeMap_t& merged,
                                  bool keepStoredKeys) {
    for (RouteWaypoint_t& entry : route) {
        WaypointId_t& id = entry.id;
        if (auto const known = merged.find(id); known != merged.end() && known->second.IsKnown()) {
            id = known->second.Value();
            continue;
        }
        Waypoint_t const& waypoint = other.mWaypoints[id];
        auto const stored = mWaypoints.find(id);
        if (stored == mWaypoints.end()) {
            wpt_insert(id, waypoint);
        } else if (stored->second.FuzzyEquals(waypoint)) {
            continue;
        } else if (id.IsUser() && stored->first.IsUser()) {
            merged[id] = stored->first;
            id = stored->first;
        } else if (!id.IsUser() && (stored->first.IsUser() || keepStoredKeys)) {
            id = MergeWaypointUniqueKey(id, waypoint, other, *this, merged);
        } else {
            MoveAside(stored->first, *this, other);
            wpt_insert(id, waypoint);
        }
    }
}

std::set<RouteId_t> Database_t::merge_rtes(Database_t const& other, WaypointMergeMap_t& merged,
                                           RouteKeyMap_t& renamed) {
    std::set<RouteId_t> conflicts;
    for (auto [sourceId, route] : other.mRoutes) {
        RouteId_t id = sourceId;
        auto const stored = mRoutes.find(id);
        if (stored != mRoutes.end() && stored->second.FuzzyEquals(route)) continue;
        if (stored == mRoutes.end() || IsNamedAfterANonUserWaypoint(id, route)) {
            id = MergeRouteUniqueKey(id, std::move(route), other, *this, merged);
            if (id != sourceId) renamed[sourceId] = id;
        } else if (IsNamedAfterANonUserWaypoint(stored->first, stored->second)) {
            MergeRoutePoints(other, route, merged, false);
            if (mRoutes.contains(id)) MoveRouteAside(id, *this, other);
            rte_insert(id, route);
        } else {
            conflicts.insert(id);
        }
    }
    return conflicts;
}

bool Database_t::RouteWaypointChanged(WaypointMergeMap_t const& merged, Route_t const& route) {
    return std::ranges::any_of(route, [&](RouteWaypoint_t const& entry) { return merged.contains(entry.id); });
}

WaypointId_t MergeWaypointUniqueKey(WaypointId_t const& id, Waypoint_t const& waypoint, Database_t const& source,
                                    Database_t& target, WaypointMergeMap_t& merged) {
    std::uint32_t const limit = target.WaypointNameLength();
    auto const numbered = [&](std::uint32_t number) { return NumberedWptKey(id, number, limit); };

    // Where the target has nothing nearly equal under any name, the taken numbers need not be looked at one by one.
    bool const needsNumber = target.Waypoints().contains(id) && !target.wpt_HasFuzzyEqual(waypoint);
    WaypointId_t const key = needsNumber ? FreeNumberedWptKey(id, limit, {&target, &source})
                                         : MergeKey(id, waypoint, source.Waypoints(), target.Waypoints(), numbered);
    if (!target.Waypoints().contains(key)) {
        if (key != id) merged[id] = key;
        target.wpt_insert(key, waypoint);
    }
    return key;
}

RouteId_t MergeRouteUniqueKey(RouteId_t const& id, Route_t route, Database_t const& source, Database_t& target,
                              WaypointMergeMap_t& merged) {
    target.MergeRoutePoints(source, route, merged, id.autoName);
    auto const numbered = [&](std::uint32_t number) { return NumberedRteKey(id, number); };
    RouteId_t const key = MergeKey(id, route, source.Routes(), target.Routes(), numbered);
    if (!target.Routes().contains(key)) target.rte_insert_noAutoname(key, route);
    return key;
}

}  // namespace vdb
