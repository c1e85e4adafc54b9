/*
 * Builds synthetic road networks, writes them as map subfiles and cuts them into partial networks.
 * A seeded generator lays a jittered square grid of nodes, then adds roundabouts, major roads,
 * minor roads and restrictions in a fixed order, since later steps look at what earlier ones left.
 * The writer resolves the references between map, NET and NOD in turns: labels first, then link
 * ids, then the node layout, and the map itself last. Splitting and basemap extraction share one
 * selection helper, which renumbers nodes and links and reports their original indices.
 */
#include "Test_NetworkGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "Test_MapWriter.h"
#include "Test_RestrictionWriter.h"

namespace test {

namespace {

constexpr std::int32_t cBaseLat = 0x0F8000 * 256;
constexpr std::int32_t cBaseLon = 0x078000 * 256;
constexpr std::int32_t cJitterSteps = 3;  // Of 256 units each way: an eighth of a grid step.
// Links of major roads begin at multiples of this count, so SplitNetwork rounds its cut columns to
// it too; a cut elsewhere would fall inside a link, and that link would then belong to no map.
constexpr std::uint32_t cMajorSteps = 4;  // Grid steps of a major road's link.
constexpr std::uint32_t cNodesPerBlock = 8;
constexpr std::uint32_t cTileSteps = 8;
// Must stay at or below 255, since WriteRoadMap puts the 1-based position of a line within its
// subdivision into the low 8 bits of a format-1 line id.
constexpr std::size_t cLinesPerSubdivision = 250;
constexpr std::uint8_t cVehicle0 = 1;  // Bit of vehicle class 0 in access and exemption masks.

// The route level of a grid row or column.
std::uint8_t MajorLevel(std::uint32_t line) {
    return line % 24 == 0 ? 3 : line % 12 == 0 ? 2 : line % 6 == 0 ? 1 : 0;
}

// Holds the model while it grows. All random choices come from one engine, so an added, dropped or
// reordered draw changes what is generated after it for the same seed. Links refer to nodes by
// index, and nodes are appended in Nodes() alone, so the indices stay valid.
class Generator_t {
public:
    explicit Generator_t(GeneratorOptions_t const& options) : mOptions(options), mRandom(options.seed) {
        // The grid is square, so the requested count is rounded up: 10 nodes give a side of 4 and
        // 16 nodes. The minimum of 4 gives a side of at least 2, which Connect needs to find a
        // neighbour for a bare node.
        mSide = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(std::max(options.nodes, 4u)))));
    }

    // The order matters: Nodes sizes the roundabout marks, Roundabouts records the sides that
    // Minors must leave out, Connect looks at the links laid by then, and Restrictions picks from
    // the final link list. The model is moved out at the end, so a generator serves for one call.
    NetworkModel_t Generate() {
        Nodes();
        Roundabouts();
        Majors();
        Minors();
        Connect();
        if (mOptions.restrictions) Restrictions();
        return std::move(mModel);
    }

