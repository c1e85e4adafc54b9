/*
 * Tests the elevation and shading reader from single tile lines up to whole shade requests, mostly
 * by comparing it with arithmetic redone here on complete rasters. Models built by Layer,
 * ShadeLayer and Model go through test::WriteDem, which yields the subfile's bytes and the decoded
 * rasters that serve as the expected values; Dem_t then opens those bytes in a work area. The
 * reader's current set, level and memory live in that work area, so the order of switch, init and
 * read calls matters. The DemDamage tests feed it broken subfiles and check for refusals, bounded
 * work or mere survival.
 */
#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MPB_FileHooks.h"
#include "Test_Allocations.h"
#include "Test_Dem.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "features/MDB_Elevation.h"

namespace {

using test::Bytes_t;
using test::DemLayerModel_t;
using test::DemModel_t;

// A map work area with only its DEM subfile open.
struct Dem_t {
    // A status of -1 means that the subfile did not open, which keeps that case apart from the
    // codes of mdb_dem_read_header. The map id must not be 0 for the cache tests, because they
    // take an entry whose map_id is 0 to be free.
    explicit Dem_t(Bytes_t const& bytes, std::uint32_t mapId = 7) {
        database.Add(L"MAP.DEM", bytes);
        wa.user_hndl.database = database;
        if (mdb_fopen(wa.user_hndl, &wa.dem.file, "MAP.DEM") == 0) status = mdb_dem_read_header(&wa, 0);
        wa.values.map_id = mapId;
    }
    test::MemoryMapsDatabase_t database;
    // Declared after the database, so it is destroyed first and lets go of its open file while the
    // database still exists.
    MDB_work_area_tag_type wa;
    int status = -1;
};

// A plane rising 13 a column and falling 7 a row, plus noise of 0 to 39. Samples are kept as the
// 16-bit pattern of a signed value, which At turns back: 0xFFFF reads as -1. The noise is drawn
// for flat samples too, so asking for a flat corner leaves the rest of the raster unchanged.
test::Raster_t Terrain(int width, int height, std::uint32_t seed, int flatBelow = -1000) {
    std::mt19937 random(seed);
    test::Raster_t r{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int v = 200 + 13 * x - 7 * y + static_cast<int>(random() % 40);
            if (x < 6 && y < 6) v = flatBelow > -1000 ? flatBelow : v;  // A flat first tile when asked.
            r.samples.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
        }
    }
    return r;
}

std::int32_t At(test::Raster_t const& r, int x, int y) {
    return static_cast<std::int16_t>(r.At(x, y));
}

// The limits come in the order north, east, south, west, and width and height count samples over
// the whole layer. Tile counts round up: 17 samples in tiles of 6 give 16 / 6 + 1 = 3 columns. The
// top left 6 by 6 samples are set to 150 whatever the tile size, so a raster of 5 by 5 is flat
// throughout.
DemLayerModel_t Layer(int level, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west,
                      int tileWidth, int tileHeight, int width, int height, std::uint32_t seed) {
    DemLayerModel_t l;
    l.level = level;
    l.north = north;
    l.east = east;
    l.south = south;
    l.west = west;
    l.tileWidth = tileWidth;
    l.tileHeight = tileHeight;
    l.columns = (width - 1) / tileWidth + 1;
    l.rows = (height - 1) / tileHeight + 1;
    l.values = Terrain(width, height, seed, 150);
    return l;
}

// Shades: values of 0 to 255, with flat stretches.
DemLayerModel_t ShadeLayer(DemLayerModel_t l, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (auto& s : l.values.samples) s = static_cast<std::uint16_t>(random() % 8 < 2 ? 90 : random() % 256);
    // Fills the top left 6 by 6 samples with 77, which makes the first tile flat for tiles of that
    // size. In a raster 17 wide, i = 7 lands on sample 1 * 17 + 1 = 18. The raster must be at
    // least 6 by 6.
    for (int i = 0; i < 36; ++i) l.values.samples[static_cast<std::size_t>(i / 6 * l.values.width + i % 6)] = 77;
    l.minimum = 0;
    l.maximum = 255;
    return l;
}

DemModel_t Model(bool metres = true) {
    DemModel_t m;
    m.metres = metres;
    // 6 × 6 tiles with a short last column (5) and row (3): 17 × 15 samples.
    DemLayerModel_t elevation = Layer(0, 1500, 1700, 100, 100, 6, 6, 17, 15, 1);
    elevation.tolerance = 0;
    // The levels present are 0 and 2. Level 1 is left out, and the point test uses it as a level
    // that does not exist.
    DemLayerModel_t coarse = Layer(2, 1500, 1700, 100, 100, 4, 4, 5, 5, 2);
    coarse.tolerance = 2;
    m.elevation = {elevation, coarse};
    m.shading = {ShadeLayer(elevation, 3)};
    return m;
}

