// Reading the restrictions at a node in turn (RTE_get_1st_restriction, RTE_get_nxt_restriction): their entries,
// their date-time modifiers and their lane connections.
#include "roads/MDB_Restrictions.h"

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"

namespace {

// Decodes the driving restrictions of a node block straight from the NOD file. A list holds
// entries whose width follows from the length of the block's restriction data;
// RTE_get_1st_restriction sets a cursor on the list, and each RTE_get_nxt_restriction takes one
// entry and passes its offset to RTE_get_driving_restriction. That function reads the record's
// fields in stored order and notes where its date-time modifiers and lane connections begin.
// mdb_get_date_time_mods then reads the modifiers from there, and mdb_init_lane_con_read prepares
// the state from which mdb_get_lane_cons reads the lanes.
constexpr std::uint8_t cLanes = 12;  // The restriction type with lane connections.
constexpr std::uint8_t cLastKind = 10;
constexpr std::uint32_t cSkipModifiers = 12;

int Fetch(mdb_fbuf_type* reader, std::uint32_t bytes, std::uint32_t* value) {
    std::uint8_t raw[4] = {};
    *value = 0;
    if (mdb_fbuf_fetch(reader, raw, bytes, nullptr) != MDB_DONE) return MDB_FAILED;
    for (std::uint32_t i = 0; i < bytes; ++i) *value |= std::uint32_t{raw[i]} << (8 * i);
    return MDB_DONE;
}

// Exchanges bits 4 and 8 when they differ.
std::uint16_t Exchanged(std::uint32_t mask) {
    if (((mask >> 4) ^ (mask >> 8)) & 1) mask ^= 0x110;
    return static_cast<std::uint16_t>(mask);
}

// A node reference: bit 15 a node of the same block, by its back-reference from the block's position; else an
// external node id of the block.
int ResolveNode(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type* block, RTE_wa_type* route, std::uint32_t reference,
                std::uint32_t* node) {
    if ((reference & 0x8000) == 0) return rte_get_external_node_id(route, view, block, reference & 0xFF, node);
    std::uint32_t const blockShift = view->nod.values.header[33], nodeShift = view->nod.values.header[34];
    if (blockShift >= 32 || nodeShift >= 32) return MDB_FAILED;
    std::uint64_t const position = std::uint64_t{block->blk_id} << blockShift;
    std::uint64_t const back = reference & 0x7FFF;
    // A larger back-reference would wrap below zero. With block 10, a block shift of 6 and a node
    // shift of 0, reference 0x8005 gives 640 - 5, node 635.
    if (back > position) return MDB_FAILED;
    std::uint64_t const id = (position - back) >> nodeShift;
    if (id > 0xFFFFFFFFull) return MDB_FAILED;
    *node = static_cast<std::uint32_t>(id);
    return MDB_DONE;
}

// Reads a time of one or two bytes: with bit 7 hours and minutes, else whole hours.
int ReadTime(mdb_fbuf_type* reader, std::uint32_t* first, std::uint16_t* minutes) {
    if (Fetch(reader, 1, first) != 0) return MDB_FAILED;
    std::uint32_t second = 0;
    // 0x8A then 0x1E is 10 × 60 + 30 = 630 minutes; 0x0A alone is 600. The raw first byte also
    // goes back to the caller, because ReadModifier takes a special code from its bits 5 and 6.
    if ((*first & 0x80) && Fetch(reader, 1, &second) != 0) return MDB_FAILED;
    *minutes = static_cast<std::uint16_t>((*first & 0x1F) * 60 + ((*first & 0x80) ? (second & 0x3F) : 0));
    return MDB_DONE;
}

std::uint32_t ValueWidth(std::uint8_t kind) {
    switch (kind) {
        case 1: return 3;
        case 2:
        case 5:
        case 9: return 2;
        default: return 1;
    }
}

// One modifier at the reader's position.
int ReadModifier(mdb_fbuf_type* reader, mdb_rte_dtm_type* entry, bool* last) {
    *entry = {};
    // The flag word decides which fields follow, so nothing can be skipped. 0x8620, for one, is
    // the last of its chain and of kind 1, with a 3-byte from value, a 3-byte to value and a start
    // time.
    std::uint32_t flags = 0;
    if (Fetch(reader, 2, &flags) != 0) return MDB_FAILED;
    *last = (flags & 0x8000) != 0;
    entry->negated = static_cast<std::uint8_t>((flags >> 12) & 1);
    entry->from_end = static_cast<std::uint8_t>((flags >> 13) & 1);
    entry->dtm_kind = static_cast<std::uint8_t>((flags >> 5) & 15);
    bool const hasTo = (flags & 0x200) != 0;
    if (entry->dtm_kind > cLastKind || (entry->dtm_kind == 0 && hasTo)) return MDB_FAILED;
    std::uint32_t const width = ValueWidth(entry->dtm_kind);
    if (entry->dtm_kind != 0 && Fetch(reader, width, &entry->from_val) != 0) return MDB_FAILED;
    if (hasTo && Fetch(reader, width, &entry->to_val) != 0) return MDB_FAILED;
    bool const hasEnd = (flags & 0x800) != 0;
    std::uint32_t byte = 0;
    if (flags & 0x400) {
        if (ReadTime(reader, &byte, &entry->start_min) != MDB_DONE) return MDB_FAILED;
        std::uint32_t const special = (byte >> 5) & 3;
        // The special code counts where the start is a single byte and no end time is stored. Code
        // 0 leaves the hour as read; 3 gives minutes 0 to 1439.
        if (!hasEnd && (byte & 0x80) == 0 && special != 0) {
            // 1 and 2 stand for two fixed windows; 3 sets neither end.
            entry->start_min = special == 1 ? 1500 : special == 2 ? 1501 : 0;
            entry->end_min = special == 1 ? 1501 : special == 2 ? 1500 : 1439;
        }
    }
    if (hasEnd && ReadTime(reader, &byte, &entry->end_min) != MDB_DONE) return MDB_FAILED;
    if (std::uint32_t const length = flags & 0x1F) {
        std::uint32_t const start = mdb_fbuf_tell(reader);
        std::uint32_t e = 0;
        if (Fetch(reader, 1, &e) != 0) return MDB_FAILED;
        if (e & 3) {
            entry->has_ext_id = 1;
            if (Fetch(reader, (e & 3) + 1, &entry->ext_id) != 0) return MDB_FAILED;
        }
        if (std::uint32_t const amount = (e >> 2) & 3; amount != 0 && Fetch(reader, amount, &entry->ext_amount) != 0)
            return MDB_FAILED;
        // The seek goes by the stored length, which counts from the byte `e`. With length 5 and
        // `e` 0x05, an id of 2 bytes and an amount of 1 make 4 bytes read; the seek passes the
        // fifth, so the next modifier is still found.
        mdb_fbuf_seek(reader, start + length);
    }
    return MDB_DONE;
}

// The end of a block's restriction data.
std::uint64_t DataEnd(MDB_rte_nod_wa_type const* view, MDB_rte_node_block_type const* block) {
    return std::uint64_t{get_blk_dr_offset(&view->nod, block)} + block->dr_len;
}

}  // namespace

