// Street localities of a search index.
#include "index/MDB_MdrLocalities.h"

#include <algorithm>
#include <cstring>

#include "MPB_FileHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrCities.h"
#include "index/MDB_MdrOpen.h"

namespace {

using mdb::MdrTable;

constexpr std::uint32_t cRunStart = 0x800000;
constexpr std::uint32_t cMaxPrefix = 150;

constexpr MDB_mdr_tbl_index cSections[] = {MDB_MDR_STREETS, MDB_MDR_CITY_LLOCS, MDB_MDR_STATE_LLOCS,
                                           MDB_MDR_CNTRY_LLOCS};

std::uint32_t Flags(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return MdrTable(wa, index).flags;
}

std::uint32_t Count(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return MdrTable(wa, index).count;
}

// A state or country locality, through the street it names where its flags say so.
int Regional(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n, bool state) {
    int const status = state ? MDB_mdr_get_state_lloc(wa, out, n) : MDB_mdr_get_cntry_lloc(wa, out, n);
    if (status != MDB_DONE) return status;
    if (Flags(wa, state ? MDB_MDR_STATE_LLOCS : MDB_MDR_CNTRY_LLOCS) & 0x1000) {
        return MDB_mdr_get_street(wa, out, out->ref_rnum);
    }
    return MDB_DONE;
}

// A state locality when that section has records, else a country locality.
int StateOrCountry(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n) {
    if (Count(wa, MDB_MDR_STATE_LLOCS) != 0) return Regional(wa, out, n, true);
    if (Count(wa, MDB_MDR_CNTRY_LLOCS) != 0) return Regional(wa, out, n, false);
    return MDB_FAILED;
}

// The run of equal names around record n of the kind: back to the nearest marked record, on to the next one.
int RunEdge(MDB_mdr_work_area_type* wa, std::uint8_t kind, std::uint32_t n, std::uint32_t* first,
            std::uint32_t* count) {
    MDB_mdr_tbl_type const& table = MdrTable(wa, cSections[kind]);
    *first = n == 0 ? 0 : n - 1;
    *count = 0;
    if (!(table.flags & 0x2)) return MDB_FAILED;
    MDB_mdr_ustreet_type street{};
    int status = mdb_mdr_get_lloc_rec(wa, &street, n, kind, false, nullptr);
    if (status != MDB_DONE) return status;
    std::uint32_t start = n;
    while (!(street.lbl_offset & cRunStart)) {
        status = mdb_mdr_get_lloc_rec(wa, &street, --start, kind, false, nullptr);
        if (status != MDB_DONE) return status;  // Record 0 before an unmarked first record.
    }
    std::uint32_t end = n;
    while (end < table.count) {
        status = mdb_mdr_get_lloc_rec(wa, &street, end + 1, kind, false, nullptr);
        if (status != MDB_DONE) return status;
        if (street.lbl_offset & cRunStart) break;
        ++end;
    }
    *first = start - 1;
    *count = end - start + 1;
    return MDB_DONE;
}

int Bounds(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index, std::int32_t* first, std::int32_t* last) {
    return *first > *last || *first >= static_cast<std::int64_t>(Count(wa, index)) ? MDB_NONE : MDB_DONE;
}

std::int32_t Signed(std::uint64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

int mdb_mdr_get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n, std::uint8_t kind,
                         bool useBlock, MDB_mdr_city_lloc_blk_info_type const* block) {
    *out = {};
    out->lbl = MDB_MDR_NO_LABEL;
    std::uint32_t const cityFlags = Flags(wa, MDB_MDR_CITY_LLOCS);
    switch (kind) {
        case MDB_LLOC_STREETS: return MDB_mdr_get_street(wa, out, n);
        case MDB_LLOC_STATES: return Regional(wa, out, n, true);
        case MDB_LLOC_COUNTRIES: return Regional(wa, out, n, false);
        case MDB_LLOC_CITIES: break;
        default: return MDB_FAILED;
    }
    if (useBlock && block != nullptr) {
        if (n == 0 || n > block->entry_count) return MDB_FAILED;
        std::uint32_t entry = 0;
        int const status =
            MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &entry, block->block_start, 0, block->width, n - 1);
        if (!(cityFlags & 0x20000)) return MDB_FAILED;
        if (status != MDB_DONE) return status;
        std::uint64_t const m = std::uint64_t{block->base} + entry;
        if (m > 0xFFFFFFFFu) return MDB_FAILED;
        return StateOrCountry(wa, out, static_cast<std::uint32_t>(m));
    }
    int const status = MDB_mdr_get_city_lloc(wa, out, n);
    if (status != MDB_DONE) return status;
    if (cityFlags & 0x20000) return StateOrCountry(wa, out, out->ref_rnum);
    if (cityFlags & 0x800) return MDB_mdr_get_street(wa, out, out->ref_rnum);
    return MDB_DONE;
}

