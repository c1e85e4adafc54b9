// Every query walks its table, and looks at the pieces of an item only where its boxes overlap what is sought.
#include <algorithm>

#include "VDB_Database.h"
#include "VDB_Geometry.h"

namespace vdb {
namespace {

constexpr double cNorth = 0;
constexpr double cEast = 90;
constexpr double cSouth = 180;

template <class Key, class Value>
std::set<Key> KeysWhere(BasicTable_t<Key, Value> const& table, auto isSelected) {
    std::set<Key> keys;
    for (auto const& [key, value] : table) {
        if (isSelected(key, value)) keys.insert(keys.end(), key);
    }
    return keys;
}

geo::Box_t ProximityBox(geo::Position_t const& center, double distance) {
    auto const towards = [&](double bearing) { return geo::Line_t(geo::Vector_t(center, distance, bearing)).End(); };
    geo::Semicircle_t const east = towards(cEast).Lon();
    return {towards(cNorth).Lat(), towards(cSouth).Lat(), east, center.Lon() - (east - center.Lon())};
}

// Whether a piece of a leg has a box that overlaps `box`, and passes the test too.
bool HasPiece(Route_t const& route, geo::Box_t const& box, auto test) {
    auto const isHit = [&](geo::Position_t const& from, geo::Position_t const& to) {
        geo::Line_t const piece(from, to);
        return geo::Box_t(piece).Overlaps(box) && test(piece);
    };
    return route.BoundingBox().Overlaps(box) && std::ranges::any_of(route, [&](RouteWaypoint_t const& entry) {
               geo::Polyline_t const& points = entry.path.Polyline();
               return entry.path.BoundingBox().Overlaps(box) &&
                      std::ranges::adjacent_find(points, isHit) != points.end();
           });
}

// Whether a point, or a step from one to the next, passes its test in a segment that overlaps `box`.
bool HasPointOrStep(Track_t const& track, geo::Box_t const& box, auto pointTest, auto stepTest) {
    auto const isHit = [&](geo::Position_t const& from, geo::Position_t const& to) { return stepTest({from, to}); };
    return track.Stats().box.Overlaps(box) && std::ranges::any_of(track.Segments(), [&](TrackSegment_t const& points) {
               return points.Stats().box.Overlaps(box) &&
                      (std::ranges::any_of(points, pointTest, &Trackpoint_t::position) ||
                       std::ranges::adjacent_find(points, isHit, &Trackpoint_t::position) != points.end());
           });
}

}  // namespace

std::set<WaypointId_t> Database_t::wpt_find(geo::Box_t const& box, FilterIntf_t const& filter) const {
    return KeysWhere(mWaypoints, [&](WaypointId_t const& id, Waypoint_t const& waypoint) {
        return filter.AcceptWaypoint(id) && box.Contains(waypoint.position);
    });
}

std::set<WaypointId_t> Database_t::wpt_find(geo::Circle_t const& circle,
                                            glo::Optional_t<geo::Circle_t> const& inner) const {
    if (inner.IsKnown() && inner.Value().Radius() > circle.Radius()) throw glo::OutOfRange_t();
    return KeysWhere(mWaypoints, [&](WaypointId_t const&, Waypoint_t const& waypoint) {
        return IsWithin(waypoint.position, circle) && !(inner.IsKnown() && IsWithin(waypoint.position, inner.Value()));
    });
}

std::set<WaypointId_t> Database_t::wpt_findprox(geo::Box_t const& box, FilterIntf_t const& filter) const {
    return KeysWhere(mWaypoints, [&](WaypointId_t const& id, Waypoint_t const& waypoint) {
        return filter.AcceptWaypoint(id) && waypoint.proximity.IsKnown() &&
               ProximityBox(waypoint.position, waypoint.proximity.Value()).Overlaps(box);
    });
}

std::set<RouteId_t> Database_t::rte_find(WaypointId_t const& id) const {
    std::set<RouteId_t> routes;
    if (auto const uses = mUses.find(id.name.CollationKey()); uses != mUses.end()) {
        for (auto const& [entry, route] : uses->second) routes.insert(route->first);
    }
    return routes;
}

std::set<RouteId_t> Database_t::rte_find(geo::Box_t const& box, FilterIntf_t const& filter) const {
    return KeysWhere(mRoutes, [&](RouteId_t const& id, Route_t const& route) {
        return filter.AcceptRoute(id) && HasPiece(route, box, [](geo::Line_t const&) { return true; });
    });
}

std::set<RouteId_t> Database_t::rte_find(geo::Circle_t const& circle) const {
    auto const crosses = [&](geo::Line_t const& piece) { return PassesThrough(piece, circle); };
    return KeysWhere(mRoutes, [&, box = geo::Box_t(circle)](RouteId_t const&, Route_t const& route) {
        return HasPiece(route, box, crosses);
    });
}

std::set<TrackId_t> Database_t::trk_find(geo::Box_t const& box, FilterIntf_t const& filter) const {
    auto const isInside = [&](geo::Position_t const& point) { return box.Contains(point); };
    auto const overlaps = [&](geo::Line_t const& step) { return geo::Box_t(step).Overlaps(box); };
    return KeysWhere(mTracks, [&](TrackId_t const& id, Track_t const& track) {
        return filter.AcceptTrack(id) && HasPointOrStep(track, box, isInside, overlaps);
    });
}

std::set<TrackId_t> Database_t::trk_find(geo::Circle_t const& circle) const {
    auto const isInside = [&](geo::Position_t const& point) { return IsWithin(point, circle); };
    auto const crosses = [&](geo::Line_t const& step) { return PassesThrough(step, circle); };
    return KeysWhere(mTracks, [&, box = geo::Box_t(circle)](TrackId_t const&, Track_t const& track) {
        return HasPointOrStep(track, box, isInside, crosses);
    });
}

geo::Box_t Database_t::Extents() const {
    geo::Box_t box;
    for (auto const& [id, route] : mRoutes) box |= route.BoundingBox();
    for (auto const& [id, track] : mTracks) box |= track.Stats().box;
    for (auto const& [id, waypoint] : mWaypoints) box |= geo::Box_t(waypoint.position, waypoint.position);
    return box;
}

}  // namespace vdb
