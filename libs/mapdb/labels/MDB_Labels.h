// Labels: the texts of a map's LBL subfile, as features and tables name them by label offset.
//
// A label is read as: an optional shield code (a first byte of 1 to 6), a prefix ended by 0x1E or 0x1B, the body,
// and a suffix started by 0x1F or 0x1C. The options (MDB_LBL_OPT_* of MDB_Status.h) select and show its parts:
//   0x2       keeps only the body (it wins over the others); a shield becomes one space
//   0x4       shows the whole name: 0x1E and 0x1F become blanks, 0x1B and 0x1C go; a shield becomes its prefix
//   0x20000   keeps the prefix, else 0x40000 the suffix (unless 0x2, 0x100 or 0x1000)
//   0x80000   a shield of code 4 to 6 becomes "HWY " under 0x4
//   0x800     title case
//   0x8       generic names for features without a label (0x40 for line types 8 and 9)
//   0x400     no abbreviation of a label that does not fit
//   0x800000  keeps the map's code page; otherwise the text is converted to the system form (wide characters)
// Lengths are in bytes. A kept part is at most 151 bytes.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

// The kinds of record that MDB_get_lbl_id reads.
enum : std::uint8_t {
    MDB_LBL_AREA = 0,          // mdb_ual_type_tag
    MDB_LBL_LINE = 2,          // MDB_uline_type
    MDB_LBL_NEAREST_LINE = 3,  // MDB_nrst_linfo_type, named as a line of its type
    MDB_LBL_POINT = 4,         // MDB_upnt_type: read first when neither its label nor its details are known
    MDB_LBL_OFFSET = 5,        // a u32 label offset
    MDB_LBL_POSTCODE = 6,      // a u32 postcode number of the LBL postcode table
};

// Reads the label at `offset` (docs/map-format.md, "Labels") into the buffer, with the options applied. 0; 1 for a
// position outside the label data, a damaged coding or an unknown coding; 2 for a size of 0.
int mdb_get_lbl_offset(MDB_work_area_tag_type* wa, std::uint32_t offset, char* buffer, std::uint32_t size,
                       std::uint32_t options, std::uint16_t* codePage);

// Applies the part and shield options to an 8-bit label in place, within `length` bytes. Always 0.
int mdb_lbl_apply_options(MDB_srt_wa_type const* srt, char* text, std::uint32_t length, std::uint32_t options);

// The label of a record of the kind into the buffer, or with a null buffer only its label id resolved into the
// record. A line (kind 2 or 3) whose label is all ones takes its link's local name, written into the record; option
// 0x8000 appends the direction of a line's label (mdb_append_direction_sys_cp). Exit points (types 0x20 to 0x27) get
// the exit prefix. 0; 1 for a line of label all ones without a link or a named link, a kind not
// read here or a damaged label; 2 for a length of 0; 3 for a postcode number outside the table or no such point.
// It is defined with the link labels (MDB_LinkLabels.cpp), which name such lines; the rest is mdb_get_lbl_txt.
int MDB_get_lbl_id(MDB_work_area_tag_type* wa, void* record, std::uint8_t kind, char* buffer, std::uint32_t length,
                   std::uint32_t options);

// MDB_get_lbl_id without the road network: a line of label all ones cannot be read (1), and option 0x8000 is left to
// the caller. With `mapCodePage` the text stays in the map's code page, which goes there; else option 0x800000 keeps
// it so.
int mdb_get_lbl_txt(MDB_work_area_tag_type* wa, void* record, std::uint8_t kind, char* buffer, std::uint32_t length,
                    std::uint32_t options, std::uint16_t* mapCodePage = nullptr);

// The character of a 6-bit label code: 0 space, 1 to 26 "A" to "Z", 27 to 31 the bytes 0xFC, 0xFD, 0x1D, 0x1E,
// 0x1F, 32 to 41 "0" to "9", 42 to 47 the bytes 1 to 6, 48 to 63 a space. 1 for a code above 63.
int mdb_lbl_get_6bit_prim(std::uint8_t code, char* character);
