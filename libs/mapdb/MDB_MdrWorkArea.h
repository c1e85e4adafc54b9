// The work area of one open search index with its collation table. It follows the rules of MDB_WorkArea.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MDB_WorkArea.h"

struct MDB_mdr_wa_type {
    fil::FilePtr_t file;
    std::uint16_t code_page = 0;  // The index header's; a reset keeps it.
    struct values_type {
    } values{};
};

// The map that the index has loaded for one search step. It owns that map's work area; a copy of the slot is empty,
// so that no two index work areas release one map.
class MDB_mdr_map_slot_type {
public:
    MDB_mdr_map_slot_type() = default;
    MDB_mdr_map_slot_type(MDB_mdr_map_slot_type const&) {}
    MDB_mdr_map_slot_type& operator=(MDB_mdr_map_slot_type const& other) {
        if (this != &other) mMap.reset();
        return *this;
    }

    MDB_work_area_tag_type* get() const { return mMap.get(); }
    MDB_work_area_tag_type& emplace();  // A fresh map work area in place of the one held.
    void reset();                       // Closes the map first.

private:
    struct Closer_t {
        void operator()(MDB_work_area_tag_type* map) const;
    };
    std::unique_ptr<MDB_work_area_tag_type, Closer_t> mMap;
};

struct MDB_mdr_work_area_type {
    MDB_user_hndl_type user_hndl;
    MDB_mdr_wa_type mdr;
    MDB_srt_wa_type srt;
    std::vector<std::uint8_t> huffman_buffer;  // The index's Huffman table section, for packed labels.
    MDB_mdr_map_slot_type current_map;
    struct values_type {
        char mdr_name[11];
        char sort_name[11];
        MDB_progress_callback progress;
        void* progress_context;
    } values{};
};

// Resets everything but the file-access handle, the files and the index's code page; releases the loaded map.
void MDB_init_mdr_work_area(MDB_mdr_work_area_type* wa);
