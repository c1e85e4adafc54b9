// Street matching of a search index: the street records of every map of the family that match one chosen street,
// by body (the name without its separable prefix) and then by whole name, collected into a match list; and the
// exact matches of a postcode.
#pragma once

#include <cstdint>

#include "bits/MDB_RegionFilter.h"
#include "index/MDB_MdrLocalities.h"

// An entry of a street match list.
struct MDB_mdr_strt_mtch_type {
    std::uint32_t map_rnum;
    std::uint32_t lbl_offset;  // In the map's label file: the low 22 bits of the record's.
    std::uint8_t exact;        // From the exact run of a list built with the prefix rule.
    std::uint8_t whole_name;   // The name has a separable prefix: compare whole names in the map.
    std::uint8_t prefixed;     // The same; never counted as a duplicate.
};

// The body run and, inside it, the exact run of street n (from 1) of the locality kind, or of the given texts when
// n is 0xFFFFFFFF: 0-based indexes into the kind's section. `noPrefix`: the body is the name without its prefix.
int mdb_mdr_find_street_matches(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t kind, std::uint32_t locality,
                                std::uint32_t* bodyFirst, std::uint32_t* bodyCount, std::uint32_t* exactFirst,
                                std::uint32_t* exactCount, bool noPrefix, char const* body, char const* full);

// The match list of street n: 0; 2 when the list filled up (with what fits); 1 for a locality that cannot be set
// up; a read's status. With the prefix rule, prefixed records are left out and the exact run is marked; without
// it they enter directly. With a variant alphabet, every variant of the name that a street of the locality carries
// (each found by the street type-ahead) adds its matches in a cycle of its own; at most 1,024 variants are tried.
// A locality of kind 0, or of id 0 or all ones, filters nothing.
int MDB_mdr_get_street_mtch_list(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_strt_mtch_type* entries,
                                 std::uint32_t* count, std::uint32_t capacity, std::uint32_t const* maps,
                                 std::uint32_t mapCount, bool exactOnly, MDB_csc_type const* locality, bool prefixRule,
                                 char const* variants = nullptr);

// The capacity a match list of street n needs.
int MDB_mdr_get_max_street_mtch_cnt(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t unused,
                                    MDB_csc_type const* locality, bool plain, std::uint32_t* count);

// The postcodes equal to postcode n: the first (from 1) and their count.
int mdb_mdr_find_exact_pcode_matches(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                     std::uint32_t* count);

// The compares of the binary searches over a kind's section, by body and by whole name.
struct mdb_mdr_street_ctx_type {
    MDB_mdr_work_area_type* wa;
    char const* key;
    std::uint32_t key_lbl;     // The key's index label, 0xFFFFFFFF for none.
    std::uint32_t key_prefix;  // The key's prefix length.
    std::uint32_t own;         // The key's own index, 0xFFFFFFFF for none.
    std::uint32_t matched;
    std::uint32_t length;  // Collation elements compared.
    int status;
    std::uint8_t kind;
    bool use_block;
    MDB_mdr_city_lloc_blk_info_type block;
};
int mdb_mdr_street_body_bscf(void* context, std::uint32_t i);
int mdb_mdr_exact_street_name_bscf(void* context, std::uint32_t i);
int exact_street_name_bscf(void* context, std::uint32_t i);
