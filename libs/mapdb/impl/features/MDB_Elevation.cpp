// Heights at positions from the elevation layers (MDB_dem_get_pnt) and hill shading over a raster window
// (MDB_dem_get_shades). The tile cache is in MDB_ShadeCache.cpp and the tile decoder in MDB_ElevationLines.cpp.
#include "features/MDB_Elevation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"

namespace {

using mdb::cNone;
// LayerCount caps both sets at this number, so real layer indices run from 0 to 8 and 9 can stand
// for no layer.
constexpr std::uint8_t cNoLayer = 9;
// Bytes in one record of the tile table. mdb_dem_read_line takes from it two 32-bit and two 16-bit
// little-endian fields: stream offset, stream size, base height and greatest sample value.
constexpr std::uint32_t cTileEntry = 12;
// Ends the map loop of MDB_dem_get_shades even when the fetch callback keeps delivering maps.
constexpr std::uint32_t cMostMaps = 4096;

// Set 0 holds the elevation layers and set 1 the shading layers. The cap keeps a larger count in
// the data from leading past index 8.
std::uint8_t LayerCount(MDB_dem_wa_type::values_type const& v, int set) {
    return std::min<std::uint8_t>(set == 0 ? v.elevation_layers : v.shading_layers, cNoLayer);
}

// The first match wins when two layers share a level. A level without a layer gives cNoLayer,
// which callers must test before indexing.
std::uint8_t LayerOfLevel(MDB_dem_wa_type::values_type const& v, int set, std::uint8_t level) {
    for (std::uint8_t i = 0; i < LayerCount(v, set); ++i) {
        if (v.layers[set][i].level == level) return i;
    }
    return cNoLayer;
}

// The level elevations are read at: the chosen one, else the lowest that has an elevation layer.
bool ReadLevel(MDB_dem_wa_type::values_type const& v, std::uint8_t* level) {
    // A chosen level is passed on without a look at the layers, so LayerOfLevel may still answer
    // cNoLayer for it.
    if (v.level_chosen) {
        *level = v.level;
        return true;
    }
    if (LayerCount(v, 0) == 0) return false;
    *level = 0xFF;
    // The 0xFF start is above or equal to whatever a layer can hold, so the minimum comes from the
    // layers themselves; there is at least one here.
    for (std::uint8_t i = 0; i < LayerCount(v, 0); ++i) *level = std::min(*level, v.layers[0][i].level);
    return true;
}

// Must run whenever the set, the level or the caller's memory changes. SampleAt compares layer
// indices but not sets, so index 0 of the shading set would otherwise pass for index 0 of the
// elevation set. Clearing line_tile makes the next mdb_dem_read_line load the tile's record again,
// and clearing kept_tile drops the decoded samples.
void ResetLines(MDB_dem_wa_type::values_type& v) {
    v.line_tile = cNone;
    v.flat = 0;
    v.tile_base = 0;
    v.kept_tile = cNone;
}

// Describes one tile's stream by absolute file offset and length. It lives on the stack of
// mdb_dem_read_line and is valid for one decoder call.
struct StreamSource_t {
    fil::FilePtr_t const* file;
    std::uint64_t start;
    std::uint64_t size;
};

// Serves the tile's stream, zeros past its end.
std::uint8_t ReadStream(std::uint8_t* destination, std::uint32_t count, std::uint32_t* position, void* context) {
    auto const& s = *static_cast<StreamSource_t const*>(context);
    // Zeroing comes first, so a request that runs over the end needs no separate padding. With
    // start 1000, size 50, position 1040 and count 16, ten bytes come from the file and the last
    // six stay zero.
    std::memset(destination, 0, count);
    std::uint64_t const from = *position;
    std::uint64_t const end = s.start + s.size;
    // A request wholly past the end counts as a success with zeros; a result of 1 is kept for a
    // failed file read. The position is read here and left as it is.
    if (from >= end) return 0;
    auto const take = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, end - from));
    return mdb_fread(*s.file, static_cast<std::int64_t>(from), destination, take, nullptr) == 0 ? 0 : 1;
}

// The last column of tiles has its own width. Three columns of 64 with a last width of 20 give 2 *
// 64 + 20 = 148 samples.
std::uint64_t SamplesAcross(MDB_dem_layer_type const& l) {
    return (l.columns - 1ull) * l.tile_width + l.last_width;
}
std::uint64_t SamplesDown(MDB_dem_layer_type const& l) {
    return (l.rows - 1ull) * l.tile_height + l.last_height;
}

// Decoded samples are unsigned offsets from the tile's base height, which may be negative. The sum
// is made in 32 bits, so it cannot wrap before it is limited to the layer's range.
std::int32_t Value(MDB_dem_layer_type const& layer, MDB_dem_wa_type::values_type const& v, std::uint16_t sample) {
    return std::clamp<std::int32_t>(std::int32_t{sample} + v.tile_base, layer.minimum, layer.maximum);
}

