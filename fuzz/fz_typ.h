// The draw-type reader's walk over a TYP file, shared by the harnesses that feed it: every listed type's area, line
// and point records and their pixels, descriptions, the area layers, brand ids, labels and images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "MPB_FileHooks.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Collation.h"
#include "fz_fix.h"
#include "styles/MDB_DrawTypes.h"

namespace fz {
namespace typ {

// The lambda runs once, on the first call, and later calls return the same string. The process id
// in the name keeps harness processes running side by side from overwriting each other's
// FAMILY.TYP.
inline std::string const& Folder() {
    static std::string const folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("fz-typ-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// The work area is opened only if the file opened first, and `ok` stays false if either step
// fails. Members are destroyed in reverse order, so `database` outlives the handle and the work
// area set up from it.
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

// Writes the bytes as the file FAMILY.TYP of a folder of its own, then walks it.
inline void Walk(fz::Bytes const& bytes) {
    // Built on the first walk and kept for all later ones, since it does not depend on the input
    // bytes.
    static Sort_t sort;
    {
        // The inner scope closes the stream, which flushes it, before the reader opens the file by
        // name. Truncation matters because the file is reused: a 100-byte input after a 900-byte
        // one must leave 100 bytes.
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
    // The expand calls receive a bare pointer and no length, so this one buffer must hold the
    // largest result. A symbol with 8-bit sides needs at most 255 x 255 = 65,025 of the 65,536
    // entries.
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
            // Both sets share one image, so each must be expanded before the next is fetched, and
            // a failed fetch skips its expansion.
            for (std::uint8_t set : {std::uint8_t{1}, std::uint8_t{0}}) {
                if (MDB_typ_get_cpnt_sym(&wa, &point, &image, set) == 0) {
                    MDB_typ_expand_cpnt_info(&point, &image, set, pixels.data());
                }
            }
        }
    }
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        MDB_typ_ctyp_seq_type step{0, 0, &area};
        // Only status 3 or the cap of 50 steps ends the walk. Any other non-zero status is stepped
        // past, so one bad entry does not hide those after it.
        for (int s = MDB_typ_get_first(&wa, kind, &step), n = 0; s != 3 && n < 50;
             s = MDB_typ_get_nxt(&wa, kind, &step), ++n) {
        }
    }
    std::uint32_t cursor = 0, count = 0, masks[4];
    std::uint16_t types[4];
    // The cursor carries the position from call to call while the last argument alternates between
    // 0 and 1. The first non-zero status stops the loop, and the cap bounds it otherwise.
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
                // The expansion takes a point record, so the brand image's info is wrapped in one
                // with filler for the other fields.
                MDB_typ_cpnt_info_type p{info, MDB_TYP_NONE, 0, 0};
                MDB_typ_expand_cpnt_info(&p, &image, 1, pixels.data());
            }
        }
    }
    MDB_typ_close(&wa);
}

}  // namespace typ
}  // namespace fz
