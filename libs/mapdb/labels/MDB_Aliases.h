// Local aliases of extended features: labels in other languages or of other kinds, kept in an alias block that a
// local field of the feature points at (MDB_LocalFields.h).
//
// An alias block: a vs length n (0: empty); a header byte (bits 0-5 the language of the feature's own label, bit 6
// entries follow); then entries of 4 bytes up to the end of the block: bits 0-21 a label id, 22-23 the alias kind,
// 24-29 the language, bit 30 the alias carries a type, bit 31 the last entry. A local type table is a vs length and
// that many bytes; its first byte is the type of every alias that carries one.
//
// A walk hands out the feature's own label first (kind 0, type 0, the block's language) and then the entries.
// Positions are file positions of the RGN subfile; 0xFFFFFFFF is none. Statuses: 0; 1 a failed read or a missing
// argument; 3 an exhausted walk.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

constexpr std::uint32_t MDB_ALIAS_NONE = 0xFFFFFFFF;

// The state of one walk over an alias block. A caller may set `next` to an entry of the block and the own label to
// none to start there.
struct mdb_lcl_alias_info_type {
    std::uint8_t language = 0;  // Of the own label; 0 without a block.
    std::uint32_t label = MDB_ALIAS_NONE;
    std::uint32_t next = MDB_ALIAS_NONE;
    std::uint32_t end = 0;
};

// One label handed out. Entries of an output array that are not filled are all bytes 0xFF.
struct mdb_lcl_alias_type {
    std::uint8_t language;
    std::uint8_t kind;
    std::uint32_t label;
    std::uint8_t type;  // 0 none, 0xFF still to resolve, else the type.
};

struct mdb_lcl_ha_type_info_type {
    std::uint32_t start = MDB_ALIAS_NONE;  // Of the table's data.
    std::uint32_t end = 0;
};

int mdb_get_lcl_alias_info(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label,
                           mdb_lcl_alias_info_type* info);
// Fills up to `capacity` entries and gives their count; 3 when there are none left.
int mdb_get_lcl_aliases(MDB_work_area_tag_type* wa, mdb_lcl_alias_info_type* info, mdb_lcl_alias_type* aliases,
                        std::uint32_t capacity, std::uint32_t* count);

// The label in the user's language (MDB_get_language) of kind 0 or 1 and its index in the walk; else the own label
// and index 0, status 0 too.
int mdb_get_alias_lang_idx(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label, std::uint32_t* chosen,
                           std::uint8_t* index);
// The label id of the walk's entry at `index` (0 the own label); 3 when the walk is shorter.
int MDB_get_alias_id(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label, std::uint32_t* found,
                     std::uint32_t index);
// The index of the first entry whose label id is `wanted`, or else whose text equals its text at the primary level;
// 0 for the own label and for no match or a failure alike.
std::uint8_t mdb_get_alias_idx(MDB_work_area_tag_type* wa, std::uint32_t block, std::uint32_t label,
                               std::uint32_t wanted);

int mdb_get_lcl_type_info(MDB_work_area_tag_type* wa, std::uint32_t table, mdb_lcl_ha_type_info_type* info);
// Resolves an alias's type 0xFF: the table's first byte, else the points' default alias type (RGN 93).
int mdb_get_lcl_ha_types(MDB_work_area_tag_type* wa, mdb_lcl_alias_type* alias, mdb_lcl_ha_type_info_type const* types);
