// Setting up the work area of a search index, and the slot of the map that one of its reads loads.
#include "index/MDB_MdrWorkArea.h"

namespace {

void InitMDRWorkArea(MDB_mdr_wa_type& mdr) {
    mdr.values = {};
}

}  // namespace

void MDB_mdr_map_slot_type::Closer_t::operator()(MDB_work_area_tag_type* map) const {
    MDB_close(map);
    delete map;
}

MDB_work_area_tag_type& MDB_mdr_map_slot_type::emplace() {
    mMap.reset(new MDB_work_area_tag_type());
    return *mMap;
}

void MDB_mdr_map_slot_type::reset() {
    mMap.reset();
}

void MDB_init_mdr_work_area(MDB_mdr_work_area_type* wa) {
    wa->values = {};
    InitMDRWorkArea(wa->mdr);
    MDB_init_srt_work_area(&wa->srt);
    wa->huffman_buffer = {};
    wa->huffman = {};
    wa->current_map.reset();
}
