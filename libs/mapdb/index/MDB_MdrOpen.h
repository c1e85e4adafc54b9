// Opening a search index: its header, its section descriptors, the widths derived from them, the labels' Huffman
// table and the collation file beside it (docs/map-format.md, "Search index").
#pragma once

#include <cstdint>

#include "index/MDB_MdrWorkArea.h"

// Opens `name` + ".MDR" of the handle's maps database and reads its header into the work area; with a sort name,
// also opens `sortName` + ".SRT" with the index's sort ids. Both names are cut to 10 characters. An open work area
// is closed first. 0; 1 for a missing file, a failed header read, a wrong magic or version, a missing sort file;
// or the collation table's status. On failure both files are closed.
int MDB_mdr_open(MDB_mdr_work_area_type* wa, char const* name, char const* sortName, MDB_user_hndl_type handle);

// Closes the index file and the collation file: 0 when a collation file was open, 1 when none was.
int MDB_mdr_close(MDB_mdr_work_area_type* wa);

// Loads the labels' Huffman table: record size × count bytes. 0, also when the count is 0; 1 when those bytes
// exceed the section or the file, a read fails or the table is damaged.
int MDB_mdr_init_huff_tbl(MDB_mdr_work_area_type* wa);

// Opens a collation file into the index's collation work area with the index's sort ids (bit 15 of the second
// cleared). On failure the collation file is closed again.
int mdr_open_srt_file(MDB_mdr_work_area_type* wa, char const* name);

// The bytes of a record-number field of a section of `count` records, 1 to 4: 0.
int mdb_mdr_get_rnum_fld_sz(std::uint32_t count, std::uint8_t* width);

// The bits of a 0-based offset below n: 0 for n = 0, else the bit length of n − 1, at least 1.
std::uint8_t mdb_mdr_get_offset_bit_sz(std::uint32_t n);
