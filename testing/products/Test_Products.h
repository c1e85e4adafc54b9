// Writes map products for tests to find: TDB files and the bundles around them. It shares no code with their reader.
//
//     test::Tdb_t const tdb{.id = 0x00070001, .regions = {{.id = 100, .files = {{"00000100.TRE", 512}}}}};
//     test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap", {.id = 7, .products = {{.content = Encode(tdb)}}});
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// Texts are in the file's code page. The header's other fields are written with their defaults.
struct Tdb_t {
    using Corners_t = std::array<std::int32_t, 4>;               // North, east, south, west.
    using RegionPair_t = std::pair<std::uint8_t, std::uint8_t>;  // Region and sub-region number.

    struct File_t {
        std::string name;
        std::uint32_t size = 0;
    };

    struct Region_t {
        std::uint32_t id = 0;
        std::uint32_t parentId = 0;
        bool isComposite = false;  // Then it ends after its name.
        Corners_t box{};
        std::string name = "Tile";
        std::vector<File_t> files;
        std::uint16_t rootFileCount = 0;
        std::uint8_t disk = 1;
        std::uint32_t mdrSize = 0;
        std::vector<RegionPair_t> pairs{{0, 0}};  // At least one.
    };

    struct Notice_t {
        std::string text;
        std::uint32_t flags = 0;
    };

    std::uint32_t id = 1;
    std::uint16_t formatVersion = 403;
    std::string name = "Product";
    std::uint16_t dataVersion = 100;
    std::string familyName = "Family";
    bool isSignatureRequired = false;
    std::uint8_t maxNodeBits = 0;
    bool removeRoutingData = false;
    Corners_t extents{};
    std::int32_t codePage = 1252;
    std::uint16_t optionalValue = 0;
    std::vector<Region_t> regions;
    std::vector<Notice_t> notices;
    std::map<std::uint8_t, std::string> regionNames;
    std::map<RegionPair_t, std::string> subRegionNames;
    bool isSigned = true;
};

Bytes_t Encode(Tdb_t const& tdb);

// For files that Tdb_t cannot describe: one framed record, and records with their signature after them.
Bytes_t TdbRecord(char type, Bytes_t const& body);
Bytes_t Signed(Bytes_t const& records);

// Texts are UTF-8, and go into Info.xml without escaping.
struct Bundle_t {
    struct Product_t {
        std::uint32_t id = 1;
        std::string baseMap = "Base";
        std::string tdb = "Product.tdb";
        std::string directory = "Product" + std::to_string(id);
        std::optional<std::string> notice;
        std::vector<std::string> startupLogos;
        std::vector<std::string> aboutLogos;
        std::optional<std::string> mapLogosPath;
        std::optional<Bytes_t> content;  // Of its TDB file, if it is to have one.
    };

    std::string name = "Family";
    std::string dataFormat = "Classic";
    std::optional<std::uint32_t> id;
    std::optional<std::string> idx;
    std::optional<std::string> mdr;
    std::optional<std::string> trf;
    std::optional<std::string> typ;
    std::vector<Product_t> products;
};

std::string InfoXml(Bundle_t const& bundle);

// Writes Info.xml and the TDB files, and gives the folder with a slash at its end. Maps are the caller's to add.
std::wstring WriteBundle(std::wstring const& folder, Bundle_t const& bundle);

// Where bundles are looked for, in the tests' home folder.
std::wstring UserMapsFolder();
std::wstring SharedMapsFolder();

}  // namespace test
