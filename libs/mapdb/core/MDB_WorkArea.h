// The work area of one open map, and its parts. The caller owns it; the reader keeps all the map's state in it.
//
// Each record holds its owning members (file handles, the file-access handle, filters, buffers) by name and every
// plain member in one value-initialised aggregate, `values`. A reset assigns `values = {}` and empties the buffers; a
// copy shares the open files, clones the maps database and duplicates filters and buffers, so it is an independent
// cursor over the same files. Members are built in the order declared and destroyed in the reverse.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "FIL_FileIntf.h"
#include "MPB_Filter.h"
#include "MPB_UserHandle.h"
#include "bits/MDB_ElevationLines.h"
#include "bits/MDB_Geometry.h"
#include "bits/MDB_Huffman.h"
#include "core/MDB_NodeRecords.h"

// A feature-type list of the TRE header.
struct MDB_flist_info_type {
    std::int32_t offset;
    std::uint16_t count;
    std::uint16_t record_size;
};

// The first 202 bytes of a TRE subfile.
struct mdb_pckd_tre_hdr_type {
    std::array<std::uint8_t, 202> bytes;
};

// A table of the LBL header: offset, size, record size, flags and the count of records.
struct MDB_lbl_tbl_type {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint16_t record_size;
    std::uint32_t flags;
    std::uint32_t count;
};

// The tables of the LBL header, by the use the readers make of them.
enum MDB_lbl_tbl_index {
    MDB_LBL_COUNTRIES,
    MDB_LBL_STATES,
    MDB_LBL_CITIES,
    MDB_LBL_SUMMARY,
    MDB_LBL_TABLE_100,
    MDB_LBL_POSTCODES,
    MDB_LBL_EXIT_ROADS,
    MDB_LBL_EXIT_SERVICES,
    MDB_LBL_EXIT_ROAD_COUNT,
    MDB_LBL_CHART_METADATA,
    MDB_LBL_PREFECTURES,
    MDB_LBL_PREFECTURE_CITIES,
    MDB_LBL_HOUSING_AREAS,
    MDB_LBL_LABEL_OFFSETS,
    MDB_LBL_LABEL_OFFSETS_2,
    MDB_LBL_PHONES,
    MDB_LBL_PHONES_2,
    MDB_LBL_PREFECTURE_CITY_SORT,
    MDB_LBL_HOUSING_AREA_SORT,
    MDB_LBL_TABLE_374,
    MDB_LBL_CLASS_FIELDS,
    MDB_LBL_TABLES
};

// One elevation or shading layer of the DEM header.
struct MDB_dem_layer_type {
    std::uint8_t level;
    MDB_bbox_type_tag box;
    std::uint16_t tile_width;
    std::uint16_t tile_height;
    std::uint16_t last_width;
    std::uint16_t last_height;
    std::uint16_t columns;
    std::uint16_t rows;
    std::int16_t tolerance;
    std::int16_t maximum;
    std::int16_t minimum;
    std::uint32_t tiles;  // 0: the layer has no tiles.
};

struct MDB_tre_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::int32_t subdivision_table;
        std::uint16_t subdivision_total;
        std::uint16_t level_mask;                        // Bit n set: level n is not searched.
        std::array<std::uint16_t, 9> first_subdivision;  // 0: the level is absent.
        std::array<std::uint8_t, 9> resolution_bits;
        std::array<std::uint8_t, 9> effective_resolution;
        std::uint8_t lowest_level;
        std::uint8_t highest_level;
        std::uint16_t ext_record_size;
        std::uint16_t ext_count;
        std::uint16_t ext_first;  // The first subdivision with an extended record.
        std::int32_t ext_offset;
        std::uint32_t ext_flags;
        std::uint32_t map_flags;
        std::array<MDB_flist_info_type, 6> flists;  // Lines, areas, points, then their extended lists.
        std::array<std::uint8_t, 3> six_bit;        // Of the line, area and point lists.
        mdb_pckd_tre_hdr_type header;               // As read.
        std::int32_t base_offset;                   // Of the subfile in its file.
    } values{};
};

