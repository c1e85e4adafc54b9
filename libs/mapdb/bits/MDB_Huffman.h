// Canonical Huffman tables in the layout of docs/map-format.md, and their decoders.
//
// Codes are read most significant bit first. A symbol is decoded from a 32-bit window whose next unread bit is the
// top bit; codes of one length follow each other in table order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bits/MDB_BitReader.h"

struct MDB_huffman_tbl_type {
    std::uint8_t width = 0;                 // Bytes of each stored symbol, 1 to 4.
    std::uint8_t longest = 0;               // The longest code, 1 to 32 bits; 0 when no table is loaded.
    std::array<std::uint32_t, 33> count{};  // Codes of each length.
    std::array<std::uint32_t, 33> first{};  // The first code of each length.
    std::array<std::uint32_t, 33> index{};  // Where the symbols of each length start.
    std::vector<std::uint32_t> symbols;     // In code order.
};

// Reads a table from its bytes: 0; 1 for a width or longest code out of range, bytes too few for the table, counts
// that over-fill the code space, or a table without codes. Bytes beyond the table are ignored.
int mdb_parse_huffman_tbl(std::uint8_t const* bytes, std::uint32_t size, MDB_huffman_tbl_type* table);

// Decodes the symbol at the top of the window: 0 with the symbol and its code length; 1 when the bits are no code.
int mdb_get_huffman_sym(MDB_huffman_tbl_type const* table, std::uint32_t window, std::uint32_t* symbol,
                        std::uint8_t* length);

// Decodes a text of a table of 1-byte symbols into `destination`, which is always terminated and gets at most
// `size` − 1 bytes. The text ends at symbol 0, at the end of the destination or at the end of the coded bits.
// Gives the bytes written, the bits used and whether symbol 0 ended the text. 0; 1 for a table of wider symbols or
// bits that are no code; 2 for a size of 0.
int mdb_unpack_huffman(std::uint8_t* destination, std::uint32_t size, MDB_huffman_tbl_type const* table,
                       std::uint8_t const* coded, std::uint32_t codedSize, std::uint32_t* written,
                       std::uint32_t* bitsUsed, std::uint8_t* ended);

// Huffman decoding over a bit reader: the bits taken from the record so far, a window of up to 32 bits not yet used,
// the bits the record allows, and an end flag, set when a code would reach past them.
struct mdb_rte_huff_state_type {
    mdb_rte_huff_state_type() = default;  // The bit reader starts empty.

    mdb_fbitbuf_tag_type reader;
    std::uint32_t taken = 0;
    std::uint32_t window = 0;
    std::uint32_t total = 0;
    std::uint8_t end = 0;
    std::uint8_t windowBits = 0;
    MDB_huffman_tbl_type const* table = nullptr;
};

// Tops the window up to 32 bits, within the record, from the state's reader: a backward one, or a forward one that
// takes bit 7 of each byte first. 0, or 1 when a read fails.
int mdb_huff_state_fill(mdb_rte_huff_state_type* state);

// Decodes one symbol from a forward reader that takes bit 7 of each byte first. The window is topped up, within the
// record, when it holds fewer bits than the longest code. 0 (check the end flag); 1 when a read fails, there is no
// table or the bits are no code.
int mdb_decode_huff_sym_frwd(mdb_rte_huff_state_type* state, std::int32_t* symbol);
// The same from a backward reader (the data before a link's record in the NET subfile). Either decoder serves both
// readers: the fill follows the reader's direction.
int decode_huff_sym(mdb_rte_huff_state_type* state, std::int32_t* symbol);

// The key of a scrambled TRE level table.
struct CRP_level_key_type {
    std::uint32_t key;
};

// Unscrambles the level table in place (docs/map-format.md); the same call scrambles it again.
void CRP_level_demangle(CRP_level_key_type const* key, std::uint8_t* table, std::uint32_t size);
