// Exact city matches of a search index: the run of consecutive city records that stand for one place (the same
// city, state and country names) around a given city record.
#pragma once

#include <cstdint>

#include "index/MDB_MdrLabels.h"

// The run of city `city` (from 1): its first record and its length. With run marks (cities flags bit 4) the
// name-start bits of the records bound it and no name is read; otherwise the names of city, state and country are
// compared at the primary level within the window of the maps around the record. 0; otherwise the failing read's
// status (with first and count 0 when the city itself cannot be read).
int mdb_mdr_find_exact_city_matches(MDB_mdr_work_area_type* wa, std::uint32_t city, std::uint32_t* first,
                                    std::uint32_t* count);

// The compare of the search by names: what is known of the target city.
struct mdb_mdr_exact_city_ctx_type {
    MDB_mdr_work_area_type* wa;
    std::uint32_t city;       // Record number.
    std::uint32_t labels[3];  // City, state, country.
    MDB_mdr_lbl_src_type sources[3];
    char names[3][151];
    std::uint32_t lengths[3];  // In characters, plus one.
    int status;
};

int mdb_mdr_exact_city_bscf(void* context, std::uint32_t index);
