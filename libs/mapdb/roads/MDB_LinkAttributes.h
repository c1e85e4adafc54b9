// Routing attributes of a link as its node block stores them.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_NodeRecords.h"
#include "core/MDB_WorkArea.h"

// The two 3-bit rush-hour categories of link `linkIndex` of the block: format 1 from a byte of its link record (at 4,
// or at 5 when network flags bit 2 is set), format 2 from its link entry behind the link reference and the value
// index. 0; 1 for an index not below the block's link count, a shift or width that cannot hold, or a failed read.
int mdb_get_rushhour_cats(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t linkIndex,
                          std::uint8_t* first, std::uint8_t* second);

struct MDB_ulnk_hdr_type;

// A link's routing attributes by position: 0 road class, 1 speed class, 2 class (7 on classic maps), 3 attribute bit
// 11 (left as it was on classic maps), 4 bit 13 (0 classic), 5 and 6 the first and second route flags, 7 the third
// route flag (classic) or the one-way bit, 8 attribute bit 7 (classic: bit 27 of the adjacency flags of the link's
// first node along it). `form` and `ends_nodes` are optional.
struct MDB_lnk_rte_info_ex_wa_t {
    std::array<std::uint8_t, 12> attr{};
    std::uint8_t* form = nullptr;        // 0 to 4.
    std::uint8_t* ends_nodes = nullptr;  // 1 when the link has a routing node at its start and another one later.
};

// The road class, speed class, form, ends flag and third route flag of a link; each output may be null. A classic
// link without routing data takes its classes from the type of its first line. 0; 3 for a classic link without
// routing data when no class is asked; a reader's status.
int MDB_get_lnk_rte_info(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* roadClass,
                         std::uint8_t* speedClass, std::uint8_t* form, std::uint8_t* endsNodes,
                         std::uint8_t* thirdRoute);
// All of them. 0; a reader's status.
int MDB_get_lnk_rte_info_ex(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_lnk_rte_info_ex_wa_t* info);
// The link's two rush-hour categories: both the speed class when the map carries none (network flags bit 14) or the
// link's routing data cannot be found. 0; 1 when the speed class cannot be read; a reader's status.
int MDB_get_lnk_rush_hour_info(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* first,
                               std::uint8_t* second);
