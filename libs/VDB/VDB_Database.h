#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "JNL_Database.h"
#include "VDB_Broadcaster.h"
#include "VDB_Map.h"
#include "VDB_Route.h"
#include "VDB_Table.h"
#include "VDB_Track.h"
#include "VDB_Waypoint.h"
#include "VDB_WaypointGrid.h"
#include "VDB_WaypointId.h"

namespace vdb {

using WaypointTable_t = BasicTable_t<WaypointId_t, Waypoint_t>;
using RouteTable_t = BasicTable_t<RouteId_t, Route_t>;
using TrackTable_t = BasicTable_t<TrackId_t, Track_t>;

// From keys of the database that is merged in to their keys here. Unknown marks a waypoint that differs from its
// namesake here and has no key of its own yet.
using WaypointMergeMap_t = std::map<WaypointId_t, glo::Optional_t<WaypointId_t>>;
using RouteKeyMap_t = std::map<RouteId_t, RouteId_t>;

// The waypoints that were given another key when they were read, by their keys in the stream.
class NewWaypointIdsTable_t : public std::map<WaypointId_t, WaypointId_t, OldStyleLessThan_t> {
public:
    bool HasConvertedPoints() const;
};

class FilterIntf_t {
public:
    virtual ~FilterIntf_t() = default;

    virtual bool AcceptWaypoint(WaypointId_t const& id) const = 0;
    virtual bool AcceptRoute(RouteId_t const& id) const = 0;
    virtual bool AcceptTrack(TrackId_t const& id) const = 0;
};

// One user's GPS data. An operation that is refused raises KeyExists_t, KeyNotFound_t or InvalidRoute_t and changes
// nothing; any other is part of the current transaction, is journalled and is broadcast. Erasing gives the number
// erased. The exceptions: whatever is called "clear", reading and the active log are not journalled, and so cannot
// be undone.
//
// A route refers to waypoints of the same database, and keeps them from being erased. Waypoints that are not the
// user's own are there for the routes' sake, and go with the last route that uses them.
//
// It is for one thread at a time, even where it is const.
class Database_t final : public jnl::Database_t {
public:
    Database_t(Name_t defaultWaypointName, std::uint32_t waypointNameLength);  // The length must be above 2.
    Database_t(Database_t const& other);  // The data, without journals, observers, changes or the active log's key.

    WaypointTable_t const& Waypoints() const { return mWaypoints; }
    RouteTable_t const& Routes() const { return mRoutes; }
    TrackTable_t const& Tracks() const { return mTracks; }
    glo::Optional_t<Route0_t> const& ActiveRoute() const { return mActiveRoute; }
    MapSet_t const& Maps() const { return mMaps; }
    Volume_t const& Volume() const { return mVolume; }
    std::uint32_t WaypointNameLength() const { return mWaypointNameLength; }  // Of the names that it makes itself.

    bool empty() const;  // The volume does not count.
    bool wpt_UserEmpty() const;
    bool prx_empty() const;

    // A transaction runs from the first change until the user completes it.
    void StartTransaction();
    void transaction_complete();
    Changes_t const& Changes() const { return mChanges; }
    Broadcaster_t& Broadcaster() { return mBroadcaster; }

    // Waypoints. A new key is carried into the routes; the auto-named ones that end there are named anew.
    WaypointTable_t::const_iterator wpt_insert(WaypointId_t const& id, Waypoint_t const& waypoint);
    void wpt_insert_new(WaypointId_t const& id, Waypoint_t& waypoint);  // Gives it the current time.
    WaypointTable_t::const_iterator wpt_update(WaypointId_t const& id, Waypoint_t const& waypoint);
    std::size_t wpt_erase(WaypointId_t const& id);  // Unless a route uses it.
    std::size_t wpt_erase_noRteCheck(WaypointId_t const& id);
    void wpt_change_key(WaypointId_t const& oldId, WaypointId_t const& newId);  // Nothing if the names are identical.
    void wpt_change_key_check_all(WaypointId_t const& oldId, WaypointId_t const& newId);  // Nothing if all fields are.
    void wpt_change_key_verify_uniqueness(WaypointId_t const& oldId, WaypointId_t const& newId);  // The same.
    void ClearNonRouteWaypoints();  // By wpt_erase(), so this one is journalled.
    void ClearRoutesAndWaypoints();