// The top bit of an entry is its end mark, so one byte leaves 7 bits for the offset. A length of
// 127 gives 1 byte, 128 gives 2 and 32767 gives 3.
std::uint8_t mdb_rte_restriction_entry_width(std::uint32_t drLength) {
    return drLength <= 127 ? 1 : drLength <= 32766 ? 2 : 3;
}

// The parts of a record have no offsets of their own: header, optional mask byte, node references,
// link indexes, modifiers and lane payload follow one another, and each must be read to find the
// next.
int RTE_get_driving_restriction(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block,
                                mdb_rte_restriction_type* record, std::uint32_t offset, RTE_wa_type* route) {
    *record = {};
    if (offset >= block->dr_len) return MDB_FAILED;
    std::uint64_t const at = std::uint64_t{get_blk_dr_offset(&view->nod, block)} + offset;
    std::uint64_t const end = DataEnd(view, block);
    if (end > 0xFFFFFFFFull) return MDB_FAILED;
    std::array<std::uint8_t, 12> store{};
    mdb_fbuf_type reader;
    if (mdb_fbuf_init(&reader, view->nod.files[0], static_cast<std::uint32_t>(at), store.data(), 12) != MDB_DONE)
        return MDB_FAILED;
    std::uint32_t h = 0;
    if (Fetch(&reader, 3, &h) != 0) return MDB_FAILED;
    record->rstr_type = static_cast<std::uint8_t>(h & 15);
    // The data value is split in the header: a low nibble of 9 and upper six bits of 3 make 9 | 3
    // << 4 = 57.
    record->rstr_data = static_cast<std::uint16_t>(((h >> 4) & 15) | ((h >> 18) & 63) << 4);
    record->both_dirs = static_cast<std::uint8_t>((h >> 12) & 1);
    record->node_cnt = static_cast<std::uint8_t>(((h >> 13) & 31) + 1);
    std::uint32_t mask = ((h >> 9) & 3) << 8;
    if (h & 0x800) {
        std::uint32_t byte = 0;
        if (Fetch(&reader, 1, &byte) != 0) return MDB_FAILED;
        mask |= byte;
    }
    record->exempt_mask = Exchanged(mask);

    // A copy, because resolving an external node writes to the header it is given and `block` is
    // const.
    MDB_rte_node_block_type header = *block;
    for (std::uint32_t i = 0; i < record->node_cnt; ++i) {
        std::uint32_t reference = 0;
        if (Fetch(&reader, 2, &reference) != 0) return MDB_FAILED;
        if (int const status = ResolveNode(view, &header, route, reference, &record->rstr_nodes[i])) return status;
    }
    // One link index for each pair of successive nodes, so a record with one node has none.
    for (std::uint32_t i = 0; i + 1 < record->node_cnt; ++i) {
        std::uint32_t index = 0;
        if (Fetch(&reader, 1, &index) != 0) return MDB_FAILED;
        rte_link_info_type info;
        info.map_id = view->values.map_id;
        info.blk_id = block->blk_id;
        info.lnk_ndx = static_cast<std::uint8_t>(index);
        if (int const status = rte_get_link_info(view, route, &info, block)) return status;
        record->rstr_links[i] = info.lnk_ofs;
    }
    if (h & 0x100) record->dtm_ofs = mdb_fbuf_tell(&reader);
    // Only lane records with 1 or 2 in their low two data bits have a payload; for the others
    // `payload_ofs` stays 0.
    if (record->rstr_type != cLanes || (record->rstr_data & 3) == 0 || (record->rstr_data & 3) == 3) return MDB_DONE;
    if (record->dtm_ofs == 0) {
        record->payload_ofs = mdb_fbuf_tell(&reader);
        return MDB_DONE;
    }
    // The payload begins after the modifier chain, whose length is not stored, so the chain is
    // decoded in batches and dropped. A chain of 14 takes a batch of 12 and one of 2.
    std::uint32_t position = record->dtm_ofs;
    std::array<mdb_rte_dtm_type, cSkipModifiers> skipped;
    int status = 2;
    for (std::uint8_t count = 0; status == MDB_NO_ROOM;) {
        status = mdb_get_date_time_mods(view, &position, static_cast<std::uint32_t>(end), skipped.data(),
                                        cSkipModifiers, &count);
    }
    record->payload_ofs = position;
    return status;
}