// One of the region readers' buffers, with the flag that tells what it holds. The line and area readers' buffer holds,
// while its flag is set, the bytes of the RGN file from `position` that one read brought.
struct MDB_rgn_buffer_type {
    std::vector<std::uint8_t> bytes;
    std::uint8_t flag = 0;
    std::uint32_t position = 0;
};

struct MDB_rgn_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::uint32_t data_offset;
        std::uint32_t data_size;
        std::array<std::array<std::uint32_t, 8>, 3> groups;  // Areas, lines, points: seven values and a spare word.
        std::uint32_t flags;
        std::uint32_t huffman_offset;  // The map's Huffman tables.
        std::uint32_t huffman_size;
        std::array<std::uint32_t, 3> extension;
        std::int32_t base_offset;  // Of the subfile in its file.
    } values{};
    std::array<MDB_rgn_buffer_type, 4> buffers;
    std::array<MDB_huffman_tbl_type, 2> huffman;
};

struct MDB_lbl_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::uint8_t flag_byte;
        std::uint8_t label_shift;
        std::uint8_t label_encoding;
        std::uint16_t code_page;
        std::uint32_t label_offset;
        std::uint32_t label_size;
        std::array<MDB_lbl_tbl_type, MDB_LBL_TABLES> tables;
        MDB_lbl_tbl_type point_details;  // Its record size field holds the shift.
        std::uint16_t sort_id;
        std::uint16_t second_sort_id;
        std::array<std::uint32_t, 4> language;
        std::uint32_t map_flags;
        std::array<std::uint32_t, 3> tides;
        MDB_lbl_tbl_type texts;  // Its record size holds the reference shift, its flags the default Huffman table.
        std::array<std::uint32_t, 3> postcode_finder;
        std::array<std::uint32_t, 2> class_fields;          // Beside tables[MDB_LBL_CLASS_FIELDS].
        std::array<std::array<std::uint32_t, 3>, 4> infos;  // At 410, 422, 434 and 446.
        std::int32_t base_offset;                           // Of the subfile in its file.
    } values{};
    std::array<std::vector<std::uint8_t>, 2> buffers;
};

// Two handles on one subfile: two read positions over the same bytes.
struct MDB_net_wa_type {
    std::array<fil::FilePtr_t, 2> files;
    struct values_type {
        std::uint32_t link_offset;
        std::uint32_t link_size;
        std::uint32_t road_index_offset;
        std::uint32_t road_index_size;
        std::uint8_t address_value;
        std::uint8_t link_shift;
        std::uint8_t road_index_width;
        std::array<std::uint8_t, 9> level_index;
        std::uint16_t location_record_size;
        std::int32_t location_offset;
        std::uint32_t location_count;
        std::uint32_t flags;
        std::uint32_t value67;
        std::uint32_t value71;
        std::uint8_t value75;
        std::uint16_t block_record_size;
        std::int32_t block_offset;
        std::uint32_t block_count;
        std::uint32_t block_value;
        std::int32_t base_offset;  // Of the subfile in its file.
    } values{};
    // The road-network readers' buffer: a copy of the file block of the first handle that the last link header was
    // read from, which lies at `buffer_at`. Link records are short and read in runs.
    std::vector<std::uint8_t> buffer;
    std::uint32_t buffer_at = 0;
};

