/*
 * Builds, orders and stores the keys of waypoints. A key made from a route node packs the node's
 * maneuver and place into eight bytes, the first of which marks it as a route node. Reading
 * depends on that mark, because version 102 kept one id of such nodes in another field. The
 * old-style comparisons run through one tuple of fields, so order and equality agree.
 */
#include "VDB_WaypointId.h"

#include <tuple>
#include <utility>

#include "MPV_AbstNode.h"
#include "VDB_Layout.h"
#include "VDB_Text.h"

namespace vdb {

// For ReadValid().
static bool IsValid(WaypointType_t::Type_t type) {
    return type >= WaypointType_t::User && type <= WaypointType_t::Poi;
}

namespace {

using Turn_t = mpl::Maneuver_t::Turn_t;

// String() uses the type's number as the index, so this must keep the enum's order and have an
// entry for each type up to Poi.
constexpr wchar_t const* cTypeNames[] = {L"User Waypoint",
                                         L"Airport",
                                         L"Aviation Intersection",
                                         L"NDB",
                                         L"VOR",
                                         L"Runway Threshold",
                                         L"Airport Intersection",
                                         L"Airport NDB",
                                         L"Map Point",
                                         L"Map Area",
                                         L"Map Intersection",
                                         L"Map Address",
                                         L"Map Line",
                                         L"POI"};

// The first byte of a route node's extended feature id.
constexpr std::uint8_t cIntersectionNode = 31;
constexpr std::uint8_t cMapLineNode = 33;

std::uint32_t RoundedTo24Bits(mpl::Coordinate_t coordinate) {
    // Adding half of the dropped byte rounds to the nearest: 0x11121380 becomes 0x111214. The
    // unsigned cast lets negative values wrap, so -0x181 becomes 0xfffffe.
    return (static_cast<std::uint32_t>(coordinate.value) + 0x80) >> 8;
}

// Two 24-bit numbers follow the maneuver: their high bytes, then their low words.
ExtFeatureId_t NodeFeatureId(std::uint8_t kind, mpl::Maneuver_t maneuver, std::uint32_t first, std::uint32_t second) {
    // For 0xa1a2a3 and 0x111214 the bytes after kind and maneuver are a1 11 a3 a2 14 12. Bits
    // above the 24th are dropped.
    auto const byte = [](std::uint32_t number, int index) { return static_cast<std::uint8_t>(number >> (8 * index)); };
    return {{kind, maneuver.Byte(), byte(first, 2), byte(second, 2), byte(first, 0), byte(first, 1), byte(second, 0),
             byte(second, 1)}};
}

// The order of the fields is the sort order: a later one counts only when those before it are
// equal.
auto OldStyleFields(WaypointId_t const& id) {
    return std::tie(id.name, id.type, id.countryCode, id.firstFeatureId, id.secondFeatureId, id.extFeatureId,
                    id.featureCode, id.lastFeatureId);
}

constexpr auto cExtFeatureIdLayout = [](auto& document, auto& id) {
    for (auto& byte : id.bytes) Transfer(document, byte);
};

void TransferCommonFields(auto& document, auto& id) {
    Transfer(document, id.name, id.type, id.countryCode, id.firstFeatureId, id.secondFeatureId, id.extFeatureId);
}

void ReadWaypointId(doc::Input_t& in, WaypointId_t& id) {
    TransferCommonFields(in, id);
    // Before version 101 the code is a single byte; from then on it takes two.
    if (Since(in, 101)) {
        in >> id.featureCode;
    } else {
        TransferAs<std::uint8_t>(in, id.featureCode);
    }
    if (Since(in, 103)) {
        in >> id.lastFeatureId;
    } else if (Since(in, 102) && id.IsRouteNode()) {
        // IsRouteNode() looks at extFeatureId, so the common fields must have been read by now.
        // After the swap secondFeatureId holds what lastFeatureId had, which in a fresh id is the
        // unknown mark.
        std::swap(id.secondFeatureId, id.lastFeatureId);  // That version had the new number in the old place.
    }
}

}  // namespace

std::wstring WaypointType_t::String() const {
    // Checked first, because a number outside the enum would index past the table.
    if (!IsValid(mType)) throw glo::OutOfRange_t();
    return win::Localized(TextId(cTypeNames[static_cast<std::size_t>(mType)]));
}

void WaypointType_t::Write(doc::Output_t& out) const {
    // Documents before version 109 get a POI as a user waypoint; the key in memory keeps its type.
    out << (mType >= Poi && !Since(out, 109) ? User : mType);
}

void WaypointType_t::Read(doc::Input_t& in) {
    ReadValid(in, mType);
}

void ExtFeatureId_t::Write(doc::Output_t& out) const {
    cExtFeatureIdLayout(out, *this);
}

void ExtFeatureId_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cExtFeatureIdLayout);
}

