// The records of a search index: regions and postcodes, features, streets and their localities, and cities.
//
// Every getter clears its output, reads record n (from 1) of its section and unpacks it. Unless a comment says
// otherwise it answers 0, or 1 when n is 0 or above the section's count, a field is wider than 4 bytes, or a read
// fails; fields read before a failure keep their values. Label references that are not read are 0xFFFFFFFF where
// the record says so.
#pragma once

#include <cstdint>

#include "index/MDB_MdrWorkArea.h"

inline constexpr std::uint32_t MDB_MDR_NO_LABEL = 0xFFFFFFFF;

struct MDB_mdr_ucountry_type {
    std::uint32_t map_rnum;
    std::uint32_t cntry_id;  // Map-local.
    std::uint32_t lbl;       // An index label reference.
};

struct MDB_mdr_ucntry_alpha_type {
    std::uint32_t map_rnum;
    std::uint16_t cntry_id;
    std::uint32_t lbl_id;  // A map label.
};

struct MDB_mdr_ustate_type {
    std::uint32_t map_rnum;
    std::uint16_t state_id;
    std::uint16_t cntry_id;
    std::uint32_t lbl;
};

struct MDB_mdr_ustate_alpha_type {
    std::uint32_t map_rnum;
    std::uint16_t state_id;
    std::uint16_t cntry_id;
    std::uint32_t lbl_id;
};

// One spelling of a country. A spelling that is not its country's name holder names the holder's record in
// `sec_first_cntry_lloc` and has no first country locality.
struct MDB_mdr_ucntry_alpha_spl_type {
    std::uint32_t sec_first_cntry_lloc;
    std::uint32_t accel_start;
    std::uint32_t first_cntry_alpha;
    std::uint32_t first_cntry_city;
    std::uint32_t first_cntry_lloc;
    std::uint32_t first_pcode_fndr;
    std::uint32_t first_cntry_state;
    std::uint32_t lbl;
    std::uint32_t second_first_cntry_lloc;  // Of the second range of country localities.
    std::uint16_t accel_flags;
    std::uint16_t language;
    std::uint8_t name_holder;
    std::uint8_t default_name;
};

struct MDB_mdr_ustate_alpha_spl_type {
    std::uint32_t addr_frmt;
    std::uint32_t first_state_alpha;
    std::uint32_t lbl;
    std::uint32_t first_state_lloc;
    std::uint32_t first_state_city;
    std::uint32_t first_pcode_fndr;
    std::uint32_t accel_start;
    std::uint32_t sec_first_state_lloc;
    std::uint16_t accel_flags;
    std::uint16_t language;
    std::uint8_t name_holder;
    std::uint8_t default_name;
};

struct MDB_mdr_upcode_type {
    std::uint32_t map_rnum;
    std::uint32_t pcode_id;
    std::uint32_t lbl;  // 0xFFFFFFFF when absent.
};

struct MDB_mdr_upcode_fndr_type {
    std::uint32_t map_rnum;
    std::uint32_t fndr_ndx;  // Map-local.
    std::uint16_t code;
    std::uint32_t lbl;     // 0xFFFFFFFF when absent.
    std::uint32_t region;  // A spelled country or a spelled state.
    std::uint32_t extra;
};

struct MDB_mdr_cntry_zone_type {
    std::uint32_t spelled_cntry;
    std::uint32_t zone;
};

struct MDB_mdr_addr_frmt_info_type {
    std::uint32_t first;
    std::uint32_t second;
};

int MDB_mdr_get_country(MDB_mdr_work_area_type* wa, MDB_mdr_ucountry_type* out, std::uint32_t n);
int MDB_mdr_get_cntry_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_type* out, std::uint32_t n);
int MDB_mdr_get_cntry_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_spl_type* out, std::uint32_t n);
int MDB_mdr_get_state(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_type* out, std::uint32_t n);
int MDB_mdr_get_state_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_type* out, std::uint32_t n);
int MDB_mdr_get_state_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_spl_type* out, std::uint32_t n);
// Record n of the region lists: a city, a spelled state, a city; then the two postcode-finder lists.
int MDB_mdr_get_cntry_city_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out);
int MDB_mdr_get_cntry_state_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out);
int MDB_mdr_get_state_city_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out);
int MDB_mdr_get_cntry_pcode_fndr_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out);
int MDB_mdr_get_state_pcode_fndr_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out);
// 3 (not 1) for n out of range.
int MDB_mdr_get_cntry_zone(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_cntry_zone_type* out);
int MDB_mdr_get_addr_frmt_info(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_addr_frmt_info_type* out);
int MDB_mdr_get_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_type* out, std::uint32_t n);
// Also 1 when there are no places or the place index is not below their count.
int MDB_mdr_get_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_fndr_type* out, std::uint32_t n);

