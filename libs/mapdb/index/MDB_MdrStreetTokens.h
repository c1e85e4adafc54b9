// The prefix and suffix tokens of a chosen street body: the distinct prefixes (or suffixes) that the records sharing
// the body carry within a locality and a set of maps, each represented by the first record that carries it, in
// index order; and the steps through them.
//
// The extra field of a street or locality record holds the body-start flag in bit 0, then the prefix index and the
// suffix index.
#pragma once

#include <cstdint>
#include <vector>

#include "index/MDB_MdrLocalities.h"

inline constexpr std::uint32_t MDB_MDR_TOKEN_WRAP = 0x8;
inline constexpr std::uint32_t MDB_MDR_TOKEN_SAME_OTHER = 0x10000000;  // Only records with the start's other index.

// The caller-owned state of a token search.
struct MDB_mdr_prefix_suffix_sws_type {
    char* text;  // The current token.
    std::uint16_t text_size;
    std::uint32_t flags;
    std::uint32_t locality;  // 0 or 0xFFFFFFFF: none.
    std::uint32_t map_count;
    std::uint32_t const* map_filter;
    std::uint32_t current;              // Record number.
    std::uint32_t run_first, run_last;  // Record numbers of the records of the body.
    std::uint32_t locality_kind;        // Label kind: 1 city, 9 spelled state, 10 spelled country.
    std::uint8_t kind;                  // MDB_LLOC_STREETS … MDB_LLOC_COUNTRIES.
    std::vector<std::uint32_t> tokens;  // Record numbers, one per token, in index order.
    std::uint32_t token_count;
    std::uint8_t use_block;
    MDB_mdr_city_lloc_blk_info_type block;
};

// The first token of record n of the state's locality kind: 0; 1 for a bad argument, a missing extra field or no
// token; 3 for an empty range; a read's status.
int MDB_mdr_splfnd_first_prefix(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_prefix_suffix_sws_type* state);
int MDB_mdr_splfnd_first_suffix(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_prefix_suffix_sws_type* state);
// The next or previous token: 0; 3 at the list's end without wrap; 1 when the current record is not listed.
int MDB_mdr_splfnd_nxt_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state);
int MDB_mdr_splfnd_prev_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state);
int MDB_mdr_splfnd_nxt_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state);
int MDB_mdr_splfnd_prev_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state);
int MDB_mdr_splfnd_nxt_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state, bool prefix);
int MDB_mdr_splfnd_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* state, bool prefix);
