// Street localities of a search index: the four sequences of street records that street searches walk, the records
// of one city, state or country among them, runs of equal names, the street locality index and per-city blocks.
//
// Locality kinds: 0 the streets, 1 the street city localities, 2 the state localities, 3 the country localities.
// A locality record stands for a street: itself, or through the record number it holds.
#pragma once

#include <cstdint>

#include "index/MDB_MdrRecords.h"

enum : std::uint8_t { MDB_LLOC_STREETS, MDB_LLOC_CITIES, MDB_LLOC_STATES, MDB_LLOC_COUNTRIES };

// The block of a city's streets in the city localities: entry k plus the base is the state (or country) locality
// of the city's k-th street.
struct MDB_mdr_city_lloc_blk_info_type {
    std::uint32_t block_start;  // Bytes into the city localities section.
    std::uint32_t spelled_rnum;
    std::uint32_t block_size;  // Bytes.
    std::uint8_t width;        // Bits of an entry.
    std::uint32_t entry_count;
    std::uint32_t base;
};

// The street that record n (from 1) of the kind stands for; with `useBlock` and block info, entry n − 1 of the
// city's block. 0; 1 for a kind outside 0 to 3, a number or entry out of range, a form the kind cannot read.
int mdb_mdr_get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n, std::uint8_t kind,
                         bool useBlock, MDB_mdr_city_lloc_blk_info_type const* block);

// The block of city n: 0; 1 when the index has no per-city blocks, n is out of range, the city has no spelled
// region or the block's bounds descend.
int mdb_mdr_get_city_lloc_blk_info(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_city_lloc_blk_info_type* out);

// The 0-based inclusive range of the kind's section that belongs to a city (kind 1), spelled state (2) or spelled
// country (3); any other kind gives the whole streets section. 0; 3 for an empty range; a read's status.
int mdb_mdr_get_csc_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t kind, std::int32_t* first,
                               std::int32_t* last);
int set_city_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::int32_t* first, std::int32_t* last);
int set_state_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::int32_t* first, std::int32_t* last);
int set_cntry_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::int32_t* first, std::int32_t* last);

// The run of records of equal name around record n of the kind, by the name-start bits: its first record (0-based)
// and its length. 1 when the section's records carry no such bits (first n − 1, count 0), for a kind outside 0 to 3,
// or when a read fails, also record 0 before an unmarked first record.
int mdb_mdr_find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t kind,
                                     std::uint32_t* first, std::uint32_t* count);
int find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first, std::uint32_t* count);
int mdb_mdr_find_exact_city_lloc_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                          std::uint32_t* count);
int mdb_mdr_find_exact_state_lloc_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                           std::uint32_t* count);
int mdb_mdr_find_exact_cntry_lloc_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                           std::uint32_t* count);

// The accelerator table of a kind, 0 for none.
std::uint8_t mdb_mdr_get_lloc_acc_tbl_num(MDB_mdr_work_area_type const* wa, std::uint8_t kind);

// Record i (0-based) of the street locality index: its first street and the next group's. 1 with both 0 for i out
// of range, a prefix longer than the record or a number wider than 4 bytes.
int mdb_mdr_get_lloc_ndx_lloc_ids(MDB_mdr_work_area_type* wa, std::uint32_t i, std::uint32_t* first,
                                  std::uint32_t* next);

// The compares of a binary search over the street locality index: the key against record i's prefix over the key's
// own length in collation elements, or over a given length into the caller's buffer of at least 151 bytes.
struct mdb_mdr_lloc_ndx_ctx_type {
    MDB_mdr_work_area_type* wa;
    char const* key;
    int status;
};
struct mdb_mdr_lloc_ndx_len_ctx_type {
    MDB_mdr_work_area_type* wa;
    char const* key;
    std::uint32_t length;
    char* buffer;
    int status;
};
int lloc_ndx_bscf(void* context, std::uint32_t i);
int lloc_ndx_len_bscf(void* context, std::uint32_t i);
