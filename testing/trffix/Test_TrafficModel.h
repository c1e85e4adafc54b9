// A traffic file as plain data, a writer that makes the file of a model and a decoder that reads any traffic file
// back into one. References name records by location id, map infos name maps by map id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trfix {

using Bytes_t = std::vector<std::uint8_t>;

struct Label_t {
    unsigned lang = 0;
    std::string text;
    std::string second;  // Of a road main label in a file with an ex2 width: the string stored after the label.
    bool operator==(Label_t const&) const = default;
};

struct Labels_t {  // An empty list is an absent one.
    unsigned width = 0;
    std::vector<Label_t> items;
    bool operator==(Labels_t const&) const = default;
};

struct MapInfo_t {
    std::uint32_t mapId = 0;
    unsigned direction = 0;
    std::uint32_t link = 0, firstSegment = 0, lastSegment = 0;
    std::uint32_t bounds[4] = {};
    bool operator==(MapInfo_t const&) const = default;
};

struct Location_t {
    std::uint16_t id = 0;
    std::uint32_t position[2] = {};
    std::uint8_t spare = 0;  // Flags 0x40 and 0x80.
    int area = -1, road = -1, location = -1, second = -1;
    Labels_t labels;
    unsigned segmentWidth = 1, boundWidth = 1;
    bool explicitMaps = false;
    std::vector<MapInfo_t> maps;
    bool operator==(Location_t const&) const = default;
};

struct Road_t {
    std::uint16_t id = 0;
    int first = -1, second = -1, location = -1, parent = -1;
    Labels_t main, second2, third, fourth, fifth;
    bool extended = false;  // Written with an extended part even when it holds nothing.
    std::int64_t ex2 = -1;  // In the header's ex2 width; needs the extended part. Bit 0: the main labels' second
                            // strings are their second parts, which are empty otherwise.
    bool operator==(Road_t const&) const = default;
};

struct Area_t {
    std::uint16_t id = 0;
    std::uint32_t corners[4] = {};
    Labels_t labels;
    int parent = -1;
    bool operator==(Area_t const&) const = default;
};

struct Country_t {
    std::uint32_t code = 0;  // 18 bits.
    unsigned width = 16;     // Of positions and corners.
    std::uint32_t bounds[4] = {};
    std::vector<Location_t> locations;  // Each table in any order of unique ids.
    std::vector<Road_t> roads;
    std::vector<Area_t> areas;
    bool operator==(Country_t const&) const = default;
};

struct Model_t {
    unsigned coordinateWidth = 8, linkWidth = 7;
    std::vector<Country_t> countries;  // In ascending code.
    std::vector<std::uint32_t> maps;   // The map table's ids; 0 is the group of no listed map.
    // Bit 0 clear: road references stored 2 higher. Bit 1 clear: the older map-info size rule. Bits 2 to 6: the
    // width of ex2 values; when not 0, road main labels are stored as two strings.
    std::uint32_t formatFlags = 3;
    unsigned Ex2Width() const { return formatFlags >> 2 & 0x1F; }
};

// The file of a model. Point-location info records follow the map table by their first map info; those without one
// go to the entry of map 0, which the model must then hold.
Bytes_t WriteTraffic(Model_t const& model);

// Reads a traffic file; throws std::runtime_error on anything it cannot read.
Model_t DecodeTraffic(Bytes_t const& file);

}  // namespace trfix
