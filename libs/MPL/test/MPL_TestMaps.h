// What the map facade's tests share: models written into a maps database in memory, as separate files or as VMP
// files, and a linear scan of a model's features.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "MPL_Map.h"
#include "Test_Allocations.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_WorkArea.h"

namespace test {

inline constexpr std::uint32_t cProductA = 0x00070001;

// Maps by name, each written from its model with further subfiles by extension.
struct MapSet_t {
    explicit MapSet_t(bool packed = false) : database(packed), vmp(packed) {}

    WrittenMap_t const& Add(std::wstring const& name, MapModel_t model,
                            std::map<std::string, Bytes_t> const& extra = {}) {
        Unwatched_t const writing;
        model.name = std::string(name.begin(), name.end());
        WrittenMap_t written = WriteMap(model);
        for (auto const& [extension, bytes] : extra) written.subfiles[extension] = bytes;
        if (vmp) {
            database.Add(name + L".VMP", PackVmp(written.subfiles));
        } else {
            for (auto const& [extension, bytes] : written.subfiles) {
                database.Add(name + std::wstring(extension.begin(), extension.end()), bytes);
            }
        }
        models[name] = std::move(model);
        return maps[name] = std::move(written);
    }

    mpl::MapsDatabase_t Database() const { return mpl::MapsDatabase_t(database); }

    MemoryMapsDatabase_t database;
    bool vmp;
    std::map<std::wstring, MapModel_t> models;
    std::map<std::wstring, WrittenMap_t> maps;
};

// A model of one level (24 bits) and one subdivision over the whole box.
inline MapModel_t OneSubdivision(MapModel_t model = {}) {
    model.levels = {{0, 24, false}};
    MapSubdivision_t s;
    s.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    s.centre = {(model.box.north + model.box.south) / 2, (model.box.east + model.box.west) / 2};
    model.subdivisions = {s};
    return model;
}

// A model of one subdivision whose points name the cities, as the map's city searches ask for; stored in this order,
// which must be by name.
inline MapModel_t CityModel(std::vector<std::string> const& names) {
    MapModel_t model = OneSubdivision();
    for (std::string const& name : names) {
        MapPoint_t point;
        point.type = 0x0B;
        point.label = name;
        model.subdivisions[0].points.push_back(point);
        model.cities.push_back(
            {.label = name, .namingPoint = 1u << 16 | static_cast<std::uint32_t>(model.cities.size() + 1)});
    }
    return model;
}

// What a failed call raised: its message, or a note that it raised nothing.
template <class Exception = mpl::MdbException_t, class Action>
std::wstring MessageOf(Action&& action) {
    try {
        action();
    } catch (Exception const& failure) {
        return failure.Message();
    }
    return L"(nothing raised)";
}

// A line or an area as the facade hands it out and as the model has it.
struct Shape_t {
    std::uint32_t reference = 0;
    std::uint16_t type = 0;
    std::uint32_t label = 0;
    std::vector<std::int32_t> points;  // Latitude, longitude, ...
    auto operator<=>(Shape_t const&) const = default;
};

inline std::vector<std::int32_t> Flat(std::vector<scposn_type> const& points) {
    std::vector<std::int32_t> flat;
    for (scposn_type const& p : points) flat.insert(flat.end(), {p.lat, p.lon});
    return flat;
}

inline std::vector<std::int32_t> Flat(std::vector<Point_t> const& points) {
    std::vector<std::int32_t> flat;
    for (Point_t const& p : points) flat.insert(flat.end(), {p.lat, p.lon});
    return flat;
}

// The ordinary lines or areas of the model's subdivisions at the level that the filter passes, sorted.
inline std::vector<Shape_t> ScanShapes(MapModel_t const& model, WrittenMap_t const& written, int level,
                                       mpl::Filter_t const& filter, bool areas) {
    std::vector<Shape_t> found;
    for (std::size_t i = 0; i < model.subdivisions.size(); ++i) {
        MapSubdivision_t const& s = model.subdivisions[i];
        if (s.level != level) continue;
        std::vector<MapShape_t> const& shapes = areas ? s.areas : s.lines;
        for (std::size_t j = 0; j < shapes.size(); ++j) {
            MapShape_t const& shape = shapes[j];
            if (!filter.has(shape.type, 0)) continue;
            found.push_back({static_cast<std::uint32_t>((i + 1) << 16 | (j + 1)), shape.type,
                             shape.label.empty() ? 0 : written.labels.at(shape.label), Flat(shape.points)});
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace test