int mdb_mdr_get_city_lloc_blk_info(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_city_lloc_blk_info_type* out) {
    *out = {};
    std::uint32_t const cityFlags = Flags(wa, MDB_MDR_CITIES);
    MDB_mdr_tbl_type const& localities = MdrTable(wa, MDB_MDR_CITY_LLOCS);
    std::uint32_t const cities = Count(wa, MDB_MDR_CITIES);
    if ((localities.flags & 0x60000) != 0x60000 || (cityFlags & 0x810) != 0x810 || n == 0 || n > cities)
        return MDB_FAILED;
    MDB_mdr_ucity_type city{};
    int status = MDB_mdr_get_city(wa, &city, n);
    if (status == MDB_DONE && !city.primary) {
        n = city.primary_rnum;
        status = MDB_mdr_get_city(wa, &city, n);
    }
    if (status != MDB_DONE) return status;
    if (!(cityFlags & 0x400)) return MDB_FAILED;
    out->block_start = city.block_offset;
    out->spelled_rnum = city.spelled_rnum;
    std::uint64_t end = localities.size;
    for (std::uint32_t k = n + 1; k <= cities; ++k) {
        MDB_mdr_ucity_type next{};
        status = MDB_mdr_get_city(wa, &next, k);
        if (status != MDB_DONE) return status;
        if ((next.lbl_offset & cRunStart) && next.primary) {
            end = next.block_offset;
            break;
        }
    }
    if (end < city.block_offset) return MDB_FAILED;
    out->block_size = static_cast<std::uint32_t>(end - city.block_offset);
    // The base and the span of the city's region among the state (or country) localities.
    bool const states = Count(wa, MDB_MDR_SPELLED_STATES) != 0;
    if (!states && Count(wa, MDB_MDR_SPELLED_CNTRIES) == 0) return MDB_FAILED;
    std::uint32_t const spelledCount = Count(wa, states ? MDB_MDR_SPELLED_STATES : MDB_MDR_SPELLED_CNTRIES);
    std::uint32_t const localityCount = Count(wa, states ? MDB_MDR_STATE_LLOCS : MDB_MDR_CNTRY_LLOCS);
    auto const region = [&](std::uint32_t s, std::uint32_t* first, bool* holder) {
        if (states) {
            MDB_mdr_ustate_alpha_spl_type spelled{};
            int const got = MDB_mdr_get_state_alpha_spl(wa, &spelled, s);
            *first = spelled.first_state_lloc, *holder = spelled.name_holder;
            return got;
        }
        MDB_mdr_ucntry_alpha_spl_type spelled{};
        int const got = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, s);
        *first = spelled.first_cntry_lloc, *holder = spelled.name_holder;
        return got;
    };
    std::uint32_t base = 0;
    bool holder = false;
    status = region(city.spelled_rnum, &base, &holder);
    if (status != MDB_DONE) return status;
    std::uint64_t d = 0;
    if (base != 0 && holder) {
        out->base = base;
        d = std::uint64_t{localityCount} - base + 1;
        for (std::uint32_t s = city.spelled_rnum + 1; s <= spelledCount; ++s) {
            std::uint32_t next = 0;
            status = region(s, &next, &holder);
            if (status != MDB_DONE) return status;
            if (next != 0 && holder) {
                if (next < base) return MDB_FAILED;
                d = next - base;
                break;
            }
        }
        if (localityCount + 1ull < base) return MDB_FAILED;
    }
    out->width = mdb_mdr_get_offset_bit_sz(static_cast<std::uint32_t>(std::min<std::uint64_t>(d, 0xFFFFFFFFu)));
    if (out->width == 0 || out->block_size == 0) return MDB_DONE;
    out->entry_count = static_cast<std::uint32_t>(std::uint64_t{out->block_size} * 8 / out->width);
    while (out->width < 8 && out->entry_count > 1) {
        std::uint32_t entry = 0;
        status =
            MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &entry, out->block_start, 0, out->width, out->entry_count - 1);
        if (status != MDB_DONE) return status;
        if (entry != 0) break;
        --out->entry_count;  // Padding of the block's last byte.
    }
    return MDB_DONE;
}