private:
    std::uint32_t Node(std::uint32_t x, std::uint32_t y) const { return y * mSide + x; }
    bool Chance(std::uint32_t permille) { return Below(1000) < permille; }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(mRandom() % n); }

    void Nodes() {
        mModel.nodes.reserve(std::size_t{mSide} * mSide);
        auto const half = static_cast<std::int32_t>(mSide / 2);
        for (std::uint32_t y = 0; y < mSide; ++y) {
            for (std::uint32_t x = 0; x < mSide; ++x) {
                // Below(7) - 3 gives -3 to 3. Latitude is drawn before longitude, in separate
                // statements, so the order of the two draws is fixed.
                std::int32_t const dy = static_cast<std::int32_t>(Below(2 * cJitterSteps + 1)) - cJitterSteps;
                std::int32_t const dx = static_cast<std::int32_t>(Below(2 * cJitterSteps + 1)) - cJitterSteps;
                Point_t const at{cBaseLat + (static_cast<std::int32_t>(y) - half) * cGeneratedStep + dy * 256,
                                 cBaseLon + (static_cast<std::int32_t>(x) - half) * cGeneratedStep + dx * 256};
                auto const level = std::max(MajorLevel(x), MajorLevel(y));
                mModel.nodes.push_back({at, level, 0, std::nullopt});
            }
        }
        mRoundabout.assign(mModel.nodes.size(), false);
    }

    // Appends a link with otherwise default fields. Callers finish with the returned reference
    // before they add the next link, as another push_back may move the links.
    NetLink_t& Add(std::vector<std::uint32_t> nodes, std::string name) {
        NetLink_t link;
        link.nodes = std::move(nodes);
        link.name = std::move(name);
        mModel.links.push_back(std::move(link));
        return mModel.links.back();
    }

    // One-way squares between four minor roads, turning anticlockwise.
    void Roundabouts() {
        // Starting at 1 keeps n - 1 and n - mSide below inside the grid, and the upper limit keeps
        // the square's far corners off the last row and column.
        for (std::uint32_t y = 1; y + 2 < mSide; ++y) {
            for (std::uint32_t x = 1; x + 2 < mSide; ++x) {
                if (MajorLevel(x) || MajorLevel(x + 1) || MajorLevel(y) || MajorLevel(y + 1)) continue;
                std::uint32_t const corners[4] = {Node(x, y), Node(x + 1, y), Node(x + 1, y + 1), Node(x, y + 1)};
                // No corner, nor its western or southern neighbour, may be on an earlier ring. The
                // odds, 4 in 1000, are drawn only for squares that pass.
                bool const free = std::none_of(std::begin(corners), std::end(corners), [&](std::uint32_t n) {
                    return mRoundabout[n] || mRoundabout[n - 1] || mRoundabout[n - mSide];
                });
                if (!free || !Chance(4)) continue;
                for (int k = 0; k < 4; ++k) {
                    NetLink_t& ring = Add({corners[k], corners[(k + 1) % 4]}, "RING");
                    ring.roundabout = ring.oneWay = true;
                    ring.speedClass = 2;
                    ring.roadClass = 0;
                    mRoundabout[corners[k]] = true;
                    mRingSides.insert(Key(corners[k], corners[(k + 1) % 4]));
                }
            }
        }
    }

    static std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
        // The smaller index goes into the high half, so both directions of a side give the same
        // key: nodes 7 and 3 give 3 << 32 | 7 either way.
        return std::uint64_t{std::min(a, b)} << 32 | std::max(a, b);
    }

    // Major roads in links of cMajorSteps steps; the last link of a line may be shorter.
    void Majors() {
        for (int vertical = 0; vertical < 2; ++vertical) {
            for (std::uint32_t line = 0; line < mSide; ++line) {
                std::uint8_t const level = MajorLevel(line);
                if (level == 0) continue;
                // Neighbouring links share their end node. With a side of 11 the links span 0 to
                // 4, 4 to 8 and 8 to 10; a side of 10 ends in a link of a single step, which
                // Restrictions then treats like a minor one.
                for (std::uint32_t at = 0; at + 1 < mSide; at += cMajorSteps) {
                    std::vector<std::uint32_t> nodes;
                    for (std::uint32_t k = at; k <= std::min(at + cMajorSteps, mSide - 1); ++k) {
                        nodes.push_back(vertical ? Node(line, k) : Node(k, line));
                    }
                    NetLink_t& link = Add(nodes, (vertical ? "AVENUE " : "HIGHWAY ") + std::to_string(line));
                    link.level = level;
                    link.lineType = static_cast<std::uint8_t>(4 - level);  // 1 to 3: roads a basemap jump takes.
                    link.speedClass = static_cast<std::uint8_t>(4 + level);
                    link.roadClass = level;
                    link.classCode = Chance(500) ? 7 : static_cast<std::uint8_t>(Below(7) | (Chance(300) ? 8 : 0));
                    if (Chance(30)) link.optional = 2;  // A category-2 mark.
                }
            }
        }
    }

    void Minors() {
        for (std::uint32_t y = 0; y < mSide; ++y) {
            for (std::uint32_t x = 0; x < mSide; ++x) {
                // Each node looks only east and north, so that a step between two nodes comes up
                // once. Steps along a major line are skipped, since Majors has laid them.
                if (x + 1 < mSide && !MajorLevel(y)) Minor(Node(x, y), Node(x + 1, y), true, y);
                if (y + 1 < mSide && !MajorLevel(x)) Minor(Node(x, y), Node(x, y + 1), false, x);
            }
        }
    }

    void Minor(std::uint32_t a, std::uint32_t b, bool east, std::uint32_t line) {
        if (mRingSides.count(Key(a, b))) return;  // A side of a roundabout already.
        // Percent to permille: 5 percent gives Chance(50). Connect later gives nodes left bare a
        // link again.
        if (Chance(mOptions.removedPercent * 10)) return;
        NetLink_t& link = Add({a, b}, "ROAD " + std::to_string(line % 40));
        link.speedClass = static_cast<std::uint8_t>(1 + Below(4));
        link.roadClass = 0;
        Below(3);  // Drawn still, so that each seed keeps its network.
        link.classCode = Chance(500) ? 7 : static_cast<std::uint8_t>(Below(7) | (Chance(300) ? 8 : 0));
        if (Chance(80)) {
            link.oneWay = true;
            if (Chance(500)) std::swap(link.nodes[0], link.nodes[1]);
        }
        if (Chance(30)) {
            link.unpaved = true;
        } else if (Chance(10)) {
            link.ferry = true;
            link.speedClass = 1;
        }
        if (Chance(200)) {
            // One shape point a quarter step aside of the middle.
            Point_t const p = mModel.nodes[a].at, q = mModel.nodes[b].at;
            // Summed in 64 bits against overflow; clearing the low 8 bits puts the point on a
            // multiple of 256. An east-going link is then shifted in latitude, a north-going one
            // in longitude.
            Point_t mid{static_cast<std::int32_t>((static_cast<std::int64_t>(p.lat) + q.lat) / 2) & ~0xFF,
                        static_cast<std::int32_t>((static_cast<std::int64_t>(p.lon) + q.lon) / 2) & ~0xFF};
            (east ? mid.lat : mid.lon) += (Chance(500) ? 1 : -1) * cGeneratedStep / 4;
            link.shapes = {{mid}};
        }
        // Setting bit 7 keeps the mask from being zero, and clearing bit 0 leaves vehicle class 0
        // out: a draw of 0x005 becomes 0x085, then 0x084.
        if (Chance(50)) link.access = static_cast<std::uint16_t>((Below(0x3FF) | 0x80u) & ~std::uint32_t{cVehicle0});
        if (Chance(40)) link.optional = 2;
        if (Chance(20)) link.attribute7 = 1;
    }

    // A node whose minor links were all removed keeps the one towards its eastern neighbour (western on the last
    // column): a routing node lies where links meet, and its adjacency list has a record.
    void Connect() {
        std::vector<bool> linked(mModel.nodes.size(), false);
        for (NetLink_t const& link : mModel.links) {
            for (std::uint32_t n : link.nodes) linked[n] = true;
        }
        for (std::uint32_t y = 0; y < mSide; ++y) {
            for (std::uint32_t x = 0; x < mSide; ++x) {
                if (linked[Node(x, y)]) continue;
                std::uint32_t const other = x + 1 < mSide ? Node(x + 1, y) : Node(x - 1, y);
                NetLink_t& link =
                    Add({std::min(Node(x, y), other), std::max(Node(x, y), other)}, "ROAD " + std::to_string(y % 40));
                link.speedClass = 1;
                link.roadClass = 0;
                // The neighbour counts as linked too, so two bare nodes side by side share one new
                // link.
                linked[Node(x, y)] = linked[other] = true;
            }
        }
    }

    // The other node of a single-step link at node n.
    static std::uint32_t Other(NetLink_t const& link, std::uint32_t n) {
        return link.nodes[0] == n ? link.nodes[1] : link.nodes[0];
    }

    std::vector<NetModifier_t> Modifiers() {
        NetModifier_t weekdays;
        weekdays.kind = 3;
        weekdays.from = 1;
        weekdays.to = 5;
        weekdays.start = 7 * 60;
        weekdays.end = 9 * 60 + 30;
        NetModifier_t summer;
        summer.kind = 8;
        summer.from = 5;
        summer.to = 9;
        summer.negated = Chance(500);
        if (Chance(500)) return {weekdays};
        return {weekdays, summer};
    }

    void Restrictions() {
        std::vector<std::vector<std::uint32_t>> at(mModel.nodes.size());  // Single-step links by node.
        for (std::uint32_t l = 0; l < mModel.links.size(); ++l) {
            // Longer major links are left out, as Other can name the far end of a two-node link
            // only.
            if (mModel.links[l].nodes.size() != 2) continue;
            for (std::uint32_t n : mModel.links[l].nodes) at[n].push_back(l);
        }
        for (std::uint32_t n = 0; n < mModel.nodes.size(); ++n) {
            if (at[n].size() < 2 || !Chance(60)) continue;
            std::uint32_t const a = at[n][Below(static_cast<std::uint32_t>(at[n].size()))];
            std::uint32_t b = at[n][Below(static_cast<std::uint32_t>(at[n].size()))];
            // The same link drawn twice is replaced by the next in the node's list, wrapping at
            // the end: with links 4, 9 and 12, a double 12 becomes 12 and 4. The list has at least
            // two entries, so b now differs from a.
            if (a == b) b = at[n][(std::find(at[n].begin(), at[n].end(), a) - at[n].begin() + 1) % at[n].size()];
            NetRestriction_t turn;
            turn.at = n;
            turn.nodes = {Other(mModel.links[a], n), n, Other(mModel.links[b], n)};
            turn.links = {a, b};
            switch (Below(6)) {
                case 0: turn.type = 1, turn.data = 1; break;  // 900 s
                case 1: turn.type = 2; break;                 // restr_cost_1
                case 2: turn.type = 5; break;                 // restr_cost_4: prohibited
                case 3: turn.type = 5, turn.modifiers = Modifiers(); break;
                case 4: turn.type = 1; break;                        // never counts
                default: turn.type = 2, turn.exempt = 0x1F5; break;  // class 0 exempt
            }
            // 0x110 has bit 0 clear, unlike 0x1F5 above, so vehicle class 0 stays bound by these
            // turns.
            if (turn.exempt == 0 && Chance(200)) turn.exempt = 0x110;
            mModel.restrictions.push_back(turn);
        }
        for (std::uint32_t l = 0; l < mModel.links.size(); ++l) {
            NetLink_t const& link = mModel.links[l];
            if (link.nodes.size() != 2 || link.roundabout || !Chance(40)) continue;
            NetRestriction_t rule;
            rule.nodes = link.nodes;
            rule.links = {l};
            rule.bothDirections = true;
            switch (Below(5)) {
                case 0: rule.type = 3, rule.data = static_cast<std::uint16_t>(Below(3)); break;  // one-way rule
                case 1: {
                    // A special speed of 5 to 150 km/h or mph.
                    rule.type = 8;
                    // The factor of 5 sits above the low 4 bits: a speed of 50 is 10 << 4, or
                    // 0xA0. The largest, 0x1E0, stays below the unit bit 0x200.
                    rule.data = static_cast<std::uint16_t>((1 + Below(30)) << 4 | (Chance(300) ? 0x200u : 0u));
                    break;
                }
                case 2: {
                    rule.type = 10, rule.data = 3;  // A toll charged directly.
                    NetModifier_t charge;
                    charge.extensionAmount = 100 + Below(900);
                    rule.modifiers = {charge};
                    break;
                }
                case 3: rule.type = 3, rule.data = 0, rule.modifiers = Modifiers(); break;
                default: rule.type = 2, rule.data = 2, rule.bothDirections = false; break;  // restr_cost_1 × 4
            }
            // A rule about a whole link is stored once at each of its ends, as restrictions are
            // later gathered by node.
            for (std::uint32_t n : link.nodes) {
                rule.at = n;
                mModel.restrictions.push_back(rule);
            }
        }
    }

    GeneratorOptions_t mOptions;
    std::mt19937 mRandom;
    std::uint32_t mSide = 0;
    NetworkModel_t mModel;
    std::vector<bool> mRoundabout;
    std::unordered_set<std::uint64_t> mRingSides;
};

