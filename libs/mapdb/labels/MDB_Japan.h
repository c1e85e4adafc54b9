// Japanese addresses in a map's label file: prefectures, the cities of each prefecture and the housing areas of each
// city (LBL 236, 250 and 264), with sort lists of the two lower levels (LBL 346 and 360), and type-ahead through each
// level.
//
// Flags of the prefecture and prefecture-city tables: bit 0 no first name, bit 1 no second name, bit 2 no child
// ranges, bits 3-5 the width S (0 to 4 bytes) of the sort-list start. A record: first name (3 bytes: a 22-bit label,
// bit 23 the shared range), second name (3 bytes), its first child (C bytes, as wide as the larger record count of the
// two levels needs; with the shared range the number of the record whose range it shares) and its sort-list start.
// A housing area: first and second name, first and second coordinate (signed 24 bits), each left out by flags bits
// 0 to 3. The children of a parent are stored in the order of their second names; the sort list holds, in the order of
// their first names, each child's number less the first child's, in as many bits as the range needs.
//
// Names are read as label offsets in the map's code page and compared at every level over the typed length.
// Statuses: 0; 1 missing arguments, a record size of 0, a damaged range or a failed read; 3 an empty table, a number
// outside it, records without names or ranges, no match, or a step off an end without wrap.
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

struct MDB_unpacked_prefecture_type {
    std::uint32_t sort_start = 0xFFFFFFFF;
    std::uint32_t sort_length = 0;
    std::uint32_t first_city = 0;
    std::uint32_t last_city = 0;
    std::uint32_t first_name = 0xFFFFFFFF;
    std::uint32_t second_name = 0xFFFFFFFF;
};

struct MDB_unpacked_prefecture_city_type {
    std::uint32_t sort_start = 0xFFFFFFFF;
    std::uint32_t sort_length = 0;
    std::uint32_t first_name = 0xFFFFFFFF;
    std::uint32_t second_name = 0xFFFFFFFF;
    std::uint32_t first_area = 0;
    std::uint32_t last_area = 0;
};

struct MDB_unpacked_housing_area_type {
    std::uint32_t first_name = 0xFFFFFFFF;
    std::uint32_t second_name = 0xFFFFFFFF;
    std::int32_t first = static_cast<std::int32_t>(0x80000000);  // Position units; 0x80000000 when absent.
    std::int32_t second = static_cast<std::int32_t>(0x80000000);
};

int MDB_get_prefecture_rec(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_unpacked_prefecture_type* record);
int MDB_get_prefecture_city_rec(MDB_work_area_tag_type* wa, std::uint32_t number,
                                MDB_unpacked_prefecture_city_type* record);
int MDB_get_housing_area_rec(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_unpacked_housing_area_type* record);

// The child at place k (from 0) of the parent's sort list: first child + v − 1; 3 beyond the range.
int MDB_get_pref_city_id_by_skey(MDB_work_area_tag_type* wa, MDB_unpacked_prefecture_type const* prefecture,
                                 std::uint32_t k, std::uint32_t* number);
int MDB_get_housing_area_id_by_skey(MDB_work_area_tag_type* wa, MDB_unpacked_prefecture_city_type const* city,
                                    std::uint32_t k, std::uint32_t* number);

// A step with wrap ends (status 3) when it would come back to where its walk began: the entry that the nearest
// search or the last step the other way left. `walk` is the direction of the steps so far.
enum : std::uint32_t { MDB_JPN_WALK_NONE = 0, MDB_JPN_WALK_FORWARD = 1, MDB_JPN_WALK_BACKWARD = 2 };

// Flags of the searches: bit 3 wraps around. The option: prefectures 1 the first names, 0 the second names where
// records have both; the lower levels 1 the first names in sort-list order, 0 the second names in stored order.
struct MDB_prefecture_sws_type {
    char* text = nullptr;
    std::uint8_t typed = 0;
    std::uint8_t unused = 0;
    std::uint16_t size = 0;
    std::uint32_t flags = 0;
    std::uint32_t unused2[2] = {};
    std::uint32_t current = 0;
    std::uint32_t name = 0xFFFFFFFF;  // The label offset loaded last.
    std::uint8_t option = 0;
};

struct MDB_prefecture_city_sws_type {
    char* text = nullptr;
    std::uint8_t typed = 0;
    std::uint8_t unused = 0;
    std::uint16_t size = 0;
    std::uint32_t flags = 0;
    std::uint32_t walk_start = 0;  // The current walk's first entry: its place in sort-list order or its number.
    std::uint32_t walk = MDB_JPN_WALK_NONE;
    std::uint32_t current = 0;
    std::uint32_t position = 0;  // In the prefecture's sort list, from 0.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t name = 0xFFFFFFFF;
    std::uint32_t prefecture = 0;  // in
    std::uint32_t width = 0;
    std::uint32_t sort_start = 0;
    std::uint8_t option = 0;
};

struct MDB_housing_area_sws_type {
    char* text = nullptr;
    std::uint8_t typed = 0;
    std::uint8_t unused = 0;
    std::uint16_t size = 0;
    std::uint32_t flags = 0;
    std::uint32_t walk_start = 0;  // The current walk's first entry: its place in sort-list order or its number.
    std::uint32_t walk = MDB_JPN_WALK_NONE;
    std::uint32_t city = 0;  // in: the prefecture-city
    std::uint32_t current = 0;
    std::uint32_t position = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t name = 0xFFFFFFFF;
    std::uint32_t width = 0;
    std::uint32_t sort_start = 0;
    std::uint8_t option = 0;
};

int MDB_splfnd_nrst_prefecture(MDB_work_area_tag_type* wa, char const* typed, MDB_prefecture_sws_type* search,
                               std::uint8_t option);
int MDB_splfnd_nxt_prefecture(MDB_work_area_tag_type* wa, MDB_prefecture_sws_type* search);
int MDB_splfnd_prev_prefecture(MDB_work_area_tag_type* wa, MDB_prefecture_sws_type* search);

int MDB_splfnd_nrst_prefecture_city(MDB_work_area_tag_type* wa, char const* typed, MDB_prefecture_city_sws_type* search,
                                    std::uint8_t option);
int MDB_splfnd_nxt_prefecture_city(MDB_work_area_tag_type* wa, MDB_prefecture_city_sws_type* search);
int MDB_splfnd_prev_prefecture_city(MDB_work_area_tag_type* wa, MDB_prefecture_city_sws_type* search);

int MDB_splfnd_nrst_housing_area(MDB_work_area_tag_type* wa, char const* typed, MDB_housing_area_sws_type* search,
                                 std::uint8_t option);
int MDB_splfnd_nxt_housing_area(MDB_work_area_tag_type* wa, MDB_housing_area_sws_type* search);
int MDB_splfnd_prev_housing_area(MDB_work_area_tag_type* wa, MDB_housing_area_sws_type* search);
