// Points: one by its reference, a walk over those of the current level in the search window, and the exit roads.
//
// A point reference holds the subdivision in bits 16 to 31, an extended point in bit 15, bits 12 to 14 carried as
// they are, and the point's number in bits 0 to 11: the indexed points first (1 to n), then the ordinary points in
// file order. Statuses: 0 read; 1 a failed read; 3 nothing there, the end of a walk, or a type the filter rejects.
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "core/MDB_WorkArea.h"

// An unpacked point. The references and values after the position belong to extended points.
struct MDB_upnt_type {
    struct values_type {
        std::uint16_t type;
        std::uint8_t subtype;
        std::uint32_t point_id;
        std::uint32_t label;  // All ones for none.
        scposn_type position;
        std::array<std::uint32_t, 3> references;
        std::array<std::uint8_t, 4> bytes;
        std::array<std::uint32_t, 3> more_references;
        std::uint16_t value16;
        std::uint32_t value32;
        std::uint32_t details;  // The point-details offset; all ones for none.
        std::uint32_t last32;
        std::uint16_t last16;
    } values{};
};

struct MDB_aux_info_type;  // MDB_Extended.h

// The point that point->values.point_id names, with no filter and no box test; an extended point with what it
// carries in `aux`, which is cleared for an ordinary one.
int MDB_get_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux = nullptr);

// The points of the current level in the search window that pass the point filter: the indexed and ordinary points
// of each subdivision in turn, then, when bit 2 of the extended subdivision flags is set, the extended points of each
// subdivision in a second pass; 3 after the last, 1 for a failed read. A point type list that is present and empty
// means the map has extended points only: the walk starts at once with the second pass.
int MDB_get_1st_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux = nullptr);
int MDB_get_nxt_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux = nullptr);

// An entry of the exit-road list: the caller sets `number` (from 1).
struct MDB_ex_rd_type {
    std::uint32_t number = 0;
    std::uint32_t label = 0;       // 22 bits; all ones when not read.
    std::uint32_t first_exit = 0;  // 22 bits; all ones when not read.
    std::uint16_t count = 0;       // Of its exits.
};

// 0; 3 for a number outside the list (fields all ones, count 0); 1 for a failed read or records below 6 bytes.
int MDB_get_road_exit_list(MDB_work_area_tag_type* wa, MDB_ex_rd_type* road);
