// The feature type-ahead of a search index: the nearest point of interest to a typed text, then the next and
// previous acceptable ones, over the whole features section (ordered by name) or over the lists of chosen feature
// types: one subclass (a type with one subtype) or groups of types (MDB_MdrTypeAhead.h).
//
// A group's list in the feature groups holds its features by name, each under its subtype; a subclass's list in the
// name duplicates holds the features of one subtype by name. In both a mark on the feature number starts a run of
// equally named features.
//
// Statuses: 0 found; 1 a bad argument, region filter or read; 3 nothing there; 4 cancelled by the progress callback;
// any other status of a read passes through.
#pragma once

#include <cstdint>

#include "MPB_MdrFeatureGroup.h"
#include "index/MDB_MdrTypeAhead.h"

// Search flags of the feature search beyond mode and last-of-run.
inline constexpr std::uint32_t MDB_MDR_FEAT_WRAP_MASK = 0x38;  // Wrap when exactly 0x08.
inline constexpr std::uint32_t MDB_MDR_FEAT_SKIP_RUNS = 0x20000000;

// The caller-owned state of a feature search, kept unchanged between calls.
struct MDB_mdr_feat_sws_type {
    char* text;  // 151 bytes: the typed text on entry, the current feature's name after each success.
    std::uint8_t typed_length;
    std::uint16_t text_size;
    std::uint32_t flags;
    std::uint32_t position;
    std::uint32_t total;
    std::uint32_t current;  // Feature record number.
    std::uint32_t matches;  // Of the name search; the length of a range of feature numbers in a list search.
    MDB_mdr_feat_grp_sws_type* entries;
    std::uint32_t entry_count;
    std::uint8_t current_entry;
    std::uint32_t name_first, name_last;  // 0-based: the features that share the first-stage prefix.
    std::uint32_t const* map_filter;
    std::uint32_t map_count;
    MDB_mdr_csc_fltr_type region_filter;
    std::uint8_t language;
};

// The nearest acceptable feature. Options bit 0: first stages may come from the index's caches.
int MDB_mdr_splfnd_nrst_feat(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* state,
                             std::uint32_t options);
int MDB_mdr_splfnd_next_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* state);
int MDB_mdr_splfnd_prev_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* state);

// The name search over all features: current, matches, position and the name range.
int MDB_mdr_splfnd_nrst_feat_name(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* state,
                                  std::uint32_t options);

// The type code of entry e's group: 0; 3 when the group has none.
int mdb_mdr_get_feat_tcs(MDB_mdr_feat_sws_type const* state, std::uint32_t e, std::uint16_t* code);

// The number of elements from entry e's position to the element after its run, that one included.
std::uint32_t MDB_get_nmbr_dups(MDB_mdr_work_area_type* wa, std::uint32_t e, MDB_mdr_feat_sws_type* state);
