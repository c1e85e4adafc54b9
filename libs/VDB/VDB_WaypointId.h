#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>

#include "VDB_Key.h"

namespace mpl {
class AbstNode_t;
}

namespace vdb {

inline constexpr std::uint32_t gcUnknownFeatureId = 0xffffffff;

// It converts from its enumerator, so `id.type == WaypointType_t::Airport` reads as it should.
class WaypointType_t {
public:
    enum class Type_t : std::int32_t {
        User,
        Airport,
        AviationIntersection,
        Ndb,
        Vor,
        RunwayThreshold,
        AirportIntersection,
        AirportNdb,
        MapPoint,
        MapArea,
        MapIntersection,
        MapAddress,
        MapLine,
        Poi,
    };
    using enum Type_t;

    constexpr WaypointType_t(Type_t type = User) : mType(type) {}

    constexpr Type_t Value() const { return mType; }
    std::wstring String() const;  // Localized. glo::OutOfRange_t for a value that is none of the above.

    bool LessThan(WaypointType_t other) const { return mType < other.mType; }
    auto operator<=>(WaypointType_t const&) const = default;

    void Write(doc::Output_t& out) const;  // Before data version 109 a POI becomes a user waypoint.
    void Read(doc::Input_t& in);

private:
    Type_t mType;
};

// A map's own reference to a feature. Unknown by default.
struct ExtFeatureId_t {
    auto operator<=>(ExtFeatureId_t const&) const = default;

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    std::array<std::uint8_t, 8> bytes = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
};

bin::ostream& operator<<(bin::ostream& out, ExtFeatureId_t const& id);
bin::istream& operator>>(bin::istream& in, ExtFeatureId_t& id);

// The key of a waypoint. It also tells where the waypoint came from, but only its name counts in comparisons: a table
// cannot hold an airport and a user waypoint of one name. Old data can, and the old-style order tells them apart.
struct WaypointId_t final : Key_t {
    WaypointId_t() = default;
    explicit WaypointId_t(Name_t waypointName, WaypointType_t waypointType = {});
    WaypointId_t(Name_t waypointName, WaypointType_t waypointType, std::wstring country, std::uint32_t firstId,
                 std::uint32_t secondId, ExtFeatureId_t const& extendedId, std::uint16_t code, std::uint32_t lastId);
    explicit WaypointId_t(mpl::AbstNode_t const& node);  // Without a name.

    static WaypointId_t UserWaypointId(WaypointId_t const& id) { return WaypointId_t(id.name); }

    // From each country code to its localized name.
    static std::map<std::wstring, std::wstring> const& Countries();

    bool IsUser() const { return type == WaypointType_t::User; }
    bool IsRouteNode() const;  // Put between the user's waypoints by route calculation.
    std::wstring String() const override { return L"Waypoint: " + name.Str(); }

    bool operator==(WaypointId_t const& other) const { return name == other.name; }
    std::weak_ordering operator<=>(WaypointId_t const& other) const { return name <=> other.name; }
    bool OldStyleless_than(WaypointId_t const& other) const;
    bool OldStyleEquals(WaypointId_t const& other) const;

    void Write(doc::Output_t& out) const;  // Always as from data version 103 on.
    void Read(doc::Input_t& in);

    Name_t name;
    WaypointType_t type;
    String_t countryCode;
    std::uint32_t firstFeatureId = 0;
    std::uint32_t secondFeatureId = gcUnknownFeatureId;
    ExtFeatureId_t extFeatureId;
    std::uint16_t featureCode = 0;                     // Its high part is in the waypoint.
    std::uint32_t lastFeatureId = gcUnknownFeatureId;  // When known, it supersedes the second.
};

struct OldStyleLessThan_t {
    bool operator()(WaypointId_t const& left, WaypointId_t const& right) const { return left.OldStyleless_than(right); }
};

// The 250 codes of two characters, in ascending order.
std::wstring const& CountryCode(std::uint32_t index);

}  // namespace vdb
