// What the type-ahead searches share.
#include "index/MDB_MdrTypeAhead.h"

#include <cstring>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrRecords.h"

namespace {

// Shared steps for searches that find names in an index while the user types. Typed text is copied
// into a fixed buffer, measured and compared under the work area's collation, and the verdict
// comes back in the form a binary search expects. A one-entry cache keeps the run found for the
// last prefix, and a region can be turned into the range of list entries that belong to it. Apart
// from that cache, which the caller owns, no state is kept here between calls.
constexpr std::uint32_t cRegionNone = 0xFFFFFFFF;

}  // namespace

int mdb_mdr_ta_compare(MDB_mdr_work_area_type const* wa, char const* typed, char const* name, std::uint32_t n) {
    std::int8_t const order = mdb_chr_strncmp_lvls(&wa->srt, typed, name, n, 0);
    return order < 0 ? MDB_BSCF_BEFORE : order > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

std::uint32_t mdb_mdr_ta_elements(MDB_mdr_work_area_type const* wa, char const* text) {
    std::uint32_t elements = 0;
    mdb_chr_strlen(&wa->srt, text, &elements);
    return elements;
}

bool mdb_mdr_ta_same_name(MDB_mdr_work_area_type const* wa, char const* first, char const* second) {
    return mdb_chr_strncmp_lvls(&wa->srt, first, second, MDB_MDR_TA_TEXT_SIZE, 0) == 0;
}

bool mdb_mdr_ta_progress(MDB_mdr_work_area_type const* wa) {
    return wa->values.progress == nullptr || wa->values.progress(0, 0, wa->values.progress_context);
}

// Null text gives an empty copy. Longer text is cut so that the terminator fits, and the result is
// the number of bytes kept.
std::uint32_t mdb_mdr_ta_copy(char (&copy)[MDB_MDR_TA_TEXT_SIZE], char const* text) {
    std::size_t const length = text == nullptr ? 0 : strnlen(text, MDB_MDR_TA_TEXT_SIZE - 1);
    if (length != 0) std::memcpy(copy, text, length);
    copy[length] = 0;
    return static_cast<std::uint32_t>(length);
}

// Drops a single trailing 0x01 byte and leaves 0x01 bytes elsewhere in the text alone.
void mdb_mdr_ta_cut(char (&copy)[MDB_MDR_TA_TEXT_SIZE]) {
    std::size_t const length = std::strlen(copy);
    if (length != 0 && copy[length - 1] == 0x01) copy[length - 1] = 0;
}

// Answers 1 or 0, not a status. The length must agree as well, because a run found for three
// elements is wider than the run for four.
int mdb_mdr_ta_compare_cached(MDB_mdr_work_area_type const* wa, MDB_mdr_name_cache_type const& cache, char const* work,
                              std::uint32_t n) {
    return cache.valid && cache.length == n && mdb_mdr_ta_compare(wa, cache.prefix.data(), work, n) == MDB_BSCF_MATCH;
}

void mdb_mdr_ta_fill_cache(MDB_mdr_name_cache_type& cache, char const* work, std::uint32_t n, std::int64_t first,
                           std::uint32_t count) {
    cache.valid = 0;
    // Copies the full prefix size whatever n is, so work must have that many readable bytes.
    std::memcpy(cache.prefix.data(), work, cache.prefix.size());
    cache.length = n;
    cache.first = static_cast<std::uint32_t>(first);
    cache.count = count;
    cache.valid = 1;
}

int mdb_mdr_ta_csc_names(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t city, bool direct,
                         char (*names)[MDB_MDR_TA_TEXT_SIZE], std::uint32_t* references) {
    std::uint32_t labels[3] = {};
    MDB_mdr_csc_lbl_src_type sources{};
    for (int k = 0; k < 3; ++k) names[k][0] = 0;
    int status = MDB_mdr_get_city_st_cntry(wa, map, city, &labels[0], &labels[1], &labels[2], direct, &sources);
    // Handed over before the status is looked at, so after a failed lookup the caller gets
    // whatever was filled in, or zeros.
    if (references != nullptr) std::memcpy(references, labels, sizeof labels);
    MDB_mdr_lbl_src_type const source[3] = {sources.city, sources.state, sources.country};
    for (int k = 0; k < 3 && status == MDB_DONE; ++k) {
        // A part without a source keeps its empty name and does not stop the others; a failed
        // label read does.
        if (source[k] == MDB_mdr_lbl_src_type::none) continue;
        status = MDB_mdr_get_lbl_by_src(wa, source[k], map, labels[k], names[k], MDB_MDR_TA_TEXT_SIZE,
                                        MDB_LBL_OPT_KEEP_CODE_PAGE);
    }
    return status;
}

int mdb_mdr_ta_region_range(MDB_mdr_work_area_type* wa, std::uint32_t region, bool states, bool finders,
                            std::uint32_t* first, std::uint32_t* last) {
    if (wa == nullptr || first == nullptr || last == nullptr) return MDB_FAILED;
    *first = *last = cRegionNone;
    if (region == cRegionNone) return MDB_DONE;
    auto const read = [&](std::uint32_t n, std::uint32_t* f) {
        if (states) {
            MDB_mdr_ustate_alpha_spl_type record{};
            int const status = MDB_mdr_get_state_alpha_spl(wa, &record, n);
            *f = finders ? record.first_pcode_fndr : record.first_state_city;
            return status;
        }
        MDB_mdr_ucntry_alpha_spl_type record{};
        int const status = MDB_mdr_get_cntry_alpha_spl(wa, &record, n);
        *f = finders ? record.first_pcode_fndr : record.first_cntry_city;
        return status;
    };
    std::uint32_t f = 0;
    int const status = read(region, &f);
    if (status != MDB_DONE) return status;
    // A first entry of 0 marks a region that has no entries in this list.
    if (f == 0) return MDB_NONE;
    MDB_mdr_tbl_index const list = finders ? (states ? MDB_MDR_STATE_PCODE_FNDRS : MDB_MDR_CNTRY_PCODE_FNDRS)
                                           : (states ? MDB_MDR_STATE_CITIES : MDB_MDR_CNTRY_CITIES);
    std::uint32_t const cities = wa->mdr.values.tables[list].count;
    std::uint32_t g = 0;
    std::uint64_t end = std::uint64_t{cities} + 1;
    // The region's run ends just before the next region that has entries. With region 5 starting
    // at 20, region 6 at 0 and region 7 at 31, the range is 20 to 30. If no later region has
    // entries, it runs to the end of the list. The 64-bit counter lets the loop finish instead of
    // wrapping to 0.
    for (std::uint64_t r = std::uint64_t{region} + 1; r <= 0xFFFFFFFF; ++r) {
        if (read(static_cast<std::uint32_t>(r), &g) != 0) break;
        if (g != 0) {
            end = g;
            break;
        }
    }
    if (end <= f) return MDB_FAILED;
    *first = f;
    *last = static_cast<std::uint32_t>(end - 1);
    return MDB_DONE;
}
