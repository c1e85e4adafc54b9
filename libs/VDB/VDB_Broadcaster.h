#pragma once

#include <bitset>
#include <set>

#include "GLO_NonCopyable.h"

namespace vdb {

class Route_t;
class Track_t;
class Waypoint_t;
struct Map_t;
struct Route0_t;
struct RouteId_t;
struct TrackId_t;
struct Trackpoint_t;
struct Volume_t;
struct WaypointId_t;

// The kinds of data that a transaction has changed, one bit each.
enum class Kind_t { Waypoints, Routes, Tracks, ActiveRoute, Maps, Volume };
using Changes_t = std::bitset<6>;

// Hears of each change after it is made, and must not change the database then. Override what is of interest.
class Observer_t {
public:
    virtual ~Observer_t() = default;

    virtual void start_transaction() {}  // Before every step of a transaction, not only the first.
    virtual void transaction_complete(Changes_t const&) {}

    virtual void wpt_insert(WaypointId_t const&, Waypoint_t const&) {}
    virtual void wpt_update(WaypointId_t const&, Waypoint_t const&) {}
    virtual void wpt_change_key(WaypointId_t const& /*oldId*/, WaypointId_t const& /*newId*/) {}
    virtual void wpt_erase(WaypointId_t const&) {}
    virtual void wpt_clear() {}

    virtual void rte_insert(RouteId_t const&, Route_t const&) {}
    virtual void rte_update(RouteId_t const&, Route_t const&) {}
    virtual void rte_change_key(RouteId_t const& /*oldId*/, RouteId_t const& /*newId*/) {}
    virtual void rte_erase(RouteId_t const&) {}
    virtual void rte_clear() {}

    virtual void rt0_insert(Route0_t const&) {}
    virtual void rt0_update(Route0_t const&) {}
    virtual void rt0_erase() {}
    virtual void rt0_clear() {}

    virtual void trk_insert(TrackId_t const&, Track_t const&) {}
    virtual void trk_update(TrackId_t const&, Track_t const&) {}
    virtual void trk_change_key(TrackId_t const& /*oldId*/, TrackId_t const& /*newId*/) {}
    virtual void trk_append(TrackId_t const&, Trackpoint_t const&) {}
    virtual void trk_remove_endpoint(TrackId_t const&) {}
    virtual void trk_erase(TrackId_t const&) {}
    virtual void trk_clear() {}

    virtual void map_insert(Map_t const&) {}
    virtual void map_erase(Map_t const&) {}
    virtual void map_clear() {}
    virtual void vol_update(Volume_t const&) {}

protected:
    Observer_t() = default;
};

// Hands each piece of news to the observers, in no particular order. It does not own them.
class Broadcaster_t : glo::NonCopyable_t {
public:
    // During a notification these take effect at its end, and a removal prevails.
    void AddObserver(Observer_t& observer);
    void RemoveObserver(Observer_t& observer);

    // Notify(&Observer_t::wpt_erase, id). When an observer throws, the rest do not hear of it.
    template <class... Arguments>
    void Notify(void (Observer_t::*news)(Arguments const&...), Arguments const&... arguments) {
        StartNotification();
        try {
            for (Observer_t* const observer : mObservers) (observer->*news)(arguments...);
        } catch (...) {
            EndNotification();
            throw;
        }
        EndNotification();
    }

private:
    void StartNotification();
    void EndNotification();

    bool mIsNotifying = false;
    std::set<Observer_t*> mObservers;
    std::set<Observer_t*> mPendingAdditions;
    std::set<Observer_t*> mPendingRemovals;
};

}  // namespace vdb
