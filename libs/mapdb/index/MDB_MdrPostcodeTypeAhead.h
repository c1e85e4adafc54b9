// The postcode type-ahead of a search index: the nearest postcode, or postcode finder, to a typed text, then the
// next and previous ones (MDB_MdrTypeAhead.h); and the recognition of a typed postcode written without its space.
//
// Statuses: 0 found; 1 a bad argument or read; 2 an output that is too small; 3 nothing there; 4 cancelled.
#pragma once

#include <cstdint>

#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrTypeAhead.h"

// The caller-owned state of a postcode search. Flags: mode, last-of-run, and wrap when bits 3-5 are exactly 001.
struct MDB_mdr_pcode_sws_type {
    char* text;  // 151 bytes: the typed text on entry, the current postcode afterwards.
    std::uint8_t typed_length;
    std::uint16_t text_size;
    std::uint32_t flags;
    std::uint32_t position;
    std::uint32_t total;
    MDB_mdr_upcode_type postcode;
    std::uint32_t current;  // Record number.
    std::uint32_t const* map_filter;
    std::uint32_t map_count;
    std::uint32_t run_length;  // Records of the current postcode's text.
};

// The caller-owned state of a postcode-finder search. Only the mode of the flags is read.
struct MDB_mdr_pcode_fndr_sws_type {
    char* text;
    std::uint8_t typed_length;
    std::uint16_t text_size;
    std::uint32_t flags;
    std::uint32_t position;
    std::uint32_t total;
    std::uint32_t current;  // Record number.
    MDB_mdr_upcode_fndr_type finder;
    std::uint32_t const* maps;  // Not read.
    std::uint32_t map_count;
    std::uint32_t matches;
    std::uint32_t region;                                     // A spelled state or country; 0xFFFFFFFF for none.
    std::uint32_t region_kind;                                // 9 or 10.
    std::uint32_t region_first, region_last, region_current;  // Positions (from 1) in the region's finder list.
};

int MDB_mdr_splfnd_nrst_pcode(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_pcode_sws_type* state);
int MDB_mdr_splfnd_nxt_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* state);
int MDB_mdr_splfnd_prev_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* state);

int MDB_mdr_splfnd_nrst_pcode_fndr(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_pcode_fndr_sws_type* state);
int MDB_mdr_splfnd_nxt_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* state);
int MDB_mdr_splfnd_prev_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* state);

// The positions (from 1) of a spelled country's (state's) finders in the country (state) postcode finders: as
// mdb_mdr_get_cntry_city_range.
int mdb_mdr_get_cntry_pcode_fndr_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                       std::uint32_t* last);
int mdb_mdr_get_state_pcode_fndr_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                       std::uint32_t* last);

// Whether postcode finders can be searched in a region of kind 9 or 10, or in the index.
bool is_pcode_fnd_avail(MDB_mdr_work_area_type* wa, std::uint32_t kind, std::uint32_t region);

// A typed text of a country with postcode finders that is a postcode without its space (classes of letters and
// digits in the index's code page): the flag 1 and the text with the space before its inward code. 0, also when
// it is none (flag 0, empty text); 3 for a country without finders; 2 when the text does not fit the output.
int MDB_mdr_get_poss_pcode_str(MDB_mdr_work_area_type* wa, char const* text, std::uint32_t country, std::uint8_t* flag,
                               char* out, std::uint16_t size);
