// Address search across the maps of a family.
#include "MDB_MdrAddressSearch.h"

#include <algorithm>
#include <new>
#include <vector>

#include "MDB_MdrAccel.h"
#include "MDB_MdrCities.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"

namespace {

constexpr std::uint32_t cNone = 0xFFFFFFFF;

enum : std::uint8_t { cCity = 1, cState = 2, cCountry = 3 };

void Clear(MDB_mdr_ainfo_type* results, std::uint16_t capacity) {
    std::fill(results, results + capacity, MDB_mdr_ainfo_type{});
}

// The record run of the index that the filter or the postcode stands for.
struct Run_t {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The percentage of `done` out of `total`, as reported.
std::uint8_t Percent(std::uint32_t done, std::uint32_t total) {
    float const share = static_cast<float>(done) / static_cast<float>(total);
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(share * 100.0f + 0.5f));
}

// The regions of one map for the filter, and its postcode id; `skip` when the map lacks one of them.
struct MapFilter_t {
    std::vector<MDB_csc_type> regions;
    std::int32_t pcode = -1;
    bool skip = false;
};

int TranslateFilter(MDB_mdr_work_area_type* wa, std::uint32_t map, MDB_csc_type const* locality, Run_t const& region,
                    std::vector<MDB_mdr_ucntry_alpha_type> const& countries, std::int32_t pcode, Run_t const& postcodes,
                    MapFilter_t* out) {
    bool const filtered = locality != nullptr && locality->id != cNone;
    std::uint8_t indexFlag = 0;
    std::uint32_t cityRnum = 0, cityRun = 0;
    if (filtered) {
        std::uint32_t id = cNone;
        if (locality->kind == cCity || locality->kind == cState) {
            std::uint8_t const kind = locality->kind == cCity ? 1 : 9;
            int const status = mdb_mdr_get_zmap_id_for_map(wa, map, region.first, region.count, &id, kind, &indexFlag,
                                                           &cityRnum, &cityRun);
            if (status != 0) return status;
            if (id != cNone) out->regions.push_back({id, locality->kind});
        } else if (locality->kind == cCountry) {
            std::uint32_t first = 0, last = 0;
            int const status = mdb_mdr_get_zmap_cntry_ids_for_maps(
                wa, map, countries.data(), static_cast<std::uint32_t>(countries.size()), &first, &last);
            if (status == 0) {
                for (std::uint32_t k = first; k <= last; ++k) out->regions.push_back({countries[k].cntry_id, cCountry});
            } else if (status != 3) {
                return status;
            }
        }
    }
    if (pcode != -1) {
        std::uint32_t id = cNone;
        int const status =
            mdb_mdr_get_zmap_id_for_map(wa, map, postcodes.first, postcodes.count, &id, 3, nullptr, nullptr, nullptr);
        if (status != 0) return status;
        out->pcode = static_cast<std::int32_t>(id);
    }
    out->skip = (pcode != -1 && out->pcode == -1) || (filtered && out->regions.empty());
    if (out->skip || !filtered || locality->kind != cCity) return 0;
    if (indexFlag != 0) {
        // The city stands for a postcode-like area of the map: its index is searched as the postcode.
        out->pcode = static_cast<std::int32_t>(out->regions.front().id);
        out->regions.clear();
    } else if (cityRun > 1) {
        out->regions.clear();
        for (std::uint32_t k = 0; k < cityRun; ++k) {
            MDB_mdr_ucity_type city{};
            int const status = MDB_mdr_get_city(wa, &city, cityRnum + k);
            if (status != 0) return status;
            out->regions.push_back({city.city_ndx, cCity});
        }
    }
    return 0;
}

}  // namespace

void mdb_mdr_merge_ainfo(MDB_mdr_ainfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_ainfo_type const* oneMap, std::uint16_t count) {
    if (capacity == 0) return;
    if (results[0].map_rnum == 0) {
        for (std::uint16_t i = 0; i < std::min(count, capacity) && oneMap[i].num >= 0; ++i) {
            results[i].map_rnum = map;
            results[i].ainfo = oneMap[i];
        }
        return;
    }
    std::uint16_t from = 0;
    for (std::uint16_t i = 0; i < count && oneMap[i].num >= 0; ++i) {
        std::uint16_t at = from;
        while (at < capacity && results[at].ainfo.key < oneMap[i].key) ++at;
        if (at == capacity) return;
        std::copy_backward(results + at, results + capacity - 1, results + capacity);
        results[at] = MDB_mdr_ainfo_type{};
        results[at].map_rnum = map;
        results[at].ainfo = oneMap[i];
        from = static_cast<std::uint16_t>(at + 1);
    }
}

int MDB_mdr_adr_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* entries, std::uint32_t entryCount,
                     char const* text, MDB_csc_type const* locality, std::int32_t pcode, MDB_mdr_ainfo_type* results,
                     std::uint16_t capacity, MDB_uline_type* line, std::uint16_t lineCapacity, MDB_ainfo_type* oneMap,
                     std::uint16_t oneMapCapacity, std::uint8_t whole, std::uint32_t* extra,
                     std::uint32_t extraLength) {
    Clear(results, capacity);
    try {
        Run_t region, postcodes;
        std::vector<MDB_mdr_ucntry_alpha_type> countries;
        int status = 0;
        if (locality != nullptr && locality->id != cNone) {
            if (locality->kind == cCity) {
                status = mdb_mdr_find_exact_city_matches(wa, locality->id, &region.first, &region.count);
            } else if (locality->kind == cState) {
                status = mdb_mdr_get_state_spell_range(wa, locality->id, &region.first, &region.count);
            } else if (locality->kind == cCountry) {
                status = mdb_mdr_get_cntry_alpha_range(wa, locality->id, &countries);
            }
            if (status != 0) return status;
        }
        if (pcode != -1) {
            status = mdb_mdr_find_exact_pcode_matches(wa, static_cast<std::uint32_t>(pcode), &postcodes.first,
                                                      &postcodes.count);
            if (status != 0) return status;
        }
        for (std::uint32_t i = 0; i < entryCount && status == 0; ++i) {
            MDB_mdr_strt_mtch_type const& entry = entries[i];
            MapFilter_t filter;
            status = MDB_mdr_load_usr_data(wa, entry.map_rnum, 1);
            if (status == 0) {
                status = TranslateFilter(wa, entry.map_rnum, locality, region, countries, pcode, postcodes, &filter);
            }
            if (status == 0 && !filter.skip) {
                MDB_dsrd_adr_type dsrd;
                dsrd.text = text;
                dsrd.lbl_id = entry.lbl_offset;
                dsrd.csc = filter.regions.empty() ? nullptr : filter.regions.data();
                dsrd.csc_cnt = static_cast<std::uint32_t>(filter.regions.size());
                dsrd.pcode = filter.pcode;
                dsrd.refine = entry.exact;
                status = MDB_adr_srch(wa->current_map.get(), &dsrd, line, lineCapacity, oneMap, oneMapCapacity,
                                      entry.whole_name != 0 ? 1 : whole, extra, extraLength);
            }
            MDB_mdr_rel_usr_data(wa, entry.map_rnum);
            auto const& v = wa->values;
            if (v.progress != nullptr && !v.progress(1, Percent(i + 1, entryCount), v.progress_context)) status = 4;
            if (status == 0 && !filter.skip)
                mdb_mdr_merge_ainfo(results, capacity, entry.map_rnum, oneMap, oneMapCapacity);
        }
        return status;
    } catch (std::bad_alloc const&) {
        return 2;
    }
}
