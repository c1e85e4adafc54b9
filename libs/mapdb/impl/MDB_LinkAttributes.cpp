/*
 * Reads the two 3-bit categories of one link straight from the node file, in either block format.
 * Format 1 keeps them in one byte of a fixed-size link record, while format 2 packs them at a bit
 * position computed from the block header's fields. Both paths end in the same six-bit value,
 * which is split at the end.
 */
#include "MDB_LinkAttributes.h"

#include "impl/MDB_NodImpl.h"

namespace {

using mdb::NodHeader_t;

constexpr std::uint32_t cEntryWord = 12;  // Bits of a link entry before its link reference.
constexpr std::uint32_t cHeader2 = 19;    // Bytes of a format-2 block header before its optional count.

// The bits a value index needs for V link values: the bit length of V, at least 1.
std::uint32_t IndexBits(std::uint32_t values) {
    std::uint32_t bits = 0;
    for (; values != 0; values >>= 1) ++bits;
    return bits < 1 ? 1 : bits;
}

}  // namespace

// Both results are zeroed first, so a nonzero status leaves them 0. The caller must have filled
// the block header already, since the link count, bit width and flags are taken from it.
int mdb_get_rushhour_cats(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t linkIndex,
                          std::uint8_t* first, std::uint8_t* second) {
    *first = *second = 0;
    if (linkIndex >= block->lnk_cnt) return 1;
    NodHeader_t const h(nod);
    std::uint64_t relative = 0;
    if (!mdb::Shifted(block->blk_id, h.BlockShift(), &relative)) return 1;
    std::uint32_t categories = 0;
    if (!h.Format2()) {
        std::uint64_t position = 0;
        if (!mdb::InSection(h.Node1Offset(), h.Node1Size(), relative, &position)) return 1;
        // One flag moves the byte from offset 4 to 5, and a record too short to hold it is refused
        // before the read.
        std::uint32_t const at = (h.NetFlags() & 4) ? 5 : 4;
        if (h.LinkRecordSize() <= at) return 1;
        position += 9 + std::uint64_t{linkIndex} * h.LinkRecordSize() + at;
        std::uint8_t byte = 0;
        if (mdb_fread(nod->files[0], static_cast<std::int64_t>(position), &byte, 1, nullptr) != 0) return 1;
        categories = byte;
    } else {
        std::uint64_t position = 0;
        if (!mdb::InSection(h.Node2Offset(), h.Node2Size(), relative, &position)) return 1;
        bool const valueCount = (block->blk_flags & 0x800) != 0;
        // For link 3 with 40-bit entries and a flag field of 10, this is 120 + 12 + 8 + 10 = 150,
        // so byte 18, bit 6. With 5 link values the index adds 3 bits, giving byte 19, bit 1.
        std::uint64_t bit =
            std::uint64_t{linkIndex} * block->lnk_bits + cEntryWord + 8 + ((block->blk_flags >> 2) & 31);
        if (valueCount) bit += IndexBits(block->val_cnt);
        std::uint64_t const table = position + cHeader2 + (valueCount ? 1 : 0);
        std::uint64_t const byte = table + bit / 8;
        // The bit reader takes a 32-bit byte offset, so a larger one must fail here instead of
        // being cut short.
        if (byte > 0xFFFFFFFFull) return 1;
        mdb_fbitbuf_tag_type reader;
        if (mdb_fbitbuf_init(nod->files[0], static_cast<std::uint32_t>(byte), static_cast<std::uint32_t>(bit % 8),
                             &reader) != 0 ||
            mdb_fbitbuf_fetch(&reader, &categories, 6) != 0)
            return 1;
    }
    *first = static_cast<std::uint8_t>(categories & 7);
    *second = static_cast<std::uint8_t>((categories >> 3) & 7);
    return 0;
}
