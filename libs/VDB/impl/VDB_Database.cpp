/*
 * Holds waypoints, routes, tracks, maps and an active route, and keeps journal and observers
 * informed of changes. A typical change checks its arguments, calls Edit to open a transaction and
 * mark the kind, changes the tables, pushes an action with the old value to the journal, and
 * notifies the observers. The caller ends the transaction with transaction_complete, which hands
 * out the collected marks. Two indexes follow the tables: mGrid for waypoints, and mUses, which
 * leads from a waypoint name to the route entries that use it. StoreWaypoint, StoreRoute and
 * RouteErase keep them in step.
 */
#include "VDB_Database.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "VDB_Actions.h"
#include "VDB_Registry.h"
#include "VDB_Text.h"

namespace vdb {
namespace {

// As a set, it names a waypoint once even if the route passes it twice.
std::set<WaypointId_t> WaypointsOf(Route_t const& route) {
    std::set<WaypointId_t> ids;
    for (RouteWaypoint_t const& entry : route) ids.insert(entry.id);
    return ids;
}

// Only the first and last waypoints count, so a new name for one in between leaves the route's key
// alone. The route must have an entry; ValidateEntries refuses an empty one.
bool IsNamedAfter(RouteTable_t::value_type const& stored, WaypointId_t const& waypoint) {
    auto const& [id, route] = stored;
    FindRouteWaypoint_t const namesIt{waypoint};
    return id.autoName && (namesIt(route.front()) || namesIt(route.back()));
}

}  // namespace

Database_t::Database_t(Name_t defaultWaypointName, std::uint32_t waypointNameLength)
    : mDefaultWaypointName(std::move(defaultWaypointName)), mWaypointNameLength(waypointNameLength) {
    glo::Assert(waypointNameLength >= gcMinWaypointNameLength);
}

// Waypoints and routes are stored anew instead of being copied with their indexes, because mUses
// holds pointers into the routes of its own database. Journal and observers stay with the
// original.
Database_t::Database_t(Database_t const& other)
    : jnl::Database_t(),
      mTracks(other.mTracks),
      mActiveRoute(other.mActiveRoute),
      mMaps(other.mMaps),
      mVolume(other.mVolume),
      mDefaultWaypointName(other.mDefaultWaypointName),
      mWaypointNameLength(other.mWaypointNameLength) {
    for (auto const& [id, waypoint] : other.mWaypoints) StoreWaypoint(id, waypoint);
    for (auto const& [id, route] : other.mRoutes) StoreRoute(id, route);
}

bool Database_t::empty() const {
    return mWaypoints.empty() && mRoutes.empty() && mTracks.empty() && mMaps.empty();
}

bool Database_t::wpt_UserEmpty() const {
    return std::ranges::none_of(mWaypoints, [](auto const& entry) { return entry.first.IsUser(); });
}

bool Database_t::prx_empty() const {
    return std::ranges::none_of(mWaypoints, [](auto const& entry) { return entry.second.proximity.IsKnown(); });
}

// Transactions

void Database_t::StartTransaction() {
    mBroadcaster.Notify(&Observer_t::start_transaction);
    jnl::Journal_t* const journal = RecordingJournal();
    // Edit comes here for each change, so the opening action is pushed only if no transaction is
    // in progress. Observers, in contrast, hear of each call.
    if (journal && !journal->transaction_in_progress()) journal->push(StartTransaction_t(*this));
}

void Database_t::transaction_complete() {
    mBroadcaster.Notify(&Observer_t::transaction_complete, mChanges);
    jnl::Journal_t* const journal = RecordingJournal();
    if (journal && journal->transaction_in_progress()) journal->push(TransactionComplete_t());
    // The marks are reset only after the observers have received them, so the next transaction
    // starts with none.
    mChanges.reset();
}

void Database_t::Edit(Kind_t kind) {
    StartTransaction();
    Mark(kind);
}

// Does nothing while no journal is recording. An action that needs an old value must get it before
// the value is overwritten, or from the extracted node.
template <class Action>
void Database_t::Record(auto const&... values) {
    if (jnl::Journal_t* const journal = RecordingJournal()) journal->push(Action(*this, values...));
}

// Waypoints

WaypointTable_t::const_iterator Database_t::wpt_insert(WaypointId_t const& id, Waypoint_t const& waypoint) {
    // Checked before Edit, so a refused key opens no transaction and leaves no mark.
    mWaypoints.RefuseTaken(id);
    Edit(Kind_t::Waypoints);
    Record<WptInsert_t>(id);
    auto const entry = StoreWaypoint(id, waypoint);
    mBroadcaster.Notify(&Observer_t::wpt_insert, id, waypoint);
    return entry;
}

void Database_t::wpt_insert_new(WaypointId_t const& id, Waypoint_t& waypoint) {
    waypoint.time = glo::Time_t();
    wpt_insert(id, waypoint);
}

WaypointTable_t::const_iterator Database_t::wpt_update(WaypointId_t const& id, Waypoint_t const& waypoint) {
    auto const entry = mWaypoints.Existing(id);
    Edit(Kind_t::Waypoints);
    Record<WptUpdate_t>(id, entry->second);
    // The grid must release the waypoint while it still has its old values, and take it again with
    // the new ones.
    mGrid.Remove(entry->second);
    entry->second = waypoint;
    mGrid.Add(entry->second);
    mBroadcaster.Notify(&Observer_t::wpt_update, id, waypoint);
    return entry;
}

// Returns 0 for a waypoint that a route uses as well as for one that does not exist. The presence
// of the name in mUses is proof of use, since RouteErase removes a set that has become empty.
std::size_t Database_t::wpt_erase(WaypointId_t const& id) {
    return mUses.contains(id.name.CollationKey()) ? 0 : wpt_erase_noRteCheck(id);
}

std::size_t Database_t::wpt_erase_noRteCheck(WaypointId_t const& id) {
    auto const entry = mWaypoints.find(id);
    if (entry == mWaypoints.end()) return 0;
    Edit(Kind_t::Waypoints);
    mGrid.Remove(entry->second);
    // The id may be a reference to the stored key itself, as in ClearNonRouteWaypoints. The
    // extracted node keeps that key alive for the notification and the action.
    auto const erased = mWaypoints.Extract(entry);
    mBroadcaster.Notify(&Observer_t::wpt_erase, id);
    Record<WptErase_t>(erased.key(), erased.mapped());
    return 1;
}

void Database_t::wpt_change_key(WaypointId_t const& oldId, WaypointId_t const& newId) {
    if (!oldId.name.IsIdentical(newId.name)) wpt_change_key_helper(oldId, newId);
}

// Unlike wpt_change_key, this also goes ahead when the names are identical but OldStyleEquals
// finds the ids different.
void Database_t::wpt_change_key_check_all(WaypointId_t const& oldId, WaypointId_t const& newId) {
    if (!oldId.name.IsIdentical(newId.name) || !oldId.OldStyleEquals(newId)) wpt_change_key_helper(oldId, newId);
}

void Database_t::wpt_change_key_verify_uniqueness(WaypointId_t const& oldId, WaypointId_t const& newId) {
    wpt_change_key_check_all(oldId, newId);
}

// Gives a waypoint a new key and carries it through to the routes that use it. Both newId and
// storedId are copies, so they keep their values while the stored keys and route entries are
// changed.
void Database_t::wpt_change_key_helper(WaypointId_t const& oldId, WaypointId_t newId) {
    // An id that equals the old one, but is spelled differently, would be found taken by the very
    // waypoint that is to be changed.
    if (oldId != newId) mWaypoints.RefuseTaken(newId);
    auto const entry = mWaypoints.Existing(oldId);
    WaypointId_t const storedId = entry->first;

    std::vector<RouteId_t> updated;
    std::vector<RouteId_t> renamed;
    // The routes are checked in this loop, before Edit, so an exception from here leaves the
    // database as it was.
    for (RouteId_t const& routeId : rte_find(storedId)) {
        auto const route = mRoutes.find(routeId);
        // A route may not begin with a route node, so its first waypoint cannot become one.
        if (newId.IsRouteNode() && route->second.front().id == storedId) throw InvalidRoute_t(routeId);
        bool const isRenamed = IsNamedAfter(*route, storedId);
        if (isRenamed) ValidateEntries(routeId, route->second);
        (isRenamed ? renamed : updated).push_back(routeId);
    }

    Edit(Kind_t::Waypoints);
    Record<WptChangeKey_t>(newId, storedId);
    // The table comes first: rte_change_key validates the routes below and must find newId among
    // the waypoints.
    mWaypoints.ChangeKey(entry, newId);
    // The route entries get the new id in place, then their uses move to the new name. If two
    // routes use A and it becomes B, both entries leave the set of A and join that of B. The set
    // must be extracted first, because both names can have the same collation key.
    if (auto uses = mUses.extract(storedId.name.CollationKey())) {
        for (auto const& use : uses.mapped()) use.first->id = newId;
        mUses[newId.name.CollationKey()].merge(uses.mapped());
    }
    for (RouteId_t const& routeId : updated) mBroadcaster.Notify(&Observer_t::rte_update, routeId, mRoutes[routeId]);
    // The old key is passed as a copy, because rte_change_key writes the generated name to its
    // second argument and asserts that the two are different objects.
    for (RouteId_t& routeId : renamed) rte_change_key(RouteId_t(routeId), routeId);
    mBroadcaster.Notify(&Observer_t::wpt_change_key, storedId, newId);
}

void Database_t::ClearNonRouteWaypoints() {
    // The iterator moves on before its entry is erased. Waypoints in routes remain, as wpt_erase
    // refuses them.
    for (auto entry = mWaypoints.begin(); entry != mWaypoints.end();) wpt_erase((entry++)->first);
}

void Database_t::ClearRoutesAndWaypoints() {
    mNextWaypointNumber = 1;
    // Without waypoints there are no routes either, since a route is accepted only if its
    // waypoints are stored.
    if (mWaypoints.empty()) return;
    rte_clear();
    Edit(Kind_t::Waypoints);
    mWaypoints = {};
    mGrid = {};
    mBroadcaster.Notify(&Observer_t::wpt_clear);
}

// Changes only the table and the grid, with no transaction, action or notification, so the copy
// constructor can use it too.
WaypointTable_t::const_iterator Database_t::StoreWaypoint(WaypointId_t id, Waypoint_t waypoint) {
    auto const stored = mWaypoints.Insert(std::move(id), std::move(waypoint));
    mGrid.Add(stored->second);
    return stored;
}

// A route's copy of a key may have another type than the stored key, and it is the stored one that counts.
// A playback erases nothing of its own accord: what the transaction added has its own action, and the rest was there.
void Database_t::EraseUnusedNonUserWaypoints(std::set<WaypointId_t> const& ids) {
    if (IsPlayingBack()) return;
    for (WaypointId_t const& id : ids) {
        auto const entry = mWaypoints.find(id);
        if (entry != mWaypoints.end() && !entry->first.IsUser()) wpt_erase(entry->first);
    }
}

// Routes

void Database_t::ValidateRoute(RouteId_t const& id, Route_t const& route) const {
    mRoutes.RefuseTaken(id);
    ValidateEntries(id, route);
}

// A valid route has at least one entry, does not begin with a route node, and names only stored
// waypoints. Callers check this before they take a stored route out, because a later exception
// would lose it.
void Database_t::ValidateEntries(RouteId_t const& id, Route_t const& route) const {
    if (route.empty() || route.front().id.IsRouteNode()) throw InvalidRoute_t(id);
    for (RouteWaypoint_t const& entry : route) {
        if (!mWaypoints.contains(entry.id)) throw KeyNotFound_t(entry.id);
    }
}

// If the route is to be named automatically, id receives the generated name, so the caller must go
// on with the changed id.
RouteTable_t::const_iterator Database_t::rte_insert(RouteId_t& id, Route_t const& route) {
    return AnnounceRoute(RouteInsert(id, route));
}

RouteTable_t::const_iterator Database_t::rte_insert_noAutoname(RouteId_t const& id, Route_t const& route) {
    return AnnounceRoute(RouteInsertNoAutoname(id, route));
}

RouteTable_t::const_iterator Database_t::AnnounceRoute(RouteTable_t::const_iterator inserted) {
    Record<RteInsert_t>(inserted->first);
    mBroadcaster.Notify(&Observer_t::rte_insert, inserted->first, inserted->second);
    return inserted;
}

RouteTable_t::const_iterator Database_t::rte_update(RouteId_t& id, Route_t const& route) {
    auto const stored = mRoutes.Existing(id);
    ValidateEntries(id, route);
    Edit(Kind_t::Routes);
    // The route is taken out and stored again, instead of being assigned, so that mUses loses the
    // pointers to the old entries and gets those to the new ones.
    auto const old = RouteErase(stored);
    auto const entry = RouteInsert(id, route);

    bool const isRenamed = id != old.key();
    if (isRenamed) {
        // The key change is recorded before the update, whose action already refers to the new
        // key.
        Record<RteChangeKey_t>(id, old.key());
        mBroadcaster.Notify(&Observer_t::rte_change_key, old.key(), id);
    }
    Record<RteUpdate_t>(isRenamed ? id : old.key(), old.mapped());  // An equal key may differ in case or flag.
    mBroadcaster.Notify(&Observer_t::rte_update, id, route);
    // This must follow the insertion, so that waypoints the new route still uses are found in
    // mUses. If A, B, C becomes A, C, only B can go, and only if it is not a user waypoint and no
    // other route has it.
    EraseUnusedNonUserWaypoints(WaypointsOf(old.mapped()));
    return entry;
}

// Stores the route again under another key. With an automatic name, newId is only a request and
// returns with the name that was made.
void Database_t::rte_change_key(RouteId_t const& oldId, RouteId_t& newId) {
    glo::Assert(&oldId != &newId);
    if (!oldId.autoName && !newId.autoName && oldId.name.IsIdentical(newId.name)) return;
    auto const stored = mRoutes.Existing(oldId);
    // A name that will be generated need not be free yet; any other is checked before the stored
    // route is taken out.
    if (!WillBeAutoNamed(newId) && newId != oldId) mRoutes.RefuseTaken(newId);
    ValidateEntries(newId, stored->second);
    Edit(Kind_t::Routes);
    auto const old = RouteErase(stored);
    RouteInsert(newId, old.mapped());

    // The generated name can turn out the same as before, and then there is nothing to record or
    // announce.
    if (old.key().name.IsIdentical(newId.name) && old.key().autoName == newId.autoName) return;
    Record<RteChangeKey_t>(newId, old.key());
    mBroadcaster.Notify(&Observer_t::rte_change_key, old.key(), newId);
}

std::size_t Database_t::rte_erase(RouteId_t const& id) {
    if (!mRoutes.contains(id)) return 0;
    Edit(Kind_t::Routes);
    auto const erased = RouteErase(mRoutes.Existing(id));
    mBroadcaster.Notify(&Observer_t::rte_erase, erased.key());
    Record<RteErase_t>(erased.key(), erased.mapped());
    // By now the route's uses are gone from mUses, so wpt_erase no longer refuses waypoints that
    // only this route had.
    EraseUnusedNonUserWaypoints(WaypointsOf(erased.mapped()));
    return 1;
}

void Database_t::rte_clear() {
    if (mRoutes.empty()) return;
    Edit(Kind_t::Routes);
    std::set<WaypointId_t> used;
    // The waypoints are collected while the routes still exist, as they are erased only after the
    // tables have been emptied.
    for (auto const& entry : mRoutes) used.merge(WaypointsOf(entry.second));
    mRoutes = {};
    // The pointers in mUses lead into the dropped routes, and names left here would keep wpt_erase
    // from erasing their waypoints.
    mUses.clear();
    mActiveRoute.MakeUnknown();
    mBroadcaster.Notify(&Observer_t::rte_clear);
    EraseUnusedNonUserWaypoints(used);
}

RouteTable_t::const_iterator Database_t::RouteInsert(RouteId_t& id, Route_t const& route) {
    if (WillBeAutoNamed(id)) id = MakeAutoName(route, nullptr);
    return RouteInsertNoAutoname(id, route);
}

RouteTable_t::const_iterator Database_t::RouteInsertNoAutoname(RouteId_t const& id, Route_t const& route) {
    ValidateRoute(id, route);
    Edit(Kind_t::Routes);
    return StoreRoute(id, route);
}

// The addresses of the entries go into mUses, so a stored route's entries must not move: to change
// its list, use RouteErase and store it again.
RouteTable_t::const_iterator Database_t::StoreRoute(RouteId_t id, Route_t route) {
    auto const stored = mRoutes.Insert(std::move(id), std::move(route));
    for (RouteWaypoint_t& entry : stored->second) mUses[entry.id.name.CollationKey()].emplace(&entry, &*stored);
    return stored;
}

// Each entry must have been registered by StoreRoute, since its set is used without a check. If a
// route passes a waypoint twice, the first turn leaves one pointer in the set, and the second
// empties and removes it.
RouteTable_t::Node_t Database_t::RouteErase(RouteTable_t::iterator route) {
    for (RouteWaypoint_t& entry : route->second) {
        auto const uses = mUses.find(entry.id.name.CollationKey());
        uses->second.erase(&entry);
        if (uses->second.empty()) mUses.erase(uses);
    }
    auto erased = mRoutes.Extract(route);
    // Done here so that whoever takes a route out also drops an active route that refers to it.
    ValidateRoute0();
    return erased;
}

// The active route

void Database_t::ValidateRoute0() {
    if (mActiveRoute.IsKnown() && !mRoutes.contains(mActiveRoute.Value().id)) rt0_clear();
}

Route0_t const& Database_t::rt0_insert(Route0_t const& active) {
    // There is one active route at most; a different one is set with rt0_update, which in turn
    // needs one to be known.
    if (mActiveRoute.IsKnown()) throw KeyExists_t(mActiveRoute.Value().id);
    if (!mRoutes.contains(active.id)) throw KeyNotFound_t(active.id);
    Edit(Kind_t::ActiveRoute);
    Record<Rt0Insert_t>();
    mActiveRoute = active;
    mBroadcaster.Notify(&Observer_t::rt0_insert, active);
    return mActiveRoute.Value();
}

Route0_t const& Database_t::rt0_update(Route0_t const& active) {
    if (!mActiveRoute.IsKnown() || !mRoutes.contains(active.id)) throw KeyNotFound_t(active.id);
    Edit(Kind_t::ActiveRoute);
    Record<Rt0Update_t>(mActiveRoute.Value());
    mActiveRoute = active;
    mBroadcaster.Notify(&Observer_t::rt0_update, active);
    return mActiveRoute.Value();
}

void Database_t::rt0_erase() {
    if (!mActiveRoute.IsKnown()) return;
    Edit(Kind_t::ActiveRoute);
    Record<Rt0Erase_t>(mActiveRoute.Value());
    mActiveRoute.MakeUnknown();
    mBroadcaster.Notify(&Observer_t::rt0_erase);
}

void Database_t::rt0_clear() {
    if (!mActiveRoute.IsKnown()) return;
    Edit(Kind_t::ActiveRoute);
    mActiveRoute.MakeUnknown();
    mBroadcaster.Notify(&Observer_t::rt0_clear);
}

// Tracks

TrackTable_t::const_iterator Database_t::trk_insert(TrackId_t const& id, Track_t const& track) {
    mTracks.RefuseTaken(id);
    Edit(Kind_t::Tracks);
    Record<TrkInsert_t>(id);
    auto const entry = mTracks.Insert(id, track);
    mBroadcaster.Notify(&Observer_t::trk_insert, id, track);
    return entry;
}

TrackTable_t::const_iterator Database_t::trk_update(TrackId_t const& id, Track_t const& track) {
    auto const entry = mTracks.Existing(id);
    Edit(Kind_t::Tracks);
    Record<TrkUpdate_t>(id, entry->second);
    entry->second = track;
    mBroadcaster.Notify(&Observer_t::trk_update, id, track);
    return entry;
}

void Database_t::trk_change_key(TrackId_t const& oldId, TrackId_t const& newId) {
    if (oldId.name.IsIdentical(newId.name)) return;
    if (oldId != newId) mTracks.RefuseTaken(newId);
    auto const entry = mTracks.Existing(oldId);
    TrackId_t const storedId = entry->first;
    Edit(Kind_t::Tracks);
    Record<TrkChangeKey_t>(newId, storedId);
    mTracks.ChangeKey(entry, newId);
    // The active log follows its track to the new key; otherwise trk_appendlog would look for the
    // old one.
    if (mActiveLog.Equal(storedId)) mActiveLog = newId;
    mBroadcaster.Notify(&Observer_t::trk_change_key, storedId, newId);
}

std::size_t Database_t::trk_erase(TrackId_t const& id) {
    auto const entry = mTracks.find(id);
    if (entry == mTracks.end()) return 0;
    Edit(Kind_t::Tracks);
    // With the log unknown, the next trk_appendlog starts a new track.
    if (mActiveLog.Equal(id)) mActiveLog.MakeUnknown();
    auto const erased = mTracks.Extract(entry);
    mBroadcaster.Notify(&Observer_t::trk_erase, id);
    Record<TrkErase_t>(erased.key(), erased.mapped());
    return 1;
}

void Database_t::trk_clear() {
    if (mTracks.empty()) return;
    Edit(Kind_t::Tracks);
    mActiveLog.MakeUnknown();
    mTracks = {};
    mBroadcaster.Notify(&Observer_t::trk_clear);
}

// Adds a point to the active log, and creates that log for the first point. The filter counts only
// at creation; trk_changelogfilter replaces it later.
TrackTable_t::const_iterator Database_t::trk_appendlog(Trackpoint_t const& point, TrackFilterIntf_t const& filter) {
    if (!mActiveLog.IsKnown()) {
        mActiveLog = trk_unique_key(win::Localized(TextId(L"Active Log")));
        Track_t log;
        log.ChangeFilter(filter);
        trk_insert(mActiveLog.Value(), log);
        // This makes the creation of the log a transaction of its own.
        transaction_complete();
    }
    auto const entry = mTracks.Existing(mActiveLog.Value());
    bool const hasRemovedEnd = entry->second.FilteredAppend(point);
    // Mark instead of Edit: a logged point opens no transaction and gives the journal no action.
    // Its mark goes out with the next transaction_complete.
    Mark(Kind_t::Tracks);
    // Observers must hear that the old end point is gone before they hear of the new point.
    if (hasRemovedEnd) mBroadcaster.Notify(&Observer_t::trk_remove_endpoint, entry->first);
    mBroadcaster.Notify(&Observer_t::trk_append, entry->first, point);
    return entry;
}

void Database_t::trk_changelogfilter(TrackFilterIntf_t const& filter) {
    if (mActiveLog.IsKnown()) mTracks.Existing(mActiveLog.Value())->second.ChangeFilter(filter);
}

// The map set and its volume

MapSet_t::const_iterator Database_t::map_insert(Map_t const& map) {
    if (mMaps.contains(map)) throw KeyExists_t(map);
    Edit(Kind_t::Maps);
    Record<MapInsert_t>(map);
    auto const entry = mMaps.insert(map).first;
    // The volume label depends on the set of maps, so it is renewed after each change of the set,
    // within the same transaction.
    vol_update(mVolume);
    mBroadcaster.Notify(&Observer_t::map_insert, map);
    return entry;
}

std::size_t Database_t::map_erase(Map_t const& map) {
    auto const entry = mMaps.find(map);
    if (entry == mMaps.end()) return 0;
    Edit(Kind_t::Maps);
    Record<MapErase_t>(*entry);
    auto const erased = mMaps.extract(entry);
    vol_update(mVolume);
    // The extracted node keeps the stored map alive until the observers have been told.
    mBroadcaster.Notify(&Observer_t::map_erase, erased.value());
    return 1;
}

void Database_t::map_clear() {
    if (mMaps.empty()) return;
    Edit(Kind_t::Maps);
    mMaps.clear();
    vol_update(mVolume);
    mBroadcaster.Notify(&Observer_t::map_clear);
}

Volume_t const& Database_t::vol_update(Volume_t const& volume) {
    // Works on a copy, because callers pass mVolume itself and the old value is still needed for
    // the comparison and the action.
    Volume_t updated = volume;
    updated.AutoLabel(mMaps);
    // If the label comes out unchanged, no transaction is opened and nobody is notified.
    if (updated == mVolume) return mVolume;
    Edit(Kind_t::Volume);
    Record<VolUpdate_t>(mVolume);
    mVolume = std::move(updated);
    mBroadcaster.Notify(&Observer_t::vol_update, mVolume);
    return mVolume;
}

}  // namespace vdb
