// Setting a map's search window, resolution and progress callback, and the byte-order converters of point records.
#include "core/MDB_Window.h"

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"

namespace {

// Sets up the search state in a map's work area: the level to search, the outer and inner boxes,
// the cursors and the progress callback. MDB_set_rsltn chooses from the levels in wa->tre, so
// those values must be loaded before it is called. The other setters write only to wa->srch, and
// mdb_reset_srch_wa rewinds the cursors without touching level, boxes or callback.
constexpr int cTopLevel = 8;

// A set bit takes its level out of the search: a level_mask of 0x05 excludes levels 0 and 2.
bool Searched(MDB_tre_wa_type::values_type const& tre, int level) {
    return !(tre.level_mask & (1u << level));
}

bool Usable(MDB_tre_wa_type::values_type const& tre, int level) {
    return tre.first_subdivision[level] != 0 && Searched(tre, level);
}

bool AnySearched(MDB_tre_wa_type::values_type const& tre, int from, int to) {
    for (int level = from; level <= to; ++level) {
        if (Searched(tre, level)) return true;
    }
    return false;
}

}  // namespace

// Takes the first usable level whose bits do not exceed the wanted ones, else the last usable one.
// With 24, 22 and 20 bits at levels 0 to 2, a wish for 21 gives level 2.
std::uint8_t MDB_set_rsltn(MDB_work_area_tag_type* wa, std::uint8_t bits, std::int16_t step) {
    auto const& tre = wa->tre.values;
    int answer = tre.lowest_level;
    for (int level = tre.lowest_level; level < tre.highest_level && level <= cTopLevel; ++level) {
        if (!Usable(tre, level)) continue;
        answer = level;
        if (tre.resolution_bits[level] <= bits) break;
    }
    // Only usable levels count as steps; the others are passed over.
    for (int left = step; left > 0 && answer < cTopLevel && AnySearched(tre, answer + 1, cTopLevel);) {
        if (Usable(tre, ++answer)) --left;
    }
    for (int left = -step; left > 0 && answer > 0 && AnySearched(tre, 0, answer - 1);) {
        if (Usable(tre, --answer)) --left;
    }
    wa->srch.values.current_level = static_cast<std::uint8_t>(answer);
    return tre.resolution_bits[answer];
}

void MDB_set_srch_bbox(MDB_work_area_tag_type* wa, scposn_type const* position, std::int32_t outer,
                       std::int32_t inner) {
    std::int32_t cosine = mdb_fxd_cos_s32(position->lat);
    // Keeps a zero cosine, as at a pole, from reaching MDB_calc_srch_bbox.
    if (cosine == 0) cosine = 1;
    MDB_calc_srch_bbox(position, outer, cosine, &wa->srch.values.box);
    if (inner < 1) {
        wa->srch.values.inner_box = *MDB_get_invalid_bbox();
    } else {
        MDB_calc_srch_bbox(position, inner, cosine, &wa->srch.values.inner_box);
    }
}

int mdb_reset_srch_wa(MDB_work_area_tag_type* wa) {
    auto& search = wa->srch.values;
    search.current_subdivision = {};
    search.current_point = search.current_line = search.current_area = 0;
    return MDB_DONE;
}

void MDB_set_srch_prg_cb(MDB_work_area_tag_type* wa, MDB_progress_callback callback, void* context) {
    wa->srch.values.progress = callback;
    wa->srch.values.progress_context = context;
}

// The converters leave the bytes as they are, which holds only on a little-endian host.
void ltoh_p_rec_type(void*, std::uint32_t) {}
void ltoh_ep_rec_type(void*, std::uint32_t) {}
void ltoh_pckd_ex_rd_type(void*, std::uint32_t) {}
void mdb_ltoh24(void*, std::uint32_t) {}
void mdb_ltoh32(void*, std::uint32_t) {}
