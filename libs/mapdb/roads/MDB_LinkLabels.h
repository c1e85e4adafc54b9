// The labels of a road link, the line that starts it, its local name, and the guidance attributes of its segments.
//
// A classic link record opens with up to four label entries of 3 bytes (bits 0-21 the label, bit 22 a 24-bit net id
// follows, bit 23 the last entry); a format-2 link's labels come from its header. The local name is the label a link
// is known by on the spot: the record marks how many of its leading labels may serve (`aux_flags` bits 0-2), and a
// link without a mark may hand the question over to its continuation link.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "roads/MDB_LinkHeader.h"

// The label of slot `slot` (0-3) of link `linkId`, or with a net id (not all ones, classic links only) the label that
// carries it, or with slot 4 all four labels (all ones beyond the last) into `ids`. `flags`, when given, gets the
// local-name marker, plus 8 when the labels carry languages. 0; 3 for link id all ones, a link beyond the section or
// no such label (`ids[0]` all ones); 1 for a slot above 4 or a failed read.
int mdb_lnk2lbl_id(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t netId, std::uint8_t slot,
                   std::uint32_t* ids, std::uint16_t* flags);
// The net ids (bits 0-21; 0x3FFFFF for a label without one) selected the same way, by label id instead of net id.
int mdb_lnk2net_id(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t labelId, std::uint8_t slot,
                   std::uint32_t* netIds);
// The unpacked id of a classic link's first line. 3 for link id all ones or beyond the section; 1 for a record
// without an end mark where one is due, or on format-2 maps, whose links have no line ids.
int mdb_lnk2line_id(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t* lineId);
// The type of the link's first line, read without its points; `line_ndx` is left as it was.
int mdb_get_lnk_type(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint16_t* type);

// The local name of link `*linkId`: of its counted labels, those its marker m (2 or more) names, slots 0 to m - 2,
// else all of them; the first in the user's language (when that is not 0), else the first. With `follow`, a link
// without a marker hands over along its continuation links (at most 255, none twice) to the first that has one,
// whose id is written back; when none has one, the start link's choice stands. A link without labels gives label
// all ones, slot 0. `flag` has no effect. 0; a read's status.
int mdb_get_local_name(MDB_work_area_tag_type* wa, std::uint32_t* linkId, std::uint32_t* labelId, std::uint8_t* slot,
                       std::uint8_t follow, std::uint8_t flag);

// The guidance attributes of segment `key` in the guidance data of kind `kind` at `position` (the NOD file on classic
// maps, the NET file on format-2 maps): bit i is attribute bit i; 0 when the data do not name the segment. 0; 1 for
// another kind, a table whose length is below its header, an entry size of 0 or a failed read.
int mdb_get_seg_guidance_attrs(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint8_t kind, std::uint16_t key,
                               std::uint8_t* attributes);
