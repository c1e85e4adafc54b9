// The names of a search index: labels from its own labels section, or from the label file of the map that holds
// the object, which the index loads for the length of one read; the street-name forms; the delimiter string; the
// labels of a city, state or country reference; map record numbers and map ids.
//
// Label options are those of MDB_Labels.h; here also: 0x2 with the body form drops the name's prefix, 0x20000 cuts
// the name at its prefix separator, 0x800000 keeps index labels in the index's code page.
#pragma once

#include <cstdint>

#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrWorkArea.h"

// The kinds of record that MDB_mdr_get_lbl reads.
enum : std::uint8_t {
    MDB_MDR_LBL_FEATURE = 0,  // a u32 feature record number
    MDB_MDR_LBL_CITY = 1,     // MDB_mdr_ucity_type
    MDB_MDR_LBL_STREET = 2,   // MDB_mdr_ustreet_type, the whole name
    MDB_MDR_LBL_POSTCODE = 3,
    MDB_MDR_LBL_COUNTRY = 4,
    MDB_MDR_LBL_STATE = 5,
    MDB_MDR_LBL_INDEX = 6,  // a u32 index label reference
    MDB_MDR_LBL_MAP = 7,    // MDB_mdr_zmap_lbl_info_type
    MDB_MDR_LBL_BODY = 8,   // MDB_mdr_ustreet_type, the body
    MDB_MDR_LBL_SPELLED_STATE = 9,
    MDB_MDR_LBL_SPELLED_CNTRY = 10,
    MDB_MDR_LBL_PCODE_FNDR = 16,
};

// A label of a map of the index: its map record number and its label id (the low 22 bits are used).
struct MDB_mdr_zmap_lbl_info_type {
    std::uint32_t map_rnum;
    std::uint32_t lbl_id;
};

// Where a label of a city reference comes from.
enum class MDB_mdr_lbl_src_type : std::uint8_t { none, index, map };

struct MDB_mdr_csc_lbl_src_type {
    MDB_mdr_lbl_src_type city, state, country;
};

// Reads the label of a record of the kind into the buffer. 0; 1 for an unknown kind or an unreadable label; 2 for a
// length of 0; 3 for an absent index label; otherwise the failing step's status. A map read releases the map.
int MDB_mdr_get_lbl(MDB_mdr_work_area_type* wa, void const* record, std::uint8_t kind, char* buffer,
                    std::uint16_t length, std::uint32_t options);
int get_mdr_lbl(MDB_mdr_work_area_type* wa, std::uint32_t reference, char* buffer, std::uint16_t length,
                std::uint32_t options);
int get_zmap_lbl(MDB_mdr_work_area_type* wa, MDB_mdr_zmap_lbl_info_type const* label, char* buffer,
                 std::uint16_t length, std::uint32_t options);
int get_street_lbl(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type const* street, char* buffer, std::uint16_t length,
                   std::uint32_t options, bool body);
// 0; 2 when the buffer fills first (it is still terminated); 3 when the index has none; 1 when a read fails.
int MDB_mdr_get_delims(MDB_mdr_work_area_type* wa, char* buffer, std::uint16_t length);

// The city, state and country labels of a city reference of map `map`: index label references or map label ids,
// as `sources` (which may be null) says of each. `direct`: the reference is an index city record number.
int MDB_mdr_get_city_st_cntry(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t city,
                              std::uint32_t* cityLabel, std::uint32_t* stateLabel, std::uint32_t* countryLabel,
                              bool direct, MDB_mdr_csc_lbl_src_type* sources = nullptr);
// The label of a map-local country (state and its country): an index label reference when the index has labels and
// countries (states), else the map's label id. 3 when the index has no such record.
int cntry2lbl_id(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t country, std::uint32_t* label,
                 MDB_mdr_lbl_src_type* source = nullptr);
int state2lbl_id(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t state, std::uint32_t* stateLabel,
                 std::uint32_t* countryLabel, MDB_mdr_lbl_src_type* stateSource = nullptr,
                 MDB_mdr_lbl_src_type* countrySource = nullptr);
// Reads a label of either source into the buffer.
int MDB_mdr_get_lbl_by_src(MDB_mdr_work_area_type* wa, MDB_mdr_lbl_src_type source, std::uint32_t map,
                           std::uint32_t label, char* buffer, std::uint16_t length, std::uint32_t options);

// The compares of the country and state searches (records 1 … count, the search's index + 1): map record number
// first, then the map-local id; a match keeps the record's index label and, of a state, its country.
struct mdb_mdr_region_ctx_type {
    MDB_mdr_work_area_type* wa;
    std::uint32_t map, id;
    std::uint32_t label, country;
    int status;
};
int cntry_bscf(void* context, std::uint32_t index);
int state_bscf(void* context, std::uint32_t index);

// The compare of the map-id search: the id at the start of map record index + 1.
struct mdb_mdr_map_id_ctx_type {
    MDB_mdr_work_area_type* wa;
    std::uint32_t id;
    int status;
};
int map_id_bscf(void* context, std::uint32_t index);

// 0; 3 with 0xFFFFFFFF when no map record holds the id; a failed read's status.
int MDB_mdr_map_id_to_rnum(MDB_mdr_work_area_type* wa, std::uint32_t id, std::uint32_t* rnum);
// 0; 1 for a number of 0 or above the maps' count, or a failed read. The id starts at 0.
int MDB_mdr_map_rnum_to_id(MDB_mdr_work_area_type* wa, std::uint32_t rnum, std::uint32_t* id);

// Loads the map of a map record number into the index's current-map slot through the handle's open-map callback,
// giving it the index's collation file when it has none. 0; the number's status; 1 when the map cannot be opened;
// the collation table's status. Any failure leaves the slot empty. The flag is not used.
int MDB_mdr_load_usr_data(MDB_mdr_work_area_type* wa, std::uint32_t rnum, std::uint8_t unused);
// Closes and frees the loaded map, if any: 0.
int MDB_mdr_rel_usr_data(MDB_mdr_work_area_type* wa, std::uint32_t unused);
