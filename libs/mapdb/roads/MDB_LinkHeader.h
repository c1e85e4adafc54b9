// The road network's links as the NET subfile stores them, unpacked into one header record.
//
// A link is one stretch of road between junctions, named by a 32-bit link id (all ones: none). Its record lies at
// the link section's offset + (id << shift), in one of two layouts that each call picks from the NET header: the
// classic one, with the link's length, line counts per level and line ids, and some flags in prefix bytes just before
// the record; or format 2, a bit stream of labels and optional blocks, whose lines come from the routing data and
// whose shape records lie before it (MDB_ShapeRecords.h).
#pragma once

#include <array>
#include <cstdint>

#include "FIL_FileIntf.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"

struct MDB_lnk_lbl_type {
    std::uint32_t lbl_id;  // An LBL label reference; all ones beyond the last label.
    std::uint32_t net_id;  // The 24-bit net id stored with it (bits 0-21 the id); all ones for none.
};

// The unpacked link header. The members marked format 2 are written only when the map's links are in format 2; a
// classic read leaves them as the caller set them.
struct MDB_ulnk_hdr_type {
    std::uint32_t lnk_id;  // Set by the caller.
    std::array<MDB_lnk_lbl_type, 4> lbl;
    std::int32_t lnk_len;  // Classic: in map units, the stored value × 256.
    std::uint8_t rte_flag5;
    std::uint8_t rte_flag6;
    std::uint8_t has_adr;
    std::uint8_t side_flag;  // The order of the two address sides.
    std::uint8_t has_nod;
    std::uint8_t top_lvl;      // The highest map level with lines of the link.
    std::uint8_t aux_flags;    // Bits 0-2 the local-name marker, bit 3 a continuation link, bits 4-7 address data.
    std::uint8_t reverse;      // The caller's: walk the lines from last to first.
    std::uint16_t line_cnt;    // At the current level; format 2: 0xFFFF until known.
    std::uint16_t line_ndx;    // The next line to read.
    std::uint32_t lines_ofst;  // Classic: the first packed line id of the current level.
    std::uint32_t adr_ofst;    // Classic: just after all line ids. Format 2: the address block's length field.
    MDB_bbox_type_tag bbox;
    std::array<std::uint8_t, 4> lbl_dir;   // Direction code of each label, 0 none.
    std::array<std::uint8_t, 4> lbl_lang;  // Language value of each label.
    std::uint8_t rte_flag7;
    std::uint8_t guid_kind;         // Format 2: 0 no guidance data.
    std::uint32_t guid_ofst;        // Format 2.
    std::uint8_t form_flag;         // Format 2.
    std::uint16_t node_info_ndx;    // Format 2: the link's index in its node block; 0xFFFF until known.
    std::uint32_t node_blk_ndx;     // Format 2: the node block of its routing data; all ones until known.
    std::uint32_t nxt_lnk_id;       // Format 2: the continuation link.
    std::uint32_t dest_list1_ofst;  // Format 2: the length fields of the destination lists; 0 none.
    std::uint32_t dest_list2_ofst;
};

// A three-byte packed line id: bits 0-7 the line's index in its subdivision, bits 8-23 the subdivision.
struct uint24 {
    std::array<std::uint8_t, 3> bytes;
};

// The line id the line readers take: subdivision << 16 | index.
std::uint32_t mdb_unpack_id(uint24 const* id);
void ltoh_pckd_ids(void* from, void* to);  // Packed ids are stored as this host keeps them: nothing to do.

// Reads the header of link `hdr->lnk_id`. `reverse` goes to the header. With a scratch line and a point capacity
// other than 0, the classic path also reads the link's first line (and its last at the lowest level index) for the
// box, rounded outward to the current level's grid; otherwise the box is the whole world. Format 2 gives the map's
// box. 0; 3 for link id all ones or a classic position beyond the section; 1 for a record that does not fit its
// window or section, level counts without an end mark or with more entries than the map has levels, a shift of 32 or
// more, or a failed read; a line reader's status for the box.
int MDB_get_lnk_hdr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t reverse, MDB_uline_type* line,
                    std::uint16_t capacity);

// An entry of the street index: which label of which link, and where it lies.
struct mdb_lnk_loc_type {
    std::uint32_t lbl_ndx;  // 0 to 3.
    std::uint32_t lnk_id;
    std::uint32_t city_ref;   // All ones for none.
    std::uint32_t pcode_ref;  // All ones for none.
};

// Reads street index entry `index` through `file` (a NET handle): bit-packed in maps with format-2 routing data,
// else classic. 0; 1 for an index beyond the index, a record size of 0 or a failed read.
int mdb_get_lnk_loc(MDB_work_area_tag_type* wa, fil::FilePtr_t* file, std::uint32_t index, mdb_lnk_loc_type* loc);

// The format-2 node block that holds a link's routing data: the first entry of the link block table whose run of
// equal values holds the last value not above link id + 1. 0; 1 without a table or entries, for link id all ones,
// when every entry is above the key, or when a read fails.
int mdb_find_link_node_block_ndx(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t* blockIndex);

// The context of `lnk_blk_lctn_bscf`.
struct mdb_lnk_blk_srch_type {
    MDB_work_area_tag_type* wa;
    std::uint32_t key;
    int status;  // Of the last read.
};

// Compares the key with link block table entry `index` (the compare callback of mdb_binary_search).
int lnk_blk_lctn_bscf(void* context, std::uint32_t index);

// Appends a blank and the compass letter of the line's direction to a road label: the direction code of the label of
// the line's link that is the line's label, "N", "S", "E", "W", "N", "S", "E", "O", "N", "S", "E", "O" for codes 1
// to 12. 1 when a letter was appended; 0 for a line or link id all ones, an empty text or one of size − 3 bytes or
// more, a link header that cannot be read, a label the link lacks, or a code of 0 or above 12. `codePage` is not used.
int mdb_append_direction_sys_cp(MDB_work_area_tag_type* wa, MDB_uline_type const* line, char* text, std::uint32_t size,
                                std::uint16_t codePage);
