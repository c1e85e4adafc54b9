/*
 * Fills a grid road network with random address data, writes it out as map subfiles, and supplies
 * the geometry to check house number positions against. AddressNetwork gives links names and
 * mostly also number ranges, cities and postcodes, one entry per interval between number nodes;
 * WriteAddressMap turns such a model into NET, NOD and map bytes. Intervals splits a link's line
 * at the same number nodes, and the remaining functions convert between numbers, distances and
 * points on such an interval. Random values all come from one seeded generator, so adding,
 * removing or reordering a draw changes everything generated after it.
 */
#include "Test_AddressNetwork.h"

#include <cmath>
#include <random>
#include <set>

namespace test {
namespace {

// AddressNetwork repeats the state and country counts as the literals in its `% 3` and `% 2`, so
// they have to change together.
constexpr std::int32_t cCities = 12, cStates = 3, cCountries = 2, cPostcodes = 20;

// Shrinks longitude differences to the scale of latitude at the mean of the line's end latitudes.
// Each latitude is halved before the sum, which could otherwise overflow 32 bits; 2^31 units are
// 180 degrees. The line must not be empty.
double Cosine(std::vector<Point_t> const& line) {
    double const mean = (line.front().lat / 2 + line.back().lat / 2) * (M_PI / 2147483648.0);
    return std::cos(mean);
}

double SegmentLength(Point_t const& a, Point_t const& b, double cosine) {
    double const dlon = (static_cast<double>(b.lon) - a.lon) * cosine, dlat = static_cast<double>(b.lat) - a.lat;
    return std::sqrt(dlon * dlon + dlat * dlat);
}

// A side of `count` numbers from `base` with its parity, perhaps running downwards.
AddressSide_t Side(std::mt19937& random, std::uint8_t parity) {
    // Always even, 2 to 800, so that parity 2 (odd) only has to add 1. With base 10 and 4 numbers,
    // parity 2 gives 11 to 17, parity 1 gives 10 to 16 and parity 3, which takes every number, 10
    // to 13.
    std::int32_t const base = 2 * (1 + static_cast<std::int32_t>(random() % 400));
    std::int32_t const count = 1 + static_cast<std::int32_t>(random() % 20);
    AddressSide_t side{.parity = parity};
    std::int32_t const step = parity == 3 ? 1 : 2;
    side.first = parity == 2 ? base + 1 : base;
    side.last = side.first + step * (count - 1);
    if (random() % 4 == 0) std::swap(side.first, side.last);
    return side;
}

AddressRange_t Range(std::mt19937& random, bool odd1) {
    AddressRange_t r;
    std::uint8_t const p1 = odd1 ? 2 : 1, p2 = odd1 ? 1 : 2;
    switch (random() % 10) {
        case 0: break;  // No numbers.
        case 1: r.sides[0] = Side(random, p1); break;
        case 2: r.sides[1] = Side(random, p2); break;
        case 3:
            // Mixed parity on both sides: the second side repeats the first, numbers and direction
            // alike.
            r.sides[0] = Side(random, 3);
            r.sides[1] = r.sides[0];
            break;
        default:
            r.sides[0] = Side(random, p1);
            r.sides[1] = Side(random, p2);
            break;
    }
    return r;
}

// Pairs by interval: mostly one value on both sides, sometimes two, sometimes none on one side or both.
std::vector<AddressPair_t> Pairs(std::mt19937& random, std::size_t intervals, std::int32_t count) {
    std::vector<AddressPair_t> pairs;
    for (std::size_t i = 0; i < intervals; ++i) {
        if (i > 0 && random() % 2 == 0) {
            pairs.push_back(pairs.back());
            continue;
        }
        std::int32_t const a = 1 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count));
        std::int32_t const b = 1 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count));
        // A side may lose its value only after an interval that had both, and the other side then
        // keeps its value: after (4, 7) come (4, -1) or (-1, 7). After (4, -1) neither case 3 nor
        // case 4 applies, and both fall through to one new value on both sides.
        bool const both = i > 0 && pairs.back().first != -1 && pairs.back().second != -1;
        switch (random() % 10) {
            case 0: pairs.emplace_back(-1, -1); break;
            case 1:
            case 2: pairs.emplace_back(a, b); break;
            // One side without: from the start, or keeping the other side.
            case 3:
                if (i == 0 || both) {
                    pairs.emplace_back(i == 0 ? a : pairs.back().first, -1);
                    break;
                }
                [[fallthrough]];
            case 4:
                if (i == 0 || both) {
                    pairs.emplace_back(-1, i == 0 ? b : pairs.back().second);
                    break;
                }
                [[fallthrough]];
            default: pairs.emplace_back(a, a); break;
        }
    }
    return pairs;
}