// A point of interest of one map.
struct MDB_mdr_ufeat_type {
    std::uint32_t map_rnum;
    std::uint32_t pnt_ref;  // Point index in bits 0-11, extended record bit 15, subdivision in bits 16-31.
    std::uint32_t lbl_ref;  // A map label reference; bit 31 for a 3-byte reference whose bit 23 was set.
    std::uint32_t city_ref;
    std::uint32_t lbl;  // An index label reference, 0xFFFFFFFF when absent.
    std::uint8_t language;
    std::uint8_t name_holder;
    std::uint8_t default_name;
    std::uint32_t next_feat;
    std::uint32_t extra;
};

struct MDB_mdr_ufeat_hdr_type {
    std::uint8_t type;
    std::uint32_t first_grp;  // The feature-group record at which this type's run starts.
};

struct MDB_mdr_ufeat_grp_type {
    std::uint8_t subtype;
    std::uint32_t feat_ref;  // A feature record number under a mark in its top bit.
};

// A street, or a locality record unpacked as one.
struct MDB_mdr_ustreet_type {
    std::uint32_t map_rnum;
    std::uint32_t lbl_offset;  // 24 bits; bit 23 marks the first record of a run of equal names.
    std::uint32_t lbl;         // 0xFFFFFFFF when absent.
    std::uint8_t prefix_len;
    std::uint32_t low_part;
    std::uint32_t high_part;
    std::uint8_t part_flag;
    std::uint32_t ref_rnum;  // Of a reference record.
    std::uint8_t ref_flags;
};

// Reads feature n; with `follow`, the chain of next features from it, at most as many links as there are features.
// Also 1 for an extra record number of 0 or above the extras' count, or a chain that does not end.
int MDB_mdr_get_feat_ex(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n, bool follow);
int MDB_mdr_get_feat(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n);
int MDB_mdr_get_feat_hdr_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_hdr_type* out, std::uint32_t n);
int MDB_mdr_get_feat_grp_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_grp_type* out, std::uint32_t n);
// The type, subtype and feature-group record of feature n: 0; 1 for n out of range; 3 when no group names it.
int MDB_mdr_get_grp_stype_for_feat_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t* type,
                                      std::uint8_t* subtype, std::uint32_t* group);

// The compare of that search over feature-group records (index + 1): the feature sought against the record's
// feature reference without its mark; a match keeps the record's subtype.
struct mdb_mdr_feat_id_ctx_type {
    MDB_mdr_work_area_type* wa;
    std::uint32_t sought;
    std::uint8_t subtype;
    int status;
};
int feat_id_bscf(void* context, std::uint32_t index);

int MDB_mdr_get_street(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n);
// Also 1 for city localities kept in per-city bit-packed blocks.
int MDB_mdr_get_city_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n);
int MDB_mdr_get_state_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n);
int MDB_mdr_get_cntry_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n);
// Entry i of `width` bits of the block at `block` bytes into the city localities: 0; 1 when the city localities
// are not in blocks, the width exceeds 32 or the entry lies beyond the section.
int MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(MDB_mdr_work_area_type* wa, std::uint32_t* out, std::uint32_t block,
                                          std::uint32_t unused, std::uint8_t width, std::uint32_t i);

// A city of one map.
struct MDB_mdr_ucity_type {
    std::uint32_t addr_frmt;
    std::uint32_t map_rnum;
    std::uint32_t primary_rnum;  // Its own number for a primary city, else the primary city whose data it shares.
    std::uint32_t city_ndx;      // Map-local.
    std::uint32_t lbl_offset;    // 24 bits; bit 23 marks the first record of a run.
    std::uint32_t field16;       // Carried, not interpreted.
    std::uint32_t lbl;           // 0xFFFFFFFF when absent.
    std::uint32_t first_city_lloc;
    std::uint32_t block_offset;
    std::uint32_t spelled_rnum;  // A spelled state, or a spelled country when the index has no spelled states.
    std::uint8_t index_flag;     // Carried, not interpreted.
    std::uint8_t flag_byte;      // Its low 6 bits.
    std::uint8_t primary;
    std::uint8_t second_flag;  // Carried, not interpreted.
};

int MDB_mdr_get_city(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, std::uint32_t n);
