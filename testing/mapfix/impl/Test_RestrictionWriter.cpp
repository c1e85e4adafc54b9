/*
 * Packs the restrictions of one block into bytes: the records one after another, and for each node
 * that has some a list of offsets into them. WriteRestrictions picks the restrictions that belong
 * to a block, and WriteBlockRestrictions turns their nodes and links into references that hold
 * inside that block. RestrictionRecordBytes and ModifierBytes then pack the bits. RestrictionList
 * has to run last, because the width of its entries depends on the finished length of all the
 * records.
 */
#include "Test_RestrictionWriter.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {
namespace {

int ValueWidth(std::uint8_t kind) {
    return kind == 1 ? 3 : (kind == 2 || kind == 5 || kind == 9) ? 2 : 1;
}

// A time: whole hours in one byte, else hours and minutes in two.
void PutTime(ByteWriter_t& out, std::uint16_t minutes) {
    // Whole hours stop at 31 here, which leaves 0x20 and 0x40 free for the single-byte codes that
    // ModifierBytes writes for a start of 1500 or 1501. So 1380 minutes become 0x17, while 450
    // become 0x87 0x1E.
    if (minutes % 60 == 0 && minutes / 60 < 32) {
        out.U8(minutes / 60u);
    } else {
        out.U8(0x80u | minutes / 60u).U8(minutes % 60u);
    }
}

int BytesFor(std::uint32_t value) {
    return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4;
}

}  // namespace

// The tail is built before the leading 16-bit word, since that word holds the extension's length.
// The top bit set by `last` ends a run of modifiers, so no count is stored.
Bytes_t ModifierBytes(NetModifier_t const& modifier, bool last, int extensionPad) {
    bool const window = modifier.start && !modifier.end && (*modifier.start == 1500 || *modifier.start == 1501);
    ByteWriter_t tail;
    if (modifier.kind != 0) tail.Uint(modifier.from, ValueWidth(modifier.kind));
    if (modifier.to) tail.Uint(*modifier.to, ValueWidth(modifier.kind));
    if (window) {
        tail.U8(*modifier.start == 1500 ? 0x20 : 0x40);
    } else if (modifier.start) {
        PutTime(tail, *modifier.start);
    }
    if (modifier.end) PutTime(tail, *modifier.end);
    std::uint32_t extensionLength = 0;
    if (modifier.extensionId || modifier.extensionAmount || extensionPad > 0) {
        // An id takes at least two bytes, so its count less one is never 0 and a 0 can mean no id.
        // Both counts fit two bits: an id of 0x1234 with an amount of 5 gives 1 | 1 << 2 = 0x05.
        int const idBytes = modifier.extensionId ? std::max(2, BytesFor(*modifier.extensionId)) : 0;
        int const amountBytes = modifier.extensionAmount ? std::min(3, BytesFor(*modifier.extensionAmount)) : 0;
        std::size_t const start = tail.Size();
        tail.U8((idBytes ? static_cast<std::uint32_t>(idBytes - 1) : 0u) | static_cast<std::uint32_t>(amountBytes)
                                                                               << 2);
        if (idBytes) tail.Uint(*modifier.extensionId, idBytes);
        if (amountBytes) tail.Uint(*modifier.extensionAmount, amountBytes);
        tail.Zeros(static_cast<std::size_t>(extensionPad));
        extensionLength = static_cast<std::uint32_t>(tail.Size() - start);
    }
    // The extension length has the five bits below the kind, so the extension with its padding
    // must stay within 31 bytes. A last modifier of kind 2 with only a `to` besides gives 0x40 |
    // 0x200 | 0x8000 = 0x8240.
    std::uint32_t const flags = extensionLength | static_cast<std::uint32_t>(modifier.kind) << 5 |
                                (modifier.to ? 0x200u : 0u) | (modifier.start ? 0x400u : 0u) |
                                (modifier.end ? 0x800u : 0u) | (modifier.negated ? 0x1000u : 0u) |
                                (modifier.fromEnd ? 0x2000u : 0u) | (last ? 0x8000u : 0u);
    ByteWriter_t out;
    out.U16(flags).Append(tail.Bytes());
    return out.Bytes();
}

