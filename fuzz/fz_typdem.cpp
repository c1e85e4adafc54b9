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
#include "styles/MDB_DrawTypes.h"

namespace {

std::string const& Folder() {
    static std::string const folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("fz-typ-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

struct Sort_t {
    Sort_t() {
        database.Add(L"SORT.SRT", test::SrtFile_t{{test::WesternTable()}, {}}.Bytes());
        handle.database = database;
        ok = mdb_fopen(handle, &sort.file, "SORT.SRT") == 0 && MDB_open_srt_work_area(&sort, 7, 2) == 0;
    }
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_srt_wa_type sort;
    bool ok = false;
};

void Typ(fz::Bytes const& bytes) {
    static Sort_t sort;
    {
        std::ofstream out(Folder() + "/FAMILY.TYP", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    MDB_user_hndl_type handle;
    std::string const folder = Folder() + "/";
    handle.base_path = std::wstring(folder.begin(), folder.end());
    MDB_typ_wa_type wa;
    if (MDB_typ_open(&wa, "FAMILY.TYP", handle) != 0) {
        MDB_typ_close(&wa);
        return;
    }
    if (sort.ok) wa.values.collation = &sort.sort;
    MDB_typ_carea_type area;
    MDB_typ_cline_type line;
    MDB_typ_cpnt_info_type point;
    std::vector<std::uint32_t> pixels(256 * 256);
    for (std::uint16_t const type : std::initializer_list<std::uint16_t>{1, 2, 3}) {
        if (MDB_typ_get_carea_info(&wa, type, 0, &area) == 0) {
            MDB_typ_expand_carea_info(&area, 0, pixels.data());
            MDB_typ_expand_carea_info(&area, 1, pixels.data());
            char text[16];
            MDB_typ_get_desc(&wa, area.desc_offset, 1, text, sizeof text);
        }
        if (MDB_typ_get_cline_info(&wa, type, 0, &line) == 0) {
            MDB_typ_expand_cline_info(&line, 0, pixels.data());
            MDB_typ_expand_cline_info(&line, 1, pixels.data());
        }
        if (MDB_typ_get_cpnt_info(&wa, type, 0, &point) == 0) {
            std::vector<std::uint32_t> colours(5000);
            std::vector<std::uint8_t> bitmap(256 * 256 * 4);
            MDB_typ_image_type image{colours.data(), 5000, bitmap.data(), static_cast<std::uint32_t>(bitmap.size())};
            for (std::uint8_t set : {std::uint8_t{1}, std::uint8_t{0}}) {
                if (MDB_typ_get_cpnt_sym(&wa, &point, &image, set) == 0) {
                    MDB_typ_expand_cpnt_info(&point, &image, set, pixels.data());
                }
            }
        }
    }
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        MDB_typ_ctyp_seq_type step{0, 0, &area};
        for (int s = MDB_typ_get_first(&wa, kind, &step), n = 0; s != 3 && n < 50;
             s = MDB_typ_get_nxt(&wa, kind, &step), ++n) {
        }
    }
    std::uint32_t cursor = 0, count = 0, masks[4];
    std::uint16_t types[4];
    for (int n = 0;
         n < 40 && MDB_typ_read_area_lyrs(&wa, &cursor, types, masks, &count, 4, static_cast<std::uint8_t>(n % 2)) == 0;
         ++n) {
    }
    std::uint32_t ids[4];
    MDB_typ_find_brand_ids(&wa, "bo", 0, 4, ids, &count);
    MDB_typ_find_brand_ids(&wa, "Bolt", 1, 4, ids, &count);
    MDB_typ_find_brand_ids(&wa, "", 0, 4, ids, &count);
    char name[16];
    for (std::uint32_t id : {0u, 1u, 2u, 5u}) MDB_typ_find_brand_label(&wa, id, name, sizeof name);
    for (std::uint32_t id : {0u, 1u, 2u}) {
        MDB_typ_image_info_type info;
        if (MDB_typ_get_cbrand_image_info(id, &wa, &info, 1, 8, 8) == 0) {  // 8-bit sides fit the bitmap
            std::vector<std::uint32_t> colours(5000);
            std::vector<std::uint8_t> bitmap(256 * 256 * 4);
            MDB_typ_image_type image{colours.data(), 5000, bitmap.data(), static_cast<std::uint32_t>(bitmap.size())};
            if (MDB_typ_get_cbrand_image(&wa, &info, &image, 1) == 0) {
                MDB_typ_cpnt_info_type p{info, MDB_TYP_NONE, 0, 0};
                MDB_typ_expand_cpnt_info(&p, &image, 1, pixels.data());
            }
        }
    }
    MDB_typ_close(&wa);
}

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
    for (std::uint32_t tile = 0; tile < 6; ++tile) {
        mdb_dem_read_struct const q{tile, 100, 1, 200, 2};
        mdb_dem_shd_cache_get_pnt(&cache, &dem.wa, &q, &value, 1);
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
    fz::ByFirstByte(data, size, Typ, Dem);
    return 0;
}
