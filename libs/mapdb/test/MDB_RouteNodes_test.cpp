/*
 * Writes small road networks, or bytes spelled out by hand, into NOD and NET subfiles and checks
 * that the routing-node readers give back what the model or the literal says. A NetworkModel_t
 * goes through a writer in format 1 or 2, a view or a whole map is opened on the bytes, and the
 * results are compared with values worked out from the model on a path of their own. The layout
 * that the writer returns ties model indexes to node ids, block ids and link offsets, so it has to
 * come from the same write as the bytes. RouteArea_t adds the route side: block and link caches,
 * the map table and the list of views that close by themselves. The later cases read the same data
 * along two paths, or read damaged bytes and ask little more than that the calls return.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_NetWriter.h"
#include "Test_NetworkGenerator.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"
#include "core/MDB_Open.h"
#include "roads/MDB_Adjacency.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using test::Bytes_t;
using test::NetworkModel_t;
using test::operator+;

using test::NetworkFiles_t;
using test::NetworkMap_t;
using test::NodView_t;
using test::OpenedFiles_t;

// What the model says of one adjacency, for comparing with the reader.
struct Expected_t {
    std::uint32_t neighbour;  // Model node.
    bool forward;
    std::uint8_t level;
    std::uint32_t link;
    double distance;
    std::uint8_t bearing;
    // Orders by link, then direction, then neighbour, which sets apart the two records that one
    // link and direction can give at a node: the next node and the link's end. Distance, level and
    // bearing stay out of the key, so a wrong one fails its own expectation instead of shifting
    // the pairing of the two lists.
    bool operator<(Expected_t const& other) const {
        return std::tie(link, forward, neighbour) < std::tie(other.link, other.forward, other.neighbour);
    }
};

// From each node along each link: the next node, and on to the link's end when that is further.
std::vector<Expected_t> ExpectedAt(NetworkModel_t const& model, std::uint32_t node) {
    // A link of three nodes gives six records in all: two from each end, to the middle and on to
    // the far end, and one each way from the middle. A link of two nodes gives two, since its next
    // node is its end already.
    std::vector<Expected_t> out;
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        test::NetLink_t const& link = model.links[l];
        // Takes the first place at which the node stands in the link, so a link that met the node
        // twice would be followed from its first visit alone.
        auto const at = std::find(link.nodes.begin(), link.nodes.end(), node);
        if (at == link.nodes.end()) continue;
        std::vector<test::Point_t> const points = link.Points(model.nodes);
        // Turns a node's place in the link into its place among the drawn points, where shape
        // points stand between the nodes. The match is by position, so two nodes of one link must
        // not share a position, nor may a shape point lie exactly on a node that comes after it.
        auto const pointOf = [&](std::size_t k) {
            return static_cast<std::size_t>(std::find(points.begin(), points.end(), model.nodes[link.nodes[k]].at) -
                                            points.begin());
        };
        std::size_t const k = static_cast<std::size_t>(at - link.nodes.begin());
        for (int dir : {1, -1}) {
            std::size_t const last = dir > 0 ? link.nodes.size() - 1 : 0;
            // Nothing lies backward from the link's first node or forward from its last. The skip
            // also keeps k + dir a valid place: a dir of -1 is turned into a huge unsigned number
            // and the sum wraps round to k - 1, which exists as long as k is not 0.
            if (k == last) continue;
            std::vector<std::size_t> targets{k + dir};
            // Without this test a step that lands on the link's end would be listed twice, once as
            // the next node and once as the end.
            if (k + dir != last) targets.push_back(last);
            for (std::size_t t : targets) {
                std::size_t const from = pointOf(k), to = pointOf(t);
                double distance = 0;
                // Adds up the stretches in ascending order whichever way the link is followed, so
                // that both directions give the same sum. With from at 4 and to at 1 it takes the
                // stretches 1-2, 2-3 and 3-4.
                for (std::size_t p = std::min(from, to); p < std::max(from, to); ++p) {
                    distance += test::FlatUnits(points[p], points[p + 1]);
                }
                std::uint8_t const nodeLevel = model.nodes[link.nodes[t]].classBits & 7;
                // A record to the link's end has the link's own level. One to a node on the way is
                // held down by that node's level, the low three class bits: a link of level 4
                // through a node of level 2 gives 2 to that node and 4 to the end.
                auto const level = static_cast<std::uint8_t>(t == last ? link.level : std::min(link.level, nodeLevel));
                // The bearing is that of the first stretch, towards the nearest drawn point, which
                // may be a shape point, and not the straight direction to the neighbour. The index
                // stays inside the points because k is not the last node in this direction.
                std::size_t const next = dir > 0 ? from + 1 : from - 1;
                out.push_back(
                    {link.nodes[t], dir > 0, level, l, distance, test::BearingOf(points[from], points[next])});
            }
        }
    }
    // The records were found link by link with the next node ahead of the end; sorting puts them
    // into the order in which the caller sorts the reader's records.
    std::sort(out.begin(), out.end());
    return out;
}

// Searches the layout's ids, which stand in model order. An id that the writer did not hand out
// gives 0xFFFFFFFF, which is no model index, so a stray neighbour fails the comparison instead of
// passing for some node.
std::uint32_t ModelNode(test::NodLayout_t const& layout, std::uint32_t id) {
    auto const at = std::find(layout.nodeIds.begin(), layout.nodeIds.end(), id);
    return at == layout.nodeIds.end() ? 0xFFFFFFFF : static_cast<std::uint32_t>(at - layout.nodeIds.begin());
}

struct Read_t {
    std::vector<MDB_adj_node_info_type> list;
    int status;
};

// Offers room for 30 records and then cuts the list to the count that the reader reports, so
// entries it did not fill do not reach the caller. The status is handed on unchecked, for the
// caller to judge. allLevels is 1 unless told otherwise, as ExpectedAt leaves no level out.
Read_t ReadList(MDB_rte_nod_wa_type* view, std::uint32_t nodeId, std::uint8_t allLevels = 1) {
    Read_t read;
    read.list.resize(30);
    std::uint8_t count = 0;
    read.status = MDB_get_node_adj_list(view, nodeId, read.list.data(), 30, &count, nullptr, nullptr, allLevels);
    read.list.resize(count);
    return read;
}

TEST(RoutingNodes, OneModelInBothFormatsGivesItsNodesAndAdjacencies) {
    NetworkModel_t const model = test::SmallNetwork();
    // The rows vary what the writer may choose while the model stays the same, so one set of
    // expected records serves them all; the distance shift alone changes a tolerance. Blocks of 2
    // nodes send more neighbours into other blocks than blocks of 12 do.
    struct {
        int format;
        test::NodCoding_t coding;
        std::uint32_t nodesPerBlock;
        std::uint8_t blockShift, nodeShift, distanceShift, extraData;
        bool externalAcrossBlocks;
    } const cases[] = {
        {1, test::NodCoding_t::relative, 3, 0, 0, 0, 0, true},
        {1, test::NodCoding_t::relative, 12, 2, 1, 2, 3, false},
        {1, test::NodCoding_t::relative, 2, 4, 0, 0, 1, true},
        {2, test::NodCoding_t::relative, 3, 0, 0, 0, 0, true},
        {2, test::NodCoding_t::absolute, 4, 1, 1, 1, 2, true},
        {2, test::NodCoding_t::alternating, 12, 0, 0, 0, 3, true},
        {2, test::NodCoding_t::alternating, 2, 3, 2, 2, 0, true},
    };
    int checked = 0;
    for (auto const& c : cases) {
        int const format = c.format;
        test::NodOptions_t options;
        options.format = format;
        options.coding = c.coding;
        options.nodesPerBlock = c.nodesPerBlock;
        options.blockShift = c.blockShift;
        options.nodeShift = c.nodeShift;
        options.distanceShift = c.distanceShift;
        options.extraData = c.extraData;
        options.externalAcrossBlocks = c.externalAcrossBlocks;
        test::WrittenNod_t const written = test::WriteNod(model, options);
        NodView_t nod(written.bytes);
        ASSERT_EQ(nod.status, 0);
        // Distances are stored in steps of this many units, so a read one may differ from the
        // exact sum by up to one step. A shift of 2 gives 1 << 10, or 1024 units; no shift gives
        // 256.
        double const unit = 1u << (8 + c.distanceShift);  // S
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            // A foreign node belongs to another map, so this view has no record to read for it. It
            // still turns up as a neighbour in the lists of the nodes that its links lead from.
            if (model.nodes[n].foreign) continue;
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " node " << n);
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            node.node_id = written.layout.nodeIds[n];
            ASSERT_EQ(MDB_get_node_info(&nod.view, &block, &node), 0);
            EXPECT_EQ(node.posn.lat, model.nodes[n].at.lat);
            EXPECT_EQ(node.posn.lon, model.nodes[n].at.lon);
            EXPECT_EQ(node.blk_id, written.layout.blockIds[n]);
            Read_t const read = ReadList(&nod.view, node.node_id);
            ASSERT_EQ(read.status, 0);
            std::vector<Expected_t> const expected = ExpectedAt(model, n);
            ASSERT_EQ(read.list.size(), expected.size());
            std::vector<Expected_t> got;
            for (MDB_adj_node_info_type const& a : read.list) {
                // An offset that is not among the written ones gives the number of offsets, one
                // past the last valid index, and so fails the comparison with e.link further down.
                std::uint32_t const link = static_cast<std::uint32_t>(
                    std::find(written.linkOffsets.begin(), written.linkOffsets.end(), a.adj_lnk_ofs) -
                    written.linkOffsets.begin());
                got.push_back({ModelNode(written.layout, a.adj_node), (a.adj_flags & MDB_ADJ_FORWARD) != 0,
                               static_cast<std::uint8_t>((a.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7), link,
                               static_cast<double>(a.adj_dist), a.adj_bearing});
            }
            // Sorts places instead of records, so that got and read.list stay side by side:
            // order[i] leads to the converted record and to the raw one it came from, whose flags
            // are compared too. The order in which the reader lists its records is thereby left
            // open.
            std::vector<std::size_t> order(read.list.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return got[a] < got[b]; });
            for (std::size_t i = 0; i < expected.size(); ++i) {
                Expected_t const& e = expected[i];
                Expected_t const& g = got[order[i]];
                MDB_adj_node_info_type const& a = read.list[order[i]];
                test::NetLink_t const& link = model.links[e.link];
                SCOPED_TRACE(testing::Message() << "link " << e.link << " to " << e.neighbour);
                EXPECT_EQ(g.link, e.link);
                EXPECT_EQ(g.neighbour, e.neighbour);
                EXPECT_EQ(g.forward, e.forward);
                EXPECT_EQ(g.level, e.level);
                EXPECT_NEAR(g.distance, e.distance, unit);
                // Metres are the distance times 40076594, the metres of a full circle of 2^32
                // units, with half of 2^32 added so that the shift rounds to the nearest. 25600
                // units come to 238.9 and give 239. The product needs 64 bits: for 25600 it is
                // already beyond 2^32.
                EXPECT_EQ(a.adj_dist_m,
                          static_cast<std::uint32_t>((std::uint64_t{a.adj_dist} * 40076594 + (1ull << 31)) >> 32));
                EXPECT_EQ(g.bearing, e.bearing);
                // The one-way mark is seen from the node: the same link is marked along in its
                // forward records and against in its backward ones. The two marks fill the low two
                // bits, so the comparison also shows that a two-way link has neither.
                std::uint32_t const oneWay = link.oneWay ? (e.forward ? std::uint32_t{MDB_ADJ_ONEWAY_ALONG}
                                                                      : std::uint32_t{MDB_ADJ_ONEWAY_AGAINST})
                                                         : 0u;
                EXPECT_EQ(a.adj_flags & 3u, oneWay);
                EXPECT_EQ((a.adj_flags & MDB_ADJ_ROUNDABOUT) != 0, link.roundabout);
                EXPECT_EQ((a.adj_flags & MDB_ADJ_UNPAVED) != 0, link.unpaved);
                EXPECT_EQ((a.adj_class & 0x80u) != 0, link.ferry);
                EXPECT_EQ((a.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7u, link.speedClass);
                EXPECT_EQ((a.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7u, link.roadClass);
                EXPECT_EQ((a.adj_flags >> MDB_ADJ_VALUE_SHIFT) & 0x3FFu, link.access);
                EXPECT_EQ((a.adj_flags & MDB_ADJ_ATTR7) != 0, link.attribute7 != 0);
                ++checked;
            }
        }
    }
    // Fails if a loop ran over nothing, which the expectations inside would not notice. 27 is the
    // number of records that SmallNetwork's own nodes have together, and 7 the number of rows;
    // changing the network or the rows changes the product.
    EXPECT_EQ(checked, 7 * 27);  // every record of every case
}

}  // namespace

namespace {

// A NOD subfile of 127 bytes of header and the given node section, format 1 or 2, with edge-node tables.
Bytes_t LiteralNod(int format, Bytes_t const& section, Bytes_t const& locations = {}, Bytes_t const& edges1 = {},
                   Bytes_t const& edges2 = {}, std::uint32_t netFlags = 0) {
    // The parts follow the header in the order node section, locations, first edge table, second
    // edge table. Each start is the sum of the sizes before it, so the offsets are right just as
    // long as the joining in the return statement keeps that order.
    test::SubfileHeader_t header("NOD", 127);
    std::uint32_t const at = 127;
    auto const size = static_cast<std::uint32_t>(section.size());
    std::uint32_t const locationsAt = at + size;
    std::uint32_t const edges1At = locationsAt + static_cast<std::uint32_t>(locations.size());
    std::uint32_t const edges2At = edges1At + static_cast<std::uint32_t>(edges1.size());
    header.Put(29, netFlags, 4).Put(35, 5, 2);
    if (format == 1) {
        header.Put(21, at, 4).Put(25, size, 4);
    } else {
        // Format 2 names its node section at bytes 103 and 107, where format 1 has it at 21 and
        // 25, and adds the offset and size of the location records at 113 and 117.
        header.Put(103, at, 4).Put(107, size, 4).Put(111, 2, 2).Put(113, locationsAt, 4);
        header.Put(117, static_cast<std::uint32_t>(locations.size()), 4).Put(121, 3, 2).Put(123, 2, 1);
    }
    // An edge record takes 9 bytes in format 1 and 10 in format 2, whose extra byte refines the
    // position. A table passed in must be a whole number of such records. For an empty table
    // neither offset nor size is put, and the reader then goes on as if there were no such table.
    std::uint16_t const edgeSize = format == 1 ? 9 : 10;
    if (!edges1.empty()) header.Put(49, edges1At, 4).Put(53, static_cast<std::uint32_t>(edges1.size()), 4);
    if (!edges2.empty()) header.Put(63, edges2At, 4).Put(67, static_cast<std::uint32_t>(edges2.size()), 4);
    header.Put(57, edgeSize, 2).Put(59, 2, 1);
    return header.Bytes() + section + locations + edges1 + edges2;
}

// Format 1: node 0 (delta bytes FF 0F 80, one adjacency record), then its block, one roundabout link.
Bytes_t Format1Node(Bytes_t const& record) {
    Bytes_t node = test::Hex("00 43 FF 0F 80") + record;
    // The first byte leads from the node to its block and is one less than the node's size: a
    // record of 6 bytes makes a node of 11, the byte becomes 10 and the block is expected at 11.
    // It is set after the record was added, since the size depends on it.
    node[0] = static_cast<std::uint8_t>(node.size() - 1);  // The block follows right behind.
    return node + test::Hex("04 10 00 00 20 00 00 01 00 23 01 40 2B 45 01");
}

// One node goes through five ways to store a distance while all else stays the same, so an
// expectation that does not name c holds for each row. A reader that took a wrong width would also
// misplace the bearing, which lies behind the distance, and so the bearing is checked with it.
TEST(RoutingNodeBytes, Format1BlockNodeAndEveryDistanceForm) {
    struct {
        char const* record;
        std::uint32_t raw;
        bool estimate;
        std::uint8_t angle, ratio;
    } const cases[] = {
        {"4A 80 05 00 10 40", 272, false, 0x40, 255},             // one byte, no estimate
        {"72 80 05 00 34 40 29", 564, true, 0x48, 144},           // one byte, a one-byte estimate
        {"7A 80 05 00 12 34 40 03 C0", 6674, true, 0xC0, 0x18},   // 15 bits, a two-byte estimate
        {"7A 80 05 00 85 34 40", 3333, false, 0x40, 255},         // 14 bits
        {"7A 80 05 00 C7 34 12 40 29", 298247, true, 0x48, 144},  // 22 bits
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.record);
        NodView_t nod(LiteralNod(1, Format1Node(test::Hex(c.record))));
        ASSERT_EQ(nod.status, 0);
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = 0;
        ASSERT_EQ(MDB_get_node_info(&nod.view, &block, &node), 0);
        // The stored offsets are -1 step of 256 in longitude and -2048 steps in latitude from the
        // block's base. The base has the link count in its low byte, 0x1001, and that byte must
        // not reach the position: 0x0F00 is right, 0x0F01 would be wrong.
        EXPECT_EQ(node.posn.lon, 0x1000 - 256);
        EXPECT_EQ(node.posn.lat, 0x2000 - 2048 * 256);
        EXPECT_EQ(node.node_flags, 0x03);
        EXPECT_EQ(node.rec_len, 5);
        EXPECT_EQ(block.blk_id, 5u + static_cast<std::uint32_t>(test::Hex(c.record).size()));
        EXPECT_EQ(block.lon_base, 0x1001);  // the first link count in the low byte
        EXPECT_EQ(block.lat_base, 0x2000);
        EXPECT_EQ(block.lnk_cnt, 1);
        EXPECT_EQ(block.dr_len, 0u);
        MDB_adj_node_info_type adjacency;
        std::uint8_t count = 0;
        ASSERT_EQ(MDB_get_node_adj_list(&nod.view, 0, &adjacency, 1, &count, nullptr, nullptr, 0), 0);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(adjacency.adj_node, 5u);
        EXPECT_EQ(adjacency.adj_lnk_ofs, 0x123u);
        // Stored distances count steps of 256 units, so the 272 of the first row comes out as
        // 69632.
        EXPECT_EQ(adjacency.adj_dist, c.raw * 256);
        EXPECT_EQ(adjacency.adj_bearing, 0x40);
        // In the rows without an estimate the angle repeats the bearing, 0x40, and the ratio is
        // 255. A caller can therefore read both fields in either case and ask MDB_ADJ_ESTIMATE
        // whether they say more than the bearing does.
        EXPECT_EQ(adjacency.adj_est_angle, c.angle);
        EXPECT_EQ(adjacency.adj_est_ratio, c.ratio);
        std::uint32_t const flags = MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_FORWARD | MDB_ADJ_ROUNDABOUT | 2u << 11 | 3u << 14 |
                                    0x145u << 17 | 2u << 28 | (c.estimate ? MDB_ADJ_ESTIMATE : 0u);
        EXPECT_EQ(adjacency.adj_flags, flags);
        EXPECT_EQ(adjacency.adj_class, 7);
    }
}

// Format 2: node 0 (absolute coding, external neighbours) with two records, node 1 (relative coding) with one, then
// their block at 26: a relative and an absolute link entry of 30 bits, one external id, two type runs, one value.
Bytes_t Format2Section() {
    // The places are used as ids elsewhere: node 0 fills bytes 0 to 16, one byte of padding
    // follows, node 1 starts at 18 and the block at 26, which is the 1A of the location record. A
    // byte added ahead of the block moves them all, and the expectations with them.
    return test::Hex("60 01 F0 FF  43 00 40 91 03 A4 06 00 C7 12 14 50 00  00  00 10 00 00  C2 00 70 03") +
           test::Hex("90 3A  00 10 00 00  00 20 00 00  00 01 00 00  1E 00  02 01 02 01") +
           test::Hex("2B 3B D2 5B 01 58 11 09  77 07 00  06 00 0C 01  55 01  05");
}

TEST(RoutingNodeBytes, Format2BlockEntriesAndBothCodings) {
    NodView_t nod(LiteralNod(2, Format2Section(), test::Hex("1A 00 00")));
    ASSERT_EQ(nod.status, 0);
    MDB_rte_node_block_type block;
    // The id is an input here: it tells the reader at which byte of the section the block starts.
    block.blk_id = 26;
    ASSERT_EQ(mdb_get_node_block_header_frmt2(&nod.view.nod, &block), 0);
    EXPECT_EQ(block.blk_flags, 0x3A90);
    EXPECT_EQ(block.lon_base, 0x1000);
    EXPECT_EQ(block.lat_base, 0x2000);
    EXPECT_EQ(block.lnk_base, 0x100u);
    EXPECT_EQ(block.lnk_bits, 30);
    EXPECT_EQ(std::tie(block.lnk_cnt, block.ext_cnt, block.type_cnt, block.val_cnt, block.opt_mask),
              std::make_tuple(2, 1, 2, 1, 5));
    MDB_rte_blk_lctn_type location;
    // Record 0 has no predecessor, so its range starts at 0. Its end, 26, is also the block's id,
    // because the nodes of a block lie ahead of the block itself.
    ASSERT_EQ(mdb_get_blk_lctn_type_frmt2(&nod.view.nod, &location, 0), 0);
    EXPECT_EQ(std::tie(location.lctn_start, location.lctn_end, location.blk_id), std::make_tuple(0u, 26u, 26));
    // The link entries, whole.
    struct {
        std::uint8_t index;
        std::uint32_t offset, attributes, node;
        std::uint16_t value;
        std::int16_t type;
    } const links[] = {{0, 0x123, 0xB152B, 0, 0x155, 6}, {1, 0x456, 0x4205, 0xFFFF, 0, 12}};
    for (auto const& l : links) {
        mdb_rte_link_info_frmt2_type info;
        info.lnk_ndx = l.index;
        // Set beforehand to show whether the reader writes the field: the relative entry puts 0
        // here, while the absolute one leaves 0xFFFF standing. A caller has to preset it in the
        // same way to tell the two apart.
        info.lnk_node = 0xFFFF;
        ASSERT_EQ(mdb_get_link_info_frmt2(&nod.view.nod, &block, &info, 1, 1), 0);
        EXPECT_EQ(info.lnk_ofs, l.offset);
        EXPECT_EQ(info.lnk_attr, l.attributes);
        EXPECT_EQ(info.lnk_node, l.node);  // an absolute entry leaves it
        EXPECT_EQ(info.lnk_val, l.value);
        MDB_rte_link_type_frmt2_type type;
        // Each of the two type runs covers one link, so the run found for link 0 ends at 1 and
        // that for link 1 at 2: the end is the first link that no longer belongs to the run.
        ASSERT_EQ(mdb_find_link_type_frmt2(&nod.view.nod, &block, l.index, &type), 0);
        EXPECT_EQ(type.lnk_type, l.type);
        EXPECT_EQ(type.end_lnk, l.index + 1);
    }
    // Both from one read of the table, as each alone; nothing from beyond the last.
    std::array<mdb_rte_link_info_frmt2_type, 4> both;
    std::uint32_t decoded = 0;
    // The array has room for four links but the block holds two. The count has to stop at the
    // block's end and not at the room, so the last two entries are left out of the comparison.
    ASSERT_EQ(mdb_get_links_frmt2(&nod.view.nod, &block, 0, both.data(), 4, &decoded), 0);
    ASSERT_EQ(decoded, 2u);
    for (auto const& l : links) {
        EXPECT_EQ(both[l.index].lnk_ofs, l.offset);
        EXPECT_EQ(both[l.index].lnk_attr, l.attributes);
        EXPECT_EQ(both[l.index].lnk_val, l.value);
    }
    // Starting at 2, just past the last link, is an error with a count of 0, and not a success
    // that happens to yield nothing.
    EXPECT_EQ(mdb_get_links_frmt2(&nod.view.nod, &block, 2, both.data(), 4, &decoded), 1);
    EXPECT_EQ(decoded, 0u);
    std::uint32_t external = 0;
    ASSERT_EQ(mdb_get_extern_node_id_frmt2(&nod.view.nod, &block, 0, &external), 0);
    EXPECT_EQ(external, 0x777u);
    // Past the block's last external id the call answers 1 and overwrites the output with
    // 0xFFFFFFFF, so the 0x777 left by the call before cannot be taken for an answer.
    EXPECT_EQ(mdb_get_extern_node_id_frmt2(&nod.view.nod, &block, 1, &external), 1);
    EXPECT_EQ(external, 0xFFFFFFFFu);

    // Node 0, absolute coding: to the external neighbour along link 0, then against link 1 to node 5.
    MDB_adj_node_info_type list[2];
    std::uint8_t count = 0;
    std::uint32_t end = 0;
    ASSERT_EQ(MDB_get_node_adj_list(&nod.view, 0, list, 2, &count, &end, nullptr, 1), 0);
    ASSERT_EQ(count, 2);
    // The end is counted in the whole subfile: 127 bytes of header and then the 17 bytes that node
    // 0 takes with its two records.
    EXPECT_EQ(end, 127u + 17);
    EXPECT_EQ(list[0].adj_node, 0x777u);
    EXPECT_EQ(list[0].adj_dist, 100u << 8);
    EXPECT_EQ(list[0].adj_dist_m, 239u);
    EXPECT_EQ(list[0].adj_bearing, 0x40);
    EXPECT_EQ(list[0].adj_rec_flags, 1);  // shape points follow
    EXPECT_EQ(list[0].adj_flags,
              MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_FORWARD | 3u << 11 | 3u << 14 | 0x155u << 17 | 2u << 28);
    EXPECT_EQ(list[0].adj_class, 0x15);
    EXPECT_EQ(std::tie(list[0].adj_est_angle, list[0].adj_est_ratio), std::make_tuple(0x40, 255));
    EXPECT_EQ(list[1].adj_node, 5u);
    EXPECT_EQ(list[1].adj_lnk_ofs, 0x456u);
    EXPECT_EQ(list[1].adj_dist, 300u << 8);
    EXPECT_EQ(list[1].adj_dist_m, 717u);
    EXPECT_EQ(list[1].adj_bearing, 0xC0);
    EXPECT_EQ(list[1].adj_rec_flags, 2);  // a relative neighbour
    EXPECT_EQ(list[1].adj_flags, MDB_ADJ_ROUNDABOUT | 1u << 11 | 5u << 14 | MDB_ADJ_ESTIMATE);
    EXPECT_EQ(list[1].adj_class, 0x42);
    EXPECT_EQ(std::tie(list[1].adj_est_angle, list[1].adj_est_ratio), std::make_tuple(0x40, 144));

    // Node 1, relative coding: bearing and distance come from the two positions.
    MDB_rte_node_info_type node;
    node.node_id = 18;
    ASSERT_EQ(MDB_get_node_info(&nod.view, &block, &node), 0);
    EXPECT_EQ(std::tie(node.posn.lat, node.posn.lon), std::make_tuple(0x2000, 0x2000));
    ASSERT_EQ(MDB_get_node_adj_list(&nod.view, 18, list, 2, &count, nullptr, nullptr, 1), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].adj_node, 0u);
    // Node 0 lies 3840 units west and 256 south of node 1. That is 3.8 degrees short of due west
    // at 270, or 266.2 degrees, which is 189.3 of 256 and gives 189. The distance is the root of
    // 3840 squared plus 256 squared, 3849, and the nearest multiple of 256 is 3840.
    EXPECT_EQ(list[0].adj_bearing, 189);  // west, a little south
    EXPECT_EQ(list[0].adj_dist, 3840u);   // 3849 rounded to 256
    EXPECT_EQ(list[0].adj_dist_m, 36u);
    EXPECT_EQ(list[0].adj_rec_flags, 2);
    EXPECT_EQ(list[0].adj_flags,
              MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_FORWARD | 2u << 11 | 3u << 14 | 0x155u << 17 | 2u << 28);
}

// Each row starts a section with a single node, whose first byte picks the widths of the two
// offsets. The expected length shows how many bytes the record took, so a wrong width fails there
// even where the position happens to agree. The code in the last row is refused with status 1.
TEST(RoutingNodeBytes, NodeRecordsOfEveryWidthCode) {
    struct {
        char const* record;
        std::uint32_t netFlags;
        int status;
        std::int32_t lon, lat;
        std::uint8_t length;
    } const cases[] = {
        {"00 01 F0 FF", 0, 0, 0x1000 + 256, 0x2000 - 256, 4},
        {"01 02 00 80", 0, 0, 0x1000 + 2 * 256, 0x2000 - 32768 * 256, 4},
        {"02 34 12 80", 0, 0, 0x1000 + 0x1234 * 256, 0x2000 - 128 * 256, 4},
        {"03 FF FF 01 00", 0, 0, 0x1000 - 256, 0x2000 + 256, 5},
        {"04 00 F8 FF 7F", 0, 0, 0x1000 - 2048 * 256, 0x2000 + 0x7FFFF * 256, 5},
        {"05 03 00 E0 FF", 0, 0, 0x1000 + 3 * 256, 0x2000 - 2 * 256, 5},
        {"0E FF FF 0F 01 00 A5", 0, 0, (0x1000 - 256) | 0x50, (0x2000 + 16 * 256) | 0xA0, 7},  // fractions
        {"0E FF FF 0F 01 00 A5", 4u << 10, 0, 0x1000 - 16, 0x2000 + 16 * 16, 6},               // P 28: none
        {"07 00 00 00 00 00 00", 0, 1, 0, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.record);
        Bytes_t section = test::Hex(c.record);
        // The records take 4 to 7 bytes. Padding them to 8 puts the block at the same place in
        // each row, the place that the location record below names with its 8.
        section.resize(8, 0);
        section = section + test::Hex("00 00  00 10 00 00  00 20 00 00  00 00 00 00  08 00  00 00 01");
        // The flags change how the same bytes are read. Without them a step is 256 units and a
        // last byte adds the fractions, 7 bytes in all. With those of the row marked P 28 a step
        // is 2^(32 - 28), or 16 units, and the record ends after 6 bytes without fractions.
        NodView_t nod(LiteralNod(2, section, test::Hex("08 00 00"), {}, {}, c.netFlags));
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = 0;
        ASSERT_EQ(MDB_get_node_info(&nod.view, &block, &node), c.status);
        // A refused record gives no position, so the fields hold nothing to compare.
        if (c.status != 0) continue;
        EXPECT_EQ(node.posn.lon, c.lon);
        EXPECT_EQ(node.posn.lat, c.lat);
        EXPECT_EQ(node.rec_len, c.length);
    }
}

TEST(RoutingNodeBytes, EdgeNodesInBothFormats) {
    // Format 1: the first table's latitude has bit 23 set, which is not part of it. Level 2 uses the second table.
    NodView_t one(LiteralNod(1, Format1Node(test::Hex("4A 80 05 00 10 40")), {},
                             test::Hex("10 00 00 20 00 80 05 00 00"), test::Hex("10 00 00 30 00 00 09 00 00")));
    // Format 2: one more byte refines each coordinate by 4 bits.
    NodView_t two(LiteralNod(2, Format2Section(), test::Hex("1A 00 00"), test::Hex("10 00 00 20 00 00 06 00 00 3A")));
    struct {
        MDB_rte_nod_wa_type* view;
        std::int32_t lat, lon;
        std::uint8_t level;
        int status;
        std::uint32_t node;
    } const cases[] = {
        {&one.view, 0x2000, 0x1000, 0, 0, 5}, {&one.view, 0x2000, 0x1000, 2, 3, 0xFFFFFFFF},
        {&one.view, 0x3000, 0x1000, 2, 0, 9}, {&one.view, 0x3000, 0x1000, 1, 3, 0xFFFFFFFF},
        {&two.view, 0x2030, 0x10A0, 0, 0, 6}, {&two.view, 0x2000, 0x1000, 0, 3, 0xFFFFFFFF},
        {&two.view, 0x2030, 0x10A0, 5, 0, 6},  // no second table: the first serves every level
    };
    // In format 1, levels 0 and 1 ask the first table and level 2 the second, so the entry at
    // latitude 0x3000 is found at level 2 and missed at level 1. A miss in one table is not made
    // good from the other.
    for (auto const& c : cases) {
        scposn_type const position{c.lat, c.lon};
        // Starts as 0, so the 0xFFFFFFFF expected of a failed lookup must have been written by the
        // call itself. The match is exact: in format 2 the plain position 0x2000, 0x1000 does not
        // find the entry at 0x2030, 0x10A0.
        std::uint32_t node = 0;
        EXPECT_EQ(RTE_find_edge_node(c.view, &position, &node, c.level), c.status) << (&c - cases);
        EXPECT_EQ(node, c.node) << (&c - cases);
    }
}

}  // namespace

namespace {

// Lists the ids by slot, front first. The cache keeps its entries in order of use, so the list
// shows what is held and also which entry leaves next, namely the last one.
std::vector<std::uint32_t> HeaderIds(MDB_nod_caches_type const& caches) {
    std::vector<std::uint32_t> ids;
    for (MDB_rte_node_block_type const& e : caches.headers) ids.push_back(e.blk_id);
    return ids;
}

TEST(RoutingNodeCaches, MostRecentlyUsedFirstAndOnlyWhatWasRead) {
    test::NodOptions_t options;
    options.format = 2;
    // One node to a block gives each node a block of its own, so that reading nodes 0 to 4 touches
    // five different blocks with four slots to hold them.
    options.nodesPerBlock = 1;
    test::WrittenNod_t const written = test::WriteNod(test::SmallNetwork(), options);
    NodView_t nod(written.bytes);
    ASSERT_EQ(nod.status, 0);
    MDB_nod_wa_type* const wa = &nod.view.nod;
    std::vector<std::uint32_t> const& blocks = written.layout.blockIds;  // by model node
    auto const header = [&](std::uint32_t id) {
        MDB_rte_node_block_type block;
        block.blk_id = id;
        return mdb_get_node_block_header_cached_frmt2(wa, &block);
    };
    std::uint32_t const none = 0xFFFFFFFF;
    EXPECT_EQ(HeaderIds(wa->values.caches), (std::vector<std::uint32_t>{none, none, none, none}));
    // Five reads into four slots: block 0 went in first, so it is the one that block 4 pushes out.
    for (std::uint32_t n : {0u, 1u, 2u, 3u, 4u}) ASSERT_EQ(header(blocks[n]), 0);
    EXPECT_EQ(HeaderIds(wa->values.caches), (std::vector<std::uint32_t>{blocks[4], blocks[3], blocks[2], blocks[1]}));
    EXPECT_EQ(wa->values.caches.headers[0].lctn_ndx, none);  // read by block id, not by location record
    ASSERT_EQ(header(blocks[2]), 0);                         // a hit moves to the front
    EXPECT_EQ(HeaderIds(wa->values.caches), (std::vector<std::uint32_t>{blocks[2], blocks[4], blocks[3], blocks[1]}));
    EXPECT_EQ(header(0xFFFFFF), 1);  // beyond the section: no entry
    EXPECT_EQ(header(none), 1);      // nor the id that marks an empty slot
    EXPECT_EQ(HeaderIds(wa->values.caches), (std::vector<std::uint32_t>{blocks[2], blocks[4], blocks[3], blocks[1]}));
    // By location record: an entry read by block id never answers for an index.
    MDB_rte_node_block_type byIndex;
    // Block 0 left the cache above and comes back in by this call. Its entry now holds location
    // index 0, where the entries read by block id hold 0xFFFFFFFF.
    ASSERT_EQ(mdb_get_blk_from_ndx_frmt2(wa, 0, &byIndex), 0);
    EXPECT_EQ(byIndex.blk_id, blocks[0]);
    EXPECT_EQ(wa->values.caches.headers[0].lctn_ndx, 0u);
    EXPECT_EQ(mdb_get_blk_from_ndx_frmt2(wa, 99, &byIndex), 1);

    // Locations: each lookup enters its record; the fifth pushes out the oldest; a miss enters nothing.
    for (std::uint32_t n : {0u, 1u, 2u, 3u, 4u}) {
        MDB_rte_blk_lctn_type location;
        // The lookup takes a position in the node section while the layout holds node ids; the
        // shift turns one into the other.
        ASSERT_EQ(mdb_find_blk_lctn_type_frmt2(wa, written.layout.nodeIds[n] << options.nodeShift, &location), 0);
        EXPECT_EQ(location.blk_id, static_cast<std::int32_t>(blocks[n]));
    }
    EXPECT_EQ(wa->values.caches.locations[0].lctn_ndx, 4u);
    EXPECT_EQ(wa->values.caches.locations[3].lctn_ndx, 1u);
    MDB_rte_blk_lctn_type beyond;
    // A position beyond the last location is not an error: the status is 0 and a block id of -1
    // tells that nothing was found. A caller has to look at both before it uses the record.
    ASSERT_EQ(mdb_find_blk_lctn_type_frmt2(wa, 0xFFFFFF, &beyond), 0);
    EXPECT_EQ(beyond.blk_id, -1);
    EXPECT_EQ(wa->values.caches.locations[0].lctn_ndx, 4u);

    // Link types by block and index.
    MDB_rte_node_block_type block;
    block.blk_id = blocks[0];
    ASSERT_EQ(mdb_get_node_block_header_frmt2(wa, &block), 0);
    MDB_rte_link_type_frmt2_type type;
    ASSERT_EQ(mdb_find_link_type_frmt2(wa, &block, 0, &type), 0);
    EXPECT_EQ(wa->values.caches.types[0].blk_id, static_cast<std::int32_t>(blocks[0]));
    EXPECT_EQ(wa->values.caches.types[1].blk_id, -1);
    // Works on a copy so that the real block keeps its type count. The reset just below matters:
    // the entry made above for this block and link 0 is still in the type cache and could answer
    // without any search.
    MDB_rte_node_block_type empty = block;
    empty.type_cnt = 0;
    MDB_reset_nod_caches(&wa->values.caches);
    EXPECT_EQ(mdb_find_link_type_frmt2(wa, &empty, 0, &type), 1);  // no records: nothing to search
    EXPECT_EQ(wa->values.caches.types[0].blk_id, -1);

    // A cache left half rearranged is reset before use.
    wa->values.caches.headers_mark = 1;
    ASSERT_EQ(header(blocks[5]), 0);
    EXPECT_EQ(HeaderIds(wa->values.caches), (std::vector<std::uint32_t>{blocks[5], none, none, none}));
}

// Block locations by node position over location sections of 400 records whose ends ascend in runs of equal ends,
// steps of one and jumps of many stretches, with and without a shift: every position finds the lowest record whose
// end is not below it, as the records say, through a directory of at most one entry a record. Ends that do not ascend
// leave the part without a directory, and its lookups away from the disorder answer as before.
TEST(RoutingNodeCaches, BlockLocationsByPositionFromTheDirectory) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 400, .seed = 3});
    for (std::uint8_t const shift : {std::uint8_t{0}, std::uint8_t{2}}) {
        test::NodOptions_t options;
        options.format = 2;
        options.nodesPerBlock = 1;
        options.blockShift = shift;
        Bytes_t bytes = test::WriteNod(model, options).bytes;
        // Puts four bytes together, lowest first. Each is widened to 32 unsigned bits before its
        // shift, because a plain byte would become a signed int and the top one could run into the
        // sign bit.
        auto const u32 = [&](std::size_t offset) {
            return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
                   std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
        };
        // Offset and size of the location records, at the same header bytes that LiteralNod fills
        // for format 2.
        std::uint32_t const at = u32(113), size = u32(117);
        ASSERT_EQ(size % 3, 0u);
        std::uint32_t const count = size / 3;
        ASSERT_GE(count, 300u);
        std::vector<std::uint32_t> values;
        std::uint32_t value = 5;
        for (std::uint32_t i = 0; i < count; ++i) {
            // The steps repeat every seven records and climb by 754 in that span. The ends start
            // 5, 6, 9, 49, 749, 750, 759, 759: the eighth record ends where the seventh does, so
            // position 759 has to find the seventh, and the eighth holds no position at all.
            value += std::array<std::uint32_t, 7>{0, 1, 3, 40, 700, 1, 9}[i % 7];
            values.push_back(value);
        }
        auto const write = [&](Bytes_t* out) {
            for (std::uint32_t i = 0; i < count; ++i) {
                // Overwrites the ends in place, low byte first, and leaves the other bytes as the
                // writer made them. Three bytes are ample: even 400 records climb to no more than
                // about 43000.
                for (int k = 0; k < 3; ++k) (*out)[at + 3 * i + k] = static_cast<std::uint8_t>(values[i] >> (8 * k));
            }
        };
        // The record that holds a position, worked out from the values.
        auto const expected = [&](std::uint32_t position) {
            MDB_rte_blk_lctn_type e;
            for (std::uint32_t i = 0; i < count; ++i) {
                // Scans from the front, so the lowest record wins among equal ends. With shift 2
                // and position 21, the first end is 20 and too low, the second is 24: record 1,
                // from 20 to 24, with the unshifted 6 as its block id. The shift binds tighter
                // than the comparison.
                if (values[i] << shift >= position) {
                    e = {i ? values[i - 1] << shift : 0, values[i] << shift, i, static_cast<std::int32_t>(values[i])};
                    break;
                }
            }
            // When no end reaches the position this is still the default record, which stands for
            // a miss.
            return e;
        };
        auto const lookUp = [](MDB_nod_wa_type* wa, std::uint32_t position) {
            // Empties the recency caches first. Neighbouring positions mostly share a record, and
            // the one remembered from the position before would otherwise answer in place of the
            // directory.
            MDB_reset_nod_caches(&wa->values.caches);
            MDB_rte_blk_lctn_type location;
            EXPECT_EQ(mdb_find_blk_lctn_type_frmt2(wa, position, &location), 0);
            return location;
        };
        auto const same = [](MDB_rte_blk_lctn_type const& a, MDB_rte_blk_lctn_type const& b) {
            // Two misses count as equal whatever their other fields hold, since a range means
            // nothing without a block.
            return a.blk_id == b.blk_id && (a.blk_id < 0 || (a.lctn_start == b.lctn_start && a.lctn_end == b.lctn_end &&
                                                             a.lctn_ndx == b.lctn_ndx));
        };
        write(&bytes);
        {
            NodView_t nod(bytes);
            ASSERT_EQ(nod.status, 0);
            std::uint32_t const last = values.back() << shift;
            // Tries each position in turn, so each end is met exactly, one below and one above,
            // and goes three past the last end, where the lookup has to report no block.
            for (std::uint32_t position = 0; position <= last + 3; ++position) {
                MDB_rte_blk_lctn_type const found = lookUp(&nod.view.nod, position);
                ASSERT_TRUE(same(found, expected(position))) << "shift " << int{shift} << " position " << position;
            }
            EXPECT_TRUE(same(lookUp(&nod.view.nod, 0xFFFFFFFF), {}));
            std::size_t const entries = nod.view.nod.found_blocks->directory.size();
            EXPECT_GT(entries, 0u);
            EXPECT_LE(entries, count);
            EXPECT_TRUE(nod.view.nod.found_blocks->positions.empty());
        }
        // Exchanges two neighbours in the middle, so that a larger end now stands before a smaller
        // one and the ends no longer ascend throughout.
        std::swap(values[count / 2], values[count / 2 + 1]);
        write(&bytes);
        NodView_t nod(bytes);
        ASSERT_EQ(nod.status, 0);
        // After the exchange the smaller end sits in the later record, hence count / 2 + 1 for
        // low. The positions tried keep clear of the span from low to high, where a search that
        // relies on ascending ends need not agree with the plain scan in expected().
        std::uint32_t const low = values[count / 2 + 1] << shift, high = values[count / 2] << shift;
        for (std::uint32_t position : {0u, 1u, low / 2, low - 1, high + 1, high + 700, values.back() << shift}) {
            EXPECT_TRUE(same(lookUp(&nod.view.nod, position), expected(position)))
                << "shift " << int{shift} << " " << position;
        }
        EXPECT_TRUE(nod.view.nod.found_blocks->directory.empty());
    }
}

// A route work area over storage of its own, with the configuration's defaults.
struct RouteArea_t {
    explicit RouteArea_t(std::uint8_t blockCache = 2, std::uint8_t linkCache = 2) {
        MDB_init_route_config(&cfg);
        // The cache sizes are set after the defaults, which would overwrite them, and have to
        // match the vectors sized below: the route sees bare pointers and learns the number of
        // slots from the configuration.
        cfg.blk_cache_cnt = blockCache;
        cfg.lnk_cache_cnt = linkCache;
        route.cfg = &cfg;
        route.maps = maps.data();
        route.auto_close = autoClose.data();
        // The route keeps plain pointers into this object's own arrays and vectors. The vectors
        // therefore get their size before their address is taken, and the object has to stay where
        // it was built: a copy of it would still point into the first one's storage.
        blocks.resize(blockCache);
        links.resize(linkCache);
        route.blk_cache = blocks.data();
        route.lnk_cache = links.data();
        route.stats = &stats;
        buffer.resize(64 * 1024);
        route.buf_start = buffer.data();
        route.buf_len = static_cast<std::uint32_t>(buffer.size());
        route.buf_end = buffer.data() + buffer.size();
        // The heap spans the whole buffer in blocks of 64 bytes. RTE_add_map takes the room for
        // its view copies from it as well, so the heap's total count falls when a copy is made.
        mdb_create_blk_heap(&route.clist_heap, buffer.data(), route.buf_len, 64);
    }
    // Runs while the buffer still exists, since members go after the destructor's body. The
    // clean-up needs that, because view copies that RTE_add_map made live inside the buffer. No
    // map id is passed as one to keep.
    ~RouteArea_t() { RTE_cleanup_work_area(&route, nullptr, 0); }

    MDB_rte_cfg_type cfg;
    RTE_wa_type route;
    std::array<MDB_rte_nod_wa_type*, 48> maps{};
    std::array<std::uint16_t, 16> autoClose{};
    std::vector<MDB_rte_node_block_type> blocks;
    std::vector<rte_link_info_type> links;
    MDB_rte_stats_type stats;
    std::vector<unsigned char> buffer;
};

TEST(RouteNodeAccess, CachesCountHitsAndMisses) {
    test::WrittenNod_t const written = test::WriteNod(test::SmallNetwork(), {.format = 1, .nodesPerBlock = 2});
    NodView_t nod(written.bytes);
    RouteArea_t area;
    auto const info = [&](std::uint32_t n) {
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = written.layout.nodeIds[n];
        return RTE_get_node_info(&nod.view, &block, &node, &area.route);
    };
    ASSERT_EQ(info(0), 0);
    ASSERT_EQ(info(1), 0);  // the same block
    ASSERT_EQ(info(2), 0);
    ASSERT_EQ(info(4), 0);  // a third block pushes out the first
    ASSERT_EQ(info(0), 0);
    // Nodes 0 and 1 share a block, node 2 is in the second and node 4 in the third. With two slots
    // the reads go miss, hit, miss, miss, and the last read of node 0 misses again because its
    // block was pushed out: one hit and four misses.
    EXPECT_EQ(area.stats.blk_hits, 1u);
    EXPECT_EQ(area.stats.blk_misses, 4u);
    EXPECT_EQ(area.blocks[0].blk_id, written.layout.blockIds[0]);
    EXPECT_EQ(area.blocks[1].blk_id, written.layout.blockIds[4]);
    rte_link_info_type link;
    link.blk_id = written.layout.blockIds[0];
    link.lnk_ndx = 0;
    ASSERT_EQ(rte_get_link_info(&nod.view, &area.route, &link, nullptr), 0);
    // The same block and link index as the call before, so the first call counts as the miss and
    // this one as the hit.
    ASSERT_EQ(rte_get_link_info(&nod.view, &area.route, &link, nullptr), 0);
    EXPECT_EQ(area.stats.lnk_hits, 1u);
    EXPECT_EQ(area.stats.lnk_misses, 1u);
    link.lnk_ndx = 200;  // beyond L: fails and enters nothing
    EXPECT_EQ(rte_get_link_info(&nod.view, &area.route, &link, nullptr), 1);
    EXPECT_EQ(area.stats.lnk_misses, 1u);
}

TEST(RouteNodeAccess, MapTableAndAutoCloseList) {
    test::WrittenNod_t const written = test::WriteNod(test::SmallNetwork());
    test::MemoryMapsDatabase_t database;
    database.Add(L"A.NOD", written.bytes);
    database.Add(L"B.NOD", written.bytes);
    database.Add(L"C.NOD", written.bytes);
    MDB_user_hndl_type handle;
    handle.database = database;
    std::array<MDB_rte_nod_wa_type, 3> views;
    char const* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < views.size(); ++i) {
        ASSERT_EQ(MDB_open_nod_file(&views[i].nod, names[i], handle, nullptr, 0), 0);
        std::strcpy(views[i].values.map_name, names[i]);
        views[i].values.map_id = static_cast<std::uint32_t>(0x100 + i);
        views[i].values.open_flags = MDB_RTE_AUTO_CLOSE | MDB_RTE_OWN_FILES;
        views[i].user_hndl = handle;
    }
    RouteArea_t area;
    // Two such views may be open at once, one fewer than the three added below, so the third add
    // and each later use of a closed view has to close another.
    area.cfg.auto_close_max = 2;
    std::uint16_t index = 99;
    ASSERT_EQ(RTE_add_map(&area.route, &views[0], &index, 0), 0);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(RTE_add_map(&area.route, &views[0], &index, 1), 0);  // again: its first index, no copy
    EXPECT_EQ(index, 0);
    EXPECT_EQ(area.route.copy_cnt, 0);
    ASSERT_EQ(RTE_add_map(&area.route, &views[1], &index, 0), 0);
    EXPECT_TRUE(MDB_fopen_chk(views[0].nod.files[0]));
    ASSERT_EQ(RTE_add_map(&area.route, &views[2], &index, 0), 0);  // the list is full: A closes
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(MDB_fopen_chk(views[0].nod.files[0]) || MDB_fopen_chk(views[0].nod.files[1]));
    EXPECT_EQ(area.route.auto_close_cnt, 2);
    // The list holds map indexes, the most recently used first: C with 2, then B with 1. A, the
    // oldest, gave up its place and its files, but keeps index 0 in the map table.
    EXPECT_EQ(area.autoClose[0], 2);
    EXPECT_EQ(area.autoClose[1], 1);
    // Using A again reopens it, closing B.
    MDB_rte_nod_wa_type* const a = RTE_get_auto_close_map(&area.route, 0);
    ASSERT_EQ(a, &views[0]);
    EXPECT_TRUE(MDB_fopen_chk(views[0].nod.files[0]) && MDB_fopen_chk(views[0].nod.files[1]));
    EXPECT_FALSE(MDB_fopen_chk(views[1].nod.files[0]));
    // A is in front again and C, used after B, has kept its place, so the list is now 0 and 2.
    EXPECT_EQ(area.autoClose[0], 0);
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type node;
    node.node_id = written.layout.nodeIds[1];
    EXPECT_EQ(RTE_get_node_info(a, &block, &node, &area.route), 0);
    // C used while the list is full moves to the front without reopening anything.
    RTE_get_auto_close_map(&area.route, 2);
    EXPECT_EQ(area.autoClose[0], 2);
    EXPECT_EQ(area.autoClose[1], 0);
    // Three maps were added, so index 7 names none and gives a null pointer that a caller has to
    // expect.
    EXPECT_EQ(RTE_get_auto_close_map(&area.route, 7), nullptr);
    // A full table, or node ids that do not fit the key, are refused.
    area.cfg.max_maps = 3;
    MDB_rte_nod_wa_type fourth;
    fourth.values.map_id = 0x200;
    // The table already holds A, B and C, and adding A a second time took no further place, so the
    // limit of 3 is reached.
    EXPECT_EQ(RTE_add_map(&area.route, &fourth, &index, 0), 1);
    area.cfg.max_maps = 48;
    area.cfg.node_shift = 4;                                     // 16 node ids
    EXPECT_EQ(RTE_add_map(&area.route, &fourth, &index, 0), 0);  // no NOD data: nothing to fit
    MDB_rte_nod_wa_type fifth;
    // With C's NOD data in the view its node ids have to fit the 4 bits that the key now leaves
    // them. They do not, and the add is refused although the table has room.
    fifth.nod = views[2].nod;
    fifth.values.map_id = 0x300;
    EXPECT_EQ(RTE_add_map(&area.route, &fifth, &index, 0), 1);
    // The route keeps C: B and A close, C stays open.
    std::uint32_t const used[] = {0x102};
    RTE_cleanup_work_area(&area.route, used, 1);
    EXPECT_FALSE(MDB_fopen_chk(views[0].nod.files[0]));
    EXPECT_TRUE(MDB_fopen_chk(views[2].nod.files[0]));
    EXPECT_EQ(views[0].values.open_flags, 0);
    for (MDB_rte_nod_wa_type& view : views) MDB_close_rte_nod_work_area(&view);
    fifth.nod.files = {};
}

TEST(RouteNodeAccess, ViewsByMapIdReopenAutoCloseViewsWhenAsked) {
    test::WrittenNod_t const written = test::WriteNod(test::SmallNetwork());
    test::MemoryMapsDatabase_t database;
    database.Add(L"A.NOD", written.bytes);
    database.Add(L"B.NOD", written.bytes);
    MDB_user_hndl_type handle;
    handle.database = database;
    std::array<MDB_rte_nod_wa_type, 2> views;
    char const* names[] = {"A", "B"};
    for (std::size_t i = 0; i < views.size(); ++i) {
        ASSERT_EQ(MDB_open_nod_file(&views[i].nod, names[i], handle, nullptr, 0), 0);
        std::strcpy(views[i].values.map_name, names[i]);
        views[i].values.map_id = static_cast<std::uint32_t>(0x700 + i);
        views[i].user_hndl = handle;
    }
    // B alone may be closed and reopened by the route. A has no such flag, so the lookups by its
    // id just return it.
    views[1].values.open_flags = MDB_RTE_AUTO_CLOSE | MDB_RTE_OWN_FILES;
    RouteArea_t area;
    std::uint16_t index = 0;
    ASSERT_EQ(RTE_add_map(&area.route, &views[0], &index, 0), 0);
    ASSERT_EQ(RTE_add_map(&area.route, &views[1], &index, 0), 0);
    EXPECT_EQ(RTE_get_map_by_id(&area.route, 0x700, 1), &views[0]);
    EXPECT_EQ(RTE_get_map_by_id(&area.route, 0x999, 1), nullptr);
    // Closed, the auto-close view is found as it is, or reopened.
    for (fil::FilePtr_t& file : views[1].nod.files) mdb_fclose(&file);
    EXPECT_EQ(RTE_get_map_by_id(&area.route, 0x701, 0), &views[1]);
    EXPECT_FALSE(MDB_fopen_chk(views[1].nod.files[0]));
    EXPECT_EQ(RTE_get_map_by_id(&area.route, 0x701, 1), &views[1]);
    EXPECT_TRUE(MDB_fopen_chk(views[1].nod.files[0]));
    for (MDB_rte_nod_wa_type& view : views) {
        // The flag makes the close below release the files too; a view without it leaves them open
        // for whoever else uses them.
        view.values.open_flags = MDB_RTE_OWN_FILES;
        MDB_close_rte_nod_work_area(&view);
    }
}

TEST(RouteNodeAccess, ViewCopiesAreDestroyedAtCleanUp) {
    test::WrittenNod_t const written = test::WriteNod(test::SmallNetwork());
    NodView_t nod(written.bytes);
    nod.view.values.open_flags = MDB_RTE_OWN_FILES;
    RouteArea_t area;
    // Taken before the copy, as the measure of the room it costs: the copy is built in the buffer
    // that the closed heap uses, and the heap has fewer blocks afterwards.
    std::uint32_t const blocksBefore = area.route.clist_heap.total_cnt;
    std::uint16_t index = 0;
    ASSERT_EQ(RTE_add_map(&area.route, &nod.view, &index, 1), 0);
    EXPECT_EQ(area.route.copy_cnt, 1);
    // The table points at the copy and not at the caller's view. The map id has gone along, so
    // lookups by id still find the map.
    EXPECT_NE(area.route.maps[0], &nod.view);
    EXPECT_LT(area.route.clist_heap.total_cnt, blocksBefore);
    EXPECT_EQ(area.route.maps[0]->values.map_id, 0x100u);
    // Counted after the copy was made, so that the comparison below sees just what the clean-up
    // itself opens or closes.
    int const opened = nod.database.OpenCount();
    RTE_cleanup_work_area(&area.route, reinterpret_cast<std::uint32_t const*>(&index), 1);
    EXPECT_EQ(area.route.copy_cnt, 0);
    EXPECT_EQ(nod.database.OpenCount(), opened);  // the copy shared the view's files
    EXPECT_TRUE(MDB_fopen_chk(nod.view.nod.files[0]));
}

TEST(RouteNodeAccess, ProgressRecordsAndKeys) {
    RouteArea_t area;
    std::array<MDB_rte_nod_wa_type, 4> views;
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i].values.map_id = static_cast<std::uint32_t>(0x500 + i);
        // The views are put into the table by hand, without RTE_add_map, which is why map_cnt has
        // to be set as well.
        area.maps[i] = &views[i];
    }
    area.route.map_cnt = 4;
    struct Seen_t {
        std::uint8_t kind = 0;
        MDB_rte_node_id_type first, second;
        std::uint8_t percentage = 0;
        bool stop = false;
    } seen;
    area.route.progress_ud = &seen;
    area.route.progress_pct = 42;
    // A lambda without captures, because the field takes a plain function pointer; its state comes
    // in through progress_ud. The answer is turned round on the way out: after 1 from the callback
    // rte_update_progress returns 0 and the search may go on, after 0 it returns 1.
    area.route.progress_fn = [](std::uint8_t kind, MDB_rte_node_id_type* first, MDB_rte_node_id_type* second,
                                std::uint8_t percentage, void* context) -> std::uint8_t {
        auto* s = static_cast<Seen_t*>(context);
        s->kind = kind;
        s->first = *first;
        s->second = *second;
        s->percentage = percentage;
        return s->stop ? 0 : 1;
    };
    RTE_olist_entry_type entry;
    // A key holds the map's table index from bit 24 up and the node id below. The callback must
    // not see that index: it gets the map's own id, 0x500 + 3 here, and the node apart from it.
    entry.node = 3u << 24 | 291;  // map index 3, node 291
    EXPECT_EQ(rte_update_progress(&area.route, 1, &entry, nullptr), 0);
    EXPECT_EQ(seen.kind, 1);
    EXPECT_EQ(seen.percentage, 42);
    EXPECT_EQ(seen.first.map_id, 0x503u);
    EXPECT_EQ(std::tie(seen.first.node_lo, seen.first.node_hi), std::make_tuple(291, 0));
    EXPECT_EQ(std::tie(seen.first.reserved_lo, seen.first.reserved_hi), std::make_tuple(0xFFFF, 0xFF));
    EXPECT_EQ(std::tie(seen.first.word_a, seen.first.word_b), std::make_tuple(0u, 0u));
    EXPECT_EQ(seen.second.map_id, 0u);  // absent
    EXPECT_EQ(std::tie(seen.second.node_lo, seen.second.node_hi), std::make_tuple(0xFFFF, 0xFF));
    // Splits into map index 1, whose id is 0x501, and node 0x123456, which is reported as the low
    // word 0x3456 and the high byte 0x12.
    std::uint32_t const other = 1u << 24 | 0x123456;
    seen.stop = true;
    EXPECT_EQ(rte_update_progress(&area.route, 3, &entry, &other), 1);  // the callback asks to stop
    EXPECT_EQ(seen.second.map_id, 0x501u);
    EXPECT_EQ(std::tie(seen.second.node_lo, seen.second.node_hi), std::make_tuple(0x3456, 0x12));
}

TEST(RouteNodeAccess, LevelLimitsForEverySetAndLevel) {
    RouteArea_t area;
    // With 1000 blocks one percent is ten blocks, so the limits below come out whole and need no
    // rounding.
    area.route.clist_heap.total_cnt = 1000;
    for (std::uint8_t set = 0; set < 5; ++set) {
        for (std::uint8_t level = 0; level <= 5; ++level) {
            for (int longRoute : {0, 1}) {
                for (int quick : {0, 1}) {
                    area.cfg.lyr_cfg = set;
                    area.route.long_route = static_cast<std::uint8_t>(longRoute);
                    area.cfg.lyr_quick = static_cast<std::uint8_t>(quick);
                    RTE_srch_wa_type side;
                    side.lyr = level;
                    RTE_update_level_blk_switch(&area.route, &side);
                    std::uint32_t blk = 1000, fin = 1000;  // level 5: no row
                    if (level < 5) {
                        // The rows lie set by set with five levels to a set, so set 2 and level 3
                        // are row 13. Level 5 would reach into the next set, which the test above
                        // prevents.
                        RTE_lyr_threshold_type const& row = rte_lyr_thresholds[set * 5 + level];
                        std::uint32_t c = row.blk_pct, b = row.fin_pct;
                        // The order matters, as each division drops its remainder. A percentage of
                        // 10 on a long route becomes 770 / 128, or 6, and with the quick setting
                        // at level 0 then 6 / 4, or 1, which leaves a limit of 990. The other way
                        // round it would be 2, then 1 again, but larger values can differ.
                        if (longRoute && level <= 2) c = c * 77 / 128;
                        if (quick && level <= 1) c = c * (level + 1) / 4, b = 0;
                        blk = (100 - c) * 10, fin = (100 - b) * 10;
                    }
                    EXPECT_EQ(side.blk_lim, blk) << int(set) << int(level) << longRoute << quick;
                    EXPECT_EQ(side.fin_lim, fin) << int(set) << int(level) << longRoute << quick;
                }
            }
        }
    }
    // The Part's own case: level 0 with the quick setting: a quarter of c, and the second limit is the whole.
    area.cfg.lyr_cfg = 0;
    area.cfg.lyr_quick = 1;
    area.route.long_route = 0;
    RTE_srch_wa_type side;
    RTE_update_level_blk_switch(&area.route, &side);
    // 10 / 4 drops its remainder and gives 2, so the limit is 98 percent of the 1000 blocks, or
    // 980, and not 975.
    EXPECT_EQ(side.blk_lim, (100u - 10 / 4) * 10);
    EXPECT_EQ(side.fin_lim, 1000u);
}

TEST(RouteNodeAccess, EstimatesInEveryQuarterTurn) {
    RouteArea_t area;
    // The 17 entries cover one quarter turn in steps of 5.625 degrees, from 90 down to 0. The
    // first number of each is the east part and the second the north part of a direction that
    // starts at north: entry 0 is 0 and 1, entry 8 is 45 degrees with equal parts. Both are scaled
    // to 2^31 - 1.
    for (std::size_t k = 0; k < 17; ++k) {
        double const angle = (90.0 - 5.625 * static_cast<double>(k)) * std::numbers::pi / 180;
        area.route.trig[k] = {static_cast<std::int32_t>(std::lround(std::cos(angle) * 2147483647.0)),
                              static_cast<std::int32_t>(std::lround(std::sin(angle) * 2147483647.0))};
    }
    area.route.lat_scale = 1ull << 31;  // cosine 1: 2^62 / 2^31
    scposn_type const from{1000000, 2000000};
    // 1000 m: Q31(1000, 1.0) is 999 and Q31(1000, cos 45°) 707, times 107 units; the longitude offset is twice
    // Q31 of that by half the latitude scale, which rounds it down to an even number.
    struct {
        std::uint8_t angle;
        std::int32_t dlat, dlon;
    } const cases[] = {
        {0, 106893, 0},     {64, 0, 106892},     {128, -106893, 0},     {192, 0, -106892},
        {32, 75649, 75648}, {96, -75649, 75648}, {160, -75649, -75648}, {224, 75649, -75648},
    };
    // Angles count 256 to the circle, clockwise from north, so 32 is north-east and moves both
    // coordinates up. The four diagonals differ in their signs alone, and so do the opposite main
    // directions.
    for (auto const& c : cases) {
        scposn_type to;
        rte_estimate_position(&area.route, &from, c.angle, 1000, &to);
        EXPECT_EQ(to.lat - from.lat, c.dlat) << int(c.angle);
        EXPECT_EQ(to.lon - from.lon, c.dlon) << int(c.angle);
    }
}

}  // namespace

namespace {

// The links of a format-2 block from one read of its table are those that each read alone gives, up to the first
// that fails alone.
void ExpectLinksAsEachAlone(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const& block) {
    // A link index is one byte, so 256 entries hold the links of any block, whatever count a
    // damaged header gives.
    std::array<mdb_rte_link_info_frmt2_type, 256> all;
    std::uint32_t count = 0;
    if (mdb_get_links_frmt2(&view->nod, &block, 0, all.data(), 256, &count) != 0) return;
    // Goes one link past those decoded. If the table stopped before the block's link count, the
    // link at which it stopped has to fail on its own as well; if it stopped at the link count,
    // the second condition ends the loop before that step.
    for (std::uint32_t i = 0; i <= count && i < block.lnk_cnt; ++i) {
        mdb_rte_link_info_frmt2_type alone;
        alone.lnk_ndx = static_cast<std::uint8_t>(i);
        int const status = mdb_get_link_info_frmt2(&view->nod, &block, &alone, 1, 0);
        if (i == count) {
            EXPECT_NE(status, 0);
            break;
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(alone.lnk_ofs, all[i].lnk_ofs);
        EXPECT_EQ(alone.lnk_attr, all[i].lnk_attr);
        EXPECT_EQ(alone.lnk_val, all[i].lnk_val);
    }
}

// Every node, list, link, external id and edge node of the model, read whatever comes back.
void ReadEverything(MDB_rte_nod_wa_type* view, test::NodLayout_t const& layout, NetworkModel_t const& model) {
    // The statuses are mostly ignored, for the bytes may be damaged: the point is that each call
    // returns. A block is used further only after its own read succeeded.
    RouteArea_t area;
    for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = layout.nodeIds[n];
        std::array<MDB_adj_node_info_type, 30> list;
        std::uint8_t count = 0;
        std::uint32_t end = 0;
        // Odd nodes read through the route's caches and even ones without a route, so both paths
        // of the reader meet the damaged bytes in one run.
        if (RTE_get_node_info(view, &block, &node, n % 2 ? &area.route : nullptr) == 0) {
            RTE_get_node_adj_list(view, n % 2 ? &area.route : nullptr, &node, &block, 1, list.data(), 30, &count, &end,
                                  nullptr, nullptr, 0);
            if (mdb_nod_is_frmt2(&view->nod)) ExpectLinksAsEachAlone(view, block);
            std::uint8_t level = 0;
            RTE_get_node_max_rte_lvl(view, &area.route, &block, &node, &level);
            // Asks for four external ids without looking at how many the block has, so that
            // indexes past the end are tried as well.
            for (std::uint32_t index = 0; index < 4; ++index) {
                std::uint32_t id = 0;
                rte_get_external_node_id(&area.route, view, &block, index, &id);
            }
        }
        // Reads the list by id alone, even when the node's own read failed just before, since this
        // call has to find the node and its block by itself.
        MDB_get_node_adj_list(view, node.node_id, list.data(), 30, &count, &end, nullptr, 1);
        MDB_adj_node_info_type one;
        RTE_get_node_adjacency_along_link(&area.route, view, node.node_id, 16, 1, &one);
        RTE_get_node_adjacency(&area.route, view, node.node_id, 0, 0, 1, &one);
        scposn_type const at{model.nodes[n].at.lat, model.nodes[n].at.lon};
        std::uint32_t edge = 0;
        // The level runs from 0 to 3 with the node, so that the choice between the two edge tables
        // is exercised too.
        RTE_find_edge_node(view, &at, &edge, static_cast<std::uint8_t>(n % 4));
    }
}

TEST(RoutingNodeDamage, SurvivesCutAndFlippedFiles) {
    NetworkModel_t const model = test::SmallNetwork();
    for (int format : {1, 2}) {
        test::NodOptions_t options;
        options.format = format;
        options.nodesPerBlock = 3;
        options.coding = test::NodCoding_t::alternating;
        test::WrittenNod_t const written = test::WriteNod(model, options);
        test::ForEachDamagedWithin(written.bytes, 300, test::cReaderBuffers, [&](Bytes_t const& bytes) {
            NodView_t nod(bytes);
            // Damage that already keeps the view from opening is an accepted outcome, and then
            // there is nothing to read.
            if (nod.status == 0) ReadEverything(&nod.view, written.layout, model);
        });
    }
}

TEST(RoutingNodeViews, OpenOnAMapWithOwnOrSharedFiles) {
    NetworkModel_t const model = test::SmallNetwork();
    // The NOD subfile is written before the map, because the map's model takes the link offsets
    // from it. The two have to agree, since a link is named by its offset in both.
    test::WrittenNod_t const nod = test::WriteNod(model, {.format = 2});
    test::MapModel_t map = test::NetworkMap(model, nod.linkOffsets);
    map.series = 0x1234;
    map.dateWord = 0x0567;
    test::MemoryMapsDatabase_t database;
    auto subfiles = test::WriteMap(map).subfiles;
    subfiles[".NOD"] = nod.bytes;
    for (auto const& [extension, bytes] : subfiles)
        database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
    // The view without files of its own comes first. Closing it must leave the map's files open,
    // or the second pass could not open its view on the same map.
    for (std::uint8_t own : {std::uint8_t{0}, std::uint8_t{1}}) {
        MDB_rte_nod_wa_type view;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&wa, &view, own, 1), 0);
        EXPECT_STREQ(view.values.map_name, "M");
        EXPECT_EQ(view.values.map_id, wa.values.map_id);
        EXPECT_EQ(view.values.bbox, wa.values.bbox);
        EXPECT_EQ(std::tie(view.values.series, view.values.family), std::make_tuple(0x1234, 0x0567));
        EXPECT_EQ(view.values.round_bits, 24);
        // Bit 1 marks files that the view opened for itself, so the flags are 3 with own files and
        // 1 with the map's. The close uses that to decide which files it may touch, and sets the
        // flags to 0.
        EXPECT_EQ(view.values.open_flags, own ? 3 : 1);
        Read_t const read = ReadList(&view, nod.layout.nodeIds[0]);
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.list.size(), 4u);
        EXPECT_EQ(MDB_close_rte_nod_work_area(&view), 0);
        EXPECT_EQ(view.values.open_flags, 0);
        EXPECT_EQ(MDB_fopen_chk(view.nod.files[0]), !own);  // shared files stay open
        EXPECT_TRUE(MDB_fopen_chk(wa.nod.files[0]));
    }
    MDB_close(&wa);
}

}  // namespace

namespace {

// Subfiles of map "M" in a maps database, opened.
TEST(LinkWalk, VisitsEachLinksNodesInOrder) {
    NetworkModel_t const model = test::SmallNetwork();
    for (auto coding : {test::NodCoding_t::relative, test::NodCoding_t::alternating}) {
        // With two nodes to a block a link of three nodes has to cross into another block on its
        // way, while blocks of twelve keep more of a link together.
        for (std::uint32_t perBlock : {2u, 12u}) {
            test::NodOptions_t options;
            options.format = 2;
            options.coding = coding;
            options.nodesPerBlock = perBlock;
            NetworkMap_t map(model, options);
            ASSERT_EQ(map.status, 0);
            for (std::uint32_t l = 0; l < model.links.size(); ++l) {
                test::NetLink_t const& link = model.links[l];
                std::uint32_t const first = link.nodes.front();
                SCOPED_TRACE(testing::Message() << "link " << l << " per block " << perBlock);
                mdb_rte_adj_draw_wa_type walk;
                std::uint32_t const location = map.LocationOf(map.nod.layout.blockIds[first]);
                // The walk starts from the location record of the first node's block and the
                // link's index within that block. A link can be listed in several blocks with a
                // different index in each, so the two belong together.
                ASSERT_EQ(mdb_init_lnk_draw_frmt2(&map.wa, location, map.nod.layout.linkIndex[first].at(l), &walk), 0);
                // The start already stands on the link's first node, so that node is taken here;
                // the loop adds just the nodes reached by a further step.
                std::vector<std::uint32_t> visited{walk.node.node_id};
                int status = 0;
                while ((status = mdb_get_next_lnk_node_frmt2(&walk)) == 0) visited.push_back(walk.node.node_id);
                // 3 is the normal end of the link. Another value here would mean that the walk
                // broke off.
                EXPECT_EQ(status, 3);
                std::vector<std::uint32_t> expected;
                for (std::uint32_t n : link.nodes) expected.push_back(map.nod.layout.nodeIds[n]);
                // A foreign end is named by its id in its own map; the walk reads whatever lies there in this one.
                EXPECT_EQ(visited, expected);
                std::uint16_t index = 0, lines = 0;
                // The way back: from the link's offset and the block's location the call has to
                // find the index that the walk above was given.
                ASSERT_EQ(mdb_get_lnk_node_info_frmt2(&map.wa, map.nod.linkOffsets[l], location, &index, &lines), 0);
                EXPECT_EQ(index, map.nod.layout.linkIndex[first].at(l));
                EXPECT_EQ(lines, 1);
            }
        }
    }
}

}  // namespace

namespace {

TEST(RouteNodeAccess, RushHourCategoriesReplaceTheSpeedClassWhenAsked) {
    NetworkModel_t model = test::SmallNetwork();
    // The first number takes the place of the speed class under option 1 and the second under
    // option 2; with option 0 the link's own class 5 stays. The link class is 7 in all three
    // cases, so the option must not touch it.
    model.links[0].rushHour = std::pair<std::uint8_t, std::uint8_t>{6, 1};  // MAIN ST, speed class 5
    test::WrittenNod_t const written = test::WriteNod(model, {.format = 2});
    NodView_t nod(written.bytes);
    ASSERT_EQ(nod.status, 0);
    struct {
        std::uint8_t option;
        std::uint32_t speed, linkClass;
    } const cases[] = {{0, 5, 7}, {1, 6, 7}, {2, 1, 7}};
    for (auto const& c : cases) {
        // A new area for each case starts with empty caches, so that nothing read under the option
        // before can answer.
        RouteArea_t area;
        area.cfg.adj_opt = c.option;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = written.layout.nodeIds[0];
        ASSERT_EQ(RTE_get_node_info(&nod.view, &block, &node, &area.route), 0);
        std::array<MDB_adj_node_info_type, 8> list;
        std::uint8_t count = 0;
        std::uint32_t const link = written.linkOffsets[0];
        // Passing a link offset narrows the list to that link. The junction has four links and all
        // of them would fit, yet one record is expected.
        ASSERT_EQ(RTE_get_node_adj_list(&nod.view, &area.route, &node, &block, 0, list.data(), 8, &count, nullptr,
                                        nullptr, &link, 1),
                  0);
        ASSERT_EQ(count, 1);
        EXPECT_EQ((list[0].adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7u, c.speed) << int(c.option);
        EXPECT_EQ(list[0].adj_class & 7u, c.linkClass) << int(c.option);
    }
}

}  // namespace

namespace {

TEST(LinkLines, LinesWithoutShapesRunThroughTheLinksNodes) {
    NetworkModel_t const model = test::SmallNetwork();
    test::NodOptions_t options;
    options.format = 2;
    options.nodesPerBlock = 3;
    NetworkMap_t map(model, options);
    ASSERT_EQ(map.status, 0);
    int lines = 0;
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        test::NetLink_t const& link = model.links[l];
        // A link to another map's node ends at a node this map does not hold.
        if (!link.shapes.empty() || model.nodes[link.nodes.back()].foreign) continue;
        SCOPED_TRACE(testing::Message() << "link " << l);
        std::uint32_t const first = link.nodes.front();
        // A road reference is the location record, the link's index in that block and the number
        // of the line within the link, counted from 0.
        map.wa.srch.values.road_ref = {map.LocationOf(map.nod.layout.blockIds[first]),
                                       map.nod.layout.linkIndex[first].at(l), 0};
        MDB_uline_type line;
        ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), 0);
        EXPECT_EQ(line.values.type, link.LineType());
        EXPECT_EQ(line.values.one_way, link.oneWay ? 1 : 0);
        EXPECT_EQ(line.values.link_id, map.nod.linkOffsets[l]);
        std::vector<test::Point_t> expected;
        for (std::uint32_t n : link.nodes) expected.push_back(model.nodes[n].at);
        EXPECT_EQ(test::Points(line.points), expected);
        EXPECT_EQ(line.values.bbox, test::StreamBox(expected));
        ++lines;
        // The link has one line; a capacity of 1 gives only the whole world.
        map.wa.srch.values.road_ref[2] = 1;
        EXPECT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), 3);
        map.wa.srch.values.road_ref[2] = 0;
        // One point makes no line, yet the call succeeds: it leaves the points empty and sets the
        // box to the whole world, 90 degrees north and south and 180 east and west in units of
        // 2^32 to the circle. A caller has to check the points before it trusts the box.
        ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 1), 0);
        EXPECT_TRUE(line.points.empty());
        EXPECT_EQ(line.values.bbox, (MDB_bbox_type_tag{0x40000000, 0x7FFFFFFF, static_cast<std::int32_t>(0xC0000000u),
                                                       static_cast<std::int32_t>(0x80000000u)}));
    }
    // The loop passes over links with shapes and links to foreign nodes. The count makes sure that
    // it did not pass over more than those.
    EXPECT_EQ(lines, 10);
    // Marker bits: none on the first point or the link's last, bit 0 on the rest.
    std::uint32_t const loop = 5;  // LOOP RD, through a further routing node
    std::uint32_t const first = model.links[loop].nodes.front();
    map.wa.srch.values.road_ref = {map.LocationOf(map.nod.layout.blockIds[first]),
                                   map.nod.layout.linkIndex[first].at(loop), 0};
    MDB_uline_type line;
    // The high bit of the capacity asks for the marker bits and the rest is the number of points,
    // 100. The marks go into the lowest bit of the latitude, so positions read this way are not to
    // be compared with plain ones.
    ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 0x8000 | 100), 0);
    ASSERT_EQ(line.points.size(), 3u);
    EXPECT_EQ(std::vector<int>({line.points[0].lat & 1, line.points[1].lat & 1, line.points[2].lat & 1}),
              std::vector<int>({0, 1, 0}));
    // A line filter that refuses the link's type.
    map.wa.srch.line_types.make_inclusive();
    // The filter now lets type 0x1F through and nothing else. A refused link is answered with 3,
    // the same status as a line that does not exist.
    map.wa.srch.line_types.insert(0x1F);
    EXPECT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), 3);
}

}  // namespace

namespace {

// Also for shape points that lie exactly on the straight line between two nodes: their stretch is coded as bent.
TEST(LinkLines, ShapeRecordsPutTheShapePointsBetweenTheNodes) {
    NetworkModel_t straight = test::SmallNetwork();
    test::NetLink_t& north = straight.links[2];
    // The points added below belong to the stretch from node 0 to node 2, so a changed network
    // should stop the case here and not further down with wrong positions.
    ASSERT_EQ(north.nodes, (std::vector<std::uint32_t>{0, 2}));
    test::Point_t const from = straight.nodes[0].at, to = straight.nodes[2].at;
    for (std::int32_t tenths : {3, 7}) {
        north.shapes.resize(1);
        // The points lie at three and seven tenths of the way. Dividing before multiplying drops a
        // remainder, but both nodes have the same longitude, checked below, so the points stay
        // exactly on the line all the same.
        north.shapes[0].push_back({from.lat + (to.lat - from.lat) / 10 * tenths, from.lon});
    }
    ASSERT_EQ(from.lon, to.lon);
    // The second number says how many links are expected to have shape points: one in the plain
    // network and two after the straight link got its own.
    for (auto const& [model, shapedLinks] : {std::pair{test::SmallNetwork(), 1}, std::pair{straight, 2}})
        for (auto coding : {test::NodCoding_t::relative, test::NodCoding_t::absolute}) {
            NetworkMap_t map(model, {.format = 2, .coding = coding}, true);
            ASSERT_EQ(map.status, 0);
            int shaped = 0;
            for (std::uint32_t l = 0; l < model.links.size(); ++l) {
                test::NetLink_t const& link = model.links[l];
                if (model.nodes[link.nodes.back()].foreign) continue;
                SCOPED_TRACE(testing::Message() << "link " << l);
                map.wa.srch.values.road_ref = map.RoadRef(model, l);
                MDB_uline_type line;
                ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), 0);
                EXPECT_EQ(test::Points(line.points), link.Points(model.nodes));
                shaped += link.shapes.empty() ? 0 : 1;
                // The same link's routing nodes, one call each.
                MDB_ulnk_hdr_type header{};
                // The iteration needs the link's id and also where the link lies in the NOD data,
                // which are the first two parts of the road reference. The line number has no part
                // in it.
                header.lnk_id = map.net.linkIds[l];
                header.node_blk_ndx = map.wa.srch.values.road_ref[0];
                header.node_info_ndx = static_cast<std::uint16_t>(map.wa.srch.values.road_ref[1]);
                mdb_lnk_nodes_wa_type nodes;
                nodes.hdr = &header;
                std::vector<std::uint32_t> ids, expected;
                std::uint32_t id = 0;
                int status = mdb_rte_get_1st_node_frmt2(&map.wa, &nodes, &id);
                // The bound of 20 calls keeps a walk that fails to end from hanging the run; the
                // status check after the loop then reports it.
                for (int calls = 0; status == 0 && calls < 20; ++calls) {
                    // A call may succeed without naming a node and gives 0xFFFFFFFF then. Such an
                    // answer is passed over and does not end the walk.
                    if (id != 0xFFFFFFFF) ids.push_back(id);
                    status = mdb_rte_get_nxt_node_frmt2(&map.wa, &nodes, &id);
                }
                EXPECT_EQ(status, 3);
                for (std::uint32_t n : link.nodes) expected.push_back(map.nod.layout.nodeIds[n]);
                EXPECT_EQ(ids, expected);
            }
            EXPECT_EQ(shaped, shapedLinks);
        }
}

}  // namespace

namespace {

// A link drawn as two lines by its line table: LOOP RD, whose first line ends at its middle node.
TEST(LinkLines, LineTablesSplitALinkAtItsNodes) {
    NetworkModel_t model = test::SmallNetwork();
    std::uint32_t const loop = 5;
    // The flags have to agree with the shape data put in below: with the one-line mark set the
    // reader would not look for the line table.
    model.links[loop].flags = 0;  // neither one line nor shapes
    NetworkMap_t map(model, {.format = 2}, true, [&](test::NetFile_t& net) {
        test::LinkShapeData_t data;
        data.value = 7;
        // Two lines but one value: it gives the length of the first line in steps between nodes,
        // and the last line runs on to the link's end. One step leads from node 1 to node 6, which
        // leaves node 6 to node 7 for the second.
        data.table = test::LineTable_t{.count = 2, .width = 4, .values = {1}};  // line 0: one step; no shapes
        net.format2[loop].before = test::LinkShapeBytes(data, test::ShapeCodeOf(model, 24));
    });
    ASSERT_EQ(map.status, 0);
    std::array<std::uint32_t, 3> const road = map.RoadRef(model, loop);
    std::uint16_t index = 0, lines = 0;
    ASSERT_EQ(mdb_get_lnk_node_info_frmt2(&map.wa, map.net.linkIds[loop], road[0], &index, &lines), 0);
    EXPECT_EQ(index, road[1]);
    EXPECT_EQ(lines, 2);
    auto const& nodes = model.nodes;
    std::vector<std::vector<test::Point_t>> const expected = {{nodes[1].at, nodes[6].at}, {nodes[6].at, nodes[7].at}};
    // Goes one past the two lines; the third has to be refused with 3.
    for (std::uint32_t i = 0; i < 3; ++i) {
        map.wa.srch.values.road_ref = map.RoadRef(model, loop, i);
        MDB_uline_type line;
        int const status = mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100);
        if (i == 2) {
            EXPECT_EQ(status, 3);
            continue;
        }
        ASSERT_EQ(status, 0) << i;
        EXPECT_EQ(test::Points(line.points), expected[i]) << i;
    }
    MDB_ulnk_hdr_type header{};
    header.lnk_id = map.net.linkIds[loop];
    header.node_blk_ndx = road[0];
    header.node_info_ndx = 0xFFFF;  // found by the link's offset
    mdb_lnk_nodes_wa_type iteration;
    iteration.hdr = &header;
    std::vector<std::uint32_t> ids;
    std::uint32_t id = 0;
    int status = mdb_rte_get_1st_node_frmt2(&map.wa, &iteration, &id);
    for (int calls = 0; status == 0 && calls < 20; ++calls) {
        if (id != 0xFFFFFFFF) ids.push_back(id);
        status = mdb_rte_get_nxt_node_frmt2(&map.wa, &iteration, &id);
    }
    EXPECT_EQ(status, 3);
    auto const& layout = map.nod.layout.nodeIds;
    // Node 6 ends the first line and starts the second but is listed once, because the iteration
    // follows the link and not its lines.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{layout[1], layout[6], layout[7]}));
    // The search by offset has written the index it found into the caller's header, in place of
    // the 0xFFFF.
    EXPECT_EQ(header.node_info_ndx, road[1]);
}

}  // namespace

namespace {

// LOOP RD with records of three higher levels: two lines one level up, one line two up, and no line three up. Their
// deltas are those of BENT LANE, which the map's table codes.
struct HigherLevels_t {
    HigherLevels_t() {
        // Runs after the member initialisers, so the network is already there to be changed.
        model.links[cLoop].flags = 4;  // a line table, no shapes at the link's level, higher-level records
        std::vector<std::pair<std::int32_t, std::int32_t>> deltas;
        test::LinkShapeData_t const bent = test::ShapeDataOf(model, cBent, 24);
        // The deltas are borrowed from a link that the map really codes because its code table is
        // built from the shapes in the map; values of another size might have no code.
        for (test::ShapePoint_t const& p : bent.records.at(0).points) deltas.push_back({p.dx, p.dy});
        records = {
            {.lastOfLevel = false, .startLon = 100, .startLat = -20, .deltas = deltas},
            {.startLon = -7, .startLat = 9, .deltas = {deltas.rbegin(), deltas.rend()}},
            {.startLon = 0x3FFF, .startLat = -0x8000, .deltas = {deltas[0]}, .form = 2},
            {.noLine = true},
        };
    }

    // The line of a record: its start from the origin, then its deltas, in units of 2^(32 - 24).
    std::vector<test::Point_t> Expected(std::size_t record) const {
        test::HigherShapeRecord_t const& r = records[record];
        // Works in unsigned numbers, where a negative start wraps round and comes out right again
        // after the conversion back. A start of -20 becomes -5120 units, so the first record
        // begins at latitude 0x01000000 - 5120.
        auto const units = [](std::int32_t v) { return static_cast<std::uint32_t>(v) * 256u; };
        test::Point_t p{static_cast<std::int32_t>(static_cast<std::uint32_t>(cOrigin.lat) + units(r.startLat)),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(cOrigin.lon) + units(r.startLon))};
        std::vector<test::Point_t> points{p};
        for (auto const& [dx, dy] : r.deltas) {
            // Deltas are longitude first, points latitude first, so dy goes with lat and dx with
            // lon. Each delta counts from the point before it and not from the start.
            p = {static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lat) + units(dy)),
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) + units(dx))};
            points.push_back(p);
        }
        return points;
    }

    static constexpr std::uint32_t cLoop = 5;
    static constexpr std::uint32_t cBent = 4;
    static constexpr scposn_type cOrigin{0x01000000, -0x02000000};
    NetworkModel_t model = test::SmallNetwork();
    std::vector<test::HigherShapeRecord_t> records;
};

TEST(LinkLines, HigherLevelsDrawTheirLinesFromTheirOwnRecords) {
    HigherLevels_t const higher;
    // With a line table, and as one line without one (the records then follow the value alone).
    for (bool const table : {true, false}) {
        SCOPED_TRACE(table ? "line table" : "one line");
        NetworkModel_t model = higher.model;
        // 4 announces a line table and 5 a single line; both leave the mark for the higher-level
        // records set. The shape data written below has to match, with a table in the first case
        // and none in the second.
        model.links[HigherLevels_t::cLoop].flags = table ? 4 : 5;
        NetworkMap_t map(model, {.format = 2}, true, [&](test::NetFile_t& net) {
            test::LinkShapeData_t data;
            data.value = 7;
            if (table) data.table = test::LineTable_t{.count = 2, .width = 4, .values = {1}};
            data.higher = higher.records;
            net.format2[HigherLevels_t::cLoop].before = test::LinkShapeBytes(data, test::ShapeCodeOf(model, 24));
        });
        ASSERT_EQ(map.status, 0);
        ASSERT_EQ((map.wa.tre.values.map_flags >> 11) & 7u, 0u);
        // The request names an absolute level, so the cases add their distance to the map's lowest
        // one.
        std::uint8_t const level = map.wa.tre.values.lowest_level;
        map.wa.srch.values.current_level = level;
        struct Case {
            std::uint8_t above;
            std::uint32_t line;
            int status;
            int record;  // -1: none
        };
        Case const cases[] = {
            {1, 0, 0, 0},  {1, 1, 0, 1},  {1, 2, 3, -1},  // one level up: two lines
            {2, 0, 0, 2},  {2, 1, 3, -1},                 // two up: one line
            {3, 0, 3, -1},                                // three up: no line
            {4, 0, 3, -1},                                // four up: the way passes a level without a line
        };
        auto const& nodes = model.nodes;
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << "level +" << int(c.above) << " line " << c.line);
            map.wa.srch.values.road_ref = map.RoadRef(model, HigherLevels_t::cLoop, c.line);
            // The origin goes into the request because the records store their starts relative to
            // it. The same origin is used in Expected(), which is what makes the two comparable.
            map.wa.srch.values.line_request = {static_cast<std::uint8_t>(level + c.above), HigherLevels_t::cOrigin, 24};
            MDB_uline_type line;
            ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), c.status);
            if (c.record < 0) continue;
            std::vector<test::Point_t> const expected = higher.Expected(static_cast<std::size_t>(c.record));
            EXPECT_EQ(test::Points(line.points), expected);
            EXPECT_EQ(line.values.link_id, map.nod.linkOffsets[HigherLevels_t::cLoop]);
            // The capacity bounds the points.
            ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 2), 0);
            EXPECT_EQ(test::Points(line.points), std::vector<test::Point_t>(expected.begin(), expected.begin() + 2));
        }
        // At the link's own level its lines still run through its nodes.
        map.wa.srch.values.line_request.level = level;
        std::vector<std::vector<test::Point_t>> const own =
            table ? std::vector<std::vector<test::Point_t>>{{nodes[1].at, nodes[6].at}, {nodes[6].at, nodes[7].at}}
                  : std::vector<std::vector<test::Point_t>>{{nodes[1].at, nodes[6].at, nodes[7].at}};
        for (std::uint32_t i = 0; i < own.size(); ++i) {
            map.wa.srch.values.road_ref = map.RoadRef(model, HigherLevels_t::cLoop, i);
            MDB_uline_type line;
            ASSERT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), 0);
            EXPECT_EQ(test::Points(line.points), own[i]) << i;
        }
        // A link without higher-level records has no line above its level.
        map.wa.srch.values.road_ref = map.RoadRef(model, 0);
        // Link 0 has no such records, so the request one level up finds no line, even though the
        // link has one at its own level.
        map.wa.srch.values.line_request.level = static_cast<std::uint8_t>(level + 1);
        MDB_uline_type line;
        EXPECT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), 3);
    }
}

// The line hook: asked first with kind 0, it lets the line be built by setting kind 2 and is then told of the built
// line; otherwise the builder answers its status and leaves the line to it.
TEST(LinkLines, TheLineHookComesBeforeAndAfterTheBuiltLine) {
    NetworkModel_t const model = test::SmallNetwork();
    NetworkMap_t map(model, {.format = 2}, true);
    ASSERT_EQ(map.status, 0);
    struct Hook_t {
        std::uint8_t setKind = 2;
        int before = 0, after = 0;
        std::vector<std::tuple<int, int, std::size_t, std::uint16_t>> calls;  // kind, feature, points, capacity
    } hook;
    // Without captures, as the field takes a plain function pointer; the context leads back to the
    // Hook_t. A kind other than 0 marks the second call, made after the line was built, and it
    // answers with a status of its own.
    map.wa.srch.values.line_hook = [](MDB_work_area_tag_type*, std::uint8_t* kind, std::uint8_t feature,
                                      MDB_uline_type* line, std::uint16_t capacity, void* context) {
        auto& h = *static_cast<Hook_t*>(context);
        h.calls.emplace_back(*kind, feature, line->points.size(), capacity);
        if (*kind != 0) return h.after;
        *kind = h.setKind;
        return h.before;
    };
    map.wa.srch.values.line_hook_context = &hook;
    map.wa.srch.values.road_ref = map.RoadRef(model, 5);  // LOOP RD: three nodes
    using Calls = decltype(hook.calls);
    struct Case {
        std::uint8_t setKind;
        int before, after, status;
        Calls calls;
        std::size_t points;  // 9: the line as the hook left it
    };
    Case const cases[] = {
        {2, 0, 0, 0, {{0, 2, 9, 100}, {2, 2, 3, 100}}, 3},
        {2, 0, 4, 4, {{0, 2, 9, 100}, {2, 2, 3, 100}}, 3},  // the hook's answer after the line
        {0, 0, 0, 0, {{0, 2, 9, 100}}, 9},                  // the hook gave the line
        {2, 5, 0, 5, {{0, 2, 9, 100}}, 9},                  // it refused
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.setKind) << " " << c.before << " " << c.after);
        // Replaces the whole state, so the calls recorded by the case before are gone.
        hook = {c.setKind, c.before, c.after, {}};
        MDB_uline_type line;
        // Nine points are a mark: no built line has that many here, as LOOP RD has three nodes.
        // Finding nine afterwards shows that the builder did not touch the line, and the first
        // hook call sees them too.
        line.points.assign(9, scposn_type{});
        EXPECT_EQ(mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 100), c.status);
        EXPECT_EQ(hook.calls, c.calls);
        EXPECT_EQ(line.points.size(), c.points);
    }
}

}  // namespace

namespace {

TEST(LinkLines, DamagedNodAndNetFilesAreSurvived) {
    NetworkModel_t const model = test::SmallNetwork();
    NetworkFiles_t const files(model, {.format = 2, .coding = test::NodCoding_t::alternating}, true, {});
    auto const readLines = [&](std::string const& extension, Bytes_t const& damaged) {
        // Opens the map with one subfile replaced by its damaged form while the others stay whole,
        // so a failure points at the reader of that one.
        OpenedFiles_t map(files.subfiles, {{extension, damaged}});
        if (map.status != 0) return;
        // Asks for five locations with six links each, without checking that a block has that
        // many. Indexes past the end are part of the trial.
        for (std::uint32_t location = 0; location < 5; ++location) {
            for (std::uint16_t link = 0; link < 6; ++link) {
                map.wa.srch.values.road_ref = {location, link, 0};
                MDB_uline_type line;
                // No status is checked, since with damaged bytes either answer will do. The high
                // bit asks for the marker bits, so that their path is run as well.
                mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 0x8000 | 50);
                map.wa.srch.values.line_request = {
                    static_cast<std::uint8_t>(map.wa.srch.values.current_level + 2), {}, 24};
                mdb_fetch_link_geo_feature_frmt2(&map.wa, &line, 50);
                // Clears the request, or the next pass of the loop would read its first line two
                // levels up instead of at the link's own level.
                map.wa.srch.values.line_request = {};
                MDB_ulnk_hdr_type header{};
                header.lnk_id = files.net.linkIds[link];
                header.node_blk_ndx = location;
                header.node_info_ndx = link;
                mdb_lnk_nodes_wa_type nodes;
                nodes.hdr = &header;
                std::uint32_t id = 0;
                // Damaged data may lead a walk round in a ring, so it is given up after 64 calls.
                for (int s = mdb_rte_get_1st_node_frmt2(&map.wa, &nodes, &id), calls = 0; s == 0 && calls < 64;
                     ++calls) {
                    s = mdb_rte_get_nxt_node_frmt2(&map.wa, &nodes, &id);
                }
                std::uint16_t index = 0, lines = 0;
                mdb_get_lnk_node_info_frmt2(&map.wa, header.lnk_id, location, &index, &lines);
            }
        }
    };
    test::ForEachDamagedWithin(files.nod.bytes, 200, test::cReaderBuffers,
                               [&](Bytes_t const& bytes) { readLines(".NOD", bytes); });
    test::ForEachDamagedWithin(files.net.bytes, 200, test::cReaderBuffers,
                               [&](Bytes_t const& bytes) { readLines(".NET", bytes); });
}

TEST(RoutingNodeBytes, RestrictionDataLiesBehindTheStoredLengthField) {
    // A format-1 block whose restriction length has a field of two bytes holding 5: the data start after both.
    Bytes_t node = test::Hex("00 03 00 00 00");
    // As in Format1Node, the byte is one less than the node's size: 4 here, with the block at 5.
    node[0] = static_cast<std::uint8_t>(node.size() - 1);
    Bytes_t const block = test::Hex("02 10 00 00 20 00 00 01 01 23 01 40 2B 45  77 07 00  05 00  AA BB CC DD EE");
    NodView_t nod(LiteralNod(1, node + block));
    MDB_rte_node_block_type header;
    MDB_rte_node_info_type info;
    info.node_id = 0;
    ASSERT_EQ(MDB_get_node_info(&nod.view, &header, &info), 0);
    EXPECT_EQ(header.dr_len, 5u);
    // The sum follows the bytes: 127 of header, 5 of the node, then 9 of block header, 5 for the
    // link, 3 for the external id and 2 for the length field, 151 in all. Taking the field for one
    // byte would put the data one byte too early.
    EXPECT_EQ(get_blk_dr_offset(&nod.view.nod, &header), 127u + 5 + 9 + 5 + 3 + 2);
    std::uint32_t external = 0;
    EXPECT_EQ(rte_get_external_node_id(nullptr, &nod.view, &header, 0, &external), 0);
    EXPECT_EQ(external, 0x777u);
    EXPECT_EQ(rte_get_external_node_id(nullptr, &nod.view, &header, 1, &external), 1);  // X is 1
}

}  // namespace

namespace {

TEST(RoutingNodes, AFullArrayAndSingleAdjacencies) {
    NetworkModel_t const model = test::SmallNetwork();
    for (int format : {1, 2}) {
        test::WrittenNod_t const written = test::WriteNod(model, {.format = format});
        NodView_t nod(written.bytes);
        std::uint32_t const junction = written.layout.nodeIds[0];  // four links
        MDB_adj_node_info_type one;
        std::uint8_t count = 0;
        // With room for one of the four records both formats deliver that one and report the
        // shortfall, as 2 in format 1 and as 3 in format 2. A status other than 0 therefore does
        // not mean that the list is empty.
        EXPECT_EQ(MDB_get_node_adj_list(&nod.view, junction, &one, 1, &count, nullptr, nullptr, 1),
                  format == 1 ? 2 : 3);
        EXPECT_EQ(count, 1);
        // Along MAIN ST (link 0) from the junction: forward to n1; nothing against it there.
        RouteArea_t area;
        std::uint32_t const main = written.linkOffsets[0];
        ASSERT_EQ(RTE_get_node_adjacency_along_link(&area.route, &nod.view, junction, main, 1, &one), 0);
        EXPECT_EQ(one.adj_node, written.layout.nodeIds[1]);
        // The junction is the first node of MAIN ST, so no record leads against the link's
        // direction, and that is answered with 3.
        EXPECT_EQ(RTE_get_node_adjacency_along_link(&area.route, &nod.view, junction, main, 0, &one), 3);
        // To n2 over its link given by index, and over a link that does not lead there.
        std::uint8_t const index = written.layout.linkIndex[0].at(2);
        // The last number before the output tells how the link is named: 1 for its index in the
        // block, 0 for its NET offset, as in the call further down.
        ASSERT_EQ(RTE_get_node_adjacency(&area.route, &nod.view, junction, written.layout.nodeIds[2], index, 1, &one),
                  0);
        EXPECT_EQ(one.adj_lnk_ofs, written.linkOffsets[2]);
        EXPECT_EQ(RTE_get_node_adjacency(&area.route, &nod.view, junction, written.layout.nodeIds[2], main, 0, &one),
                  3);
        // Turns the link's index in the junction's block into its NET offset, the form in which
        // the lists name a link.
        EXPECT_EQ(RTE_get_link_id_from_node(&area.route, &nod.view, junction, index, 0, 0), written.linkOffsets[2]);
        std::uint8_t level = 0;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = junction;
        ASSERT_EQ(RTE_get_node_info(&nod.view, &block, &node, &area.route), 0);
        ASSERT_EQ(RTE_get_node_max_rte_lvl(&nod.view, &area.route, &block, &node, &level), 0);
        // Format 1 takes the node's class bits; format 2 the highest level and road class of its records.
        EXPECT_EQ(level, format == 1 ? 2 : 4);
    }
}

}  // namespace

namespace {

// A node with twenty links: its list is longer than the first read of a format-1 list.
TEST(RoutingNodes, LongListsAreReadWhole) {
    NetworkModel_t model;
    model.nodes.push_back({{0x0F800000, 0x07800000}, 2, 0, std::nullopt});
    for (std::int32_t i = 0; i < 20; ++i) {
        // Spreads the neighbours evenly round the centre at 64 steps of 256 units. The offsets are
        // rounded to whole steps before they are scaled, so the positions fit the stored
        // precision.
        double const angle = i * 2 * std::numbers::pi / 20;
        model.nodes.push_back({{0x0F800000 + static_cast<std::int32_t>(std::lround(std::cos(angle) * 64)) * 256,
                                0x07800000 + static_cast<std::int32_t>(std::lround(std::sin(angle) * 64)) * 256},
                               0,
                               0,
                               std::nullopt});
        test::NetLink_t link;
        link.nodes = {0, static_cast<std::uint32_t>(i + 1)};
        model.links.push_back(link);
    }
    for (int format : {1, 2}) {
        // 21 nodes to a block hold the centre and its 20 neighbours, so the whole list stays
        // within one block.
        test::WrittenNod_t const written =
            test::WriteNod(model, {.format = format, .blockShift = 2, .nodesPerBlock = 21, .extraData = 3});
        NodView_t nod(written.bytes);
        Read_t const read = ReadList(&nod.view, written.layout.nodeIds[0]);
        ASSERT_EQ(read.status, 0) << format;
        std::set<std::uint32_t> neighbours;
        // A set, so a record delivered twice would not make up for one that is missing, and a
        // neighbour outside the model would show up as one entry for 0xFFFFFFFF.
        for (MDB_adj_node_info_type const& a : read.list) neighbours.insert(ModelNode(written.layout, a.adj_node));
        EXPECT_EQ(neighbours.size(), 20u) << format;
        EXPECT_EQ(neighbours.count(0), 0u) << format;
    }
}

// A list read without a route work area takes its links from the block's decoded table, filled from one read; with
// a route's link cache it reads each link alone. Both give the same records, at every node of a generated network.
TEST(RoutingNodes, ListsFromTheBlocksLinkTableAreThoseOfSingleLinkReads) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 4000, .seed = 5});
    test::RoadMapFiles_t const files = test::WriteRoadMap(model, 2);
    test::OpenedFiles_t opened(files.subfiles);
    ASSERT_EQ(opened.status, 0);
    MDB_rte_nod_wa_type view;
    ASSERT_EQ(MDB_open_rte_nod_work_area(&opened.wa, &view, 0, 0), 0);
    // The single link reads again on a part whose one page the reads take from each other, so that the bytes they
    // scan are copied as often as they are found in place.
    test::OpenedFiles_t tight(files.subfiles);
    ASSERT_EQ(tight.status, 0);
    MDB_rte_nod_wa_type tightView;
    ASSERT_EQ(MDB_open_rte_nod_work_area(&tight.wa, &tightView, 0, 0), 0);
    ASSERT_TRUE(tightView.nod.pages);
    // One page slot means that almost any read of other bytes takes the page away from the read
    // before.
    tightView.nod.pages->page_cnt = 1;
    RouteArea_t area, tightArea;
    // Compares field by field through references and not byte by byte, where padding could differ.
    // The records outlive the tuples, as they stay in the lists.
    auto const fields = [](MDB_adj_node_info_type const& a) {
        return std::tie(a.adj_node, a.adj_lnk_ofs, a.adj_dist_m, a.adj_dist, a.adj_flags, a.adj_lnk_ndx, a.adj_bearing,
                        a.adj_est_angle, a.adj_est_ratio, a.adj_first_node, a.adj_rec_flags, a.adj_class);
    };
    // The block of a node, as a read of its record finds it.
    auto const blockOf = [&](std::uint32_t id) {
        // Without a route, so that the question leaves the route's caches and counts alone. A
        // failed read gives 0xFFFFFFFF.
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = id;
        return RTE_get_node_info(&view, &block, &node, nullptr) == 0 ? node.blk_id : 0xFFFFFFFFu;
    };
    std::size_t records = 0;
    std::size_t crossing = 0;       // Reverse records from another block whose link is not its block's first.
    std::set<std::uint32_t> kinds;  // Roundabout, unpaved and ferry marks met.
    for (std::uint8_t const minLevel : {std::uint8_t{0}, std::uint8_t{1}}) {
        for (std::uint32_t const id : files.nod.layout.nodeIds) {
            std::array<std::array<MDB_adj_node_info_type, 30>, 3> lists;
            std::array<std::uint8_t, 3> counts{};
            std::array<int, 3> statuses{};
            for (int single : {0, 1, 2}) {
                // Reader 0 has no route and uses the block's table, 1 goes through the link cache
                // on the same view, and 2 does so on the part with the single page.
                RTE_wa_type* const route = single == 0 ? nullptr : single == 1 ? &area.route : &tightArea.route;
                MDB_rte_nod_wa_type* const part = single == 2 ? &tightView : &view;
                MDB_rte_node_block_type block;
                MDB_rte_node_info_type node;
                node.node_id = id;
                ASSERT_EQ(RTE_get_node_info(part, &block, &node, route), 0);
                statuses[single] = RTE_get_node_adj_list(part, route, &node, &block, minLevel, lists[single].data(), 30,
                                                         &counts[single], nullptr, nullptr, nullptr, minLevel == 0);
            }
            ASSERT_EQ(statuses[0], statuses[1]) << id;  // A node without links has no list.
            ASSERT_EQ(statuses[0], statuses[2]) << id;
            ASSERT_EQ(counts[0], counts[1]) << id;
            ASSERT_EQ(counts[0], counts[2]) << id;
            for (std::uint8_t i = 0; i < counts[0]; ++i) {
                MDB_adj_node_info_type const& a = lists[0][i];
                EXPECT_EQ(fields(a), fields(lists[1][i])) << id << " " << int(i);
                EXPECT_EQ(fields(a), fields(lists[2][i])) << id << " " << int(i);
                kinds.insert(a.adj_flags & (MDB_ADJ_ROUNDABOUT | MDB_ADJ_UNPAVED));
                if (a.adj_class & 0x80u) kinds.insert(0x80u << 8);
                // Looks for records that run against their link to a node in another block. Links
                // at index 0 are left out because a reader that wrongly took the first link would
                // be right with them by chance.
                if (!(a.adj_flags & MDB_ADJ_FORWARD) && a.adj_node != 0xFFFFFFFF && a.adj_lnk_ndx > 0 &&
                    blockOf(a.adj_node) != blockOf(id)) {
                    ++crossing;
                }
            }
            records += counts[0];
        }
    }
    // Two passes over the nodes have to give more than four records a node together, so the
    // comparisons did not run over nearly empty lists.
    EXPECT_GT(records, 4 * files.nod.layout.nodeIds.size());
    // A record with neither mark adds 0, which counts as a kind as well.
    EXPECT_EQ(kinds.size(), 4u);  // Links of each run kind were compared.
    EXPECT_GT(crossing, 100u);    // Their links are found by offset in the list's block, each reader its own way.
    EXPECT_GT(area.stats.lnk_misses, 0u);
}

// A list reader takes its bytes in place from a page, and the reads that it makes for its records may give that page's
// slot to another page. With a single slot, nearly every list loses its page midway: the lists, their ends and their
// statuses are still those of a part with its whole store.
TEST(RoutingNodes, AListWhosePageIsReplacedMidwayReadsTheSame) {
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 4000, .seed = 6});
    test::RoadMapFiles_t const files = test::WriteRoadMap(model, 2);
    std::array<std::unique_ptr<test::OpenedFiles_t>, 2> maps;
    // Declared after the maps and so destroyed before them, which the views need because they use
    // the maps' files.
    std::array<MDB_rte_nod_wa_type, 2> views;
    for (std::size_t k = 0; k < 2; ++k) {
        maps[k] = std::make_unique<test::OpenedFiles_t>(files.subfiles);
        ASSERT_EQ(maps[k]->status, 0);
        ASSERT_EQ(MDB_open_rte_nod_work_area(&maps[k]->wa, &views[k], 0, 0), 0);
    }
    ASSERT_TRUE(views[1].nod.pages);
    // The second part alone is narrowed; the first keeps its whole store and gives the answers to
    // compare with.
    views[1].nod.pages->page_cnt = 1;
    auto const fields = [](MDB_adj_node_info_type const& a) {
        return std::tie(a.adj_node, a.adj_lnk_ofs, a.adj_dist_m, a.adj_dist, a.adj_flags, a.adj_lnk_ndx, a.adj_bearing,
                        a.adj_est_angle, a.adj_est_ratio, a.adj_first_node, a.adj_rec_flags, a.adj_class);
    };
    std::size_t records = 0;
    for (std::uint8_t const allLevels : {std::uint8_t{1}, std::uint8_t{0}}) {
        for (std::uint32_t const id : files.nod.layout.nodeIds) {
            std::array<std::array<MDB_adj_node_info_type, 30>, 2> lists;
            std::array<std::uint8_t, 2> counts{};
            std::array<std::uint32_t, 2> ends{};
            std::array<int, 2> statuses{};
            for (std::size_t k = 0; k < 2; ++k) {
                statuses[k] =
                    MDB_get_node_adj_list(&views[k], id, lists[k].data(), 30, &counts[k], &ends[k], nullptr, allLevels);
            }
            ASSERT_EQ(statuses[1], statuses[0]) << id;
            ASSERT_EQ(counts[1], counts[0]) << id;
            // Checked also where the status is not 0, since the end is written through a path of
            // its own and a list cut short by a lost page could still have the right count.
            EXPECT_EQ(ends[1], ends[0]) << id;
            for (std::uint8_t i = 0; i < counts[0]; ++i) EXPECT_EQ(fields(lists[1][i]), fields(lists[0][i])) << id;
            records += counts[0];
        }
    }
    EXPECT_GT(records, 4 * files.nod.layout.nodeIds.size());
}

TEST(RoutingNodes, ReadsThroughTheNodPartsMemoriesAreThoseOfAFreshView) {
    // Every node and list read in a scattered order on views that share one NOD part, which remembers the last node,
    // in format 1 the link records and external ids of the last block, and in format 2 found blocks, link tables,
    // external ids and forward records, against each read on a view of its own files that has read nothing before.
    // The two sharing views differ in rounding width and map id.
    NetworkModel_t const model = test::GenerateNetwork({.nodes = 4000, .seed = 5});
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoadMapFiles_t const files = test::WriteRoadMap(model, format);
        test::OpenedFiles_t opened(files.subfiles);
        ASSERT_EQ(opened.status, 0);
        std::array<MDB_rte_nod_wa_type, 2> shared;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&opened.wa, &shared[0], 0, 0), 0);
        // The copy shares the NOD part and with it all that the part remembers. The two changed
        // values belong to the view, so a result remembered for one view must be fitted to the
        // other before it is given out.
        shared[1] = shared[0];
        shared[1].values.round_bits = 20;
        shared[1].values.map_id += 1;
        auto const blockFields = [](MDB_rte_node_block_type const& b) {
            return std::tie(b.blk_id, b.map_id, b.lat_base, b.lon_base, b.dr_len, b.lnk_cnt, b.ext_cnt, b.cnt3,
                            b.val_cnt, b.type_cnt, b.opt_mask, b.lnk_bits, b.blk_flags, b.lctn_ndx, b.lnk_base);
        };
        auto const nodeFields = [](MDB_rte_node_info_type const& n) {
            return std::tie(n.node_id, n.posn.lat, n.posn.lon, n.rnd_lat, n.rnd_lon, n.node_flags, n.blk_id, n.blk_dist,
                            n.rec_len);
        };
        auto const fields = [](MDB_adj_node_info_type const& a) {
            return std::tie(a.adj_node, a.adj_lnk_ofs, a.adj_dist_m, a.adj_dist, a.adj_flags, a.adj_lnk_ndx,
                            a.adj_bearing, a.adj_est_angle, a.adj_est_ratio, a.adj_first_node, a.adj_rec_flags,
                            a.adj_class);
        };
        struct NodeReads_t {
            int infoStatus = 0;
            MDB_rte_node_block_type block;
            MDB_rte_node_info_type node;
            std::array<int, 2> statuses{};
            std::array<std::uint8_t, 2> counts{};
            std::array<std::uint32_t, 2> ends{};
            std::array<std::array<MDB_adj_node_info_type, 30>, 2> lists;
        };
        // The node before its lists, or after them, which leave it as the part's last node.
        auto const read = [](MDB_rte_nod_wa_type* view, std::uint32_t id, bool infoFirst) {
            // The order decides what the part remembers: with the node first, its lists may find
            // it there; with the lists first, they leave it behind for the node's own read.
            NodeReads_t r;
            r.node.node_id = id;
            if (infoFirst) r.infoStatus = MDB_get_node_info(view, &r.block, &r.node);
            for (int all : {0, 1}) {
                r.statuses[all] = MDB_get_node_adj_list(view, id, r.lists[all].data(), 30, &r.counts[all], &r.ends[all],
                                                        nullptr, static_cast<std::uint8_t>(all));
            }
            if (!infoFirst) r.infoStatus = MDB_get_node_info(view, &r.block, &r.node);
            return r;
        };
        // Node by node, or a neighbour's: a list's reverse records look at neighbours read before and after it.
        std::vector<std::uint32_t> ids = files.nod.layout.nodeIds;
        // Exchanges places within the list, so each id still occurs as often as before, whatever
        // the size. Overwriting the entries instead could lose some and repeat others.
        for (std::size_t i = 0; i < ids.size(); ++i) std::swap(ids[i], ids[(i * 7919 + 13) % ids.size()]);
        std::size_t records = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Each node on both views, the second right after the first: the first reads the node after its lists,
            // the second before them, from the block that the first left behind.
            for (std::size_t v : {i % 2, 1 - i % 2}) {
                MDB_rte_nod_wa_type& view = shared[v];
                MDB_rte_nod_wa_type fresh;
                // Opened with files of its own, so the part behind it has read nothing yet and its
                // answers owe nothing to memory.
                ASSERT_EQ(MDB_open_rte_nod_work_area(&opened.wa, &fresh, 1, 0), 0);
                // Rounding width and map id enter the results, so the new view takes them over;
                // what remains different is what the part remembers.
                fresh.values.round_bits = view.values.round_bits;
                fresh.values.map_id = view.values.map_id;
                NodeReads_t const expected = read(&fresh, ids[i], true);
                NodeReads_t const got = read(&view, ids[i], v != i % 2);
                MDB_close_rte_nod_work_area(&fresh);
                ASSERT_EQ(got.infoStatus, expected.infoStatus) << ids[i];
                EXPECT_EQ(blockFields(got.block), blockFields(expected.block)) << ids[i];
                EXPECT_EQ(nodeFields(got.node), nodeFields(expected.node)) << ids[i];
                for (int all : {0, 1}) {
                    // A node without links has no list.
                    ASSERT_EQ(got.statuses[all], expected.statuses[all]) << ids[i];
                    ASSERT_EQ(got.counts[all], expected.counts[all]) << ids[i];
                    EXPECT_EQ(got.ends[all], expected.ends[all]) << ids[i];
                    for (std::uint8_t k = 0; k < got.counts[all]; ++k) {
                        EXPECT_EQ(fields(got.lists[all][k]), fields(expected.lists[all][k])) << ids[i] << " " << int(k);
                    }
                    records += got.counts[all];
                }
            }
        }
        // Two views with two lists each make four lists a node, so this asks for more than three
        // records in a list on average.
        EXPECT_GT(records, 12 * ids.size());
    }
}

}  // namespace
