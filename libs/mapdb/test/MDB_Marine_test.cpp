/*
 * Packs hand-built marine layers into an in-memory chart and reads them back through the mdb_mar
 * functions. Marine_t holds the database, the handle and the work area; Open has to succeed before
 * a test reads nodes, adjacencies, radii or bridges, and it leaves the first layer current until
 * mdb_mar_open_layer_at_depth picks another. The reads return 0 on success, 1 for bad input and 3
 * where nothing is found or a walk has ended. The last test repeats the reads on damaged copies of
 * the file.
 */
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MDB_MarineFile.h"
#include "Test_Allocations.h"
#include "Test_MapBytes.h"
#include "Test_MapFiles.h"
#include "Test_MapsDatabase.h"
#include "features/MDB_Marine.h"

namespace {

using martest::cHeader;
using martest::Deep;
using martest::Layer_t;
using martest::MarFile;
using martest::Shallow;
using test::Bytes_t;

struct Marine_t {
    explicit Marine_t(Bytes_t const& mar, bool withSlot = true) : database(true) {
        test::TestMap_t map;
        auto subfiles = map.Subfiles();
        // Without the slot the chart still packs and can be found, so a failing Open is then down
        // to the marine subfile alone.
        if (withSlot) subfiles[".MAR"] = mar;
        database.Add(L"CHART.VMP", test::PackVmp(subfiles));
        handle.database = database;
    }
    int Open() { return mdb_mar_read_header(&wa, "CHART", handle, 42); }

