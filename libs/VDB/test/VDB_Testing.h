// What the database's tests share: short ways to make items, and documents of a chosen version without a header.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Test_Bytes.h"
#include "Test_Expect.h"
#include "VDB_Database.h"

namespace vdb {

using test::Bytes_t;
using test::Hex;
using test::operator+;
using Names_t = std::vector<std::wstring>;

inline WaypointId_t User(std::wstring const& name) {
    return WaypointId_t(Name_t(name));
}

inline WaypointId_t MapPoint(std::wstring const& name) {
    return WaypointId_t(Name_t(name), WaypointType_t::MapPoint);
}

inline WaypointId_t Node(std::wstring const& name) {
    return {Name_t(name), WaypointType_t::MapIntersection, {}, 0, 0, {{31}}, 0, 0};
}

inline RouteId_t Named(std::wstring const& name, bool autoName = false) {
    return {Name_t(name), autoName};
}

inline TrackId_t TrackId(std::wstring const& name) {
    return TrackId_t(Name_t(name));
}

// Metres north and east of 0°N 0°E.
inline geo::Position_t At(double north, double east, geo::Altitude_t const& alt = {}) {
    return {static_cast<std::int32_t>(north / geo::gcMetersPerSemi),
            static_cast<std::int32_t>(east / geo::gcMetersPerSemi), alt};
}

inline geo::Circle_t Around(geo::Position_t const& center, double metres) {
    return {center, geo::Semidiff_t(static_cast<std::uint32_t>(metres / geo::gcMetersPerSemi))};
}

inline Path_t LegOver(geo::Polyline_t const& shape) {
    Path_t leg;
    leg.Polyline(shape);
    return leg;
}

inline Route_t RouteOf(std::initializer_list<WaypointId_t> ids) {
    Route_t route;
    for (WaypointId_t const& id : ids) route.push_back({id}, {});
    return route;
}

inline Track_t TrackOf(std::vector<geo::Position_t> const& positions) {
    Track_t track;
    for (geo::Position_t const& position : positions) track.push_back({position});
    return track;
}

// The waypoints lie a kilometre apart along the equator, `north` metres off it.
inline Database_t DatabaseOf(std::initializer_list<WaypointId_t> ids = {}, double north = 0) {
    Database_t database({}, 32);
    for (WaypointId_t const& id : ids) {
        database.wpt_insert(id, Waypoint_t(At(north, 1000.0 * static_cast<double>(database.Waypoints().size()))));
    }
    return database;
}

// Of a table, a set of keys or a route.
Names_t NamesOf(auto const& items) {
    Names_t names;
    for (auto const& item : items) {
        if constexpr (requires { item.first; }) {
            names.push_back(item.first.name.Str());
        } else if constexpr (requires { item.id; }) {
            names.push_back(item.id.name.Str());
        } else {
            names.push_back(item.name.Str());
        }
    }
    return names;
}

inline doc::Info_t Version(doc::Version_t data, doc::Version_t header = 102) {
    return {0, {data}, {}, {}, header};
}

Bytes_t Written(auto const& value, doc::Info_t const& info = Version(109)) {
    bin::stringstream stream;
    doc::Output_t out(stream, info);
    if constexpr (requires { value.write(out); }) {
        value.write(out);
    } else {
        out << value;
    }
    return stream.bytes();
}

// True when the value could be read and took all the bytes.
bool ReadInto(auto& value, Bytes_t const& bytes, doc::Info_t const& info = Version(109)) {
    bin::stringstream stream(bytes);
    doc::Input_t in(stream, info);
    return in >> value && stream.RemainingSize() == 0;
}

// The value gives these bytes, and so does the one that is read from them.
template <class T>
void ExpectStoredAs(T const& value, Bytes_t const& bytes, doc::Info_t const& info = Version(109)) {
    SCOPED_TRACE(info.AppDataVersion().Value());
    EXPECT_EQ(Written(value, info), bytes);
    T read{};
    EXPECT_TRUE(ReadInto(read, bytes, info));
    EXPECT_EQ(Written(read, info), bytes);
}

// The bytes of a field that came with version `first`.
inline Bytes_t From(int first, int version, std::string_view notation) {
    return version >= first ? Hex(notation) : Bytes_t();
}

}  // namespace vdb
