// The block heap: its bitmap blocks, the free list threaded through the free blocks, allocation, release and resizing.
#include "bits/MDB_BlockHeap.h"

#include <algorithm>
#include <cstring>

#include "bits/MDB_Status.h"

namespace {

constexpr std::uint32_t cMinBlockSize = 8;

unsigned char* Block(mdb_blk_heap_wa_type const* heap, std::uint32_t index) {
    return heap->base + std::size_t{index} * heap->blk_sz;
}

// The blocks from `fresh` on were never handed out: they are the free list's tail in index order, linked without a
// word written, so that a heap over a large buffer touches only what it hands out.
std::uint32_t NextFree(mdb_blk_heap_wa_type const* heap, std::uint32_t index) {
    if (index >= heap->fresh) return index + 1 < heap->total_cnt ? index + 1 : 0;
    std::uint32_t next = 0;
    std::memcpy(&next, Block(heap, index), sizeof next);
    return next;
}

void SetNextFree(mdb_blk_heap_wa_type* heap, std::uint32_t index, std::uint32_t next) {
    std::memcpy(Block(heap, index), &next, sizeof next);
}

bool IsAllocated(mdb_blk_heap_wa_type const* heap, std::uint32_t index) {
    return (heap->base[index / 8] >> (index % 8) & 1) != 0;
}

void Mark(mdb_blk_heap_wa_type* heap, std::uint32_t index, bool allocated) {
    auto const bit = static_cast<unsigned char>(1u << (index % 8));
    if (allocated) {
        heap->base[index / 8] |= bit;
    } else {
        heap->base[index / 8] &= static_cast<unsigned char>(~bit);
    }
}

// Ends the free list before block `end`, which the list holds.
void EndBefore(mdb_blk_heap_wa_type* heap, std::uint32_t end) {
    if (heap->first_free == end) {
        heap->first_free = 0;
        return;
    }
    std::uint32_t index = heap->first_free;
    for (std::uint32_t steps = 1; index != 0 && steps < heap->free_cnt && NextFree(heap, index) != end; ++steps) {
        index = NextFree(heap, index);
    }
    if (index != 0) SetNextFree(heap, index, 0);
}

}  // namespace

int mdb_create_blk_heap(mdb_blk_heap_wa_type* heap, void* buffer, std::uint32_t length, std::uint32_t blockSize) {
    if (blockSize < cMinBlockSize) blockSize = cMinBlockSize;
    if (length / blockSize < 2) return MDB_NO_ROOM;
    if (buffer == nullptr) return MDB_FAILED;
    *heap = {};
    heap->base = static_cast<unsigned char*>(buffer);
    heap->len = length;
    heap->max_len = length;
    heap->blk_sz = blockSize;
    heap->total_cnt = length / blockSize;
    std::uint32_t const bitmapBlocks = mdb_blk_heap_bitmap_cnt(heap);
    std::memset(heap->base, 0, std::size_t{bitmapBlocks} * blockSize);
    for (std::uint32_t index = 0; index < bitmapBlocks; ++index) Mark(heap, index, true);
    heap->fresh = bitmapBlocks;
    heap->first_free = bitmapBlocks < heap->total_cnt ? bitmapBlocks : 0;
    heap->free_cnt = heap->total_cnt - bitmapBlocks;
    heap->low_free_cnt = heap->free_cnt;
    return MDB_DONE;
}

void* mdb_blk_heap_alloc(mdb_blk_heap_wa_type* heap) {
    std::uint32_t const index = heap->first_free;
    if (index == 0) return nullptr;
    heap->first_free = NextFree(heap, index);
    if (index >= heap->fresh) heap->fresh = index + 1;
    Mark(heap, index, true);
    --heap->free_cnt;
    if (heap->free_cnt < heap->low_free_cnt) heap->low_free_cnt = heap->free_cnt;
    return Block(heap, index);
}

void mdb_blk_heap_free(mdb_blk_heap_wa_type* heap, void* block) {
    auto const at = reinterpret_cast<std::uintptr_t>(block);
    auto const base = reinterpret_cast<std::uintptr_t>(heap->base);
    if (heap->base == nullptr || at < base) return;
    std::size_t const offset = at - base;
    if (offset % heap->blk_sz != 0 || offset / heap->blk_sz >= heap->total_cnt) return;
    auto const index = static_cast<std::uint32_t>(offset / heap->blk_sz);
    if (index < mdb_blk_heap_bitmap_cnt(heap) || !IsAllocated(heap, index)) return;
    Mark(heap, index, false);
    SetNextFree(heap, index, heap->first_free);
    heap->first_free = index;
    ++heap->free_cnt;
}

int mdb_resize_heap(mdb_blk_heap_wa_type* heap, std::uint32_t length) {
    if (heap->base == nullptr || length > heap->max_len) return MDB_FAILED;
    std::uint32_t const total = length / heap->blk_sz;
    if (total < heap->total_cnt) {
        for (std::uint32_t index = total; index < heap->total_cnt; ++index) {
            if (IsAllocated(heap, index)) return MDB_NO_ROOM;
        }
        if (heap->fresh <= total) {
            // Every block handed out lies below the new top, so only the tail that never was goes: where it goes
            // whole, the list ends in the block that led to it.
            if (heap->fresh == total) EndBefore(heap, heap->fresh);
            heap->free_cnt -= heap->total_cnt - total;
            heap->total_cnt = total;
            heap->len = length;
            return MDB_DONE;
        }
        // Unlink the dropped blocks; the walk meets each free block once.
        std::uint32_t previous = 0;
        for (std::uint32_t index = heap->first_free, steps = 0; index != 0 && steps < heap->free_cnt; ++steps) {
            std::uint32_t const next = NextFree(heap, index);
            if (index >= total) {
                if (previous == 0) {
                    heap->first_free = next;
                } else {
                    SetNextFree(heap, previous, next);
                }
            } else {
                previous = index;
            }
            index = next;
        }
        heap->free_cnt -= heap->total_cnt - total;
        heap->fresh = std::min(heap->fresh, total);
    } else if (total > heap->total_cnt && heap->fresh < heap->total_cnt) {
        // The never handed out blocks are the free list's tail: they run on to the new top.
        heap->free_cnt += total - heap->total_cnt;
    } else if (total > heap->total_cnt) {
        // The new blocks go behind the present free list, so lower blocks are handed out first.
        std::uint32_t const run = heap->total_cnt;
        heap->fresh = run;
        if (heap->first_free == 0) {
            heap->first_free = run;
        } else {
            std::uint32_t tail = heap->first_free;
            for (std::uint32_t steps = 1; steps < heap->free_cnt && NextFree(heap, tail) != 0; ++steps) {
                tail = NextFree(heap, tail);
            }
            SetNextFree(heap, tail, run);
        }
        heap->free_cnt += total - heap->total_cnt;
    }
    heap->total_cnt = total;
    heap->len = length;
    return MDB_DONE;
}
