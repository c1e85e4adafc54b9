// The NOD header values as the routing readers use them, and the small tools they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "core/MDB_WorkArea.h"
#include "impl/bits/MDB_HeaderBytes.h"

namespace mdb {

// The fields of the NOD header kept in the NOD part (offsets with the subfile's base added).
struct NodHeader_t {
    explicit NodHeader_t(MDB_nod_wa_type const* nod) : h(nod->values.header.data()) {}

    std::uint32_t Node1Offset() const { return U32(h, 21); }
    std::uint32_t Node1Size() const { return U32(h, 25); }
    std::uint32_t NetFlags() const { return U32(h, 29); }
    std::uint32_t BlockShift() const { return h[33]; }
    std::uint32_t NodeShift() const { return h[34]; }
    std::uint32_t LinkRecordSize() const { return U16(h, 35); }
    std::uint32_t LinkSectionOffset() const { return U32(h, 37); }  // Of the classic links' routing records.
    std::uint32_t LinkSectionSize() const { return U32(h, 41); }
    std::uint32_t Edge1Offset() const { return U32(h, 49); }
    std::uint32_t Edge1Size() const { return U32(h, 53); }
    std::uint32_t EdgeRecordSize() const { return U16(h, 57); }
    std::uint32_t EdgeLevel() const { return h[59] & 7u; }
    std::uint32_t Edge2Offset() const { return U32(h, 63); }
    std::uint32_t Edge2Size() const { return U32(h, 67); }
    std::uint32_t Node2Offset() const { return U32(h, 103); }
    std::uint32_t Node2Size() const { return U32(h, 107); }
    std::uint32_t LinkTypeSize() const { return U16(h, 111); }
    std::uint32_t LocationOffset() const { return U32(h, 113); }
    std::uint32_t LocationSize() const { return U32(h, 117); }
    std::uint32_t LocationRecordSize() const { return U16(h, 121); }
    std::uint32_t LocationWidth() const { return (h[123] & 3u) + 1; }

    bool Format2() const { return Node2Size() != 0; }
    // The precision P of format-2 positions, 24 to 31.
    std::uint32_t Precision() const { return 24 + ((NetFlags() >> 10) & 7u); }

    std::uint8_t const* h;
};

// `length` bytes of the NOD file at `position` through one of the NOD part's handles, served from the part's pages
// where it has them: 0, or 1 as mdb_fread answers, a short read leaving zeros in place of the missing bytes.
int NodReadPaged(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position, void* buffer,
                 std::uint32_t length);
inline int NodRead(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position, void* buffer,
                   std::uint32_t length) {
    // Most reads fall in the page used last.
    if (MDB_nod_pages_type const* store = nod->pages.get(); store && file) {
        std::size_t const last = store->last;
        std::uint64_t const start = store->starts[last];
        if (position >= start && position - start + length <= store->lengths[last]) {
            std::memcpy(buffer, store->Bytes(last) + (position - start), length);
            return 0;
        }
    }
    return NodReadPaged(nod, file, position, buffer, length);
}
// The bytes of the pages from `position` on, up to the end of its page (`*count` of them); null where the pages do
// not hold it.
std::uint8_t const* NodBytesPaged(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position,
                                  std::uint32_t* count);
// The same from the page that holds the position in its slot, which then becomes the page used last; null when the
// slot holds another page.
inline std::uint8_t const* PageBytes(MDB_nod_pages_type* store, fil::FilePtr_t const& file, std::uint64_t position,
                                     std::uint32_t* count) {
    if (!file) return nullptr;
    std::uint64_t const number = position >> store->page_shift;
    std::size_t const slot = number & (store->page_cnt - 1);
    std::uint64_t const offset = position - (number << store->page_shift);
    if (store->starts[slot] != (number << store->page_shift) || offset >= store->lengths[slot]) return nullptr;
    store->last = static_cast<std::uint32_t>(slot);
    *count = static_cast<std::uint32_t>(store->lengths[slot] - offset);
    return store->Bytes(slot) + offset;
}
inline std::uint8_t const* NodBytes(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position,
                                    std::uint32_t* count) {
    if (MDB_nod_pages_type* store = nod->pages.get()) {
        if (std::uint8_t const* bytes = PageBytes(store, file, position, count)) return bytes;
    }
    return NodBytesPaged(nod, file, position, count);
}
// A forward bit reader from `position` on, refilled from the pages: 0, or 1 when there are no bytes there.
int NodBits(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position,
            mdb_fbitbuf_tag_type* reader);

// Whether a format-2 location record is the one that holds a node position: the lowest whose range reaches it, so
// only above its start, or record 0.
inline bool mdb_location_holds(MDB_rte_blk_lctn_type const& l, std::uint32_t position) {
    return l.lctn_start != l.lctn_end && (l.lctn_start < position || l.lctn_ndx == 0) && position <= l.lctn_end;
}

// The block that the NOD part's found blocks hold for a relative node position, its header as
// mdb_find_node_block_frmt2 would give it; null when they hold none. It holds until the next search for a block.
inline MDB_nod_found_block_type const* mdb_found_node_block_frmt2(MDB_nod_wa_type const* nod, std::uint32_t position) {
    using Found_t = MDB_nod_found_blocks_type;
    Found_t const* found = nod->found_blocks.get();
    if (!found || found->blocks.empty()) return nullptr;
    MDB_nod_found_block_type const* set =
        &found->blocks[(position >> Found_t::span_shift) % Found_t::set_cnt * Found_t::way_cnt];
    for (std::size_t way = 0; way < Found_t::way_cnt; ++way) {
        if (mdb_location_holds(set[way].location, position)) return &set[way];
    }
    return nullptr;
}

// mdb_rte_get_node_info_frmt2, and the same fields into `kept` (null: none) as they are worked out: a copy of the
// record read back at once would have to wait for the record's stores.
int NodeInfo2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, MDB_rte_node_info_type* node,
              std::uint8_t roundBits, MDB_rte_node_info_type* kept);

