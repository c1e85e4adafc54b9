// A map's elevation: heights at positions from its elevation layers, and hill shading over a raster window from its
// shading layers through a tile cache that outlives single requests.
//
// The DEM subfile (docs/map-format.md) holds up to nine elevation layers and nine shading layers, one of each per
// level, cut into tiles of coded samples. A sample's value is sample + tile base, clamped to the layer's bounds; a
// flat tile has no stream and every value is its base. Shade values are bytes. The reader reads one set at a time:
// `mdb_dem_switch_lyr_typ` chooses it, and every switch resets the line reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "bits/MDB_RedBlackTree.h"
#include "core/MDB_WorkArea.h"

inline constexpr std::uint32_t MDB_DEM_NO_VALUE = 0x80000000;  // Outside every layer.
inline constexpr std::uint32_t MDB_DEM_NO_TILES = 0x80000001;  // In a layer without tiles.

// 0 with the set current (0 elevation, 1 shading): the current layer becomes that set's layer of the same level,
// or none. 3 for the shading set of a DEM without one; 1 for another kind.
int mdb_dem_switch_lyr_typ(MDB_work_area_tag_type* wa, std::uint8_t kind);
// Decodes line `line` of a tile of the current layer into the DEM line buffer (sample j at index j + 1) and sets the
// flat flag and tile base: 0; 1 without a current layer with tiles, for a tile or line out of range, or when the
// tile cannot be read. Lines of one tile continue its stream; another tile restarts it.
int mdb_dem_read_line(MDB_work_area_tag_type* wa, std::uint32_t tile, std::uint16_t line);
// The current layer's record in the current set, or null.
MDB_dem_layer_type const* mdb_dem_current_layer(MDB_work_area_tag_type const* wa);
// The shading layer of the level elevations are read at, with its index, or null; the current set stays.
MDB_dem_layer_type const* mdb_dem_shading_layer(MDB_work_area_tag_type const* wa, std::uint8_t* index);
// The line the last mdb_dem_read_line decoded.
std::uint16_t const* mdb_dem_line(MDB_work_area_tag_type const* wa);

// The memory MDB_dem_init_read needs for the elevation layer of a level: two line buffers and a tile of 16-bit
// values; 0 when the level has no elevation layer, or tiles so large that the need passes 32 bits.
std::uint32_t MDB_dem_get_min_mem_size(MDB_work_area_tag_type const* wa, std::uint8_t level);
// Reads elevations at that level from now on, keeping the last decoded tile in `memory`, which must outlive the
// reads: 0; 2 when `size` is below the minimum (or the level has no elevation layer); 1 without DEM data.
int MDB_dem_init_read(MDB_work_area_tag_type* wa, std::uint8_t level, void* memory, std::uint32_t size,
                      std::uint32_t* scratch);
// The elevation at a position in 1/256 metre, bilinear between the four samples around it: 0 with the value, or
// with MDB_DEM_NO_VALUE outside the layer and MDB_DEM_NO_TILES for a layer without tiles; 1 when a tile cannot be
// read; 2 without memory from MDB_dem_init_read. The level is that of MDB_dem_init_read, else the lowest that has
// an elevation layer. `options` is carried.
int MDB_dem_get_pnt(MDB_work_area_tag_type* wa, scposn_type const* position, std::uint8_t options,
                    std::uint32_t* value);

// A decoded shading tile as the cache keeps it.
struct mdb_dem_tile_cache_node_t {
    std::uint8_t flags;  // Bit 0 referenced, 1 in the last tile row, 2 in the last tile column.
    std::uint8_t layer;
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t tile;
    std::uint32_t map_id;   // 0: a free entry.
    std::uint8_t* samples;  // Shade values, row by row; owned (std::free).
};

enum : std::uint8_t { MDB_DEM_REFERENCED = 1, MDB_DEM_LAST_ROW = 2, MDB_DEM_LAST_COLUMN = 4 };

// One cache entry: a tree node with its tile record right behind it.
struct mdb_dem_cache_entry_t {
    _UTL_rbt_node node;
    mdb_dem_tile_cache_node_t record;
};

// A fixed number of tiles of any maps and layers, indexed by (map id, layer, tile) and refilled by a clock.
struct MDB_dem_tile_cache_t {
    mdb_dem_cache_entry_t* entries;
    UTL_rbt_tree tree;
    mdb_dem_cache_entry_t* hint;  // The last entry found.
    std::uint32_t hand;           // Replacement.
    std::uint32_t clearing;
    std::uint32_t count;
};

