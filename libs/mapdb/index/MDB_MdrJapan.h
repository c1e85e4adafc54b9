// The Japanese address table of a search index: up to six levels (the prefecture downwards) of bit-packed entries,
// each naming an address element of one map. A caller-owned state holds the levels; entries are read by number,
// compared with a typed text (collated, or naturally, with digit runs by value) and searched for the nearest, next
// and previous entry within a range of one level.
#pragma once

#include <array>
#include <cstdint>

#include "index/MDB_MdrWorkArea.h"

inline constexpr std::uint32_t MDB_JAPAN_NO_COORD = 0xBFFFFFFF;
inline constexpr std::uint32_t MDB_JAPAN_SKIPPED = 0x10;   // Passed over by next and previous.
inline constexpr std::uint32_t MDB_JAPAN_FILTERED = 0x20;  // Subject to the housing-area code filter.

struct MDB_mdr_japan_addr_type {
    std::uint32_t linked;
    std::uint32_t flags;
    std::uint32_t map_rnum;
    std::uint32_t key;
    std::uint32_t second_lbl;  // 0xFFFFFFFF for none.
    std::int32_t first_coord;  // Widened to 32 bits, 0xBFFFFFFF when absent.
    std::int32_t second_coord;
    std::uint32_t first_lbl;
    std::uint8_t first_code;
    std::uint8_t second_code;
};

// A level's entry of the directory as the file holds it (20 bytes, little-endian).
struct MDB_mdr_packed_japan_addr_dir_type {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // Bytes.
    std::uint32_t record_bits = 0;
    std::uint32_t widths_a = 0;
    std::uint32_t widths_b = 0;
};

// One level: its entries and the widths of their fields in bits (0: absent).
struct MDB_mdr_japan_level_type {
    std::uint32_t count;
    std::uint32_t bits;  // Of an entry.
    std::uint32_t offset;
    std::uint32_t size;  // Bytes.
    std::uint8_t linked, flags, coord, lbl, map, key, first_code, second_code;
    std::uint8_t has_second, has_first;
    std::uint8_t usable;  // 0 when a field is wider than 32 bits.
};

struct MDB_mdr_japan_addr_sws_type {
    std::uint32_t level_count;
    std::array<MDB_mdr_japan_level_type, 6> levels;
    MDB_mdr_work_area_type* wa;
    std::uint32_t first, last;  // The searched range of entry numbers, set by the caller.
    std::uint32_t level;        // From 1, set by the caller.
    char const* text;           // Typed, in the index's code page.
    std::uint8_t filter_off;    // Not 0: the nearest search applies no code filter.
    std::uint8_t filter_on;     // 0: filtered entries never pass.
    std::uint8_t const* codes;
    std::uint8_t code_count;
    std::uint32_t current;
    std::uint32_t matches;  // Of the last nearest search.
};

// 0; 1 for a missing argument, more than six levels or a failed read (the first); 3 for a table without levels.
int MDB_mdr_init_japan_addr_sws(MDB_mdr_work_area_type* wa, MDB_mdr_japan_addr_sws_type* state);
// Entry n of a level: 0; 3 for a level or entry out of range; 1 for a level with a field wider than 32 bits or a
// failed read; the map load's status for coordinates. Fields not read have their absent values.
int MDB_mdr_get_japan_addr_rec(MDB_mdr_japan_addr_sws_type* state, std::uint32_t n, std::uint32_t level,
                               MDB_mdr_japan_addr_type* out);
// The name of entry n of the state's level: its map label, in the map's code page.
int get_japan_addr_lbl(MDB_mdr_japan_addr_sws_type* state, std::uint32_t n, char* buffer, std::uint16_t length);
// The typed text against entry i + 1: 1 before, 2 after, 0 equal, 3 when a name or a weight cannot be read.
int japan_addr_compare(void* state, std::uint32_t i);
int japan_addr_compare_natural(void* state, std::uint32_t i);
// The entry nearest to the typed text within the range, by the compare of the table's flags: the current entry.
int MDB_mdr_find_nrst_japan_addr(MDB_mdr_japan_addr_sws_type* state);
// The next (previous) entry not passed over: 0; 3 at the range's end.
int MDB_mdr_find_nxt_japan_addr(MDB_mdr_japan_addr_sws_type* state);
int MDB_mdr_find_prev_japan_addr(MDB_mdr_japan_addr_sws_type* state);
// The housing-area code filter at 0-based index `*index`: its own linked entry, or the nearest passing entry of the
// range, forwards then backwards; `last` (one beyond) when none passes.
int filter_ha(MDB_mdr_japan_addr_sws_type* state, std::uint32_t* index, MDB_mdr_japan_addr_type const* entry);

// Characters of a string in the collation's code page.
int convert_dbcs_digit(MDB_srt_wa_type const* table, char const* string);
bool is_utf8_digit(MDB_srt_wa_type const* table, char const* string);
std::uint32_t sizeof_first_char(MDB_srt_wa_type const* table, char const* string);
