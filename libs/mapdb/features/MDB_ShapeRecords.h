// The shape records of format-2 links: Huffman-coded deltas stored backwards just before a link's NET record, behind a
// line table that splits the link's nodes among its lines.
//
// A record starts at a byte boundary with a one-to-three-byte header that gives its length A in bytes and C spare
// bits B (2, 6 or 10). Its data are C + 8 × A bits: B, most significant first, then the A bytes. A record with A = 0
// is invalid. The decoding state (`mdb_rte_huff_state_type`, MDB_Huffman.h) never reads past a record's data, so the
// reader is at the next record once the rest of the data is dropped.
#pragma once

#include <cstdint>

#include "bits/MDB_BitReader.h"
#include "bits/MDB_Huffman.h"
#include "core/MDB_WorkArea.h"

// How the non-zero values of one axis carry their sign: a sign bit after each (1 negative), or none.
enum : std::uint8_t { MDB_SIGN_PER_VALUE = 0, MDB_SIGN_POSITIVE = 1, MDB_SIGN_NEGATIVE = 255 };

// The flags at the start of a shape record's data, and the points decoded since the last node.
struct mdb_rte_huff_shape_flags_type {
    std::uint8_t marker = 0;      // M: each point carries a marker bit.
    std::int32_t since_node = 0;  // Kept by the node iteration.
    std::uint8_t lon_sign = 0;    // MDB_SIGN_*.
    std::uint8_t lat_sign = 0;
    std::uint8_t backwards = 0;  // E: the line's start is coded backwards from its first node.
    std::uint8_t node_bits = 0;  // N: each point carries a node bit; else run lengths place the nodes.
};

// A record of a higher map level: the spare bits hold two flags and the start longitude's high bits.
struct mdb_rte_huff_higher_type {
    std::uint8_t last_of_level = 0;  // Spare bit 0.
    std::uint8_t no_line = 0;        // Spare bit 1: the level has no line.
    std::int16_t start_lon = 0;      // In units of the level; the caller shifts and adds the area's origin.
    std::int16_t start_lat = 0;
};

// Reads the header of the record at the reader's next byte boundary, sets the state's bit count to the record's data
// and puts the spare bits into the window. The reader is the state's own, started backwards. 0; 1 for A = 0 or a read
// that fails.
int mdb_rte_huff_read_hdr(mdb_rte_huff_state_type* state, std::uint32_t* spare, std::uint8_t* spareBits);

// Reads a record's header and its flags M, E, N and the two sign modes. The window then holds the bits after them.
// 0; 1 for A = 0, a failed read or a record too short for its flags.
int decode_ll_setup_bits(mdb_rte_huff_state_type* state, mdb_rte_huff_shape_flags_type* flags);

// The same for a higher-level record: its two flags, start position and sign modes (M, E and N stay 0).
int decode_hl_setup_bits(mdb_rte_huff_state_type* state, mdb_rte_huff_higher_type* higher,
                         mdb_rte_huff_shape_flags_type* flags);

// The next `bits` (1 to 24) bits of the record, the first one highest. 0; 1 when the record holds fewer.
int mdb_rte_huff_get_bits(mdb_rte_huff_state_type* state, std::uint32_t bits, std::uint32_t* value);

// A sign mode: 0 per value, 10 all positive, 11 all negative.
int mdb_rte_huff_get_sign_mode(mdb_rte_huff_state_type* state, std::uint8_t* mode);

// One delta: a symbol, signed by the mode. At the end of the record (the state's end flag, also set when a sign bit
// is missing) the delta is 0. 0, or the decoder's failure.
int mdb_rte_huff_get_delta(mdb_rte_huff_state_type* state, std::uint8_t mode, std::int32_t* delta);

// Drops what is left of the record, so that the reader stands at the next one. 0; 1 when a read fails.
int mdb_rte_huff_finish(mdb_rte_huff_state_type* state);

// Skips the record at the reader's next byte boundary: its header and A bytes. The spare bits are given when asked
// for. 0; 1 for A = 0 or a read that fails.
int skip_shape_rec(mdb_fbitbuf_tag_type* reader, std::uint32_t* spare = nullptr, std::uint8_t* spareBits = nullptr);

// Reads a link's line table: 4 bits v, the line count n = ((v >> 2) AND 3) + 2, or the next 8 bits when that gives
// 5, and the value width w = (v AND 3) × 2 + 4; then, when `values` is given (room for 254), the n − 1 values of w
// bits. Value k holds the node steps of line k in its low w − 1 bits and in its top bit whether line k + 1 has a
// shape record. 0; 3 for n = 0; 1 when a read fails.
int mdb_rte_get_adj_cnts(mdb_fbitbuf_tag_type* reader, std::uint16_t* values, std::uint8_t* widthLess1,
                         std::uint8_t* count, std::uint8_t* width);

// The Huffman table of link shapes, number (NET flags >> 2) AND 15, which the NOD part keeps once loaded. 0 or 1.
int get_huffman_tbl(MDB_work_area_tag_type* wa, MDB_huffman_tbl_type const** table);
