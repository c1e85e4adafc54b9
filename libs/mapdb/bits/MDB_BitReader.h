// The bit readers of the map reader, over a range of a file or over a block of memory.
//
// A reader keeps up to 64 bits in a register and refills it in bulk from a window of bytes. A file's window is a
// copy of the file's own read block, so reads through other copies of the handle (which share its position) cannot
// spoil it; every refill seeks first. A memory block is its own window, and so are bytes of the caller's that a
// reader is started on.
//
// The forward reader takes bytes in file order. `mdb_fbitbuf_fetch` takes each byte's bits least significant first;
// `mdb_fbitbuf_fetch_rev` takes them from bit 7 down, the first bit becoming the value's top bit. The backward reader
// starts just before a position, walks to lower addresses and takes each byte's bits from bit 7 down; multi-byte
// values read backwards have the byte read first as their most significant byte. Every fetch answers 0, or 1 when
// the data end or a read fails; the reader is then spent.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "FIL_FileIntf.h"
#include "bits/MDB_Status.h"

struct mdb_fbitbuf_tag_type;

// Loads the window that starts (forward) or ends (backward) at the reader's position; 0, or 1 when there is no data.
using mdb_fbitbuf_rebuf_type = int (*)(mdb_fbitbuf_tag_type* reader, void* context);

struct mdb_fbitbuf_tag_type {
    mdb_fbitbuf_tag_type() = default;  // The file handle is empty.

    fil::FilePtr_t file;
    std::uint64_t bits = 0;              // Forward: the next bit is bit 0. Backward: the next bit is bit 63.
    std::uint32_t count = 0;             // Valid bits in `bits`.
    std::uint8_t const* next = nullptr;  // The window's next unread byte (forward) or the byte after it (backward).
    std::uint8_t const* begin = nullptr;
    std::uint8_t const* end = nullptr;
    std::uint64_t base = 0;  // Position of `begin` in the stream.
    bool backward = false;
    mdb_fbitbuf_rebuf_type rebuf = nullptr;
    void* context = nullptr;
    std::array<std::uint8_t, 512> window;  // A file's window, copied; only what a refill put there is read.
};

// The context of `mdb_fbitbuf_in_mem_rebuf`: a memory block and its size.
struct mdb_fbitbuf_mem_type {
    std::uint8_t const* data;
    std::uint32_t size;
};

// Serves the bytes of an `mdb_fbitbuf_mem_type` block; no data at or beyond its size.
int mdb_fbitbuf_in_mem_rebuf(mdb_fbitbuf_tag_type* reader, void* context);

// Starts a forward reader at a byte position, `skip` bits in, with a refill hook of the caller's: 0, or 1 when the
// hook yields no data there.
int mdb_fbitbuf_init_custom(fil::FilePtr_t const& file, std::uint32_t position, std::uint32_t skip,
                            mdb_fbitbuf_rebuf_type rebuf, void* context, mdb_fbitbuf_tag_type* reader);
// Starts a forward reader on `count` bytes (1 or more) of the caller's that hold the stream from `position` on, read
// where they lie; `rebuf` serves what lies beyond them.
inline void mdb_fbitbuf_init_on(fil::FilePtr_t const& file, std::uint32_t position, std::uint8_t const* bytes,
                                std::uint32_t count, mdb_fbitbuf_rebuf_type rebuf, void* context,
                                mdb_fbitbuf_tag_type* reader) {
    reader->file = file;
    reader->bits = 0;
    reader->count = 0;
    reader->begin = reader->next = bytes;
    reader->end = bytes + count;
    reader->base = position;
    reader->backward = false;
    reader->rebuf = rebuf;
    reader->context = context;
}
// Starts a backward reader whose first byte is the one before `position`.
int mdb_fbitbuf_rev_init_custom(fil::FilePtr_t const& file, std::uint32_t position, mdb_fbitbuf_rebuf_type rebuf,
                                void* context, mdb_fbitbuf_tag_type* reader);

// Tops a forward reader's register up with as many whole bytes as fit, from a window that has 8 bytes or more left.
// The register's bits above `count` stay 0.
inline void mdb_fbitbuf_top_up(mdb_fbitbuf_tag_type* reader) {
    std::uint64_t word = 0;
    std::memcpy(&word, reader->next, sizeof word);  // The hosts we build for are little-endian.
    std::uint32_t const room = (64 - reader->count) / 8;
    reader->bits |= (word << reader->count) & (~std::uint64_t{0} >> (64 - reader->count) % 8);
    reader->next += room;
    reader->count += 8 * room;
}