TEST(DemLines, ReadsEveryLineOfEveryTile) {
    DemModel_t model = Model();
    Dem_t dem(test::WriteDem(model));
    ASSERT_EQ(dem.status, 0);
    // Makes sure that the flat branch below is reached. Flat tile counts and decoded rasters are
    // available only after WriteDem has run, since nothing in these tests sets them.
    EXPECT_GE(model.elevation[0].flatTiles, 1);
    for (std::uint8_t set : {std::uint8_t{0}, std::uint8_t{1}}) {
        ASSERT_EQ(mdb_dem_switch_lyr_typ(&dem.wa, set), 0);
        DemLayerModel_t const& l = set == 0 ? model.elevation[0] : model.shading[0];
        MDB_dem_layer_type const* layer = mdb_dem_current_layer(&dem.wa);
        ASSERT_NE(layer, nullptr);
        for (int tile = 0; tile < l.columns * l.rows; ++tile) {
            int const tc = tile % l.columns, tr = tile / l.columns;
            int const w = tc + 1 == l.columns ? l.LastWidth() : l.tileWidth;
            int const h = tr + 1 == l.rows ? l.LastHeight() : l.tileHeight;
            for (int line = h - 1; line >= 0; line -= 2) {  // Backward, so that the stream restarts.
                ASSERT_EQ(
                    mdb_dem_read_line(&dem.wa, static_cast<std::uint32_t>(tile), static_cast<std::uint16_t>(line)), 0);
                std::uint16_t const* samples = mdb_dem_line(&dem.wa);
                for (int x = 0; x < w; ++x) {
                    // A flat tile has the same value throughout, its tile_base, so the line buffer
                    // is not consulted for it. Otherwise a sample is an offset from tile_base,
                    // found at x + 1 because entry 0 is the border. The sum is held within the
                    // layer's range before it is compared.
                    std::int32_t const value = std::clamp<std::int32_t>(
                        (dem.wa.dem.values.flat ? 0 : samples[x + 1]) + dem.wa.dem.values.tile_base, layer->minimum,
                        layer->maximum);
                    ASSERT_EQ(value, At(l.decoded, tc * l.tileWidth + x, tr * l.tileHeight + line))
                        << "set " << int{set} << " tile " << tile << " at " << x << "," << line;
                }
            }
            EXPECT_EQ(mdb_dem_read_line(&dem.wa, static_cast<std::uint32_t>(tile), static_cast<std::uint16_t>(h)), 1);
        }
        EXPECT_EQ(mdb_dem_read_line(&dem.wa, static_cast<std::uint32_t>(l.columns * l.rows), 0), 1);
    }
    // Two different refusals: 1 for a set number that does not exist, and 3 for the shading set of
    // a subfile that has no shading layers.
    EXPECT_EQ(mdb_dem_switch_lyr_typ(&dem.wa, 2), 1);
    DemModel_t bare = Model();
    bare.shading.clear();
    Dem_t none(test::WriteDem(bare));
    EXPECT_EQ(mdb_dem_switch_lyr_typ(&none.wa, 1), 3);
}

TEST(DemLines, ReadsStreamsLongerThanAChunkPaddedWithZeros) {
    DemModel_t model;
    DemLayerModel_t l = Layer(0, 1000, 1000, 0, 0, 40, 30, 40, 30, 6);
    std::mt19937 random(6);
    // Noise over 4000 values hardly compresses, which makes the single 40 by 30 tile's stream long
    // enough to need several chunks. It also overwrites the flat corner that Layer put there.
    for (auto& s : l.values.samples) s = static_cast<std::uint16_t>(random() % 4000);
    model.elevation = {l};
    Bytes_t const bytes = test::WriteDem(model);
    ASSERT_GT(model.elevation[0].longestStream, 2 * UTL_JLS_CHUNK);
    Dem_t dem(bytes);
    ASSERT_EQ(dem.status, 0);
    EXPECT_EQ(mdb_dem_read_line(&dem.wa, 0, 0), 1);  // No layer is current yet.
    ASSERT_EQ(mdb_dem_switch_lyr_typ(&dem.wa, 0), 0);
    for (int line = 0; line < 30; ++line) {
        ASSERT_EQ(mdb_dem_read_line(&dem.wa, 0, static_cast<std::uint16_t>(line)), 0) << line;
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(std::int32_t{mdb_dem_line(&dem.wa)[x + 1]} + dem.wa.dem.values.tile_base,
                      At(model.elevation[0].decoded, x, line));
        }
    }
    Dem_t cut(Bytes_t(bytes.begin(), bytes.end() - 100));  // The stream's end is missing from the file.
    ASSERT_EQ(cut.status, 0);
    ASSERT_EQ(mdb_dem_switch_lyr_typ(&cut.wa, 0), 0);
    int status = 0;
    // Lines are decoded in turn, so those coded before the cut may still succeed. The loop stops
    // at the first failure and keeps its status, whichever line that is.
    for (int line = 0; line < 30 && status == 0; ++line)
        status = mdb_dem_read_line(&cut.wa, 0, static_cast<std::uint16_t>(line));
    EXPECT_EQ(status, 1);
}

TEST(DemPoint, TilesTooLargeToKeepInMemoryAreNotRead) {
    DemModel_t model = Model(true);
    Dem_t dem(test::WriteDem(model));
    ASSERT_EQ(dem.status, 0);
    // What a damaged layer record can say: 65535 by 65535 samples of two bytes pass 4 GiB, and a size taken in
    // 32 bits would wrap to a small buffer that the tile is then decoded into.
    for (MDB_dem_layer_type& layer : dem.wa.dem.values.layers[0]) layer.tile_width = layer.tile_height = 0xFFFF;
    EXPECT_EQ(MDB_dem_get_min_mem_size(&dem.wa, 0), 0u);
    std::vector<std::uint8_t> memory(4096);
    std::uint32_t scratch = 0;
    // The length passed claims nearly 4 GiB while the vector has 4096 bytes, so the refusal has to
    // come from the tile's size and before anything is written to the memory.
    EXPECT_EQ(MDB_dem_init_read(&dem.wa, 0, memory.data(), 0xFFFFFFFF, &scratch), 2);
}

// Bilinear with 8-bit fractions over a whole raster, in 1/256 of its unit.
std::int64_t Bilinear(test::Raster_t const& r, std::int64_t fx, std::int64_t fy) {
    std::int64_t x = fx >> 8, y = fy >> 8, wx = fx & 255, wy = fy & 255;
    if (x + 1 >= r.width) x = r.width - 2, wx = 256;
    if (y + 1 >= r.height) y = r.height - 2, wy = 256;
    auto v = [&](std::int64_t dx, std::int64_t dy) {
        return std::int64_t{At(r, static_cast<int>(x + dx), static_cast<int>(y + dy))};
    };
    std::int64_t const top = v(0, 0) * 256 + (v(1, 0) - v(0, 0)) * wx;
    std::int64_t const bottom = v(0, 1) * 256 + (v(1, 1) - v(0, 1)) * wx;
    return top + (((bottom - top) * wy) >> 8);
}