    // Routes. A key with the auto-name flag is replaced by the name that the route gets. Erasing, updating or
    // renaming the active route's route clears the active route.
    void ValidateRoute(RouteId_t const& id, Route_t const& route) const;
    RouteTable_t::const_iterator rte_insert(RouteId_t& id, Route_t const& route);
    RouteTable_t::const_iterator rte_insert_noAutoname(RouteId_t const& id, Route_t const& route);
    RouteTable_t::const_iterator rte_update(RouteId_t& id, Route_t const& route);
    void rte_change_key(RouteId_t const& oldId, RouteId_t& newId);
    std::size_t rte_erase(RouteId_t const& id);
    void rte_clear();

    // The active route: none, or one of the routes.
    Route0_t const& rt0_insert(Route0_t const& active);
    Route0_t const& rt0_update(Route0_t const& active);
    void rt0_erase();
    void rt0_clear();

    // Tracks. The first trk_appendlog() creates the active log, with that filter, and completes the transaction.
    TrackTable_t::const_iterator trk_insert(TrackId_t const& id, Track_t const& track);
    TrackTable_t::const_iterator trk_update(TrackId_t const& id, Track_t const& track);
    void trk_change_key(TrackId_t const& oldId, TrackId_t const& newId);
    std::size_t trk_erase(TrackId_t const& id);
    void trk_clear();
    TrackTable_t::const_iterator trk_appendlog(Trackpoint_t const& point, TrackFilterIntf_t const& filter);
    void trk_changelogfilter(TrackFilterIntf_t const& filter);

    // The map set. An automatic volume label follows it.
    MapSet_t::const_iterator map_insert(Map_t const& map);
    std::size_t map_erase(Map_t const& map);
    void map_clear();
    Volume_t const& vol_update(Volume_t const& volume);

    // Free keys, as VDB_UniqueKey.h makes them for this database alone.
    void wpt_unique_key(WaypointId_t& id) const;
    void rte_unique_key(RouteId_t& id) const;
    void trk_unique_key(TrackId_t& id) const;
    TrackId_t trk_unique_key(std::wstring const& name) const;
    RouteId_t MakeAutoName(Route_t const& route, RouteId_t const* current) const;

    // The default name and the next number of a counter: "Harb001".
    void wpt_new_key(WaypointId_t& id) const { wpt_new_autoroutenode_key(mWaypointNameLength, id); }
    void wpt_new_autoroutenode_key(std::uint32_t nameLength, WaypointId_t& id) const;

    // Queries. An inner circle cuts a hole; one that is larger than the outer raises glo::OutOfRange_t.
    std::set<WaypointId_t> wpt_find(geo::Box_t const& box, FilterIntf_t const& filter) const;
    std::set<WaypointId_t> wpt_find(geo::Circle_t const& circle,
                                    glo::Optional_t<geo::Circle_t> const& inner = {}) const;
    std::set<WaypointId_t> wpt_findprox(geo::Box_t const& box, FilterIntf_t const& filter) const;
    std::set<RouteId_t> rte_find(WaypointId_t const& id) const;
    std::set<RouteId_t> rte_find(geo::Box_t const& box, FilterIntf_t const& filter) const;
    std::set<RouteId_t> rte_find(geo::Circle_t const& circle) const;
    std::set<TrackId_t> trk_find(geo::Box_t const& box, FilterIntf_t const& filter) const;
    std::set<TrackId_t> trk_find(geo::Circle_t const& circle) const;
    bool wpt_HasFuzzyEqual(Waypoint_t const& waypoint) const { return mGrid.HasFuzzyEqual(waypoint); }
    geo::Box_t Extents() const;

