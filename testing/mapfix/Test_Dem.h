// An encoder of elevation tile streams, written from the coding rules of docs/map-format.md's tile streams and
// sharing no code with the map reader's decoder.
#pragma once

#include <cstdint>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// A raster of samples, row by row.
struct Raster_t {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> samples;
    std::uint16_t At(int x, int y) const { return samples[static_cast<std::size_t>(y) * width + x]; }
};

// What a decoder must give back for a raster: the samples themselves when near is 0, else values within near.
struct JlsStream_t {
    Bytes_t bytes;
    Raster_t decoded;
    int regularSamples = 0;  // Coded in the regular context: more than 64 shows its counts halved.
    int escapes = 0;
    int runs = 0;
};

JlsStream_t EncodeJls(Raster_t const& raster, std::uint16_t maxval, std::uint16_t near);

}  // namespace test

namespace test {

// One elevation or shading layer of a DEM model: its raster of values corner to corner of its box, cut into tiles.
struct DemLayerModel_t {
    int level = 0;
    std::int32_t north = 0, east = 0, south = 0, west = 0;
    int tileWidth = 8, tileHeight = 8;
    int columns = 1, rows = 1;
    std::int16_t tolerance = 0, maximum = 32767, minimum = -32768;
    bool noTiles = false;
    Raster_t values;  // (columns − 1) × tileWidth + last width across, likewise down.

    int LastWidth() const { return values.width - (columns - 1) * tileWidth; }
    int LastHeight() const { return values.height - (rows - 1) * tileHeight; }
    // Filled by the writer: the values a reader must find, after near-lossless coding and clamping.
    Raster_t decoded;
    int flatTiles = 0;
    std::size_t longestStream = 0;
};

struct DemModel_t {
    bool metres = true;
    std::vector<DemLayerModel_t> elevation, shading;
};

// The DEM subfile: header, layer table, each layer's tile table, then the streams. Fills each layer's decoded values.
Bytes_t WriteDem(DemModel_t& model);

// A layer of one 8 × 8 tile, all at 100, over the bounds of the box.
template <class Box>
DemLayerModel_t FlatLayerOver(Box const& box) {
    DemLayerModel_t layer;
    layer.north = box.north, layer.east = box.east, layer.south = box.south, layer.west = box.west;
    layer.values = {8, 8, std::vector<std::uint16_t>(64, 100)};
    return layer;
}

}  // namespace test
