/*
 * Both tests put known pairs of rush-hour categories into NOD data and read them back by node
 * block and link index. The format 2 test lets the writer lay out a small network, while the
 * format 1 test sets the bytes by hand. In each, the block header is read first because the lookup
 * works from it, and an index one past the last link must fail.
 */
#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_MapBytes.h"
#include "Test_MapFiles.h"
#include "Test_MapsDatabase.h"
#include "Test_NodWriter.h"
#include "core/MDB_Open.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using test::Bytes_t;
using test::operator+;

// Format 2: the categories the NOD writer put into each link entry, by the link's first node's block and index.
TEST(RushHour, CategoriesOfFormat2LinkEntries) {
    test::NetworkModel_t model = test::SmallNetwork();
    for (std::size_t l = 0; l < model.links.size(); ++l) {
        // Both values stay within 0 to 7. They differ by 2l + 1, which is odd, so they are never
        // equal and a swapped pair would show: link 3 gets 3 and 2.
        model.links[l].rushHour = std::pair<std::uint8_t, std::uint8_t>(static_cast<std::uint8_t>(l % 8),
                                                                        static_cast<std::uint8_t>((3 * l + 1) % 8));
    }
    model.links[2].access = 5;  // Some links carry a value, so entries have a value index.
    test::WrittenNod_t const written = test::WriteNod(model, {.format = 2, .nodesPerBlock = 3});
    test::NodView_t nod(written.bytes);
    ASSERT_EQ(nod.status, 0);
    for (std::size_t l = 0; l < model.links.size(); ++l) {
        std::uint32_t const first = model.links[l].nodes[0];
        // The lookup goes through the first node's block, so links that start at a foreign node
        // are left out.
        if (model.nodes[first].foreign) continue;
        MDB_rte_node_block_type block;
        block.blk_id = written.layout.blockIds[first];
        ASSERT_EQ(rte_get_node_block_header(&nod.view, &block, nullptr), 0);
        // 9 is no category, so an output left unwritten fails the comparison.
        std::uint8_t a = 9, b = 9;
        ASSERT_EQ(mdb_get_rushhour_cats(&nod.view.nod, &block,
                                        written.layout.linkIndex[first].at(static_cast<std::uint32_t>(l)), &a, &b),
                  0)
            << l;
        EXPECT_EQ(a, model.links[l].rushHour->first) << l;
        EXPECT_EQ(b, model.links[l].rushHour->second) << l;
        EXPECT_EQ(mdb_get_rushhour_cats(&nod.view.nod, &block, block.lnk_cnt, &a, &b), 1);
    }
}

// Format 1: one byte of the link record, at 4, or at 5 with network flags bit 2.
TEST(RushHour, CategoriesOfFormat1LinkRecords) {
    for (std::uint32_t flags : {0u, 4u}) {
        test::ByteWriter_t section;
        section.U8(0).U24(0).U24(0).U8(2).U8(0);
        // The low three bits hold the first category and the next three the second: 0x1A is 011
        // 010, giving 2 and 3.
        section.U24(0x40).U8(0x21).U8(0x1A).U8(0x2B);  // Categories 2, 3 at 4; 3, 5 at 5.
        section.U24(0x50).U8(0x21).U8(0x07).U8(0x38);  // 7, 0 at 4; 0, 7 at 5.
        test::SubfileHeader_t header("NOD", 127);
        // The section starts right after the 127-byte header, and each link record takes 6 bytes:
        // three for the U24 and three single ones.
        header.Put(21, 127, 4).Put(25, static_cast<std::uint32_t>(section.Size()), 4).Put(29, flags, 4).Put(35, 6, 2);
        test::NodView_t nod(header.Bytes() + section.Bytes());
        ASSERT_EQ(nod.status, 0);
        MDB_rte_node_block_type block;
        ASSERT_EQ(rte_get_node_block_header(&nod.view, &block, nullptr), 0);
        std::uint8_t a = 0, b = 0;
        ASSERT_EQ(mdb_get_rushhour_cats(&nod.view.nod, &block, 0, &a, &b), 0);
        // With the flag clear, byte 4 (0x1A) gives 2 and 3. With it set, byte 5 (0x2B) gives 3 and
        // 5.
        EXPECT_EQ(a, flags ? 3 : 2);
        EXPECT_EQ(b, flags ? 5 : 3);
        ASSERT_EQ(mdb_get_rushhour_cats(&nod.view.nod, &block, 1, &a, &b), 0);
        EXPECT_EQ(a, flags ? 0 : 7);
        EXPECT_EQ(b, flags ? 7 : 0);
        EXPECT_EQ(mdb_get_rushhour_cats(&nod.view.nod, &block, 2, &a, &b), 1);
    }
}

}  // namespace
