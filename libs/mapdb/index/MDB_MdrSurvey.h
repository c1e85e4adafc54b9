// The public land survey of a search index: states, townships, ranges and sections down to the survey objects,
// each an area of one map with its box. Records are bit-packed; each level names the first record of its children,
// and a record's children run up to the next record's first child − 1, or to the child level's end.
//
// Getters answer 0, or 1 for a number of 0 or above the level's count or a failed read; outputs are cleared first.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "index/MDB_MdrWorkArea.h"

struct MDB_mdr_pls_ustate_type {
    std::uint32_t lbl;  // 0xFFFFFFFF when the states carry no labels.
    std::uint32_t code;
    std::uint32_t map_rnum;
    std::uint32_t local_id;
    std::uint32_t first_township;
};

struct MDB_mdr_pls_utownship_type {
    std::uint8_t one_bit;
    std::uint8_t two_bit;
    std::uint16_t number;
    std::uint32_t first_range;
};

struct MDB_mdr_pls_urange_type {
    std::uint8_t one_bit;
    std::uint8_t two_bit;
    std::uint16_t second_one_bit;
    std::uint32_t number;
    std::uint32_t first_section;
};

struct MDB_mdr_pls_usection_type {
    std::uint32_t number;
    std::uint32_t first_object;
};

struct MDB_mdr_pls_uobj_type {
    std::uint32_t map_rnum;
    MDB_bbox_type_tag box;  // Semicircles: each 24-bit coordinate shifted left by 8.
    std::uint32_t local_id;
};

int MDB_mdr_get_pls_state(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_ustate_type* out);
int MDB_mdr_get_pls_township(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_utownship_type* out);
int MDB_mdr_get_pls_range(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_urange_type* out);
int MDB_mdr_get_pls_section(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_usection_type* out);
int MDB_mdr_get_pls_obj(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_uobj_type* out);

// The children of record n: its first child, and the last (first − 1 for none).
int MDB_mdr_get_pls_state_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first, std::uint32_t* last);
int MDB_mdr_get_pls_township_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                   std::uint32_t* last);
int MDB_mdr_get_pls_range_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first, std::uint32_t* last);
int MDB_mdr_get_pls_section_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                  std::uint32_t* last);