bin::ostream& operator<<(bin::ostream& out, ExtFeatureId_t const& id) {
    // A document with default settings wraps the plain stream. Handing the stream back lets calls
    // be chained and a failed read be noticed.
    doc::Output_t document(out, {});
    return (document << id).Stream();
}

bin::istream& operator>>(bin::istream& in, ExtFeatureId_t& id) {
    doc::Input_t document(in, {});
    return (document >> id).Stream();
}

WaypointId_t::WaypointId_t(Name_t waypointName, WaypointType_t waypointType)
    : name(std::move(waypointName)), type(waypointType) {}

WaypointId_t::WaypointId_t(Name_t waypointName, WaypointType_t waypointType, std::wstring country,
                           std::uint32_t firstId, std::uint32_t secondId, ExtFeatureId_t const& extendedId,
                           std::uint16_t code, std::uint32_t lastId)
    : name(std::move(waypointName)),
      type(waypointType),
      countryCode(std::move(country)),
      firstFeatureId(firstId),
      secondFeatureId(secondId),
      extFeatureId(extendedId),
      featureCode(code),
      lastFeatureId(lastId) {}

WaypointId_t::WaypointId_t(mpl::AbstNode_t const& node)
    : firstFeatureId(node.FirstFeatureId()),
      secondFeatureId(node.SecondFeatureId()),
      featureCode(node.FeatureCode()),
      lastFeatureId(node.LastFeatureId()) {
    mpl::Maneuver_t const maneuver = node.Maneuver();
    bool const leaves = maneuver.Turn() == Turn_t::LeaveMap || maneuver.Turn() == Turn_t::LeaveRoad;
    bool const enters = maneuver.Turn() == Turn_t::EnterMap || maneuver.Turn() == Turn_t::JoinRoad;
    // Leaving stores the jump coordinate and a zero place, entering stores the jump and node
    // coordinates, and other turns store the intersection number and the node coordinate. The name
    // and country are not set here.
    std::uint32_t const place = leaves ? 0 : RoundedTo24Bits(node.NodeCoordinate());
    if (leaves || enters) {
        type = WaypointType_t::MapLine;
        extFeatureId = NodeFeatureId(cMapLineNode, maneuver, RoundedTo24Bits(node.JumpCoordinate()), place);
    } else {
        type = WaypointType_t::MapIntersection;
        extFeatureId = NodeFeatureId(cIntersectionNode, maneuver, node.IntersectionNumber(), place);
    }
}

bool WaypointId_t::IsRouteNode() const {
    return extFeatureId.bytes[0] == cIntersectionNode || extFeatureId.bytes[0] == cMapLineNode;
}

bool WaypointId_t::OldStyleless_than(WaypointId_t const& other) const {
    return OldStyleFields(*this) < OldStyleFields(other);
}

bool WaypointId_t::OldStyleEquals(WaypointId_t const& other) const {
    return OldStyleFields(*this) == OldStyleFields(other);
}

void WaypointId_t::Write(doc::Output_t& out) const {
    TransferCommonFields(out, *this);
    out << featureCode << lastFeatureId;
}

void WaypointId_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, ReadWaypointId);
}

}  // namespace vdb
