// The work area of one open map, and its parts. The caller owns it; the reader keeps all the map's state in it.
//
// Each record holds its owning members (file handles, the file-access handle, filters, buffers) by name and every
// plain member in one value-initialised aggregate, `values`. A reset assigns `values = {}` and empties the buffers; a
// copy shares the open files, clones the maps database and duplicates filters and buffers, so it is an independent
// cursor over the same files. Members are built in the order declared and destroyed in the reverse.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "FIL_FileIntf.h"
#include "MDB_Geometry.h"
#include "MDB_Huffman.h"
#include "MPB_Filter.h"
#include "MPB_UserHandle.h"

struct MDB_tre_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::int32_t base_offset;
    } values{};
};

// One of the region readers' buffers, with the flag that tells what it holds.
struct MDB_rgn_buffer_type {
    std::vector<std::uint8_t> bytes;
    std::uint8_t flag = 0;
};

struct MDB_rgn_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::int32_t base_offset;
    } values{};
    std::array<MDB_rgn_buffer_type, 4> buffers;
    std::array<MDB_huffman_tbl_type, 2> huffman;
};

struct MDB_lbl_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::int32_t base_offset;
    } values{};
    std::array<std::vector<std::uint8_t>, 2> buffers;
};

// Two handles on one subfile: two read positions over the same bytes.
struct MDB_net_wa_type {
    std::array<fil::FilePtr_t, 2> files;
    struct values_type {
        std::int32_t base_offset;
    } values{};
    std::vector<std::uint8_t> buffer;
};

struct MDB_nod_wa_type {
    std::array<fil::FilePtr_t, 2> files;
    struct values_type {
        std::int32_t base_offset;
    } values{};
    MDB_huffman_tbl_type huffman;
};

// A collation table of a sort file. Assignment shares its file. Positions are file positions.
struct MDB_srt_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::uint32_t table_header;
        std::uint16_t code_page;
        std::uint32_t flags;
        std::uint32_t index;
        std::uint32_t index_record_size;
        std::uint32_t expansion;
        std::int32_t expansion_size;
        std::uint32_t weight_record_size;
        std::uint32_t contraction;
        std::int32_t contraction_size;
        std::uint32_t first_page;
        std::uint32_t last_page;
        std::uint32_t page_table;
        std::uint32_t page_record_size;
    } values{};
};

struct MDB_dem_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::int32_t base_offset;
    } values{};
    std::vector<std::uint8_t> line_buffer;
};

// Answers false to stop a long walk. The phase and the percentage are 0 where the walk does not know them.
using MDB_progress_callback = bool (*)(std::uint8_t phase, std::uint8_t percentage, void* context);

// Which of the search record's filters a walk applies. An index rather than a pointer, so that a copy of a work area
// applies its own filters.
enum class MDB_active_filter_type : std::uint8_t { none, points, lines, areas };

// The search state of an open map: its window and level, and three visible-type filters.
struct MDB_srch_wa_type {
    struct values_type {
        std::uint8_t current_level;
        MDB_bbox_type_tag box;
        MDB_bbox_type_tag inner_box;  // The part of the box that is left out.
        MDB_active_filter_type active_filter;
        MDB_progress_callback progress;
        void* progress_context;
    } values{};
    mpl::Filter_t point_types;
    mpl::Filter_t line_types;
    mpl::Filter_t area_types;
};

mpl::Filter_t* MDB_active_filter(MDB_srch_wa_type& search);  // Null for none.

// One region filter entry: features of the type with these subtypes lie in subdivisions with the region bit.
struct MDB_rgn_fltr_type {
    std::uint16_t type = 0;
    std::uint8_t region_bit = 0;
    std::uint32_t subtypes = 0;
};

// The types of one feature kind at the current level, as the type-list filters found them.
struct MDB_flist_cache_type {
    std::vector<std::uint16_t> types;
    std::vector<std::uint32_t> subtypes;
    std::vector<MDB_rgn_fltr_type> region_filters;
};

enum MDB_flist_kind_type { MDB_FLIST_AREAS, MDB_FLIST_LINES, MDB_FLIST_POINTS, MDB_FLIST_KINDS };

struct MDB_work_area_tag_type {
    MDB_user_hndl_type user_hndl;
    MDB_tre_wa_type tre;
    MDB_rgn_wa_type rgn;
    MDB_lbl_wa_type lbl;
    MDB_net_wa_type net;
    MDB_nod_wa_type nod;
    MDB_srt_wa_type srt;
    MDB_dem_wa_type dem;
    MDB_srch_wa_type srch;
    std::array<MDB_flist_cache_type, MDB_FLIST_KINDS> flist;
    struct values_type {
        char map_name[11];
        char sort_name[11];
        std::uint32_t map_id;  // 0 while closed.
        MDB_bbox_type_tag bbox;
    } values{};
};

// Builds a work area in the caller's storage and answers it; null storage does nothing and answers null.
MDB_work_area_tag_type* MDB_create_work_area(void* storage);
void MDB_destroy_work_area(MDB_work_area_tag_type* wa);  // Releases everything; the storage stays the caller's.

// Resets every plain member, empties the buffers and the filters; leaves the file-access handle and the files.
// A reset closes nothing: close first.
void MDB_init_work_area(MDB_work_area_tag_type* wa);
void InitSearchWorkArea(MDB_srch_wa_type& search);  // The three filters become empty and exclusive.
void MDB_init_node_work_area(MDB_nod_wa_type* nod);
void MDB_init_dem_work_area(MDB_dem_wa_type* dem);
void MDB_init_srt_work_area(MDB_srt_wa_type* srt);
MDB_flist_cache_type& MDB_init_flist_cache(MDB_flist_cache_type& cache);

MDB_work_area_tag_type* MDB_copy_work_area(MDB_work_area_tag_type* destination, MDB_work_area_tag_type const* source);

// Releases the map's files and buffers and marks the work area closed. 0 when a map was open, 1 when none was;
// harmless on a closed work area.
int MDB_close(MDB_work_area_tag_type* wa);
