// The street type-ahead of a search index: the nearest street whose body (the name without its separable prefix)
// begins with a typed text, in the streets section or within the localities of one city, state or country; then
// the next or previous street of another name, or of another body.
//
// Statuses: 0 found; 1 a bad argument, locality or read; 3 nothing there; 4 cancelled by the progress callback.
#pragma once

#include <cstdint>

#include "index/MDB_MdrLocalities.h"
#include "index/MDB_MdrTypeAhead.h"

// Options of the nearest search.
inline constexpr std::uint32_t MDB_MDR_STREET_SHIELD_SPACE = 0x2;  // The final name with a shield as one space.
inline constexpr std::uint32_t MDB_MDR_STREET_DELIMITERS = 0x4;    // Delimiters may stand for one another.

// The caller-owned state of a street search, kept unchanged between calls.
struct MDB_mdr_street_sws_type {
    char* text;  // The current street's name: its body, or its whole name after a street step.
    std::uint16_t text_size;
    std::uint8_t typed_length;  // In collation elements.
    std::uint32_t flags;        // Mode, run end (0x4), wrap (0x8), as MDB_MdrTypeAhead.h.
    std::uint32_t current_index;
    std::uint32_t current;      // Record number of the locality kind; 0xFFFFFFFF before a search.
    std::uint32_t count;        // Streets, when no locality is used.
    std::uint32_t lbl_id;       // The index label, or the label offset without one.
    std::uint32_t exact_count;  // Records of the current street's name.
    std::uint32_t run_first;    // 0-based: the first record of that run.
    std::uint32_t map_rnum;
    std::uint32_t const* map_filter;
    std::uint32_t map_count;
    std::uint32_t locality;       // 0 or 0xFFFFFFFF: none.
    std::uint32_t locality_kind;  // Label kind: 1 city, 9 spelled state, 10 spelled country.
    std::uint32_t range_first, range_last, range_first2, range_last2;
    std::uint8_t kind;  // MDB_LLOC_STREETS … MDB_LLOC_COUNTRIES.
    std::uint8_t use_block;
    MDB_mdr_city_lloc_blk_info_type block;
    char const* delims;  // The characters that may stand for one another; null for none.
};

int MDB_mdr_splfnd_nrst_street(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_street_sws_type* state,
                               std::uint32_t options);
int MDB_mdr_splfnd_nxt_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state);
int MDB_mdr_splfnd_prev_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state);
int MDB_mdr_splfnd_nxt_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state);
int MDB_mdr_splfnd_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state);