TEST(DemPoint, InterpolatesElevationsInMetresAndFeet) {
    for (bool metres : {true, false}) {
        DemModel_t model = Model(metres);
        Dem_t dem(test::WriteDem(model));
        ASSERT_EQ(dem.status, 0);
        std::uint32_t value = 0;
        scposn_type p{800, 900};
        // The level has tiles but MDB_dem_init_read has not been called, so the point cannot be
        // read. A layer without tiles needs no memory and answers 0, as the end of this test
        // shows.
        EXPECT_EQ(MDB_dem_get_pnt(&dem.wa, &p, 1, &value), 2);  // No memory yet.
        std::uint32_t const size = MDB_dem_get_min_mem_size(&dem.wa, 0);
        // Four bytes for each of the 9 tiles and one tile of 6 by 6 samples at two bytes: 36 + 72
        // = 108 bytes.
        EXPECT_EQ(size, 4u * 9 + 2 * 36);
        EXPECT_EQ(MDB_dem_get_min_mem_size(&dem.wa, 1), 0u);
        std::vector<std::uint8_t> memory(size);
        std::uint32_t scratch = 0;
        // One byte too few is refused, as is a level that is not in the subfile, even with enough
        // memory.
        EXPECT_EQ(MDB_dem_init_read(&dem.wa, 0, memory.data(), size - 1, &scratch), 2);
        EXPECT_EQ(MDB_dem_init_read(&dem.wa, 1, memory.data(), size, &scratch), 2);
        ASSERT_EQ(MDB_dem_init_read(&dem.wa, 0, memory.data(), size, &scratch), 0);
        DemLayerModel_t const& l = model.elevation[0];
        std::mt19937 random(5);
        for (int i = 0; i < 400; ++i) {
            // The remainders 1401 and 1601 let the random points fall on all four edges, which
            // belong to the layer.
            std::int32_t const lat = 100 + static_cast<std::int32_t>(random() % 1401);
            std::int32_t const lon = 100 + static_cast<std::int32_t>(random() % 1601);
            p = {lat, lon};
            ASSERT_EQ(MDB_dem_get_pnt(&dem.wa, &p, 1, &value), 0);
            // Turns a position into sample units with 8 fraction bits. Longitude 950 gives 850 *
            // 4096 / 1600 = 2176, which is column 8 and a weight of 128. Latitude counts down from
            // the north edge, because row 0 is the northernmost.
            std::int64_t const fx = std::int64_t{lon - 100} * 16 * 256 / 1600;
            std::int64_t const fy = std::int64_t{1500 - lat} * 14 * 256 / 1400;
            std::int64_t expected = Bilinear(l.decoded, fx, fy);
            // Feet become metres through 19975 / 65536, close to 0.3048, rounded to the nearest
            // with halves away from zero. For 1000 feet, 256000 * 19975 >> 15 is 156054, and
            // (156054 + 1) >> 1 is 78027, or about 304.8 metres in units of 1/256.
            if (!metres) {
                std::int64_t const t = expected * 19975;
                expected = t >= 0 ? ((t >> 15) + 1) >> 1 : ((t >> 15) - 1) >> 1;
            }
            ASSERT_EQ(static_cast<std::int32_t>(value), expected) << lat << "," << lon;
        }
        // One unit beyond each edge. Being outside is not an error: the call returns 0 and the
        // value itself says that there is none.
        for (scposn_type outside :
             {scposn_type{1501, 500}, scposn_type{99, 500}, scposn_type{500, 1701}, scposn_type{500, 99}}) {
            ASSERT_EQ(MDB_dem_get_pnt(&dem.wa, &outside, 1, &value), 0);
            EXPECT_EQ(value, MDB_DEM_NO_VALUE);
        }
    }
    DemModel_t model = Model();
    model.elevation[0].noTiles = true;
    Dem_t dem(test::WriteDem(model));
    std::uint32_t value = 0;
    scposn_type const p{800, 900};
    EXPECT_EQ(MDB_dem_get_pnt(&dem.wa, &p, 1, &value), 0);  // The lowest level, without any init.
    EXPECT_EQ(value, MDB_DEM_NO_TILES);
}

// The shade value the cache must give for a request, from the whole raster.
std::int32_t ModelShade(DemLayerModel_t const& l, mdb_dem_read_struct const& q, bool globe) {
    int const gx = static_cast<int>(q.tile % l.columns) * l.tileWidth + q.column;
    int const gy = static_cast<int>(q.tile / l.columns) * l.tileHeight + q.row;
    std::int32_t const c0 = At(l.decoded, gx, gy);
    // East of the last column the neighbour is column 0 if the layer goes around the globe, and
    // otherwise the sample itself. South of the last row it is the sample itself in both cases,
    // because latitude does not wrap.
    auto corner = [&](int dx, int dy) {
        int x = gx + dx, y = gy + dy;
        if (x >= l.values.width) {
            if (!globe) return c0;
            x = 0;
        }
        if (y >= l.values.height) return c0;
        return At(l.decoded, x, y);
    };
    std::int32_t const left = c0 + (((corner(0, 1) - c0) * q.row_fraction) >> 8);
    std::int32_t const right = corner(1, 0) + (((corner(1, 1) - corner(1, 0)) * q.row_fraction) >> 8);
    return left + (((right - left) * q.column_fraction) >> 8);
}

