// The routing nodes of a road link, in either NOD format, and where on the link each one lies.
//
// The walk steps over the link's segment points: point 0 is the link's first point, point k (k >= 1) its k-th point
// that carries a node mark (bit 0 of the latitude, read with bit 15 of the point capacity), and the link's last point
// follows the last marked one. Each step answers the routing node at that point, or all ones where the point is not a
// node. A classic link's NOD routing record keeps one bit per segment point; each node after the first is the
// neighbour of the previous one along the link. A format-2 link's walk is that of its routing graph
// (MDB_LinkGeometry.h).
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_LinkHeader.h"

// The first and the next segment point's node in `*node` (all ones for a point that is not one); `walk->hdr` names
// the link. 0; 3 after the last point or for a link without a node list (or without routing data); 1 when a marked
// point's node cannot be reached from the previous one, which leaves the walk where it was, or on a failed read.
int mdb_get_1st_lnk_node(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* walk, std::uint32_t* node);
int mdb_get_nxt_lnk_node(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* walk, std::uint32_t* node);

// The segment-point index of node `nodeId` on the link and, when asked, how many nodes the walk meets after segment
// point 0 up to and including it. 0; 1 without `index`; the walk's status (3 for a node not on the link).
int MDB_get_node_segpoint_idx(MDB_work_area_tag_type* wa, std::uint32_t nodeId, MDB_ulnk_hdr_type* hdr,
                              std::uint16_t* index, std::uint16_t* count);

// Where a routing node lies on its link: `lnk_id` and `node_id` are set by the caller.
struct MDB_rte_aseg_info_type {
    std::uint32_t lnk_id = 0xFFFFFFFF;
    std::uint32_t node_id = 0xFFFFFFFF;
    std::int32_t aseg_res = -1;  // 0 once found.
    std::uint16_t line_ndx = 0;  // Of the line that holds the node, among the link's lines.
    scposn_type posn;
    std::uint16_t pnt_ndx = 0;     // On that line.
    std::uint16_t segpnt_ndx = 0;  // Of the node.
    std::uint16_t node_ndx = 0;    // Nodes met after segment point 0, this one included.
    std::uint8_t speed_class = 0;  // Of the link.
    std::int32_t dist = 0;         // From the link's start, in map units.
};

// Finds node `info->node_id` on link `info->lnk_id` at the map's lowest level (restored afterwards), reading the
// link's lines into `line` with `capacity` points (its bit 15 is set by the call). Segment lengths are scaled by the
// cosine of the mean of their line's first and last latitudes, each at least 1. The first point of a line after the
// first repeats the previous line's last point and is not counted again. 0; 1 for a missing argument or an id all
// ones; otherwise the first failing status, with `aseg_res` left at -1.
int MDB_get_node_segpoint(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                          MDB_rte_aseg_info_type* info);

// The nodes that enclose segment points `first` to `last`: the last node at or before `first` (segment point 0
// counts) and the first node at or after `last`. 0 when both exist; 1 otherwise.
int MDB_get_lnk_seg_nodes(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint16_t first, std::uint16_t last,
                          std::uint32_t* firstNode, std::uint32_t* lastNode);