// The nodes of block `blockId`: the writer fills blocks in model order, so their ids rise with the nodes. Before the
// layout has given the blocks their ids (they are all 0 then) there are none.
std::pair<std::uint32_t, std::uint32_t> NodesOfBlock(NodLayout_t const& layout, std::uint32_t blockId) {
    // Both searches need ascending block ids. For ids 5, 5, 5, 9, 9 block 9 gives the half-open
    // range 3 to 5; an id that does not occur gives an empty one.
    auto const first = std::lower_bound(layout.blockIds.begin(), layout.blockIds.end(), blockId);
    auto const last = std::upper_bound(first, layout.blockIds.end(), blockId);
    if (last - first > static_cast<std::ptrdiff_t>(cNodesPerBlock)) return {0, 0};
    return {static_cast<std::uint32_t>(first - layout.blockIds.begin()),
            static_cast<std::uint32_t>(last - layout.blockIds.begin())};
}

}  // namespace

NetworkModel_t GenerateNetwork(GeneratorOptions_t const& options) {
    return Generator_t(options).Generate();
}

// The parts refer to each other, so they are made in turns: labels from a trial map, link ids from
// NET, node ids from NOD, and the real map once the link ids are known. Format 2 writes NET a
// second time to add the block table. The model needs at least one node, and identity.name must be
// a hexadecimal number, or std::stoul throws.
RoadMapFiles_t WriteRoadMap(NetworkModel_t const& model, int format, RoadMapOptions_t const& identity) {
    for (NetNode_t const& node : model.nodes) {
        if (node.foreign) throw std::invalid_argument("WriteRoadMap: one map without foreign nodes");
    }
    bool const large = model.links.size() > 100000;
    // Lines in tiles of the grid, by their first node; a tile's lines fill subdivisions of up to 250.
    std::int32_t south = model.nodes[0].at.lat, west = model.nodes[0].at.lon;
    for (NetNode_t const& node : model.nodes) south = std::min(south, node.at.lat), west = std::min(west, node.at.lon);
    constexpr std::int64_t tile = std::int64_t{cTileSteps} * cGeneratedStep;
    auto const tileOf = [&](std::uint32_t l) {
        Point_t const& p = model.nodes[model.links[l].nodes.front()].at;
        // South and west are the minima, so both differences are zero or more and the division
        // rounds down. Pairs compare by row first, so tiles run west to east within rows counted
        // from the south.
        return std::pair((std::int64_t{p.lat} - south) / tile, (std::int64_t{p.lon} - west) / tile);
    };
    std::vector<std::uint32_t> lineOrder(model.links.size());
    for (std::uint32_t l = 0; l < lineOrder.size(); ++l) lineOrder[l] = l;
    std::stable_sort(lineOrder.begin(), lineOrder.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return tileOf(a) < tileOf(b); });
    std::vector<std::vector<std::uint32_t>> subdivisions;
    for (std::size_t i = 0; i < lineOrder.size(); ++i) {
        if (subdivisions.empty() || subdivisions.back().size() == cLinesPerSubdivision ||
            tileOf(lineOrder[i]) != tileOf(subdivisions.back().front()))
            subdivisions.emplace_back();
        subdivisions.back().push_back(lineOrder[i]);
    }
    if (subdivisions.size() > 0xFFFF) throw std::invalid_argument("WriteRoadMap: too many subdivisions");

    std::set<std::string> names;
    for (NetLink_t const& link : model.links) names.insert(link.name);
    HuffmanCode_t const code = ShapeCodeOf(model, 24);
    // Builds the whole map from link ids indexed by model link, not by NET record. An empty list
    // gives each line the id 0.
    auto const shell = [&](std::vector<std::uint32_t> const& ids) {
        MapModel_t map;
        map.name = identity.name;
        map.id = static_cast<std::uint32_t>(std::stoul(identity.name, nullptr, 16));
        map.series = identity.series;
        map.dateWord = identity.dateWord;
        map.levels = {{0, 24, false}};
        map.extraLabels.assign(names.begin(), names.end());
        map.geometryCode = code;
        map.rgnFlags = 2u << 1;  // Table 1, which the NET flags name too.
        for (std::vector<std::uint32_t> const& lines : subdivisions) {
            MapSubdivision_t s;
            // Starts inside out, in the order north, east, south, west, so that the first point
            // sets all four sides.
            Box_t box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
            for (std::uint32_t l : lines) {
                NetLink_t const& link = model.links[l];
                MapShape_t line;
                line.type = link.LineType();
                line.oneWay = link.oneWay;
                line.linkId = ids.empty() ? 0 : ids[l];
                line.points = link.Points(model.nodes);
                if (format == 1) {
                    line.coding.dataWidth = 1;
                    line.coding.data.assign(line.points.size(), 0);
                    for (std::size_t k : link.NumberNodes()) line.coding.data.at(k) = 1;
                }
                for (Point_t const& p : line.points) {
                    box = {std::max(box.north, p.lat), std::max(box.east, p.lon), std::min(box.south, p.lat),
                           std::min(box.west, p.lon)};
                }
                s.lines.push_back(std::move(line));
            }
            s.box = box;
            s.centre = {box.south + (box.north - box.south) / 2, box.west + (box.east - box.west) / 2};
            map.subdivisions.push_back(std::move(s));
        }
        return map;
    };
    // NET records need the labels before the map can be written, and the map needs link ids from
    // NET. This trial map with the same names breaks the circle; its labels are compared with the
    // final ones below.
    MapModel_t names_only;
    names_only.name = identity.name;
    names_only.levels = {{0, 24, false}};
    names_only.extraLabels.assign(names.begin(), names.end());
    names_only.subdivisions.resize(1);
    names_only.subdivisions[0].box = names_only.box;
    std::map<std::string, std::uint32_t> const labels = WriteMap(names_only).labels;

    NetFile_t file;
    std::vector<std::uint32_t> order(model.links.size());  // Model links by record.
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (format == 1) {
        std::vector<std::uint32_t> lineId(model.links.size());
        for (std::size_t s = 0; s < subdivisions.size(); ++s) {
            for (std::size_t i = 0; i < subdivisions[s].size(); ++i) {
                // Subdivision and line numbers both count from 1: the first line gets 0x101, the
                // 250th of the second subdivision 0x2FA.
                lineId[subdivisions[s][i]] = static_cast<std::uint32_t>((s + 1) << 8 | (i + 1));
            }
        }
        // Called without node ids, just for the offsets of the links' records. The bytes come
        // later, from the second call in linkSection, so the offsets must not depend on the ids.
        RoutingSection_t const routing = RoutingSection(model, {});
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            NetLink_t const& link = model.links[l];
            std::vector<Point_t> const points = link.Points(model.nodes);
            double length = 0;
            for (std::size_t j = 1; j < points.size(); ++j) length += FlatUnits(points[j - 1], points[j]);
            ClassicLink_t record{.labels = {{.id = link.unlabelled ? 0u : labels.at(link.name)}},
                                 .length = static_cast<std::uint32_t>(length / 256),
                                 .lines = {{lineId[l]}}};
            record.routing = RoutingRef_t{.widthCode = 3, .offset = routing.offsets[l]};
            record.thirdRoute = link.thirdRoute;
            file.classic.push_back(record);
        }
    } else {
        NetFile_t const records = NetOf(model, 2, labels, code);
        // Records in the order of their first node's block.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Integer division gives the block, so nodes 0 to 7 share one and node 8 starts the
            // next.
            return model.links[a].nodes.front() / cNodesPerBlock < model.links[b].nodes.front() / cNodesPerBlock;
        });
        for (std::uint32_t l : order) file.format2.push_back(records.format2[l]);
    }
    file.flags = 1u << 2;
    file.shift = large ? 3 : 0;
    WrittenNet_t const written = WriteNet(file);
    RoadMapFiles_t out;
    out.net = written;
    for (std::uint32_t r = 0; r < order.size(); ++r) {
        // The written lists run by record, while the rest of the function indexes by model link.
        // With order 2, 0, 1 the first record's id goes to link 2. Reading from the separate copy
        // keeps ids from being overwritten before they are moved.
        out.net.linkIds[order[r]] = written.linkIds[r];
        out.net.recordAt[order[r]] = written.recordAt[r];
    }

    NodOptions_t options;
    options.format = format;
    options.nodesPerBlock = cNodesPerBlock;
    options.nodeShift = 2;  // Node and block ids within 24 bits for a million nodes.
    options.blockShift = 2;
    options.linkOffsets = out.net.linkIds;
    if (format == 1) {
        // Gets the layout, and with it the node ids that the first RoutingSection call lacked.
        options.linkSection = [&model](NodLayout_t const& layout) {
            return RoutingSection(model, layout.nodeIds).bytes;
        };
    }
    // Restrictions grouped by node. The entries point into model.restrictions, and copies of the
    // callback share this one table.
    auto const byNode = std::make_shared<std::vector<std::vector<NetRestriction_t const*>>>(model.nodes.size());
    for (NetRestriction_t const& restriction : model.restrictions) (*byNode)[restriction.at].push_back(&restriction);
    options.restrictions = [byNode](NetworkModel_t const&, NodLayout_t const& layout, std::uint32_t blockId) {
        std::vector<NetRestriction_t const*> here;
        auto const [first, last] = NodesOfBlock(layout, blockId);
        for (std::uint32_t n = first; n < last; ++n) here.insert(here.end(), (*byNode)[n].begin(), (*byNode)[n].end());
        return WriteBlockRestrictions(layout, blockId, here);
    };
    out.nod = WriteNod(model, options);
    if (format == 2) {
        // The block table needs the node layout, which itself needed the link ids, hence the
        // second WriteNet. Only its bytes are taken: NOD already holds the ids of the first run,
        // so the table must not move any record.
        file.blockTable = LinkBlockTable(model, out.nod.layout, out.net.linkIds);
        file.blockWidth = 4;
        file.blockRecordSize = 4;
        out.net.bytes = WriteNet(file).bytes;
    }
    WrittenMap_t map = WriteMap(shell(out.net.linkIds));
    // NET was written with the trial map's labels, so a difference would leave its records naming
    // the wrong streets.
    if (map.labels != labels) throw std::logic_error("WriteRoadMap: the labels moved");
    out.subfiles = std::move(map.subfiles);
    out.subfiles[".NOD"] = out.nod.bytes;
    out.subfiles[".NET"] = out.net.bytes;
    return out;
}

