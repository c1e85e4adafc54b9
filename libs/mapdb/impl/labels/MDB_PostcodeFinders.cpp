// Postcode-finder records of the LBL.
#include "labels/MDB_PostcodeFinders.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "MPB_TextHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "core/MDB_HuffmanTables.h"
#include "labels/MDB_Labels.h"

namespace {

// The count symbol is one less than the number of postcodes, so symbols 0 to 255 stand for 1 to
// 256 of them.
constexpr std::uint32_t cMostPostcodes = 256;
constexpr std::uint32_t cUnitShift = 8;  // Positions and steps are in units of 256.
constexpr std::uint32_t cAllOnes = 0xFFFFFFFF;

// Parts of the section's flag word, which hold for its records alike. Bits 0 to 2 pick the Huffman
// table and bits 3 to 5 give the trailing characters per postcode; a record is refused when a
// reserved bit is set.
enum : std::uint32_t {
    cTableBits = 0x7,
    cCharacterShift = 3,
    cReserved = 0xC0,
    cExtended = 0x100,
    cFirstReference = 0x200,
    cSecondReference = 0x400,
    cStep = 0x800,
    cItemCount = 0x1000,
    cWideItemCount = 0x2000,
};

// Takes `bits` (0 to 32) bits, the first as the value's top bit, from the window and then the record. A read past
// the record sets the end flag and answers 1.
int Take(mdb_rte_huff_state_type* state, std::uint32_t bits, std::uint32_t* value) {
    *value = 0;
    if (bits == 0) return MDB_DONE;
    // The window is left-aligned, with its next bit on top. From 0xB4000000, taking 4 bits gives
    // 0xB and leaves 0x40000000. The shifts are done in 64 bits because a 32-bit value cannot be
    // shifted by 32.
    if (state->windowBits < bits) {
        if (mdb_huff_state_fill(state) != MDB_DONE) return MDB_FAILED;
        // Still too few bits after a refill means that the record has run out.
        if (state->windowBits < bits) {
            state->end = 1;
            return MDB_FAILED;
        }
    }
    *value = static_cast<std::uint32_t>(std::uint64_t{state->window} >> (32 - bits));
    state->window = static_cast<std::uint32_t>(std::uint64_t{state->window} << bits);
    state->windowBits = static_cast<std::uint8_t>(state->windowBits - bits);
    return MDB_DONE;
}

int Symbol(mdb_rte_huff_state_type* state, std::uint32_t* value) {
    std::int32_t symbol = 0;
    // The end flag is checked too, so a symbol that ran past the record is not accepted even when
    // the decoder reports success.
    if (mdb_decode_huff_sym_frwd(state, &symbol) != MDB_DONE || state->end) return MDB_FAILED;
    *value = static_cast<std::uint32_t>(symbol);
    return MDB_DONE;
}

// The bits of the record used so far.
std::uint32_t Used(mdb_rte_huff_state_type const* state) {
    // Bits still in the window have been loaded but not used: with 64 taken and 13 in the window,
    // 51 are used.
    return state->taken - state->windowBits;
}

int SkipToByte(mdb_rte_huff_state_type* state) {
    std::uint32_t ignored = 0;
    // The outer remainder makes an aligned position skip nothing. After 51 bits, 5 are skipped to
    // reach 56.
    return Take(state, (8 - Used(state) % 8) % 8, &ignored);
}

// A step in units of 256: a Huffman symbol and, unless it is 0 or the steps share a sign, its sign bit.
int Step(mdb_rte_huff_state_type* state, std::int8_t sign, std::uint32_t* step) {
    std::uint32_t magnitude = 0;
    if (Symbol(state, &magnitude) != MDB_DONE) return MDB_FAILED;
    bool negative = sign < 0;
    // A common sign set for the record replaces the sign bit, so reading one here would shift
    // everything behind it.
    if (magnitude != 0 && sign == 0) {
        std::uint32_t bit = 0;
        if (Take(state, 1, &bit) != 0) return MDB_FAILED;
        negative = bit != 0;
    }
    *step = magnitude << cUnitShift;
    // Steps are unsigned so that adding them wraps: magnitude 3 with its sign bit set gives
    // 0xFFFFFD00, which is -768.
    if (negative) *step = 0u - *step;
    return MDB_DONE;
}

// The length of an item: one byte whose low bits say how many bytes follow, most significant first, above its own.
int ItemLength(mdb_rte_huff_state_type* state, std::uint32_t* length) {
    std::uint32_t b = 0;
    if (Take(state, 8, &b) != 0) return MDB_FAILED;
    std::uint32_t more = 0, value = 0;
    std::uint32_t shift = 0;
    // The lowest set bit picks the form: bit 0 for 7 bits of length, bit 1 for 14, bit 2 for 21,
    // and none of them for 29. The bytes 0x0A 0x01 have bit 1 set, so the value is 2 plus 1
    // shifted by 6, which is 66.
    if (b & 1) {
        value = b >> 1;
    } else if (b & 2) {
        value = b >> 2, more = 1, shift = 6;
    } else {
        value = b >> 3, more = b & 4 ? 2 : 3, shift = 5;
    }
    std::uint32_t high = 0;
    if (Take(state, 8 * more, &high) != 0) return MDB_FAILED;
    *length = value | static_cast<std::uint32_t>(std::uint64_t{high} << shift);
    return MDB_DONE;
}

int Skip(mdb_rte_huff_state_type* state, std::uint64_t bits) {
    std::uint32_t ignored = 0;
    // Take gives at most 32 bits at once, so 70 bits go as 32, 32 and 6.
    for (; bits > 0; bits -= std::min<std::uint64_t>(bits, 32)) {
        if (Take(state, static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, 32)), &ignored) != 0)
            return MDB_FAILED;
    }
    return MDB_DONE;
}