// A position as a sample position of a layer with 8-bit fractions: false outside it.
bool SamplePosition(MDB_dem_layer_type const& l, scposn_type const& p, std::uint64_t* x, std::uint64_t* y) {
    // Unsigned differences make a box work that crosses the point where longitude wraps from its
    // greatest to its least value. The distance is then scaled to samples times 256: with a span
    // of 1000 and 101 samples, dx = 255 gives 255 * 100 * 256 / 1000 = 6528, which is sample 25
    // and fraction 128, or 25.5.
    auto const dx = static_cast<std::uint32_t>(p.lon) - static_cast<std::uint32_t>(l.box.west);
    auto const spanX = static_cast<std::uint32_t>(l.box.east) - static_cast<std::uint32_t>(l.box.west);
    auto const dy = static_cast<std::uint32_t>(l.box.north) - static_cast<std::uint32_t>(p.lat);
    auto const spanY = static_cast<std::uint32_t>(l.box.north) - static_cast<std::uint32_t>(l.box.south);
    // Latitude does not wrap, so it is tested with signs as well; a box whose north lies below its
    // south turns every latitude away.
    if (dx > spanX || dy > spanY || p.lat > l.box.north || p.lat < l.box.south) return false;
    *x = spanX == 0 ? 0 : std::uint64_t{dx} * (SamplesAcross(l) - 1) * 256 / spanX;
    *y = spanY == 0 ? 0 : std::uint64_t{dy} * (SamplesDown(l) - 1) * 256 / spanY;
    // A position on the east or south edge gives exactly the last sample with fraction 0, which
    // has no neighbour beyond it; ElevationAt handles that case.
    return true;
}

// Multiplies by 19975 / 65536, about 0.3048, keeping one extra bit for the rounding. One foot is
// 256 here: 256 * 19975 = 5113600, shifted by 15 gives 156, and (156 + 1) >> 1 = 78, or 78/256
// metre. Negative values take the other branch because the right shift rounds down; -256 gives
// -79.
std::int32_t FeetToMetres(std::int64_t value) {
    std::int64_t const t = value * 19975;
    return static_cast<std::int32_t>(t >= 0 ? ((t >> 15) + 1) >> 1 : ((t >> 15) - 1) >> 1);
}

}  // namespace

// Null when the current index is cNoLayer or beyond the count of the current set. The pointer
// leads into the work area and goes stale in meaning once the set or layer is switched.
MDB_dem_layer_type const* mdb_dem_current_layer(MDB_work_area_tag_type const* wa) {
    auto const& v = wa->dem.values;
    if (v.current_layer >= LayerCount(v, v.current_set)) return nullptr;
    return &v.layers[v.current_set][v.current_layer];
}

// Matches by level and not by index, since the two sets may list their levels differently. The
// level of the current layer comes first, and ReadLevel is asked when there is none. When no level
// is found, *index is left untouched.
MDB_dem_layer_type const* mdb_dem_shading_layer(MDB_work_area_tag_type const* wa, std::uint8_t* index) {
    auto const& v = wa->dem.values;
    std::uint8_t level = 0;
    if (v.current_layer < LayerCount(v, v.current_set)) {
        level = v.layers[v.current_set][v.current_layer].level;
    } else if (!ReadLevel(v, &level)) {
        return nullptr;
    }
    *index = LayerOfLevel(v, 1, level);
    return *index == cNoLayer ? nullptr : &v.layers[1][*index];
}

// The line last decoded by mdb_dem_read_line, or null before a tile has been loaded. Its first
// sample is at index 1, not 0.
std::uint16_t const* mdb_dem_line(MDB_work_area_tag_type const* wa) {
    auto const& lines = wa->dem.line_buffer[wa->dem.values.newer & 1];
    return lines.empty() ? nullptr : lines.data();
}

// Changes between elevation (0) and shading (1) layers while staying at the same level. It answers
// MDB_DONE even when the new set has no layer of that level; mdb_dem_current_layer is null from
// then on.
int mdb_dem_switch_lyr_typ(MDB_work_area_tag_type* wa, std::uint8_t kind) {
    auto& v = wa->dem.values;
    if (kind > 1) return MDB_FAILED;
    if (kind == 1 && v.shading_layers == 0) return MDB_NONE;
    std::uint8_t level = 0;
    // The level has to be taken before current_set is overwritten below, because the old set and
    // index are what name it.
    bool const known = v.current_layer < LayerCount(v, v.current_set)
                           ? (level = v.layers[v.current_set][v.current_layer].level, true)
                           : ReadLevel(v, &level);
    v.current_set = kind;
    v.current_layer = known ? LayerOfLevel(v, kind, level) : cNoLayer;
    ResetLines(v);
    return MDB_DONE;
}

// Tiles are numbered row by row, so with 4 columns and 3 rows tile 11 lies in the last column and
// the last row and gets both last sizes. The tile number is not checked here; mdb_dem_read_line
// does that itself.
void mdb_dem_get_quad_dim(MDB_work_area_tag_type const* wa, std::uint32_t tile, std::uint16_t* height,
                          std::uint16_t* width, std::uint8_t* lastColumn, std::uint8_t* lastRow) {
    MDB_dem_layer_type const* l = mdb_dem_current_layer(wa);
    *height = *width = 0;
    *lastColumn = *lastRow = 0;
    // With no layer both sizes stay 0, which callers take as a failure. The test for zero columns
    // also guards the divisions below.
    if (l == nullptr || l->columns == 0) return;
    *lastRow = tile / l->columns + 1u == l->rows;
    *lastColumn = tile % l->columns + 1u == l->columns;
    *height = *lastRow ? l->last_height : l->tile_height;
    *width = *lastColumn ? l->last_width : l->tile_width;
}

