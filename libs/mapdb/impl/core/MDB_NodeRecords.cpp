// The NOD part's caches and format, which opening a map sets up before any routing reader runs.
#include "core/MDB_NodeRecords.h"

#include "core/MDB_WorkArea.h"
#include "impl/core/MDB_NodImpl.h"

using namespace mdb;

void MDB_reset_nod_caches(MDB_nod_caches_type* caches) {
    for (MDB_rte_blk_lctn_type& entry : caches->locations) entry = {0, 0, 0, 0};
    caches->headers.fill(AllOnes());
    caches->types.fill({-1, {-1, 0xFF, 0xFF}});
    caches->locations_mark = caches->headers_mark = caches->types_mark = 0;
}

bool mdb_nod_is_frmt2(MDB_nod_wa_type const* nod) {
    return NodHeader_t(nod).Format2();
}
