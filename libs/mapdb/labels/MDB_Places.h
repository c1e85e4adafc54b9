// The places of a map's LBL: countries, states, cities and postcodes (docs/map-format.md, "Places").
//
// Records are numbered from 1. Copies of one place in several languages lie together; their language position is
// 0 for a lone record and 1, 2 and 3 for the first, a middle and the last copy. Label ids are label offsets.
// Statuses: 0 read; 1 a failed read or a record shorter than its layout; 3 a number of 0 or beyond the table.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

enum : std::uint8_t { MDB_CSC_CITY = 1, MDB_CSC_STATE = 2, MDB_CSC_COUNTRY = 3 };

constexpr std::uint16_t MDB_REGION_COUNTRY = 0x4000;  // A region reference that names a country.

struct mdb_csc_rec_type {
    std::uint32_t number = 0;  // in
    std::uint8_t kind = 0;     // in
    std::uint32_t label = 0xFFFFFFFF;
    std::uint32_t naming_point = 0xFFFFFFFF;  // Of a city; all ones for none.
    std::uint16_t region = 0;                 // Of a city: low 14 bits a state or, with bit 14, a country; 0 none.
    std::uint16_t country = 0;                // Of a state.
    std::uint8_t language = 0;
};

int mdb_csc_get_rec(MDB_work_area_tag_type* wa, mdb_csc_rec_type* record);
// Moves the record to the first (direction 1) or the last (0) of its language copies; never out of the table.
int mdb_csc_get_base_or_last_rec(MDB_work_area_tag_type* wa, mdb_csc_rec_type* record, std::uint8_t direction);

// A city with its place labels, all ones where there is none.
struct MDB_ucity_type {
    std::uint32_t index = 0;  // in
    std::uint32_t label = 0xFFFFFFFF;
    std::uint32_t state_label = 0xFFFFFFFF;
    std::uint32_t country_label = 0xFFFFFFFF;
    std::uint32_t naming_point = 0xFFFFFFFF;
};

int MDB_get_city_info(MDB_work_area_tag_type* wa, MDB_ucity_type* city, std::uint32_t unused);
// The labels of a region: a state and its country, or (bit 14) a country alone, whose state label is all ones.
int mdb_get_st_cntry(MDB_work_area_tag_type* wa, std::uint16_t region, std::uint32_t* countryLabel,
                     std::uint32_t* stateLabel);
// A city's state and country numbers: state 0 for a city tied to a country. Both start at 0.
int mdb_get_city_sc_info(MDB_work_area_tag_type* wa, std::uint32_t city, std::uint16_t* state, std::uint16_t* country);
int mdb_pcode2lbl_id(MDB_work_area_tag_type* wa, std::uint32_t postcode, std::uint32_t* label);
