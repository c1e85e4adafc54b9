// The lines that cross at a position, and the segment of a line (or of its link's lines) nearest to a position.
//
// The crossing search finds the line nearest to the position and, of the points where other lines meet it (shared
// points, and with mode 4 also segments that cross), the one nearest to the position: every line meeting there is
// an entry. A crossing of the lines of one link only is no crossing.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "labels/MDB_Nearest.h"

inline constexpr std::int32_t MDB_XLINE_NO_POINT = -(1 << 30) - 1;  // A latitude south of the pole: no such point.

// One line at a crossing.
struct MDB_nrst_xline_type {
    std::uint32_t line = 0xFFFFFFFF;  // Its reference.
    std::uint32_t link = 0xFFFFFFFF;
    std::uint32_t label = 0;                    // All ones after a refining pass.
    scposn_type before{MDB_XLINE_NO_POINT, 0};  // The line's point before the crossing.
    scposn_type after{MDB_XLINE_NO_POINT, 0};   // And after it.
    std::uint16_t point_index = 0;              // Of the crossing on the line.
    std::uint16_t line_type = 0;
    std::uint8_t side = 0;       // mdb_get_side of the position against the line there.
    std::uint8_t direction = 0;  // 10 both ways; else the eighth of a turn the line heads in through the crossing.
};

// The crossing: its point and distance, and `count` lines in the caller's array `lines`.
struct MDB_nrst_xinfo_type {
    scposn_type point;
    std::uint32_t distance = 0xFFFFFFFF;
    std::uint16_t count = 0;
    MDB_nrst_xline_type* lines = nullptr;
};

enum : std::uint8_t {
    MDB_XLINES_NEAREST = 0,   // The line nearest to the position.
    MDB_XLINES_REFINE = 1,    // The same, then again at the most detailed level among the lines of the links found.
    MDB_XLINES_EXACTLY = 2,   // The line given in `nearest`.
    MDB_XLINES_CROSSING = 4,  // The nearest line, with segments that cross it counted as meeting it.
};

// Entries by line type, then line reference, both ascending: −1, 0 or 1.
int cmp_xlines(MDB_nrst_xline_type const* a, MDB_nrst_xline_type const* b);

// One pass of the crossing search at the current level and box, `nearest` taking the nearest line (given in mode 2,
// and restricting a refining pass to its link) and `scratch` the walked lines, read with `capacity` points. At most
// `maximum` entries, sorted by cmp_xlines. The level, the line filter and the box are restored. 0; 3 for a maximum
// below 2, no line or no crossing, or a crossing of one link's lines only (count 0); a line reader's status.
int get_nrst_xlines(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* nearest,
                    MDB_uline_type* scratch, std::uint16_t capacity, MDB_nrst_xinfo_type* result, std::uint16_t maximum,
                    std::uint8_t mode);

// The crossing search: one pass, and in mode 1, when it found lines of a link above the most detailed level, a
// refining pass there. Direction codes of one-way lines become the bearing code through the crossing. Statuses as
// get_nrst_xlines.
int MDB_get_nrst_xlines(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* nearest,
                        MDB_uline_type* scratch, std::uint16_t capacity, MDB_nrst_xinfo_type* result,
                        std::uint16_t maximum, std::uint8_t mode);

// The segment nearest to the position of line `reference` (read into `line` with `capacity` points) when the line
// belongs to the current level, else of its link's lines at the most detailed level, the best of which is left in
// `line`. The record takes the line's reference, link, label, type and direction code (the segment's bearing code for a
// one-way line). 0; 1 on format-2 maps; 3 for a line of another level without a link or a link without lines; a
// reader's status.
int MDB_xref_line(MDB_work_area_tag_type* wa, std::uint32_t reference, scposn_type const* position,
                  MDB_uline_type* line, std::uint16_t capacity, MDB_nrst_linfo_type* record);
