// Nearest searches of an open map: the nearest segment of a line to a position.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"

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

// The area of the walk at the current level and box that holds the position, first in walk order, read at the
// capacity. The progress callback is asked before each subdivision; the box, the level and the filters are
// restored. 0, 3 with none, 4 when the callback stops the search, or a reader's failing status.
int MDB_get_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                      std::uint16_t capacity);

// What points the nearest-point search takes.
enum : std::uint8_t { MDB_NRST_TEXT = 2, MDB_NRST_ALL = 9, MDB_NRST_ALIASES = 0x01 };
struct MDB_nrst_pnt_input_type {
    std::uint8_t kind = MDB_NRST_ALL;
    std::uint8_t flags = 0;                 // MDB_NRST_ALIASES: the aliases of extended points match too.
    char const* text = nullptr;             // Of kind MDB_NRST_TEXT, in the map's code page.
    char* scratch = nullptr;                // For the labels the search reads.
    std::uint32_t scratch_size = 0;         // At least 2.
    std::uint32_t const* brands = nullptr;  // Ascending; with a count of 0 any point, else only these brands.
    std::uint32_t brand_count = 0;
    std::uint8_t const* alias_types = nullptr;  // With a count of 0 every alias, else only those of these types.
    std::uint32_t alias_type_count = 0;
};

// One nearest-point result: empty with reference and distance all ones.
struct MDB_nrst_pinfo_type {
    std::uint32_t reference = 0xFFFFFFFF;
    std::uint32_t distance = 0xFFFFFFFF;  // Flat, in position units.
    std::uint8_t alias = 0;               // The index of the alias whose text matched; 0 the point's own label.
};

// The `count` points of the walk at the current level and box nearest to the position that the input takes,
// nearest first, ties in walk order, with the box shrinking as with lines. Kind MDB_NRST_TEXT takes a point whose
// label (or, with MDB_NRST_ALIASES, an alias of one of the wanted types) holds the text at the primary level.
// 0 with at least one, 3 with none, 4 when the callback stops the search, 1 for a kind of another value or no
// scratch, or a reader's failing status.
int MDB_get_nrst_pnts(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_nrst_pnt_input_type const* input,
                      MDB_nrst_pinfo_type* results, std::uint16_t count);
