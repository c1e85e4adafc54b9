// The cache of decoded shading tiles: a red-black tree over a fixed array of entries, refilled by a clock hand, and
// the reads of tiles and shading points through it.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "MPB_FileHooks.h"
#include "MPB_Memory.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Elevation.h"

// The casts from a tree node to its entry and from a node's data to its tile record rest on this
// layout, as does inserting a record that already lies in its place.
static_assert(offsetof(mdb_dem_cache_entry_t, record) == sizeof(_UTL_rbt_node),
              "a tile record lies where the tree keeps a node's data");

namespace {

// A layer whose box reaches both of these limits goes round the whole globe, so its last column of
// tiles borders on its first.
constexpr std::uint32_t cGlobeEast = 0x7FFFFFFF;
constexpr std::int32_t cGlobeWest = INT32_MIN;

// Orders tiles by map, then layer, then number. Neighbouring tiles of a layer thus follow one
// another in the tree, which the hint in mdb_dem_shd_cache_fetch makes use of.
int CompareTiles(void const* key, void const* data, void*) {
    auto const& a = *static_cast<mdb_dem_tile_cache_node_t const*>(key);
    auto const& b = *static_cast<mdb_dem_tile_cache_node_t const*>(data);
    if (a.map_id != b.map_id) return a.map_id < b.map_id ? UTL_RBT_BEFORE : UTL_RBT_AFTER;
    if (a.layer != b.layer) return a.layer < b.layer ? UTL_RBT_BEFORE : UTL_RBT_AFTER;
    if (a.tile != b.tile) return a.tile < b.tile ? UTL_RBT_BEFORE : UTL_RBT_AFTER;
    return UTL_RBT_EQUAL;
}

// Hands out the entry under the replacement hand.
void* AllocateUnderHand(std::size_t, void* context) {
    // The tree gets no memory of its own: a node is part of its cache entry. The hand must
    // therefore point at the entry being inserted when UTL_rbt_insert is called.
    auto* cache = static_cast<MDB_dem_tile_cache_t*>(context);
    return &cache->entries[cache->hand].node;
}

bool SameKey(mdb_dem_tile_cache_node_t const& a, mdb_dem_tile_cache_node_t const& b) {
    return a.map_id == b.map_id && a.layer == b.layer && a.tile == b.tile;
}

void FreeSamples(mdb_dem_tile_cache_node_t* record) {
    std::free(record->samples);
    record->samples = nullptr;
}

// Takes an entry out of the cache: out of the tree, free, without samples.
int Evict(MDB_dem_tile_cache_t* cache, mdb_dem_cache_entry_t* entry) {
    // The hint must go first, since a later fetch would step from it to its tree successor, and an
    // evicted entry has no place in the tree.
    if (cache->hint == entry) cache->hint = nullptr;
    // A map_id of 0 marks an entry that is free and outside the tree. It is set after the deletion
    // because map_id is part of the key that the tree compares.
    if (entry->record.map_id != 0) {
        if (UTL_rbt_delete(&cache->tree, &entry->record) != UTL_RBT_DONE) return MDB_FAILED;
        entry->record.map_id = 0;
    }
    FreeSamples(&entry->record);
    return MDB_DONE;
}

// Reads a tile into the victim's record, with room made by evicting older tiles: 0, 2 or the read's status.
int Fill(MDB_dem_tile_cache_t* cache, MDB_work_area_tag_type* wa, mdb_dem_cache_entry_t* victim) {
    mdb_dem_tile_cache_node_t& r = victim->record;
    std::uint8_t lastColumn = 0, lastRow = 0;
    mdb_dem_get_quad_dim(wa, r.tile, &r.height, &r.width, &lastColumn, &lastRow);
    std::size_t const size = std::size_t{r.width} * r.height;
    if (size > MDB_DEM_MOST_TILE_BYTES) return 2;  // As if no memory could be found, whatever the system grants.
    void* block = nullptr;
    // At least one byte is asked for, so that a null block means a lack of memory and not an empty
    // tile.
    MDB_mem_alloc(size == 0 ? 1 : size, &block);
    // Oldest first by the clock, from the hand that rests on the victim, and never the victim.
    for (std::uint32_t step = 1; block == nullptr && cache->tree.count > 0 && step < cache->count; ++step) {
        mdb_dem_cache_entry_t* older = &cache->entries[(cache->hand + step) % cache->count];
        if (older->record.map_id == 0) continue;
        if (Evict(cache, older) != MDB_DONE) return 1;
        MDB_mem_alloc(size == 0 ? 1 : size, &block);
    }
    if (block == nullptr) return 2;
    r.samples = static_cast<std::uint8_t*>(block);
    // This assignment replaces all the flags, so the referenced mark has to be set by the caller
    // after the fill.
    r.flags = static_cast<std::uint8_t>((lastRow ? MDB_DEM_LAST_ROW : 0) | (lastColumn ? MDB_DEM_LAST_COLUMN : 0));
    if (int const status = read_tile(wa, &r, r.tile); status != MDB_DONE) {
        FreeSamples(&r);
        return status;
    }
    return 0;
}

}  // namespace

