/*
 * Turns a road network of nodes and links into the values that map writers need, and supplies
 * networks to test with. Link methods derive an attribute byte, a line type, the full point list
 * and the positions within that list that are nodes. NetworkMap draws the links as lines of a map
 * with one subdivision. A hand-made network covers special cases one by one, a second one extends
 * it with guidance data by link index, and a seeded grid can be made in different sizes.
 */
#include "Test_NetworkModel.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace test {

namespace {

constexpr std::uint8_t cRoundaboutType = 12;
constexpr std::uint8_t cUnpavedType = 10;
constexpr std::uint8_t cFerryType = 26;

// The small network's grid: a step of 16 format-1 units, about 38 m, from a corner inside the default map box.
constexpr std::int32_t cStep = 256 * 16;
constexpr std::int32_t cBaseLat = 0x0F8000 * 256;
constexpr std::int32_t cBaseLon = 0x078000 * 256;

// Takes x first, while Point_t holds the latitude first, so y comes before x in the result. At(10,
// 0) lies 40960 units east of the base corner.
Point_t At(std::int32_t x, std::int32_t y) {
    return {cBaseLat + y * cStep, cBaseLon + x * cStep};
}

}  // namespace

std::uint8_t NetLink_t::Attribute() const {
    // Speed class in bits 0 to 2, one-way in bit 3, road class in bits 4 to 6 and attribute7 in
    // bit 7; larger values lose their high bits. Speed class 5 and road class 4 on a two-way link
    // give 0x45, and 0xC5 with attribute7 set.
    return static_cast<std::uint8_t>((speedClass & 7) | (oneWay ? 8 : 0) | ((roadClass & 7) << 4) |
                                     ((attribute7 & 1) << 7));
}

std::uint8_t NetLink_t::LineType() const {
    // The flags win over lineType, and the first one set wins over the others, so an unpaved ferry
    // is drawn as unpaved.
    if (roundabout) return cRoundaboutType;
    if (unpaved) return cUnpavedType;
    if (ferry) return cFerryType;
    return lineType;
}

std::vector<Point_t> NetLink_t::Points(std::vector<NetNode_t> const& allNodes) const {
    std::vector<Point_t> points;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        points.push_back(allNodes.at(nodes[k]).at);
        // shapes[k] lies between nodes k and k + 1. The list may be shorter than the number of
        // steps, and an entry past the last step is ignored. NumberNodes counts by the same rule,
        // so the two must change together.
        if (k + 1 < nodes.size() && k < shapes.size()) points.insert(points.end(), shapes[k].begin(), shapes[k].end());
    }
    return points;
}

std::vector<std::size_t> NetLink_t::NumberNodes() const {
    std::vector<std::size_t> marked;
    std::size_t at = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // Only inner nodes are marked here, not the ends. With three nodes and two shape points on
        // the first step, the points are node, shape, shape, node, node, so the middle node is at
        // 3.
        if (k > 0 && k + 1 < nodes.size()) marked.push_back(at);
        at += 1 + (k < shapes.size() && k + 1 < nodes.size() ? shapes[k].size() : 0);
    }
    marked.insert(marked.end(), numberNodes.begin(), numberNodes.end());
    std::sort(marked.begin(), marked.end());
    // numberNodes may repeat an inner node's position; unique needs the sorted order to drop it.
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    return marked;
}

MapModel_t NetworkMap(NetworkModel_t const& model, std::vector<std::uint32_t> const& linkIds, bool nodeMarks) {
    MapModel_t map;
    map.countries = model.countries;
    map.states = model.states;
    map.cities = model.cities;
    map.postcodes = model.postcodes;
    map.levels = {{0, 24, false}};
    MapSubdivision_t s;
    s.box = map.box;
    s.centre = {map.box.south + (map.box.north - map.box.south) / 2, map.box.west + (map.box.east - map.box.west) / 2};
    for (std::size_t i = 0; i < model.links.size(); ++i) {
        NetLink_t const& link = model.links[i];
        MapShape_t line;
        line.type = link.LineType();
        line.oneWay = link.oneWay;
        // Links past the end of linkIds get their model index, so an empty list numbers them all
        // from 0.
        line.linkId = i < linkIds.size() ? linkIds[i] : static_cast<std::uint32_t>(i);
        line.points = link.Points(model.nodes);
        if (nodeMarks || link.address) {
            line.coding.dataWidth = 1;
            line.coding.data.assign(line.points.size(), 0);
            for (std::size_t k : link.NumberNodes()) line.coding.data.at(k) = 1;
        }
        s.lines.push_back(line);
    }
    map.subdivisions = {s};
    return map;
}