// 0 with `count` free entries; 1 for a count of 0; 2 without memory.
int MDB_dem_cache_init(MDB_dem_tile_cache_t* cache, std::uint32_t count);
void MDB_dem_cache_destroy(MDB_dem_tile_cache_t* cache);  // Frees every tile and the entries.

// The size of a tile of the current layer: the last-row height and last-column width at the edges.
void mdb_dem_get_quad_dim(MDB_work_area_tag_type const* wa, std::uint32_t tile, std::uint16_t* height,
                          std::uint16_t* width, std::uint8_t* lastColumn, std::uint8_t* lastRow);
// Fills a record's samples (already allocated for its size) with the shade values of the tile's lines: 0 or 1.
int read_tile(MDB_work_area_tag_type* wa, mdb_dem_tile_cache_node_t* record, std::uint32_t tile);
// Frees the entry under the replacement hand (mode 0: the first free or unreferenced; 1: unreferenced): 0, or 1
// when it cannot leave the tree.
int find_replacement(MDB_dem_tile_cache_t* cache, std::uint8_t mode);
// The largest shading tile that the cache takes: a damaged layer record may give tiles of 65,535 by 65,535 samples,
// and a flat tile needs no stream in the file to fill them.
inline constexpr std::size_t MDB_DEM_MOST_TILE_BYTES = 16u << 20;
// A shading tile of the map's current layer, from the cache or read into it: 0 with the record, referenced; 3 for
// no DEM, layer, shading or such tile; 2 without memory even after evicting every other tile, and for a tile of more
// than MDB_DEM_MOST_TILE_BYTES samples; 1 when it cannot be read. The reader is on the elevation set afterwards.
int mdb_dem_shd_cache_fetch(MDB_dem_tile_cache_t* cache, MDB_work_area_tag_type* wa, std::uint32_t tile,
                            mdb_dem_tile_cache_node_t** record);

// Where a value is asked: a tile of the shading layer, the row and column in it, and 8-bit fractions towards the
// next row and column.
struct mdb_dem_read_struct {
    std::uint32_t tile;
    std::uint8_t row_fraction;
    std::uint16_t row;
    std::uint8_t column_fraction;
    std::uint16_t column;
};
// A shade value, of the sample itself or interpolated from the four around it: 0; 1 for a row or column outside
// the tile; 2 for a tile without samples; else the fetch's status. `*value` is MDB_DEM_NO_VALUE until one is found.
int mdb_dem_shd_cache_get_pnt(MDB_dem_tile_cache_t* cache, MDB_work_area_tag_type* wa,
                              mdb_dem_read_struct const* request, std::uint32_t* value, std::uint8_t interpolate);
// Reads one shading tile into a record of the caller's, without the cache (its old samples are freed first): 0;
// 2 without memory; else as the fetch.
int mdb_dem_shd_get_tile(MDB_work_area_tag_type* wa, mdb_dem_tile_cache_node_t* record, std::uint32_t tile);

// One row of output: `columns` values of the raster's row `row`, −1 where no map has a value.
struct MDB_dem_shade_output_t {
    std::uint32_t row;
    std::uint32_t columns;
    std::int32_t const* values;
};
using MDB_dem_shade_output_cb = int (*)(MDB_dem_shade_output_t const* output, void* user);
// The work area of map `map` (from 0) for the window: 0, or anything else when there is none.
using MDB_dem_fetch_cb = int (*)(std::uint32_t map, MDB_bbox_type_tag const* window, MDB_work_area_tag_type** wa,
                                 void* user);

struct MDB_dem_shade_info_t {
    std::uint8_t options;  // Bit 0 rows of elevations, bit 1 rows of shade values.
    std::uint8_t carried[2];
    std::int32_t* work;  // At least columns entries for each kind of output asked.
    std::uint32_t work_length;
    MDB_dem_tile_cache_t* cache;
    std::int32_t* shade_table;  // Carried.
    std::uint32_t shade_length;
    std::uint32_t columns;
    std::uint32_t rows;
    MDB_bbox_type_tag window;
    MDB_dem_shade_output_cb output;
    void* output_user;
    MDB_dem_fetch_cb fetch;
    void* fetch_user;
};

// Shades the window cell by cell, each cell from the value at its centre in the first fetched map whose shading
// (or elevation) layer holds it, row by row from the north: 0; 3 when no fetched map has shading; 2 for a work
// buffer too small; else the first failing status, of the output callback too.
int MDB_dem_get_shades(MDB_dem_shade_info_t const* request);
