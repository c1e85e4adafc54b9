// Reading format-2 shape records: their header, setup bits and signed deltas, and the line table that splits a link's
// nodes among its lines.
#include "features/MDB_ShapeRecords.h"

#include "bits/MDB_Status.h"
#include "core/MDB_HuffmanTables.h"

namespace {

// Decodes shape records bit by bit: a record opens with a byte length and some spare bits, and a
// state keeps a 32-bit window beside the record's total and taken bit counts. The header has to be
// read first, which both setup decoders do before they take flags and sign modes. Those modes then
// go to the delta reader, called once per value until the state's end flag is set. Finishing moves
// the reader to the record's end however much was decoded. A record can also be skipped without a
// state, and the line table is read straight from the reader.
constexpr std::uint32_t cCountByte = 5;  // The line count that stands for an 8-bit count.

// Drops `bits` bits of the reader, at most 32 at a time.
int Skip(mdb_fbitbuf_tag_type* reader, std::uint64_t bits) {
    std::uint32_t ignored = 0;
    for (; bits > 0;) {
        auto const take = static_cast<std::uint32_t>(bits < 32 ? bits : 32);
        if (mdb_fbitbuf_rev_fetch(reader, &ignored, take) != MDB_DONE) return MDB_FAILED;
        bits -= take;
    }
    return MDB_DONE;
}

}  // namespace

// The length counts whole bytes without the spare bits, so `total` adds the two. The spare bits
// have already left the reader, so they count as taken and go left-aligned into the window: the 3
// spare bits 101 give 0xA0000000 and are the next bits handed out.
int mdb_rte_huff_read_hdr(mdb_rte_huff_state_type* state, std::uint32_t* spare, std::uint8_t* spareBits) {
    mdb_fbitbuf_align(&state->reader);
    std::uint32_t length = 0;
    if (mdb_fbitbuf_rev_get_sm_var_sz(&state->reader, &length, spare, spareBits) != MDB_DONE || length == 0)
        return MDB_FAILED;
    state->total = *spareBits + 8 * length;
    state->taken = *spareBits;
    state->window = *spare << (32 - *spareBits);
    state->windowBits = *spareBits;
    state->end = 0;
    return MDB_DONE;
}

// Bits leave from the top of the window: with 0xA0000000 in it, a request for 3 bits yields 5.
// `taken` stays as it is, because it counts bits fetched from the reader and not bits handed out.
int mdb_rte_huff_get_bits(mdb_rte_huff_state_type* state, std::uint32_t bits, std::uint32_t* value) {
    if (bits < 1 || bits > 24) return MDB_FAILED;
    if (state->windowBits < bits && mdb_huff_state_fill(state) != MDB_DONE) return MDB_FAILED;
    // Checked again after the fill, so that a window still too short yields nothing and
    // `windowBits` cannot wrap below 0.
    if (state->windowBits < bits) return MDB_FAILED;
    *value = state->window >> (32 - bits);
    state->window = static_cast<std::uint32_t>(std::uint64_t{state->window} << bits);
    state->windowBits = static_cast<std::uint8_t>(state->windowBits - bits);
    return MDB_DONE;
}

// A prefix code of one or two bits: 0 gives each value its own sign bit, 10 makes all values
// positive and 11 makes all negative.
int mdb_rte_huff_get_sign_mode(mdb_rte_huff_state_type* state, std::uint8_t* mode) {
    std::uint32_t bit = 0;
    if (mdb_rte_huff_get_bits(state, 1, &bit) != MDB_DONE) return MDB_FAILED;
    if (bit == 0) {
        *mode = MDB_SIGN_PER_VALUE;
        return MDB_DONE;
    }
    if (mdb_rte_huff_get_bits(state, 1, &bit) != MDB_DONE) return MDB_FAILED;
    *mode = bit == 0 ? MDB_SIGN_POSITIVE : MDB_SIGN_NEGATIVE;
    return MDB_DONE;
}

int decode_ll_setup_bits(mdb_rte_huff_state_type* state, mdb_rte_huff_shape_flags_type* flags) {
    *flags = {};
    std::uint32_t spare = 0;
    std::uint8_t spareBits = 0;
    if (mdb_rte_huff_read_hdr(state, &spare, &spareBits) != MDB_DONE) return MDB_FAILED;
    std::uint32_t men = 0;
    // These come from the spare bits first, which the header left in the window. The value 101
    // sets marker and node_bits and leaves backwards 0.
    if (mdb_rte_huff_get_bits(state, 3, &men) != MDB_DONE) return MDB_FAILED;
    flags->marker = static_cast<std::uint8_t>(men >> 2);
    flags->backwards = static_cast<std::uint8_t>((men >> 1) & 1);
    flags->node_bits = static_cast<std::uint8_t>(men & 1);
    if (mdb_rte_huff_get_sign_mode(state, &flags->lon_sign) != MDB_DONE) return MDB_FAILED;
    return mdb_rte_huff_get_sign_mode(state, &flags->lat_sign);
}