TEST(ShadeCache, GivesWhatADirectReadGives) {
    DemModel_t model = Model();
    Dem_t dem(test::WriteDem(model));
    ASSERT_EQ(dem.status, 0);
    DemLayerModel_t const& l = model.shading[0];
    std::uint32_t const tiles = static_cast<std::uint32_t>(l.columns * l.rows);
    // With 9 tiles, the first three counts force entries to be reused, while 64 leaves room for
    // all of them.
    for (std::uint32_t count : {1u, 2u, 5u, 64u}) {
        MDB_dem_tile_cache_t cache;
        ASSERT_EQ(MDB_dem_cache_init(&cache, count), 0);
        std::mt19937 random(count);
        for (int i = 0; i < 120; ++i) {
            std::uint32_t const tile = static_cast<std::uint32_t>(i % 3 == 0 ? random() % tiles : (i * 5u / 4) % tiles);
            mdb_dem_tile_cache_node_t* cached = nullptr;
            ASSERT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, tile, &cached), 0);
            // The shades are read from set 1, but a fetch must leave the work area on the
            // elevation set, or a later elevation read would use the wrong layers.
            EXPECT_EQ(dem.wa.dem.values.current_set, 0);
            mdb_dem_tile_cache_node_t direct{};
            // The direct read hands its sample buffer to the caller, who frees it below. The
            // cached record stays the cache's own, and with one entry the next fetch of another
            // tile reuses it, so it is compared at once.
            ASSERT_EQ(mdb_dem_shd_get_tile(&dem.wa, &direct, tile), 0);
            ASSERT_EQ(cached->width, direct.width);
            ASSERT_EQ(cached->height, direct.height);
            EXPECT_EQ(cached->flags & 6, direct.flags & 6);
            EXPECT_TRUE(std::equal(cached->samples, cached->samples + direct.width * direct.height, direct.samples))
                << "tile " << tile << " count " << count;
            std::free(direct.samples);
            ASSERT_LE(cache.tree.count, count);
        }
        mdb_dem_tile_cache_node_t* record = nullptr;
        // Tile numbers run from 0 to tiles - 1, so this is the first one out of range.
        EXPECT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, tiles, &record), 3);
        MDB_dem_cache_destroy(&cache);
    }
    MDB_dem_tile_cache_t cache;
    EXPECT_EQ(MDB_dem_cache_init(&cache, 0), 1);
}

TEST(ShadeCache, AFailedFillLeavesItsEntryFree) {
    DemModel_t model = Model();
    DemLayerModel_t& shades = model.shading[0];
    std::mt19937 random(12);
    // A flat tile would have no stream of its own, and the cut below must fall into the stream of
    // the last tile.
    for (auto& s : shades.values.samples) s = static_cast<std::uint16_t>(random() % 256);  // No flat tile.
    Bytes_t bytes = test::WriteDem(model);
    bytes.resize(bytes.size() - 3);  // The last tile's stream is cut short.
    Dem_t dem(bytes);
    ASSERT_EQ(dem.status, 0);
    std::uint32_t const last = static_cast<std::uint32_t>(shades.columns * shades.rows - 1);
    MDB_dem_tile_cache_t cache;
    ASSERT_EQ(MDB_dem_cache_init(&cache, 3), 0);
    mdb_dem_tile_cache_node_t* record = nullptr;
    ASSERT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, 0, &record), 0);
    EXPECT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, last, &record), 1);
    EXPECT_EQ(dem.wa.dem.values.current_set, 0);  // Back on the elevation set.
    // The failed tile must leave neither a node in the tree nor an entry marked as used. Otherwise
    // a later fetch could find a record whose samples were never filled, or the cache would lose
    // an entry with each failure.
    EXPECT_EQ(cache.tree.count, 1u);
    int inUse = 0;
    for (std::uint32_t i = 0; i < cache.count; ++i) inUse += cache.entries[i].record.map_id != 0;
    EXPECT_EQ(inUse, 1);
    // Tile 1 takes a free entry and tile 0 is still there from before the failure, so the count
    // ends at 2.
    ASSERT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, 1, &record), 0);
    ASSERT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, 0, &record), 0);
    EXPECT_EQ(record->tile, 0u);
    EXPECT_EQ(cache.tree.count, 2u);
    MDB_dem_cache_destroy(&cache);
}

TEST(ShadeCache, InterpolatesAcrossTilesAndAroundTheGlobe) {
    for (bool globe : {false, true}) {
        DemModel_t model = Model();
        // Limits at both ends of the 32-bit range make the layer span all longitudes. The sample
        // after the last column is then the first one of the same row.
        if (globe) {
            model.shading[0].east = 0x7FFFFFFF;
            model.shading[0].west = INT32_MIN;
        }
        Dem_t dem(test::WriteDem(model));
        ASSERT_EQ(dem.status, 0);
        DemLayerModel_t const& l = model.shading[0];
        for (std::uint32_t count : {1u, 3u, 40u}) {
            MDB_dem_tile_cache_t cache;
            ASSERT_EQ(MDB_dem_cache_init(&cache, count), 0);
            std::mt19937 random(count + globe);
            for (int i = 0; i < 300; ++i) {
                int const gx = static_cast<int>(random() % l.values.width);
                int const gy = static_cast<int>(random() % l.values.height);
                int const tc = std::min(gx / l.tileWidth, l.columns - 1), tr = std::min(gy / l.tileHeight, l.rows - 1);
                // The fields are tile, row fraction, row, column fraction and column. Braces fix
                // the order of evaluation from left to right, so the two random draws go to the
                // same fields with any compiler.
                mdb_dem_read_struct const q{
                    static_cast<std::uint32_t>(tr * l.columns + tc), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint16_t>(gy - tr * l.tileHeight), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint16_t>(gx - tc * l.tileWidth)};
                std::uint32_t value = 0;
                ASSERT_EQ(mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &q, &value, 1), 0);
                ASSERT_EQ(static_cast<std::int32_t>(value), ModelShade(l, q, globe))
                    << "at " << gx << "," << gy << " globe " << globe;
                // Without interpolation the fractions are ignored and the stored sample comes
                // back.
                ASSERT_EQ(mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &q, &value, 0), 0);
                ASSERT_EQ(static_cast<std::int32_t>(value), At(l.decoded, gx, gy));
            }
            // Row 6 of a tile whose rows are 0 to 5.
            mdb_dem_read_struct const outside{0, 0, 6, 0, 0};
            std::uint32_t value = 0;
            EXPECT_EQ(mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &outside, &value, 0), 1);
            MDB_dem_cache_destroy(&cache);
        }
    }
}

// Serves both callbacks of a request: FetchMap looks maps up in it and CollectRow appends rows to
// it. The work areas are borrowed and must outlive the request.
struct Maps_t {
    std::vector<MDB_work_area_tag_type*> maps;
    std::vector<std::vector<std::int32_t>> rows;
    int fetches = 0;
};

