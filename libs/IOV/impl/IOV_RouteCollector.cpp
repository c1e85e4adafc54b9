/*
 * Turns a stream of route headers and waypoints into database routes. BeginRoute opens a route and
 * must come before Append, which stores the waypoint first and then adds an entry that refers to
 * it by its final key. Under A200 the routes wait in mRoutes until SaveAllRoutes; under A201
 * SaveRoute takes out the current one. A route that the database refuses under its exact name
 * moves to mRefused, and InsertBadRoutes stores it at the end under a mended name.
 */
#include "IOV_RouteCollector.h"

#include <algorithm>
#include <utility>

#include "IOV_Exception.h"
#include "IOV_Transfer.h"
#include "IOV_WaypointKinds.h"

namespace iov {

void RouteCollector_t::BeginRoute(RouteHeader_t const& header) {
    RouteKey_t key;
    header.ProduceVdbRouteId(key.name, key.id, key.isActive);
    // This copy must be taken before the key is moved into the map. SaveActiveRoute later finds
    // the route by it.
    if (key.isActive) mActiveKey = key;
    mCurrent = mRoutes.emplace(std::move(key), vdb::Route_t());
}

// Waypoints

void RouteCollector_t::Append(Waypoint_t const& record) {
    Via_t via = Produce(record);
    vdb::Path_t leg;
    try {
        record.ProduceVdbPath(leg);
    } catch (glo::Exception_t& error) {
        // Adds the route and the waypoint to the message, then passes on the same exception with
        // its type unchanged.
        error.AppendMessage(L'\n' + mCurrent->first.id.String() + L'\n' + via.key.String());
        throw;
    }
    via.waypoint.proximity.MakeUnknown();
    Append(via, std::move(leg));
}

void RouteCollector_t::Append(Waypoint_t const& record, vdb::Path_t const& leg) {
    Via_t via = Produce(record);
    Append(via, leg);
}

RouteCollector_t::Via_t RouteCollector_t::Produce(Waypoint_t const& record) const {
    Via_t via;
    try {
        record.ProduceVdbWaypoint(via.name, via.key, via.waypoint);
    } catch (InvalidUserData_t const&) {
        // The user knows the route rather than the record, so the error is raised again in the
        // name of the current route.
        throw InvalidUserData_t(InvalidUserData_t::DataType_t::Route, mCurrent->first.name);
    }
    via.isUnique = record.IsUniquenessGuaranteed();
    return via;
}

void RouteCollector_t::Append(Via_t& via, vdb::Path_t leg) {
    // This must come first: it may change via.key, and both the entry and the next position lookup
    // depend on the final key.
    NameAndSave(via);
    vdb::Route_t& route = mCurrent->second;
    // The first waypoint has no predecessor from which a leg could be built.
    if (!route.empty()) leg.BuildFromDirect(mDatabase.Waypoints()[route.back().id].position, via.waypoint.position);
    vdb::RouteWaypoint_t entry;
    entry.id = via.key;
    route.push_back(entry, leg);
}

void RouteCollector_t::NameAndSave(Via_t& via) {
    try {
        via.key.name = ExactName(via.name);
        SaveRouteWaypoint(via);
    } catch (win::Error_t const&) {
        // A name refused before gets the same replacement again, so that later records of that
        // waypoint lead to the same key. The map belongs to the caller and outlives this
        // collector.
        auto const known = mRejectedNames.find(via.name);
        via.key.name = known == mRejectedNames.end() ? MendedName(via.name) : vdb::Name_t(known->second);
        SaveRouteWaypoint(via);
        mRejectedNames.try_emplace(via.name, via.key.name.Str());
    }
}

// Leaves the key by which the route refers to the waypoint.
void RouteCollector_t::SaveRouteWaypoint(Via_t& via) {
    if (auto const found = mDatabase.Waypoints().find(via.key); found != mDatabase.Waypoints().end()) {
        auto const& [storedKey, stored] = *found;
        // An identical waypoint is shared and not stored twice.
        if (storedKey.OldStyleEquals(via.key) && stored.Equals(via.waypoint)) return;

        bool const ownsItsName = via.isUnique && !IsMapKind(via.key.type) && via.key.type != vdb::WaypointType_t::Poi;
        if (!ownsItsName) {
            // Here the newcomer gives way and takes another key; in the next branch the stored
            // waypoint does.
            mDatabase.wpt_unique_key(via.key);
        } else if (IsMapKind(storedKey.type)) {
            MoveAside(storedKey);
        } else {
            return;  // It is the same one, whatever the differences.
        }
    }
    mDatabase.wpt_insert(via.key, via.waypoint);
}

// The database carries the new key into the routes that it has, but it does not know of ours.
void RouteCollector_t::MoveAside(vdb::WaypointId_t key) {
    // The key is taken by value because the caller passes a reference into the stored entry, whose
    // key is about to change, while the loops below still compare with the old one.
    vdb::WaypointId_t newKey = key;
    mDatabase.wpt_unique_key(newKey);
    mDatabase.wpt_change_key(key, newKey);

    auto const follow = [&](vdb::Route_t& route) {
        for (vdb::RouteWaypoint_t& entry : route) {
            if (entry.id == key) entry.id = newKey;
        }
    };
    for (auto& waiting : mRoutes) follow(waiting.second);
    for (BadRoute_t& refused : mRefused) follow(refused.route);
}

// Routes

void RouteCollector_t::SaveAllRoutes() {
    // The active route goes first because it takes itself and its twin out of mRoutes; otherwise
    // the loop would store them again.
    if (mActiveKey.IsKnown()) SaveActiveRoute();
    for (auto const& [key, route] : mRoutes) SaveOrRefuse(key, route);
}

// A receiver may have its active route among the numbered ones as well. We keep it once.
void RouteCollector_t::SaveActiveRoute() {
    auto const active = mRoutes.extract(mRoutes.lower_bound(mActiveKey.Value()));
    if (active.mapped().empty()) return;

    // The numbered routes of the same name have isActive false, so this range leaves out active
    // ones. Equal names are not enough: the twin must also have an equal route.
    auto const [first, last] = mRoutes.equal_range({active.key().name, {}, false});
    auto const twin = std::find_if(first, last, [&](auto const& each) { return each.second.Equals(active.mapped()); });
    bool const isAlsoStored = twin != last;
    if (isAlsoStored) mRoutes.erase(twin);

    vdb::Route0_t const route0 = {Insert(active.key(), active.mapped(), MendedName), isAlsoStored};
    if (mDatabase.ActiveRoute().IsKnown()) {
        mDatabase.rt0_update(route0);
    } else {
        mDatabase.rt0_insert(route0);
    }
}

void RouteCollector_t::SaveRoute() {
    if (mCurrent == mRoutes.end()) return;
    // mCurrent is reset before the node leaves the map, so a second call finds nothing to save.
    // The node owns the route until the function ends.
    auto const current = mRoutes.extract(std::exchange(mCurrent, mRoutes.end()));
    current.key().id.autoName = false;
    SaveOrRefuse(current.key(), current.mapped());
}

void RouteCollector_t::InsertBadRoutes() {
    for (auto& [key, route] : mRefused) {
        key.id.autoName = false;
        Insert(key, route, MendedName);
    }
}

void RouteCollector_t::SaveOrRefuse(RouteKey_t const& key, vdb::Route_t const& route) {
    try {
        // Only an error from Windows puts the route aside; other exceptions go on to the caller.
        if (!route.empty()) Insert(key, route, ExactName);
    } catch (win::Error_t const&) {
        mRefused.push_back({key, route});
    }
}

vdb::RouteId_t RouteCollector_t::Insert(RouteKey_t const& key, vdb::Route_t const& route, Namer_t& namer) {
    vdb::RouteId_t id = key.id;
    // With autoName set, the id goes in without a name, and neither the namer nor the search for a
    // unique key is run.
    if (!id.autoName) {
        id.name = namer(key.name);
        mDatabase.rte_unique_key(id);
    }
    mDatabase.rte_insert(id, route);
    return id;
}

}  // namespace iov
