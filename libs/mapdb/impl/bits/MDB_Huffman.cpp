// Parsing a Huffman table and decoding its symbols, from a 32-bit window or forwards from a refilled state; the
// unpacking of a coded text; and the unscrambling of the level table.
#include "bits/MDB_Huffman.h"

#include <algorithm>

#include "bits/MDB_Status.h"

namespace {

// Codes are matched in a 32-bit window, so a longer one could never be seen whole.
constexpr std::uint32_t cLongestCode = 32;

std::uint32_t Little(std::uint8_t const* bytes, std::uint32_t width) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < width; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
    return value;
}

}  // namespace

// The bytes hold the symbol width, the longest code length, a two-byte count for each length, and
// then the symbols in code order. The result is built aside and moved in at the end, so a failure
// leaves the caller's table empty.
int mdb_parse_huffman_tbl(std::uint8_t const* bytes, std::uint32_t size, MDB_huffman_tbl_type* table) {
    *table = {};
    if (bytes == nullptr || size < 2) return MDB_FAILED;
    std::uint32_t const width = bytes[0];
    std::uint32_t const longest = bytes[1];
    if (width < 1 || width > 4 || longest < 1 || longest > cLongestCode) return MDB_FAILED;
    std::uint64_t const countsEnd = 2 + 2ull * longest;
    if (countsEnd > size) return MDB_FAILED;
    // Canonical codes: each length starts where the previous one ended, shifted left by one.
    std::uint64_t code = 0;
    std::uint32_t total = 0;
    MDB_huffman_tbl_type result;
    // With counts 1 and 2, length 1 gets first = 0 and index = 0, and length 2 gets first = 2 and
    // index = 1: the codes are 0, 10 and 11.
    for (std::uint32_t length = 1; length <= longest; ++length) {
        code <<= 1;
        std::uint32_t const count = Little(bytes + 2 + 2 * (length - 1), 2);
        result.count[length] = count;
        result.first[length] = static_cast<std::uint32_t>(code);
        result.index[length] = total;
        code += count;
        total += count;
        // A length can't have more codes than its bits can tell apart; three codes of one bit fail
        // here as 3 > 2. Fewer codes than possible are accepted.
        if (code > (std::uint64_t{1} << length)) return MDB_FAILED;
    }
    // The sum is made in 64 bits so that a large symbol count can't wrap and pass the size check.
    if (total == 0 || countsEnd + std::uint64_t{total} * width > size) return MDB_FAILED;
    result.width = static_cast<std::uint8_t>(width);
    result.longest = static_cast<std::uint8_t>(longest);
    result.symbols.resize(total);
    for (std::uint32_t i = 0; i < total; ++i) result.symbols[i] = Little(bytes + countsEnd + i * width, width);
    *table = std::move(result);
    return MDB_DONE;
}

int mdb_get_huffman_sym(MDB_huffman_tbl_type const* table, std::uint32_t window, std::uint32_t* symbol,
                        std::uint8_t* length) {
    // Tries the lengths from the shortest up, with the next bit of the stream at the top of the
    // window. For the codes 0, 10 and 11, a window starting 11 misses at one bit (offset 1, count
    // 1) and at two bits has offset 3 - 2 = 1, so it takes symbol 1 + 1 = 2.
    for (std::uint32_t bits = 1; bits <= table->longest; ++bits) {
        std::uint32_t const code = static_cast<std::uint32_t>(std::uint64_t{window} >> (32 - bits));
        std::uint32_t const offset = code - table->first[bits];  // Wraps past every count when code < first.
        if (offset < table->count[bits]) {
            *symbol = table->symbols[table->index[bits] + offset];
            *length = static_cast<std::uint8_t>(bits);
            return 0;
        }
    }
    return MDB_FAILED;
}

int mdb_huff_state_fill(mdb_rte_huff_state_type* state) {
    // Never asks for more than the record still has, so near its end the window stays partly
    // filled, with windowBits telling how much is real.
    std::uint32_t const wanted = std::min<std::uint32_t>(32 - state->windowBits, state->total - state->taken);
    if (wanted == 0) return MDB_DONE;
    std::uint32_t bits = 0;
    int const status = state->reader.backward ? mdb_fbitbuf_rev_fetch(&state->reader, &bits, wanted)
                                              : mdb_fbitbuf_fetch_rev(&state->reader, &bits, wanted);
    if (status != MDB_DONE) return MDB_FAILED;
    // The new bits go directly below the valid ones: with 20 bits held and 5 fetched, the shift is
    // 7. The OR relies on the unused low bits being zero.
    state->window |= static_cast<std::uint32_t>(std::uint64_t{bits} << (32 - state->windowBits - wanted));
    state->windowBits = static_cast<std::uint8_t>(state->windowBits + wanted);
    state->taken += wanted;
    return MDB_DONE;
}

