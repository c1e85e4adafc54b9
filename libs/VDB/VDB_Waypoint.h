#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GEO_Position.h"
#include "GLO_Time.h"
#include "MPV_Maneuver.h"
#include "VDB_Appearance.h"
#include "VDB_Geocache.h"
#include "VDB_Links.h"
#include "VDB_String.h"

namespace vdb {

inline constexpr std::size_t gcCategoryCount = 16;
inline constexpr std::uint32_t gcUnknownNodeValue = 0xffffffff;

// Only for documents from data version 109 on.
struct ContactInfo_t {
    bool Equals(ContactInfo_t const& other) const { return *this == other; }
    bool operator==(ContactInfo_t const&) const = default;

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    String_t text;
    OptionalString_t qualifier;
};

// Everything about a waypoint but its key.
class Waypoint_t {
public:
    Waypoint_t() = default;

    // Unlike the setter, this also puts the description into title case.
    explicit Waypoint_t(geo::Position_t const& place, std::wstring description = {},
                        glo::Optional_t<double> proximityDistance = {}, DisplayMode_t mode = DisplayMode_t::Default,
                        Color_t shownColor = Color_t::Default, Symbol_t shownSymbol = Symbol_t::Default,
                        std::wstring cityName = {}, std::wstring stateName = {}, std::wstring facilityName = {},
                        std::uint8_t codeHigh = 0, glo::Optional_t<double> waterDepth = {},
                        std::wstring streetAddress = {}, std::wstring crossRoadName = {}, glo::TimeSpan_t span = {},
                        Links_t webLinks = {}, std::vector<ContactInfo_t> contactList = {});

    // What a user could have entered: position, description, proximity, appearance and depth.
    static Waypoint_t UserWaypoint(Waypoint_t const& waypoint);

    std::wstring const& Description() const { return mDescription; }
    void Description(std::wstring text);  // Drops trailing blanks.

    std::vector<std::wstring> CategoryNames() const;

    // Neither looks at time, time span, label, maneuver, node value or geocache.
    bool Equals(Waypoint_t const& other) const;
    bool FuzzyEquals(Waypoint_t const& other) const;  // The position may be some 3 m off.

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    geo::Position_t position;
    glo::Optional_t<double> proximity;  // Metres.
    DisplayMode_t displayMode = DisplayMode_t::Default;
    Color_t color = Color_t::Default;
    Symbol_t symbol = Symbol_t::Default;
    glo::Optional_t<double> temperature;
    glo::Optional_t<glo::Time_t> time;
    String_t city;
    String_t state;
    String_t facility;
    std::uint8_t featureCodeHigh = 0;  // The low part is in the key.
    glo::Optional_t<double> depth;     // Metres.
    String_t address;
    String_t crossRoad;
    glo::TimeSpan_t timeSpan;  // Stored as whole seconds, never below 0.
    String_t label;            // A route node without one is of no significance to the user.
    glo::Optional_t<mpl::Maneuver_t> maneuver;
    std::uint32_t nodeValue = gcUnknownNodeValue;  // For road avoidances. Never stored.
    Links_t links;
    std::bitset<gcCategoryCount> categories;
    std::vector<ContactInfo_t> contacts;
    String_t extraText1;
    String_t extraText2;
    glo::Optional_t<GeocacheData_t> geocache;

private:
    static void Layout(auto& document, auto& waypoint);

    String_t mDescription;
};

}  // namespace vdb
