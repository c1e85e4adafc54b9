// Distances along the road network, in the map units of the link length `lnk_len`.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkLines.h"

// The point of the stretch nearest a position, and how far along the stretch it lies.
struct MDB_nrst_nlinfo_type {
    scposn_type pos{};
    std::uint32_t line_dist = 0xFFFFFFFF;  // From the position to `pos`; all ones when nothing was found.
    std::uint32_t dist = 0;                // Along the stretch from its start to `pos`.
    std::uint16_t line_type = 0;
};

// How far along link `linkId`, from its first point in its own direction, lies its point nearest the position
// (`*distance`), and the link's length (`*length`): at the base level scaled to `lnk_len` (the nearest point's share
// of the summed segment lengths, a share of 1 giving `lnk_len` - 1), at other levels the summed segment lengths. The
// earlier of two segments at the same distance counts. `line` is scratch and holds the last line read. 0; 3 for link
// id all ones (both outputs 0) or a link without lines at the current level; a header or line reader's status.
int mdb_get_distances(MDB_work_area_tag_type* wa, std::uint32_t linkId, scposn_type const* position,
                      MDB_uline_type* line, std::uint16_t capacity, std::uint32_t* distance, std::uint32_t* length);

// Adds to `answer->dist` the distance along the link list from its start to `answer->pos`, which lies on the link of
// `line` (the nearest line); when no entry's travelled part holds it, the whole list's length. `position` is not
// used. 0; a header or line reader's status.
int get_dist_along_net(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                       std::uint16_t capacity, MDB_lnk_list_type const* list, MDB_nrst_nlinfo_type* answer);

// The point of the stretch nearest the position and how far along the stretch it lies, measured at the base level
// (the current level is restored). `pos`, `line_dist` and `line_type` are filled whatever the status. 0; 3 for a
// descriptor of kind 1 or a stretch without lines; a reader's status.
int MDB_get_dist_along_net(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                           std::uint16_t capacity, MDB_lnk_dscrptr_type const* descriptor,
                           MDB_nrst_nlinfo_type* answer);
