#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include <gtest/gtest.h>

#include "MDB_Adjacency.h"
#include "MDB_NodeBlocks.h"
#include "MDB_Open.h"
#include "MDB_RouteNodes.h"
#include "MDB_TestMap.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"

namespace {

using test::Bytes_t;
using test::NetworkModel_t;
using test::operator+;

// A routing node view over a NOD subfile of its own, map "M".
struct NodView_t {
    explicit NodView_t(Bytes_t const& nod) {
        database.Add(L"M.NOD", nod);
        handle.database = database;
        status = MDB_open_nod_file(&view.nod, "M", handle, nullptr, 0);
        std::strcpy(view.values.map_name, "M");
        view.values.map_id = 0x100;
        view.user_hndl = handle;
    }
    NodView_t(NodView_t const&) = delete;
    NodView_t& operator=(NodView_t const&) = delete;

    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_rte_nod_wa_type view;
    int status = -1;
};

// What the model says of one adjacency, for comparing with the reader.
struct Expected_t {
    std::uint32_t neighbour;  // Model node.
    bool forward;
    std::uint8_t level;
    std::uint32_t link;
    double distance;
    std::uint8_t bearing;
    bool operator<(Expected_t const& other) const {
        return std::tie(link, forward, neighbour) < std::tie(other.link, other.forward, other.neighbour);
    }
};

// From each node along each link: the next node, and on to the link's end when that is further.
std::vector<Expected_t> ExpectedAt(NetworkModel_t const& model, std::uint32_t node) {
    std::vector<Expected_t> out;
    for (std::uint32_t l = 0; l < model.links.size(); ++l) {
        test::NetLink_t const& link = model.links[l];
        auto const at = std::find(link.nodes.begin(), link.nodes.end(), node);
        if (at == link.nodes.end()) continue;
        std::vector<test::Point_t> const points = link.Points(model.nodes);
        auto const pointOf = [&](std::size_t k) {
            return static_cast<std::size_t>(std::find(points.begin(), points.end(), model.nodes[link.nodes[k]].at) -
                                            points.begin());
        };
        std::size_t const k = static_cast<std::size_t>(at - link.nodes.begin());
        for (int dir : {1, -1}) {
            std::size_t const last = dir > 0 ? link.nodes.size() - 1 : 0;
            if (k == last) continue;
            std::vector<std::size_t> targets{k + dir};
            if (k + dir != last) targets.push_back(last);
            for (std::size_t t : targets) {
                std::size_t const from = pointOf(k), to = pointOf(t);
                double distance = 0;
                for (std::size_t p = std::min(from, to); p < std::max(from, to); ++p) {
                    distance += test::FlatUnits(points[p], points[p + 1]);
                }
                std::uint8_t const nodeLevel = model.nodes[link.nodes[t]].classBits & 7;
                auto const level = static_cast<std::uint8_t>(t == last ? link.level : std::min(link.level, nodeLevel));
                std::size_t const next = dir > 0 ? from + 1 : from - 1;
                out.push_back(
                    {link.nodes[t], dir > 0, level, l, distance, test::BearingOf(points[from], points[next])});
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::uint32_t ModelNode(test::NodLayout_t const& layout, std::uint32_t id) {
    auto const at = std::find(layout.nodeIds.begin(), layout.nodeIds.end(), id);
    return at == layout.nodeIds.end() ? 0xFFFFFFFF : static_cast<std::uint32_t>(at - layout.nodeIds.begin());
}

struct Read_t {
    std::vector<MDB_adj_node_info_type> list;
    int status;
};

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
        double const unit = 1u << (8 + c.distanceShift);  // S
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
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
                std::uint32_t const link = static_cast<std::uint32_t>(
                    std::find(written.linkOffsets.begin(), written.linkOffsets.end(), a.adj_lnk_ofs) -
                    written.linkOffsets.begin());
                got.push_back({ModelNode(written.layout, a.adj_node), (a.adj_flags & MDB_ADJ_FORWARD) != 0,
                               static_cast<std::uint8_t>((a.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7), link,
                               static_cast<double>(a.adj_dist), a.adj_bearing});
            }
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
                EXPECT_EQ(a.adj_dist_m,
                          static_cast<std::uint32_t>((std::uint64_t{a.adj_dist} * 40076594 + (1ull << 31)) >> 32));
                EXPECT_EQ(g.bearing, e.bearing);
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
    EXPECT_EQ(checked, 7 * 27);  // every record of every case
}

}  // namespace

namespace {

// A NOD subfile of 127 bytes of header and the given node section, format 1 or 2, with edge-node tables.
Bytes_t LiteralNod(int format, Bytes_t const& section, Bytes_t const& locations = {}, Bytes_t const& edges1 = {},
                   Bytes_t const& edges2 = {}, std::uint32_t netFlags = 0) {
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
        header.Put(103, at, 4).Put(107, size, 4).Put(111, 2, 2).Put(113, locationsAt, 4);
        header.Put(117, static_cast<std::uint32_t>(locations.size()), 4).Put(121, 3, 2).Put(123, 2, 1);
    }
    std::uint16_t const edgeSize = format == 1 ? 9 : 10;
    if (!edges1.empty()) header.Put(49, edges1At, 4).Put(53, static_cast<std::uint32_t>(edges1.size()), 4);
    if (!edges2.empty()) header.Put(63, edges2At, 4).Put(67, static_cast<std::uint32_t>(edges2.size()), 4);
    header.Put(57, edgeSize, 2).Put(59, 2, 1);
    return header.Bytes() + section + locations + edges1 + edges2;
}

// Format 1: node 0 (delta bytes FF 0F 80, one adjacency record), then its block, one roundabout link.
Bytes_t Format1Node(Bytes_t const& record) {
    Bytes_t node = test::Hex("00 43 FF 0F 80") + record;
    node[0] = static_cast<std::uint8_t>(node.size() - 1);  // The block follows right behind.
    return node + test::Hex("04 10 00 00 20 00 00 01 00 23 01 40 2B 45 01");
}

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
        EXPECT_EQ(adjacency.adj_dist, c.raw * 256);
        EXPECT_EQ(adjacency.adj_bearing, 0x40);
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
    return test::Hex("60 01 F0 FF  43 00 40 91 03 A4 06 00 C7 12 14 50 00  00  00 10 00 00  C2 00 70 03") +
           test::Hex("90 3A  00 10 00 00  00 20 00 00  00 01 00 00  1E 00  02 01 02 01") +
           test::Hex("2B 3B D2 5B 01 58 11 09  77 07 00  06 00 0C 01  55 01  05");
}

TEST(RoutingNodeBytes, Format2BlockEntriesAndBothCodings) {
    NodView_t nod(LiteralNod(2, Format2Section(), test::Hex("1A 00 00")));
    ASSERT_EQ(nod.status, 0);
    MDB_rte_node_block_type block;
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
        info.lnk_node = 0xFFFF;
        ASSERT_EQ(mdb_get_link_info_frmt2(&nod.view.nod, &block, &info, 1, 1), 0);
        EXPECT_EQ(info.lnk_ofs, l.offset);
        EXPECT_EQ(info.lnk_attr, l.attributes);
        EXPECT_EQ(info.lnk_node, l.node);  // an absolute entry leaves it
        EXPECT_EQ(info.lnk_val, l.value);
        MDB_rte_link_type_frmt2_type type;
        ASSERT_EQ(mdb_find_link_type_frmt2(&nod.view.nod, &block, l.index, &type), 0);
        EXPECT_EQ(type.lnk_type, l.type);
        EXPECT_EQ(type.end_lnk, l.index + 1);
    }
    std::uint32_t external = 0;
    ASSERT_EQ(mdb_get_extern_node_id_frmt2(&nod.view.nod, &block, 0, &external), 0);
    EXPECT_EQ(external, 0x777u);
    EXPECT_EQ(mdb_get_extern_node_id_frmt2(&nod.view.nod, &block, 1, &external), 1);
    EXPECT_EQ(external, 0xFFFFFFFFu);

    // Node 0, absolute coding: to the external neighbour along link 0, then against link 1 to node 5.
    MDB_adj_node_info_type list[2];
    std::uint8_t count = 0;
    std::uint32_t end = 0;
    ASSERT_EQ(MDB_get_node_adj_list(&nod.view, 0, list, 2, &count, &end, nullptr, 1), 0);
    ASSERT_EQ(count, 2);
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
    EXPECT_EQ(list[0].adj_bearing, 189);  // west, a little south
    EXPECT_EQ(list[0].adj_dist, 3840u);   // 3849 rounded to 256
    EXPECT_EQ(list[0].adj_dist_m, 36u);
    EXPECT_EQ(list[0].adj_rec_flags, 2);
    EXPECT_EQ(list[0].adj_flags,
              MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_FORWARD | 2u << 11 | 3u << 14 | 0x155u << 17 | 2u << 28);
}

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
        section.resize(8, 0);
        section = section + test::Hex("00 00  00 10 00 00  00 20 00 00  00 00 00 00  08 00  00 00 01");
        NodView_t nod(LiteralNod(2, section, test::Hex("08 00 00"), {}, {}, c.netFlags));
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = 0;
        ASSERT_EQ(MDB_get_node_info(&nod.view, &block, &node), c.status);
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
    for (auto const& c : cases) {
        scposn_type const position{c.lat, c.lon};
        std::uint32_t node = 0;
        EXPECT_EQ(RTE_find_edge_node(c.view, &position, &node, c.level), c.status) << (&c - cases);
        EXPECT_EQ(node, c.node) << (&c - cases);
    }
}

}  // namespace