int mdb_decode_huff_sym_frwd(mdb_rte_huff_state_type* state, std::int32_t* symbol) {
    if (state->table == nullptr || state->table->longest == 0) return MDB_FAILED;
    // Refills only when the longest code might not fit in the bits held, which spares most calls a
    // fetch when codes are short.
    if (state->windowBits < state->table->longest && mdb_huff_state_fill(state) != MDB_DONE) return MDB_FAILED;
    std::uint32_t value = 0;
    std::uint8_t length = 0;
    if (mdb_get_huffman_sym(state->table, state->window, &value, &length) != MDB_DONE) {
        // Padding after the last code may be no code; only bits inside the record can be wrong.
        if (state->taken < state->total || state->windowBits >= state->table->longest) return MDB_FAILED;
        state->end = 1;
        return MDB_DONE;
    }
    // The match used zero bits from beyond the record, so it is no real code. The symbol is still
    // stored, and callers must look at end before using it.
    if (length > state->windowBits) {
        state->end = 1;
    } else {
        // Widened to 64 bits because a code may be 32 bits long, and shifting a 32-bit value by 32
        // is undefined.
        state->window = static_cast<std::uint32_t>(std::uint64_t{state->window} << length);
        state->windowBits = static_cast<std::uint8_t>(state->windowBits - length);
    }
    *symbol = static_cast<std::int32_t>(value);
    return MDB_DONE;
}

int decode_huff_sym(mdb_rte_huff_state_type* state, std::int32_t* symbol) {
    return mdb_decode_huff_sym_frwd(state, symbol);
}

// Stops at symbol 0, at the end of the bits, or when the destination is full; ended is set only in
// the first case. Once size is above 0 the destination is terminated, even on failure, and keeps
// what was decoded until then.
int mdb_unpack_huffman(std::uint8_t* destination, std::uint32_t size, MDB_huffman_tbl_type const* table,
                       std::uint8_t const* coded, std::uint32_t codedSize, std::uint32_t* written,
                       std::uint32_t* bitsUsed, std::uint8_t* ended) {
    *written = 0;
    *bitsUsed = 0;
    *ended = 0;
    if (size == 0) return MDB_NO_ROOM;
    destination[0] = 0;
    // Symbols are stored as single bytes, so a table with wider ones is refused.
    if (table == nullptr || table->width != 1) return MDB_FAILED;
    if (codedSize == 0) return MDB_DONE;
    if (codedSize > 0x1FFFFFFF) codedSize = 0x1FFFFFFF;  // Bit counts stay within 32 bits.
    mdb_fbitbuf_mem_type block{coded, codedSize};
    mdb_rte_huff_state_type state;
    state.total = codedSize * 8;
    state.table = table;
    if (mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &block, &state.reader) != 0) return MDB_FAILED;
    int status = 0;
    // Keeps one byte free for the terminator.
    while (*written + 1 < size) {
        std::int32_t symbol = 0;
        status = mdb_decode_huff_sym_frwd(&state, &symbol);
        if (status != MDB_DONE || state.end) break;
        if (symbol == 0) {
            *ended = 1;
            break;
        }
        destination[(*written)++] = static_cast<std::uint8_t>(symbol);
    }
    destination[*written] = 0;
    *bitsUsed = state.taken - state.windowBits;
    // The bits used are those fetched less those still in the window, so the code of a closing 0
    // is counted: 32 fetched with 9 left makes 23.
    return status;
}

// Changes the table in place, low nibble of each byte first, repeating the key every eight
// nibbles. Being an XOR with a mask that depends only on key and position, a second run with the
// same key undoes the first.
void CRP_level_demangle(CRP_level_key_type const* key, std::uint8_t* table, std::uint32_t size) {
    static constexpr std::array<std::uint8_t, 16> cSubstitution = {9, 4, 14, 1, 11, 6,  0, 13,
                                                                   3, 8, 15, 2, 7,  12, 5, 10};
    std::uint64_t const nibbles = 2ull * size;
    for (std::uint64_t j = 0; j < nibbles; ++j) {
        std::uint32_t const keyNibble = (key->key >> (4 * (j % 8))) & 0xF;
        // For j = 9 the key nibble is number 1; if that is 5, the mask is entry (9 + 5) % 16 = 14,
        // applied to the high nibble of byte 4.
        std::uint8_t const mask = cSubstitution[(j + keyNibble) % 16];
        table[j / 2] ^= static_cast<std::uint8_t>(j % 2 == 0 ? mask : mask << 4);
    }
}
