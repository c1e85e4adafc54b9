// The work area of one open search index with its collation table. It follows the rules of MDB_WorkArea.h.
//
// A search index is one file of sections of packed records. Its header names each section by a descriptor; the
// work area keeps what the readers need of each: offset, size, record size, flags and the record count. Record n
// (from 1) of a byte-packed section lies at offset + (n − 1) × record size; of a bit-packed section at bit
// (n − 1) × record size from the offset. Everything an open index needs lives here or in its callers' records, so
// two indexes may be searched on two threads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bits/MDB_Huffman.h"
#include "core/MDB_WorkArea.h"

// A section of packed records. Bit-packed sections give size and record size in bits.
struct MDB_mdr_tbl_type {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint16_t record_size;
    std::uint32_t flags;
    std::uint32_t count;  // size ÷ record size; 0 for a record size of 0.
};

// A section whose descriptor gives offset, size and a third word.
struct MDB_mdr_area_type {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t word;
};

// A section whose record size is a 32-bit word.
struct MDB_mdr_wide_tbl_type {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t record_size;
    std::uint32_t flags;
    std::uint32_t count;
};

// The sections of the index with the ordinary descriptor, in header order.
enum MDB_mdr_tbl_index : std::uint8_t {
    MDB_MDR_MAPS,
    MDB_MDR_CITIES,
    MDB_MDR_POSTCODES,
    MDB_MDR_STREETS,
    MDB_MDR_STREET_INDEX,  // Name prefixes to street ranges.
    MDB_MDR_FEAT_HEADERS,
    MDB_MDR_FEATURES,
    MDB_MDR_FEAT_INDEX,
    MDB_MDR_STATES,
    MDB_MDR_COUNTRIES,
    MDB_MDR_HUFFMAN,  // The labels' Huffman table.
    MDB_MDR_FEAT_SUBCLASSES,
    MDB_MDR_FEAT_LISTS,
    MDB_MDR_CITY_LLOCS,  // Street city localities.
    MDB_MDR_STATE_LLOCS,
    MDB_MDR_CNTRY_LLOCS,
    MDB_MDR_STATES_BY_NAME,
    MDB_MDR_CNTRIES_BY_NAME,
    MDB_MDR_CNTRY_CITIES,
    MDB_MDR_CNTRY_STATES,
    MDB_MDR_STATE_CITIES,
    MDB_MDR_SPELLED_STATES,
    MDB_MDR_SPELLED_CNTRIES,
    MDB_MDR_FEAT_EXTRAS,
    MDB_MDR_PCODE_FNDRS,  // Bit-packed, as the three after it.
    MDB_MDR_PCODE_FNDR_PLACES,
    MDB_MDR_STATE_PCODE_FNDRS,
    MDB_MDR_CNTRY_PCODE_FNDRS,
    MDB_MDR_TABLES
};

// The sections whose record size is a 32-bit word.
enum MDB_mdr_wide_tbl_index : std::uint8_t {
    MDB_MDR_PHONES,  // Sizes in bits.
    MDB_MDR_PHONES_2,
    MDB_MDR_JAPAN,
    MDB_MDR_ADDR_FORMATS,
    MDB_MDR_CNTRY_ZONES,
    MDB_MDR_WIDE_TABLES
};

// A street-token section: the ordinary descriptor and two further words.
struct MDB_mdr_token_tbl_type {
    MDB_mdr_tbl_type table;
    std::uint32_t first_word;
    std::uint32_t second_word;
};

// A level of the land survey: here the second word is the level's record count; the record size is in bits.
struct MDB_mdr_pls_tbl_type {
    std::uint32_t offset;
    std::uint32_t count;
    std::uint16_t record_size;
    std::uint32_t flags;
};

enum MDB_mdr_pls_level : std::uint8_t {
    MDB_PLS_STATES,
    MDB_PLS_TOWNSHIPS,
    MDB_PLS_RANGES,
    MDB_PLS_SECTIONS,
    MDB_PLS_OBJECTS,
    MDB_PLS_LEVELS
};

