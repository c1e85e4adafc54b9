// The city type-ahead of a search index: the nearest city to a typed text, then the next and previous acceptable
// cities, over the whole cities section or the city list of one spelled state or country (MDB_MdrTypeAhead.h).
//
//     MDB_mdr_city_sws_type s{.text = name, .typed_length = elements, .text_size = 151, .flags = MDB_MDR_TA_NEAREST,
//                             .state_name = state, .state_name_size = 151, .country_name = country,
//                             .country_name_size = 151, .region = 0xFFFFFFFF};
//     if (MDB_mdr_splfnd_nrst_city(wa, typed, &s, 1) == 0) use(s.current, name);
//     while (MDB_mdr_splfnd_nxt_city(wa, &s, 0) == 0) use(s.current, name);
//
// Statuses: 0 found; 1 a bad argument or region, or a failed read; 3 nothing there; 4 cancelled by the progress
// callback; any other status of a read passes through.
#pragma once

#include <cstdint>

#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrTypeAhead.h"

// Search flags of the city search beyond the shared ones.
inline constexpr std::uint32_t MDB_MDR_CITY_INDEX_FLAG_SHIFT = 25;  // Bits 25-26: 1 set only, 2 clear only.
inline constexpr std::uint32_t MDB_MDR_CITY_WITH_STREETS = 0x10000000;

// Region kinds of the city search.
inline constexpr std::uint32_t MDB_MDR_REGION_STATE = 9;
inline constexpr std::uint32_t MDB_MDR_REGION_COUNTRY = 10;

// The caller-owned state of a city search, kept unchanged between calls.
struct MDB_mdr_city_sws_type {
    char* text;                 // 151 bytes: the typed text on entry, the current city's name after each success.
    std::uint8_t typed_length;  // In collation elements, counted on the whole text.
    std::uint16_t text_size;
    std::uint32_t flags;
    std::uint32_t position;  // Of the current entry in the list last searched (0-based).
    std::uint32_t total;     // City records.
    MDB_mdr_ucity_type city;
    std::uint32_t current;  // City record number; 0xFFFFFFFF until one is found.
    std::uint32_t primary_city;
    char* state_name;
    std::uint16_t state_name_size;
    char* country_name;
    std::uint16_t country_name_size;
    std::uint32_t const* map_filter;  // Map record numbers; a count of 0 admits every map.
    std::uint32_t map_count;
    std::uint32_t run_length;  // Of the current city's namesakes.
    MDB_mdr_csc_fltr_type region_filter;
    std::uint32_t region;                                     // A spelled state or country; 0 or 0xFFFFFFFF for none.
    std::uint32_t region_kind;                                // MDB_MDR_REGION_STATE or MDB_MDR_REGION_COUNTRY.
    std::uint32_t region_first, region_last, region_current;  // Positions (from 1) in the region's city list.
};

// The nearest acceptable city. Options bit 0: the first stage may come from the index's city cache.
int MDB_mdr_splfnd_nrst_city(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_city_sws_type* state,
                             std::uint32_t options);
// The next acceptable city after the current one's namesakes, or the previous one; never wrapping.
int MDB_mdr_splfnd_nxt_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* state, std::uint8_t unused);
int MDB_mdr_splfnd_prev_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* state, std::uint8_t unused);

// The positions (from 1) of a spelled country's (state's) cities in the country (state) cities: 0, also for a
// region of 0xFFFFFFFF (both 0xFFFFFFFF); 3 when it has none; 1 for bounds that descend; a read's status.
int mdb_mdr_get_cntry_city_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                 std::uint32_t* last);
int mdb_mdr_get_state_city_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                 std::uint32_t* last);

// Whether a city's primary record has streets.
bool city_has_streets(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* state);