// Map numbers are positions in the list, and their order is the priority in which maps fill the
// cells. The status 1 past the end tells the caller that no more maps follow. The box is ignored,
// so maps are offered even where they do not cover the window.
int FetchMap(std::uint32_t map, MDB_bbox_type_tag const*, MDB_work_area_tag_type** wa, void* user) {
    auto& m = *static_cast<Maps_t*>(user);
    ++m.fetches;
    if (map >= m.maps.size()) return 1;
    *wa = m.maps[map];
    return 0;
}

// Rows must arrive in order from 0 with none left out, since the row number has to equal the count
// collected so far. The values are copied, so the result does not depend on the output buffer
// after the call.
int CollectRow(MDB_dem_shade_output_t const* out, void* user) {
    auto& m = *static_cast<Maps_t*>(user);
    EXPECT_EQ(out->row, m.rows.size());
    m.rows.emplace_back(out->values, out->values + out->columns);
    return 0;
}

// A request over the window that the test layers lie in, the maps fetched from `maps`; its output is the caller's.
MDB_dem_shade_info_t Request(std::uint8_t options, MDB_dem_tile_cache_t* cache, std::vector<std::int32_t>& work,
                             std::uint32_t columns, std::uint32_t rows, Maps_t& maps) {
    MDB_dem_shade_info_t request{};
    request.options = options;
    request.work = work.data();
    request.work_length = static_cast<std::uint32_t>(work.size());
    request.cache = cache;
    request.columns = columns;
    request.rows = rows;
    request.window = {1550, 2900, 50, 50};
    request.fetch = FetchMap;
    request.fetch_user = &maps;
    return request;
}

TEST(Shades, TakesEachCellFromTheFirstMapThatCoversIt) {
    DemModel_t west = Model();
    DemModel_t east = Model();
    // Moves the second map to longitudes 1100 to 2700, so it shares 1100 to 1700 with the first.
    // Its shades are then drawn with another seed, which makes a cell taken from the wrong map
    // show up.
    for (auto* l : {&east.elevation[0], &east.elevation[1], &east.shading[0]}) {
        l->west += 1000;
        l->east += 1000;
    }
    east.shading[0] = ShadeLayer(east.elevation[0], 9);
    // The two maps share one cache, and their tile numbers are the same. Only the different map
    // ids keep their tiles apart.
    Dem_t a(test::WriteDem(west), 1), b(test::WriteDem(east), 2);
    Maps_t maps{{&a.wa, &b.wa}, {}, 0};
    MDB_dem_tile_cache_t cache;
    ASSERT_EQ(MDB_dem_cache_init(&cache, 4), 0);
    std::uint32_t const columns = 23, rows = 9;
    std::vector<std::int32_t> work(columns * 48);
    MDB_dem_shade_info_t request = Request(MDB_DEM_OPT_SHADES, &cache, work, columns, rows, maps);
    request.output = CollectRow;
    request.output_user = &maps;
    ASSERT_EQ(MDB_dem_get_shades(&request), 0);
    ASSERT_EQ(maps.rows.size(), rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        // Cells are sampled at their centres. Row 0 lies at 1550 - 1500 / 18 = 1467 and column 0
        // at 50 + 2850 / 46 = 111, while column 22 lies at 2838, beyond the second map's east edge
        // at 2700.
        std::int64_t const lat = 1550 - (2 * r + 1) * 1500 / (2 * rows);
        for (std::uint32_t c = 0; c < columns; ++c) {
            std::int64_t const lon = 50 + (2 * c + 1) * 2850 / (2 * columns);
            // Shades are 0 to 255, so -1 can stand for a cell that no map covers. It also lets the
            // loop below skip the remaining maps once a cell has its value.
            std::int32_t expected = -1;
            for (DemModel_t const* m : {&west, &east}) {
                DemLayerModel_t const& l = m->shading[0];
                if (expected != -1 || lat > l.north || lat < l.south || lon < l.west || lon > l.east) continue;
                std::int64_t const fx = (lon - l.west) * 16 * 256 / 1600, fy = (l.north - lat) * 14 * 256 / 1400;
                int const gx = static_cast<int>(fx >> 8), gy = static_cast<int>(fy >> 8);
                int const tc = std::min(gx / l.tileWidth, l.columns - 1), tr = std::min(gy / l.tileHeight, l.rows - 1);
                mdb_dem_read_struct const q{
                    static_cast<std::uint32_t>(tr * l.columns + tc), static_cast<std::uint8_t>(fy & 255),
                    static_cast<std::uint16_t>(gy - tr * l.tileHeight), static_cast<std::uint8_t>(fx & 255),
                    static_cast<std::uint16_t>(gx - tc * l.tileWidth)};
                expected = ModelShade(l, q, false);
            }
            ASSERT_EQ(maps.rows[r][c], expected) << r << "," << c;
        }
    }
    EXPECT_NE(std::count(maps.rows[0].begin(), maps.rows[0].end(), -1), 0);  // West of both maps.
    DemModel_t bare = Model();
    bare.shading.clear();
    Dem_t plain(test::WriteDem(bare), 3);
    Maps_t none{{&plain.wa}, {}, 0};
    request.output_user = &none;
    request.fetch_user = &none;
    // A map that is found but has no shading layers fails the request with 3, unlike a place that
    // no map covers, which gives -1 in the cells.
    EXPECT_EQ(MDB_dem_get_shades(&request), 3);
    MDB_dem_cache_destroy(&cache);
}

