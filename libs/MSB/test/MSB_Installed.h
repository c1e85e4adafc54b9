// The products that the map-set tests build images of, installed in the tests' home folder.
//
// Family 7, "Coast", has a map index, a search index with its sort file (of the first form, which InstallIndex()
// replaces), a traffic file and a TYP file at a
// mixed-case path. Its product 0x00070001 holds the tiles 0x100 (the map as separate files, with a routing file, an
// elevation file and files named like "desktop.ini"), 0x200 (the map as a VMP file, with a routing file) and 0x300.
// Family 2, "Plain", has nothing but product 0x00020001, whose tiles leave their routing data out and declare five
// files. Each tile holds one map of the tile's id. Call Install() once per process, before anything asks for products.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MDR_TestSupport.h"
#include "Test_Bytes.h"
#include "Test_MapFiles.h"
#include "Test_MapIndexFile.h"
#include "Test_MapWriter.h"
#include "Test_Products.h"
#include "Test_Srt.h"
#include "Test_TrafficModel.h"
#include "Test_Typ.h"
#include "VDB_Database.h"

namespace msbtest {

inline constexpr std::uint32_t cCoast = 0x00070001;
inline constexpr std::uint32_t cCoastWest = 0x00070002;  // Its tile 0x100 holds files of the names of Coast's.
inline constexpr std::uint32_t cPlain = 0x00020001;
// Its tiles hold no files. Tile 0x500 declares 7.5 GiB of files, tile 0x600 two files of a size that makes an image of
// exactly 4 GiB, whose size in bytes does not fit 32 bits.
inline constexpr std::uint32_t cHuge = 0x00030001;

struct Installed_t {
    std::wstring coast, plain;  // The bundles' folders, with a slash at the end.
    // What each tile's folder holds, by file name.
    std::map<std::uint32_t, std::map<std::string, test::Bytes_t>> tiles;
    test::IndexModel_t indexModel;
    test::Bytes_t index, sort, traffic, typ;
    trfix::Model_t trafficModel;
};

inline test::Bytes_t Filler(std::string const& kind, std::size_t size) {
    test::Bytes_t bytes(size);
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(kind[k % kind.size()] + k / 7);
    return bytes;
}

inline std::string ImageName(std::uint32_t id) {
    std::string const digits = std::to_string(id);
    return std::string(8 - digits.size(), '0') + digits;
}

inline test::MapModel_t TileMap(std::uint32_t id) {
    test::Box_t const box{0x100000 + static_cast<std::int32_t>(id), 0x100000, 0, 0};
    test::MapModel_t model;
    model.name = ImageName(id);
    model.id = id;
    model.box = box;
    model.levels = {{0, 24, false}};
    test::MapSubdivision_t s;
    s.box = box;
    s.centre = {box.north / 2, box.east / 2};
    test::MapPoint_t point;
    point.type = 0x2A;
    point.label = "MAP" + std::to_string(id);
    s.points = {point};
    model.subdivisions = {s};
    model.extraLabels = {point.label};
    return model;
}

inline void Put(std::wstring const& path, test::Bytes_t const& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A traffic file with locations 10 to 13 on the maps 0x100, 0x200, 0x300 and 0x300; location 11 names 12 as its
// next one, so a trim to 0x100 and 0x200 keeps 10, 11 and 12.
inline trfix::Model_t TrafficModel() {
    trfix::Model_t model;
    model.maps = {0x100, 0x200, 0x300};
    trfix::Country_t country;
    country.code = 0x123;
    std::uint32_t const maps[] = {0x100, 0x200, 0x300, 0x300};
    for (std::uint16_t k = 0; k < 4; ++k) {
        trfix::Location_t location;
        location.id = static_cast<std::uint16_t>(10 + k);
        location.position[0] = 100U * (k + 1U);
        location.position[1] = 200U * (k + 1U);
        location.maps = {{.mapId = maps[k], .link = 5U + k}};
        country.locations.push_back(location);
    }
    country.locations[1].location = 12;
    model.countries = {country};
    return model;
}

// Puts the model in place of Coast's search index.
inline void InstallIndex(Installed_t& installed, test::IndexModel_t model) {
    model.sortId = 7;  // The sort file's.
    model.secondSortId = 2;
    installed.indexModel = model;
    installed.index = test::WriteIndex(model).bytes;
    Put(installed.coast + L"Index/FAMILY.MDR", installed.index);
}

inline Installed_t Install() {
    Installed_t installed;
    std::map<std::uint32_t, std::map<std::string, test::Bytes_t>>& tiles = installed.tiles;
    for (std::uint32_t const id : {0x100U, 0x200U, 0x300U, 0x400U}) {
        std::string const name = ImageName(id);
        std::map<std::string, test::Bytes_t> const subfiles = test::WriteMap(TileMap(id)).subfiles;
        if (id == 0x200) {
            tiles[id][name + ".VMP"] = test::PackVmp(subfiles);
        } else {
            for (auto const& [extension, bytes] : subfiles) tiles[id][name + extension] = bytes;
        }
    }
    tiles[0x100]["00000256.NOD"] = Filler("nod", 300);
    tiles[0x100]["00000256.DEM"] = test::SubfileHeader_t("DEM", 41).Put(24, 41, 4).Bytes();  // No layers.
    tiles[0x100]["desktop.ini"] = Filler("ini", 10);
    tiles[0x100]["desktop.ini.old"] = Filler("old", 10);
    tiles[0x100]["Desktop.ini"] = Filler("Ini", 12);
    tiles[0x200]["00000512.NOD"] = Filler("nod", 500);
    tiles[0x400]["00001024.NOD"] = Filler("nod", 600);  // Not declared: the product leaves routing out.
    test::MapModel_t west = TileMap(0x100);
    west.subdivisions[0].points[0].label = west.extraLabels[0] = "WEST";
    std::map<std::string, test::Bytes_t> const westFiles = test::WriteMap(west).subfiles;

    // The TDB files declare what the tiles hold, in their order; product 0x00020001 five files without routing.
    auto region = [&](std::uint32_t id, std::vector<std::string> const& skipped) {
        test::Tdb_t::Region_t r{.id = id, .name = "Tile " + std::to_string(id)};
        for (auto const& [name, bytes] : tiles[id]) {
            if (std::find(skipped.begin(), skipped.end(), name) == skipped.end()) {
                r.files.push_back({name, static_cast<std::uint32_t>(bytes.size())});
            }
        }
        return r;
    };
    test::Tdb_t const coast{.id = cCoast,
                            .familyName = "Coast",
                            .optionalValue = 0x1234,
                            .regions = {region(0x100, {}), region(0x200, {}), region(0x300, {})}};
    test::Tdb_t::Region_t plainTile = region(0x400, {"00001024.NOD"});
    plainTile.files.push_back({"00001024.NET", 700});
    plainTile.files.push_back({"00001024.MDR", 800});
    test::Tdb_t const coastWest{.id = cCoastWest, .familyName = "Coast", .regions = {{.id = 0x100}}};
    test::Tdb_t::Region_t hugeTile{.id = 0x500, .files = {{"00001280.TRE", 0xF0000000}, {"00001280.RGN", 0xF0000000}}};
    test::Tdb_t::Region_t exactTile{.id = 0x600, .files = {{"00001536.TRE", 2147287041}, {"00001536.RGN", 2147287041}}};
    test::Tdb_t const huge{.id = cHuge, .familyName = "Huge", .regions = {hugeTile, exactTile}};
    test::Tdb_t const plain{
        .id = cPlain, .familyName = "Plain", .removeRoutingData = true, .codePage = 1252, .regions = {plainTile}};

    installed.coast =
        test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap",
                          {.name = "Coast",
                           .id = 7,
                           .idx = "Coast.idx",
                           .mdr = "Index",
                           .trf = "Coast.trf",
                           .typ = "Types/Coast.Typ",
                           .products = {{.id = 1, .content = Encode(coast)}, {.id = 2, .content = Encode(coastWest)}}});
    installed.plain = test::WriteBundle(test::UserMapsFolder() + L"/Plain.zmap",
                                        {.name = "Plain", .id = 2, .products = {{.id = 1, .content = Encode(plain)}}});
    test::WriteBundle(test::UserMapsFolder() + L"/Huge.zmap",
                      {.name = "Huge", .id = 3, .products = {{.id = 1, .content = Encode(huge)}}});
    for (auto const& [extension, bytes] : westFiles) {
        Put(installed.coast + L"Product2/00000256/00000256" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    for (auto const& [id, files] : tiles) {
        std::wstring const bundle = id == 0x400 ? installed.plain : installed.coast;
        std::string const folder = ImageName(id);
        for (auto const& [name, bytes] : files) {
            Put(bundle + L"Product1/" + std::wstring(folder.begin(), folder.end()) + L"/" +
                    std::wstring(name.begin(), name.end()),
                bytes);
        }
    }
    Put(installed.coast + L"Coast.idx",
        test::Encode(
            test::MapIndexFile_t{.entries = {{0x100, cCoast, 0x100}, {0x200, cCoast, 0x200}, {0x300, cCoast, 0x300}}}));
    InstallIndex(installed, mdrtest::TrimmableIndex());
    test::SrtFile_t srt;
    srt.directory1 = {test::WesternTable()};
    installed.sort = srt.Bytes();
    Put(installed.coast + L"Index/FAMILY.SRT", installed.sort);
    installed.trafficModel = TrafficModel();
    installed.traffic = trfix::WriteTraffic(installed.trafficModel);
    Put(installed.coast + L"Coast.trf", installed.traffic);
    installed.typ = test::TypFile_t{}.Bytes();
    Put(installed.coast + L"Types/Coast.Typ", installed.typ);
    return installed;
}

// The product of each tile.
inline std::uint32_t ProductOf(std::uint32_t tile) {
    return tile == 0x400 ? cPlain : tile >= 0x500 ? cHuge : cCoast;
}

// The maps 0x100 and 0x200 of Coast and 0x400 of Plain, on the volume "TRIP", or others by tile.
inline vdb::Database_t ChosenMaps(std::vector<std::uint32_t> const& ids = {0x100, 0x200, 0x400},
                                  std::vector<std::uint32_t> const& westIds = {}) {
    vdb::Database_t database(vdb::Name_t(L"WPT"), 32);
    for (std::uint32_t const id : westIds) database.map_insert(vdb::Map_t(id, L"West", cCoastWest, L"W2", L"W3"));
    for (std::uint32_t const id : ids) {
        vdb::Map_t map(id, L"Map " + std::to_wstring(id), ProductOf(id), L"Second", L"Third");
        map.subMapIds = {id + 1};
        database.map_insert(map);
    }
    database.vol_update(vdb::Volume_t(L"TRIP"));
    return database;
}

}  // namespace msbtest
