// House-number address and intersection searches across the maps of a family: the one-map search run in every map
// that holds the chosen street (or both streets), with the locality filter and the postcode translated into each
// map's own ids, and the results merged into one list by their sort key.
#pragma once

#include <cstdint>

#include "address/MDB_AddressSearch.h"
#include "address/MDB_Intersections.h"
#include "bits/MDB_RegionFilter.h"
#include "index/MDB_MdrStreetMatch.h"
#include "index/MDB_MdrWorkArea.h"

// One result: the map that gave it and its one-map result. An empty slot has map record number 0, `ainfo.num` −1 and
// `ainfo.key` 0x3FFFFFFF.
struct MDB_mdr_ainfo_type {
    std::uint32_t first = 0;
    std::uint32_t map_rnum = 0;
    MDB_ainfo_type ainfo{};
    std::uint32_t last = 0;
};

// Searches `text` in the map of every match entry, in list order, into `results` (emptied first), best first; a
// result whose key equals listed ones goes before them. `locality` (null or id all ones: none) is a city record, a
// spelled state or a spelled country of the index; a map without it, or without `pcode` (a postcode record, −1 none),
// is skipped. The buffers and `whole`, `extra` and `extraLength` go to each one-map search; an entry with its
// whole-name flag searches whole names. The progress hook is asked after each map. 0; 2 without memory; 4 when the
// hook says stop (the results merged so far stay); the status of a failing lookup, map load or one-map search.
int MDB_mdr_adr_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* entries, std::uint32_t entryCount,
                     char const* text, MDB_csc_type const* locality, std::int32_t pcode, MDB_mdr_ainfo_type* results,
                     std::uint16_t capacity, MDB_uline_type* line, std::uint16_t lineCapacity, MDB_ainfo_type* oneMap,
                     std::uint16_t oneMapCapacity, std::uint8_t whole, std::uint32_t* extra, std::uint32_t extraLength);

// Merges one map's results (ended by a negative number, at most `count`) into `results`: copied in order into an
// empty list, otherwise each inserted before the first slot at or after the previous insertion whose key is not
// smaller, the last slot dropping out; a result that finds no slot ends the merge.
void mdb_mdr_merge_ainfo(MDB_mdr_ainfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_ainfo_type const* oneMap, std::uint16_t count);

// Searches `text` along the streets at the road nearest to postcode finder `finder` (a record of the index): the
// names of the nearest road link (at most 24, through its continuation links) are each matched exactly among the
// index's streets of the finder's region, each list searched as MDB_mdr_adr_srch does (whole names) with the region
// and the finder's postcode as filters into `street`, and those results merged into `results` by key, a result whose
// key equals listed ones going before them. Both lists are emptied first. The progress hook is asked after each map
// and after each name that has matches. 0; 3 when the finder gives no street or no postcode; 1 when its postcode has
// no record in the index; 2 without memory; 4 when the hook says stop (the results merged so far stay); the status
// of a failing read, map load or search.
int MDB_mdr_pcode_fndr_adr_srch(MDB_mdr_work_area_type* wa, char const* text, std::uint32_t finder,
                                MDB_mdr_ainfo_type* results, std::uint16_t capacity, MDB_mdr_ainfo_type* street,
                                std::uint16_t streetCapacity, MDB_uline_type* line, std::uint16_t lineCapacity,
                                MDB_ainfo_type* oneMap, std::uint16_t oneMapCapacity);

// One intersection: the map that gave it and its one-map result. An empty slot is all zeros but its key, 0xFF.
struct MDB_mdr_iinfo_type {
    std::uint32_t first = 0;
    std::uint32_t map_rnum = 0;
    MDB_iinfo_type iinfo{.key = 0xFF};
    std::uint32_t last = 0;
};

// Whether the two results name one intersection: one position, and one pair of street labels in either order.
bool do_iinfos_match(MDB_iinfo_type const& a, MDB_iinfo_type const& b);

// Searches where the streets of the two match lists meet, for every pair of entries in one map, into `results`
// (emptied first), best key first; a result whose key equals listed ones goes after them, and a repeat of a listed
// intersection ends the merge of its map's results. The filters are those of `MDB_mdr_adr_srch`. With a city filter,
// a map that holds several records of the city and gives nothing for the first is searched again for each further
// one until one gives a result. The buffers go to each one-map search. The progress hook is asked after each pair of
// one map. 0; 2 without memory; 4 when the hook says stop; the status of a failing lookup, map load or one-map
// search, which ends the search after the pairs of its first-list entry.
int MDB_mdr_intrsctn_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* first, std::uint32_t firstCount,
                          MDB_mdr_strt_mtch_type const* second, std::uint32_t secondCount, MDB_csc_type const* locality,
                          std::int32_t pcode, MDB_uline_type* lineA, MDB_uline_type* lineB, std::uint16_t lineCapacity,
                          MDB_mdr_iinfo_type* results, std::uint16_t capacity, MDB_iinfo_type* oneMap,
                          std::uint16_t oneMapCapacity, std::uint8_t* work, std::uint32_t workLength);

// Merges one map's results into `results`: copied as they are (empty ones too, at most `count`) into an empty list,
// otherwise each put before the first slot at or after the previous insertion whose key is greater.
void mdb_mdr_merge_iinfo(MDB_mdr_iinfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_iinfo_type const* oneMap, std::uint16_t count);