TEST(DemDamage, RefusesLayersThatCannotBeSampled) {
    struct {
        char const* what;
        char const* hex;
    } const cases[] = {
        {"tile width 0, so a sample's tile column divides by 0",
         "1c 00 54 41 4c 44 45 58 20 44 45 4d 01 00 00 ff ff ff ff 7f 00 80 01 00 1c 00 00 00 00 00 43 00 08"
         " 00 55 00 00 00 01 00 ff 7f 00 80 43 00 00 f6 ff ff 00 01 00 1c 00 07 08 55 55 55 55 55 55 f0 f0 f0"
         " 00"},
        {"maximum 255 below minimum 32640, so no value can be clamped into the range",
         "1c 00 54 41 4c 44 45 58 20 44 45 4d 01 00 00 00 00 00 00 00 00 01 01 00 1c 00 00 00 00 00 00 00 10"
         " 00 00 00 08 00 00 00 0f 00 00 00 07 08 00 08 00 08 00 08 00 01 00 01 00 00 00 ff 00 80 7f 43 00 00"
         " 00 00 00 00 00 00 00 00 00 64 00 00 00"},
    };
    for (auto const& c : cases) {
        Dem_t dem(test::Hex(c.hex));
        // Exactly 1 is expected: -1 would mean that the subfile never opened, and the header's
        // checks would not have been tried.
        EXPECT_EQ(dem.status, 1) << c.what;
    }
}

// A shading layer whose tiles are larger than the cache takes: a fetch answers 2 without asking for the memory.
TEST(DemDamage, ShadingTilesBeyondTheCachesLimitAreRefused) {
    Dem_t dem(test::Hex(
        "1c 00 'TALDEX DEM' 01 00*8 01 02 01 1c 00*4 dc 05 00 00 a4 06 00 00 64 00*3 64 00*3 06 00 06 00 05"
        " 00 03 00 03 00 03 00*3 ff 7f 00 80 91 00*3 06 dc 05 00 00 a4 06 00 00 64 00*3 64 00*3 04 00 04 00 01"
        " 00 ff b2 fd ff fd ff f9 00 ff f4 00 80 03 02 00*3 dc 05 00 00 a4 06 00 00 64 00*3 64 00 00 01 1c 00"
        " 'TALDEX DEM' 01 00*8 01 02 01 1c 00*4 dc 05 00 00 a4 06 00 00 06 08 06 00 05 00 03 00 00 64 00 03 00"));
    ASSERT_EQ(dem.status, 0);
    MDB_dem_tile_cache_t cache;
    ASSERT_EQ(MDB_dem_cache_init(&cache, 2), 0);
    int large = 0;
    auto& v = dem.wa.dem.values;
    for (std::uint32_t k = 0; k < v.shading_layers; ++k) {
        MDB_dem_layer_type const& layer = v.layers[1][k];
        std::uint32_t const columns = layer.columns, tiles = columns * layer.rows;
        // Fixes the level, so that the switch to the shading set below picks the layer under test.
        // The levels must be written before that switch.
        v.level_chosen = 1;  // Reads at the level of shading layer k.
        v.level = layer.level;
        // The first tile, and the ends of the first row and of the last column.
        for (std::uint32_t const tile : {0u, columns - 1, tiles - 1}) {
            // Going to set 0 first makes the switch to set 1 a change of set, carried out with the
            // level just written.
            ASSERT_EQ(mdb_dem_switch_lyr_typ(&dem.wa, 0), 0);
            ASSERT_EQ(mdb_dem_switch_lyr_typ(&dem.wa, 1), 0);
            std::uint16_t height = 0, width = 0;
            std::uint8_t lastColumn = 0, lastRow = 0;
            mdb_dem_get_quad_dim(&dem.wa, tile, &height, &width, &lastColumn, &lastRow);
            ASSERT_EQ(mdb_dem_switch_lyr_typ(&dem.wa, 0), 0);
            // The product is formed in size_t, because two 16-bit sizes multiplied as int can
            // overflow. Tiles within the limit are passed over: only the refusal is tested here.
            if (std::size_t{width} * height <= MDB_DEM_MOST_TILE_BYTES) continue;
            mdb_dem_tile_cache_node_t* record = nullptr;
            EXPECT_EQ(mdb_dem_shd_cache_fetch(&cache, &dem.wa, tile, &record), 2) << tile;
            ++large;
        }
    }
    // Without this the test would pass even if no tile were over the limit and no fetch had been
    // tried.
    EXPECT_GT(large, 0);
    MDB_dem_cache_destroy(&cache);
}