namespace {

// The part of the model that `keepNode` and `keepLink` select, renumbered in model order.
NetworkModel_t Part(NetworkModel_t const& model, std::vector<bool> const& keepNode, std::vector<bool> const& keepLink,
                    bool restrictions, std::vector<std::uint32_t>& nodes, std::vector<std::uint32_t>& links) {
    // Fills nodes and links with the old index of each new one. The nodes of a kept link must be
    // kept as well, or the link would end up with 0xFFFFFFFF as an index. Besides edgeLevel,
    // nodes, links and restrictions nothing is copied.
    NetworkModel_t part;
    part.edgeLevel = model.edgeLevel;
    std::vector<std::uint32_t> newNode(model.nodes.size(), 0xFFFFFFFF), newLink(model.links.size(), 0xFFFFFFFF);
    for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
        if (!keepNode[n]) continue;
        newNode[n] = static_cast<std::uint32_t>(part.nodes.size());
        part.nodes.push_back(model.nodes[n]);
        nodes.push_back(n);
    }
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        if (!keepLink[l]) continue;
        newLink[l] = static_cast<std::uint32_t>(part.links.size());
        NetLink_t link = model.links[l];
        for (std::uint32_t& n : link.nodes) n = newNode[n];
        part.links.push_back(std::move(link));
        links.push_back(l);
    }
    for (NetRestriction_t restriction : restrictions ? model.restrictions : std::vector<NetRestriction_t>{}) {
        // A restriction survives only whole; one whose turn crosses a cut between two maps is
        // dropped from both.
        bool const inside = keepNode[restriction.at] &&
                            std::all_of(restriction.nodes.begin(), restriction.nodes.end(),
                                        [&](std::uint32_t n) { return keepNode[n]; }) &&
                            std::all_of(restriction.links.begin(), restriction.links.end(),
                                        [&](std::uint32_t l) { return keepLink[l]; });
        if (!inside) continue;
        restriction.at = newNode[restriction.at];
        for (std::uint32_t& n : restriction.nodes) n = newNode[n];
        for (std::uint32_t& l : restriction.links) l = newLink[l];
        part.restrictions.push_back(std::move(restriction));
    }
    return part;
}

}  // namespace