// Sets up `count` free entries in one block. The tree keeps a pointer to the cache for
// AllocateUnderHand, so the cache must stay at the same address until it is destroyed.
int MDB_dem_cache_init(MDB_dem_tile_cache_t* cache, std::uint32_t count) {
    *cache = {};
    if (count == 0) return MDB_FAILED;
    void* block = nullptr;
    MDB_mem_alloc(std::size_t{count} * sizeof(mdb_dem_cache_entry_t), &block);
    if (block == nullptr) return MDB_NO_ROOM;
    cache->entries = static_cast<mdb_dem_cache_entry_t*>(block);
    // The allocation gives raw memory, so the entries are constructed in place, with no samples
    // and out of the tree.
    for (std::uint32_t i = 0; i < count; ++i) new (&cache->entries[i]) mdb_dem_cache_entry_t{};
    cache->count = count;
    cache->tree = {nullptr, cache, CompareTiles, AllocateUnderHand, nullptr, sizeof(mdb_dem_tile_cache_node_t),
                   nullptr, 0};
    UTL_rbt_tree_init(&cache->tree);
    return MDB_DONE;
}

// Freeing the samples and the entry array is enough, as the tree's nodes lie inside the entries. A
// cleared cache passes through without effect.
void MDB_dem_cache_destroy(MDB_dem_tile_cache_t* cache) {
    for (std::uint32_t i = 0; i < cache->count; ++i) FreeSamples(&cache->entries[i].record);
    std::free(cache->entries);
    *cache = {};
}

// Decodes a tile line by line into one byte per sample. The record must already have its
// dimensions and room for width times height bytes, and the shading layer must be the current one.
int read_tile(MDB_work_area_tag_type* wa, mdb_dem_tile_cache_node_t* record, std::uint32_t tile) {
    MDB_dem_layer_type const* layer = mdb_dem_current_layer(wa);
    if (layer == nullptr) return MDB_FAILED;
    auto const& v = wa->dem.values;
    for (std::uint16_t line = 0; line < record->height; ++line) {
        if (mdb_dem_read_line(wa, tile, line) != MDB_DONE) return MDB_FAILED;
        if (v.flat) {  // Every line of a flat tile reads as zeros, so every value is the base.
            std::memset(record->samples, static_cast<std::uint8_t>(v.tile_base),
                        std::size_t{record->width} * record->height);
            return MDB_DONE;
        }
        std::uint16_t const* samples = mdb_dem_line(wa);
        for (std::uint32_t i = 0; i < record->width; ++i) {
            // The value of column i stands at index i + 1 of the line buffer. It is held between
            // the layer's limits before being cut to a byte: base 100 plus 60 with a maximum of
            // 150 stores 150.
            std::int32_t value = std::min<std::int32_t>(layer->maximum, samples[i + 1] + v.tile_base);
            value = std::max<std::int32_t>(value, layer->minimum);
            record->samples[std::size_t{line} * record->width + i] = static_cast<std::uint8_t>(value);
        }
    }
    return MDB_DONE;
}