RangeCoding_t Coding(std::mt19937& random, bool aux) {
    RangeCoding_t c;
    c.startMode = static_cast<std::uint8_t>(random() % 3);
    c.lengthMode = static_cast<std::uint8_t>(random() % 3);
    if (random() % 2) c.startWidth = aux ? 3 : 5;
    if (random() % 2) c.lengthWidth = aux ? 2 : 2;
    c.wideInitial = random() % 3 == 0;
    return c;
}

}  // namespace

// Consecutive links share a name in groups of `perName`, which must not be zero: with 3, links 0
// to 2 are STREET 0. City and postcode values are 1-based positions in the model's lists, with -1
// for none.
NetworkModel_t AddressNetwork(std::uint32_t columns, std::uint32_t rows, std::uint32_t seed, std::uint32_t perName) {
    NetworkModel_t model = GridNetwork(columns, rows, seed);
    std::mt19937 random(seed * 7919u + 1u);
    for (std::int32_t i = 1; i <= cCountries; ++i) model.countries.push_back({.label = "COUNTRY " + std::to_string(i)});
    for (std::int32_t i = 1; i <= cStates; ++i) {
        model.states.push_back(
            {.label = "STATE " + std::to_string(i), .country = static_cast<std::uint16_t>(1 + i % 2)});
    }
    for (std::int32_t i = 1; i <= cCities; ++i) {
        model.cities.push_back({.label = "CITY " + std::to_string(i), .region = static_cast<std::uint16_t>(1 + i % 3)});
    }
    for (std::int32_t i = 1; i <= cPostcodes; ++i) model.postcodes.push_back(std::to_string(10000 + i));
    for (std::uint32_t i = 0; i < model.links.size(); ++i) {
        NetLink_t& link = model.links[i];
        link.name = "STREET " + std::to_string(i / perName);
        // One link in ten keeps its name but gets no address.
        if (random() % 10 == 0) continue;
        NetAddress_t a;
        if (!link.shapes.empty() && !link.shapes[0].empty() && random() % 2) link.numberNodes = {1};
        a.side = random() % 2 == 0;
        link.address = a;
        // Counted after numberNodes is set, as a number node at point 1 adds an interval. The
        // ranges, cities, postcodes, zones and aux groups below each need exactly this many
        // entries.
        std::size_t const intervals = link.NumberNodes().size() + 1;
        NetAddress_t& address = *link.address;
        for (std::size_t k = 0; k < intervals; ++k) address.ranges.push_back(Range(random, address.side));
        address.cities = Pairs(random, intervals, cCities);
        address.postcodes = Pairs(random, intervals, cPostcodes);
        if (random() % 4 == 0) {
            AddressZone_t zone{.level = static_cast<std::uint8_t>(random() % 4), .shifted = random() % 2 == 0};
            // A single zone holds one city for both sides of every interval, and is never shifted
            // as well.
            zone.single = !zone.shifted && random() % 2 == 0;
            if (zone.single) {
                auto const c = static_cast<std::int32_t>(1 + random() % cCities);
                zone.cities.assign(intervals, {c, c});
            } else {
                zone.cities = Pairs(random, intervals, cCities);
            }
            address.zones.push_back(zone);
        }
        if (random() % 5 == 0) {
            for (std::size_t k = 0; k < intervals; ++k) {
                std::vector<AddressRange_t> group;
                for (auto g = random() % 3; g > 0; --g) {
                    AddressRange_t r = Range(random, address.side);
                    if (random() % 3 == 0) r.sides[0].format = r.sides[1].format = 1;
                    group.push_back(r);
                }
                // Empty groups are stored too, so that the position in `aux` stays the interval's
                // number.
                address.aux.push_back(group);
            }
        }
        address.maskStream = random() % 2 == 0;
        address.mainCoding = Coding(random, false);
        address.auxCoding = Coding(random, true);
    }
    return model;
}

