#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "GEO_Line.h"
#include "GLO_Time.h"
#include "VDB_Appearance.h"
#include "VDB_Links.h"
#include "VDB_Path.h"
#include "VDB_RoutePreferences.h"

namespace vdb {

// An entry of a route: the key of a waypoint, and the leg from there to the next entry.
struct RouteWaypoint_t {
    bool Equal(RouteWaypoint_t const& other) const;  // The legs are not compared.

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    WaypointId_t id;
    Path_t path;
    glo::Optional_t<glo::Time_t> firstTime;
    glo::Optional_t<glo::Time_t> secondTime;
};

struct FindRouteWaypoint_t {
    bool operator()(RouteWaypoint_t const& entry) const { return entry.id == id; }

    WaypointId_t const& id;
};

// A list of entries: the vias that the user placed, and the route nodes that calculation put between them.
// It owns no waypoints. Whatever needs one looks it up in a database, and raises KeyNotFound_t when it is missing.
class Route_t {
    using Entries_t = std::list<RouteWaypoint_t>;

public:
    using iterator = Entries_t::iterator;  // Whoever changes a leg through one calls UpdateBoundingBox().
    using const_iterator = Entries_t::const_iterator;
    using const_reverse_iterator = Entries_t::const_reverse_iterator;

    // A position that is at a via or at the end.
    class via_iterator {
    public:
        via_iterator(Route_t& route, iterator position);

        Route_t& Route() const { return *mRoute; }
        iterator Position() const { return mPosition; }

    private:
        Route_t* mRoute;
        iterator mPosition;
    };

    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    const_reverse_iterator rbegin() const { return mEntries.rbegin(); }
    const_reverse_iterator rend() const { return mEntries.rend(); }
    RouteWaypoint_t const& front() const { return mEntries.front(); }
    RouteWaypoint_t const& back() const { return mEntries.back(); }
    bool empty() const { return mEntries.empty(); }
    std::size_t size() const { return mEntries.size(); }

    geo::Box_t const& BoundingBox() const { return mBox; }  // Of the legs; the waypoints do not count.
    void UpdateBoundingBox();

    // `leg` leads into the changed place: it goes to the entry before, if there is one.
    void push_back(RouteWaypoint_t const& entry, Path_t const& leg);
    iterator insert(iterator position, RouteWaypoint_t const& entry, Path_t const& leg);
    iterator erase(iterator position, Path_t const& leg);
    void replace(iterator position, RouteWaypoint_t const& entry, Path_t const& leg);
    void clear();
    void reverse();

    Waypoint_t Waypoint(const_iterator position, Database_t const& database) const;
    Waypoint_t Waypoint(const_reverse_iterator position, Database_t const& database) const;
    geo::Line_t Leg(const_iterator position, Database_t const& database) const;  // The last entry's has no length.

    // With `viasOnly`, these pass over the route nodes that have no label.
    void AdvanceIterator(Database_t const& database, const_iterator& position, bool viasOnly) const;
    std::size_t size(Database_t const& database, bool viasOnly) const;

    // The via that starts the stretch with the nearest leg, among the legs that the position lies beside.
    via_iterator ClosestLeg(geo::Position_t const& position, Database_t const& database);

    // Known only if every gap between two vias has been routed. The waypoints must be there.
    glo::Optional_t<glo::TimeSpan_t> Time(Database_t const& database) const;

    // Moves on from a point of an entry's leg to the first that is at least half a metre from the point after it.
    bool FindNextLink(geo::Polyline_t::const_iterator& point, const_iterator& entry) const;

    // Replaces the list by the pieces of road that this route runs over.
    void CreateAvoidanceList(Database_t const& database, RouteAvoidanceList_t& list) const;

    // Both compare entries, links and colour.
    bool Equals(Route_t const& other) const;
    bool FuzzyEquals(Route_t const& other) const;  // Without the route nodes.

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    Links_t links;
    Color_t color = Color_t::RouteDefault;
    String_t comment;
    glo::Optional_t<RoutePreferences_t> preferences;
    std::uint32_t startNodeValue = 0;  // These two are the outer ends of its avoidance list. They are not stored.
    std::uint32_t endNodeValue = 0;

private:
    static void Layout(auto& document, auto& route);
    geo::Box_t BoxBeforeLast() const;

    Entries_t mEntries;
    geo::Box_t mBox;
    geo::Box_t mBoxBeforeLast;  // Appending replaces the last leg, and goes on from here.
};

// The route that a receiver is following.
struct Route0_t {
    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    RouteId_t id;
    bool isAlsoStored = false;  // The receiver has it among its numbered routes as well.
};

}  // namespace vdb
