// The address at a point of a road link: the house numbers on both sides, their cities, postcodes, street labels and
// number formats, with the heading of the road there.
//
// The point is given either as a point on one of the link's lines (nearest mode, from a nearest-line search) or as a
// range index and a distance into that range's interval (extract mode, from an address search result). The numbers
// are interpolated along the interval from the ends of its range.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "labels/MDB_Nearest.h"

// The request: a link and, by mode, one of two layouts.
struct mdb_extract_adr_type {
    struct nearest_type {
        scposn_type pos;             // The point on the line.
        std::uint32_t line_ndx = 0;  // The line's index within the link.
        std::uint16_t pt_ndx = 0;    // The index in that line of the start of the segment holding the point.
        std::uint8_t zone_ndx = 0;   // 1-based zone list whose cities are reported; 0 none.
    };
    struct extract_type {
        std::int32_t dist;      // Into the range's interval.
        std::uint16_t rng;      // The range index.
        std::uint8_t lbl_ndx;   // The label slot.
        std::uint8_t zone_ndx;  // As above.
        std::uint8_t aux_ndx;   // 1-based auxiliary range in its group; 0 the main range.
    };
    std::uint32_t lnk = 0xFFFFFFFF;  // All ones: nothing there. Nearest mode writes back the link it used.
    union {
        nearest_type nearest{};
        extract_type extract;
    };
};

// The answer. Cleared to zero before any work, with the cities, postcodes and labels of both sides all ones.
struct MDB_nrst_adrs_type {
    std::int32_t dist = 0;  // From the start of the interval to the point.
    scposn_type pos;
    std::int32_t heading = 0;  // Of the road at the point, clockwise from north, 2^31 to half a turn.
    std::uint16_t rng = 0;     // The range (interval) index.
    std::int32_t num1 = 0;     // 0 when the side has none.
    std::int32_t city1 = -1;   // City or zone city.
    std::int32_t pcode1 = -1;
    std::uint32_t lbl1 = 0xFFFFFFFF;
    std::uint8_t fmt1 = 0;  // Number format code.
    std::uint8_t slot1 = 0;
    std::int32_t num2 = 0;
    std::int32_t city2 = -1;
    std::int32_t pcode2 = -1;
    std::uint32_t lbl2 = 0xFFFFFFFF;
    std::uint8_t fmt2 = 0;
    std::uint8_t slot2 = 0;
    std::int32_t ivl_len = 0;  // The interval's length.
    scposn_type seg_start;     // The segment that holds the point.
    scposn_type seg_end;       // Its end, or the next point that differs.
};

// The address at the nearest-line search's point on `line` (whose link it names): the point's line and segment
// within the link come from MDB_get_lnk_xref. 0; that conversion's status with the answer cleared; the status of
// mdb_extract_adr.
int MDB_get_nrst_adr(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                     MDB_nrst_linfo_type const* nearest, MDB_nrst_adrs_type* answer);

// The `count` lines of the walk at the current level and box nearest to the position, nearest first, ties in walk
// order, by the flat distance with the cosine of the position's latitude. Once `count` are held the box shrinks to
// the last one's distance. The nearest line is left in `line`, read at the capacity. Unfilled records carry no
// result. The progress callback is asked before each subdivision that holds a walked line. The box, the level and
// the filters are restored on every path. With `address`, the address at the nearest line's point goes there
// (MDB_get_nrst_adr with the capacity), cleared when there is none. 0 with at least one line, 3 with none, 4 when the
// callback stops the search, or a reader's failing status (the address search's too).
int MDB_get_nrst_lines(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                       std::uint16_t capacity, MDB_nrst_linfo_type* results, std::uint16_t count,
                       MDB_nrst_adrs_type* address = nullptr);

// The address at the request's point, in nearest mode (`nearestMode` not 0) or extract mode. Nearest mode names the
// link by its local name, following continuation links; when it follows one, the request's point, line and segment
// become those of the followed link's segment nearest to the point. Lines are read at the base level with `capacity`
// points (0x8000 added). 0; 3 for a link of all ones; a reader's status (the answer keeps what was filled).
int mdb_extract_adr(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint8_t nearestMode,
                    mdb_extract_adr_type* request, MDB_nrst_adrs_type* answer);

// The house number at distance d into an interval of length L whose range runs from `start` to `end` with `parity`
// (0 none, 1 even, 2 odd, 3 both): 0 without numbers.
std::int32_t est_adr(std::int32_t start, std::int32_t end, std::uint8_t parity, std::int32_t length, std::int32_t d);
