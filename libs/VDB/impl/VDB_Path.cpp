#include "VDB_Path.h"

#include <utility>

#include "GEO_Line.h"
#include "MPV_AbstNode.h"
#include "VDB_Database.h"
#include "VDB_Layout.h"

namespace vdb {

Path_t::Path_t(WaypointId_t const& from, WaypointId_t const& to, Database_t const& database) {
    BuildFromDirect(database.Waypoints()[from].position, database.Waypoints()[to].position);
}

Path_t::Path_t(WaypointId_t const& from, WaypointId_t const& to, Database_t const& database,
               geo::Polyline_t const& shape)
    : type(Type_t::Line), direction(Direction_t::Forward) {
    geo::Polyline_t polyline{database.Waypoints()[from].position};
    polyline += shape;
    polyline.push_back(database.Waypoints()[to].position);
    Polyline(std::move(polyline));
}

Path_t::Path_t(mpl::AbstNode_t const& node, geo::Polyline_t const& shape)
    : type(Type_t::Road),
      direction(Direction_t::Forward),
      featureId(node.FeatureId()),
      legValueA(node.FirstFeatureId()),
      legValueB(node.FeatureCode()) {
    Polyline(shape);
}

glo::Optional_t<geo::Vector_t> Path_t::Vector() const {
    if (mPolyline.empty()) return {};
    return geo::Vector_t(geo::Line_t(mPolyline.front(), mPolyline.back()));
}

double Path_t::Length() const {
    return type == Type_t::Direct && !mPolyline.empty() ? Vector().Value().Length() : mPolyline.length();
}

void Path_t::Polyline(geo::Polyline_t polyline) {
    mPolyline = std::move(polyline);
    mBox = geo::Box_t(mPolyline);
}

void Path_t::BuildFromDirect(geo::Position_t const& from, geo::Position_t const& to) {
    Polyline(geo::Line_t(from, to).GreatCircle());
}

void Path_t::Reverse() {
    using enum Direction_t;
    if (direction != None) direction = direction == Forward ? Backward : Forward;
    mPolyline.reverse();
}

void Path_t::Layout(auto& document, auto& path) {
    Transfer(document, path.name, path.type, path.featureId, path.legValueA);
    if (Since(document, 101)) {
        Transfer(document, path.legValueB);
    } else {
        TransferAs<std::uint8_t>(document, path.legValueB);
    }
    Transfer(document, path.direction, path.mPolyline, path.mBox);
    if (Since(document, 108)) Transfer(document, path.extFeatureId);
}

void Path_t::Write(doc::Output_t& out) const {
    Layout(out, *this);
}

void Path_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, [](doc::Input_t& document, Path_t& path) {
        Layout(document, path);
        Require(document, path.type >= Type_t::Line && path.type <= Type_t::Direct);
        Require(document, path.direction >= Direction_t::None && path.direction <= Direction_t::Backward);
    });
}

}  // namespace vdb
