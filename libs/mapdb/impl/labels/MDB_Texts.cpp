// Text entities and text lists of the LBL text table.
#include "labels/MDB_Texts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Huffman.h"
#include "bits/MDB_Status.h"
#include "core/MDB_HuffmanTables.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/features/MDB_FeaturesImpl.h"

namespace {

// Reads texts from the map file in two ways. The entity walk begins at a reference into the text
// table, reads how many entities lie there, and then hands them out one by one, in chunks if the
// buffer is small. Its progress is held in the caller's state, so MDB_get_1st_txt_entity must run
// before MDB_get_nxt_txt_entity. The text list functions keep no state: MDB_get_txtlist_sz picks a
// variant and gives the length, compressed size and reference with which MDB_get_txtlist_text
// reads it. Both ways unpack Huffman-coded text through the map's tables.
constexpr std::uint32_t cMostEntities = 255;
// Header bit 15: a byte that names the entity's Huffman table follows, in place of the default
// from the text table's flags.
constexpr std::uint32_t cTableByte = 0x8000;

// One past the table's last byte, summed in 64 bits so that a large offset plus size does not
// wrap.
std::uint64_t TableEnd(MDB_work_area_tag_type const* wa) {
    return std::uint64_t{wa->lbl.values.texts.offset} + wa->lbl.values.texts.size;
}

// Reads `count` little-endian bytes (1 to 4) at the position, which moves past them, inside the text table.
int ReadUint(MDB_work_area_tag_type* wa, std::uint32_t& position, std::uint32_t count, std::uint32_t& value) {
    std::uint8_t bytes[4] = {};
    if (count > 4 || position + std::uint64_t{count} > TableEnd(wa)) return MDB_FAILED;
    if (mdb_fread(wa->lbl.file, position, bytes, count, nullptr) != 0) return MDB_FAILED;
    // Bytes not read stay zero, so a short field is zero-extended: the two bytes 34 12 (hex) give
    // 0x1234.
    value = mdb::U32(bytes, 0);
    position += count;
    return MDB_DONE;
}

// Reads the next entity's length and header and leaves the position at its first text byte, with
// `entity_bytes` holding what remains of the length. `started` goes up only on success; the
// position may already have moved when a later field fails.
int StartEntity(MDB_work_area_tag_type* wa, MDB_txt_unpck_ws_type* state) {
    std::uint32_t length = 0;
    if (state->position >= TableEnd(wa)) return MDB_FAILED;
    if (mdb_get_var_fld_size(wa->lbl.file, &state->position, &length) != MDB_DONE) return MDB_FAILED;
    std::uint32_t header = 0;
    if (ReadUint(wa, state->position, 2, header) != MDB_DONE || length < 2) return MDB_FAILED;
    std::uint32_t left = length - 2;
    // For example, header 0x2C05 gives compression 3, kind 5 and an unpacked length two bytes
    // wide. Bit 15 is clear, so the default table stays. An entity of length 20 then has 20 - 2 -
    // 2 = 16 coded bytes.
    state->compression = static_cast<std::uint8_t>((header >> 10) & 7);
    state->kind = static_cast<std::uint8_t>(header & 0xFF);
    state->unpacked_length = 0;
    if (state->compression) {
        std::uint32_t const width = ((header >> 13) & 3) + 1;
        if (left < width || ReadUint(wa, state->position, width, state->unpacked_length) != MDB_DONE) return MDB_FAILED;
        left -= width;
    }
    state->table = static_cast<std::uint8_t>(wa->lbl.values.texts.flags);
    if (header & cTableByte) {
        std::uint32_t table = 0;
        if (left < 1 || ReadUint(wa, state->position, 1, table) != MDB_DONE) return MDB_FAILED;
        state->table = static_cast<std::uint8_t>(table);
        left -= 1;
    }
    // The length comes from the file, so it is held against the table's end before later calls use
    // it for reading.
    if (state->position + std::uint64_t{left} > TableEnd(wa)) return MDB_FAILED;
    state->entity_bytes = left;
    state->delivered = 0;
    ++state->started;
    return MDB_DONE;
}

// Unpacks the whole entity again on each call and copies out the part after what was delivered, as
// no unpacked text is kept between calls.
int DeliverCompressed(MDB_work_area_tag_type* wa, MDB_txt_unpck_ws_type* state) {
    // The coded bytes must lie in the file, whatever the header says of the table; and each symbol takes at least
    // one bit, so a text cannot unpack to more than 8 bytes a coded byte.
    std::int64_t const fileEnd = mdb_fseek(wa->lbl.file, 0, 2);
    if (fileEnd < 0 || state->position + std::uint64_t{state->entity_bytes} > static_cast<std::uint64_t>(fileEnd))
        return MDB_FAILED;
    if (state->unpacked_length > std::uint64_t{state->entity_bytes} * 8) return MDB_FAILED;
    MDB_huffman_tbl_type table;
    if (mdb_get_huffman_tbl(wa, state->table, &table) != MDB_DONE) return MDB_FAILED;
    std::vector<std::uint8_t> coded(state->entity_bytes);
    std::vector<std::uint8_t> text(state->unpacked_length + 1);
    if (mdb_fread(wa->lbl.file, state->position, coded.data(), state->entity_bytes, nullptr) != 0) return MDB_FAILED;
    std::uint32_t written = 0, bits = 0;
    std::uint8_t ended = 0;
    if (mdb_unpack_huffman(text.data(), static_cast<std::uint32_t>(text.size()), &table, coded.data(),
                           state->entity_bytes, &written, &bits, &ended) != MDB_DONE) {
        return MDB_FAILED;
    }
    // `delivered` counts bits, hence the 8. With a buffer of 11 and 25 unpacked bytes, the calls
    // give 10, 10 and 5 bytes, `delivered` goes 80, 160, 200, and `more` is cleared on the third.
    std::uint32_t const done = state->delivered / 8;
    std::uint32_t const count = std::min<std::uint32_t>(written > done ? written - done : 0, state->size - 1u);
    std::memcpy(state->buffer, text.data() + done, count);
    state->buffer[count] = 0;
    state->delivered += 8 * count;
    state->more = done + count < written ? 1 : 0;
    // The position stays on the coded bytes until the last chunk, because each call reads them
    // again from there.
    if (!state->more) state->position += state->entity_bytes;
    return MDB_DONE;
}

}  // namespace

