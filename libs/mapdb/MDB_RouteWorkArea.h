// The records of the route search and of the walks along roads. They follow the rules of MDB_WorkArea.h.
#pragma once

#include <cstdint>

#include "MDB_Feature.h"
#include "MDB_WorkArea.h"

// One map that takes part in a route search.
struct MDB_rte_map_info_type {
    MDB_user_hndl_type user_hndl;
    struct values_type {
        std::uint8_t flag;
        std::uint32_t map_id;
    } values{};
};

MDB_rte_map_info_type* MDB_create_rte_map_info(void* storage);  // Null does nothing.
void MDB_destroy_rte_map_info(MDB_rte_map_info_type* info);
int MDB_init_rte_map_info(MDB_rte_map_info_type* info);  // Everything but the handle; answers 0.
MDB_rte_map_info_type* MDB_copy_rte_map_info(MDB_rte_map_info_type* destination, MDB_rte_map_info_type const* source);

// The routing data of one map, without the rest of the map.
struct MDB_rte_nod_wa_type {
    MDB_user_hndl_type user_hndl;
    MDB_nod_wa_type nod;
    struct values_type {
        char map_name[11];
        std::uint32_t map_id;
    } values{};
};

MDB_rte_nod_wa_type* MDB_create_rte_nod_wa(void* storage);  // Null does nothing.
void MDB_destroy_rte_nod_wa(MDB_rte_nod_wa_type* view);

// The walk over the road signs ahead along a road: the map it reads, then where it stands.
struct rte_nxt_sign_sws_in_type {
    MDB_work_area_tag_type map;
};

struct rte_nxt_sign_sws_state_type {
    MDB_rte_nod_wa_type node_view;
    MDB_uline_type line;
};

struct MDB_rte_nxt_sign_sws_type {
    rte_nxt_sign_sws_in_type in;
    rte_nxt_sign_sws_state_type state;
};
