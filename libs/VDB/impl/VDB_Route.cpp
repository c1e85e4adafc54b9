#include "VDB_Route.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <utility>

#include "VDB_Database.h"
#include "VDB_Geometry.h"
#include "VDB_Layout.h"

namespace vdb {
namespace {

using Turn_t = mpl::Maneuver_t::Turn_t;

constexpr double cShortestLink = 0.5;  // Metres.

// A via, the places where the route joins and leaves its one road, and a via.
constexpr std::size_t cEntriesOnOneRoad = 4;

constexpr auto cEntryLayout = [](auto& document, auto& entry) {
    Transfer(document, entry.id, entry.path);
    if (Since(document, 109)) Transfer(document, entry.firstTime, entry.secondTime);
};

constexpr auto cRoute0Layout = [](auto& document, auto& active) { Transfer(document, active.id, active.isAlsoStored); };

bool IsVia(RouteWaypoint_t const& entry) {
    return !entry.id.IsRouteNode();
}

bool HaveEqualEntries(auto&& left, auto&& right) {
    return std::ranges::equal(left, right, &RouteWaypoint_t::Equal);
}

glo::Optional_t<mpl::Maneuver_t> ManeuverAt(RouteWaypoint_t const& entry, WaypointTable_t const& waypoints) {
    return waypoints.contains(entry.id) ? waypoints[entry.id].maneuver : std::nullopt;
}

bool LeadsOntoARoad(mpl::Maneuver_t maneuver) {
    if (maneuver.Turn() == Turn_t::EnterMap) return maneuver.MapJump() == 0;
    return maneuver.Turn() != Turn_t::LeaveMap && maneuver.Turn() != Turn_t::LeaveRoad;
}

RouteAvoidanceList_t PieceOfOneRoad(Route_t const& route, WaypointTable_t const& waypoints) {
    for (RouteWaypoint_t const& entry : route) {
        if (ManeuverAt(entry, waypoints).ValueOr({}).Turn() == Turn_t::JoinRoad) {
            return {{entry.path.legValueA, entry.path.featureId, route.startNodeValue, route.endNodeValue}};
        }
    }
    return {};
}

RouteAvoidanceList_t PiecesOfManyRoads(Route_t const& route, WaypointTable_t const& waypoints) {
    RouteAvoidanceList_t pieces;
    for (auto from = route.begin(), to = std::next(from); to != route.end(); from = to++) {
        auto const maneuver = ManeuverAt(*from, waypoints);
        if (!maneuver.IsKnown() || !LeadsOntoARoad(maneuver.Value()) || !waypoints.contains(to->id)) continue;
        pieces.push_back(
            {from->path.legValueA, from->path.featureId, waypoints[from->id].nodeValue, waypoints[to->id].nodeValue});
    }
    if (!pieces.empty()) {
        pieces.front().fromNode = route.startNodeValue;
        if (pieces.front().toNode == route.startNodeValue) pieces.erase(pieces.begin());
    }
    if (!pieces.empty()) {
        pieces.back().toNode = route.endNodeValue;
        if (pieces.back().fromNode == route.endNodeValue) pieces.pop_back();
    }
    return pieces;
}

}  // namespace

bool RouteWaypoint_t::Equal(RouteWaypoint_t const& other) const {
    return id == other.id && id.IsRouteNode() == other.id.IsRouteNode() && firstTime == other.firstTime &&
           secondTime == other.secondTime;
}

void RouteWaypoint_t::Write(doc::Output_t& out) const {
    cEntryLayout(out, *this);
}

void RouteWaypoint_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cEntryLayout);
}

Route_t::via_iterator::via_iterator(Route_t& route, iterator position) : mRoute(&route), mPosition(position) {
    glo::Assert(position == route.end() || IsVia(*position));
}

// A union of boxes depends on their order, so it always runs from the first leg to the last.
geo::Box_t Route_t::BoxBeforeLast() const {
    geo::Box_t box;
    for (RouteWaypoint_t const& entry : mEntries) {
        if (&entry != &back()) box |= entry.path.BoundingBox();
    }
    return box;
}

void Route_t::UpdateBoundingBox() {
    mBoxBeforeLast = BoxBeforeLast();
    mBox = empty() ? geo::Box_t() : mBoxBeforeLast | back().path.BoundingBox();
}

void Route_t::push_back(RouteWaypoint_t const& entry, Path_t const& leg) {
    if (!empty()) {
        mEntries.back().path = leg;
        mBoxBeforeLast |= leg.BoundingBox();
    }
    mEntries.push_back(entry);
    mBox = mBoxBeforeLast | entry.path.BoundingBox();
}

Route_t::iterator Route_t::insert(iterator position, RouteWaypoint_t const& entry, Path_t const& leg) {
    if (position != begin()) std::prev(position)->path = leg;
    position = mEntries.insert(position, entry);
    UpdateBoundingBox();
    return position;
}

