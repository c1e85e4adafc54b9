// Subdivisions, and the lines and areas in them (docs/map-format.md, "Subdivisions", "Walks", "Lines and areas").
//
// A walk goes depth first from the highest present level, in number order, entering only subdivisions that overlap
// the search box and do not lie inside the inner box; it yields those of the asked level whose region bits meet the
// region mask (a subdivision without an extended record always does). It takes at most as many steps as the map has
// subdivisions. A line or an area passes a walk when its box overlaps the search box, does not lie inside the inner
// box and its type passes the kind's filter.
//
// The point capacity of the line and area readers: 0 gives only the box, 1 the first point, 2 or more every point.
// Statuses: 0 read, 1 damaged data, 2 a stream that yields no point, 3 nothing there (or the end of a walk).
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"

// Reads TRE record `number` and makes it the current subdivision, its RGN record not yet read. 1 for a number
// outside the map or a record that cannot be read. `extended` is not used.
int mdb_get_rlrec(MDB_work_area_tag_type* wa, std::uint16_t number, std::uint8_t extended);

// Reads the current subdivision's RGN record: its five sections and the point refinement. 1 when the record or one
// of its sections lies outside the feature data.
int mdb_get_rrec(MDB_work_area_tag_type* wa);

// Reads the extended record of a subdivision into the current one (which must be that subdivision): 3 when it has
// none, 1 when it cannot be read.
int mdb_get_aux_lctn_rec(MDB_work_area_tag_type* wa, std::uint16_t number);

// A road reference of a subdivision: where the routing data keeps a line's geometry.
struct MDB_road_ref_type {
    std::uint32_t node_block = 0;
    std::uint16_t link = 0;
    std::uint16_t line = 0;
};

// Reads road reference `number` (from 1) of the current subdivision, whose RGN record must be read, into `road` and
// the work area's search state. 3 for 0 or beyond the section; 1 for a failed read.
int mdb_get_road_ref(MDB_work_area_tag_type* wa, std::uint16_t number, MDB_road_ref_type* road);

// Steps the work area's subdivision walk to the next subdivision of `level` and makes it current; 3 at the end. A
// walk starts afresh after its end or after mdb_restart_rgn_walk.
int mdb_get_nxt_rgn(MDB_work_area_tag_type* wa, std::uint8_t level);
void mdb_restart_rgn_walk(MDB_work_area_tag_type* wa);

struct MDB_aux_info_type;  // MDB_Extended.h

// Reads the line named by line->values.line_id (subdivision << 16 | number 1 to 4095; 0x8000 for an extended line,
// with what it carries in `aux`, which is cleared for an ordinary one). Road references (0x4000) are not read here:
// 1. So is an extended line with Huffman-coded geometry (RGN flags bits 1-4).
int MDB_get_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                 MDB_aux_info_type* aux = nullptr);
// The lines of the current level that pass the walk, in walk order: in each subdivision its lines, then its extended
// lines; 3 after the last.
int MDB_get_1st_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                     MDB_aux_info_type* aux = nullptr);
int MDB_get_nxt_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                     MDB_aux_info_type* aux = nullptr);

// The same for areas, named by area->values.area_id.
int MDB_get_area(MDB_work_area_tag_type* wa, mdb_ual_type_tag* area, std::uint16_t capacity,
                 MDB_aux_info_type* aux = nullptr);
int MDB_get_1st_area(MDB_work_area_tag_type* wa, mdb_ual_type_tag* area, std::uint16_t capacity,
                     MDB_aux_info_type* aux = nullptr);
int MDB_get_nxt_area(MDB_work_area_tag_type* wa, mdb_ual_type_tag* area, std::uint16_t capacity,
                     MDB_aux_info_type* aux = nullptr);
