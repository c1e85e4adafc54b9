// Encoders of coordinate delta streams for map fixtures, written from docs/map-format.md and the stream layout; they
// share no code with the map reader.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Test_Bytes.h"

namespace test {

struct Point_t {
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    bool operator==(Point_t const&) const = default;
};

// How a delta stream is to be written. Unset choices are made by the encoder: the narrowest width, uniform sign
// where every delta of a coordinate has one sign. A forced two's complement width below the deltas' needs escapes.
struct DeltaOptions_t {
    int resolutionBits = 24;
    std::optional<int> lonCode;  // Base codes 0 to 15.
    std::optional<int> latCode;
    bool twosComplement = false;  // Never a uniform sign.
    // Per-point data: width 0 for none. Announced data carries its header; otherwise a width of 1 without a header.
    int dataWidth = 0;
    bool announced = false;
    bool presenceBits = false;
    std::vector<std::uint32_t> data;  // One value a point, the start point's first.
};

// The main stream of `points` (the first is the start position, which the stream does not hold), its width byte
// first. The deltas must be multiples of the resolution's unit. Widths are widened until the zero bits that pad the
// last byte cannot pass for a further point.
Bytes_t DeltaStream(std::vector<Point_t> const& points, DeltaOptions_t const& options = {});

// A delta refinement stream: the differences (in units of the finer resolution) to add to each point.
Bytes_t DeltaRefinement(std::vector<Point_t> const& steps, DeltaOptions_t const& options = {});

// An n-bit refinement stream: for each point its longitude and then latitude refinement, n + 1 bits each and above
// -2^n; `closed` ends it with the value -2^n.
Bytes_t NbitRefinement(std::vector<Point_t> const& refinements, int n, bool closed = false);

// The base width of a code, and the narrowest code whose width is at least `bits` (15 when none is).
int BaseWidth(int code);
int CodeForWidth(int bits);

}  // namespace test
