/*
 * Compares waypoints and moves them to and from versioned documents. One Layout template lists the
 * stored fields for both directions, and overloaded helpers step in where writing and reading
 * differ. The order of the transfers is the file format, and newer fields hang on the document's
 * version. Equals and FuzzyEquals share one tuple of details and differ in how they take the
 * position. Trailing blanks are cut from a description in the constructor, in the setter and after
 * reading.
 */
#include "VDB_Waypoint.h"

#include <tuple>
#include <utility>

#include "VDB_CategoryNames.h"
#include "VDB_Layout.h"
#include "VDB_Text.h"

namespace vdb {
namespace {

// The document's type picks the direction, so Write and Read share this. Contacts come in with
// version 109, which Layout checks before it gets here.
constexpr auto cContactLayout = [](auto& document, auto& contact) {
    glo::Assert(Since(document, 109));
    Transfer(document, contact.text, contact.qualifier);
};

// Every version is written with these two, but the oldest are read without.
void TransferRouteNodeFields(doc::Output_t& out, Waypoint_t const& waypoint) {
    // The half rounds to the nearest second where a plain cast would cut: 59.6 becomes 60.1 and is
    // stored as 60.
    out << glo::clamp_cast<std::uint32_t>(waypoint.timeSpan.Seconds() + 0.5) << waypoint.label;
}

void TransferRouteNodeFields(doc::Input_t& in, Waypoint_t& waypoint) {
    std::uint32_t seconds = 0;
    // Before version 102 nothing is read, so the span becomes zero and the label stays as it was.
    if (Since(in, 102)) in >> seconds >> waypoint.label;
    waypoint.timeSpan = glo::TimeSpan_t(seconds);
}

void TransferCategories(doc::Output_t& out, Waypoint_t const& waypoint) {
    TransferAs<std::uint16_t>(out, waypoint.categories.to_ulong());
}

void TransferCategories(doc::Input_t& in, Waypoint_t& waypoint) {
    TransferAs<std::uint16_t>(in, waypoint.categories);
}

// Holds references, so it must not outlive the waypoint. The callers compare the position
// themselves. Waypoints that differ only in time, timeSpan, label, maneuver or geocache count as
// equal.
auto ComparedDetails(Waypoint_t const& waypoint) {
    return std::tie(waypoint.Description(), waypoint.proximity, waypoint.displayMode, waypoint.color, waypoint.symbol,
                    waypoint.temperature, waypoint.city, waypoint.state, waypoint.facility, waypoint.featureCodeHigh,
                    waypoint.depth, waypoint.address, waypoint.crossRoad, waypoint.links, waypoint.categories,
                    waypoint.contacts, waypoint.extraText1, waypoint.extraText2);
}

}  // namespace

void ContactInfo_t::Write(doc::Output_t& out) const {
    cContactLayout(out, *this);
}

void ContactInfo_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cContactLayout);
}

Waypoint_t::Waypoint_t(geo::Position_t const& place, std::wstring description,
                       glo::Optional_t<double> proximityDistance, DisplayMode_t mode, Color_t shownColor,
                       Symbol_t shownSymbol, std::wstring cityName, std::wstring stateName, std::wstring facilityName,
                       std::uint8_t codeHigh, glo::Optional_t<double> waterDepth, std::wstring streetAddress,
                       std::wstring crossRoadName, glo::TimeSpan_t span, Links_t webLinks,
                       std::vector<ContactInfo_t> contactList)
    : position(place),
      proximity(proximityDistance),
      displayMode(mode),
      color(shownColor),
      symbol(shownSymbol),
      city(std::move(cityName)),
      state(std::move(stateName)),
      facility(std::move(facilityName)),
      featureCodeHigh(codeHigh),
      depth(waterDepth),
      address(std::move(streetAddress)),
      crossRoad(std::move(crossRoadName)),
      timeSpan(span),
      links(std::move(webLinks)),
      contacts(std::move(contactList)),
      mDescription(TitleCased(WithoutTrailingBlanks(std::move(description)))) {}

Waypoint_t Waypoint_t::UserWaypoint(Waypoint_t const& waypoint) {
    // Address, city, facility, links and contacts fall back to their defaults. The depth comes
    // after some of those in the parameter list, so it is set on its own.
    Waypoint_t user(waypoint.position, waypoint.mDescription, waypoint.proximity, waypoint.displayMode, waypoint.color,
                    waypoint.symbol);
    user.depth = waypoint.depth;
    return user;
}

void Waypoint_t::Description(std::wstring text) {
    mDescription = WithoutTrailingBlanks(std::move(text));
}

std::vector<std::wstring> Waypoint_t::CategoryNames() const {
    std::vector<std::wstring> const all = WaypointCategoryNames().CategoryNames();
    // Names and bits are matched by position: bits 0 and 2 give the first and third names. A
    // shorter list would be read past its end.
    glo::Assert(all.size() == categories.size());
    std::vector<std::wstring> names;
    for (std::size_t bit = 0; bit < categories.size(); ++bit) {
        if (categories[bit]) names.push_back(all[bit]);
    }
    return names;
}

bool Waypoint_t::Equals(Waypoint_t const& other) const {
    return position.Equal(other.position) && ComparedDetails(*this) == ComparedDetails(other);
}

bool Waypoint_t::FuzzyEquals(Waypoint_t const& other) const {
    return position.FuzzyEquals(other.position) && ComparedDetails(*this) == ComparedDetails(other);
}

void Waypoint_t::Layout(auto& document, auto& waypoint) {
    Transfer(document, waypoint.position, waypoint.mDescription, waypoint.proximity);
    Transfer(document, waypoint.displayMode, waypoint.color, waypoint.symbol);
    Transfer(document, waypoint.city, waypoint.state, waypoint.facility, waypoint.featureCodeHigh);
    Transfer(document, waypoint.depth, waypoint.address, waypoint.crossRoad);
    TransferRouteNodeFields(document, waypoint);
    Transfer(document, waypoint.links);
    if (Since(document, 106)) {
        TransferCategories(document, waypoint);
        Transfer(document, waypoint.temperature, waypoint.time);
    }
    // A document of version 108 ends here, with categories, temperature and time but no contacts.
    if (Since(document, 109)) {
        TransferList(document, waypoint.contacts);
        Transfer(document, waypoint.extraText1, waypoint.extraText2);
    }
    if (Since(document, 110)) Transfer(document, waypoint.maneuver);
    if (Since(document, 111)) Transfer(document, waypoint.geocache);
}

void Waypoint_t::Write(doc::Output_t& out) const {
    Layout(out, *this);
}

void Waypoint_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, Layout<doc::Input_t, Waypoint_t>);
    // Layout filled mDescription directly, past the setter, so the blanks are cut here. The case
    // stays as stored; TitleCased is applied in the constructor.
    Description(std::move(mDescription));
}

}  // namespace vdb
