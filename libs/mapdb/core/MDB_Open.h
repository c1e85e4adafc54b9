// Opening and closing a map: its subfiles, kept as separate files or in one VMP file, and their headers.
//
// A map has the subfiles TRE, RGN and LBL, and may have NET and NOD (its road network), DEM (elevation) and MAR
// (a marine network, opened on demand). Every offset a header gives is kept as the subfile's base plus the offset, so
// the readers treat a subfile in a VMP file like a file of its own.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

// Opens the map into the work area, closing what it held. 0: open, with its map id set; a map whose NET, NOD or DEM
// is missing or malformed opens without it. Otherwise the work area is closed again: 1 for a missing or malformed
// TRE, RGN or LBL, a subfile that is there and could not be opened or read, a map id of 0, or a NOD subfile beside a
// TRE header of 170 bytes or less; or the status of the collation table or the DEM header. `sortName` may be null.
int MDB_open(MDB_work_area_tag_type* wa, char const* mapName, char const* sortName, MDB_user_hndl_type handle);

// Opens one subfile by its extension (".TRE", ".nod", ...), from its own file or from its slot of the map's VMP
// file. 0 with the handle open and its base; 1, with the handle empty and the base 0, when it is absent or the VMP
// header is malformed.
int mdb_open_db_file(fil::FilePtr_t* file, char const* mapName, char const* extension, MDB_user_hndl_type const& handle,
                     std::int32_t* base);

// Opens the NOD subfile twice, reads its header and fills the NOD part. `values`, when given, is zeroed and gets the
// eight u32 from 71 on (a header longer than 67 bytes). 0; 3 when it is absent, cut short in its header or of a wrong
// magic or version (no routing data); 1 when it is there and could not be opened or read.
int MDB_open_nod_file(MDB_nod_wa_type* nod, char const* mapName, MDB_user_hndl_type const& handle,
                      std::uint32_t* values, std::uint32_t count);

// Opens NET into both handles and keeps its header values; a missing or malformed NET leaves them 0. 0, or 1 for a
// NET that is there and could not be opened or read.
int open_net(MDB_work_area_tag_type* wa);

// Opens the collation table `name` with the sort ids of the map's LBL header.
int mdb_open_srt_file(MDB_work_area_tag_type* wa, char const* name);

// Reads the DEM header and its layers into the DEM part. 0; 3 when the map has no elevation layer; 1 otherwise.
int mdb_dem_read_header(MDB_work_area_tag_type* wa, std::uint8_t unused);

// Whether the TRE header belongs to the fixed-date series of maps.
bool mdb_is_fixed_date_map(mdb_pckd_tre_hdr_type const* header);

// The line types that count as roads, ending with 0.
std::uint16_t const* MDB_get_rd_line_typs();

// Reads a TRE header and its level table into the TRE part, and derives the map id from it and the name. 0 or 1.
int mdb_read_tre_header(MDB_work_area_tag_type* wa, char const* mapName, std::uint32_t* mapId);
int mdb_read_rgn_header(MDB_work_area_tag_type* wa);
int mdb_read_lbl_header(MDB_work_area_tag_type* wa);

// The u32 of the NOD header at `position` (below 124), as the NOD part keeps it.
std::uint32_t mdb_nod_u32(MDB_nod_wa_type const* nod, std::uint32_t position);
