// Exact city matches.
#include "index/MDB_MdrCities.h"

#include <algorithm>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/index/MDB_MdrRecord.h"

namespace {

// A bit of lbl_offset that marks the first record of a run of equal cities; RunByMarks finds the
// ends of a run by it.
constexpr std::uint32_t cRunStart = 0x800000;
constexpr std::uint32_t cNamePage = MDB_LBL_OPT_KEEP_CODE_PAGE;  // Names are compared in the code page of their source.

// A city's three labels and where each comes from.
int Labels(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_ucity_type* city, std::uint32_t (&labels)[3],
           MDB_mdr_lbl_src_type (&sources)[3]) {
    int status = MDB_mdr_get_city(wa, city, n);
    // Starts out empty, so `sources` has defined values even if one of the reads fails.
    MDB_mdr_csc_lbl_src_type found{};
    if (status == MDB_DONE) {
        status = MDB_mdr_get_city_st_cntry(wa, city->map_rnum, n, &labels[0], &labels[1], &labels[2], true, &found);
    }
    sources[0] = found.city, sources[1] = found.state, sources[2] = found.country;
    return status;
}

// A name, empty where the reference names nothing.
int Name(MDB_mdr_work_area_type* wa, MDB_mdr_lbl_src_type source, std::uint32_t map, std::uint32_t label,
         char (&buffer)[151]) {
    // A missing state or country thus compares as an empty name, and two cities that both lack it
    // agree in it.
    buffer[0] = 0;
    if (source == MDB_mdr_lbl_src_type::none) return MDB_DONE;
    return MDB_mdr_get_lbl_by_src(wa, source, map, label, buffer, sizeof buffer, cNamePage);
}

// Walks back from c to a marked record, then forward until the next mark or the end of the table.
// With marks at 4 and 9 and c = 6 it stops at 4 and at 8, which gives first 4 and count 5.
int RunByMarks(MDB_mdr_work_area_type* wa, std::uint32_t c, std::uint32_t* first, std::uint32_t* count) {
    std::uint32_t const total = mdb::MdrTable(wa, MDB_MDR_CITIES).count;
    MDB_mdr_ucity_type city{};
    int status = MDB_mdr_get_city(wa, &city, c);
    if (status != MDB_DONE) return status;
    std::uint32_t start = c;
    while (!(city.lbl_offset & cRunStart)) {
        // Records are numbered from 1, so there is nothing before this one to read.
        if (start == 1) return MDB_FAILED;  // No marked record at or before c.
        status = MDB_mdr_get_city(wa, &city, --start);
        if (status != MDB_DONE) return status;
    }
    std::uint32_t end = c;
    while (end < total) {
        status = MDB_mdr_get_city(wa, &city, end + 1);
        if (status != MDB_DONE || (city.lbl_offset & cRunStart)) break;
        ++end;
    }
    *first = start;
    *count = end - start + 1;
    return status;
}

}  // namespace

// Tells the binary search where the target lies relative to the probed record, by city, then
// state, then country. The index counts from 0, the records from 1. A failure is left in
// target->status, where the caller finds it.
int mdb_mdr_exact_city_bscf(void* context, std::uint32_t index) {
    auto* target = static_cast<mdb_mdr_exact_city_ctx_type*>(context);
    MDB_mdr_work_area_type* wa = target->wa;
    if (index >= mdb::MdrTable(wa, MDB_MDR_CITIES).count) {
        target->status = 1;
        return MDB_BSCF_FAIL;
    }
    MDB_mdr_ucity_type city{};
    std::uint32_t labels[3] = {};
    MDB_mdr_lbl_src_type sources[3] = {};
    target->status = Labels(wa, index + 1, &city, labels, sources);
    if (target->status != MDB_DONE) return MDB_BSCF_FAIL;
    for (int k = 0; k < 3; ++k) {
        bool const references =
            sources[k] == MDB_mdr_lbl_src_type::index && target->sources[k] == MDB_mdr_lbl_src_type::index;
        // Equal references into the index mean the same label, so the text need not be read.
        if (references && labels[k] == target->labels[k]) continue;
        // Different city labels are ordered by record number alone. For target record 50, index 29
        // is record 30, so the search goes on after it.
        if (references && k == 0) return index + 1 < target->city ? MDB_BSCF_AFTER : MDB_BSCF_BEFORE;
        char name[151];
        target->status = Name(wa, sources[k], city.map_rnum, labels[k], name);
        if (target->status != MDB_DONE) return MDB_BSCF_FAIL;
        std::int8_t const order = mdb_chr_strncmp_lvls(&wa->srt, target->names[k], name, target->lengths[k], 0);
        if (order != 0) return order < 0 ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    }
    return MDB_BSCF_MATCH;
}

int mdb_mdr_find_exact_city_matches(MDB_mdr_work_area_type* wa, std::uint32_t city, std::uint32_t* first,
                                    std::uint32_t* count) {
    *first = *count = 0;
    // Tables with this flag have their runs marked, which spares comparing names.
    if (mdb::MdrTable(wa, MDB_MDR_CITIES).flags & 0x10) return RunByMarks(wa, city, first, count);
    mdb_mdr_exact_city_ctx_type target{wa, city, {}, {}, {}, {}, 0};
    MDB_mdr_ucity_type record{};
    int status = Labels(wa, city, &record, target.labels, target.sources);
    for (int k = 0; k < 3 && status == MDB_DONE; ++k) {
        status = Name(wa, target.sources[k], record.map_rnum, target.labels[k], target.names[k]);
        // One more than the length takes in the terminating zero: 5 for York. This way a name is
        // not matched by a longer one that begins with it.
        target.lengths[k] = mdb_chr_strlen(&wa->srt, target.names[k], nullptr) + 1;
    }
    if (status != MDB_DONE) return status;
    std::int64_t const n = mdb::MdrTable(wa, MDB_MDR_CITIES).count;
    std::int64_t const m = record.map_rnum, maps = mdb::MdrTable(wa, MDB_MDR_MAPS).count;
    // Limits the search to a stretch around the city, sized by the number of maps. City 50 in map
    // 3 of 10 gives indexes 47 to 57. City 2 in map 3 would start at -1, hence the signed type and
    // the bound of 0.
    std::int64_t const low = std::max<std::int64_t>(0, city - m);
    std::int64_t const high = std::min<std::int64_t>(city - m + maps, n - 1);
    if (high < low) return MDB_DONE;
    std::uint32_t at = 0;
    std::uint32_t const found = mdb_binary_search(mdb_mdr_exact_city_bscf, &target, static_cast<std::uint32_t>(low),
                                                  static_cast<std::uint32_t>(high), &at);
    // Nothing found can also mean that the comparison failed, so its status is returned and not
    // plain MDB_DONE.
    if (found == 0) return target.status;
    *first = at + 1;
    *count = found;
    return MDB_DONE;
}
