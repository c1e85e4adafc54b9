/*
 * Tells which transfers a receiver supports from an ordered list of tagged numbers. The order
 * carries meaning: the data types of a protocol are the D entries right behind it, and Contains
 * compares them one by one with the sets that the calling method accepts.
 */
#include "IOA_Protocols.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "IOA_Exception.h"

namespace ioa {

Protocols_t::const_iterator Protocols_t::find(Protocol_t entry) const {
    return std::ranges::find(mEntries, entry);
}

void Protocols_t::Append(std::string_view text) {
    std::istringstream in{std::string(text)};
    // New entries go behind those already there. "A500 D551" gives two entries, and reading stops
    // at the first text that is not a tag with a number.
    for (Protocol_t entry; in >> entry.tag >> entry.number;) push_back(entry);
}

bool Protocols_t::Contains(Protocol_t entry, std::vector<DataTypes_t> const& dataTypes) const {
    auto position = find(entry);
    if (position == end()) return false;
    for (DataTypes_t const& allowed : dataTypes) {
        // Too few D entries make the list itself invalid, which is an exception; a D number
        // outside its set only means "not supported".
        if (++position == end() || position->tag != 'D') throw Exception_t();
        if (!allowed.contains(position->number)) return false;
    }
    return true;
}

Protocols_t::DataTypes_t const& Protocols_t::WaypointTypes() {
    static DataTypes_t const types{100, 101, 102, 103, 104, 105, 106, 107, 108,
                                   109, 110, 150, 151, 152, 154, 155, 400, 403};
    return types;
}

Protocols_t::DataTypes_t const& Protocols_t::RouteHeaderTypes() {
    static DataTypes_t const types{200, 201, 202};
    return types;
}

Protocols_t::DataTypes_t const& Protocols_t::RouteLinkTypes() {
    static DataTypes_t const types{210};
    return types;
}

Protocols_t::DataTypes_t const& Protocols_t::TrackHeaderTypes() {
    static DataTypes_t const types{310, 311, 312};
    return types;
}

Protocols_t::DataTypes_t const& Protocols_t::TrackPointTypes() {
    static DataTypes_t const types{300, 301, 302, 303, 304};
    return types;
}

bool Protocols_t::SupportsRouteTransfer() const {
    // The sets stand in the order of the D entries: A201 D202 D108 D210 passes the second test.
    return Contains({'A', 200}, {RouteHeaderTypes(), WaypointTypes()}) ||
           Contains({'A', 201}, {RouteHeaderTypes(), WaypointTypes(), RouteLinkTypes()});
}

bool Protocols_t::SupportsTrackTransfer() const {
    // A300 has no track header, so its first D entry is already the point type.
    return Contains({'A', 300}, {TrackPointTypes()}) || Contains({'A', 301}, {TrackHeaderTypes(), TrackPointTypes()}) ||
           Contains({'A', 302}, {TrackHeaderTypes(), TrackPointTypes()});
}

}  // namespace ioa