// The caller sets `reference`, `buffer` and `size` beforehand; the walk's other fields are reset
// here, and the first entity is delivered by the same call.
int MDB_get_1st_txt_entity(MDB_work_area_tag_type* wa, MDB_txt_unpck_ws_type* state) {
    if (wa == nullptr || state == nullptr) return MDB_FAILED;
    auto const& texts = wa->lbl.values.texts;
    std::uint32_t const shift = texts.record_size;
    if (texts.offset == 0 || shift >= 32) return MDB_FAILED;
    // `record_size` is a shift, not a byte count: reference 5 with shift 1 lies 10 bytes into the
    // table. Shifts below 32 keep a 32-bit reference within 64 bits.
    std::uint64_t const position = texts.offset + (std::uint64_t{state->reference} << shift);
    if (position >= TableEnd(wa)) return MDB_FAILED;
    state->position = static_cast<std::uint32_t>(position);
    state->count = state->entity_bytes = state->delivered = state->unpacked_length = 0;
    state->compression = state->table = state->more = state->kind = state->started = 0;
    std::uint32_t width = 0;
    if (ReadUint(wa, state->position, 1, width) != MDB_DONE) return MDB_FAILED;
    // The low two bits of the first byte give the width of the entity count, 0 for one byte up to
    // 3 for four.
    if (ReadUint(wa, state->position, (width & 3) + 1, state->count) != MDB_DONE) return MDB_FAILED;
    return MDB_get_nxt_txt_entity(wa, state);
}

// Goes on with the entity in hand while `more` is set, and otherwise starts the next. MDB_NONE
// ends the walk, after the stated count or 255 entities, whichever comes first.
int MDB_get_nxt_txt_entity(MDB_work_area_tag_type* wa, MDB_txt_unpck_ws_type* state) {
    if (wa == nullptr || state == nullptr) return MDB_FAILED;
    bool const output = state->buffer != nullptr && state->size != 0;
    if (output && state->size == 1) return MDB_NO_ROOM;  // Room for the terminator only: no chunk would ever move on.
    if (!state->more) {
        if (state->started >= state->count || state->started >= cMostEntities) return MDB_NONE;
        if (int const status = StartEntity(wa, state)) return status;
    }
    if (!output) {
        state->position += state->entity_bytes;
        state->more = 0;
        return MDB_DONE;
    }
    if (state->compression) return DeliverCompressed(wa, state);
    std::uint32_t const done = state->delivered / 8;
    // `entity_bytes` keeps the full length of plain text, so the rest is found by subtraction,
    // while the position moves on with each chunk.
    std::uint32_t const count = std::min<std::uint32_t>(state->entity_bytes - done, state->size - 1u);
    if (mdb_fread(wa->lbl.file, state->position, state->buffer, count, nullptr) != 0) return MDB_FAILED;
    state->buffer[count] = 0;
    state->position += count;
    state->delivered += 8 * count;
    state->more = done + count < state->entity_bytes ? 1 : 0;
    return MDB_DONE;
}