int RTE_get_1st_restriction(MDB_rte_nod_wa_type* view, std::uint32_t list, MDB_rte_node_block_type const* block,
                            RTE_restr_read_wa_t* cursor, mdb_rte_restriction_type* record, RTE_wa_type* route) {
    // Width 0 marks the cursor as finished, so after a failed start the next request answers
    // MDB_NONE.
    cursor->entry_width = 0;
    cursor->block = *block;
    cursor->rte_wa = route;
    if (mdb_fbuf_init(&cursor->fbuf, view->nod.files[0], list, cursor->store.data(), 12) != MDB_DONE) return MDB_FAILED;
    cursor->entry_width = mdb_rte_restriction_entry_width(block->dr_len);
    // Distinct offsets cannot outnumber the bytes of data, which bounds a list without an end
    // mark.
    cursor->entries_left = block->dr_len;
    return RTE_get_nxt_restriction(view, cursor, record);
}

int RTE_get_nxt_restriction(MDB_rte_nod_wa_type* view, RTE_restr_read_wa_t* cursor, mdb_rte_restriction_type* record) {
    if (cursor->entry_width == 0) return MDB_NONE;
    if (cursor->entries_left == 0) return MDB_FAILED;  // No end mark.
    --cursor->entries_left;
    std::uint32_t entry = 0;
    if (Fetch(&cursor->fbuf, cursor->entry_width, &entry) != 0) return MDB_FAILED;
    std::uint32_t const last = 1u << (8 * cursor->entry_width - 1);
    // For 2-byte entries `last` is 0x8000: entry 0x8012 is offset 0x12 and ends the list. Its
    // record is still returned; the call after it gives MDB_NONE.
    if (entry & last) {
        entry &= ~last;
        cursor->entry_width = 0;
    }
    return RTE_get_driving_restriction(view, &cursor->block, record, entry, cursor->rte_wa);
}

