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