// A block header of all ones: what the header caches hold in a slot that holds nothing.
inline MDB_rte_node_block_type AllOnes() {
    MDB_rte_node_block_type block;
    block.blk_id = block.map_id = block.dr_len = block.lctn_ndx = block.lnk_base = 0xFFFFFFFF;
    block.lat_base = block.lon_base = -1;
    block.lnk_cnt = block.ext_cnt = block.cnt3 = block.val_cnt = block.type_cnt = block.opt_mask = 0xFF;
    block.lnk_bits = block.blk_flags = 0xFFFF;
    return block;
}

// A digest of the block fields that a list's decoding reads: four words of them, each through its own odd multiplier,
// so that the products do not wait on each other.
inline std::uint32_t BlockDigest(MDB_rte_node_block_type const* block) {
    std::uint64_t const bases = std::uint64_t{static_cast<std::uint32_t>(block->lat_base)} |
                                std::uint64_t{static_cast<std::uint32_t>(block->lon_base)} << 32;
    std::uint64_t const lengths = std::uint64_t{block->lnk_base} | std::uint64_t{block->dr_len} << 32;
    std::uint64_t const counts = std::uint64_t{block->lnk_cnt} | std::uint64_t{block->ext_cnt} << 8 |
                                 std::uint64_t{block->val_cnt} << 16 | std::uint64_t{block->type_cnt} << 24 |
                                 std::uint64_t{block->lnk_bits} << 32 | std::uint64_t{block->blk_flags} << 48;
    std::uint64_t const masks = std::uint64_t{block->opt_mask} | std::uint64_t{block->cnt3} << 8;
    std::uint64_t const digest = bases * 0x9E3779B97F4A7C15ull ^ (lengths + 1) * 0xC2B2AE3D27D4EB4Full ^
                                 (counts + 2) * 0x165667B19E3779F9ull ^ (masks + 3) * 0xD6E8FEB86659FD93ull;
    return static_cast<std::uint32_t>(digest ^ (digest >> 32));
}

// value << shift, or false when the shift or the result leaves 32 bits.
inline bool Shifted(std::uint64_t value, std::uint32_t shift, std::uint64_t* out) {
    if (shift >= 32) return false;
    *out = value << shift;
    return *out <= 0xFFFFFFFFu;
}

// The position of a record `relative` bytes into a section, when it lies inside it.
inline bool InSection(std::uint64_t offset, std::uint64_t size, std::uint64_t relative, std::uint64_t* position) {
    if (relative >= size) return false;
    *position = offset + relative;
    return true;
}

inline std::uint32_t U24(std::uint8_t const* bytes, std::size_t at) {
    return U16(bytes, at) | (std::uint32_t{bytes[at + 2]} << 16);
}

// A sign-extended field of `bits` bits.
inline std::int32_t Signed(std::uint32_t value, std::uint32_t bits) {
    std::uint32_t const sign = 1u << (bits - 1);
    return static_cast<std::int32_t>((value ^ sign) - sign);
}

// Most-recently-used lists: an entry moved or put to the front, the marker set while the entries move.
template <class T, std::size_t N>
void MoveToFront(std::span<T, N> entries, std::size_t index, std::uint8_t* marker = nullptr) {
    if (index == 0 || index >= entries.size()) return;
    if (marker) *marker = 1;
    T const entry = entries[index];
    std::copy_backward(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(index),
                       entries.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    entries[0] = entry;
    if (marker) *marker = 0;
}

template <class T, std::size_t N>
void PushFront(std::span<T, N> entries, T const& entry, std::uint8_t* marker = nullptr) {
    if (entries.empty()) return;
    if (marker) *marker = 1;
    std::copy_backward(entries.begin(), entries.end() - 1, entries.end());
    entries[0] = entry;
    if (marker) *marker = 0;
}

// Bit fields read least significant first from a few bytes in memory, for records short enough to be read whole.
// The bytes must be followed by 8 readable bytes (zeros, say): fields are taken from 64-bit loads.
struct MemoryBits_t {
    MemoryBits_t(std::uint8_t const* data, std::uint32_t size, std::uint32_t skip)
        : bytes(data), limit(std::uint64_t{size} * 8), bit(skip) {}
    // Reads 0 to 32 bits; 0 bits give 0. Past the bytes it fails, and stays failed.
    bool Get(std::uint32_t* value, std::uint32_t bits) {
        *value = 0;
        if (failed || bits > 32 || bit + bits > limit) return !(failed = failed || bits != 0);
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + bit / 8, sizeof word);
        *value = static_cast<std::uint32_t>((word >> (bit % 8)) & ((std::uint64_t{1} << bits) - 1));
        bit += bits;
        return true;
    }
    std::uint8_t const* bytes;
    std::uint64_t limit;
    std::uint64_t bit;
    bool failed = false;
};

}  // namespace mdb
