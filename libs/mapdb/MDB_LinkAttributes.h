// Routing attributes of a link as its node block stores them.
#pragma once

#include <cstdint>

#include "MDB_NodeRecords.h"
#include "MDB_WorkArea.h"

// The two 3-bit rush-hour categories of link `linkIndex` of the block: format 1 from a byte of its link record (at 4,
// or at 5 when network flags bit 2 is set), format 2 from its link entry behind the link reference and the value
// index. 0; 1 for an index not below the block's link count, a shift or width that cannot hold, or a failed read.
int mdb_get_rushhour_cats(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t linkIndex,
                          std::uint8_t* first, std::uint8_t* second);