int decode_hl_setup_bits(mdb_rte_huff_state_type* state, mdb_rte_huff_higher_type* higher,
                         mdb_rte_huff_shape_flags_type* flags) {
    *flags = {};
    *higher = {};
    std::uint32_t spare = 0;
    std::uint8_t spareBits = 0;
    if (mdb_rte_huff_read_hdr(state, &spare, &spareBits) != MDB_DONE) return MDB_FAILED;
    // With the 5 spare bits 10110, last_of_level is 0, no_line is 1 and 101 starts the longitude;
    // 13 more bits follow, and 101 is shifted up by 13 to make 16.
    higher->last_of_level = static_cast<std::uint8_t>(spare & 1);
    higher->no_line = static_cast<std::uint8_t>((spare >> 1) & 1);
    // The spare bits above the two flags are the longitude's top bits, and 18 − C more bits complete it.
    state->window = 0;
    // Emptying the window leaves `taken` alone: the spare bits are off the reader either way.
    state->windowBits = 0;
    std::uint32_t lon = 0, lat = 0;
    if (mdb_rte_huff_get_bits(state, 18u - spareBits, &lon) != MDB_DONE) return MDB_FAILED;
    lon |= (spare >> 2) << (18u - spareBits);
    if (mdb_rte_huff_get_bits(state, 16, &lat) != MDB_DONE) return MDB_FAILED;
    higher->start_lon = static_cast<std::int16_t>(static_cast<std::uint16_t>(lon));
    higher->start_lat = static_cast<std::int16_t>(static_cast<std::uint16_t>(lat));
    if (mdb_rte_huff_get_sign_mode(state, &flags->lon_sign) != MDB_DONE) return MDB_FAILED;
    return mdb_rte_huff_get_sign_mode(state, &flags->lat_sign);
}

// MDB_DONE with `end` set means that there is no value, so callers must test `end` before they use
// the delta, which is then 0.
int mdb_rte_huff_get_delta(mdb_rte_huff_state_type* state, std::uint8_t mode, std::int32_t* delta) {
    *delta = 0;
    std::int32_t symbol = 0;
    if (int const status = decode_huff_sym(state, &symbol)) return status;
    if (state->end) return MDB_DONE;
    bool negative = mode == MDB_SIGN_NEGATIVE;
    // A zero carries no sign bit; reading one would shift every later value of the record.
    if (mode == MDB_SIGN_PER_VALUE && symbol != 0) {
        std::uint32_t bit = 0;
        if (mdb_rte_huff_get_bits(state, 1, &bit) != MDB_DONE) {
            state->end = 1;
            return MDB_DONE;
        }
        negative = bit != 0;
    }
    *delta = static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(symbol)
                                                : static_cast<std::uint32_t>(symbol));
    return MDB_DONE;
}

// Bits still in the window were fetched already, so only `total` − `taken` remain to be skipped. A
// second call skips nothing.
int mdb_rte_huff_finish(mdb_rte_huff_state_type* state) {
    std::uint32_t const left = state->total - state->taken;
    state->taken = state->total;
    state->window = 0;
    state->windowBits = 0;
    return Skip(&state->reader, left);
}

int skip_shape_rec(mdb_fbitbuf_tag_type* reader, std::uint32_t* spare, std::uint8_t* spareBits) {
    mdb_fbitbuf_align(reader);
    std::uint32_t length = 0, bits = 0;
    std::uint8_t count = 0;
    if (mdb_fbitbuf_rev_get_sm_var_sz(reader, &length, &bits, &count) != MDB_DONE || length == 0) return MDB_FAILED;
    if (spare) *spare = bits;
    if (spareBits) *spareBits = count;
    // Widened to 64 bits before the multiplication, so that a large length cannot wrap.
    return Skip(reader, 8ull * length);
}

// The head 0110 means 3 lines with 8-bit values, of which two follow: the last line has no entry.
// `values` needs room for one less than the line count, up to 254.
int mdb_rte_get_adj_cnts(mdb_fbitbuf_tag_type* reader, std::uint16_t* values, std::uint8_t* widthLess1,
                         std::uint8_t* count, std::uint8_t* width) {
    std::uint32_t head = 0;
    if (mdb_fbitbuf_rev_fetch(reader, &head, 4) != MDB_DONE) return MDB_FAILED;
    std::uint32_t lines = ((head >> 2) & 3) + 2;
    if (lines == cCountByte && mdb_fbitbuf_rev_fetch(reader, &lines, 8) != MDB_DONE) return MDB_FAILED;
    std::uint32_t const bits = (head & 3) * 2 + 4;
    *count = static_cast<std::uint8_t>(lines);
    *width = static_cast<std::uint8_t>(bits);
    *widthLess1 = static_cast<std::uint8_t>(bits - 1);
    // Only the 8-bit count can be 0; the three outputs are set by then.
    if (lines == 0) return MDB_NONE;
    // Without `values` the reader stops just before the first of them.
    if (values == nullptr) return MDB_DONE;
    for (std::uint32_t k = 0; k + 1 < lines; ++k) {
        std::uint32_t value = 0;
        if (mdb_fbitbuf_rev_fetch(reader, &value, bits) != MDB_DONE) return MDB_FAILED;
        values[k] = static_cast<std::uint16_t>(value);
    }
    return MDB_DONE;
}

int get_huffman_tbl(MDB_work_area_tag_type* wa, MDB_huffman_tbl_type const** table) {
    *table = nullptr;
    MDB_huffman_tbl_type& slot = wa->nod.huffman;
    // A `longest` of 0 marks a table not loaded yet. Once it is loaded the flags are not looked at
    // again, and the pointer handed out leads into the work area.
    if (slot.longest == 0 && mdb_get_huffman_tbl(wa, (wa->net.values.flags >> 2) & 15, &slot) != MDB_DONE)
        return MDB_FAILED;
    *table = &slot;
    return MDB_DONE;
}
