// Collation tables of a sort file, and the character functions and compares that use them.
//
// A sort file holds tables for several sort ids. A table gives each character of one code page one or more
// collation elements, and each element a weight per level. Characters are single bytes (mode 0), double bytes
// (modes 1 and 2, where a lead byte and its trail make one character) or UTF-8 sequences (mode 3); a contraction is
// a run of characters that collates as one, an expansion a character that collates as several. Nothing is loaded:
// every record is read from the sort file when it is needed. Without an open sort file every operation is the plain
// byte operation, so a map without a sort file still compares names byte by byte.
//
// Texts are zero-terminated 8-bit strings in the table's code page.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "FIL_FileIntf.h"
#include "core/MDB_WorkArea.h"

// Table flags.
inline constexpr std::uint32_t MDB_SRT_LEVELS = 0x7;           // Levels − 1.
inline constexpr std::uint32_t MDB_SRT_BACKWARD_0 = 0x8;       // Level L is compared backwards: this << L.
inline constexpr std::uint32_t MDB_SRT_PRIMARY_16 = 0x100;     // 16-bit primary weights, else 8.
inline constexpr std::uint32_t MDB_SRT_LOWER_8 = 0x200;        // 8-bit weights at levels 1 to 4, else 4.
inline constexpr std::uint32_t MDB_SRT_MODE_SHIFT = 10;        // Bits 10 to 12: the character mode.
inline constexpr std::uint32_t MDB_SRT_FIXED_LAYOUT = 0x4000;  // Widths 16, 10, 6, 16, 16.

// An index record as read.
struct mdb_srt_ndx_tbl_entry_type {
    std::uint8_t flags = 0;             // 0x04 begins contractions, 0x08 may stand second, 0x70 elements − 1,
                                        // 0x80 (mode 2) a lead byte with a secondary table.
    std::uint32_t contractionList = 0;  // 0 when the character begins none.
    std::uint32_t weights = 0;          // Its weight record.
};

// Chooses the table of the sort id whose second sort id is at least the one asked for, in directory 1 first, then
// in directory 2; the work area's file must be open. 0; 1 when the file is not open, its magic or version is wrong,
// or the table has more than five levels or an undefined mode; 3 when no table matches; else a failed read.
// A table of directory 1 with code page 0 has code page 1252; one of directory 2 keeps 0.
int MDB_open_srt_work_area(MDB_srt_wa_type* wa, std::uint16_t sortId, std::uint16_t secondSortId);
// Opens table k of directory 1 (directory 0) or 2 (any other) of the work area's file: 3 when k is past the count.
int mdb_open_srt_wa_by_ndx(MDB_srt_wa_type* wa, std::uint32_t k, int directory);
// Lists the {sort id, second sort id} of every table, directory 1 first, up to the capacity.
int mdb_get_srt_file_info(fil::FilePtr_t const& file, std::array<std::uint16_t, 2>* pairs, std::uint32_t capacity,
                          std::uint32_t* count);
// Reads index record `record` (the byte value − 1, modulo 256).
int mdb_chr_get_ndx_info(MDB_srt_wa_type const* wa, mdb_srt_ndx_tbl_entry_type* entry, std::uint8_t record);
// For a code point above 254 in mode 3: implicit ideographs answer 0 with `implicit` 1; others need their page's
// record, whose first 4 bytes are read (1 for a page outside the table).
int mdb_chr_get_ext_ndx_info(MDB_srt_wa_type const* wa, mdb_srt_ndx_tbl_entry_type* entry, std::uint32_t codePoint,
                             std::uint8_t* implicit);
int fread_srt_wa(MDB_srt_wa_type const* wa, std::uint64_t position, void* buffer, std::uint32_t count);

// One string of a compare: the next character to load, and the weights of the loaded one at the compared level.
struct mdb_srt_side_type {
    std::int64_t cursor = 0;  // Index into the string; −1 before its start.
    std::uint8_t element = 0;
    std::uint8_t count = 0;
    std::array<std::uint32_t, 8> weights{};
};

struct mdb_srt_strcmp_ws_type {
    MDB_srt_wa_type const* table = nullptr;  // The table in force: the primary one, or a secondary one for a moment.
    char const* strings[2] = {nullptr, nullptr};
    std::uint8_t level = 0;
    mdb_srt_side_type sides[2];
};

