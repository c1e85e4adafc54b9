// Which road continues straight ahead through a junction, judged by the bearings of the junction's adjacency records
// and the forms of their links (MDB_get_lnk_rte_info: form 3 is a road that only continues a road of form 3).
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"

struct MDB_ulnk_hdr_type;

// The form of link `link` (MDB_get_lnk_rte_info), its header read into `hdr` (not reversed, no line). 0; a reader's
// status.
int RTE_get_link_guid_attr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t link, std::uint8_t* form);

// The record among `count` adjacency records of one junction that continues the road of record `arriving` (whose
// bearing points back along it) straight on. A record's deviation is |((its bearing − the arriving bearing) mod 256)
// − 128|. Records without a neighbour (unless `acceptNoNeighbour`) and those one-way against their direction are
// passed over. A record on the arriving link wins at once; otherwise the least deviation below 33 (any deviation at
// a junction of exactly 2 records), whose form is not 3 unless the arriving one is. The choice is dropped when
// another record of deviation below 48, within 32 of the choice's and of an allowed form, has at least the choice's
// road class, or the choice is not on the arriving link. 1 with `*chosen`; 0 (with `*chosen` = `count`) for none, a
// bad argument or a failed read.
std::uint8_t MDB_find_straight_adj(MDB_work_area_tag_type* wa, MDB_adj_node_info_type const* records,
                                   std::uint8_t count, MDB_ulnk_hdr_type* hdr, std::uint8_t arriving,
                                   std::uint8_t* chosen, std::uint8_t acceptNoNeighbour);

struct MDB_rte_start_info_type;

// Follows the road straight ahead for `metres` from the goal that `start` snaps to (MDB_get_nrst_nodes with `line`
// and `capacity`), leaving the goal by its one usable end. Through each junction it takes the straight-ahead record
// (MDB_find_straight_adj); a record of less than 31 m on which the distance runs out is not stepped onto. Answers the
// link reached and its two nodes, behind and ahead; all three are all ones unless the goal has exactly one usable end.
// The snapping status, then the status of the last failing read; 1 for a walk longer than the routing data has nodes.
int MDB_project_dist_along_road(MDB_work_area_tag_type* wa, std::uint32_t metres, MDB_rte_start_info_type const* start,
                                MDB_uline_type* line, std::uint16_t capacity, std::uint32_t* link,
                                std::uint32_t* behind, std::uint32_t* ahead);