Route_t::iterator Route_t::erase(iterator position, Path_t const& leg) {
    if (position != begin()) std::prev(position)->path = leg;
    position = mEntries.erase(position);
    UpdateBoundingBox();
    return position;
}

void Route_t::replace(iterator position, RouteWaypoint_t const& entry, Path_t const& leg) {
    if (position != begin()) std::prev(position)->path = leg;
    *position = entry;
    UpdateBoundingBox();
}

void Route_t::clear() {
    mEntries.clear();
    UpdateBoundingBox();
}

// Each leg passes to the entry at its other end. The last, which leads nowhere, is handed on to the new last entry.
void Route_t::reverse() {
    if (empty()) return;
    mEntries.reverse();
    for (auto entry = begin(), next = std::next(entry); next != end(); entry = next++) {
        std::swap(entry->path, next->path);
        entry->path.Reverse();
    }
    mBoxBeforeLast = BoxBeforeLast();
}

Waypoint_t Route_t::Waypoint(const_iterator position, Database_t const& database) const {
    glo::Assert(position != end());
    return database.Waypoints().at(position->id);
}

Waypoint_t Route_t::Waypoint(const_reverse_iterator position, Database_t const& database) const {
    glo::Assert(position != rend());
    return database.Waypoints().at(position->id);
}

geo::Line_t Route_t::Leg(const_iterator position, Database_t const& database) const {
    geo::Position_t const start = Waypoint(position, database).position;
    return {start, ++position == end() ? start : Waypoint(position, database).position};
}

void Route_t::AdvanceIterator(Database_t const& database, const_iterator& position, bool viasOnly) const {
    glo::Assert(position != end());
    do {
        ++position;
    } while (viasOnly && position != end() && !IsVia(*position) && database.Waypoints().at(position->id).label.empty());
}

std::size_t Route_t::size(Database_t const& database, bool viasOnly) const {
    std::size_t count = 0;
    for (auto position = begin(); position != end(); AdvanceIterator(database, position, viasOnly)) ++count;
    return count;
}

Route_t::via_iterator Route_t::ClosestLeg(geo::Position_t const& position, Database_t const& database) {
    iterator best = end();
    double bestDistance = 0;
    for (auto entry = begin(); entry != end(); ++entry) {
        auto const distance = DistanceBeside(Leg(entry, database), position);
        if (distance.IsKnown() && (best == end() || distance.Value() <= bestDistance)) {
            best = entry;
            bestDistance = distance.Value();
        }
    }
    while (best != end() && best != begin() && !IsVia(*best)) --best;
    return {*this, best};
}

glo::Optional_t<glo::TimeSpan_t> Route_t::Time(Database_t const& database) const {
    auto const areVias = [](auto const& entry, auto const& next) { return IsVia(entry) && IsVia(next); };
    if (std::ranges::adjacent_find(mEntries, areVias) != end()) return {};
    glo::TimeSpan_t sum;
    for (RouteWaypoint_t const& entry : mEntries) sum += database.Waypoints()[entry.id].timeSpan;
    return sum;
}

bool Route_t::FindNextLink(geo::Polyline_t::const_iterator& point, const_iterator& entry) const {
    for (;;) {
        for (auto const legEnd = entry->path.Polyline().end(); legEnd - point > 1; ++point) {
            if (geo::Distance(point[0], point[1]) >= cShortestLink) return true;
        }
        if (++entry == end() || std::next(entry) == end()) return false;
        point = entry->path.Polyline().begin();
    }
}

void Route_t::CreateAvoidanceList(Database_t const& database, RouteAvoidanceList_t& list) const {
    list.clear();
    if (size() == cEntriesOnOneRoad) list = PieceOfOneRoad(*this, database.Waypoints());
    if (size() > cEntriesOnOneRoad) list = PiecesOfManyRoads(*this, database.Waypoints());
}

bool Route_t::Equals(Route_t const& other) const {
    return links == other.links && color == other.color && HaveEqualEntries(mEntries, other.mEntries);
}

bool Route_t::FuzzyEquals(Route_t const& other) const {
    auto const vias = std::views::filter(IsVia);
    return links == other.links && color == other.color && HaveEqualEntries(mEntries | vias, other.mEntries | vias);
}

void Route_t::Layout(auto& document, auto& route) {
    Transfer(document, route.mBox);
    TransferList(document, route.mEntries);
    Transfer(document, route.links);
    if (Since(document, 109)) Transfer(document, route.color, route.preferences, route.comment);
}

void Route_t::Write(doc::Output_t& out) const {
    Layout(out, *this);
}

void Route_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, Layout<doc::Input_t, Route_t>);
    mBoxBeforeLast = BoxBeforeLast();
}

void Route0_t::Write(doc::Output_t& out) const {
    cRoute0Layout(out, *this);
}

void Route0_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cRoute0Layout);
}

}  // namespace vdb