// Moves the hand to an entry that may be reused and empties it, leaving the hand there for the
// caller. A referenced entry loses its mark and is passed over once, so recently used tiles
// outlast the others.
int find_replacement(MDB_dem_tile_cache_t* cache, std::uint8_t mode) {
    // Two turns of the hand at most: the first clears every referenced bit it passes.
    for (std::uint32_t step = 0; step < 2 * cache->count + 1; ++step) {
        mdb_dem_cache_entry_t* entry = &cache->entries[cache->hand];
        bool const free = entry->record.map_id == 0;
        // In mode 0 a free entry is taken at once, even if its referenced bit is still set; other
        // modes go by that bit alone.
        if ((mode == 0 && free) || !(entry->record.flags & MDB_DEM_REFERENCED)) return Evict(cache, entry);
        entry->record.flags = static_cast<std::uint8_t>(entry->record.flags & ~MDB_DEM_REFERENCED);
        cache->hand = (cache->hand + 1) % cache->count;
    }
    return MDB_FAILED;
}

// Returns the cached record of a shading tile and reads the tile in if needed. The record stays
// the cache's property, and a later fetch may evict it, so its samples shouldn't be held across
// calls.
int mdb_dem_shd_cache_fetch(MDB_dem_tile_cache_t* cache, MDB_work_area_tag_type* wa, std::uint32_t tile,
                            mdb_dem_tile_cache_node_t** record) {
    *record = nullptr;
    std::uint8_t layerIndex = 0;
    if (!MDB_fopen_chk(wa->dem.file) || cache->count == 0) return MDB_NONE;
    MDB_dem_layer_type const* layer = mdb_dem_shading_layer(wa, &layerIndex);
    if (layer == nullptr || tile >= std::uint32_t{layer->columns} * layer->rows) return MDB_NONE;

    // In a full cache, each fetch also clears one referenced mark with a second hand. Tiles that
    // haven't been used for a while thereby become replaceable before the main hand reaches them.
    if (cache->tree.count == cache->count) {
        auto& clearing = cache->entries[cache->clearing].record;
        if (clearing.map_id != 0) clearing.flags = static_cast<std::uint8_t>(clearing.flags & ~MDB_DEM_REFERENCED);
        cache->clearing = (cache->clearing + 1) % cache->count;
    }
    mdb_dem_tile_cache_node_t key{};
    key.layer = layerIndex;
    key.tile = tile;
    key.map_id = wa->values.map_id;
    mdb_dem_cache_entry_t* hit = nullptr;
    // Requests tend to repeat a tile or go on to its neighbour, so the last entry and its
    // successor are tried first. After tile 41, a cached tile 42 is found without a search from
    // the root.
    if (cache->hint != nullptr) {
        if (SameKey(cache->hint->record, key)) {
            hit = cache->hint;
        } else if (_UTL_rbt_node* next = nullptr;
                   UTL_rbt_inorder_next(&cache->hint->node, &next) == UTL_RBT_DONE &&
                   SameKey(*static_cast<mdb_dem_tile_cache_node_t*>(UTL_rbt_data(next)), key)) {
            hit = reinterpret_cast<mdb_dem_cache_entry_t*>(next);
        }
    }
    if (_UTL_rbt_node* found = nullptr; hit == nullptr && UTL_rbt_search(&cache->tree, &key, &found) == UTL_RBT_DONE) {
        hit = reinterpret_cast<mdb_dem_cache_entry_t*>(found);
    }
    if (hit != nullptr) {
        cache->hint = hit;
        hit->record.flags |= MDB_DEM_REFERENCED;
        *record = &hit->record;
        return MDB_DONE;
    }

    // Filling reads through the current layer, so the shading layer has to be current until the
    // switch back near the end. A hit needs no switch.
    if (int const status = mdb_dem_switch_lyr_typ(wa, 1); status != MDB_DONE) return status;
    int status = find_replacement(cache, 0);
    mdb_dem_cache_entry_t* victim = &cache->entries[cache->hand];
    if (status == MDB_DONE) {
        // Overwriting the whole record loses nothing, since a successful find_replacement has
        // already freed its samples.
        victim->record = key;
        status = Fill(cache, wa, victim);
    }
    if (status == MDB_DONE) {
        std::uint32_t const hand = cache->hand;
        // The insertion takes its node from under the hand, so the hand is put on the victim; if
        // the insertion fails, it goes back to where it was.
        cache->hand = static_cast<std::uint32_t>(victim - cache->entries);
        victim->record.flags |= MDB_DEM_REFERENCED;
        if (UTL_rbt_insert(&cache->tree, &victim->record, nullptr) != UTL_RBT_DONE) {
            FreeSamples(&victim->record);
            cache->hand = hand;
            status = 1;
        } else {
            cache->hint = victim;
            // Stepping past the new tile makes it the last one that the hand will come to again.
            cache->hand = (cache->hand + 1) % cache->count;
            *record = &victim->record;
        }
    }
    if (status != MDB_DONE) victim->record.map_id = 0;  // A failed fill leaves the entry free, outside the tree.
    mdb_dem_switch_lyr_typ(wa, 0);
    return status;
}

