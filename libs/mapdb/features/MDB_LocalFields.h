// Local fields of extended features: per-feature values and the positions of further per-feature data (an alias
// block, a local type table), and the local style values that some of those positions hold.
//
// Which fields the features of a kind can carry is declared in the kind's RGN header group: value 5 defines fields 0
// to 28 (bit 29: each feature's fields begin with a presence mask), values 6 and 7 give two bits of size code for
// each defined field in turn (0 to 2: 1 to 3 bytes; 3: a vs length and that many bytes). A feature's fields are its
// presence mask (1 to 4 bytes, as wide as the low bits of its first byte say) and then each present field.
//
// Positions are file positions of the RGN subfile; a position is the field's first byte (for a field of code 3, its
// length). Statuses: 0 read; 1 a failed read, a wrong gate or an empty block.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_WorkArea.h"

// The RGN header group of one feature kind: offset and size of its section, then five values (docs/map-format.md).
using MDB_aux_table_type = std::array<std::uint32_t, 8>;

constexpr std::uint32_t MDB_LCL_NONE = 0xFFFFFFFF;

// What one extended feature's local fields hold. The alias block, D, E and the local type table read as none when
// their fields are absent; the other members keep what the caller put there.
struct MDB_lcl_field_type {
    std::uint8_t kind = 0;  // 0 area, 2 line, 4 point: set by the caller.
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t value = 0;  // Area field 6.
    std::uint32_t alias = MDB_LCL_NONE;
    std::uint32_t d = MDB_LCL_NONE;
    std::uint32_t e = MDB_LCL_NONE;
    std::uint16_t replacement = 0;  // Point field 5 of 2 bytes: 0x0D0D, 0x0E0D, 0x0F0D or 0x100D, else 0.
    std::uint32_t types = MDB_LCL_NONE;
    bool operator==(MDB_lcl_field_type const&) const = default;
};

// Reads the local fields at `*position` into the record (or, with none, only passes them) and leaves the position
// after them.
int mdb_get_lcl_flds(MDB_work_area_tag_type* wa, MDB_aux_table_type const* table, std::uint32_t* position,
                     MDB_lcl_field_type* fields);

// A line's colour style (a u16: bits 6-9, bits 0-5), when the first defined line field has size code 1 and the
// position is neither 0 nor none; results untouched otherwise.
int MDB_get_lcl_color_style(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint8_t* high, std::uint8_t* low);
// An area's fill style (a u16: bits 10-15, 0-5, 6-9), when the first defined area field has a size code above 0 and
// the position is neither 0 nor none.
int MDB_get_lcl_fill_style(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint8_t* top, std::uint8_t* low,
                           std::uint8_t* middle);

struct MDB_lcl_clear_info_type {
    std::uint32_t flags = 0;  // W: the widths of the four values in bits 1-2, 4-5, 7-8 and 10-11 (0 absent).
    std::array<std::uint32_t, 4> values{};
};
// A vs block: the word W, then the values. Position none: all 0, status 0.
int MDB_get_lcl_clear_info(MDB_work_area_tag_type* wa, std::uint32_t position, MDB_lcl_clear_info_type* info);

struct MDB_lcl_txtfnt_type {
    std::uint32_t style = 0;   // S bits 0-3
    std::uint32_t size = 0;    // S bits 4-5
    std::uint32_t weight = 0;  // S bits 6-7
    std::uint32_t extra = 0;   // The byte X that G bit 0 announces, or 0.
};
// A vs block: the style byte S, the flag byte G and X. Position none: all 0.
int MDB_get_lcl_txtfnt(MDB_work_area_tag_type* wa, std::uint32_t position, MDB_lcl_txtfnt_type* font);

struct MDB_lcl_hgtdepth_type {
    std::uint32_t flags = 0;  // F
    std::uint32_t value = 0;  // ((F >> 3) & 3) + 1 bytes.
};
// A vs block: F and the value. Position none: both 0.
int MDB_get_lcl_hgtdepth(MDB_work_area_tag_type* wa, std::uint32_t position, MDB_lcl_hgtdepth_type* height);

// A point symbol of 1 or 2 bytes (bits 6 and 7 of the points' first size-code word), when that word's bit 7 is clear;
// else 1 with the symbol 0.
int MDB_get_lcl_pnt_symbol(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t* symbol);
