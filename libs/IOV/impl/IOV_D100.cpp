/*
 * Moves waypoints between the database and the D100, D105 and D106 records. Each Accept and
 * Produce calls its base first and then adds the fields of its own layout. The D106 part also
 * translates classes and link types through two constant tables. The same tables serve as the
 * check on reading, so a code that passed it has a row when the database values are produced.
 */
#include "IOV_D100.h"

#include <algorithm>

#include "IOV_WaypointKinds.h"

namespace iov {
namespace {

using Type_t = vdb::WaypointType_t::Type_t;
using LegType_t = vdb::Path_t::Type_t;
using Direction_t = vdb::Path_t::Direction_t;

struct Class106_t {
    std::uint8_t code;
    Type_t type;
    std::uint16_t featureCode = 0;
};

// Several classes may share a type and differ in the feature code alone: 129, 130 and 145 are all
// map points, with feature codes 0, 41 and 32.
constexpr Class106_t cClasses[] = {
    {0, Type_t::User},         {129, Type_t::MapPoint},   {130, Type_t::MapPoint, 41},
    {131, Type_t::MapArea},    {144, Type_t::MapAddress}, {145, Type_t::MapPoint, 32},
    {146, Type_t::MapAddress}, {147, Type_t::MapLine},    {148, Type_t::MapIntersection},
};

struct Link106_t {
    std::uint8_t code;
    LegType_t type;
    Direction_t direction = Direction_t::None;
};

// Read in one direction only, from code to type, so two codes may mean the same: 160 and 161 are
// both roads without a direction.
constexpr Link106_t cLinkTypes[] = {
    {160, LegType_t::Road},
    {161, LegType_t::Road},
    {162, LegType_t::Road, Direction_t::Forward},
    {163, LegType_t::Road, Direction_t::Backward},
    {164, LegType_t::Other},
    {165, LegType_t::Other},
    {166, LegType_t::Other, Direction_t::Forward},
    {167, LegType_t::Other, Direction_t::Backward},
    {255, LegType_t::Direct},
};

template <class Row, std::size_t Count>
Row const* Find(Row const (&rows)[Count], std::uint8_t code) {
    Row const* const row = std::ranges::find(rows, code, &Row::code);
    return row == std::end(rows) ? nullptr : row;
}

}  // namespace

void D100Wpt_t::AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) {
    Waypoint_t::AcceptVdbWaypoint(key, waypoint);
    mIdent.text = key.name.Str();
    ApplyBlanksRule();
    // The record may still hold what was last read into it, as this field is read along with the
    // others.
    mReserved = 0;
    mComment.text = waypoint.Description();
}

void D100Wpt_t::ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const {
    // The base replaces all three results, so it has to run before anything is filled in here.
    Waypoint_t::ProduceVdbWaypoint(name, key, waypoint);
    name = Encoded(mIdent.text);
    waypoint.Description(mComment.text);
}

void D100Wpt_t::ApplyBlanksRule() {
    if (mBlanks == Blanks_t::Removed) mIdent.RemoveSpaces();
}

void D105Wpt_t::AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) {
    Waypoint_t::AcceptVdbWaypoint(key, waypoint);
    mSymbol.Value(waypoint.symbol);
    mIdent.text = key.name.Str();
}

void D105Wpt_t::ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const {
    Waypoint_t::ProduceVdbWaypoint(name, key, waypoint);
    waypoint.symbol = mSymbol.Value();
    name = Encoded(mIdent.text);
}

void D106Wpt_t::AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) {
    D105Wpt_t::AcceptVdbWaypoint(key, waypoint);
    // The class sent for map waypoints has no row in cClasses. A record filled here is for
    // sending: producing a map waypoint from it would fail the assertion below.
    mClass = IsMapKind(key.type) ? mcSentMapClass : mcUserClass;
}

void D106Wpt_t::ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const {
    D105Wpt_t::ProduceVdbWaypoint(name, key, waypoint);
    Class106_t const* const row = Find(cClasses, mClass);
    // Holds for the initial class 0 and for each class read, since Fields lets no other pass.
    glo::Assert(row != nullptr);
    key.type = row->type;
    key.featureCode = row->featureCode;
}

void D106Wpt_t::ProduceVdbPath(vdb::Path_t& path) const {
    Waypoint_t::ProduceVdbPath(path);
    // Without a link type read, the initial 255 finds the last row, a direct leg.
    Link106_t const* const row = Find(cLinkTypes, mLinkType);
    glo::Assert(row != nullptr);
    path.type = row->type;
    path.direction = row->direction;
}

bool D106Wpt_t::IsClass(std::uint8_t code) {
    return Find(cClasses, code) != nullptr;
}

bool D106Wpt_t::IsLinkType(std::uint8_t code) {
    return Find(cLinkTypes, code) != nullptr;
}

}  // namespace iov
