// The walks over the spelled countries and states of a search index, in their stored (name) order, that build the
// maps library's lists; and the search-progress callback.
//
// A walk shows a spelling when, without the language-only flag, it is its region's name holder or the default name,
// or when its language is the user's (MDB_get_language) and not 0. With the with-streets flag, and when the
// spellings carry locality numbers, the region must also have streets.
#pragma once

#include <cstdint>

#include "index/MDB_MdrWorkArea.h"

inline constexpr std::uint32_t MDB_MDR_WALK_LANGUAGE_ONLY = 0x1000000;
inline constexpr std::uint32_t MDB_MDR_WALK_WITH_STREETS = 0x10000000;

struct MDB_mdr_cntry_spell_sws_type {
    char* text;  // Receives the country's name in the index's code page.
    std::uint16_t length;
    std::uint32_t flags;
    std::uint32_t current;  // Spelled country.
    std::uint32_t result;   // The name holder of the current spelling.
};

struct MDB_mdr_state_spell_sws_type {
    char* text;
    std::uint16_t length;
    std::uint32_t flags;
    std::uint32_t current;  // Spelled state.
    std::uint32_t result;
    char* cntry_text;  // Receives the name of the state's country.
    std::uint16_t cntry_length;
    std::uint32_t spelled_cntry;  // 0 or 0xFFFFFFFF: every state.
    std::uint32_t position;       // In the country states list, with a country.
    std::uint32_t first;
    std::uint32_t last;
};

// 0 with the first shown spelling and its name; the failing read's status, 1 when the walk passes the last.
int MDB_mdr_get_first_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk);
// 0 with the next (previous) shown spelling; 3 at the end (beginning); a read's status.
int MDB_mdr_get_next_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk);
int MDB_mdr_get_prev_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk);

// The same for states, of one country when the walk names one; 3 when that country has no states or the walk ends.
int MDB_mdr_get_first_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk);
int MDB_mdr_get_next_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk);
int MDB_mdr_get_prev_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk);
// The names of the current state and of its country.
int load_cntry_state_labels(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk);

// Stores the callback and its context; a null callback switches reporting off. Answers the work area.
MDB_mdr_work_area_type* MDB_mdr_set_srch_prg_cb(MDB_mdr_work_area_type* wa, MDB_progress_callback callback,
                                                void* context);