// The items of postcodes 0 to `entry` of the extended block, and the fields of the first item of `entry`.
int ReadExtended(mdb_rte_huff_state_type* state, std::uint32_t flags, std::uint32_t entry,
                 MDB_pcode_fndr_ext_info_type* extended) {
    std::uint32_t ignored = 0;
    // These 24 bits come before the first item and are passed over.
    if (Take(state, 24, &ignored) != 0) return MDB_FAILED;
    for (std::uint32_t postcode = 0; postcode <= entry; ++postcode) {
        std::uint32_t items = 1;
        // Without the flag each postcode has exactly one item and no count is stored. Otherwise
        // the count has 8 or 4 bits and may be 0.
        if ((flags & cItemCount) && Take(state, flags & cWideItemCount ? 8 : 4, &items) != 0) return MDB_FAILED;
        for (std::uint32_t item = 0; item < items; ++item) {
            std::uint32_t length = 0;
            if (ItemLength(state, &length) != MDB_DONE) return MDB_FAILED;
            // The fields are taken in stream order, each present only when its flag is set.
            // Reading stops after the first item of the wanted postcode; `items` tells how many it
            // has.
            if (postcode == entry) {
                extended->items = items;
                std::uint32_t value = 0;
                if (flags & cFirstReference) {
                    if (Take(state, 22, &value) != 0) return MDB_FAILED;
                    extended->first = value;
                }
                if (flags & cSecondReference) {
                    if (Take(state, 22, &value) != 0) return MDB_FAILED;
                    extended->second = value;
                }
                if (flags & cStep) {
                    std::uint32_t lon = 0, lat = 0;
                    // Sign 0 makes each of these steps carry its own sign bit, whatever common
                    // signs the record has. They are added to the postcode's position, which
                    // Decode has already put in `extended`.
                    if (Step(state, 0, &lon) != 0 || Step(state, 0, &lat) != 0) return MDB_FAILED;
                    extended->lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(extended->lon) + lon);
                    extended->lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(extended->lat) + lat);
                }
                return MDB_DONE;
            }
            // Items of earlier postcodes are passed by their length, without looking at their
            // fields.
            if (Skip(state, std::uint64_t{length} * 8) != 0) return MDB_FAILED;
        }
    }
    return MDB_DONE;  // The postcode has no item.
}