// Loads the tile's record and sets the decoder up when the tile changes, then lets the decoder
// advance to the line. SampleAt asks for lines in rising order, so the decoder's state carries on
// from one call to the next. The result is fetched with mdb_dem_line.
int mdb_dem_read_line(MDB_work_area_tag_type* wa, std::uint32_t tile, std::uint16_t line) {
    auto& v = wa->dem.values;
    MDB_dem_layer_type const* l = mdb_dem_current_layer(wa);
    // The product is widened to unsigned 32 bits, as two 16-bit counts could overflow int. A
    // negative tolerance is refused because it is cast to an unsigned value for the decoder.
    if (l == nullptr || l->tiles == 0 || tile >= std::uint32_t{l->columns} * l->rows || l->tolerance < 0)
        return MDB_FAILED;
    std::uint16_t height = 0, width = 0;
    std::uint8_t lastColumn = 0, lastRow = 0;
    mdb_dem_get_quad_dim(wa, tile, &height, &width, &lastColumn, &lastRow);
    if (line >= height || width == 0) return MDB_FAILED;
    if (tile != v.line_tile) {
        std::uint8_t entry[cTileEntry];
        // Cleared before the read, so that a failure leaves no tile marked as loaded and the next
        // call reads the record again.
        v.line_tile = cNone;
        if (mdb_fread(wa->dem.file, std::int64_t{l->tiles} + std::int64_t{tile} * cTileEntry, entry, cTileEntry,
                      nullptr) != 0) {
            return MDB_FAILED;
        }
        // Little-endian bytes. The top byte is widened to unsigned first, as shifting it by 24 as
        // an int could reach the sign bit.
        auto const u32 = [&](int at) {
            return entry[at] | entry[at + 1] << 8 | entry[at + 2] << 16 | std::uint32_t{entry[at + 3]} << 24;
        };
        // A greatest sample value of 0 means that no sample can differ from the base, so such a
        // tile is treated as flat and its stream is not decoded.
        std::uint16_t const maxval = static_cast<std::uint16_t>(entry[10] | entry[11] << 8);
        v.flat = maxval == 0;
        v.tile_base = static_cast<std::int16_t>(entry[8] | entry[9] << 8);
        v.tile_size = u32(4);
        v.decoder = {};
        v.decoder.near = static_cast<std::uint16_t>(l->tolerance);
        v.decoder.maxval = maxval;
        v.decoder.width = width;
        v.decoder.lines = height;
        v.decoder.decoded = UTL_JLS_NOT_STARTED;
        // The record's offset counts from base_offset, and the sum is kept to 32 bits.
        v.decoder.stream_offset = static_cast<std::uint32_t>(std::uint32_t(v.base_offset) + u32(0));
        v.decoder.read = ReadStream;
        // The samples take indices 1 to width, which leaves one slot before them and two after.
        // Assigning also clears the lines of the previous tile.
        for (auto& buffer : wa->dem.line_buffer) buffer.assign(width + 3u, 0);
        // Set last, once the decoder's state and buffers belong to this tile.
        v.line_tile = tile;
    }
    // Zeros stand for the base height here, since Value adds tile_base to them.
    if (v.flat) {
        std::fill(wa->dem.line_buffer[v.newer & 1].begin(), wa->dem.line_buffer[v.newer & 1].end(), 0);
        return MDB_DONE;
    }
    // The decoder reaches this local through its context pointer, which is therefore set anew for
    // each call and cleared afterwards; left in place it would dangle.
    StreamSource_t source{&wa->dem.file, v.decoder.stream_offset, v.tile_size};
    v.decoder.context = &source;
    std::uint16_t* buffers[2] = {wa->dem.line_buffer[0].data(), wa->dem.line_buffer[1].data()};
    std::uint16_t* newer = buffers[v.newer & 1];
    std::uint16_t* older = buffers[(v.newer & 1) ^ 1];
    // Both pointers go in by address, so the decoder can swap the two lines instead of copying.
    int const status = UTL_jls_read_to_line(&older, &newer, &v.decoder, line);
    v.decoder.context = nullptr;
    // Records which buffer ended up holding the newer line, for mdb_dem_line and for the next
    // call.
    v.newer = newer == buffers[1] ? 1 : 0;
    return status == MDB_DONE ? MDB_DONE : MDB_FAILED;
}

// Two lines of width + 3 two-byte values and one whole tile of two-byte samples. A 64 by 64 tile
// needs 4 * 67 + 2 * 64 * 64 = 8460 bytes. The answer is 0 when the level has no elevation layer
// or the size does not fit 32 bits. SampleAt and ElevationAt find the kept tile by the same 4 *
// (width + 3) offset, so the three must change together.
std::uint32_t MDB_dem_get_min_mem_size(MDB_work_area_tag_type const* wa, std::uint8_t level) {
    auto const& v = wa->dem.values;
    std::uint8_t const i = LayerOfLevel(v, 0, level);
    if (i == cNoLayer) return 0;
    MDB_dem_layer_type const& l = v.layers[0][i];
    std::uint64_t const width = std::max(l.tile_width, l.last_width);
    std::uint64_t const height = std::max(l.tile_height, l.last_height);
    std::uint64_t const need = 2 * (2 * (width + 3)) + 2 * width * height;
    return need > UINT32_MAX ? 0 : static_cast<std::uint32_t>(need);
}

// Fixes the level and lends the work area the caller's memory for the kept tile. The memory is not
// copied or freed here, so it must outlive the elevation requests that use it.
int MDB_dem_init_read(MDB_work_area_tag_type* wa, std::uint8_t level, void* memory, std::uint32_t size,
                      std::uint32_t*) {
    auto& v = wa->dem.values;
    if (!MDB_fopen_chk(wa->dem.file)) return MDB_FAILED;
    std::uint32_t const needed = MDB_dem_get_min_mem_size(wa, level);
    // A level without an elevation layer also ends here, as its needed size is 0. Nothing has been
    // changed yet, so earlier settings survive a refusal.
    if (needed == 0 || size < needed || memory == nullptr) return MDB_NO_ROOM;
    v.memory = static_cast<std::uint8_t*>(memory);
    v.memory_size = size;
    v.level_chosen = 1;
    v.level = level;
    v.current_set = 0;
    v.current_layer = LayerOfLevel(v, 0, level);
    // The new memory holds no decoded tile yet, whatever kept_tile said about the old one.
    ResetLines(v);
    return MDB_DONE;
}