// The first-stage result of a type-ahead search by name, kept for one typed prefix.
struct MDB_mdr_name_cache_type {
    std::uint8_t valid;
    std::array<char, 151> prefix;
    std::uint32_t length;  // Of the prefix, in collation elements.
    std::uint32_t first;
    std::uint32_t count;
};

// The first-stage result of a feature type-ahead in one subclass or group.
struct MDB_mdr_list_cache_type {
    std::uint8_t valid;
    std::uint16_t key;  // The subclass, or the group.
    std::uint32_t name_first;
    std::uint32_t name_last;
    std::uint32_t first;
    std::uint32_t count;
};

struct MDB_mdr_wa_type {
    fil::FilePtr_t file;
    std::uint16_t code_page = 0;  // The index header's; a reset keeps it.
    struct values_type {
        std::uint16_t sort_id;
        std::uint16_t second_sort_id;  // With bit 15 as stored.
        std::array<MDB_flist_info_type, 5> flists;
        std::array<MDB_mdr_tbl_type, MDB_MDR_TABLES> tables;
        MDB_mdr_area_type feat_groups;
        std::uint32_t labels_offset;
        std::uint32_t labels_size;
        std::uint8_t label_coding;  // 0 plain, 1 Huffman-coded.
        MDB_mdr_area_type accelerators;
        MDB_mdr_token_tbl_type prefixes;
        MDB_mdr_token_tbl_type suffixes;
        std::array<MDB_mdr_wide_tbl_type, MDB_MDR_WIDE_TABLES> wide_tables;
        std::uint32_t word616;
        std::uint32_t delims_offset;         // 0: no delimiter string.
        std::uint32_t cntry_lloc_range_end;  // The last record of the second-range country localities.
        std::array<MDB_mdr_pls_tbl_type, MDB_PLS_LEVELS> survey;
        std::uint8_t map_width;    // Bytes of a map record number.
        std::uint8_t lbl_width;    // Bytes of an index label reference: 3 or 4.
        std::uint16_t feat_width;  // Bytes of a feature reference with its mark.
    } values{};
};

// The map that the index has loaded for one search step. It owns that map's work area; a copy of the slot is empty,
// so that no two index work areas release one map.
class MDB_mdr_map_slot_type {
public:
    MDB_mdr_map_slot_type() = default;
    MDB_mdr_map_slot_type(MDB_mdr_map_slot_type const&) {}
    MDB_mdr_map_slot_type& operator=(MDB_mdr_map_slot_type const& other) {
        if (this != &other) mMap.reset();
        return *this;
    }

    MDB_work_area_tag_type* get() const { return mMap.get(); }
    MDB_work_area_tag_type& emplace();  // A fresh map work area in place of the one held.
    void reset();                       // Closes the map first.

private:
    struct Closer_t {
        void operator()(MDB_work_area_tag_type* map) const;
    };
    std::unique_ptr<MDB_work_area_tag_type, Closer_t> mMap;
};

struct MDB_mdr_work_area_type {
    MDB_user_hndl_type user_hndl;
    MDB_mdr_wa_type mdr;
    MDB_srt_wa_type srt;
    std::vector<std::uint8_t> huffman_buffer;  // The labels' Huffman table as stored, once loaded.
    MDB_huffman_tbl_type huffman;              // The same, parsed.
    MDB_mdr_map_slot_type current_map;
    struct values_type {
        char mdr_name[11];
        char sort_name[11];
        MDB_progress_callback progress;
        void* progress_context;
        // The first stages of the type-ahead searches: by city name, by feature name, in a subclass, in a group.
        MDB_mdr_name_cache_type city_cache;
        MDB_mdr_name_cache_type feat_cache;
        MDB_mdr_list_cache_type subclass_cache;
        MDB_mdr_list_cache_type group_cache;
    } values{};
};

// Resets everything but the file-access handle, the files and the index's code page; releases the loaded map.
void MDB_init_mdr_work_area(MDB_mdr_work_area_type* wa);