    // Declared first, so it is built before handle and wa and destroyed after them.
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    mdb_mar_wa_t wa;
};

TEST(Marine, NodesAdjacenciesAndPositions) {
    Marine_t marine(MarFile({Shallow(), Deep()}));
    ASSERT_EQ(marine.Open(), 0);
    EXPECT_EQ(marine.wa.values.layer_count, 2u);
    EXPECT_EQ(marine.wa.values.map_id, 42u);
    EXPECT_EQ(marine.wa.values.layer.depth, 5);
    mdb_mar_node_t node{};
    node.index = 1;
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    EXPECT_EQ(node.first_adjacency, 1u);
    // Counts come from the next node's start: node 1 starts at adjacency 1 and node 2 at 2, giving
    // 1. Node 2 is the last, so the table's end, 2 records, closes it and gives 0.
    EXPECT_EQ(node.adjacency_count, 1u);
    EXPECT_EQ(node.backward_count, 1u);
    EXPECT_EQ(node.radius, 16);
    node.index = 2;
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    EXPECT_EQ(node.radius, -1);  // all ones
    EXPECT_EQ(node.adjacency_count, 0u);
    node.index = 3;
    EXPECT_EQ(mdb_mar_read_node(&marine.wa, &node), 1);

    mdb_mar_adj_t adjacency{};
    ASSERT_EQ(mdb_mar_read_adj(&marine.wa, 0, 0, &adjacency), 0);
    EXPECT_EQ(adjacency.packed, 1u | (1u << 24));     // to node 1; the first end's flag
    // Reference 0x00 picks block 0, based at 1000 and 2000, and its vertex (1, 2). Reference 0x11
    // picks block 1, based at 5000 and 6000, and its vertex (7, 8).
    EXPECT_EQ(adjacency.first.lat, (2000 + 1) * 16);  // the first coordinate is the latitude
    EXPECT_EQ(adjacency.first.lon, (1000 + 2) * 16);
    EXPECT_EQ(adjacency.second.lat, (6000 + 7) * 16);
    ASSERT_EQ(mdb_mar_read_adj(&marine.wa, 0, 1, &adjacency), 0);  // seen from its second end: reversed
    EXPECT_EQ(adjacency.packed, 0u | (1u << 25));
    EXPECT_EQ(adjacency.first.lat, (6000 + 7) * 16);
    EXPECT_EQ(mdb_mar_read_adj(&marine.wa, 2, 0, &adjacency), 1);

    node.index = 1;
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    // The walk keeps a pointer to node, so node must stay alive and unchanged until the walk ends.
    mdb_mar_adj_read_wa_t walk{0, &node};
    ASSERT_EQ(mdb_mar_read_frst_adj(&marine.wa, &walk, &adjacency), 0);
    EXPECT_EQ(adjacency.packed & 0xFFFFFF, 2u);  // adjacency 1 forwards, to node 2
    ASSERT_EQ(mdb_mar_read_nxt_adj(&marine.wa, &walk, &adjacency), 0);
    EXPECT_EQ(adjacency.packed & 0xFFFFFF, 0u);  // backward entry 1: adjacency 0 from its second end
    EXPECT_EQ(mdb_mar_read_nxt_adj(&marine.wa, &walk, &adjacency), 3);
}

TEST(Marine, RadiiAndBridges) {
    Marine_t marine(MarFile({Shallow()}));
    ASSERT_EQ(marine.Open(), 0);
    mdb_mar_node_t node{};
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    std::uint8_t radius = 0;
    // Positions have no fixed width: position 0 takes 5 bits, a set bit and a 4-bit value, while
    // position 1 is one clear bit. Position 2 is therefore reached by stepping over both, at bit
    // 6.
    struct {
        std::uint32_t position;
        std::uint8_t radius;
    } const cases[] = {{0, 255}, {1, 255}, {2, 17}};  // 15 of 15; none; max(0, 1) × 255 / 15
    for (auto const& c : cases) {
        ASSERT_EQ(mdb_mar_read_radius(&marine.wa, &node, c.position, &radius), 0);
        EXPECT_EQ(radius, c.radius) << c.position;
    }
    node.index = 1;
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    ASSERT_EQ(mdb_mar_read_radius(&marine.wa, &node, 0, &radius), 0);
    EXPECT_EQ(radius, 85);  // 5 × 255 / 15
    node.index = 2;
    // Node 2 has no radius start (-1), and the read still succeeds, with 255.
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    ASSERT_EQ(mdb_mar_read_radius(&marine.wa, &node, 0, &radius), 0);
    EXPECT_EQ(radius, 255);
    std::int32_t height = 0;
    EXPECT_EQ(mdb_mar_read_bridge_height(&marine.wa, 0, &height), 0);
    EXPECT_EQ(height, 120);
    EXPECT_EQ(mdb_mar_read_bridge_height(&marine.wa, 1, &height), 0);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(mdb_mar_read_bridge_height(&marine.wa, 2, &height), 1);  // two records share the key
    EXPECT_EQ(mdb_mar_read_bridge_height(&marine.wa, 3, &height), 3);
    Layer_t flat = Shallow();
    // With n at 0 instead of 4, opening the file and reading the node still work, but the radius
    // read must fail with 1.
    flat.n = 0;
    Marine_t bits(MarFile({flat}));
    ASSERT_EQ(bits.Open(), 0);
    node.index = 0;
    ASSERT_EQ(mdb_mar_read_node(&bits.wa, &node), 0);
    EXPECT_EQ(mdb_mar_read_radius(&bits.wa, &node, 0, &radius), 1);
}

TEST(Marine, LayersByDepthAndWiderFields) {
    Marine_t marine(MarFile({Shallow(), Deep()}));
    ASSERT_EQ(marine.Open(), 0);
    EXPECT_EQ(mdb_mar_open_layer_at_depth(&marine.wa, 5), 0);
    EXPECT_EQ(mdb_mar_open_layer_at_depth(&marine.wa, 11), 3);
    // The layer chosen is the shallowest one at least as deep as asked: of 5 and 10, depth 7 gets
    // 10. Depth 11 exceeds both and gave 3 above.
    ASSERT_EQ(mdb_mar_open_layer_at_depth(&marine.wa, 7), 0);
    EXPECT_EQ(marine.wa.values.layer.depth, 10);
    EXPECT_EQ(marine.wa.values.layer.index, 1);
    mdb_mar_node_t node{};
    ASSERT_EQ(mdb_mar_read_node(&marine.wa, &node), 0);
    EXPECT_EQ(node.flag, 1);
    EXPECT_EQ(node.first_adjacency, 0u);  // without the flag bit
    mdb_mar_adj_t adjacency{};
    ASSERT_EQ(mdb_mar_read_adj(&marine.wa, 0, 0, &adjacency), 0);
    // Stored references count from 1: the bytes 2c 01 are 300, hence node 299.
    EXPECT_EQ(adjacency.packed & 0xFFFFFF, 299u);  // a two-byte reference
    mdb_mar_lyr_info_t layer{};
    EXPECT_EQ(mdb_mar_read_layer_header(&marine.wa, 2, &layer), 1);
    EXPECT_EQ(mdb_mar_read_layer_header(&marine.wa, 0, nullptr), 1);

    Bytes_t empty = cHeader;
    // Byte 29 is the low byte of the layer table's size, 0xb8 for two layers of 92 bytes; the
    // bytes above it are already zero.
    empty[29] = 0;  // no layers
    Marine_t none(empty);
    ASSERT_EQ(none.Open(), 0);
    EXPECT_EQ(mdb_mar_open_layer_at_depth(&none.wa, 0), 3);
}

TEST(Marine, AbsentOrMalformed) {
    Marine_t noSlot(MarFile({Shallow()}), false);
    EXPECT_EQ(noSlot.Open(), 3);
    Bytes_t spoilt = MarFile({Shallow()});
    // Byte 12 holds 1 in a header that opens. A subfile that is present but rejected gives 1,
    // where an absent one gives 3.
    spoilt[12] = 2;
    Marine_t version(spoilt);
    EXPECT_EQ(version.Open(), 1);
    // Nothing is added to this database, so the chart itself is missing, which gives the same 3 as
    // a chart without the slot.
    test::MemoryMapsDatabase_t separate;
    MDB_user_hndl_type handle;
    handle.database = separate;
    mdb_mar_wa_t wa;
    EXPECT_EQ(mdb_mar_read_header(&wa, "CHART", handle, 1), 3);
}

TEST(Marine, DamagedFilesFailSafely) {
    using testing::AnyOf;
    test::ForEachDamagedWithin(MarFile({Shallow(), Deep()}), 300, test::cFileReadBuffer, [](Bytes_t const& bytes) {
        // Optional, so that the fixture can be built inside the scope of packing and still be used
        // after that scope ends.
        std::optional<Marine_t> marine;
        {
            test::Unwatched_t const packing;
            marine.emplace(bytes);
        }
        mdb_mar_wa_t& wa = marine->wa;
        int const open = marine->Open();
        // A 3 would mean an absent slot, and damaging the subfile's bytes does not remove it.
        EXPECT_THAT(open, AnyOf(0, 1));
        if (open != 0) return;
        for (std::int32_t depth : {0, 7}) {
            int const layer = mdb_mar_open_layer_at_depth(&wa, depth);
            EXPECT_THAT(layer, AnyOf(0, 1, 3));
            if (layer != 0) continue;
            auto const& tables = wa.values.layer;
            for (std::uint32_t index = 0; index < 4; ++index) {
                mdb_mar_node_t node{};
                node.index = index;
                int const read = mdb_mar_read_node(&wa, &node);
                EXPECT_THAT(read, AnyOf(0, 1));
                if (read != 0) continue;
                // A node's adjacencies lie in the layer's tables, and the walk over them takes one step for each.
                EXPECT_LE(std::uint64_t{node.first_adjacency} + node.adjacency_count, tables.adjacencies.count);
                EXPECT_LE(std::uint64_t{node.first_backward} + node.backward_count, tables.backward.count);
                // Widened before adding, because a 32-bit sum could wrap and make the limit on
                // steps too small.
                std::uint64_t const adjacencies = std::uint64_t{node.adjacency_count} + node.backward_count;
                mdb_mar_adj_read_wa_t walk{0, &node};
                mdb_mar_adj_t adjacency{};
                std::uint64_t steps = 0;
                int status = mdb_mar_read_frst_adj(&wa, &walk, &adjacency);
                // The loop allows one step more than the node has adjacencies, so a walk that runs
                // on is caught without looping forever: with 2 adjacencies a third success makes
                // steps 3 and fails the check below.
                for (; status == 0 && steps <= adjacencies; status = mdb_mar_read_nxt_adj(&wa, &walk, &adjacency)) {
                    ++steps;
                }
                EXPECT_THAT(status, AnyOf(1, 3));
                EXPECT_LE(steps, adjacencies);
                std::uint8_t radius = 0;
                EXPECT_THAT(mdb_mar_read_radius(&wa, &node, 3, &radius), AnyOf(0, 1));
            }
            std::int32_t height = 0;
            EXPECT_THAT(mdb_mar_read_bridge_height(&wa, 2, &height), AnyOf(0, 1, 3));
        }
    });
}

}  // namespace