struct Decoded_t {
    std::uint32_t postcode = 0;
    // At most 7 characters are written, so the eighth stays 0 and ends the text.
    std::array<char, 8> trailing{};
    scposn_type position;
};

int Decode(MDB_work_area_tag_type* wa, mdb_rte_huff_state_type* state, std::uint32_t start, std::uint32_t flags,
           std::uint32_t entry, bool wantPosition, MDB_pcode_fndr_ext_info_type* extended, std::uint8_t* flag,
           Decoded_t* out) {
    // Reads the record strictly in order: flag bit, postcode count, postcode number, trailing
    // characters, base position, common signs, steps, extended block. No part has an offset of its
    // own, so each must be read or passed before the next.
    std::uint32_t value = 0, count = 0;
    if (Take(state, 1, &value) != 0) return MDB_FAILED;
    if (flag != nullptr) *flag = static_cast<std::uint8_t>(value);
    if (Symbol(state, &count) != MDB_DONE || count >= cMostPostcodes || entry > count) return MDB_FAILED;
    std::uint32_t const postcodes = count + 1;
    std::uint32_t const records = wa->lbl.values.tables[MDB_LBL_POSTCODES].count;
    if (records < 1) return MDB_FAILED;
    // The postcode number takes as many bits as the highest index needs, and at least one: 300
    // postcodes have 299 as highest, so 9 bits. The stored index counts from 0 and the table from
    // 1, hence the added 1.
    std::uint32_t width = 1;
    while (width < 32 && (records - 1) >> width) ++width;
    if (Take(state, width, &value) != 0) return MDB_FAILED;
    out->postcode = value + 1;
    if (flags & cReserved) return MDB_FAILED;
    std::uint32_t const characters = (flags >> cCharacterShift) & 7;
    // The characters of the other postcodes are read as well, since the position lies behind them.
    for (std::uint32_t postcode = 0; postcode < postcodes; ++postcode) {
        for (std::uint32_t i = 0; i < characters; ++i) {
            char character = 0;
            if (Take(state, 6, &value) != 0 || mdb_lbl_get_6bit_prim(static_cast<std::uint8_t>(value), &character)) {
                return MDB_FAILED;
            }
            if (postcode == entry) out->trailing[i] = character;
        }
    }
    std::uint32_t lon = 0, lat = 0;
    std::int8_t lonSign = 0, latSign = 0;
    // The position starts on a byte boundary. Its 24-bit values become the upper bits of 32-bit
    // coordinates, so 0x800000 turns into 0x80000000, which is negative once signed.
    if (SkipToByte(state) != 0 || Take(state, 24, &lon) != 0 || Take(state, 24, &lat) != 0 ||
        pc_ext_get_global_sign(state, &lonSign) != MDB_DONE || pc_ext_get_global_sign(state, &latSign) != MDB_DONE) {
        return MDB_FAILED;
    }
    lon <<= cUnitShift;
    lat <<= cUnitShift;
    // The extended block lies behind the steps, so they are passed whenever it is wanted.
    bool const wantExtended = extended != nullptr && (flags & cExtended);
    if (wantPosition || wantExtended) {
        // Postcode 0 lies at the base position and has no step. Each later one is a step from the
        // one before, so the steps up to `entry` are summed and the rest only read to get past
        // them.
        for (std::uint32_t postcode = 1; postcode < postcodes; ++postcode) {
            std::uint32_t lonStep = 0, latStep = 0;
            if (Step(state, lonSign, &lonStep) != 0 || Step(state, latSign, &latStep) != 0) return MDB_FAILED;
            if (postcode <= entry) lon += lonStep, lat += latStep;
        }
        if (SkipToByte(state) != 0) return MDB_FAILED;
    }
    out->position = {static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)};
    if (wantExtended) {
        // The reader was just moved to a byte boundary, so the division is exact and gives where
        // the extended block starts in the file.
        extended->position = start + Used(state) / 8;
        extended->lat = out->position.lat;
        extended->lon = out->position.lon;
        if (ReadExtended(state, flags, entry, extended) != MDB_DONE) return MDB_FAILED;
    }
    return MDB_DONE;
}

}  // namespace