// A damaged tile stream whose coded error, times the quantization step of a large tolerance, passes 32 bits: the
// decoder's arithmetic stays defined whatever the values it gives.
TEST(DemDamage, LargeErrorsOfADamagedStreamDoNotOverflow) {
    Dem_t dem(test::Hex(
        "1c 00 'TALDEX DEM' 01 00*8 01 02 01 1c 00*4 dc 05 00 00 a4 06 00 00 64 00*3 64 00*3 06 00 06 00 05"
        " 00 03 00 03 00 03 00 00 60 ff 7f 00 80 91 00*3 06 dc 05 00 00 a4 06 00 00 64 00*3 64 00*3 04 00 04"
        " 00 01 00 ff b2 fd ff fd ff f9 00 ff f4 00 80 03 02 00 dc 00 00 05 00 00 a4 f1 00 00 64 00*3 64 00*3"
        " 06 00 06 00 05 00 03 00 03 00 03 00 00 08 ff 00*3 41 02 00 00 fd 00*3 26 00*3 af 00 7b 00 23 01 00"
        " 00 24 00*3 06 01 67 00 47 01 00 00 20 00*3 5a 01 54 00 65 01 00 00 24 00*3 84 00 72 00 8b 01 00 00"
        " 24 00*3 d6 00 7e 00 af 01 1d 02 00*4 30 01 64 00 cc 01 00 00 11 00*3 78 00 4a 00 dd 01 b0 7c 00 00"
        " b0 50 00 00 14 47 00 f9 00*3 ff 95 ff 10 01 00 00 12 00*3 09 01 4e 00*3 02 e8 00 00 0b ac 00 64 00*3"
        " 04 00 04 00 01 00 ff b2 fd ff fd ff f9 00 ff f4 00 80 03 02 00 41 dc 00 00 05 00 00 a4 06 00 00 64"
        " 00 00 05 9c ff ff 00 06 00 06 00 05 00 03 00 03 00 03 00*3 ff 00*3 41 02 00 00 fd 00*3 26 00*3 af 00"
        " 7b 00 23 01 00 00 24 00*3 06 01 67 00 47 01 00 00 20 00*3 5a 01 54 00 65 01 00 00 24 00*3 84 00 72"
        " 00 8b 01 00 00 24 00*3 d6 00 7e 00 af 01 1d 02 00*4 30 01 64 00 cc 01 00 24 00 11 00*3 78 00 4a 00"
        " 00 05 00 03 00 03 00 03 00 00 08 ff 00*6 41 00 02 fd 00 26 00*3 af 00 7b 00 23 01 00 00 24 00*3 06"
        " 01 00 05 00 00 a4 06 00 00 64 00*3 64 00*3 06 00 06 00 05 00 03 00 03 00 03 00 00 08 ff 00 00 fc 00"
        " 00 dc 05 00 00 a4 06 00*3 64 00 64 00*3 64 00*3 06 00 06 00 05 00 03 00 03 4e 00*3"));
    ASSERT_EQ(dem.status, 0);
    for (std::uint8_t const level : {std::uint8_t{0}, std::uint8_t{2}}) {
        std::uint32_t const need = MDB_dem_get_min_mem_size(&dem.wa, level);
        // A size of 0 is the reader's refusal of the level. Sizes over 64 MiB are passed over to
        // keep the test small, not because they are wrong.
        if (need == 0 || need > (64u << 20)) continue;
        std::vector<std::uint8_t> memory(need);
        std::uint32_t scratch = 0, value = 0;
        if (MDB_dem_init_read(&dem.wa, level, memory.data(), need, &scratch) != 0) continue;
        for (scposn_type p : {scposn_type{800, 900}, scposn_type{1500, 1700}, scposn_type{100, 100},
                              scposn_type{1499, 101}, scposn_type{0, 0}}) {
            for (std::uint8_t const interpolate : {std::uint8_t{1}, std::uint8_t{0}}) {
                // The values of a damaged stream mean nothing, so they are not compared. What
                // counts is that the calls come back with one of the known codes.
                EXPECT_LE(MDB_dem_get_pnt(&dem.wa, &p, interpolate, &value), 2);
            }
        }
    }
}

// A file that passes every call on and counts the reads that begin at any of some offsets.
class ReadsAt_t final : public fil::FileIntf_t {
public:
    ReadsAt_t(fil::FilePtr_t file, std::vector<std::uint32_t> offsets)
        : mFile(std::move(file)), mOffsets(std::move(offsets)) {}

    std::uint32_t Size() const override { return mFile->Size(); }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        // The position is checked before the read, which moves it on. Calls to GetBuffer are not
        // counted.
        if (std::find(mOffsets.begin(), mOffsets.end(), mFile->CurrentPosition()) != mOffsets.end()) ++reads;
        return mFile->Read(buffer, count);
    }
    void Write(void const* data, std::uint32_t count) override { mFile->Write(data, count); }
    std::uint32_t CurrentPosition() const override { return mFile->CurrentPosition(); }
    std::int32_t RelativeSeek(std::int32_t offset) override { return mFile->RelativeSeek(offset); }
    void AbsoluteSeek(std::uint32_t offset) override { mFile->AbsoluteSeek(offset); }
    std::uint32_t GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) override {
        return mFile->GetBuffer(data, upToPosition);
    }

    int reads = 0;

private:
    fil::FilePtr_t mFile;
    std::vector<std::uint32_t> mOffsets;
};

