// Building, setting up, copying and ending the route search's records of a map.
#include "roads/MDB_RouteWorkArea.h"

#include "bits/MDB_Status.h"
#include "impl/core/MDB_InPlace.h"

using namespace mdb;

MDB_rte_map_info_type* MDB_create_rte_map_info(void* storage) {
    return CreateIn<MDB_rte_map_info_type>(storage);
}

void MDB_destroy_rte_map_info(MDB_rte_map_info_type* info) {
    DestroyIn(info);
}

int MDB_init_rte_map_info(MDB_rte_map_info_type* info) {
    info->values = {};
    return MDB_DONE;
}

MDB_rte_map_info_type* MDB_copy_rte_map_info(MDB_rte_map_info_type* destination, MDB_rte_map_info_type const* source) {
    *destination = *source;
    return destination;
}

MDB_rte_nod_wa_type* MDB_create_rte_nod_wa(void* storage) {
    return CreateIn<MDB_rte_nod_wa_type>(storage);
}

void MDB_destroy_rte_nod_wa(MDB_rte_nod_wa_type* view) {
    DestroyIn(view);
}