namespace {

// The tile that holds sample (x, y) of a layer.
std::uint32_t TileOf(MDB_dem_layer_type const& l, std::uint64_t x, std::uint64_t y) {
    // The limit matters when the last column is wider than the others. With 3 columns of 64 and a
    // last width of 80, sample 200 divides to column 3 but belongs to column 2, at 200 - 128 = 72
    // within the tile.
    std::uint32_t const column = static_cast<std::uint32_t>(std::min<std::uint64_t>(x / l.tile_width, l.columns - 1u));
    std::uint32_t const row = static_cast<std::uint32_t>(std::min<std::uint64_t>(y / l.tile_height, l.rows - 1u));
    return row * l.columns + column;
}

// The value of sample (x, y) of the current elevation layer, decoding its tile into the kept one when needed.
int SampleAt(MDB_work_area_tag_type* wa, MDB_dem_layer_type const& l, std::uint64_t x, std::uint64_t y,
             std::int32_t* value) {
    auto& v = wa->dem.values;
    std::uint32_t const tile = TileOf(l, x, y);
    std::uint32_t const column = tile % l.columns, row = tile / l.columns;
    std::uint64_t const inX = x - std::uint64_t{column} * l.tile_width;
    std::uint64_t const inY = y - std::uint64_t{row} * l.tile_height;
    std::uint16_t height = 0, width = 0;
    std::uint8_t lastColumn = 0, lastRow = 0;
    mdb_dem_get_quad_dim(wa, tile, &height, &width, &lastColumn, &lastRow);
    // Turns away samples past the layer's end, which TileOf has pulled into the last tile.
    if (inX >= width || inY >= height) return MDB_FAILED;
    std::uint8_t* const kept = v.memory + 4 * (std::max(l.tile_width, l.last_width) + 3u);
    if (tile != v.kept_tile || v.kept_layer != v.current_layer) {
        // Given up before decoding, because the loop overwrites the memory line by line; a failure
        // halfway must not leave a mixed tile marked as kept.
        v.kept_tile = cNone;
        // Spares a broken tile from being decoded again for each further point of the same
        // request. BeginRequest lifts the mark.
        if (tile == v.failed_tile && v.failed_layer == v.current_layer) return MDB_FAILED;
        for (std::uint16_t line = 0; line < height; ++line) {
            if (mdb_dem_read_line(wa, tile, line) != MDB_DONE) {
                v.failed_tile = tile;
                v.failed_layer = v.current_layer;
                return MDB_FAILED;
            }
            if (v.flat) {  // Every sample of a flat tile has the one value, so there is nothing to keep.
                *value = static_cast<std::int16_t>(Value(l, v, 0));
                // kept_tile stays cNone, but line_tile still names this tile, so its next sample
                // needs no file read either.
                return MDB_DONE;
            }
            std::uint16_t const* samples = mdb_dem_line(wa);
            for (std::uint32_t i = 0; i < width; ++i) {
                // Heights are stored with base and limits applied, because tile_base changes with
                // the next tile loaded.
                auto const converted = static_cast<std::int16_t>(Value(l, v, samples[i + 1]));
                // Copied as bytes, since the caller's memory need not be aligned for 16-bit
                // values.
                std::memcpy(kept + 2 * (std::size_t{line} * width + i), &converted, 2);
            }
        }
        // Marked as kept after the last line, when the whole tile is in memory. The origin and
        // size stored with it let ElevationAt test a position without working out its tile.
        v.kept_tile = tile;
        v.kept_layer = v.current_layer;
        v.kept_x = column * std::uint32_t{l.tile_width};
        v.kept_y = row * std::uint32_t{l.tile_height};
        v.kept_width = width;
        v.kept_height = height;
    }
    std::int16_t stored = 0;
    std::memcpy(&stored, kept + 2 * (inY * width + inX), 2);
    *value = stored;
    return MDB_DONE;
}

// The height between four samples, north-west, north-east, south-west and south-east, at 8-bit fractions across
// and down from the first, in 1/256 metre.
[[gnu::always_inline]] inline std::uint32_t Between(MDB_dem_wa_type::values_type const& v, std::int32_t nw,
                                                    std::int32_t ne, std::int32_t sw, std::int32_t se, std::int64_t wx,
                                                    std::int64_t wy) {
    // Across first, then down. With samples 100, 104, 108 and 112, wx = 128 and wy = 64, top is
    // 26112 and bottom 28160; a quarter of the difference is 512, so the result is 26624, or 104
    // metres. The weights may be 256, which gives the far sample in full.
    std::int64_t const top = std::int64_t{nw} * 256 + (ne - nw) * wx;
    std::int64_t const bottom = std::int64_t{sw} * 256 + (se - sw) * wx;
    std::int64_t const metres256 = top + (((bottom - top) * wy) >> 8);
    // Layers not in metres are converted after interpolation, which keeps the fraction. A height
    // below zero comes out as the unsigned form of the negative number.
    return static_cast<std::uint32_t>(v.metres ? static_cast<std::int32_t>(metres256) : FeetToMetres(metres256));
}

// The four samples from (x, y) on where they lie in two or four tiles: read tile by tile, the kept one first, so that
// each tile is decoded at most once for the point. Kept out of line, so that the point inside the kept tile has the
// registers to itself.
[[gnu::noinline]] bool CornerSamples(MDB_work_area_tag_type* wa, MDB_dem_layer_type const& l, std::uint64_t x,
                                     std::uint64_t y, std::int32_t (&c)[4]) {
    auto const& v = wa->dem.values;
    std::uint32_t tiles[4];
    // Bit 0 of k steps east and bit 1 steps south, which gives the order north-west, north-east,
    // south-west, south-east that Between expects.
    for (int k = 0; k < 4; ++k) tiles[k] = TileOf(l, x + (k & 1), y + (k >> 1));
    // A kept tile of another layer may have the same number, so it does not count.
    std::uint32_t const keptTile = v.kept_layer == v.current_layer ? v.kept_tile : cNone;
    int order[4] = {0, 1, 2, 3};
    // False sorts before true, so the kept tile's samples lead, and the others are grouped by
    // tile. For tiles 5, 6, 9 and 10 with 9 kept, the order is 9, 5, 6, 10. Reading 5 first would
    // overwrite tile 9 and force it to be decoded again.
    std::stable_sort(order, order + 4, [&](int a, int b) {
        return std::pair(tiles[a] != keptTile, tiles[a]) < std::pair(tiles[b] != keptTile, tiles[b]);
    });
    for (int const k : order) {
        if (SampleAt(wa, l, x + (k & 1), y + (k >> 1), &c[k]) != MDB_DONE) return false;
    }
    return true;
}

// The elevation at a position, in a request that began before: a tile that failed to decode in it fails again at
// once.
int ElevationAt(MDB_work_area_tag_type* wa, scposn_type const* position, std::uint32_t* value) {
    auto& v = wa->dem.values;
    *value = MDB_DEM_NO_VALUE;
    if (!MDB_fopen_chk(wa->dem.file)) return MDB_FAILED;
    // A caller may have left the shading set current; heights come from set 0.
    if (v.current_set != 0) mdb_dem_switch_lyr_typ(wa, 0);
    if (v.current_layer >= LayerCount(v, 0)) {  // Else it is already the layer of the level read.
        std::uint8_t level = 0;
        // No layer, or a position outside it, is answered with MDB_DONE and MDB_DEM_NO_VALUE.
        // Errors are kept for a closed file, missing memory and tiles that fail to decode.
        if (!ReadLevel(v, &level)) return MDB_DONE;
        v.current_layer = LayerOfLevel(v, 0, level);
        if (v.current_layer == cNoLayer) return MDB_DONE;
    }
    MDB_dem_layer_type const& l = v.layers[0][v.current_layer];
    std::uint64_t fx = 0, fy = 0;
    if (!SamplePosition(l, *position, &fx, &fy)) return MDB_DONE;
    // Tells a layer that covers the position but has no tile table from a position without
    // coverage.
    if (l.tiles == 0) {
        *value = MDB_DEM_NO_TILES;
        return MDB_DONE;
    }
    if (v.memory == nullptr) return MDB_NO_ROOM;  // MDB_dem_init_read checked its size.
    std::uint64_t x = fx >> 8, y = fy >> 8;
    std::int64_t wx = fx & 255, wy = fy & 255;
    // On the last sample there is no neighbour to the east, so the cell before it is used with
    // full weight on its far side. With 101 samples, x = 100 becomes x = 99 and wx = 256, which
    // yields sample 100 exactly. The same is done for rows below.
    if (x + 1 >= SamplesAcross(l)) {
        x = SamplesAcross(l) - 2;
        wx = 256;
    }
    if (y + 1 >= SamplesDown(l)) {
        y = SamplesDown(l) - 2;
        wy = 256;
    }
    // The strict tests on x + 1 and y + 1 make sure that the east and south neighbours are in the
    // tile too. The set needs no test, as set 0 is current by now and a switch drops the kept
    // tile.
    if (v.kept_tile != cNone && v.kept_layer == v.current_layer && x >= v.kept_x && y >= v.kept_y &&
        x + 1 < v.kept_x + std::uint64_t{v.kept_width} && y + 1 < v.kept_y + std::uint64_t{v.kept_height}) {
        // All four in the kept tile.
        std::uint8_t const* kept = v.memory + 4 * (std::max(l.tile_width, l.last_width) + 3u);
        // Byte offset of the north-west sample, with rows kept_width samples apart; the factor 2
        // is the size of a sample.
        std::size_t const at = 2 * ((y - v.kept_y) * v.kept_width + (x - v.kept_x));
        std::size_t const down = 2 * std::size_t{v.kept_width};
        // Each sample straight into a register: through an array, the widened samples went by the stack.
        std::int16_t nw, ne, sw, se;
        std::memcpy(&nw, kept + at, 2);
        std::memcpy(&ne, kept + at + 2, 2);
        std::memcpy(&sw, kept + at + down, 2);
        std::memcpy(&se, kept + at + down + 2, 2);
        *value = Between(v, nw, ne, sw, se, wx, wy);
        return MDB_DONE;
    }
    std::int32_t c[4];
    // On failure *value is still MDB_DEM_NO_VALUE from the start of the function.
    if (!CornerSamples(wa, l, x, y, c)) return MDB_FAILED;
    *value = Between(v, c[0], c[1], c[2], c[3], wx, wy);
    return MDB_DONE;
}

// Begins a request, which may decode again a tile that failed in an earlier one.
void BeginRequest(MDB_work_area_tag_type* wa) {
    // failed_layer can stay as it is, because SampleAt needs both to match.
    wa->dem.values.failed_tile = cNone;
}

}  // namespace