// Forward reads. `bits` is 1 to 32; other counts answer 1. The common case is inline: the bits are in the register,
// or the window has a whole word left to top it up from. The rest goes through the refill hook.
int mdb_fbitbuf_fetch_refill(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits);
inline int mdb_fbitbuf_fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits) {
    if (bits - 1u >= 32u) return MDB_FAILED;
    if (reader->count < bits) {
        if (reader->end - reader->next < 8) return mdb_fbitbuf_fetch_refill(reader, value, bits);
        mdb_fbitbuf_top_up(reader);
    }
    *value = static_cast<std::uint32_t>(reader->bits & ((std::uint64_t{1} << bits) - 1));
    reader->bits >>= bits;
    reader->count -= bits;
    return MDB_DONE;
}
int mdb_fbitbuf_fetch_rev(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits);
// Drops the bits left of a started byte, then copies the next bytes.
int mdb_fbitbuf_fetch_bytes(mdb_fbitbuf_tag_type* reader, std::uint8_t* destination, std::uint32_t count);
// A vs number (docs/map-format.md), from the next byte.
int mdb_fbitbuf_get_var_sz(mdb_fbitbuf_tag_type* reader, std::uint32_t* value);

// Backward reads.
int mdb_fbitbuf_rev_fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits);
// Drops the bits left of a started byte, then the next `count` bytes, stored in file order (the byte read first
// last).
int mdb_fbitbuf_rev_get_bytes(mdb_fbitbuf_tag_type* reader, std::uint8_t* destination, std::uint32_t count);
// A vs number read backwards: the width from the low bits of the byte read first, as forwards; its payload is the
// value's top part and each later byte comes below it.
int mdb_fbitbuf_rev_get_var_sz(mdb_fbitbuf_tag_type* reader, std::uint32_t* value);
// The one-to-three-byte small header of a shape record: its length in bytes, its spare bits and their count.
int mdb_fbitbuf_rev_get_sm_var_sz(mdb_fbitbuf_tag_type* reader, std::uint32_t* length, std::uint32_t* spare,
                                  std::uint8_t* spareBits);

// The stream position of the next whole byte: for a forward reader the bytes consumed so far plus the start, for a
// backward one the position just after the next byte to read. A started byte counts as consumed.
std::uint64_t mdb_fbitbuf_position(mdb_fbitbuf_tag_type const* reader);
// Moves a forward reader to the next byte boundary.
void mdb_fbitbuf_align(mdb_fbitbuf_tag_type* reader);

// Over a file: the windows are copies of the file's read blocks, taken at each refill after a seek.
// Starts a forward reader at a byte position, `bitOffset` bits in: 0, or 1 when the file yields no data there.
int mdb_fbitbuf_init(fil::FilePtr_t const& file, std::uint32_t position, std::uint32_t bitOffset,
                     mdb_fbitbuf_tag_type* reader);
// Starts a backward reader whose first byte is the one before `position`.
int mdb_fbitbuf_rev_init(fil::FilePtr_t const& file, std::uint32_t position, mdb_fbitbuf_tag_type* reader);
// The refill hook of both: the file's block at the reader's position, copied.
int mdb_fbitbuf_file_rebuf(mdb_fbitbuf_tag_type* reader, void* context);
// The same, forward at most 64 bytes at a time: for short records, which need not copy a whole block.
int mdb_fbitbuf_file_rebuf_short(mdb_fbitbuf_tag_type* reader, void* context);
// The same, forward at most `limit` bytes (and no more than a block): for hooks that keep a reader within a part of
// the file.
int mdb_fbitbuf_file_rebuf_at_most(mdb_fbitbuf_tag_type* reader, std::uint32_t limit);

// A vs number of the file at `*position`, which moves past it. `*value` is 0 when the first read fails.
int mdb_get_var_fld_size(fil::FilePtr_t const& file, std::uint32_t* position, std::uint32_t* value);

struct mdb_ltoh_type;

// A byte reader with read-ahead through a store of the caller's, which never reads past the end of the file.
struct mdb_fbuf_type {
    mdb_fbuf_type() = default;  // The file handle is empty.

    fil::FilePtr_t file;
    std::uint8_t* store = nullptr;
    std::uint32_t storeSize = 0;
    std::uint32_t position = 0;  // Of the next byte to deliver.
    std::uint32_t stored = 0;    // Position of store[0].
    std::uint32_t filled = 0;    // Bytes in the store.
    std::uint32_t fileSize = 0;
};

// 1 when the file is not open or the store is empty; else 0, ready at `offset`.
int mdb_fbuf_init(mdb_fbuf_type* reader, fil::FilePtr_t const& file, std::uint32_t offset, std::uint8_t* store,
                  std::uint32_t storeSize);
// The next bytes in file order, then converted: 0, or 1 when a read fails or the file ends first.
int mdb_fbuf_fetch(mdb_fbuf_type* reader, void* destination, std::uint32_t count, mdb_ltoh_type const* convert);
void mdb_fbuf_seek(mdb_fbuf_type* reader, std::uint32_t position);
std::uint32_t mdb_fbuf_tell(mdb_fbuf_type const* reader);
