// A classic link's routing record in the NOD subfile, and where a link's segment guidance data lie.
//
// The link record's routing reference (after its address data) is a byte whose bits 0-1 give the width of the offset
// that follows (1 two bytes, 2 three, 3 four), relative to the NOD link section. The routing record there holds a
// flags byte, with bit 0 the node list (first node, point count, node bitmap) and bit 7 an extension byte that
// announces two destination lists and the kind of the guidance data after them.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "roads/MDB_LinkHeader.h"

// The NOD position of the link's routing record, and a copy of its routing reference byte when asked. 0; 3 when the
// link has no routing data, the map has no NOD file or keeps format-2 routing data; 1 for a width code of 0, an
// offset beyond the NOD link section or a failed read.
int mdb_get_lnk_nodes_offset(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* hdr, std::uint32_t* position,
                             std::uint8_t* reference);

// Where the link's segment guidance data lie and of which kind (0 none; position 0 then), and, when asked, whether
// the link has a first destination list. A link without routing data has none. 0; a read's status.
int mdb_get_seg_guidance_offset(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* hdr, std::uint32_t* position,
                                std::uint8_t* kind, std::uint8_t* firstList);
