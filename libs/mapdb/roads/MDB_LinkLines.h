// The lines a road link is drawn as, at the current map level, walked in the link's order or backwards.
//
// A classic link lists packed line ids in its record; a link of a map with format-2 routing data has no line ids, and
// its lines are drawn from the routing graph (MDB_LinkGeometry.h). The walk position is the header's `line_ndx`: each
// read moves it one on, or one down when the header's `reverse` is set, so a reversed walk starts at the last line.
#pragma once

#include <cstdint>
#include <vector>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkHeader.h"

// Finds a format-2 link's node block and its place there when they are not known, and its line count when the walk
// is reversed and the count is not known. 0, or the status of the look-up that failed.
int mdb_complete_lnk_frmt2(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr);

// Reads `n` line ids from `line_ndx` on (backwards, ending at `line_ndx`, when reversed), unpacked, in travel order,
// and moves `line_ndx` by n. 0; 3 for link id all ones, n of 0 or lines beyond `line_cnt` (`line_ndx` unchanged);
// 1 on format-2 maps, whose links have no line ids; a read's status. `ids[0]` is all ones on failure.
int MDB_get_lnk_lines(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t* ids, std::uint16_t n);

// Restarts the walk and reads its first line.
int MDB_get_lnk_1st_line(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                         std::uint16_t capacity);
// Reads the line at `line_ndx` with `capacity` points and moves on; the record's line id is then all ones. 3 past
// the last line.
int MDB_get_lnk_next_line(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                          std::uint16_t capacity);
// Reads line `index`, counted in the walk's direction, leaving `line_ndx` as it was.
int MDB_get_line_from_lnk_feat_ndx(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t index,
                                   MDB_uline_type* line, std::uint16_t capacity);
// The index, in record order, of the link's line `lineId` (subdivision << 16 | number). 1 when the link has no such
// line, `*index` then `line_cnt` (all ones when reversed).
int MDB_line_2_lnk_feat_ndx(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t lineId,
                            std::uint32_t* index);
// Whether the link has lines at the work area's current level: always at the lowest level; for a classic link when
// its top level reaches it; for a format-2 link when its higher-level shape records reach it. 0; a look-up's status.
int MDB_lnk_has_geo_at_lvl(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* flag);

// A stretch of one link: from a point of one of its lines to a point of another (or the same).
struct MDB_sublink_type {
    std::uint16_t first_line = 0xFFFF;  // 0xFFFF: the stretch lies within one segment and is drawn straight.
    std::uint16_t last_line = 0;
    std::uint16_t first_pnt = 0;
    std::uint16_t last_pnt = 0;
    std::uint32_t len_lvl = 0;  // The length in map units << 4, the level it was measured at in bits 0-3.
    MDB_bbox_type_tag bbox{};
};

// A stretch of road network: one sublink (kind 1) or a list of links, each entry bits 0-21 the link id and bit 22
// set when the stretch travels the link against its direction. Distances along the first and last links count from
// that link's first point in its own direction.
struct MDB_lnk_list_type {
    std::uint8_t kind = 0;
    std::uint16_t lnk_cnt = 0;
    scposn_type part_start{}, part_end{};   // Kind 1.
    std::uint32_t sub_lnk_id = 0xFFFFFFFF;  // Kind 1; all ones: a straight connection.
    MDB_sublink_type* sublink = nullptr;    // Kind 1.
    scposn_type start_pos{};
    std::uint32_t start_dist = 0;
    scposn_type end_pos{};
    std::uint32_t end_dist = 0;
    std::uint32_t const* lnk_entries = nullptr;  // `lnk_cnt` entries.
};

struct MDB_lnk_dscrptr_type {
    MDB_lnk_list_type list;
};

struct MDB_nrst_linfo_type;  // MDB_Nearest.h

// The segment of link `record->link` nearest to the position, its lines read at the level for 24 bits with
// `capacity` points and numbered from 0 in the link's order: the record takes the line's number (not its reference),
// type, direction, the segment, the point index, the position on the line, the distance and the nearest point. The
// current level is restored. 0; 3 when the link has no segment; a header or line reader's status.
int MDB_get_lnk_xref(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                     std::uint16_t capacity, MDB_nrst_linfo_type* record);

// Polylines. `mdb_pl_create` constructs an empty one in storage that holds none yet, and passes a null pointer
// through; `mdb_pl_clip_front` erases at most all points.
std::vector<scposn_type>* mdb_pl_create(void* storage);
void mdb_pl_pushfront(std::vector<scposn_type>* polyline, scposn_type point);
void mdb_pl_clip_front(std::vector<scposn_type>* polyline, std::uint16_t n);
void mdb_pl_reverse(std::vector<scposn_type>* polyline);
