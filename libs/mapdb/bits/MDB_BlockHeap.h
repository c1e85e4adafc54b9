// A heap of equal blocks over a byte range of the caller's: the route search carves its lists from one buffer with it
// and allocates nothing from the system.
//
// The first blocks hold the allocation bitmap (one bit per block, set = allocated) and are themselves marked
// allocated. Free blocks are threaded into a list by index through their first four bytes; index 0 is always a bitmap
// block, so it means "none". Block n lies at `base` + n × `blk_sz`. The blocks never handed out are the list's tail in
// index order, threaded without a word written: a heap touches only the bitmap and the blocks it has handed out, so a
// search over a buffer of gigabytes holds only the memory it uses.
#pragma once

#include <cstddef>
#include <cstdint>

struct mdb_blk_heap_wa_type {
    unsigned char* base = nullptr;
    std::uint32_t len = 0;  // Bytes in use; the blocks are len / blk_sz.
    std::uint32_t blk_sz = 0;
    std::uint32_t free_cnt = 0;
    std::uint32_t total_cnt = 0;
    std::uint32_t fresh = 0;         // Blocks from here up to the top were never handed out.
    std::uint32_t low_free_cnt = 0;  // The lowest free count since the heap was made.
    std::uint32_t first_free = 0;    // 0: none.
    std::uint32_t max_len = 0;       // The length the heap was made with; it never grows beyond it.
};

// The leading blocks that hold the bitmap, of all the blocks that the heap was made with; 0 for a heap not made.
inline std::uint32_t mdb_blk_heap_bitmap_cnt(mdb_blk_heap_wa_type const* heap) {
    if (heap->blk_sz == 0) return 0;
    std::uint32_t const bytes = (heap->max_len / heap->blk_sz + 7) / 8;
    return (bytes + heap->blk_sz - 1) / heap->blk_sz;
}

// Lays out a heap over `length` bytes at `buffer`; block sizes below 8 are raised to 8. Answers 2 when the length
// holds fewer than two blocks, 1 for a null buffer, else 0 with every block but the bitmap's free, in index order.
int mdb_create_blk_heap(mdb_blk_heap_wa_type* heap, void* buffer, std::uint32_t length, std::uint32_t blockSize);

// The first free block, marked allocated; null when none is free.
void* mdb_blk_heap_alloc(mdb_blk_heap_wa_type* heap);

// Returns a block to the front of the free list. A pointer that names no allocated block of the heap is ignored.
void mdb_blk_heap_free(mdb_blk_heap_wa_type* heap, void* block);

// Moves the heap's end to `length` bytes, by whole blocks. Shrinking drops the top blocks, each of which must be free
// (otherwise 2 and nothing changes); growing adds free blocks at the top, up to the length the heap was made with
// (beyond it 1). The free and total counts follow; the lowest free count stays.
int mdb_resize_heap(mdb_blk_heap_wa_type* heap, std::uint32_t length);