// The files refer to each other, so they are written in stages: the map for its label offsets, the
// NET for its link ids, the NOD from those ids, and last the map again with lines that carry the
// ids.
AddressMapFiles_t WriteAddressMap(NetworkModel_t const& model, int format, bool lines,
                                  std::vector<PostcodeFinder_t> const& finders) {
    AddressMapFiles_t files;
    MapModel_t shell = NetworkMap(model);
    if (!lines) shell.subdivisions[0].lines.clear();
    if (!finders.empty()) {
        shell.lblLength = 346;
        shell.postcodeFinders = finders;
    }
    std::set<std::string> names;
    for (NetLink_t const& l : model.links) {
        if (!l.name.empty()) names.insert(l.name);
    }
    shell.extraLabels.assign(names.begin(), names.end());
    // The labels come from this first write but the subfiles from the last, so names and finders
    // must be in the shell by now and stay unchanged.
    files.labels = WriteMap(shell).labels;
    HuffmanCode_t const code = ShapeCodeOf(model, 24);
    NetFile_t net = NetOf(model, format, files.labels, code);
    if (format == 2) net.flags = 1u << 2;  // shape table 1
    files.net = WriteNet(net);
    NodOptions_t options{.format = format};
    options.linkOffsets = files.net.linkIds;
    files.nod = WriteNod(model, options);
    if (format == 2) {
        // The block table needs the NOD's layout, and the NOD already holds the link ids of the
        // first NET. The second write must therefore leave the records where they were.
        net.blockTable = LinkBlockTable(model, files.nod.layout, files.net.linkIds);
        net.blockWidth = 4;
        net.blockRecordSize = 4;
        files.net = WriteNet(net);
        shell.geometryCode = code;
        shell.rgnFlags = 2u << 1;  // table 1
    }
    if (lines) {
        MapModel_t const labelled = NetworkMap(model, files.net.linkIds);
        // Only the subdivisions are taken over, which keeps the shell's labels, finders and
        // geometry settings.
        shell.subdivisions = labelled.subdivisions;
    }
    WrittenMap_t written = WriteMap(shell);
    files.subfiles = std::move(written.subfiles);
    files.finderOffsets = std::move(written.finderOffsets);
    files.subfiles[".NOD"] = files.nod.bytes;
    files.subfiles[".NET"] = files.net.bytes;
    return files;
}

std::vector<std::vector<Point_t>> Intervals(NetworkModel_t const& model, std::uint32_t link) {
    NetLink_t const& l = model.links.at(link);
    std::vector<Point_t> const points = l.Points(model.nodes);
    std::vector<std::size_t> const nodes = l.NumberNodes();
    std::vector<std::vector<Point_t>> intervals(1);
    for (std::size_t k = 0; k < points.size(); ++k) {
        intervals.back().push_back(points[k]);
        // A number node's point closes one interval and opens the next: five points with a node at
        // 2 give points 0 to 2 and 2 to 4. The search needs the node indexes in ascending order.
        if (std::binary_search(nodes.begin(), nodes.end(), k)) intervals.push_back({points[k]});
    }
    return intervals;
}

// The cosine is that of the whole line, not of the interval, so that all intervals of a link are
// measured on one scale. PointAlong must be given the same line.
double IntervalLength(std::vector<Point_t> const& interval, std::vector<Point_t> const& line) {
    double const cosine = Cosine(line);
    double length = 0;
    for (std::size_t k = 1; k < interval.size(); ++k) length += SegmentLength(interval[k - 1], interval[k], cosine);
    return length;
}

Point_t PointAlong(std::vector<Point_t> const& interval, std::vector<Point_t> const& line, double d) {
    double const cosine = Cosine(line);
    for (std::size_t k = 1; k < interval.size(); ++k) {
        double const s = SegmentLength(interval[k - 1], interval[k], cosine);
        // The last segment takes whatever distance is left, and the cap on `t` then stops at its
        // end. With segments of 10 and 30, d = 25 leaves 15 for the second, its midpoint. A
        // segment of no length yields its start instead of a division by zero.
        if (s >= d || k + 1 == interval.size()) {
            double const t = s == 0 ? 0 : std::min(1.0, d / s);
            Point_t const& a = interval[k - 1];
            Point_t const& b = interval[k];
            return {static_cast<std::int32_t>(std::lround(a.lat + t * (static_cast<double>(b.lat) - a.lat))),
                    static_cast<std::int32_t>(std::lround(a.lon + t * (static_cast<double>(b.lon) - a.lon)))};
        }
        d -= s;
    }
    // Reached only by an interval of a single point.
    return interval.back();
}

double DistanceOf(AddressSide_t const& side, std::int32_t v, double length) {
    // A single number lies in the middle, which also avoids dividing by zero. Falling ranges need
    // no case of their own, as both differences change sign: 12 on a side from 20 to 10 is at -8 /
    // -10, or 0.8 of the length.
    if (side.first == side.last) return length / 2;
    return length * (static_cast<double>(v) - side.first) / (static_cast<double>(side.last) - side.first);
}

// Gives the number nearest to the fraction `t` of the interval, in whole steps so that parity is
// kept. From 11 to 17 there are 3 steps; t = 0.4 gives 1.2, rounded to 1, so 13. A falling side
// has negative steps: from 17 to 11 the same `t` gives 15.
double NumberAt(AddressSide_t const& side, double t) {
    double const step = side.parity == 3 ? 1 : 2;
    double const steps = (static_cast<double>(side.last) - side.first) / step;
    return side.first + std::round(steps * t) * step;
}

}  // namespace test
