// Nearest searches of an open map: the nearest segment of a line to a position.
#pragma once

#include <cstdint>

#include "MDB_Feature.h"
#include "MDB_Geometry.h"
#include "MDB_WorkArea.h"

// One nearest-line result. Without a result the distance, the line and the link are all ones.
struct MDB_nrst_linfo_type {
    std::uint32_t line = 0xFFFFFFFF;  // Its reference.
    std::uint32_t link = 0xFFFFFFFF;
    std::uint32_t label = 0;
    scposn_type segment_start;
    scposn_type segment_end;
    std::uint16_t point_index = 0;  // Of the segment's start.
    std::uint16_t line_type = 0;
    std::uint8_t direction = 0;           // 10 both ways; else the eighth of a turn the segment heads in.
    std::uint8_t position_on_line = 0;    // 0 the nearest point is the first point, 2 the last, 1 elsewhere.
    std::uint32_t distance = 0xFFFFFFFF;  // Flat, in position units.
    scposn_type nearest;
};

// The segment of the line nearest to the position, by the flat distance with the cosine; the first of equals wins.
// With a box only the segments whose own box overlaps it are measured. A line of one point is a segment of length 0;
// a line without points, or without a segment in the box, leaves a record without a result.
void MDB_get_nrst_linfo(scposn_type const* position, std::int32_t cosine, MDB_bbox_type_tag const* box,
                        MDB_uline_type const* line, MDB_nrst_linfo_type* result);

// The areas of the walk at the current level and box that hold the position by the even-odd rule, in walk order:
// 0 with one, 3 at the end, or a reader's failing status. Every area is read with all its points, whatever the
// capacity asks, for the shape is what is tested.
int MDB_get_1st_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                          std::uint16_t capacity);
int MDB_get_nxt_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                          std::uint16_t capacity);