    // Merging takes over what is new, passes over what is nearly equal, and gives the keys that are in conflict.
    // Waypoints come before routes, with one map. A non-user waypoint that is in the way is moved to a new key.
    void merge_maps(Database_t const& other);
    std::set<TrackId_t> merge_trks(Database_t const& other);
    std::set<WaypointId_t> merge_usr_wpts(Database_t const& other, WaypointMergeMap_t& merged);
    std::set<RouteId_t> merge_rtes(Database_t const& other, WaypointMergeMap_t& merged, RouteKeyMap_t& renamed);
    static bool RouteWaypointChanged(WaypointMergeMap_t const& merged, Route_t const& route);

    // Brings the waypoints of the other database's route here, and points its entries at them. Where two non-user
    // waypoints want one key, `keepStoredKeys` makes the incoming one give way.
    void MergeRoutePoints(Database_t const& other, Route_t& route, WaypointMergeMap_t& merged, bool keepStoredKeys);

    // The records of a document whose header is dealt with. Reading adds to what is here, and tells no observer.
    // It raises BadStream_t, and what was read before stays.
    doc::Output_t& write(doc::Output_t& out) const;
    NewWaypointIdsTable_t read(doc::Input_t& in);

private:
    class Reader_t;

    // The entries that name one waypoint, each with the route that it is in.
    using Uses_t = std::map<RouteWaypoint_t*, RouteTable_t::value_type const*>;

    void Mark(Kind_t kind) { mChanges.set(static_cast<std::size_t>(kind)); }
    void Edit(Kind_t kind);
    template <class Action>
    void Record(auto const&... values);

    WaypointTable_t::const_iterator StoreWaypoint(WaypointId_t id, Waypoint_t waypoint);
    void wpt_change_key_helper(WaypointId_t const& oldId, WaypointId_t newId);
    void EraseUnusedNonUserWaypoints(std::set<WaypointId_t> const& ids);

    bool WillBeAutoNamed(RouteId_t const& id) const { return id.autoName && !IsPlayingBack(); }
    void ValidateEntries(RouteId_t const& id, Route_t const& route) const;
    RouteTable_t::const_iterator RouteInsert(RouteId_t& id, Route_t const& route);
    RouteTable_t::const_iterator RouteInsertNoAutoname(RouteId_t const& id, Route_t const& route);
    RouteTable_t::const_iterator StoreRoute(RouteId_t id, Route_t route);
    RouteTable_t::const_iterator AnnounceRoute(RouteTable_t::const_iterator inserted);
    RouteTable_t::Node_t RouteErase(RouteTable_t::iterator route);
    void ValidateRoute0();

    WaypointTable_t mWaypoints;
    RouteTable_t mRoutes;
    TrackTable_t mTracks;
    glo::Optional_t<Route0_t> mActiveRoute;
    MapSet_t mMaps;
    Volume_t mVolume;
    WaypointGrid_t mGrid;
    std::map<std::string, Uses_t> mUses;  // By the collation key of the waypoint's name. None is empty.

    Changes_t mChanges;
    Broadcaster_t mBroadcaster;
    glo::Optional_t<TrackId_t> mActiveLog;
    mutable std::uint32_t mNextWaypointNumber = 1;
    Name_t mDefaultWaypointName;
    std::uint32_t mWaypointNameLength;
};

doc::Input_t& operator>>(doc::Input_t& in, Database_t& database);

// Each places an item of the source in the target and gives its key there: its own if that is free, else that of a
// nearly equal item among its numbered names, else the first numbered name that is free in both.
WaypointId_t MergeWaypointUniqueKey(WaypointId_t const& id, Waypoint_t const& waypoint, Database_t const& source,
                                    Database_t& target, WaypointMergeMap_t& merged);
RouteId_t MergeRouteUniqueKey(RouteId_t const& id, Route_t route, Database_t const& source, Database_t& target,
                              WaypointMergeMap_t& merged);

}  // namespace vdb