struct MDB_nod_wa_type {
    std::array<fil::FilePtr_t, 2> files;
    struct values_type {
        std::array<std::uint8_t, 127> header;  // By position: gated fields left 0, offsets with the base added.
        MDB_nod_caches_type caches;
        std::int32_t base_offset;  // Of the subfile in its file.
    } values{};
    MDB_huffman_tbl_type huffman;
    // Copies share the pages, forward records, link tables and found blocks as they share the files; opening the
    // file starts new ones, the pages, records and tables taking their room on first use. Null before that.
    std::shared_ptr<MDB_nod_pages_type> pages;
    std::shared_ptr<MDB_nod_forwards_type> forwards;
    std::shared_ptr<MDB_nod_link_tables_type> link_tables;
    std::shared_ptr<MDB_nod_found_blocks_type> found_blocks;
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
        std::uint8_t metres;  // Else feet.
        std::uint8_t elevation_layers;
        std::uint8_t shading_layers;
        std::uint32_t layer_table;
        std::uint8_t current_layer;                               // In the current set; 9: none.
        std::array<std::array<MDB_dem_layer_type, 9>, 2> layers;  // The elevation set, the shading set.
        std::int32_t base_offset;                                 // Of the subfile in its file.
        std::uint8_t current_set;                                 // 0 elevation, 1 shading.
        std::uint8_t level_chosen;                                // By MDB_dem_init_read.
        std::uint8_t level;                                       // Its level.
        // The line reader: the tile whose stream the decoder is on (0xFFFFFFFF none), and that tile's kind.
        std::uint32_t line_tile;
        std::uint8_t flat;
        std::int16_t tile_base;
        std::uint32_t tile_size;  // Bytes of its stream.
        std::uint8_t newer;       // Which line buffer holds the last line.
        UTL_jls_expand_type decoder;
        // The elevation reader: the caller's memory, and the tile kept in it (0xFFFFFFFF none).
        std::uint8_t* memory;
        std::uint32_t memory_size;
        std::uint32_t kept_tile;
        std::uint8_t kept_layer;
        std::uint32_t kept_x, kept_y;  // Its first sample in the layer.
        std::uint16_t kept_width, kept_height;
        // A tile of the elevation set that could not be decoded in the current request (0xFFFFFFFF none), which the
        // request does not decode again.
        std::uint32_t failed_tile;
        std::uint8_t failed_layer;
    } values{};
    std::array<std::vector<std::uint16_t>, 2> line_buffer;  // The DEM line buffer: sample j at index j + 1.
};

// Answers false to stop a long walk. The phase and the percentage are 0 where the walk does not know them.
using MDB_progress_callback = bool (*)(std::uint8_t phase, std::uint8_t percentage, void* context);

struct MDB_work_area_tag_type;
struct MDB_uline_type;

// Called by the format-2 line builder before it builds a line, with kind 0: the line is built only when the hook
// answers 0 and sets the kind to 2 (otherwise the builder answers the hook's status, the line as the hook left it);
// after a line is built, it is called again with kind 2 and its status is the builder's. `feature` is 2, lines.
using MDB_line_hook = int (*)(MDB_work_area_tag_type* wa, std::uint8_t* kind, std::uint8_t feature,
                              MDB_uline_type* line, std::uint16_t capacity, void* context);

// What a format-2 line reader asks of the line builder besides the road reference: the level of the line (above the
// current level, a line of the link's higher-level shape records), and the origin and resolution bits of the map
// area whose records name it, to which a higher-level line's start is relative.
struct MDB_line_request_type {
    std::uint8_t level;
    scposn_type origin;
    std::uint8_t resolution;
};

// Which of the search record's filters a walk applies. An index rather than a pointer, so that a copy of a work area
// applies its own filters.
enum class MDB_active_filter_type : std::uint8_t { none, points, lines, areas };

// A subdivision as a read made it current: its TRE record and, once read, its RGN record and extended record.
// Section positions are file positions; sections are: indexed points, points, lines, areas, road references.
struct MDB_sbdv_type {
    std::uint16_t number;
    std::uint8_t level;
    std::uint8_t resolution_bits;
    std::uint8_t extra_bits;  // Of refinements: the map's extra resolution at the lowest level number, else 0.
    scposn_type centre;
    MDB_bbox_type_tag box;
    std::uint32_t rgn_offset;
    std::uint16_t first_child;
    std::uint16_t children;
    std::uint32_t flags;
    std::array<std::uint32_t, 5> section_offset;
    std::array<std::uint32_t, 5> section_size;
    std::uint32_t point_refinement;
    std::uint8_t has_aux;  // An extended record, with region bits.
    std::uint32_t region_bits;
    std::array<std::uint32_t, 3> aux_offset;  // Extended areas, lines, points: their runs in the RGN groups.
    std::array<std::uint32_t, 3> aux_size;
};

