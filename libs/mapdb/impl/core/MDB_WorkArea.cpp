// Creating, initialising, copying and closing the work area of a map and each of its parts. The search index's, the
// traffic file's, the feature copy's and the route's records are set up beside their own headers.
#include "core/MDB_WorkArea.h"

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "core/MDB_MapWorkArea.h"
#include "impl/core/MDB_InPlace.h"

using namespace mdb;

namespace {

// Resets a map's work area part by part and closes its files. MDB_init_work_area runs the
// initialiser of each part, and these clear values, buffers and tables but assign no file handle;
// the handles are dealt with in MDB_close. MapWorkArea_t ties the closing to its lifetime, using
// map_id and the tree file to tell whether a map is open.
void InitTreeWorkArea(MDB_tre_wa_type& tre) {
    tre.values = {};
}

void InitRegionWorkArea(MDB_rgn_wa_type& rgn) {
    rgn.values = {};
    rgn.buffers = {};
    rgn.huffman = {};
}

void InitLabelWorkArea(MDB_lbl_wa_type& lbl) {
    lbl.values = {};
    lbl.buffers = {};
}

void InitNetWorkArea(MDB_net_wa_type& net) {
    net.values = {};
    net.buffer = {};
}

}  // namespace

// The pointer leads into `search` itself, so changes through it alter the stored filter. It is
// null when no filter is active, which callers must check.
mpl::Filter_t* MDB_active_filter(MDB_srch_wa_type& search) {
    switch (search.values.active_filter) {
        case MDB_active_filter_type::points: return &search.point_types;
        case MDB_active_filter_type::lines: return &search.line_types;
        case MDB_active_filter_type::areas: return &search.area_types;
        case MDB_active_filter_type::none: break;
    }
    return nullptr;
}

MDB_work_area_tag_type* MDB_create_work_area(void* storage) {
    return CreateIn<MDB_work_area_tag_type>(storage);
}

// Makes no call to MDB_close itself, unlike the destructor of MapWorkArea_t.
void MDB_destroy_work_area(MDB_work_area_tag_type* wa) {
    DestroyIn(wa);
}

void InitSearchWorkArea(MDB_srch_wa_type& search) {
    search.values = {};
    MDB_vts_clear(search.point_types);
    MDB_vts_clear(search.line_types);
    MDB_vts_clear(search.area_types);
}

void MDB_init_node_work_area(MDB_nod_wa_type* nod) {
    nod->values = {};
    nod->huffman = {};
    nod->pages.reset();
    nod->forwards.reset();
    nod->link_tables.reset();
    nod->found_blocks.reset();
}

void MDB_init_dem_work_area(MDB_dem_wa_type* dem) {
    dem->values = {};
    dem->line_buffer = {};
}

void MDB_init_srt_work_area(MDB_srt_wa_type* srt) {
    srt->values = {};
}

MDB_flist_cache_type& MDB_init_flist_cache(MDB_flist_cache_type& cache) {
    cache = {};
    return cache;
}

// Resets map_id along with the other values, so run it before a map is opened: afterwards IsOpen()
// no longer sees the map as open, and the destructor skips MDB_close.
void MDB_init_work_area(MDB_work_area_tag_type* wa) {
    wa->values = {};
    InitTreeWorkArea(wa->tre);
    InitRegionWorkArea(wa->rgn);
    InitLabelWorkArea(wa->lbl);
    InitNetWorkArea(wa->net);
    MDB_init_node_work_area(&wa->nod);
    MDB_init_srt_work_area(&wa->srt);
    MDB_init_dem_work_area(&wa->dem);
    InitSearchWorkArea(wa->srch);
    for (MDB_flist_cache_type& cache : wa->flist) MDB_init_flist_cache(cache);
}

MDB_work_area_tag_type* MDB_copy_work_area(MDB_work_area_tag_type* destination, MDB_work_area_tag_type const* source) {
    *destination = *source;
    return destination;
}

int MDB_close(MDB_work_area_tag_type* wa) {
    // From here on IsOpen() answers false, so the destructor does not close the map a second time.
    wa->values.map_id = 0;
    for (MDB_flist_cache_type& cache : wa->flist) MDB_init_flist_cache(cache);
    mdb_fclose(&wa->rgn.file);
    mdb_fclose(&wa->lbl.file);
    for (fil::FilePtr_t& file : wa->net.files) mdb_fclose(&file);
    for (fil::FilePtr_t& file : wa->nod.files) mdb_fclose(&file);
    mdb_fclose(&wa->srt.file);
    mdb_fclose(&wa->dem.file);
    // The buffers, tables and pages go too, so that nothing read from this map is left for the
    // next one. The parts' `values` stay until MDB_init_work_area.
    wa->rgn.buffers = {};
    wa->rgn.huffman = {};
    wa->lbl.buffers = {};
    wa->net.buffer = {};
    wa->nod.huffman = {};
    wa->nod.pages.reset();
    wa->nod.forwards.reset();
    wa->nod.link_tables.reset();
    wa->nod.found_blocks.reset();
    wa->dem.line_buffer = {};
    // The tree file's result is the one reported; those of the other files are dropped.
    return mdb_fclose(&wa->tre.file);
}

namespace mpl {

MapWorkArea_t::~MapWorkArea_t() {
    if (IsOpen()) MDB_close(&mWorkArea);
}

bool MapWorkArea_t::IsOpen() const {
    // Both conditions are needed: MDB_close clears the id before it closes the tree file.
    return mWorkArea.values.map_id != 0 && MDB_fopen_chk(mWorkArea.tre.file);
}

}  // namespace mpl
