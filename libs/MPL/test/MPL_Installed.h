// An installed product for the tests of the factory, the sorting and the map-loading hook: family 7 with its map
// index and search index, product 0x00070001 with detail maps of ids 100 and 200 in the images 00000100 and
// 00000200, side by side, and a base map whose bounding polygons name them; family 8 with product 0x00080001, whose
// base map holds its sort file and no search index. Call it inside test::InFreshProcess.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "Test_Files.h"
#include "Test_IndexWriter.h"
#include "Test_MapIndexFile.h"
#include "Test_MapWriter.h"
#include "Test_Products.h"
#include "Test_Srt.h"
#include "index/MDB_MdrLabels.h"

namespace test {

inline constexpr std::uint32_t cInstalledA = 0x00070001;
inline constexpr std::uint32_t cInstalledB = 0x00080001;
inline constexpr std::int32_t cUnit = 256;        // Of the maps' 24-bit coordinates.
inline constexpr std::int32_t cSplit = 0x100000;  // Where map 100 ends and map 200 begins, in units.

struct Installed_t {
    std::wstring bundleA, bundleB;
    std::map<std::uint32_t, WrittenMap_t> maps;  // By map id.
    WrittenIndex_t index;
};

inline void PutFile(std::wstring const& path, Bytes_t const& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

inline void PutMap(std::wstring const& folder, std::string const& name, WrittenMap_t const& map) {
    for (auto const& [extension, bytes] : map.subfiles) {
        PutFile(folder + std::wstring(name.begin(), name.end()) + std::wstring(extension.begin(), extension.end()),
                bytes);
    }
}

inline MapModel_t DetailMap(std::uint32_t id, Box_t box, std::string const& label) {
    MapModel_t model;
    model.name = std::string(8 - std::to_string(id).size(), '0') + std::to_string(id);
    model.id = id;
    model.box = box;
    model.levels = {{0, 24, false}};
    MapSubdivision_t s;
    s.box = box;
    s.centre = {(box.north + box.south) / 2, (box.east + box.west) / 2};
    MapPoint_t point;
    point.type = 0x2A;
    point.label = label;
    s.points = {point};
    model.subdivisions = {s};
    model.extraLabels = {label};
    return model;
}

inline MapShape_t Polygon(Box_t const& box, std::string const& label) {
    MapShape_t shape;
    shape.type = 0x4A;
    shape.label = label;
    shape.points = {{box.south, box.west}, {box.north, box.west}, {box.north, box.east}, {box.south, box.east}};
    return shape;
}

// With `polygons` in place of the base map's two, in that order, `baseBits` as the resolution of the base map's one
// level, and the index (of maps 100 and 200 unless it names others) and the west map as `adjust` leaves them.
inline Installed_t Install(std::vector<MapShape_t> polygons = {}, std::uint8_t baseBits = 24,
                           std::function<void(IndexModel_t& index, MapModel_t& west)> const& adjust = {}) {
    Installed_t installed;
    Box_t const west{cSplit * cUnit, cSplit * cUnit, 0, 0};
    Box_t const east{cSplit * cUnit, 2 * cSplit * cUnit, 0, cSplit * cUnit};
    Box_t const all{0x400000 * cUnit, 2 * cSplit * cUnit, 0, 0};  // Up to the pole.
    if (polygons.empty()) polygons = {Polygon(west, "00000100"), Polygon(east, "00000200")};

    Tdb_t const tdbA{.id = cInstalledA, .regions = {{.id = 100}, {.id = 200}}};
    installed.bundleA =
        WriteBundle(UserMapsFolder() + L"/Coast.zmap", {.name = "Coast",
                                                        .id = 7,
                                                        .idx = "Coast.idx",
                                                        .mdr = "Index",
                                                        .products = {{.id = 1, .content = Encode(tdbA)}}});
    std::wstring const productA = installed.bundleA + L"Product1/";
    MapModel_t westMap = DetailMap(100, west, "HARBOUR");
    IndexModel_t index;
    if (adjust) adjust(index, westMap);
    if (index.maps.empty()) index.maps = {100, 200};
    installed.maps[100] = WriteMap(westMap);
    installed.maps[200] = WriteMap(DetailMap(200, east, "LIGHTHOUSE"));
    PutMap(productA + L"00000100/", "00000100", installed.maps[100]);
    PutMap(productA + L"00000200/", "00000200", installed.maps[200]);
    MapModel_t base;
    base.name = "BASEMAP";
    base.id = 1;
    base.box = all;
    base.levels = {{0, 24, false}};
    MapSubdivision_t s;
    s.box = all;
    s.centre = {0x200000 * cUnit, cSplit * cUnit};
    s.areas = polygons;
    base.subdivisions = {s};
    WrittenMap_t written = WriteMap(base);
    written.subfiles.at(".TRE").at(base.treLength + 1) = baseBits;  // Behind the header: level, bits.
    PutMap(productA + L"Base/", "BASEMAP", written);
    PutFile(installed.bundleA + L"Coast.idx",
            Encode(MapIndexFile_t{.entries = {{100, cInstalledA, 100}, {200, cInstalledA, 200}}}));
    installed.index = WriteIndex(index);
    PutFile(installed.bundleA + L"Index/FAMILY.MDR", installed.index.bytes);

    Tdb_t const tdbB{.id = cInstalledB, .regions = {{.id = 300}}};
    installed.bundleB = WriteBundle(UserMapsFolder() + L"/Plain.zmap",
                                    {.name = "Plain", .id = 8, .products = {{.id = 1, .content = Encode(tdbB)}}});
    MapModel_t plain = base;
    plain.subdivisions[0].areas.clear();
    PutMap(installed.bundleB + L"Product1/Base/", "BASEMAP", WriteMap(plain));
    SrtTable_t table = WesternTable();
    table.sortId = 0;  // The maps' own sort ids.
    table.secondSortId = 0;
    SrtFile_t srt;
    srt.directory1 = {table};
    PutFile(installed.bundleB + L"Product1/Base/BASEMAP.SRT", srt.Bytes());
    return installed;
}

}  // namespace test
