#pragma once

#include <cstdint>

#include "GEO_Box.h"
#include "GEO_Polyline.h"
#include "GEO_Vector.h"
#include "VDB_WaypointId.h"

namespace vdb {

class Database_t;

// The leg from one waypoint of a route to the next. Its numbers come from a map or a receiver and are only carried.
class Path_t {
public:
    enum class Type_t : std::int32_t { Line, Road, Other, Direct };
    enum class Direction_t : std::int32_t { None, Forward, Backward };

    Path_t() = default;

    // Both waypoints must be in the database. Without a shape the leg is their great circle.
    Path_t(WaypointId_t const& from, WaypointId_t const& to, Database_t const& database);
    Path_t(WaypointId_t const& from, WaypointId_t const& to, Database_t const& database, geo::Polyline_t const& shape);
    Path_t(mpl::AbstNode_t const& node, geo::Polyline_t const& shape);

    geo::Polyline_t const& Polyline() const { return mPolyline; }
    geo::Box_t const& BoundingBox() const { return mBox; }
    glo::Optional_t<geo::Vector_t> Vector() const;  // From the first position to the last.
    double Length() const;                          // Metres.

    void Polyline(geo::Polyline_t polyline);
    void BuildFromDirect(geo::Position_t const& from, geo::Position_t const& to);  // Type and direction stay.
    void Reverse();

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    String_t name;
    Type_t type = Type_t::Direct;
    Direction_t direction = Direction_t::None;
    std::uint32_t featureId = gcUnknownFeatureId;
    ExtFeatureId_t extFeatureId;
    std::uint32_t legValueA = 0;
    std::uint16_t legValueB = 0;

private:
    static void Layout(auto& document, auto& path);

    geo::Polyline_t mPolyline;
    geo::Box_t mBox;
};

}  // namespace vdb
