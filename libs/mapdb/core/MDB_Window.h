// The search window and level of an open map, and the byte-order converters of the point records.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

// Chooses the search level for a resolution and makes it current; answers its resolution bits. The scan goes up
// from the lowest level and stops at the first usable level (present and searched) whose bits are at most the ones
// asked for; the highest level is never chosen by the scan. A step then moves that many usable levels up (positive)
// or down (negative).
std::uint8_t MDB_set_rsltn(MDB_work_area_tag_type* wa, std::uint8_t bits, std::int16_t step);

// The outer box of the outer radius around the position, and the inner box of the inner one (none below 1), left
// out of every search.
void MDB_set_srch_bbox(MDB_work_area_tag_type* wa, scposn_type const* position, std::int32_t outer, std::int32_t inner);

// Restarts the walk over the subdivisions: 0. The level and the boxes stay.
int mdb_reset_srch_wa(MDB_work_area_tag_type* wa);

void MDB_set_srch_prg_cb(MDB_work_area_tag_type* wa, MDB_progress_callback callback, void* context);

// Byte-order converters: the maps are little-endian, and so is this host, so they leave the bytes as read.
void ltoh_p_rec_type(void* record, std::uint32_t context);
void ltoh_ep_rec_type(void* record, std::uint32_t context);
void ltoh_pckd_ex_rd_type(void* record, std::uint32_t context);
void mdb_ltoh24(void* field, std::uint32_t context);
void mdb_ltoh32(void* field, std::uint32_t context);
