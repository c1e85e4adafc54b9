// Draw types (TYP) and elevation (DEM) from damaged bytes. Byte 0 even: the rest is a TYP file; odd: a DEM subfile.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "MPB_FileHooks.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Collation.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Elevation.h"
#include "fz_fix.h"
#include "fz_typ.h"
#include "styles/MDB_DrawTypes.h"

namespace {

struct Dem_t {
    explicit Dem_t(fz::Bytes const& bytes) {
        database.Add(L"MAP.DEM", bytes);
        wa.user_hndl.database = database;
        if (mdb_fopen(wa.user_hndl, &wa.dem.file, "MAP.DEM") == 0) status = mdb_dem_read_header(&wa, 0);
        wa.values.map_id = 7;
    }
    test::MemoryMapsDatabase_t database;
    MDB_work_area_tag_type wa;
    int status = -1;
};

int FetchOne(std::uint32_t map, MDB_bbox_type_tag const*, MDB_work_area_tag_type** wa, void* user) {
    if (map != 0) return 1;
    *wa = static_cast<MDB_work_area_tag_type*>(user);
    return 0;
}
int IgnoreRow(MDB_dem_shade_output_t const*, void*) {
    return 0;
}

void Dem(fz::Bytes const& bytes) {
    Dem_t dem(bytes);
    if (dem.status != 0) return;
    std::vector<std::vector<std::uint8_t>> memories;  // The reader keeps the caller's buffer: alive to the end.
    for (std::uint8_t const level : std::initializer_list<std::uint8_t>{0, 2}) {
        std::uint32_t const need = MDB_dem_get_min_mem_size(&dem.wa, level);
        if (need > (64u << 20)) continue;  // The caller's buffer, not the reader's.
        std::vector<std::uint8_t>& memory = memories.emplace_back(need + 64);
        std::uint32_t scratch = 0, value = 0;
        if (MDB_dem_init_read(&dem.wa, level, memory.data(), static_cast<std::uint32_t>(memory.size()), &scratch) ==
            0) {
            for (scposn_type p : {scposn_type{800, 900}, scposn_type{1500, 1700}, scposn_type{100, 100},
                                  scposn_type{1499, 101}, scposn_type{0, 0}}) {
                MDB_dem_get_pnt(&dem.wa, &p, 1, &value);
                MDB_dem_get_pnt(&dem.wa, &p, 0, &value);
            }
        }
    }
    MDB_dem_tile_cache_t cache;
    if (MDB_dem_cache_init(&cache, 2) != 0) return;
    std::uint32_t value = 0;
    // The shading layer is that of the level being read: the most detailed one. Points inside a tile, on its last
    // row and column (whose neighbours lie in the tiles beside and below), and past it; as they are and interpolated.
    std::uint32_t scratch = 0;
    if (!memories.empty() && MDB_dem_init_read(&dem.wa, 0, memories[0].data(),
                                               static_cast<std::uint32_t>(memories[0].size()), &scratch) == 0) {
        for (std::uint32_t tile = 0; tile < 7; ++tile) {
            for (int const row : {0, 1, 5, 6}) {
                for (int const column : {0, 2, 5, 6}) {
                    mdb_dem_read_struct const q{tile, 100, static_cast<std::uint16_t>(row), 200,
                                                static_cast<std::uint16_t>(column)};
                    mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &q, &value, 1);
                    mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &q, &value, 0);
                }
            }
        }
    }
    std::uint32_t const columns = 23, rows = 9;
    std::vector<std::int32_t> work(columns * 48);
    MDB_dem_shade_info_t request{};
    request.options = 3;
    request.work = work.data();
    request.work_length = static_cast<std::uint32_t>(work.size());
    request.cache = &cache;
    request.columns = columns;
    request.rows = rows;
    request.window = {1550, 2900, 50, 50};
    request.output = IgnoreRow;
    request.fetch = FetchOne;
    request.fetch_user = &dem.wa;
    MDB_dem_get_shades(&request);
    MDB_dem_cache_destroy(&cache);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fz::ByFirstByte(data, size, fz::typ::Walk, Dem);
    return 0;
}