int set_city_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::int32_t* first, std::int32_t* last) {
    MDB_mdr_ucity_type city{};
    int status = MDB_mdr_get_city(wa, &city, n);
    if (status != MDB_DONE) return status;
    std::uint32_t const localities = Count(wa, MDB_MDR_CITY_LLOCS);
    if (city.first_city_lloc == 0 || localities == 0) return MDB_NONE;
    *first = Signed(city.first_city_lloc - 1ull);
    std::uint32_t run = 0, length = 0;
    status = mdb_mdr_find_exact_city_matches(wa, n, &run, &length);
    if (status != MDB_DONE) return status;
    *last = Signed(localities - 1ull);
    std::uint32_t const cities = Count(wa, MDB_MDR_CITIES);
    for (std::uint64_t k = std::uint64_t{run} + length; k <= cities; ++k) {
        MDB_mdr_ucity_type next{};
        status = MDB_mdr_get_city(wa, &next, static_cast<std::uint32_t>(k));
        if (status != MDB_DONE) return status;
        if (next.first_city_lloc != 0 && next.primary) {
            *last = Signed(next.first_city_lloc - 2ull);
            break;
        }
    }
    return Bounds(wa, MDB_MDR_CITY_LLOCS, first, last);
}

int set_state_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::int32_t* first, std::int32_t* last) {
    MDB_mdr_ustate_alpha_spl_type spelled{};
    int status = MDB_mdr_get_state_alpha_spl(wa, &spelled, n);
    if (status != MDB_DONE) return status;
    std::uint32_t const localities = Count(wa, MDB_MDR_STATE_LLOCS);
    if (spelled.first_state_lloc == 0 || localities == 0) return MDB_NONE;
    *first = Signed(spelled.first_state_lloc - 1ull);
    *last = Signed(localities - 1ull);
    for (std::uint32_t s = n + 1; s <= Count(wa, MDB_MDR_SPELLED_STATES); ++s) {
        status = MDB_mdr_get_state_alpha_spl(wa, &spelled, s);
        if (status != MDB_DONE) return status;
        if (spelled.first_state_lloc != 0 && spelled.name_holder) {
            *last = Signed(spelled.first_state_lloc - 2ull);
            break;
        }
    }
    return Bounds(wa, MDB_MDR_STATE_LLOCS, first, last);
}

int set_cntry_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::int32_t* first, std::int32_t* last) {
    MDB_mdr_ucntry_alpha_spl_type spelled{};
    int status = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, n);
    if (status != MDB_DONE) return status;
    std::uint32_t const localities = Count(wa, MDB_MDR_CNTRY_LLOCS);
    bool const second = spelled.first_cntry_lloc == 0;
    std::uint32_t const start = second ? spelled.second_first_cntry_lloc : spelled.first_cntry_lloc;
    if (start == 0 || (!second && localities == 0)) return MDB_NONE;
    *first = Signed(start - 1ull);
    *last = second ? Signed(wa->mdr.values.cntry_lloc_range_end - 1ull) : Signed(localities - 1ull);
    for (std::uint32_t s = n + 1; s <= Count(wa, MDB_MDR_SPELLED_CNTRIES); ++s) {
        status = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, s);
        if (status != MDB_DONE) return status;
        std::uint32_t const next = second ? spelled.second_first_cntry_lloc : spelled.first_cntry_lloc;
        if (spelled.name_holder && next != 0 && (!second || spelled.first_cntry_lloc == 0)) {
            *last = Signed(next - 2ull);
            break;
        }
    }
    return Bounds(wa, MDB_MDR_CNTRY_LLOCS, first, last);
}

int mdb_mdr_get_csc_lloc_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t kind, std::int32_t* first,
                               std::int32_t* last) {
    *first = *last = 0;
    switch (kind) {
        case MDB_LLOC_CITIES: return set_city_lloc_range(wa, n, first, last);
        case MDB_LLOC_STATES: return set_state_lloc_range(wa, n, first, last);
        case MDB_LLOC_COUNTRIES: return set_cntry_lloc_range(wa, n, first, last);
        default: *last = Signed(Count(wa, MDB_MDR_STREETS) - 1ull); return MDB_DONE;
    }
}

int find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first, std::uint32_t* count) {
    return RunEdge(wa, MDB_LLOC_STREETS, n, first, count);
}

int mdb_mdr_find_exact_city_lloc_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                          std::uint32_t* count) {
    return RunEdge(wa, MDB_LLOC_CITIES, n, first, count);
}

int mdb_mdr_find_exact_state_lloc_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                           std::uint32_t* count) {
    return RunEdge(wa, MDB_LLOC_STATES, n, first, count);
}

int mdb_mdr_find_exact_cntry_lloc_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                           std::uint32_t* count) {
    return RunEdge(wa, MDB_LLOC_COUNTRIES, n, first, count);
}

int mdb_mdr_find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t kind,
                                     std::uint32_t* first, std::uint32_t* count) {
    if (kind > MDB_LLOC_COUNTRIES) {
        *first = *count = 0;
        return MDB_FAILED;
    }
    return RunEdge(wa, kind, n, first, count);
}