// Reads one shading value, either the sample itself or a blend of four neighbouring samples, which
// may come from up to four tiles. The result stays MDB_DEM_NO_VALUE unless the call succeeds.
int mdb_dem_shd_cache_get_pnt(MDB_dem_tile_cache_t* cache, MDB_work_area_tag_type* wa,
                              mdb_dem_read_struct const* request, std::uint32_t* value, std::uint8_t interpolate) {
    *value = MDB_DEM_NO_VALUE;
    mdb_dem_tile_cache_node_t* record = nullptr;
    if (!interpolate) {
        if (int const status = mdb_dem_shd_cache_fetch(cache, wa, request->tile, &record); status != MDB_DONE)
            return status;
        if (record->samples == nullptr) return MDB_NO_ROOM;
        if (request->row >= record->height || request->column >= record->width) return MDB_FAILED;
        *value = record->samples[std::size_t{request->row} * record->width + request->column];
        return MDB_DONE;
    }
    if (!MDB_fopen_chk(wa->dem.file)) return MDB_NONE;
    std::uint8_t layerIndex = 0;
    MDB_dem_layer_type const* found = mdb_dem_shading_layer(wa, &layerIndex);
    if (found == nullptr) return MDB_NONE;
    // Copied because the fetches below switch the layer type while these dimensions are still in
    // use.
    MDB_dem_layer_type const layer = *found;
    bool const globe = static_cast<std::uint32_t>(layer.box.east) == cGlobeEast && layer.box.west == cGlobeWest;
    std::int32_t corners[4] = {};
    std::uint8_t flags = 0;
    std::uint16_t firstWidth = 0, firstHeight = 0;
    std::uint32_t fetched = 0xFFFFFFFF;
    // Bit 0 of k moves one column on and bit 1 one row on, so the corners are here, next column,
    // next row, and both. Corners in the same tile share one fetch.
    for (int k = 0; k < 4; ++k) {
        std::uint32_t tile = request->tile;
        std::uint32_t row = request->row + (k >> 1);
        std::uint32_t column = request->column + (k & 1);
        if (k > 0) {
            // A column past the first tile's width belongs to the next tile: with a width of 64,
            // column 64 becomes column 0 there. On a globe the last tile leads back to the first
            // of its row: with 8 columns, tile 23 goes to 23 - 7 = 16.
            if (column >= firstWidth) {
                if (!(flags & MDB_DEM_LAST_COLUMN)) {
                    tile += 1;
                    column -= layer.tile_width;
                } else if (globe && column >= layer.last_width) {
                    tile -= tile % layer.columns;
                    column = 0;
                }
            }
            if (row >= firstHeight && !(flags & MDB_DEM_LAST_ROW)) {
                // Tiles are numbered row by row, so the one in the next row is a whole row of
                // columns further on.
                tile += layer.columns;
                row -= layer.tile_height;
            }
        }
        if (tile != fetched || record == nullptr) {
            if (int const status = mdb_dem_shd_cache_fetch(cache, wa, tile, &record); status != MDB_DONE) {
                if (k > 0 && status == MDB_NONE) {  // No such tile beyond the layer's edge: the first corner's value.
                    corners[k] = corners[0];
                    // Forgetting the tile makes the next corner fetch its own, since no record is
                    // at hand now.
                    fetched = 0xFFFFFFFF;
                    record = nullptr;
                    continue;
                }
                return status;
            }
            fetched = tile;
        }
        if (record->samples == nullptr) return MDB_NO_ROOM;
        // The size and edge flags of the first tile are copied because `record` moves on to other
        // tiles while they still decide where the later corners lie.
        if (k == 0) {
            flags = record->flags;
            firstWidth = record->width;
            firstHeight = record->height;
            if (row >= record->height || column >= record->width) return MDB_FAILED;
        }
        // A corner that falls outside its tile, as at the edge of a layer, takes the first
        // corner's value and so adds no slope.
        corners[k] = row < record->height && column < record->width
                         ? record->samples[std::size_t{row} * record->width + column]
                         : corners[0];
    }
    // Blends along the rows on both sides, then across the columns. Fractions are in 256ths: from
    // 100 to 140 with a fraction of 64 gives 100 + (40 * 64 >> 8) = 110.
    std::int32_t const left = corners[0] + (((corners[2] - corners[0]) * request->row_fraction) >> 8);
    std::int32_t const right = corners[1] + (((corners[3] - corners[1]) * request->row_fraction) >> 8);
    *value = static_cast<std::uint32_t>(left + (((right - left) * request->column_fraction) >> 8));
    return MDB_DONE;
}

