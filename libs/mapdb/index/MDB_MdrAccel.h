// Accelerators and the lookups that the searches of a search index share.
//
// An accelerator table lists short name prefixes in order, each with the first record whose name starts with it, so
// that a search narrows a large section before it reads a record. Tables follow each other in the accelerators
// section, each behind a vs length; a table is an entry table or a table of region blocks, one block per spelled
// state or country, whose record numbers count from the region's first locality. Layout words (a table's flags, a
// block's accelerator flags): bit 0 entries, bits 1-2 record-number bytes − 1, bits 3-7 entry size − 2, bits 8-11
// prefix length − 1, bit 15 region blocks.
//
// Also: the run of states by name of a spelled state, the record of a map within a run of records ordered by map,
// and the countries by name of a spelled country or country zone.
#pragma once

#include <cstdint>
#include <vector>

#include "index/MDB_MdrRecords.h"

struct MDB_mdr_splfnd_tbl_type {
    std::uint32_t entries;  // File position of the entries (or of the region blocks).
    std::uint16_t flags;
    std::uint16_t second;
    std::uint32_t count;   // Of entries.
    std::uint32_t total;   // Records of the accelerated section, as the caller gives it.
    std::uint32_t length;  // Of the entries, in bytes.
};

struct MDB_mdr_splfnd_entry_type {
    std::uint32_t rnum;
    char prefix[17];
};

// A region's block in a table of region blocks.
struct mdb_mdr_accel_blk_info_type {
    std::uint16_t flags;   // Its layout word.
    std::uint32_t base;    // Its record numbers count from here.
    std::uint32_t offset;  // From the table's entries.
    std::uint32_t count;
    std::uint32_t size;
    std::uint32_t last;  // Record.
};

// The prefix length of a table's (or block's) entries, from its layout word.
inline std::uint32_t mdb_mdr_splfnd_prefix_len(std::uint16_t layout) {
    return ((layout >> 8) & 0xF) + 1u;
}

// Table t (from 1): 0; 1 when the section is empty, the table lies beyond it, its length descends below its words or
// an entry table has no entries; a read's status.
int mdb_mdr_get_splfnd_tbl(MDB_mdr_work_area_type* wa, std::uint32_t t, std::uint32_t total,
                           MDB_mdr_splfnd_tbl_type* table);
// Entry k (from 1): 0; 1 for k out of range or a failed read.
int mdb_mdr_get_splfnd_entry(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table,
                             MDB_mdr_splfnd_entry_type* entry, std::uint32_t k);

// The first record and the record count for a typed text (`length` collation elements, compared over at most the
// table's prefix length): the records up to the next entry's, or with `countEntries` the number of entries that
// match. A text that matches nothing gives the record of the entry where it would stand and count 0. `entry` (may be
// null) gets the entry's 0-based index.
int mdb_mdr_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, std::uint32_t* first,
                       std::uint32_t* count, std::uint32_t* entry, char const* text, std::uint32_t length,
                       bool countEntries);
// The same within the entries of one region: kind 9 a spelled state, 10 a spelled country. A region with its own
// block rewrites the caller's table for that block.
int mdb_mdr_csc_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type* table, std::uint32_t* first,
                           std::uint32_t* count, std::uint32_t* entry, char const* text, std::uint32_t length,
                           std::uint32_t region, std::uint8_t kind, bool countEntries);
struct mdb_mdr_acc_ctx_type {
    MDB_mdr_work_area_type* wa;
    char const* text;
    std::uint32_t length;  // Collation elements compared.
    int status;
    MDB_mdr_splfnd_tbl_type const* table;
};
int acc_bscf(void* context, std::uint32_t index);
// The entries (from 1, inclusive) of a region in a shared entry table of `count` entries.
int mdb_mdr_get_csc_acc_tbl_range(MDB_mdr_work_area_type* wa, std::uint32_t count, std::uint32_t region,
                                  std::uint8_t kind, std::uint32_t* first, std::uint32_t* last);
// The block of a spelled state or country in a table of region blocks whose entries are `length` bytes. 1 for a
// region out of range, an empty block, a size that is no whole number of entries or bounds that descend.
int mdb_mdr_get_state_lloc_accel_block_info(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t length,
                                            mdb_mdr_accel_blk_info_type* block);
int mdb_mdr_get_cntry_lloc_accel_block_info(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t length,
                                            mdb_mdr_accel_blk_info_type* block);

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