// Cuts the grid into vertical strips, numbered from the west, that share the nodes on their common
// column. It expects columns cGeneratedStep apart, as Generator_t lays them, and maps above 0.
NetworkFamily_t SplitNetwork(NetworkModel_t const& model, std::uint32_t maps) {
    std::int32_t west = model.nodes[0].at.lon;
    for (NetNode_t const& node : model.nodes) west = std::min(west, node.at.lon);
    auto const column = [&](std::uint32_t n) {
        // Half a step is added to round to the nearest column. The jitter is at most an eighth of
        // a step for this node and for the westernmost one, so the distance is off by a quarter
        // step at most.
        return static_cast<std::uint32_t>((std::int64_t{model.nodes[n].at.lon} - west + cGeneratedStep / 2) /
                                          cGeneratedStep);
    };
    std::uint32_t columns = 0;
    for (std::uint32_t n = 0; n < model.nodes.size(); ++n) columns = std::max(columns, column(n) + 1);
    // Steps, not nodes, are shared out, rounded up twice: 21 columns in 2 maps are 20 steps, 10
    // each, then 12 as the next multiple of 4. The first map spans columns 0 to 12, the second
    // gets the remaining 8 steps.
    std::uint32_t width = (columns - 1 + maps - 1) / maps;
    width = (width + cMajorSteps - 1) / cMajorSteps * cMajorSteps;  // Cuts at the ends of major roads' links.
    NetworkFamily_t family;
    for (std::uint32_t k = 0; k < maps; ++k) {
        std::uint32_t const first = k * width, last = (k + 1) * width;
        std::vector<bool> keepNode(model.nodes.size()), keepLink(model.links.size());
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) keepNode[n] = column(n) >= first && column(n) <= last;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            std::vector<std::uint32_t> const& nodes = model.links[l].nodes;
            bool inside = true, alongCut = true;
            for (std::uint32_t n : nodes) inside = inside && keepNode[n], alongCut = alongCut && column(n) == first;
            // A link lying along a cut is inside both maps; the eastern one gives it up, so it is
            // written once.
            keepLink[l] = inside && !(alongCut && k > 0);
        }
        family.nodes.emplace_back();
        family.links.emplace_back();
        NetworkModel_t part = Part(model, keepNode, keepLink, true, family.nodes.back(), family.links.back());
        for (std::uint32_t i = 0; i < part.nodes.size(); ++i) {
            std::uint32_t const c = column(family.nodes.back()[i]);
            if ((c == first && k > 0) || (c == last && k + 1 < maps)) {
                NetNode_t& node = part.nodes[i];
                // Bit 3 marks a node on a cut; the outer edges of the network stay unmarked.
                node.classBits |= 8;
                // The mask leaves out the bit just set, so the node's own level is compared.
                node.edgeTable = (node.classBits & 7) >= model.edgeLevel ? 2 : 1;
            }
        }
        family.models.push_back(std::move(part));
    }
    return family;
}

// Keeps the links of level 2 and up, which in a generated network are the lines at multiples of
// 12, with all their nodes. Restrictions are left out. The family holds a single model, whose
// index lists lead back to the full network.
NetworkFamily_t BasemapOf(NetworkModel_t const& model) {
    std::vector<bool> keepNode(model.nodes.size()), keepLink(model.links.size());
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        keepLink[l] = model.links[l].level >= 2;
        if (keepLink[l]) {
            for (std::uint32_t n : model.links[l].nodes) keepNode[n] = true;
        }
    }
    NetworkFamily_t basemap;
    basemap.nodes.emplace_back();
    basemap.links.emplace_back();
    basemap.models.push_back(Part(model, keepNode, keepLink, false, basemap.nodes[0], basemap.links[0]));
    return basemap;
}

}  // namespace test