// Reads a shading tile into the caller's own record, without the cache. Samples from an earlier
// call are freed first, so a new record must start with a null pointer. The caller owns the new
// samples, which stay attached even when the read fails.
int mdb_dem_shd_get_tile(MDB_work_area_tag_type* wa, mdb_dem_tile_cache_node_t* record, std::uint32_t tile) {
    std::uint8_t layerIndex = 0;
    if (!MDB_fopen_chk(wa->dem.file)) return MDB_NONE;
    MDB_dem_layer_type const* layer = mdb_dem_shading_layer(wa, &layerIndex);
    if (layer == nullptr || tile >= std::uint32_t{layer->columns} * layer->rows) return MDB_NONE;
    std::free(record->samples);
    *record = {};
    record->layer = layerIndex;
    record->tile = tile;
    record->map_id = wa->values.map_id;
    // The dimensions and lines below are those of the current layer, so the switch must come
    // before them, and it is undone on success and failure alike.
    mdb_dem_switch_lyr_typ(wa, 1);
    std::uint8_t lastColumn = 0, lastRow = 0;
    mdb_dem_get_quad_dim(wa, tile, &record->height, &record->width, &lastColumn, &lastRow);
    record->flags =
        static_cast<std::uint8_t>((lastRow ? MDB_DEM_LAST_ROW : 0) | (lastColumn ? MDB_DEM_LAST_COLUMN : 0));
    void* block = nullptr;
    // The extra byte keeps the request above zero for an empty tile.
    MDB_mem_alloc(std::size_t{record->width} * record->height + 1, &block);
    int status = block == nullptr ? 2 : 0;
    record->samples = static_cast<std::uint8_t*>(block);
    if (status == MDB_DONE) status = read_tile(wa, record, tile);
    mdb_dem_switch_lyr_typ(wa, 0);
    return status;
}