enum { MDB_SECTION_INDEXED_POINTS, MDB_SECTION_POINTS, MDB_SECTION_LINES, MDB_SECTION_AREAS, MDB_SECTION_ROADS };

// A depth-first walk over the subdivision tree: for each depth the next number and the last of its range.
struct MDB_sbdv_walk_type {
    std::array<std::uint16_t, 9> next;
    std::array<std::uint16_t, 9> last;
    std::uint8_t depth;
    std::uint8_t started;
    std::uint32_t steps;
    std::uint32_t region_mask;  // 0: no region filtering.
    MDB_sbdv_type current;
};

// A walk over the records of one section of each subdivision that a subdivision walk yields.
struct MDB_rgn_walk_type {
    MDB_sbdv_walk_type subdivisions;
    std::uint8_t in_section;
    std::uint8_t extended;  // In the subdivision's run of extended records.
    std::uint16_t number;   // Of the next record.
    std::uint32_t position;
};

// Where the point reader stands in a subdivision: the subdivision whose RGN record it holds, the next ordinary point
// record (its number among the ordinary points, from 1, and its file position) and the next extended point (0: none
// read yet).
struct MDB_pnt_cursor_type {
    std::uint16_t subdivision;
    std::uint16_t number;
    std::uint32_t position;
    std::uint16_t aux_number;
    std::uint32_t aux_position;
};

// The search state of an open map: its window and level, and three visible-type filters.
struct MDB_srch_wa_type {
    struct values_type {
        std::uint8_t current_level;
        MDB_bbox_type_tag box;
        MDB_bbox_type_tag inner_box;  // The part of the box that is left out.
        MDB_active_filter_type active_filter;
        MDB_progress_callback progress;
        void* progress_context;
        MDB_line_hook line_hook;  // Null: none.
        void* line_hook_context;
        std::array<std::uint16_t, 9> current_subdivision;  // Of each level of the walk; 0: not started.
        std::uint32_t current_point;                       // References; 0: from the start.
        std::uint32_t current_line;
        std::uint32_t current_area;
        std::uint32_t region_mask;
        MDB_sbdv_type subdivision;        // The current one.
        MDB_sbdv_walk_type walk;          // Of mdb_get_nxt_rgn.
        MDB_rgn_walk_type line_walk;      // Of MDB_get_nxt_line.
        MDB_rgn_walk_type area_walk;      // Of MDB_get_nxt_area.
        MDB_sbdv_walk_type point_walk;    // Of MDB_get_nxt_pnt.
        MDB_sbdv_type point_subdivision;  // The subdivision of the point reader.
        MDB_pnt_cursor_type point_cursor;
        std::array<std::uint32_t, 3> road_ref;  // The last road reference read: node block, link and line index.
        MDB_line_request_type line_request;     // With the road reference, the line a line reader asks for.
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

// A stream of Huffman-coded points of an extended feature, read one point at a time: where it stands (a bit offset
// from its two base positions), where it ends, its two resolution widths, a factor for each axis (0: values carry a
// sign bit) and the point reached.
struct MDB_aux_pnt_stream_type {
    std::uint32_t bit_offset;
    std::array<std::uint32_t, 2> base;
    std::uint32_t end;  // File position.
    std::array<std::uint8_t, 2> widths;
    std::int32_t lon_factor;
    std::int32_t lat_factor;
    scposn_type point;
};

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
        MDB_aux_pnt_stream_type aux_stream;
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
