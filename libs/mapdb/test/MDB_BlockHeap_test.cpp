#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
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
        EXPECT_EQ(mdb_blk_heap_bitmap_cnt(&heap), c.bitmapBlocks);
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

// A heap over a large buffer holds only what it uses: making it writes the bitmap, handing out a block writes nothing,
// and a freed block gets its link. So a search whose buffer is gigabytes large does not touch it all.
TEST(MDB_BlockHeap, TouchesOnlyTheBitmapAndTheBlocksItHandsOut) {
    constexpr std::uint32_t cLength = 1u << 20, cBlock = 24;
    std::vector<unsigned char> buffer(cLength, 0xEE);
    mdb_blk_heap_wa_type heap;
    ASSERT_EQ(mdb_create_blk_heap(&heap, buffer.data(), cLength, cBlock), 0);
    // 43,690 blocks: a bitmap of 5,462 bytes in 228 blocks.
    std::uint32_t const bitmapBytes = 228 * cBlock;
    ASSERT_EQ(mdb_blk_heap_bitmap_cnt(&heap), 228u);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(mdb_blk_heap_alloc(&heap));
    EXPECT_TRUE(std::all_of(buffer.begin() + bitmapBytes, buffer.end(), [](unsigned char b) { return b == 0xEE; }));
    mdb_blk_heap_free(&heap, blocks[1]);
    auto const untouched = [&](std::size_t from, std::size_t to) {
        return std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(from),
                           buffer.begin() + static_cast<std::ptrdiff_t>(to), [](unsigned char b) { return b == 0xEE; });
    };
    std::size_t const freed = (228 + 1) * cBlock;
    EXPECT_TRUE(untouched(bitmapBytes, freed));
    EXPECT_FALSE(untouched(freed, freed + 4));  // Its link to block 231, the first never handed out.
    EXPECT_TRUE(untouched(freed + 4, cLength));
}

// Any run of allocations, releases and resizes hands out the blocks that a list threaded through every free block, in
// index order when the heap is made, would: the last freed first, then the rest in the order they were threaded.
TEST(MDB_BlockHeap, HandsOutWhatAFullyThreadedListWould) {
    constexpr std::uint32_t cBlock = 20, cLength = 200 * cBlock;
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run) {
        std::vector<unsigned char> buffer(cLength);
        mdb_blk_heap_wa_type heap;
        ASSERT_EQ(mdb_create_blk_heap(&heap, buffer.data(), cLength, cBlock), 0);
        long const bitmap = mdb_blk_heap_bitmap_cnt(&heap);
        std::deque<long> model;  // The free list.
        for (long i = bitmap; i < 200; ++i) model.push_back(i);
        std::vector<long> held;
        long total = 200;
        for (int step = 0; step < 400; ++step) {
            int const what = std::uniform_int_distribution<int>(0, 9)(random);
            if (what < 5) {
                long const got = IndexOf(heap, mdb_blk_heap_alloc(&heap));
                long const expected = model.empty() ? -1 : model.front();
                ASSERT_EQ(got, expected) << run << ' ' << step;
                if (got >= 0) model.pop_front(), held.push_back(got);
            } else if (what < 8 && !held.empty()) {
                std::size_t const at = std::uniform_int_distribution<std::size_t>(0, held.size() - 1)(random);
                mdb_blk_heap_free(&heap, buffer.data() + held[at] * cBlock);
                model.push_front(held[at]);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                long const top = std::uniform_int_distribution<long>(bitmap + 1, 200)(random);
                bool const fits = std::none_of(held.begin(), held.end(), [&](long i) { return i >= top; });
                ASSERT_EQ(mdb_resize_heap(&heap, static_cast<std::uint32_t>(top * cBlock)), fits ? 0 : 2);
                if (!fits) continue;
                std::erase_if(model, [&](long i) { return i >= top; });
                for (long i = total; i < top; ++i) model.push_back(i);
                total = top;
            }
            ASSERT_EQ(heap.free_cnt, model.size()) << run << ' ' << step;
        }
    }
}

}  // namespace
