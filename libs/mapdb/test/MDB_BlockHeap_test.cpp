#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "bits/MDB_BlockHeap.h"

namespace {

// The index of an allocated block, or −1 for null.
long IndexOf(mdb_blk_heap_wa_type const& heap, void const* block) {
    if (block == nullptr) return -1;
    return (static_cast<unsigned char const*>(block) - heap.base) / static_cast<long>(heap.blk_sz);
}

std::vector<long> AllocAll(mdb_blk_heap_wa_type& heap) {
    std::vector<long> got;
    while (void* block = mdb_blk_heap_alloc(&heap)) got.push_back(IndexOf(heap, block));
    return got;
}

std::vector<long> Range(long first, long end) {
    std::vector<long> out;
    for (long i = first; i < end; ++i) out.push_back(i);
    return out;
}

TEST(MDB_BlockHeap, CreateRefusesShortOrNullAndLaysOutTheBitmap) {
    std::vector<unsigned char> buffer(1600, 0xEE);
    mdb_blk_heap_wa_type heap;
    EXPECT_EQ(mdb_create_blk_heap(&heap, buffer.data(), 39, 20), 2);
    EXPECT_EQ(mdb_create_blk_heap(&heap, nullptr, 800, 20), 1);
    EXPECT_EQ(mdb_create_blk_heap(&heap, buffer.data(), 15, 4), 2);  // Raised to 8: one block.

    struct Case {
        std::uint32_t length, blockSize;
        std::uint32_t total, bitmapBlocks;
    } const cases[] = {
        {800, 20, 40, 1},   // 5 bitmap bytes in one block.
        {1600, 8, 200, 4},  // 25 bitmap bytes need four 8-byte blocks.
        {1600, 3, 200, 4},  // Block size raised to 8.
        {16, 8, 2, 1},      // The least heap: one bitmap block, one free block.
        {810, 20, 40, 1},   // A partial last block is not used.
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.length * 100 + c.blockSize);
        ASSERT_EQ(mdb_create_blk_heap(&heap, buffer.data(), c.length, c.blockSize), 0);
        EXPECT_EQ(heap.total_cnt, c.total);
        EXPECT_EQ(heap.bitmap_cnt, c.bitmapBlocks);
        EXPECT_EQ(heap.free_cnt, c.total - c.bitmapBlocks);
        EXPECT_EQ(heap.low_free_cnt, c.total - c.bitmapBlocks);
        EXPECT_EQ(heap.first_free, c.bitmapBlocks);
        // The bitmap marks its own blocks allocated and nothing else.
        for (std::uint32_t i = 0; i < c.total; ++i) {
            EXPECT_EQ(buffer[i / 8] >> (i % 8) & 1, i < c.bitmapBlocks ? 1 : 0) << i;
        }
        EXPECT_EQ(AllocAll(heap), Range(c.bitmapBlocks, c.total));
        EXPECT_EQ(heap.free_cnt, 0u);
        EXPECT_EQ(heap.low_free_cnt, 0u);
    }
}

TEST(MDB_BlockHeap, FreeReturnsBlocksToTheFrontAndIgnoresStrangers) {
    std::vector<unsigned char> buffer(800);
    mdb_blk_heap_wa_type heap;
    ASSERT_EQ(mdb_create_blk_heap(&heap, buffer.data(), 800, 20), 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) blocks.push_back(mdb_blk_heap_alloc(&heap));
    EXPECT_EQ(heap.free_cnt, 34u);
    EXPECT_EQ(heap.low_free_cnt, 34u);

    mdb_blk_heap_free(&heap, blocks[1]);  // Block 2.
    mdb_blk_heap_free(&heap, blocks[3]);  // Block 4.
    EXPECT_EQ(heap.free_cnt, 36u);
    EXPECT_EQ(heap.low_free_cnt, 34u);

    // None of these names an allocated block.
    unsigned char outside[20];
    mdb_blk_heap_free(&heap, blocks[1]);            // Freed already.
    mdb_blk_heap_free(&heap, buffer.data() + 200);  // Block 10, never handed out.
    mdb_blk_heap_free(&heap, buffer.data());        // The bitmap.
    mdb_blk_heap_free(&heap, buffer.data() + 30);   // Inside block 1, not at its start.
    mdb_blk_heap_free(&heap, buffer.data() + 800);  // Just past the end.
    mdb_blk_heap_free(&heap, outside);
    mdb_blk_heap_free(&heap, nullptr);
    EXPECT_EQ(heap.free_cnt, 36u);

    // Last freed first, then the untouched blocks in index order.
    std::vector<long> expected = {4, 2};
    for (long i = 6; i < 40; ++i) expected.push_back(i);
    EXPECT_EQ(AllocAll(heap), expected);
    EXPECT_EQ(heap.low_free_cnt, 0u);
}

TEST(MDB_BlockHeap, ResizeMovesTheEndByWholeFreeBlocks) {
    std::vector<unsigned char> buffer(800);
    mdb_blk_heap_wa_type heap;
    ASSERT_EQ(mdb_create_blk_heap(&heap, buffer.data(), 800, 20), 0);
    for (int i = 0; i < 6; ++i) mdb_blk_heap_alloc(&heap);  // Blocks 1 to 6.
    // Free list: 4, 5, 2, 6, then 7 to 39.
    for (long index : {6, 2, 5, 4}) mdb_blk_heap_free(&heap, buffer.data() + index * 20);
    EXPECT_EQ(heap.free_cnt, 37u);
    EXPECT_EQ(heap.low_free_cnt, 33u);

    // Block 3 is in use, so the end cannot move below it; nothing changes.
    EXPECT_EQ(mdb_resize_heap(&heap, 60), 2);
    EXPECT_EQ(heap.total_cnt, 40u);
    EXPECT_EQ(heap.free_cnt, 37u);
    // Beyond the length the heap was made with.
    EXPECT_EQ(mdb_resize_heap(&heap, 801), 1);
    EXPECT_EQ(heap.total_cnt, 40u);

    // Down to blocks 0 to 3 (a partial block is dropped): only block 2 stays free.
    EXPECT_EQ(mdb_resize_heap(&heap, 95), 0);
    EXPECT_EQ(heap.total_cnt, 4u);
    EXPECT_EQ(heap.free_cnt, 1u);
    EXPECT_EQ(heap.low_free_cnt, 33u);
    mdb_blk_heap_free(&heap, buffer.data() + 5 * 20);  // Dropped with the top: not the heap's now.
    EXPECT_EQ(heap.free_cnt, 1u);

    // Up to 10 blocks: the new ones follow the free list in index order.
    EXPECT_EQ(mdb_resize_heap(&heap, 200), 0);
    EXPECT_EQ(heap.total_cnt, 10u);
    EXPECT_EQ(heap.free_cnt, 7u);
    EXPECT_EQ(AllocAll(heap), (std::vector<long>{2, 4, 5, 6, 7, 8, 9}));

    // Growing an exhausted heap, and back to its full length.
    EXPECT_EQ(mdb_resize_heap(&heap, 800), 0);
    EXPECT_EQ(heap.free_cnt, 30u);
    EXPECT_EQ(heap.low_free_cnt, 0u);
    EXPECT_EQ(AllocAll(heap), Range(10, 40));
    EXPECT_EQ(mdb_resize_heap(&heap, 800), 0);  // No move.
    EXPECT_EQ(heap.total_cnt, 40u);
}

}  // namespace