// The offset counts from the LBL base offset, not from the text table. The first variant whose
// leading byte equals `key` wins; without a match, the first variant in the list is taken.
int MDB_get_txtlist_sz(MDB_work_area_tag_type* wa, std::uint32_t offset, std::uint8_t key, std::uint16_t* length,
                       std::uint16_t* compressed, std::uint32_t* reference) {
    if (wa == nullptr || length == nullptr || compressed == nullptr || reference == nullptr) return MDB_FAILED;
    std::uint32_t position = static_cast<std::uint32_t>(wa->lbl.values.base_offset) + offset;
    std::uint32_t size = 0;
    if (mdb_get_var_fld_size(wa->lbl.file, &position, &size) != MDB_DONE) return MDB_FAILED;
    std::uint8_t head[3];
    if (mdb_fread(wa->lbl.file, position, head, sizeof head, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const count = head[0];
    // At most 7 variants fit the array below, at up to 9 bytes each.
    if (count == 0 || count > 7) return MDB_FAILED;
    bool const sized = mdb::U16(head, 1) & 1;
    // A record is a key byte, a two-byte length and a four-byte reference, followed by a two-byte
    // compressed size only when the flag bit is set.
    std::uint32_t const recordSize = sized ? 9 : 7;
    std::uint8_t variants[7 * 9];
    if (mdb_fread(wa->lbl.file, position + 3, variants, count * recordSize, nullptr) != 0) return MDB_FAILED;
    std::uint32_t chosen = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (variants[i * recordSize] == key) {
            chosen = i;
            break;
        }
    }
    std::uint8_t const* v = variants + chosen * recordSize;
    *length = static_cast<std::uint16_t>(mdb::U16(v, 1));
    *reference = mdb::U32(v, 3);
    *compressed = sized ? static_cast<std::uint16_t>(mdb::U16(v, 7)) : 0;
    return MDB_DONE;
}

// `compressed` is the number of coded bytes to read, and 0 means plain text.
int MDB_get_txtlist_text(MDB_work_area_tag_type* wa, std::uint32_t reference, char* buffer, std::uint32_t length,
                         std::uint16_t compressed) {
    if (wa == nullptr || buffer == nullptr) return MDB_FAILED;
    if (length == 0) return MDB_NO_ROOM;
    // Terminated before the lookups, so a reference outside the table leaves an empty string.
    buffer[length - 1] = 0;
    buffer[0] = 0;
    std::uint32_t const room = length - 1;
    auto const& texts = wa->lbl.values.texts;
    if (texts.offset == 0 || texts.record_size >= 32) return MDB_FAILED;
    std::uint64_t const position = texts.offset + (std::uint64_t{reference} << texts.record_size);
    if (position >= TableEnd(wa)) return MDB_FAILED;
    std::uint64_t const left = TableEnd(wa) - position;
    if (compressed != 0) {
        if (compressed > left) return MDB_FAILED;
        std::vector<std::uint8_t> coded(compressed);
        if (mdb_fread(wa->lbl.file, static_cast<std::int64_t>(position), coded.data(), compressed, nullptr) != 0)
            return MDB_FAILED;
        MDB_huffman_tbl_type table;
        // A variant names no table of its own, so table 0 is used.
        if (mdb_get_huffman_tbl(wa, 0, &table) != MDB_DONE) return MDB_FAILED;
        std::uint32_t written = 0, bits = 0;
        std::uint8_t ended = 0;
        return mdb_unpack_huffman(reinterpret_cast<std::uint8_t*>(buffer), length, &table, coded.data(), compressed,
                                  &written, &bits, &ended);
    }
    // Plain text is cut by the caller's `length`, not by a terminator in the file: a length of 21
    // reads 20 bytes, or fewer at the table's end.
    auto const count = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, left));
    if (mdb_fread(wa->lbl.file, static_cast<std::int64_t>(position), buffer, count, nullptr) != 0) return MDB_FAILED;
    buffer[count] = 0;
    return MDB_DONE;
}
