// The Huffman tables of an open map: one after another in the RGN section at header offset 113, each behind a vs of
// its length, numbered from 0. The work area keeps tables 0 and 1 once loaded, until it is closed.
#pragma once

#include <cstdint>

#include "bits/MDB_Huffman.h"
#include "core/MDB_WorkArea.h"

// Loads table `number` into `table`: 0; 1 when the section has no such table or the table is malformed.
int mdb_get_huffman_tbl(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_huffman_tbl_type* table);

// The table for unpacking texts: one the work area keeps (`*kept` 1), loaded on first use, or else one loaded into
// `scratch`, which the caller owns (`*kept` 0). `*table` points at it.
int mdb_get_huffman_buffer(MDB_work_area_tag_type* wa, std::uint32_t number, std::uint8_t* kept,
                           MDB_huffman_tbl_type* scratch, MDB_huffman_tbl_type const** table);
