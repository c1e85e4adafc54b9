// Postcode finders: the full postcodes of a map's LBL, in bit-packed records of the postcode-finder section (LBL
// header 334: offset, size and flags). A record groups up to 256 postcodes that share one postcode label; each adds
// its own trailing characters, and their positions are a start position and Huffman-coded steps.
//
// Flags of the section: bits 0-2 the Huffman table of the records, 3-5 the number C of trailing characters; bits 6
// and 7 must be clear; bit 8 an extended block follows each record, with a first reference (bit 9), a second
// reference (bit 10) and a position step (bit 11) in the first item of each postcode, and an item count of 8 (bit 13)
// or 4 bits (bit 12; otherwise each postcode has one item).
//
// Statuses: 0 read; 1 a damaged record, an entry number beyond the record, a map without postcodes, flags bits 6 or 7
// set, a read past the section or a failed read; 2 a text length of 0. The statuses of the Huffman table loader and of
// the label reader pass through.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "bits/MDB_Huffman.h"
#include "core/MDB_WorkArea.h"

// The extended block of one postcode. Without an item the references stay all ones and the position is the
// postcode's own.
struct MDB_pcode_fndr_ext_info_type {
    std::uint32_t items = 0;     // Of the postcode.
    std::uint32_t position = 0;  // Of the record's extended block in the LBL file.
    std::uint32_t unused = 0;
    std::uint32_t first = 0xFFFFFFFF;
    std::uint32_t second = 0xFFFFFFFF;
    std::int32_t lat = 0;  // The postcode's position plus the block's step.
    std::int32_t lon = 0;
};

// Postcode `entry` of the record at `offset` in the section: its position, its postcode record number (from 1), the
// record's flag bit, its text (the postcode label and the trailing characters, with the label options; 0x800000
// keeps the map's code page) and the extended block. Every output may be null.
int MDB_get_pcode_fndr_info(MDB_work_area_tag_type* wa, std::uint32_t offset, std::uint16_t entry,
                            scposn_type* position, std::uint32_t* postcode, std::uint8_t* flag, char* text,
                            std::uint16_t length, std::uint32_t options, MDB_pcode_fndr_ext_info_type* extended);

// A sign rule of the steps: 0 each step has its own sign bit, +1 all are positive, −1 all are negative.
int pc_ext_get_global_sign(mdb_rte_huff_state_type* state, std::int8_t* sign);
