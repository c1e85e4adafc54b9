// A route search's memo of decoded nodes answers every node and list request as the readers answer it from the file,
// with room to spare, once its room is full and it starts over, and in a room too small for it; spares the readers'
// caches the requests it answers, and holds no more than its room.
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_RouteProbe.h"
#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"

namespace {

auto Fields(MDB_adj_node_info_type const& a) {
    return std::make_tuple(a.adj_node, a.adj_lnk_ofs, a.adj_dist_m, a.adj_dist, a.adj_flags, a.adj_lnk_ndx,
                           a.adj_bearing, a.adj_est_angle, a.adj_est_ratio, a.adj_first_node, a.adj_rec_flags,
                           a.adj_class);
}

// A route work area with the search's caches and a statistics record, as the search lays them.
struct Route_t {
    Route_t() {
        MDB_init_route_config(&cfg);
        blocks.resize(cfg.blk_cache_cnt);
        links.resize(cfg.lnk_cache_cnt);
        work.cfg = &cfg;
        work.blk_cache = blocks.data();
        work.lnk_cache = links.data();
        work.stats = &stats;
    }
    MDB_rte_cfg_type cfg;
    std::vector<MDB_rte_node_block_type> blocks;
    std::vector<rte_link_info_type> links;
    MDB_rte_stats_type stats;
    RTE_wa_type work{};
};

TEST(NodeMemo, AnswersEveryRequestAsTheReadersDo) {
    test::NetworkModel_t const model = test::GenerateNetwork({.nodes = 1500, .seed = 9});
    // The whole network's nodes and lists take about 300 KiB; 600 KiB, of which the memo holds half, is full part-way
    // through the nodes; 40 KiB cannot take the memo's first chunk of nodes.
    std::size_t const rooms[] = {64u << 20, 600u << 10, 40u << 10};
    for (auto [format, room] :
         {std::pair{1, rooms[0]}, {2, rooms[0]}, {1, rooms[1]}, {2, rooms[1]}, {1, rooms[2]}, {2, rooms[2]}}) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", room " << room);
        test::RoutePairs_t map(model, format, 0);
        ASSERT_EQ(map.status, 0);
        Route_t plain, memo;
        rte_open_search_room(&memo.work, room);
        rte_node_memo_attach(&memo.work);
        std::uint64_t requests = 0;
        for (auto const& [id, modelNode] : map.node) {
            // Each node is asked for twice: the second answer comes from the memo.
            MDB_rte_node_block_type block, memoBlock;
            MDB_rte_node_info_type node, memoNode;
            node.node_id = memoNode.node_id = id;
            int const status = RTE_get_node_info(&map.view, &block, &node, &plain.work);
            for (int twice = 0; twice < 2; ++twice) {
                ASSERT_EQ(RTE_get_node_info(&map.view, &memoBlock, &memoNode, &memo.work), status) << id;
            }
            ASSERT_EQ(status, 0);
            EXPECT_EQ(std::tie(memoNode.posn.lat, memoNode.posn.lon, memoNode.node_flags, memoNode.blk_id),
                      std::tie(node.posn.lat, node.posn.lon, node.node_flags, node.blk_id));
            std::array<MDB_adj_node_info_type, 30> all;
            std::uint8_t total = 0;
            RTE_get_node_adj_list(&map.view, &plain.work, &node, &block, 0, all.data(), 30, &total, nullptr, nullptr,
                                  nullptr, 1);
            // Every level, with and without all levels, whole or filtered by each record's neighbour, link or both,
            // into arrays of 1, 2, 3 and 30 entries.
            for (std::uint8_t level = 0; level < 5; ++level) {
                for (std::uint8_t allLevels : std::array<std::uint8_t, 2>{0, 1}) {
                    for (int filter = -1; filter < 3 * total; ++filter) {
                        MDB_adj_node_info_type const& by = all[filter < 0 ? 0 : filter / 3];
                        std::uint32_t const* neighbour = filter >= 0 && filter % 3 != 1 ? &by.adj_node : nullptr;
                        std::uint32_t const* link = filter >= 0 && filter % 3 != 0 ? &by.adj_lnk_ofs : nullptr;
                        for (std::uint8_t capacity : std::array<std::uint8_t, 4>{1, 2, 3, 30}) {
                            std::array<MDB_adj_node_info_type, 30> expected, got;
                            std::uint8_t expectedCount = 0, gotCount = 0;
                            std::uint32_t expectedEnd = 0, gotEnd = 0;
                            int const want = RTE_get_node_adj_list(&map.view, &plain.work, &node, &block, level,
                                                                   expected.data(), capacity, &expectedCount,
                                                                   &expectedEnd, neighbour, link, allLevels);
                            int const have =
                                RTE_get_node_adj_list(&map.view, &memo.work, &memoNode, &memoBlock, level, got.data(),
                                                      capacity, &gotCount, &gotEnd, neighbour, link, allLevels);
                            ++requests;
                            ASSERT_EQ(std::tie(have, gotCount, gotEnd), std::tie(want, expectedCount, expectedEnd))
                                << "node " << id << ", level " << int{level} << ", filter " << filter << ", capacity "
                                << int{capacity};
                            for (std::uint8_t i = 0; i < gotCount; ++i) {
                                ASSERT_EQ(Fields(got[i]), Fields(expected[i])) << "node " << id << ", entry " << int{i};
                            }
                        }
                    }
                }
            }
        }
        rte_node_memo_detach(&memo.work);
        rte_close_search_room(&memo.work);
        EXPECT_LE(rte_search_room_peak(), room);
        EXPECT_GT(requests, 50000u);
        std::uint64_t const plainReads = plain.stats.blk_hits + plain.stats.blk_misses;
        std::uint64_t const memoReads = memo.stats.blk_hits + memo.stats.blk_misses;
        if (room == rooms[0]) {
            // The memo reads each node and list through the caches once.
            EXPECT_LT(memoReads * 100, plainReads) << memoReads << " against " << plainReads;
        } else if (room == rooms[1]) {
            // Full, it starts over and holds the nodes asked for next: again, most nodes are read once.
            EXPECT_LT(memoReads * 50, plainReads) << memoReads << " against " << plainReads;
        } else {
            // Without room, it leaves most reads to the caches.
            EXPECT_GT(memoReads * 2, plainReads) << memoReads << " against " << plainReads;
            EXPECT_LT(memoReads, plainReads) << memoReads << " against " << plainReads;
        }
    }
}

}  // namespace
