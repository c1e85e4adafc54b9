// A computed route, as MDB_find_route (guidance/MDB_FindRoute.h) leaves it, and its build from a solution of the
// search (MDB_RouteSearch.h): the records of each half traced back from the meeting node and merged.
//
// The result is a header followed by its map-transition records and then its link records, one for each piece of
// road from one route node to the next. Its pointers point into the caller's buffer.
#pragma once

#include <cstdint>

#include "roads/MDB_RouteWorkArea.h"

// Where the route passes from one map into another whose family differs: filled in by the maneuvers; all zero here.
struct MDB_rte_jump_type {
    std::int32_t jmp_lat = 0;
    std::int32_t jmp_lon = 0;
    std::uint32_t jmp_ref = 0;
    std::uint16_t jmp_sub = 0;
    std::uint16_t jmp_pnt = 0;
    std::uint32_t jmp_flags = 0;
};

// One piece of road: from the record's node along `lnk_id` to the next record's node. Ids and nodes are 24 bits,
// low 16 bits first (MDB_rte_lnk_id and MDB_rte_lnk_node read them).
struct MDB_rte_link_type {
    std::uint32_t lnk_map_id = 0;
    std::uint16_t lnk_id_lo = 0xFFFF;  // 0xFFFFFF: no link.
    std::uint8_t lnk_id_hi = 0xFF;
    std::uint8_t mnvr = 0;
    std::uint16_t lnk_node_lo = 0;
    std::uint8_t lnk_node_hi = 0;
    std::uint8_t reserved = 0;
    std::uint32_t lnk_flags = 0;  // MDB_LNK_* below.
    std::uint32_t lnk_len = 0;    // Metres.
    std::uint32_t lnk_time = 0;   // Seconds.
    std::uint32_t lnk_spd_cls = 8;
    std::int32_t mnvr_posn[2] = {0, 0};
};

enum : std::uint32_t {
    MDB_LNK_ANGLE_MASK = 0x3F,  // The turn angle at the node / 4.
    MDB_LNK_ALONG = 1u << 6,    // The route runs along the link's direction.
    MDB_LNK_CATEGORY_2 = 1u << 8,
};

std::uint32_t MDB_rte_lnk_id(MDB_rte_link_type const* link);
std::uint32_t MDB_rte_lnk_node(MDB_rte_link_type const* link);
void MDB_rte_set_lnk_id(MDB_rte_link_type* link, std::uint32_t id);
void MDB_rte_set_lnk_node(MDB_rte_link_type* link, std::uint32_t node);

// The route: its cost in the configured unit with its penalties, turns and end pieces, its length in metres and its
// time in seconds, the piece from the start point to the first node, and its records.
struct MDB_rte_type {
    std::uint32_t lnk_cnt = 0;
    std::uint16_t jmp_rec_cnt = 0;
    std::uint16_t reserved = 0;
    std::uint32_t cost = 0;
    std::uint32_t dist = 0;
    std::uint32_t time = 0;
    std::uint32_t start_dist = 0;
    std::uint32_t start_time = 0;
    MDB_rte_jump_type* jmp_recs = nullptr;
    MDB_rte_link_type* links = nullptr;
};

// Builds solution `solution` into `route` (room for `capacity` records): in the pricing pass (`pricing` set) with
// lengths in metres and every cost the route pays, else for real. `*meeting` receives the meeting node. 0; 1 for a
// half that does not reach its goal; 2 without room; a reader's status.
int build_route(RTE_wa_type* work, RTE_solution_id_type const* solution, MDB_rte_type* route, std::uint32_t capacity,
                std::uint32_t* meeting, std::uint8_t pricing);
// Fills and merges the records of one half of a route from record `first`: the forward half up to the meeting
// record, the backward half (`backward` set) back from the last record. `*extra` grows by the avoidance and basemap
// costs of the pricing pass; `*category` receives the category of the last link visited.
int compact_route(RTE_wa_type* work, MDB_rte_type* route, std::uint32_t first, std::uint8_t backward,
                  std::uint32_t* extra, std::uint8_t pricing, std::uint8_t* category);

// Lengths in metres and times in seconds from the records, and the route's length and time from them: the last
// record's piece as it stands.
void RTE_finish_route_lengths(RTE_wa_type const* work, MDB_rte_type* route);