// The height comes back in 1/256 metre. The unnamed argument has no effect. Each call is a request
// of its own, so a tile that failed before is tried again.
int MDB_dem_get_pnt(MDB_work_area_tag_type* wa, scposn_type const* position, std::uint8_t, std::uint32_t* value) {
    BeginRequest(wa);
    return ElevationAt(wa, position, value);
}

namespace {

// Where a row or column of the raster falls in a shading layer: its tile row or column, its sample there and the
// 8-bit fraction towards the next one.
struct ShadeAxis_t {
    // The tile's row or column, not its number; ShadeAt combines two of these into the number.
    std::uint32_t tile;
    std::uint16_t sample;
    std::uint8_t fraction;
    // When false, the other fields are zero and carry no position.
    bool inside;
};

// Splits a position as TileOf does, with the same limit for a wider last tile. With tiles of 64,
// three of them, f = 51328 is sample 200 and fraction 128, so the tile is 2 and the sample 72.
ShadeAxis_t Axis(std::uint64_t f, std::uint16_t tileSize, std::uint16_t tiles) {
    std::uint64_t const s = f >> 8;
    auto const tile = static_cast<std::uint32_t>(std::min<std::uint64_t>(s / tileSize, tiles - 1u));
    return {tile, static_cast<std::uint16_t>(s - std::uint64_t{tile} * tileSize), static_cast<std::uint8_t>(f & 255),
            true};
}

// One map's shading layer and where the raster's columns fall in it, made when the map is first asked.
struct ShadeGrid_t {
    MDB_dem_layer_type const* layer = nullptr;
    std::uint8_t index = cNoLayer;
    bool made = false;
    // One entry for each raster column. Empty after the grid is made means that the map has no
    // shading layer at this level, or one without tiles.
    std::vector<ShadeAxis_t> columns;
};

// The tile the last shade came from, while no other fetch can have reused its entry.
struct HeldTile_t {
    MDB_work_area_tag_type const* wa = nullptr;
    std::uint8_t layer = cNoLayer;
    std::uint32_t tile = cNone;
    // Belongs to the cache. A later fetch may reuse the entry, so ShadeAt empties the held tile
    // before it fetches.
    mdb_dem_tile_cache_node_t const* record = nullptr;
};

void MakeGrid(ShadeGrid_t& grid, MDB_work_area_tag_type const* wa, std::vector<std::int32_t> const& longitudes) {
    // Set even if no usable layer turns up, so that such a map is not looked up afresh for each
    // row.
    grid.made = true;
    grid.layer = mdb_dem_shading_layer(wa, &grid.index);
    grid.columns.clear();
    if (grid.layer == nullptr || grid.layer->tiles == 0) return;
    MDB_dem_layer_type const& l = *grid.layer;
    auto const spanX = static_cast<std::uint32_t>(l.box.east) - static_cast<std::uint32_t>(l.box.west);
    grid.columns.reserve(longitudes.size());
    for (std::int32_t const lon : longitudes) {
        auto const dx = static_cast<std::uint32_t>(lon) - static_cast<std::uint32_t>(l.box.west);
        if (dx > spanX) {
            // Columns outside the layer still get an entry, because the vector is indexed by
            // raster column.
            grid.columns.push_back({0, 0, 0, false});
            continue;
        }
        std::uint64_t const fx = spanX == 0 ? 0 : std::uint64_t{dx} * (SamplesAcross(l) - 1) * 256 / spanX;
        grid.columns.push_back(Axis(fx, l.tile_width, l.columns));
    }
}

// Where a latitude falls in a grid's layer, as SamplePosition places it.
ShadeAxis_t RowAxis(MDB_dem_layer_type const& l, std::int32_t lat) {
    auto const dy = static_cast<std::uint32_t>(l.box.north) - static_cast<std::uint32_t>(lat);
    auto const spanY = static_cast<std::uint32_t>(l.box.north) - static_cast<std::uint32_t>(l.box.south);
    if (dy > spanY || lat > l.box.north || lat < l.box.south) return {0, 0, 0, false};
    return Axis(spanY == 0 ? 0 : std::uint64_t{dy} * (SamplesDown(l) - 1) * 256 / spanY, l.tile_height, l.rows);
}

// The shade between four samples, north-west, north-east, south-west and south-east, as
// mdb_dem_shd_cache_get_pnt interpolates.
[[gnu::always_inline]] inline std::int32_t Blend(std::int32_t const (&c)[4], ShadeAxis_t const& down,
                                                 ShadeAxis_t const& across) {
    // Down first, then across, with the shift rounding down at each step. For 10, 20, 30 and 40
    // with fractions 128 down and 64 across, left is 20, right is 30 and the result is 20 + (640
    // >> 8) = 22. Swapping the directions could change the rounding.
    std::int32_t const left = c[0] + (((c[2] - c[0]) * down.fraction) >> 8);
    std::int32_t const right = c[1] + (((c[3] - c[1]) * down.fraction) >> 8);
    return left + (((right - left) * across.fraction) >> 8);
}

// The shade between the four samples of a tile from (down, across) on.
[[gnu::always_inline]] inline std::int32_t Interpolate(mdb_dem_tile_cache_node_t const& t, ShadeAxis_t const& down,
                                                       ShadeAxis_t const& across) {
    // Reads one sample to the east and one row below, so the caller must have checked that neither
    // coordinate is at the tile's last.
    std::uint8_t const* s = t.samples + std::size_t{down.sample} * t.width + across.sample;
    return Blend({s[0], s[1], s[t.width], s[t.width + 1]}, down, across);
}

// The shade value of a raster cell from one map, as mdb_dem_shd_cache_get_pnt interpolates it: from the held tile
// when the four samples lie in it, else through the cache.
int ShadeAt(MDB_dem_tile_cache_t* cache, MDB_work_area_tag_type* wa, ShadeGrid_t const& grid, ShadeAxis_t const& down,
            ShadeAxis_t const& across, HeldTile_t* held, std::uint32_t* value) {
    *value = MDB_DEM_NO_VALUE;
    if (grid.columns.empty() || !down.inside || !across.inside) return MDB_NONE;
    // Filled by position, so it depends on the member order of mdb_dem_read_struct.
    mdb_dem_read_struct const request{down.tile * grid.layer->columns + across.tile, down.fraction, down.sample,
                                      across.fraction, across.sample};
    // The map and layer are compared besides the tile number, as numbers repeat between maps and
    // layers.
    if (held->record == nullptr || held->wa != wa || held->layer != grid.index || held->tile != request.tile) {
        *held = {};
        mdb_dem_tile_cache_node_t* record = nullptr;
        if (int const status = mdb_dem_shd_cache_fetch(cache, wa, request.tile, &record); status != MDB_DONE)
            return status;
        if (record->samples == nullptr) return MDB_NO_ROOM;
        *held = {wa, grid.index, request.tile, record};
    }
    mdb_dem_tile_cache_node_t const& t = *held->record;
    if (request.row + 1u < t.height && request.column + 1u < t.width) {
        *value = static_cast<std::uint32_t>(Interpolate(t, down, across));
        return MDB_DONE;
    }
    // Tiles in the layer's last column have no eastern neighbour and go on to the general path, as
    // do cells on a tile's last row.
    if (request.row + 1u < t.height && request.column + 1u == t.width && !(t.flags & MDB_DEM_LAST_COLUMN)) {
        // The last column of a tile with another to its east: the two samples beyond are that tile's first.
        std::uint8_t const* s = t.samples + std::size_t{request.row} * t.width + request.column;
        // The west samples are copied before the next fetch, which may reuse the entry that s
        // points into. The two eastern places start with the north-west sample and keep it if the
        // east tile has no such row or the cache answers MDB_NONE.
        std::int32_t c[4] = {s[0], s[0], s[t.width], s[0]};
        *held = {};
        mdb_dem_tile_cache_node_t* east = nullptr;
        if (int const status = mdb_dem_shd_cache_fetch(cache, wa, request.tile + 1, &east); status == MDB_DONE) {
            if (east->samples == nullptr) return MDB_NO_ROOM;
            if (east->width > 0 && request.row < east->height)
                c[1] = east->samples[std::size_t{request.row} * east->width];
            if (east->width > 0 && request.row + 1u < east->height) {
                c[3] = east->samples[(std::size_t{request.row} + 1) * east->width];
            }
            *held = {wa, grid.index, request.tile + 1, east};
        } else if (status != MDB_NONE) {
            return status;
        }
        *value = static_cast<std::uint32_t>(Blend(c, down, across));
        return MDB_DONE;
    }
    *held = {};  // The samples beyond may come from other tiles, whose fetches can reuse the entry.
    return mdb_dem_shd_cache_get_pnt(cache, wa, &request, value, 1);
}

}  // namespace

