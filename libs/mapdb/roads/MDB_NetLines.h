// The lines of a stretch of road network, clipped to where the stretch starts and ends, and the nearest of them to a
// position.
//
// A stretch is one sublink (kind 1: part of one link, from a point of one of its lines to a point of another) or a
// list of links, whose first and last links are clipped at the start and end positions. The walk reads the lines at
// the map's lowest level (kind 1) or the current level (lists), each in the stretch's travel direction.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"

// The caller's state of a walk over a stretch's lines.
struct MDB_netline_ws_type {
    std::uint8_t first = 0;
    std::uint8_t box_filter = 0;  // Kind 1: skip lines outside the search box.
    std::uint32_t dist = 0;       // Walked along the current link.
    std::uint16_t cache_pos = 0;
    std::uint16_t lnk_ndx = 0;   // Kind 1: the link has been started.
    std::uint16_t line_ndx = 0;  // The next line, in the walk's order.
    std::uint16_t line_cnt = 0;
    std::int16_t cache_fill = 0;
    scposn_type last_pos{};  // The last point handed out.
    MDB_ulnk_hdr_type hdr{};
    std::array<std::uint32_t, 4> line_ids{};  // Kind 1: the first and last line in the walk's order.
    std::uint32_t start_dist = 0;             // Along the first and last links, in their travel direction.
    std::uint32_t end_dist = 0;
};

// The first and the next line of the stretch, clipped. 0; 3 when the stretch is used up; a reader's status.
int MDB_get_1st_net_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                         MDB_lnk_dscrptr_type const* descriptor, MDB_netline_ws_type* state);
int MDB_get_nxt_net_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                         MDB_lnk_dscrptr_type const* descriptor, MDB_netline_ws_type* state);

// The stretch's line nearest the position (the first of equals), measured with the cosine of its latitude, into
// `result`, and a copy of it left in `line`. 0; 3 with distance all ones and point (0, 0) when the stretch has no
// line; a reader's status.
int MDB_get_nrst_net_line(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                          std::uint16_t capacity, MDB_nrst_linfo_type* result, MDB_lnk_dscrptr_type const* descriptor);