// The weight at the state's level of the weight record at `position`, by the widths of the state's table; 0 when
// the read fails.
std::uint16_t mdb_chr_get_lvl_weight(mdb_srt_strcmp_ws_type const* state, std::uint64_t position);

// Compares up to n collation elements at each level from 0 up to `strength`: −1, 0 or 1. A strength at or above the
// table's level count ends with a byte compare of up to n bytes. 0xFFFFFFFF compares whole strings. A backward level
// walks from the character after the first n characters back to the first.
std::int8_t mdb_chr_strncmp_lvls(MDB_srt_wa_type const* table, char const* first, char const* second, std::uint32_t n,
                                 std::uint8_t strength);
// The first place where the pattern matches at the primary level, or null; the position and length out are counted
// in characters (in bytes without a sort file).
char const* mdb_chr_strstr(MDB_srt_wa_type const* table, char const* text, char const* pattern, std::uint32_t* position,
                           std::uint32_t* length);
// Past the first n characters, stopping at the terminator.
char const* mdb_skip_chars(MDB_srt_wa_type const* table, char const* string, std::uint32_t n);
std::uint32_t mdb_chr_strbytes(MDB_srt_wa_type const* table, char const* string, std::uint32_t n);
// The number of characters; `elements` gets the number of collation elements. Without a sort file, and under a
// single-byte table without contractions and expansions, that is the number of bytes, counted inline.
std::uint32_t mdb_chr_strlen_stepped(MDB_srt_wa_type const* table, char const* string, std::uint32_t* elements);
inline std::uint32_t mdb_chr_strlen(MDB_srt_wa_type const* table, char const* string, std::uint32_t* elements) {
    bool const bytes = table == nullptr || !table->file ||
                       (((table->values.flags >> MDB_SRT_MODE_SHIFT) & 7) == 0 && table->values.contraction_size <= 0 &&
                        table->values.expansion_size <= 0);
    if (!bytes) return mdb_chr_strlen_stepped(table, string, elements);
    std::uint32_t const length = static_cast<std::uint32_t>(std::strlen(string));
    if (elements) *elements = length;
    return length;
}
std::uint32_t MDB_chr_coll_elem_cnt(MDB_srt_wa_type const* table, char const* string);
// The start of the character before `position`; null when `position` is at or before `start`.
char const* mdb_move_prev_char(MDB_srt_wa_type const* table, char const* position, char const* start);
// The lowest-coded character with the same primary weight as a single-byte character.
std::uint8_t MDB_chr_get_base_char(MDB_srt_wa_type const* table, std::uint8_t character);
// The base form of a single-byte string, expansions split into the base characters of their elements; terminated
// and cut to size − 1 bytes. Gives its length.
std::uint32_t MDB_chr_get_base_str(MDB_srt_wa_type const* table, char const* string, char* buffer, std::uint32_t size);
// Decodes the first UTF-8 sequence: 0 valid, 1 invalid. The length out is the length that the first byte announces
// (0 when it starts none).
int mdb_chr_get_unicode_val(MDB_srt_wa_type const* table, char const* string, std::uint32_t* codePoint,
                            std::uint8_t* length);
// Loads the elements of the first character of one side's string (side 0 or 1) at the state's level, without
// contractions, skipping or moving: 0 or the first failure.
int get_japan_char_weights(mdb_srt_strcmp_ws_type* state, int side);

// Compares the first n characters of two texts at the primary level, −1, 0 or 1; −1 when their code pages differ.
int mdb_chr_strncmp_cp(MDB_srt_wa_type const* table, char const* first, std::uint16_t firstCodePage, char const* second,
                       std::uint16_t secondCodePage, std::uint32_t n, std::uint8_t unused);
// Moves `count` characters from the source position down to the destination position within the text. Positions
// and count are characters of the table's encoding, or bytes without a table or in another code page; nothing moves
// unless the destination lies before the source, and nothing is taken from beyond the terminator.
void mdb_move_chrs(MDB_srt_wa_type const* table, char* text, std::int32_t destination, std::int32_t source,
                   std::int32_t count, std::uint16_t codePage);
