// City type-ahead in a map's label file: the nearest city to a typed text, and the next or previous one, over the
// LBL city records, which are sorted by name. A search may be confined to one country or one state, and to cities
// that a point names.
//
// Flags of the search: bits 0-1 the mode (0 nearest, 1 just after the matching cities, 2 just before them, 3 only the
// matching cities); bit 2 lands on the last city of the run that shares the found city's first n collation elements;
// bits 3-5 wrap around when they hold exactly 8, and when all three are clear a search that runs out turns back once.
//
// Statuses: 0 found (the state's text, position, current and point hold the city); 2 no memory; 3 nothing there; or
// the status of a failed read.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Points.h"

struct MDB_city_sws_type {
    char* text = nullptr;    // in: the name buffer; the current city's name, in the map's code page
    std::uint8_t typed = 0;  // in: the collation elements of the typed text
    std::uint8_t unused = 0;
    std::uint16_t size = 0;      // in: of the name buffer
    std::uint32_t flags = 0;     // in
    std::uint32_t position = 0;  // the current city's record number after each successful call
    std::uint32_t total = 0;     // the number of city records
    std::uint8_t point_cities = 0;
    std::uint8_t unused2 = 0;
    std::uint16_t state_range = 0;       // 0xFFFF: one state is the filter; else the filter country's number of states
    MDB_upnt_type* point = nullptr;      // in: gets the naming point; its reference is all ones without one
    std::uint32_t current = 0;           // the record number last read
    std::uint32_t country = 0xFFFFFFFF;  // the filter country's record number, all ones for none
    std::uint32_t state = 0xFFFFFFFF;    // the filter state, or the filter country's first state
};

// The nearest city to the typed text under the state's flags; `count` gets the number of cities of the last run
// searched.
int MDB_splfnd_nrst_city(MDB_work_area_tag_type* wa, char const* typed, std::uint8_t pointCities, std::uint32_t country,
                         std::uint32_t state, MDB_city_sws_type* search, std::uint32_t* count);
// The next or previous city that the search accepts, from its current record, without wrap.
int MDB_splfnd_nxt_city(MDB_work_area_tag_type* wa, MDB_city_sws_type* search, std::uint8_t unused);
int MDB_splfnd_prev_city(MDB_work_area_tag_type* wa, MDB_city_sws_type* search, std::uint8_t unused);
// Makes city record `number` current and loads its name when the search accepts it (3 when it does not).
int mdb_get_city_with_idx(MDB_work_area_tag_type* wa, MDB_city_sws_type* search, std::uint8_t unused,
                          std::uint32_t number);
