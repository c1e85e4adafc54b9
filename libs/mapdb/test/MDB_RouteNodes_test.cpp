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