// The grid, x east and y north:
//
//     y=10   n2 <-roundabout- n6 ---- n7 ---- n9 (edge 2)
//            ^ one-way         |       |
//     y=0    n3 -unpaved-> n0 ---- n1 ---- n5 -ferry- n8 (edge 1) ---- n10 (foreign)
//            |             |(bent)
//     y=-10  n11 --------- n4
NetworkModel_t SmallNetwork() {
    NetworkModel_t model;
    auto const node = [&](std::int32_t x, std::int32_t y, std::uint8_t classBits = 0) {
        model.nodes.push_back({At(x, y), classBits, 0, std::nullopt});
    };
    node(0, 0, 2);    // n0: the junction of four links
    node(10, 0, 2);   // n1
    node(0, 10);      // n2
    node(-10, 0);     // n3
    node(0, -10);     // n4
    node(20, 0, 2);   // n5
    node(10, 10, 1);  // n6
    node(20, 10, 1);  // n7
    node(30, 0, 2);   // n8
    node(30, 10);     // n9
    node(40, 0, 2);   // n10: another map's
    node(-10, -10);   // n11
    model.nodes[8].edgeTable = 1;
    model.nodes[9].edgeTable = 2;
    model.nodes[10].foreign = 77;

    // Links are numbered in call order, and the restrictions below and GuidedNetwork use these
    // numbers, so new ones belong at the end. The returned reference is used up before the next
    // call, as push_back may move the links.
    auto const link = [&](std::vector<std::uint32_t> nodes, std::string name) -> NetLink_t& {
        NetLink_t l;
        l.nodes = std::move(nodes);
        l.name = std::move(name);
        model.links.push_back(l);
        return model.links.back();
    };
    NetLink_t& main = link({0, 1}, "MAIN ST");
    main.level = 2;
    main.roadClass = 4;
    main.speedClass = 5;
    main.access = 0x155;
    NetLink_t& mainEast = link({1, 5}, "MAIN ST");
    mainEast.level = 2;
    mainEast.roadClass = 4;
    mainEast.speedClass = 5;
    mainEast.attribute7 = 1;
    link({0, 2}, "NORTH ST").oneWay = true;
    link({3, 0}, "FARM TRACK").unpaved = true;
    NetLink_t& bent = link({0, 4}, "BENT LANE");
    bent.shapes = {{At(-3, -4), At(2, -7)}};
    bent.speedClass = 2;
    NetLink_t& through = link({1, 6, 7}, "LOOP RD");
    through.level = 1;
    through.classCode = 9;
    NetLink_t& ring = link({6, 2}, "RING");
    ring.roundabout = ring.oneWay = true;
    NetLink_t& ferry = link({5, 8}, "FERRY");
    ferry.ferry = true;
    ferry.level = 2;
    ferry.speedClass = 1;
    NetLink_t& out = link({8, 10}, "MAIN ST");
    out.level = 2;
    out.roadClass = 4;
    link({7, 9}, "EDGE RD").optional = 3;
    link({3, 11}, "WEST RD");
    link({11, 4}, "SOUTH RD").speedClass = 4;

    NetRestriction_t noTurn;  // No left turn from the track into North St.
    noTurn.at = 0;
    noTurn.type = 1;
    noTurn.nodes = {3, 0, 2};
    // Link 3 is the track that arrives at n0 and link 2 the street that leaves it, in the order of
    // the nodes.
    noTurn.links = {3, 2};
    noTurn.exempt = 0x110;
    NetModifier_t weekdays;
    weekdays.kind = 3;
    weekdays.from = 1;
    weekdays.to = 5;
    weekdays.start = 7 * 60;
    weekdays.end = 9 * 60 + 30;
    NetModifier_t winter;
    winter.kind = 2;
    winter.from = 0x0C01;
    winter.negated = true;
    winter.extensionId = 0x1234;
    noTurn.modifiers = {weekdays, winter};
    NetRestriction_t lanes;
    lanes.at = 1;
    lanes.type = 12;
    lanes.data = 1 | (1 << 4);
    lanes.nodes = {0, 1, 5};
    lanes.links = {0, 1};
    lanes.lanes = {{1, 2}, {2, 2}};
    model.restrictions = {noTurn, lanes};
    return model;
}