// A layer of 3 × 3 tiles 65,529 samples wide, each of whose streams fails to decode after a few lines: a shade request
// with elevations fails each of its cells in such a tile without decoding the tile again for every cell. The test
// counts decodes, not time: each begins with a read at the tile's stream offset, where the decoder restarts. (The
// reads of the tile table tell nothing: lines of one tile skip it.) 13 of the 23 columns fall in the layer, 6 in its
// first tile column and 7 in its second, and the 9 rows fall 4, 4 and 1 in its three tile rows, so each row crosses
// two failing tiles, one after the other. The reader remembers the tile that failed last in a request, so each row
// decodes each of its two tiles once: 18 decodes at most. Each cell decoding its tile again would make 117 (13 a
// row); the six tiles crossed need 6 at least.
TEST(DemDamage, AShadeRequestDecodesAFailingTileOnce) {
    Bytes_t const bytes = test::Hex(
        "1c 00 'TALDEX DEM' 01 00*8 01 02 01 1c 00 00 00 00 dc 05 00 00 a4 06 00 00 64 00 00 00 9c ff ff ff"
        " f9 ff fd 00 05 00 29 00 03 00 03 00 00 00 ff 7f 00 80 91 00 00 00 02 dc 05 00 00 a4 06 00 00 64 00"
        " 00 00 64 00 00 00 04 00 04 f7 fe ff fe ff fd ff fd 00 02 00 ff 7f 00 80 03 00 dc 02 00 00 05 00 00"
        " a4 06 00 00 64 00 00 00 64 00 00 00 06 00 06 00 45 00 03 00 03 00 03 00 00 00 ff 00 00 00 41 02 00"
        " 00 fd 00 00 00 26 00 00 00 af 00 7b 00 23 01 00 00 24 00 00 00 06 01 67 00 47 01 00 00 20 00 00 00"
        " 5a 01 54 00 67 01 00 00 24 00 00 00 84 00 72 00 8b 01 00 00 24 00 00 00 d6 00 7e 00 af 01 00 00 1d"
        " 00 00 00 30 01 64 00 cc 01 00 00 11 00 00 00 78 00 4a 00 dd 01 00 00 14 00 00 00 b9 00 6a 00 f1 01"
        " 00 00 12 00 00 00 09 01 4e 00 00 00 02 e8 00 00 0b 4a 11 17 3a 53 90 25 a3 f9 88 fc 6f a9 b7 a8 90"
        " c8 58 6e f0 5b ac 9a 93 1d 90 22 ca 12 3c 80 00 00 02 d0 00 00 0a c1 da d6 6c d2 af 6a 64 ef*7 1a d1"
        " 18 1c 1d 1b 33 23 00 95 03 09 70 80 2a 68 94 93 44 d2 7c 00 00 03 2e 04 00 00 63 4e 02 86 02 ff*43"
        " ae 10 be 13 08 bf 59 3b 87 85 ae 9a 17 97 00 0b 4a 11 17 3a 53 90 25 a3 2a 00 00 00 c9 00 00 00 19"
        " 00 00 00 e5 00 00 00 95 00 00 00 34 c6 56 00 12 00 00 00 03 00 03 00 00 00 e2 00 00 00 03 00 03 00"
        " 9c 00 54 41 4c 00 00 00 'zxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' 2e 04 00 00 63 4e 02 86 02 ae 10 be 13"
        " 08 bf 59 3b 87 85 ae 9a 17 97 92 a0 66 e1 ab c0 00 00 02 e0 00 06 75 9e b2 48 69 54 08 7c 32 08 d8"
        " 98 00 'TALDEX DEM' 01 33 00*8 01 01 00 1c 00*7 10 00 00 00 08 00 00 07 08 0f 00*5 08 00 08 00 08 00"
        " 01 00 01 00*5 e4 04 9c 00 00 00 2a 00 00 00 78*53 00");
    Dem_t dem(bytes);
    ASSERT_EQ(dem.status, 0);
    // The elevation layer's tile table is at byte 145 (0x91 in its record): 12 bytes a tile, the first four the
    // offset of its stream in the subfile, which starts the file.
    std::vector<std::uint32_t> streams;
    // Offsets are little-endian. The top byte is widened to unsigned before its shift by 24, since
    // shifting an int that far could reach the sign bit.
    for (std::size_t at = 145; at < 145 + 9 * 12; at += 12) {
        streams.push_back(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24);
    }
    // Put in place after the header has been read, so the count covers only what follows. The
    // typed pointer is kept to read the count at the end, while the work area uses the same object
    // as its file.
    auto counter = glo::MakeSmart<ReadsAt_t>(dem.wa.dem.file, streams);
    dem.wa.dem.file = counter;
    std::vector<std::uint8_t> memory(MDB_dem_get_min_mem_size(&dem.wa, 0) + 64);
    std::uint32_t scratch = 0;
    ASSERT_EQ(MDB_dem_init_read(&dem.wa, 0, memory.data(), static_cast<std::uint32_t>(memory.size()), &scratch), 0);
    MDB_dem_tile_cache_t cache;
    ASSERT_EQ(MDB_dem_cache_init(&cache, 2), 0);
    Maps_t maps{{&dem.wa}, {}, 0};
    std::uint32_t const columns = 23, rows = 9;
    std::vector<std::int32_t> work(columns * 48);
    MDB_dem_shade_info_t request =
        Request(MDB_DEM_OPT_ELEVATIONS | MDB_DEM_OPT_SHADES, &cache, work, columns, rows, maps);
    int outputs = 0;
    // A lambda without captures converts to the plain function pointer that the request takes, so
    // the counter has to come in through output_user.
    request.output = [](MDB_dem_shade_output_t const*, void* user) {
        ++*static_cast<int*>(user);
        return 0;
    };
    request.output_user = &outputs;
    // Cells in failing tiles do not fail the request: it must still succeed and deliver all its
    // rows.
    EXPECT_EQ(MDB_dem_get_shades(&request), 0);
    EXPECT_EQ(outputs, 2 * static_cast<int>(rows));  // An elevation row and a shade row each.
    // This bound happens to be 18 like the number of outputs, but for another reason: two failing
    // tiles in each of nine rows. The lower bound shows that the tiles were really tried and that
    // the counter saw them.
    EXPECT_GE(counter->reads, 6);
    EXPECT_LE(counter->reads, 2 * static_cast<int>(rows)) << "elevation tiles decoded";
    MDB_dem_cache_destroy(&cache);
}

TEST(DemDamage, SurvivesCutAndFlippedSubfiles) {
    DemModel_t model = Model();
    model.elevation.resize(1);
    // 11 by 9 samples in tiles of 6 make 2 columns and 2 rows, a small subfile in which much of
    // the damage hits records and tables rather than samples.
    model.elevation[0] = Layer(0, 1500, 1700, 100, 100, 6, 6, 11, 9, 4);
    model.shading = {ShadeLayer(model.elevation[0], 5)};
    test::ForEachDamaged(test::WriteDem(model), 200, [](Bytes_t const& bytes) {
        Dem_t dem(bytes);
        // Refusing a damaged header is a good outcome, so such a variant ends here. For the others
        // the statuses and values are ignored, and the test asks only that the calls return.
        if (dem.status != 0) return;
        // The extra 64 bytes keep the vector from being empty when the size is refused with 0, so
        // that MDB_dem_init_read still gets a real buffer.
        std::vector<std::uint8_t> memory(MDB_dem_get_min_mem_size(&dem.wa, 0) + 64);
        std::uint32_t scratch = 0, value = 0;
        if (MDB_dem_init_read(&dem.wa, 0, memory.data(), static_cast<std::uint32_t>(memory.size()), &scratch) == 0) {
            for (scposn_type p : {scposn_type{800, 900}, scposn_type{1500, 1700}, scposn_type{100, 100}}) {
                MDB_dem_get_pnt(&dem.wa, &p, 1, &value);
            }
        }
        MDB_dem_tile_cache_t cache;
        ASSERT_EQ(MDB_dem_cache_init(&cache, 2), 0);
        // The undamaged layer has tiles 0 to 3, so 4 and 5 also try numbers out of range. Both
        // fractions are nonzero, so the neighbouring samples count too.
        for (std::uint32_t tile = 0; tile < 6; ++tile) {
            mdb_dem_read_struct const q{tile, 100, 1, 200, 2};
            mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &q, &value, 1);
        }
        MDB_dem_cache_destroy(&cache);
    });
}

}  // namespace
