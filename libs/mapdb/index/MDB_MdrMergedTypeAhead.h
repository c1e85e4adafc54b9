// The merged type-ahead of a search index: cities and postcode-finder entries in one list in collation order. The
// city search and the finder search run side by side, each in its own state, and every step reports the side that
// comes first in the direction of travel.
#pragma once

#include <cstdint>

#include "index/MDB_MdrCityTypeAhead.h"
#include "index/MDB_MdrPostcodeTypeAhead.h"

// The caller-owned merged state. The caller fills both inner states before the nearest search and reads the
// result from the one that `from_finder` names.
struct MDB_mdr_merged_city_sws_type {
    MDB_mdr_city_sws_type city;
    MDB_mdr_pcode_fndr_sws_type finder;
    std::uint8_t city_done;    // No further city in the current direction.
    std::uint8_t finder_done;  // No further finder entry.
    std::uint8_t forward;      // The last move went forward.
    std::uint8_t from_finder;  // The current entry is the finder side's.
};

// Options go to the city search. 0; 1 when either search fails; 3 when neither side has an entry; 4 cancelled; a
// read's status.
int MDB_mdr_splfnd_nrst_merged_city(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_merged_city_sws_type* state,
                                    std::uint32_t options);
int MDB_mdr_splfnd_nxt_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* state);
int MDB_mdr_splfnd_prev_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* state);
