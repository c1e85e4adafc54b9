/*
 * Times the map readers against simple yardsticks: bit fields, collation, string length,
 * elevations, feature walks, nearest lines and the road network. Each benchmark generates its
 * data, puts it in an in-memory database, opens it, and hands bench::Compare two lambdas that
 * return seconds, the measured work first and the yardstick second. Setup stays outside the timed
 * parts. Sums and digests give the results a use, so that the compiler has to keep the work that
 * makes them.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MPB_FileHooks.h"
#include "Platform_Unicode.h"
#include "Ratio.h"
#include "Test_Dem.h"
#include "Test_Digest.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "Test_NetWriter.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"
#include "Test_Srt.h"
#include "address/MDB_NearestAddress.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Collation.h"
#include "core/MDB_Open.h"
#include "features/MDB_Elevation.h"
#include "features/MDB_Features.h"
#include "features/MDB_Points.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_RouteNodes.h"

namespace {

// A file of the maps database that the readers' tests use, opened.
struct File_t {
    // The bytes go in before the open, under the name that mdb_fopen then asks for. The database,
    // handle and file live together here, so this object has to outlast any reader on the file.
    explicit File_t(test::Bytes_t bytes) {
        database.Add(L"DATA.BIN", std::move(bytes));
        handle.database = database;
        mdb_fopen(handle, &file, "DATA.BIN");
    }
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    fil::FilePtr_t file;
};

// A 16 MB stream read in widths 1 to 32, against walking the same file's windows and copying them.
void BitsAgainstWindows(benchmark::State& state) {
    constexpr std::uint32_t cSize = 16 << 20;
    File_t stream(test::RandomBytes(cSize, 3));
    auto const bits = [&] {
        mdb_fbitbuf_tag_type reader;
        // Each run sets up a fresh reader, since the last one was left at the end of the stream.
        mdb_fbitbuf_init(stream.file, 0, 0, &reader);
        std::uint32_t sum = 0;
        double const seconds = bench::Seconds([&] {
            // The widths go round from 1 to 32 and back to 1, as 32 % 32 + 1 is 1. One round takes
            // 528 bits or 66 bytes, so the file gives about 8.1 million fetches at changing bit
            // offsets. The loop ends when a fetch returns non-zero.
            for (std::uint32_t width = 1, value = 0; mdb_fbitbuf_fetch(&reader, &value, width) == 0;
                 width = width % 32 + 1) {
                sum += value;
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    };
    auto const windows = [&] {
        // Takes one window at a time, so a window must not be longer than 512 bytes.
        std::vector<std::uint8_t> copy(512);
        return bench::Seconds([&] {
            for (std::uint32_t position = 0; position < cSize;) {
                mdb_fseek(stream.file, position, 0);
                void const* bytes = nullptr;
                std::uint32_t const count = mdb_get_fbuf(stream.file, &bytes, nullptr);
                // Without this, a window of no bytes would leave position where it is and the loop
                // would not end.
                if (count == 0) break;
                std::memcpy(copy.data(), bytes, count);
                benchmark::DoNotOptimize(copy.data());
                position += count;
            }
        });
    };
    bench::Compare(state, 25, bits, windows);
}
BENCHMARK(BitsAgainstWindows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

std::vector<std::string> Names(std::size_t count) {
    // The bytes are Latin-1. A hex escape goes on for as long as hex digits follow, so one placed
    // before an e would swallow that letter; an octal escape ends after three digits.
    static char const* const words[] = {"Mill",      "Oak",  "Ford", "Quay", "H\xf4tel", "Park",
                                        "Caf\xe9",   "Farm", "Well", "Gate", "Cove",     "M\xfchle",
                                        "Stra\337e",  // 337 is 0xdf.
                                        "Elm",       "Fort", "Lock"};
    // The standard fixes this generator's sequence, so the names are the same in each run. Sixteen
    // words used twice and 1000 numbers make 256,000 combinations, so a long list holds
    // duplicates.
    std::mt19937 random(1);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = words[random() % std::size(words)];
        name += ' ';
        name += words[random() % std::size(words)];
        name += ' ' + std::to_string(random() % 1000);
        names.push_back(name);
    }
    return names;
}

// 100,000 names sorted at secondary strength under a sort file, against the platform's collator.
void SortAgainstCollator(benchmark::State& state) {
    File_t sort(test::SrtFile_t{{test::WesternTable()}, {}}.Bytes());
    MDB_srt_wa_type table;
    table.file = sort.file;
    MDB_open_srt_work_area(&table, 7, 0);
    std::vector<std::string> const names = Names(100'000);
    auto const collated = [&] {
        // Each run sorts a new copy, made outside the timed part, because sorting names that are
        // already in order would be different work.
        std::vector<std::string> sorted = names;
        return bench::Seconds([&] {
            std::sort(sorted.begin(), sorted.end(), [&](std::string const& a, std::string const& b) {
                // The length limit is the largest possible, so the names are compared to their
                // ends. The test is less than zero, not less or equal, because std::sort needs
                // equal names to give false.
                return mdb_chr_strncmp_lvls(&table, a.c_str(), b.c_str(), 0xFFFFFFFF, 1) < 0;
            });
        });
    };
    auto const platform = [&] {
        std::vector<std::wstring> sorted;
        for (std::string const& name : names) {
            sorted.emplace_back(name.begin(), name.end());  // Latin-1 and 1252 agree on these letters.
            // Where char is signed, 0xF4 widens to a value with its upper bits set, such as
            // 0xFFF4. Cutting it to an unsigned char brings back 0x00F4.
            for (wchar_t& c : sorted.back()) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
        return bench::Seconds([&] {
            std::sort(sorted.begin(), sorted.end(),
                      [](std::wstring const& a, std::wstring const& b) { return platform::Collate(a, b) < 0; });
        });
    };
    bench::Compare(state, 10, collated, platform);
}
BENCHMARK(SortAgainstCollator)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Counting characters under a plain single-byte table is counting bytes.
void LengthAgainstStrlen(benchmark::State& state) {
    test::SrtTable_t plain;
    // The same id goes to MDB_open_srt_work_area below.
    plain.sortId = 3;
    plain.characters['a'] = {{{1, 1, 1, 0, 0}}};
    File_t sort(test::SrtFile_t{{plain}, {}}.Bytes());
    MDB_srt_wa_type table;
    table.file = sort.file;
    MDB_open_srt_work_area(&table, 3, 0);
    std::vector<std::string> const names = Names(200'000);
    auto const counted = [&] {
        std::uint64_t total = 0;
        double const seconds = bench::Seconds([&] {
            for (std::string const& name : names) total += mdb_chr_strlen(&table, name.c_str(), nullptr);
        });
        benchmark::DoNotOptimize(total);
        return seconds;
    };
    auto const strlen = [&] {
        std::uint64_t total = 0;
        double const seconds = bench::Seconds([&] {
            for (std::string const& name : names) total += std::strlen(name.c_str());
        });
        benchmark::DoNotOptimize(total);
        return seconds;
    };
    bench::Compare(state, 2, counted, strlen);
}
BENCHMARK(LengthAgainstStrlen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A map work area with only a DEM subfile: one elevation and one shading layer of 512 × 512 samples in tiles of 64.
struct DemMap_t {
    DemMap_t() {
        test::DemLayerModel_t layer;
        // The layer is 512 samples wide and high at 256 position units each, and 8 × 8 tiles of 64
        // cover it exactly.
        layer.north = 512 * 256;
        layer.east = 512 * 256;
        layer.tileWidth = layer.tileHeight = 64;
        layer.columns = layer.rows = 8;
        layer.values = {512, 512, {}};
        std::mt19937 random(4);
        // Samples go in row by row. They form a slope with some noise, from 300 up to at most 300
        // + 170 + 102 + 6 = 578.
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                layer.values.samples.push_back(static_cast<std::uint16_t>(300 + x / 3 + y / 5 + random() % 7));
            }
        }
        test::DemModel_t model;
        // Copies the layer before its samples are cut to a byte, so the elevations keep their full
        // values.
        model.elevation = {layer};
        // The shading layer holds values from 0 to 255, the limits set below; 578 becomes 66.
        for (auto& s : layer.values.samples) s = static_cast<std::uint16_t>(s % 256);
        layer.minimum = 0;
        layer.maximum = 255;
        model.shading = {layer};
        database.Add(L"MAP.DEM", test::WriteDem(model));
        samples = model.elevation[0].decoded;
        // The work area is set up by hand instead of through MDB_open, and the order matters: the
        // user handle first, as mdb_fopen uses it, then the DEM file, then the header.
        wa.user_hndl.database = database;
        mdb_fopen(wa.user_hndl, &wa.dem.file, "MAP.DEM");
        mdb_dem_read_header(&wa, 0);
        wa.values.map_id = 1;
    }
    test::MemoryMapsDatabase_t database;
    MDB_work_area_tag_type wa;
    test::Raster_t samples;
};

int FetchOne(std::uint32_t map, MDB_bbox_type_tag const*, MDB_work_area_tag_type** wa, void* user) {
    // Hands out the caller's work area as map 0 and returns 1 for any other number, so a request
    // gets one map. The work area stays the caller's, and the box is ignored.
    if (map != 0) return 1;
    *wa = static_cast<MDB_work_area_tag_type*>(user);
    return 0;
}

int Discard(MDB_dem_shade_output_t const* out, void*) {
    benchmark::DoNotOptimize(out->values[0]);
    return 0;
}

// Shading a 512 × 512 window a second time, its tiles in the cache, against the first time.
void ShadesFromTheCache(benchmark::State& state) {
    DemMap_t map;
    // Starts zeroed because the first lambda destroys the cache before it sets it up, on its first
    // run too.
    MDB_dem_tile_cache_t cache{};
    std::vector<std::int32_t> work(512 * 48);
    MDB_dem_shade_info_t request{};
    request.options = 2;
    request.work = work.data();
    request.work_length = static_cast<std::uint32_t>(work.size());
    request.cache = &cache;
    request.columns = request.rows = 512;
    // The window covers the whole layer, so 512 columns and rows give one output sample for each
    // stored one.
    request.window = {512 * 256, 512 * 256, 0, 0};
    request.output = Discard;
    request.fetch = FetchOne;
    request.fetch_user = &map.wa;
    auto const first = [&] {
        // Emptying the cache before each run means that the tiles have to be loaded again. Both
        // calls stay outside the timed part.
        MDB_dem_cache_destroy(&cache);
        MDB_dem_cache_init(&cache, 80);
        return bench::Seconds([&] { MDB_dem_get_shades(&request); });
    };
    // Leaves the cache alone, so it finds tiles there only after an earlier run has loaded them.
    auto const second = [&] { return bench::Seconds([&] { MDB_dem_get_shades(&request); }); };
    bench::Compare(state, 0.2, second, first);
    MDB_dem_cache_destroy(&cache);
}
BENCHMARK(ShadesFromTheCache)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A million elevations inside one decoded tile, against bilinear interpolation over the same samples in a vector.
void PointsInOneTile(benchmark::State& state) {
    DemMap_t map;
    // The size is asked for first and the buffer is then handed to the reader, so memory has to
    // stay alive until the last MDB_dem_get_pnt.
    std::uint32_t const size = MDB_dem_get_min_mem_size(&map.wa, 0);
    std::vector<std::uint8_t> memory(size);
    std::uint32_t scratch = 0;
    MDB_dem_init_read(&map.wa, 0, memory.data(), size, &scratch);
    std::vector<scposn_type> positions;
    std::mt19937 random(8);
    for (int i = 0; i < 1000000; ++i) {  // Inside the first tile's 63 × 63 cells.
        // Latitude counts down from the north edge and longitude up from zero, both by less than
        // 63 * 256, so the neighbours that interpolation needs are in the same tile. Braces
        // evaluate from left to right, so latitude gets the first draw.
        positions.push_back({static_cast<std::int32_t>(512 * 256 - random() % (63 * 256)),
                             static_cast<std::int32_t>(random() % (63 * 256))});
    }
    std::vector<std::int32_t> values(map.samples.samples.begin(), map.samples.samples.end());
    auto const reader = [&] {
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (auto const& p : positions) {
                std::uint32_t value = 0;
                MDB_dem_get_pnt(&map.wa, &p, 1, &value);
                sum += value;
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    };
    // The span of the raster as a run-time value, as a reader of any raster has it. Read through a volatile: the
    // compiler dropped the store of a value handed to DoNotOptimize, so that the yardstick divided by whatever the
    // stack held there, and by zero when the benchmark ran alone.
    std::uint64_t volatile const spanAtRunTime = 512 * 256;
    std::uint64_t const span = spanAtRunTime;
    auto const vector = [&] {
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            for (auto const& p : positions) {
                // The position in samples with eight fraction bits: 0 at the west edge, 511 at the
                // east. Longitude 65,536, half the span, gives 65,408, which is column 255 with a
                // fraction of 128, or 255.5.
                std::uint64_t const fx = std::uint64_t(static_cast<std::uint32_t>(p.lon)) * 511 * 256 / span;
                // Row 0 is the northern one, so latitude is measured down from the north edge.
                std::uint64_t const fy =
                    std::uint64_t(static_cast<std::uint32_t>(512 * 256 - p.lat)) * 511 * 256 / span;
                std::size_t const at = (fy >> 8) * 512 + (fx >> 8);
                std::int64_t const wx = fx & 255, wy = fy & 255;
                // Interpolates along the upper row, then along the lower, then between the two.
                // The values carry a factor of 256: samples 300 and 303 with wx 128 give 76,800 +
                // 384 = 77,184, or 301.5.
                std::int64_t const top = values[at] * 256 + (values[at + 1] - values[at]) * wx;
                std::int64_t const bottom = values[at + 512] * 256 + (values[at + 513] - values[at + 512]) * wx;
                sum += static_cast<std::uint64_t>(top + (((bottom - top) * wy) >> 8));
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    };
    bench::Compare(state, 4, reader, vector);
}
BENCHMARK(PointsInOneTile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One level of side × side subdivisions over the model's box, each filled by `fill` (subdivision, height, width).
template <class Fill>
test::MapModel_t Grid(int side, Fill&& fill) {
    test::MapModel_t model;
    model.levels = {{0, 24, false}};
    // Whole division can leave a strip of fewer than side units uncovered at the north and east
    // edges.
    std::int32_t const height = (model.box.north - model.box.south) / side;
    std::int32_t const width = (model.box.east - model.box.west) / side;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            test::MapSubdivision_t s;
            s.box = {model.box.south + (row + 1) * height, model.box.west + (column + 1) * width,
                     model.box.south + row * height, model.box.west + column * width};
            s.centre = {s.box.south + height / 2, s.box.west + width / 2};
            // Called once per subdivision in a fixed order, so a seeded generator that fill
            // carries gives the same map each time.
            fill(s, height, width);
            model.subdivisions.push_back(std::move(s));
        }
    }
    return model;
}

// A map of one level with more than 50 MB of feature records in 225 subdivisions.
test::MapModel_t LargeMap() {
    std::mt19937 random(50);
    return Grid(15, [&](test::MapSubdivision_t& s, std::int32_t height, std::int32_t width) {
        auto const shape = [&](std::uint8_t type) {
            test::MapShape_t made;
            made.type = type;
            test::Point_t point{s.box.south + height / 4, s.box.west + width / 4};
            for (int i = 0; i < 12; ++i) {
                made.points.push_back(point);
                // A step is -3000 to 3000 times 256 units: a draw of 0 gives -768,000 and one of
                // 6000 gives 768,000. The order of the draws fixes the map, and with it the digest
                // that WalkAgainstReads expects.
                point.lat += static_cast<std::int32_t>(random() % 6001) * 256 - 3000 * 256;
                point.lon += static_cast<std::int32_t>(random() % 6001) * 256 - 3000 * 256;
            }
            return made;
        };
        for (int i = 0; i < 3000; ++i) s.lines.push_back(shape(static_cast<std::uint8_t>(1 + i % 10)));
        for (int i = 0; i < 1000; ++i) s.areas.push_back(shape(static_cast<std::uint8_t>(0x40 + i % 10)));
        for (int i = 0; i < 500; ++i) {
            test::MapPoint_t point;
            point.type = static_cast<std::uint8_t>(0x20 + i % 16);
            point.latDiff = static_cast<std::int16_t>(random() % 1000);
            s.points.push_back(point);
        }
    });
}

// Every value that the walk of every line, area and point gives, as one digest.
std::uint64_t WalkDigest(MDB_work_area_tag_type& wa) {
    test::Digest_t digest;
    auto const points = [&](std::vector<scposn_type> const& shape) {
        // The count goes in before the points, so that points moved from one shape to the next
        // change the digest.
        digest.Add(shape.size());
        for (scposn_type const& p : shape) digest.Add(p.lat, p.lon);
    };
    auto const box = [&](MDB_bbox_type_tag const& b) { digest.Add(b.north, b.east, b.south, b.west); };
    MDB_uline_type line;
    int s = MDB_get_1st_line(&wa, &line, 2);
    for (; s == 0; s = MDB_get_nxt_line(&wa, &line, 2)) {
        MDB_uline_type::values_type const& v = line.values;
        digest.Add(v.type, v.subtype, v.line_id, v.link_id, v.label, v.one_way);
        box(v.bbox);
        points(line.points);
    }
    // The status that ended the walk counts too, so a walk that stops with another status gives
    // another digest.
    digest.Add(s);
    mdb_ual_type_tag area;
    for (s = MDB_get_1st_area(&wa, &area, 2); s == 0; s = MDB_get_nxt_area(&wa, &area, 2)) {
        digest.Add(area.values.type, area.values.subtype, area.values.area_id, area.values.label);
        box(area.values.bbox);
        points(area.shape);
    }
    digest.Add(s);
    MDB_upnt_type point;
    for (s = MDB_get_1st_pnt(&wa, &point); s == 0; s = MDB_get_nxt_pnt(&wa, &point)) {
        digest.Add(point.values.type, point.values.subtype, point.values.point_id, point.values.label,
                   point.values.position.lat, point.values.position.lon);
    }
    digest.Add(s);
    return digest.Value();
}

// Walking every point, line and area with all their points, against one read of each record's bytes. Each run checks
// first that the walk gives what it gave when the digest was taken.
void WalkAgainstReads(benchmark::State& state) {
    test::WrittenMap_t written = test::WriteMap(LargeMap());
    test::MemoryMapsDatabase_t database;
    std::uint64_t features = 0;
    // The second value of a record is its size in bytes. The first, unused here, is its position,
    // which is how the reads further down take the pair.
    for (auto const& [size, bytes] : written.records) features += bytes;
    state.counters["record MB"] = static_cast<double>(features) / (1 << 20);
    for (auto const& [extension, bytes] : written.subfiles) {
        database.Add(L"BIG" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    // Frees these bytes now that the database has been given them. written.records stays, since
    // the reads go through it.
    written.subfiles.clear();
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    MDB_open(&wa, "BIG", nullptr, handle);
    constexpr std::uint64_t cWalkDigest = 0xCC2D15F6DD991B28ULL;  // Taken before the walk read from a 64-bit register.
    std::uint64_t const digest = WalkDigest(wa);
    char label[64];
    std::snprintf(label, sizeof label, "walk %016llx", static_cast<unsigned long long>(digest));
    // A wrong digest ends the benchmark before any timing, since the figure would be for a
    // different walk. Nothing closes the work area automatically here, so this early return has to
    // do it, just as the normal end does.
    if (digest != cWalkDigest) {
        std::string const error = std::string(label) + ", not as it was";
        state.SkipWithError(error.c_str());
        MDB_close(&wa);
        return;
    }
    state.SetLabel(label);
    auto const walk = [&] {
        std::uint64_t points = 0;
        double const seconds = bench::Seconds([&] {
            MDB_uline_type line;
            for (int s = MDB_get_1st_line(&wa, &line, 2); s == 0; s = MDB_get_nxt_line(&wa, &line, 2)) {
                points += line.points.size();
            }
            mdb_ual_type_tag area;
            for (int s = MDB_get_1st_area(&wa, &area, 2); s == 0; s = MDB_get_nxt_area(&wa, &area, 2)) {
                points += area.shape.size();
            }
            MDB_upnt_type point;
            for (int s = MDB_get_1st_pnt(&wa, &point); s == 0; s = MDB_get_nxt_pnt(&wa, &point)) ++points;
        });
        benchmark::DoNotOptimize(points);
        return seconds;
    };
    auto const reads = [&] {
        // A record is read in one call, so it has to fit into these 65,536 bytes.
        std::vector<std::uint8_t> buffer(1 << 16);
        return bench::Seconds([&] {
            for (auto const& [position, size] : written.records) {
                mdb_fread(wa.rgn.file, position, buffer.data(), size, nullptr);
                benchmark::DoNotOptimize(buffer.data());
            }
        });
    };
    bench::Compare(state, 10, walk, reads);
    MDB_close(&wa);
}
BENCHMARK(WalkAgainstReads)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// A map of one level with 120,000 short lines in 400 subdivisions of about 8 km a side.
test::MapModel_t ManyLines() {
    std::mt19937 random(51);
    return Grid(20, [&](test::MapSubdivision_t& s, std::int32_t height, std::int32_t width) {
        for (int i = 0; i < 300; ++i) {
            test::MapShape_t line;
            line.type = static_cast<std::uint8_t>(1 + i % 10);
            // Start points keep at least 400 steps of 256 units away from each edge. Three moves
            // of at most 100 steps lead to the fourth point, 300 in all, so a line stays in its
            // subdivision. Both sides of the subdivision must be longer than 800 steps, or the
            // modulus would be zero or wrap.
            test::Point_t point{s.box.south + static_cast<std::int32_t>(random() % (height / 256 - 800) + 400) * 256,
                                s.box.west + static_cast<std::int32_t>(random() % (width / 256 - 800) + 400) * 256};
            for (int k = 0; k < 4; ++k) {
                line.points.push_back(point);
                point.lat += static_cast<std::int32_t>(random() % 201) * 256 - 100 * 256;
                point.lon += static_cast<std::int32_t>(random() % 201) * 256 - 100 * 256;
            }
            s.lines.push_back(std::move(line));
        }
    });
}

// The 5 nearest lines within 200 m, against walking every line of the level and measuring each one.
void NearestLinesAgainstAScan(benchmark::State& state) {
    test::MapModel_t const model = ManyLines();
    test::WrittenMap_t const written = test::WriteMap(model);
    test::MemoryMapsDatabase_t database;
    for (auto const& [extension, bytes] : written.subfiles) {
        database.Add(L"NEAR" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    MDB_open(&wa, "NEAR", nullptr, handle);
    // 300 is the number of lines that ManyLines puts in each subdivision, so the two must change
    // together.
    state.counters["lines"] = 300.0 * static_cast<double>(model.subdivisions.size());
    MDB_bbox_type_tag const whole{model.box.north, model.box.east, model.box.south, model.box.west};
    std::mt19937 random(52);
    std::vector<scposn_type> positions;
    for (int i = 0; i < 5; ++i) {
        positions.push_back({whole.south + static_cast<std::int32_t>(random() % 0xFFFF) * 256,
                             whole.west + static_cast<std::int32_t>(random() % 0xFFFF) * 256});
    }
    // A circumference of about 40,075 km in 2^32 units makes about 107.17 units a metre, and 200
    // times that is 21,434.
    constexpr std::int32_t cRadius = 21434;  // 200 m in position units.
    auto const nearest = [&] {
        std::uint32_t found = 0;
        double const seconds = bench::Seconds([&] {
            for (scposn_type const& position : positions) {
                MDB_bbox_type_tag box;
                // The cosine goes in because a degree of longitude gets shorter towards the poles.
                // The finished box has to be in the work area before the search starts.
                MDB_calc_srch_bbox(&position, cRadius, mdb_fxd_cos_s32(position.lat), &box);
                wa.srch.values.box = box;
                MDB_uline_type line;
                MDB_nrst_linfo_type results[5];
                if (MDB_get_nrst_lines(&wa, &position, &line, 2, results, 5) == 0) found += results[0].distance;
            }
        });
        benchmark::DoNotOptimize(found);
        return seconds;
    };
    auto const scan = [&] {
        std::uint32_t best = 0xFFFFFFFF;
        double const seconds = bench::Seconds([&] {
            for (scposn_type const& position : positions) {
                // Has to be set here, because a nearest search leaves its own small box in the
                // shared work area.
                wa.srch.values.box = whole;
                std::int32_t const cosine = mdb_fxd_cos_s32(position.lat);
                MDB_uline_type line;
                // Walks the 120,000 lines for each of the five positions, so a run measures
                // 600,000 lines.
                for (int s = MDB_get_1st_line(&wa, &line, 2); s == 0; s = MDB_get_nxt_line(&wa, &line, 2)) {
                    MDB_nrst_linfo_type result;
                    MDB_get_nrst_linfo(&position, cosine, nullptr, &line, &result);
                    best = std::min(best, result.distance);
                }
            }
        });
        benchmark::DoNotOptimize(best);
        return seconds;
    };
    bench::Compare(state, 1.0 / 50, nearest, scan);
    MDB_close(&wa);
}
BENCHMARK(NearestLinesAgainstAScan)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A generated road network of 1000 × 1000 nodes in a map with its NET and NOD subfiles. Links are NET records of
// the layout that goes with the NOD format.
struct RoadMap_t {
    explicit RoadMap_t(int format) {
        test::NetworkModel_t model = test::GridNetwork(1000, 1000, 7);
        test::NetFile_t net;
        // One record per link in the model's order, so that entry l of the written link ids
        // belongs to link l. The label ids repeat after 4096.
        for (std::size_t l = 0; l < model.links.size(); ++l) {
            if (format == 1) {
                net.classic.push_back(
                    {.labels = {{.id = static_cast<std::uint32_t>(l % 4096)}}, .length = 80, .lines = {{0x0101}}});
            } else {
                net.format2.push_back({.labels = {{.id = static_cast<std::uint32_t>(l % 4096)}}});
            }
        }
        // NET has to be written before NOD, because the NOD options take the link ids that come
        // out of it.
        test::WrittenNet_t writtenNet = test::WriteNet(net);
        test::NodOptions_t options;
        options.format = format;
        options.nodesPerBlock = 8;
        options.nodeShift = 2;  // node and block ids within 24 bits
        options.blockShift = 2;
        options.linkOffsets = writtenNet.linkIds;
        test::WrittenNod_t nod = test::WriteNod(model, options);
        nodeIds = nod.layout.nodeIds;
        linkIds = writtenNet.linkIds;
        // The map around the network is bare: one level and one subdivision over its whole box,
        // with no features added. It supplies the other subfiles that go with NET and NOD.
        test::MapModel_t shell;
        shell.levels = {{0, 24, false}};
        shell.subdivisions.resize(1);
        shell.subdivisions[0].box = shell.box;
        auto subfiles = test::WriteMap(shell).subfiles;
        subfiles[".NET"] = std::move(writtenNet.bytes);
        subfiles[".NOD"] = std::move(nod.bytes);
        for (auto& [extension, bytes] : subfiles) {
            database.Add(L"NET" + std::wstring(extension.begin(), extension.end()), std::move(bytes));
        }
        handle.database = database;
        MDB_open(&wa, "NET", nullptr, handle);
        // Opens the routing view on the work area, so the map has to be open first.
        MDB_open_rte_nod_work_area(&wa, &view, 0, 0);
    }
    ~RoadMap_t() { MDB_close(&wa); }

    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    MDB_rte_nod_wa_type view;
    std::vector<std::uint32_t> nodeIds;
    std::vector<std::uint32_t> linkIds;
};

// Every node, its adjacency list and the header of every link, against reading the NOD and NET subfiles front to
// back in 512-byte reads through the same file hook.
void NetworkAgainstReads(benchmark::State& state, int format, double bar) {
    RoadMap_t map(format);
    state.counters["nodes"] = static_cast<double>(map.nodeIds.size());
    {
        // Every read must succeed for the figure to mean anything.
        std::uint64_t good = 0, adjacencies = 0, headers = 0;
        std::array<MDB_adj_node_info_type, 30> list;
        // An untimed pass that counts successes: when each call works, the lists counter equals
        // the nodes counter. count starts at 0, so a failed call that leaves it alone adds
        // nothing.
        for (std::uint32_t id : map.nodeIds) {
            std::uint8_t count = 0;
            if (MDB_get_node_adj_list(&map.view, id, list.data(), 30, &count, nullptr, nullptr, 1) == 0) ++good;
            adjacencies += count;
        }
        MDB_ulnk_hdr_type header{};
        for (std::uint32_t id : map.linkIds) {
            header.lnk_id = id;
            if (MDB_get_lnk_hdr(&map.wa, &header, 0, nullptr, 0) == 0) ++headers;
        }
        state.counters["lists"] = static_cast<double>(good);
        state.counters["adjacencies"] = static_cast<double>(adjacencies);
        state.counters["headers"] = static_cast<double>(headers);
    }
    auto const graph = [&] {
        std::uint64_t sum = 0;
        double const seconds = bench::Seconds([&] {
            std::array<MDB_adj_node_info_type, 30> list;
            for (std::uint32_t id : map.nodeIds) {
                MDB_rte_node_block_type block;
                MDB_rte_node_info_type node;
                node.node_id = id;
                // The cast lets a negative latitude wrap, which does no harm because the sum only
                // has to be used, not to mean anything.
                if (MDB_get_node_info(&map.view, &block, &node) == 0) sum += static_cast<std::uint32_t>(node.posn.lat);
                std::uint8_t count = 0;
                if (MDB_get_node_adj_list(&map.view, id, list.data(), 30, &count, nullptr, nullptr, 1) == 0)
                    sum += count;
            }
            MDB_ulnk_hdr_type header{};
            for (std::uint32_t id : map.linkIds) {
                header.lnk_id = id;
                if (MDB_get_lnk_hdr(&map.wa, &header, 0, nullptr, 0) == 0) sum += header.lbl[0].lbl_id;
            }
        });
        benchmark::DoNotOptimize(sum);
        return seconds;
    };
    auto const reads = [&] {
        std::array<std::uint8_t, 512> buffer;
        return bench::Seconds([&] {
            for (fil::FilePtr_t const* file : {&map.wa.nod.files[0], &map.wa.net.files[0]}) {
                // Seeking to the end gives the file's size.
                std::int64_t const size = mdb_fseek(*file, 0, 2);
                for (std::int64_t position = 0; position < size; position += 512) {
                    // The last read is cut to what is left: a file of 1300 bytes is read as 512,
                    // 512 and 276.
                    auto const length = static_cast<std::uint32_t>(std::min<std::int64_t>(512, size - position));
                    mdb_fread(*file, position, buffer.data(), length, nullptr);
                    benchmark::DoNotOptimize(buffer.data());
                }
            }
        });
    };
    bench::Compare(state, bar, graph, reads);
}
// Each entry builds its own network in its own format and has its own bar, 60 for format 1 and 120
// for format 2.
BENCHMARK_CAPTURE(NetworkAgainstReads, Format1, 1, 60)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NetworkAgainstReads, Format2, 2, 120)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