NetworkModel_t GuidedNetwork() {
    NetworkModel_t model = SmallNetwork();
    NetLink_t& main = model.links[0];
    Point_t const a = model.nodes[main.nodes[0]].at, b = model.nodes[main.nodes[1]].at;
    std::vector<Point_t> inner;
    for (int k = 1; k <= 4; ++k) {
        // A little off the straight line: the format-2 writer keeps no shape points on it.
        inner.push_back({a.lat + (b.lat - a.lat) / 5 * k + 256 * (k % 2), a.lon + (b.lon - a.lon) / 5 * k});
    }
    main.shapes = {inner};
    // Positions in Points(): the first node is 0, the four inner points are 1 to 4 and the last
    // node is 5.
    main.numberNodes = {1, 2, 3, 4};
    main.guidance = {.kind = 1, .entries = {{3, 0x39}}};
    model.links[1].guidance = {.kind = 2, .entries = {{7, 0x5A}}};
    model.links[2].destinations1 = Bytes_t{0xAA, 0xBB};
    model.links[2].destinations2 = Bytes_t{0xCC};
    model.links[4].guidance = {.kind = 3, .entries = {{2, 0x11}, {5, 0x7F}, {9, 0x22}}, .keyBits = 4, .entrySize = 2};
    model.links[5].guidance = {.kind = 3,
                               .entries = {{1, 0x15}, {200, 0x7F}},
                               .keyBits = 10,
                               .attributes = 0x15,
                               .entrySize = 5,
                               .counted = true};
    model.links[5].destinations1 = Bytes_t{0x01};
    model.links[1].rushHour = std::pair<std::uint8_t, std::uint8_t>{6, 1};
    model.links[4].rushHour = std::pair<std::uint8_t, std::uint8_t>{3, 7};
    return model;
}

NetworkModel_t GridNetwork(std::uint32_t columns, std::uint32_t rows, std::uint32_t seed) {
    if (columns == 0 || rows == 0) throw std::invalid_argument("GridNetwork: an empty grid");
    std::mt19937 random(seed);
    NetworkModel_t model;
    model.nodes.reserve(std::size_t{columns} * rows);
    std::int32_t const step = 256 * 8;
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            Point_t at{cBaseLat - static_cast<std::int32_t>(rows / 2) * step + static_cast<std::int32_t>(y) * step,
                       cBaseLon - static_cast<std::int32_t>(columns / 2) * step + static_cast<std::int32_t>(x) * step};
            model.nodes.push_back({at, static_cast<std::uint8_t>(random() % 3), 0, std::nullopt});
        }
    }
    // Draws are taken statement by statement, so moving, adding or removing one changes the rest
    // of the grid for the same seed.
    auto const seeded = [&](std::uint32_t from, std::uint32_t to, bool east) {
        NetLink_t link;
        link.nodes = {from, to};
        link.speedClass = static_cast<std::uint8_t>(random() % 8);
        link.roadClass = static_cast<std::uint8_t>(random() % 5);
        link.level = static_cast<std::uint8_t>(random() % 3);
        link.oneWay = random() % 5 == 0;
        link.access = static_cast<std::uint16_t>(random() % 4 == 0 ? random() % 0x400 : 0);
        link.name = "ROAD " + std::to_string(random() % 50);
        if (random() % 3 == 0) {
            // One shape point off the straight line, a quarter step aside.
            Point_t const a = model.nodes[from].at, b = model.nodes[to].at;
            // An east-going link has this point moved in latitude and a north-going one in
            // longitude, by 512 units, so it is off the straight line in both cases.
            Point_t mid{a.lat + (b.lat - a.lat) / 2, a.lon + (b.lon - a.lon) / 2};
            (east ? mid.lat : mid.lon) += step / 4;
            link.shapes = {{mid}};
        }
        model.links.push_back(link);
    };
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            std::uint32_t const n = y * columns + x;
            // Each node links east and north only, so no pair is joined twice: 3 columns and 2
            // rows give 4 east and 3 north links, while a single node gives none.
            if (x + 1 < columns) seeded(n, n + 1, true);
            if (y + 1 < rows) seeded(n, n + columns, false);
        }
    }
    return model;
}

}  // namespace test
