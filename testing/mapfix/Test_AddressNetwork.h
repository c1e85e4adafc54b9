// A seeded road network with house numbers, for the address searches' tests and benchmarks, and the model's own
// answers: where a number lies along its interval, and which numbers lie at a point.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Test_MapWriter.h"
#include "Test_NetWriter.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"

namespace test {

// A grid network (GridNetwork) whose links get street names shared by `perName` links each and, most of them,
// seeded address data: one or two intervals, ranges of every parity and direction, one-sided ranges and ranges
// without numbers, city, postcode and zone lists, auxiliary ranges and every coding choice. Cities lie in states
// and countries of their own; no link has a continuation link.
NetworkModel_t AddressNetwork(std::uint32_t columns, std::uint32_t rows, std::uint32_t seed, std::uint32_t perName = 2);

// The model's map in one format: an LBL with every street name (a link of no name has no label) and the postcode
// finders' records (no trailing characters, no extended blocks), the links' lines in RGN (number nodes marked; with
// `lines` false none, which a format-2 map does not need), NET with the address data, the sorted road index and, in
// format 2, the link block table, and NOD.
struct AddressMapFiles_t {
    std::map<std::string, std::uint32_t> labels;
    std::vector<std::uint32_t> finderOffsets;  // Of each postcode-finder record in its section.
    WrittenNet_t net;
    WrittenNod_t nod;
    std::map<std::string, Bytes_t> subfiles;
};
AddressMapFiles_t WriteAddressMap(NetworkModel_t const& model, int format, bool lines = true,
                                  std::vector<PostcodeFinder_t> const& finders = {});

// The points of each interval of a link, from number node to number node.
std::vector<std::vector<Point_t>> Intervals(NetworkModel_t const& model, std::uint32_t link);

// An interval's length as the map reader measures segments (flat, the longitude scaled by the cosine of the mean of
// the interval's line's first and last latitudes), in double precision.
double IntervalLength(std::vector<Point_t> const& interval, std::vector<Point_t> const& line);

// The point `d` along the interval, interpolated linearly on its segment.
Point_t PointAlong(std::vector<Point_t> const& interval, std::vector<Point_t> const& line, double d);

// Where number `v` of a side lies along the interval: at the share (v − first) / (last − first) of its length, the
// middle for a side of one number.
double DistanceOf(AddressSide_t const& side, std::int32_t v, double length);

// The number at share `t` (0 to 1) of a side's interval: the nearest number of the side's parity.
double NumberAt(AddressSide_t const& side, double t);

}  // namespace test
