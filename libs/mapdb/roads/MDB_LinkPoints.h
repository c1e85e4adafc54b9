// Points of a road link: the nearest point of the link to one or two positions, the point at a distance along it, and
// the stretch of the link between two positions (a sublink, MDB_LinkLines.h).
//
// Distances along the link are map units, each segment's longitude difference scaled by the cosine of the mean of its
// line's first and last latitudes. Lines are counted in record order, and each line's walk starts with a segment of
// length 0 at its first point.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkLines.h"

// One answer of mdb_get_link_points.
struct mdb_link_pnt_info_type {
    std::uint8_t interior = 0;     // 1 strictly inside a segment, 0 at a vertex.
    std::uint8_t oneway_dir = 10;  // Direction code of the answer's segment, for a line with its direction flag.
    std::int16_t line_ndx = -1;    // Of the line among the link's lines.
    std::int16_t pnt_ndx = 0;      // Of the segment's first point on that line.
    scposn_type pos;
    std::int32_t heading = 0;          // Of the segment (position queries).
    std::int32_t offset = 0x7FFFFFFF;  // From the query position to the answer; 0 for an answered distance query.
    std::uint32_t along = 0;           // From the link's start.
};

// What one line of a link holds, kept between calls for one link; `line_ndx` 0xFFFF in the first entry: empty.
struct mdb_line_cache_type {
    MDB_bbox_type_tag bbox{};
    std::uint32_t line_len = 0;
    std::int16_t line_ndx = -1;
};

// For `n` (1 or 2) queries on link `linkId` at the current level: with `positions`, the nearest point of the link to
// each (`lineIds`, when given, restricts a query to the link's line of that id unless the id is all ones; `targets`
// then breaks ties of equal distance by the nearer `along`); without, the point at each target distance (beyond the
// end: the last point, `along` the link's length). Bit 15 of `capacity` asks, for two position queries on a link with
// its third route flag, that exact matches found in the wrong order be replaced by later ones. `cache`, when given,
// holds `cacheCount` entries, one per line of the link: an empty one is filled, a filled one lets a single query read
// only the lines that can hold its answer; a link with more lines than entries does without it. 0; 3 for link id all
// ones, a link without lines or (classic maps) without routing data; the first failing reader's status.
int mdb_get_link_points(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint32_t linkId,
                        std::uint8_t n, std::uint32_t const* targets, scposn_type const* positions,
                        std::uint32_t const* lineIds, mdb_link_pnt_info_type* answers, mdb_line_cache_type* cache,
                        std::uint16_t cacheCount);

// The stretch of link `linkId` between the points nearest to `start` and `end`, measured at the map's lowest level
// (restored afterwards); or, with `flags` bit 7, the whole link, forwards with bit 6 and else backwards. 0; 3 for
// link id all ones or a link without lines or routing data (the sublink then keeps its all-ones marks); a reader's
// status.
int MDB_get_sublink(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint32_t linkId,
                    scposn_type const* start, scposn_type const* end, std::uint32_t const* flags,
                    MDB_sublink_type* sublink);