std::uint8_t mdb_mdr_get_lloc_acc_tbl_num(MDB_mdr_work_area_type const* wa, std::uint8_t kind) {
    if (wa == nullptr) return 0;
    switch (kind) {
        case MDB_LLOC_STREETS: return static_cast<std::uint8_t>((Flags(wa, MDB_MDR_STREETS) >> 2) & 7);
        case MDB_LLOC_CITIES: return static_cast<std::uint8_t>((Flags(wa, MDB_MDR_CITY_LLOCS) >> 12) & 7);
        case MDB_LLOC_STATES: return static_cast<std::uint8_t>((Flags(wa, MDB_MDR_STATE_LLOCS) >> 13) & 7);
        case MDB_LLOC_COUNTRIES: {
            std::uint32_t const flags = Flags(wa, MDB_MDR_CNTRY_LLOCS);
            std::uint32_t const table = (flags >> 13) & 7;
            return static_cast<std::uint8_t>(table != 0 ? table : (flags >> 18) & 7);
        }
        default: return 0;
    }
}

namespace {

// The street number held by record i (0-based) of the street locality index, behind its prefix of p bytes.
int IndexStreet(MDB_mdr_work_area_type* wa, std::uint32_t i, std::uint32_t* street) {
    MDB_mdr_tbl_type const& table = MdrTable(wa, MDB_MDR_STREET_INDEX);
    std::uint32_t const p = (table.flags >> 8) & 0xFF;
    mdb::MdrRecord_t record;
    if (table.record_size < p || table.record_size - p > 4 || p > mdb::MdrRecord_t::cMaxBytes - 4 ||
        record.Read(wa, table, i + 1) != 0) {
        return MDB_FAILED;
    }
    std::uint32_t skipped = 0;
    for (std::uint32_t k = 0; k < p; ++k) record.Take(1, &skipped);
    return record.Take(table.record_size - p, street);
}

// The prefix of record i into a buffer of at least 151 bytes, terminated.
int IndexPrefix(MDB_mdr_work_area_type* wa, std::uint32_t i, char* buffer, int* status) {
    MDB_mdr_tbl_type const& table = MdrTable(wa, MDB_MDR_STREET_INDEX);
    std::uint32_t const p = (table.flags >> 8) & 0xFF;
    if (p > cMaxPrefix) {
        *status = 1;
        return MDB_BSCF_FAIL;
    }
    *status = 1;
    if (i >= table.count) return MDB_BSCF_FAIL;
    buffer[0] = 0;
    *status = mdb_fread(wa->mdr.file, table.offset + std::int64_t{i} * table.record_size, buffer, p, nullptr);
    buffer[p] = 0;
    return *status != MDB_DONE ? MDB_BSCF_FAIL : MDB_BSCF_MATCH;
}

int Order(std::int8_t compared) {
    return compared < 0 ? MDB_BSCF_BEFORE : compared > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

}  // namespace

int mdb_mdr_get_lloc_ndx_lloc_ids(MDB_mdr_work_area_type* wa, std::uint32_t i, std::uint32_t* first,
                                  std::uint32_t* next) {
    *first = *next = 0;
    std::uint32_t const count = Count(wa, MDB_MDR_STREET_INDEX);
    if (i >= count) return MDB_FAILED;
    std::uint32_t a = 0, b = Count(wa, MDB_MDR_STREETS);
    if (IndexStreet(wa, i, &a) != MDB_DONE || (i + 1 < count && IndexStreet(wa, i + 1, &b) != MDB_DONE))
        return MDB_FAILED;
    *first = a;
    *next = b;
    return MDB_DONE;
}

int lloc_ndx_bscf(void* context, std::uint32_t i) {
    auto* search = static_cast<mdb_mdr_lloc_ndx_ctx_type*>(context);
    char prefix[cMaxPrefix + 1];
    if (IndexPrefix(search->wa, i, prefix, &search->status) != MDB_BSCF_MATCH) return MDB_BSCF_FAIL;
    std::uint32_t elements = 0;
    mdb_chr_strlen(&search->wa->srt, search->key, &elements);
    return Order(mdb_chr_strncmp_lvls(&search->wa->srt, search->key, prefix, elements, 0));
}

int lloc_ndx_len_bscf(void* context, std::uint32_t i) {
    auto* search = static_cast<mdb_mdr_lloc_ndx_len_ctx_type*>(context);
    if (IndexPrefix(search->wa, i, search->buffer, &search->status) != MDB_BSCF_MATCH) return MDB_BSCF_FAIL;
    return Order(mdb_chr_strncmp_lvls(&search->wa->srt, search->key, search->buffer, search->length, 0));
}