// Gathers the maps, then works row by row: shades are filled map by map, heights cell by cell, and
// the finished rows go to the output callback, heights before shades. Earlier maps take precedence
// in both. The work memory holds a single row of each kind.
int MDB_dem_get_shades(MDB_dem_shade_info_t const* r) {
    if (r->fetch == nullptr || r->output == nullptr || r->cache == nullptr || r->rows == 0 || r->columns == 0) {
        return MDB_FAILED;
    }
    bool const elevations = r->options & MDB_DEM_OPT_ELEVATIONS;
    bool const shades = r->options & MDB_DEM_OPT_SHADES;
    // One row of values for each kind asked for. With 500 columns and both options, 1000 entries
    // are needed; with neither, a null work pointer is accepted.
    std::uint64_t const needed = std::uint64_t{r->columns} * ((elevations ? 1 : 0) + (shades ? 1 : 0));
    if (needed > r->work_length || (needed != 0 && r->work == nullptr)) return MDB_NO_ROOM;
    std::vector<MDB_work_area_tag_type*> maps;
    bool shading = false;
    for (std::uint32_t m = 0; m < cMostMaps; ++m) {
        MDB_work_area_tag_type* wa = nullptr;
        if (r->fetch(m, &r->window, &wa, r->fetch_user) != 0 || wa == nullptr) break;
        // Done once per map, and ElevationAt is called below instead of MDB_dem_get_pnt, so a tile
        // that fails is not decoded again for each cell of the raster.
        BeginRequest(wa);
        maps.push_back(wa);
        shading |= MDB_fopen_chk(wa->dem.file) && wa->dem.values.shading_layers != 0;
    }
    // This holds even if heights alone were asked for: without a shading layer in some open map
    // there is no output.
    if (!shading) return MDB_NONE;
    std::int32_t* const elevationRow = r->work;
    std::int32_t* const shadeRow = r->work + (elevations ? r->columns : 0);
    std::int64_t const north = r->window.north;
    std::int64_t const height = north - r->window.south;
    // The unsigned difference gives the right width for a window that crosses the longitude wrap.
    std::uint32_t const width = static_cast<std::uint32_t>(r->window.east) - static_cast<std::uint32_t>(r->window.west);
    std::vector<std::int32_t> longitudes(r->columns);
    for (std::uint32_t column = 0; column < r->columns; ++column) {
        // The middle of each cell, not its edge: a width of 1000 in 4 columns gives offsets 125,
        // 375, 625 and 875. The sum is unsigned so that it may wrap.
        longitudes[column] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(r->window.west) +
            static_cast<std::uint32_t>((2 * std::uint64_t{column} + 1) * width / (2 * std::uint64_t{r->columns})));
    }
    ShadeAxis_t const outside{0, 0, 0, false};
    // Without the shades option there are no grids, and the loops over them do nothing.
    std::vector<ShadeGrid_t> grids(shades ? maps.size() : 0);
    std::vector<ShadeAxis_t> downs(grids.size());
    for (std::uint32_t row = 0; row < r->rows; ++row) {
        scposn_type p;
        p.lat = static_cast<std::int32_t>(north - (2 * std::int64_t{row} + 1) * height / (2 * std::int64_t{r->rows}));
        for (std::size_t m = 0; m < grids.size(); ++m) {
            if (grids[m].made) {  // The layer stays that of the level read; should it move, the grid follows.
                std::uint8_t index = cNoLayer;
                MDB_dem_layer_type const* layer = mdb_dem_shading_layer(maps[m], &index);
                if (layer != grids[m].layer || (layer != nullptr && index != grids[m].index)) grids[m].made = false;
            }
            // A grid not yet made counts as outside for now; its row is worked out below, if the
            // map is reached.
            downs[m] = grids[m].made && !grids[m].columns.empty() ? RowAxis(*grids[m].layer, p.lat) : outside;
        }
        // -1 marks a cell still without a value, both for the maps that follow and for the
        // receiver of the row.
        if (shades) std::fill(shadeRow, shadeRow + r->columns, -1);
        // Starts empty in each row. The output callbacks run between rows, and a record held
        // across them would depend on what they do with the cache.
        HeldTile_t held;
        for (std::size_t m = 0; m < grids.size(); ++m) {  // Map by map, each cell from the first that has a value.
            // Once the row is full the remaining maps are skipped, and their grids may not have to
            // be made at all.
            if (std::find(shadeRow, shadeRow + r->columns, -1) == shadeRow + r->columns) break;
            ShadeGrid_t& grid = grids[m];
            if (!grid.made) {
                MakeGrid(grid, maps[m], longitudes);
                if (!grid.columns.empty()) downs[m] = RowAxis(*grid.layer, p.lat);
            }
            ShadeAxis_t const& down = downs[m];
            if (grid.columns.empty() || !down.inside) continue;
            std::uint32_t const firstTile = down.tile * grid.layer->columns;
            for (std::uint32_t column = 0; column < r->columns; ++column) {
                if (shadeRow[column] != -1) continue;
                std::uint32_t value = MDB_DEM_NO_VALUE;
                // An error is not passed on here; the cell stays at -1 and the next map may fill
                // it.
                if (ShadeAt(r->cache, maps[m], grid, down, grid.columns[column], &held, &value) == MDB_DONE &&
                    value != MDB_DEM_NO_VALUE) {
                    shadeRow[column] = static_cast<std::int32_t>(value);
                }
                // The cells that follow in the held tile, away from its last row and column, need no fetch.
                if (held.record == nullptr || held.wa != maps[m] || held.layer != grid.index) continue;
                mdb_dem_tile_cache_node_t const& t = *held.record;
                // On the tile's last row the samples below lie in another tile, so each such cell
                // goes through ShadeAt.
                if (down.sample + 1u >= t.height) continue;
                // Stops at a cell that an earlier map has filled, which must not be overwritten.
                while (column + 1 < r->columns && shadeRow[column + 1] == -1) {
                    ShadeAxis_t const& across = grid.columns[column + 1];
                    // The held tile may be the eastern neighbour that ShadeAt fetched last, so the
                    // comparison uses its number and not that of the cell just done.
                    if (!across.inside || firstTile + across.tile != held.tile || across.sample + 1u >= t.width) break;
                    ++column;
                    shadeRow[column] = Interpolate(t, down, across);
                }
            }
        }
        if (elevations) {
            for (std::uint32_t column = 0; column < r->columns; ++column) {
                p.lon = longitudes[column];
                elevationRow[column] = -1;
                for (MDB_work_area_tag_type* wa : maps) {
                    std::uint32_t value = MDB_DEM_NO_VALUE;
                    // A map that fails, has no tiles or does not cover the point passes the cell
                    // on to the next map.
                    if (ElevationAt(wa, &p, &value) == MDB_DONE && value != MDB_DEM_NO_VALUE &&
                        value != MDB_DEM_NO_TILES) {
                        elevationRow[column] = static_cast<std::int32_t>(value);
                        break;
                    }
                }
            }
        }
        if (elevations) {
            MDB_dem_shade_output_t const out{row, r->columns, elevationRow};
            // A status other than MDB_DONE from the callback ends the raster and is returned as it
            // is. The row lies in the work memory and is overwritten by the next one, so a
            // receiver that needs it longer must copy it.
            if (int const status = r->output(&out, r->output_user); status != MDB_DONE) return status;
        }
        if (shades) {
            MDB_dem_shade_output_t const out{row, r->columns, shadeRow};
            if (int const status = r->output(&out, r->output_user); status != MDB_DONE) return status;
        }
    }
    return MDB_DONE;
}
