// Lookups that the searches of a search index share: the run of states by name of a spelled state, the record of a
// map within a run of records ordered by map, and the countries by name of a spelled country or country zone.
#pragma once

#include <cstdint>
#include <vector>

#include "MDB_MdrRecords.h"

// The states by name of spelled state s: its first, and their count. 1 for a count of 0 or s out of range.
int mdb_mdr_get_state_spell_range(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t* first,
                                  std::uint32_t* count);

// The record of map `map` among records first … first + count − 1 of a kind: 1 cities, 3 postcodes, 9 states by
// name, 10 countries by name. Not found: id 0xFFFFFFFF, run 0, status 0. Cities give the run of that map, within the
// range: its first record's map-local index and number, the index flag of the record found, and the run's length.
// Others give the record's map-local id and a run of 1. `rnum` and `run` may be null.
int mdb_mdr_get_zmap_id_for_map(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t first, std::uint32_t count,
                                std::uint32_t* id, std::uint8_t kind, std::uint8_t* indexFlag, std::uint32_t* rnum,
                                std::uint32_t* run);

// The countries by name of spelled country s: its own run, or for a zone the runs of its members ordered by map
// record number. 0; 1 for an empty run or a run larger than its section; 3 for a zone without members.
int mdb_mdr_get_cntry_alpha_range(MDB_mdr_work_area_type* wa, std::uint32_t s,
                                  std::vector<MDB_mdr_ucntry_alpha_type>* countries);

// The indexes of the entries of map `map` in countries ordered by map record number: 0; 3 when none.
int mdb_mdr_get_zmap_cntry_ids_for_maps(MDB_mdr_work_area_type* wa, std::uint32_t map,
                                        MDB_mdr_ucntry_alpha_type const* countries, std::uint32_t count,
                                        std::uint32_t* first, std::uint32_t* last);

bool cntry_alpha_qsort_compare(MDB_mdr_ucntry_alpha_type const& a, MDB_mdr_ucntry_alpha_type const& b);