Bytes_t RestrictionRecordBytes(RestrictionRecord_t const& record) {
    if (record.nodeRefs.empty() || record.nodeRefs.size() > 32 || record.linkRefs.size() + 1 != record.nodeRefs.size())
        throw std::invalid_argument("a record takes 1 to 32 nodes and one link fewer");
    std::uint32_t stored = record.exempt;
    // Flipping bits 4 and 8 when they differ swaps them. An exemption of 0x010 is stored as 0x100,
    // which leaves the low byte 0, so the swap must come before the test for the extra byte.
    if (((stored >> 4) ^ (stored >> 8)) & 1) stored ^= 0x110;
    bool const byte = record.exemptionByte || (stored & 0xFF) != 0;
    // The header fills its 24 bits exactly. The node count less one has five of them, hence the
    // limit of 32, and `data` is split: its low four bits start at bit 4, the next six at bit 18.
    std::uint32_t const h = (record.type & 15u) | (record.data & 15u) << 4 | (record.modifiers.empty() ? 0u : 0x100u) |
                            (stored >> 8 & 3u) << 9 | (byte ? 0x800u : 0u) | (record.bothDirections ? 0x1000u : 0u) |
                            static_cast<std::uint32_t>(record.nodeRefs.size() - 1) << 13 |
                            (record.data >> 4 & 63u) << 18;
    ByteWriter_t out;
    out.U24(h);
    if (byte) out.U8(stored & 0xFF);
    for (std::uint16_t node : record.nodeRefs) out.U16(node);
    for (std::uint8_t link : record.linkRefs) out.U8(link);
    for (std::size_t i = 0; i < record.modifiers.size(); ++i) {
        out.Append(ModifierBytes(record.modifiers[i], i + 1 == record.modifiers.size()));
    }
    std::uint32_t const code = record.data & 3u;
    if (record.type == 12 && (code == 1 || code == 2)) {
        // Lanes count from 1 and are stored less one, so two bits reach lane 4 and five bits reach
        // lane 32.
        int const width = code == 1 ? 2 : 5;
        LsbBitWriter_t lanes;
        for (auto const& [from, to] : record.lanes) {
            lanes.Put(from - 1u, width);
            lanes.Put(to - 1u, width);
        }
        out.Append(lanes.Bytes());
    }
    return out.Bytes();
}

Bytes_t RestrictionList(std::vector<std::uint32_t> const& offsets, std::uint32_t drLength) {
    // The top bit of an entry marks the end of the list, which leaves 7, 15 or 23 bits for the
    // offset. Offsets 0 and 12 into 40 bytes give 0x00 0x8C; an empty list gives no bytes at all.
    int const width = drLength <= 127 ? 1 : drLength <= 32766 ? 2 : 3;
    ByteWriter_t out;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::uint32_t const last = i + 1 == offsets.size() ? 1u << (8 * width - 1) : 0;
        out.Uint(offsets[i] | last, width);
    }
    return out.Bytes();
}

BlockRestrictions_t WriteRestrictions(NetworkModel_t const& model, NodLayout_t const& layout, std::uint32_t blockId) {
    std::vector<NetRestriction_t const*> here;
    for (NetRestriction_t const& restriction : model.restrictions) {
        if (layout.blockIds.at(restriction.at) == blockId) here.push_back(&restriction);
    }
    return WriteBlockRestrictions(layout, blockId, here);
}

BlockRestrictions_t WriteBlockRestrictions(NodLayout_t const& layout, std::uint32_t blockId,
                                           std::vector<NetRestriction_t const*> const& restrictions) {
    BlockRestrictions_t block;
    std::map<std::uint32_t, std::vector<std::uint32_t>> offsets;
    ByteWriter_t data;
    for (NetRestriction_t const* stored : restrictions) {
        NetRestriction_t const& restriction = *stored;
        RestrictionRecord_t record{.type = restriction.type,
                                   .data = restriction.data,
                                   .exempt = restriction.exempt,
                                   .bothDirections = restriction.bothDirections,
                                   .modifiers = restriction.modifiers,
                                   .lanes = restriction.lanes};
        for (std::uint32_t node : restriction.nodes) {
            if (layout.blockIds.at(node) == blockId) {
                // A node of this block is stored as its distance before the block's position, with
                // bit 15 set. With shifts of 6 and 0, block 2 and node id 100 give 128 - 100 = 28,
                // so 0x801C. For a node past that position the unsigned difference wraps to a huge
                // value, which the check rejects too.
                std::uint64_t const back = (std::uint64_t{blockId} << layout.blockShift) -
                                           (std::uint64_t{layout.nodeIds.at(node)} << layout.nodeShift);
                if (back >= 0x8000) throw std::out_of_range("node too far before its block");
                record.nodeRefs.push_back(static_cast<std::uint16_t>(0x8000 | back));
            } else {
                // A node of another block is its index in this block's list of externals, with bit
                // 15 clear.
                std::vector<std::uint32_t> const& externals = layout.externals.at(blockId);
                auto const at = std::find(externals.begin(), externals.end(), node);
                if (at == externals.end()) throw std::out_of_range("node neither in the block nor external to it");
                record.nodeRefs.push_back(static_cast<std::uint16_t>(at - externals.begin()));
            }
        }
        // Links by their index in this block, as any of its nodes that the link touches knows it.
        for (std::uint32_t link : restriction.links) {
            std::optional<std::uint8_t> index;
            if (auto const found = layout.linkIndex.at(restriction.at).find(link);
                found != layout.linkIndex[restriction.at].end())
                index = found->second;
            for (std::size_t node = 0; node < layout.linkIndex.size() && !index; ++node) {
                if (layout.blockIds.at(node) != blockId) continue;
                if (auto const found = layout.linkIndex[node].find(link); found != layout.linkIndex[node].end())
                    index = found->second;
            }
            if (!index) throw std::out_of_range("link not in the block");
            record.linkRefs.push_back(*index);
        }
        // Taken before the record is appended, so the offset is that of its first byte.
        // Restrictions at the same node share one list, in the order given.
        offsets[restriction.at].push_back(static_cast<std::uint32_t>(data.Size()));
        data.Append(RestrictionRecordBytes(record));
    }
    block.data = data.Bytes();
    for (auto const& [node, list] : offsets) {
        block.lists[node] = RestrictionList(list, static_cast<std::uint32_t>(block.data.size()));
    }
    return block;
}

}  // namespace test