// Collects the offsets of a list without decoding the records. The read also stops when `offsets`
// is full, so a count equal to the capacity does not show that the list ended.
int mdb_get_restriction_offsets(MDB_rte_nod_wa_type* view, std::uint32_t list, MDB_rte_node_block_type const* block,
                                std::uint32_t* offsets, std::uint8_t capacity, std::uint8_t* count) {
    *count = 0;
    std::array<std::uint8_t, 12> store{};
    mdb_fbuf_type reader;
    if (mdb_fbuf_init(&reader, view->nod.files[0], list, store.data(), 12) != MDB_DONE) return MDB_FAILED;
    std::uint8_t const width = mdb_rte_restriction_entry_width(block->dr_len);
    std::uint32_t const last = 1u << (8 * width - 1);
    int status = 0;
    bool ended = false;
    for (std::uint32_t read = 0; status == MDB_DONE && !ended && *count < capacity; ++read) {
        if (read >= block->dr_len) return MDB_FAILED;  // No end mark.
        std::uint32_t entry = 0;
        status = Fetch(&reader, width, &entry);
        ended = (entry & last) != 0;
        entry &= ~last;
        if (status == MDB_DONE && entry >= block->dr_len) status = 1;
        offsets[(*count)++] = entry;
    }
    return status;
}

// `*position` moves on after MDB_DONE and MDB_NO_ROOM, so a further call after MDB_NO_ROOM reads
// the next batch. After a failure it stays where it was.
int mdb_get_date_time_mods(MDB_rte_nod_wa_type* view, std::uint32_t* position, std::uint32_t end,
                           mdb_rte_dtm_type* modifiers, std::uint8_t capacity, std::uint8_t* count) {
    *count = 0;
    std::array<std::uint8_t, 8> store{};
    mdb_fbuf_type reader;
    if (mdb_fbuf_init(&reader, view->nod.files[0], *position, store.data(), 8) != MDB_DONE) return MDB_FAILED;
    bool last = false;
    while (*count < capacity && !last) {
        if (mdb_fbuf_tell(&reader) >= end) return MDB_FAILED;  // The chain runs past the block's data.
        if (ReadModifier(&reader, &modifiers[*count], &last) != MDB_DONE) return MDB_FAILED;
        if (mdb_fbuf_tell(&reader) > end) return MDB_FAILED;
        ++*count;
    }
    *position = mdb_fbuf_tell(&reader);
    return last ? MDB_DONE : MDB_NO_ROOM;
}

int mdb_init_lane_con_read(MDB_nod_wa_type* nod, mdb_rte_restriction_type const* record, mdb_rte_lane_wa_type* lanes) {
    lanes->con_idx = 0;
    lanes->lane_rstr = *record;
    if (record->rstr_type != cLanes || (record->rstr_data & 3) == 3) return MDB_NONE;
    if (record->payload_ofs == 0) return MDB_DONE;
    return mdb_fbitbuf_init(nod->files[0], record->payload_ofs, 0, &lanes->lane_bits);
}

// `con_idx` carries over between calls, so after MDB_NO_ROOM a further call goes on with the next
// connection.
int mdb_get_lane_cons(mdb_rte_lane_wa_type* lanes, mdb_rte_lane_con_type* out, std::uint32_t capacity,
                      std::uint32_t* count) {
    *count = 0;
    mdb_rte_restriction_type const& record = lanes->lane_rstr;
    // Data value 57 gives 3 + 1 = 4 connections, and its low bits, 1, mean 2 bits for each lane
    // number; low bits of 2 mean 5.
    std::uint32_t const total = (record.rstr_data >> 4) + 1u;
    std::uint32_t const width = (record.rstr_data & 3) == 1 ? 2 : 5;
    while (*count < capacity && lanes->con_idx < total) {
        // Without a payload each lane leads to itself. Stored numbers start at 0 and the output at
        // 1: a stored pair 0, 2 comes out as 1, 3.
        std::uint32_t from = lanes->con_idx, to = lanes->con_idx;
        if (record.payload_ofs != 0) {
            if (int const status = mdb_fbitbuf_fetch(&lanes->lane_bits, &from, width)) return status;
            if (int const status = mdb_fbitbuf_fetch(&lanes->lane_bits, &to, width)) return status;
        }
        out[(*count)++] = {static_cast<std::uint8_t>(from + 1), static_cast<std::uint8_t>(to + 1)};
        ++lanes->con_idx;
    }
    return lanes->con_idx < total ? MDB_NO_ROOM : MDB_DONE;
}