// Reads one or two bits: 0 means that the steps carry their own signs, 10 that they are positive,
// 11 that they are negative. Decode calls it for longitude first, then latitude.
int pc_ext_get_global_sign(mdb_rte_huff_state_type* state, std::int8_t* sign) {
    *sign = 0;
    std::uint32_t bit = 0;
    if (Take(state, 1, &bit) != 0) return MDB_FAILED;
    if (bit == 0) return MDB_DONE;
    if (Take(state, 1, &bit) != 0) return MDB_FAILED;
    *sign = bit ? -1 : 1;
    return MDB_DONE;
}

// `entry` picks a postcode of the record, from 0. The output pointers may be null, and what is
// given is cleared before the first check, so a refused call leaves no old values. `options` apply
// to the text alone.
int MDB_get_pcode_fndr_info(MDB_work_area_tag_type* wa, std::uint32_t offset, std::uint16_t entry,
                            scposn_type* position, std::uint32_t* postcode, std::uint8_t* flag, char* text,
                            std::uint16_t length, std::uint32_t options, MDB_pcode_fndr_ext_info_type* extended) {
    if (position != nullptr) *position = {};
    if (postcode != nullptr) *postcode = 0;
    if (flag != nullptr) *flag = 0;
    if (text != nullptr && length > 0) text[0] = 0;
    if (extended != nullptr) *extended = {};
    if (wa == nullptr) return MDB_FAILED;
    if (text != nullptr && length == 0) return MDB_NO_ROOM;
    auto const& section = wa->lbl.values.postcode_finder;
    std::uint32_t const flags = section[2];
    // The section words are its start in the file, its size and the flags. The offset counts from
    // the start and must lie inside.
    if (section[0] == 0 || offset >= section[1]) return MDB_FAILED;
    std::uint64_t const start = std::uint64_t{section[0]} + offset;
    // The bit reader takes a 32-bit file position.
    if (start > 0xFFFFFFFF) return MDB_FAILED;
    std::uint8_t kept = 0;
    MDB_huffman_tbl_type scratch;
    mdb_rte_huff_state_type state;
    if (int const status = mdb_get_huffman_buffer(wa, flags & cTableBits, &kept, &scratch, &state.table)) return status;
    // The bit counts stay within 32 bits.
    state.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{section[1] - offset} * 8, cAllOnes));
    if (mdb_fbitbuf_init(wa->lbl.file, static_cast<std::uint32_t>(start), 0, &state.reader) != 0) return MDB_FAILED;
    Decoded_t decoded;
    int const status = Decode(wa, &state, static_cast<std::uint32_t>(start), flags, entry, position != nullptr,
                              extended, flag, &decoded);
    // Stored before the status is checked: when the record fails after its postcode number was
    // read, the caller still gets that number.
    if (postcode != nullptr) *postcode = decoded.postcode;
    if (status != MDB_DONE) return status;
    if (position != nullptr) *position = decoded.position;
    if (text == nullptr) return MDB_DONE;
    std::uint32_t number = decoded.postcode;
    // The label is asked for in the map's own code page whatever the options say, because the
    // trailing characters are still to be appended. The joined text is then converted once. If the
    // label fails, the position and postcode are already set and only the text is emptied.
    if (int const labelStatus =
            mdb_get_lbl_txt(wa, &number, MDB_LBL_POSTCODE, text, length, options | MDB_LBL_OPT_KEEP_CODE_PAGE)) {
        text[0] = 0;
        return labelStatus;
    }
    std::size_t const stored = strnlen(text, length);
    std::size_t const added = std::min<std::size_t>(strnlen(decoded.trailing.data(), decoded.trailing.size()),
                                                    length - 1u - std::min<std::size_t>(stored, length - 1u));
    std::memcpy(text + stored, decoded.trailing.data(), added);
    text[stored + added] = 0;
    if (!(options & MDB_LBL_OPT_KEEP_CODE_PAGE)) mdb_cnvt_str_to_sys_frmt(text, length, wa->lbl.values.code_page);
    return MDB_DONE;
}
