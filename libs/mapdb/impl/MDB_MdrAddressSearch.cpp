// Address and intersection searches across the maps of a family.
#include "MDB_MdrAddressSearch.h"

#include <algorithm>
#include <new>
#include <vector>

#include "MDB_MdrAccel.h"
#include "MDB_MdrCities.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_Window.h"

namespace {

// Stands for no id: a filter whose id is this counts as no filter, and a lookup that leaves it in
// place has found nothing in the map.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

enum : std::uint8_t { cCity = 1, cState = 2, cCountry = 3 };

// Both merge functions take a map_rnum of 0 in the first entry as an empty list, so the whole
// result array is reset before any map is searched.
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
    // Rounds to the nearest whole percent: 1 of 3 gives 33.3 + 0.5, cut to 33, and 2 of 3 gives
    // 66.7 + 0.5, cut to 67.
    float const share = static_cast<float>(done) / static_cast<float>(total);
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(share * 100.0f + 0.5f));
}

// The regions of one map for the filter, and its postcode id; `skip` when the map lacks one of them. With a city
// filter, the city's index flag and this map's records of the city run.
struct MapFilter_t {
    std::vector<MDB_csc_type> regions;
    std::int32_t pcode = -1;
    bool skip = false;
    bool city = false;
    std::uint8_t index_flag = 0;
    std::uint32_t city_rnum = 0, city_run = 0;
};

// The filter and postcode, resolved once for every map.
struct Filter_t {
    MDB_csc_type const* locality = nullptr;  // Null without a filter.
    Run_t region;
    std::vector<MDB_mdr_ucntry_alpha_type> countries;
    std::int32_t pcode = -1;
    Run_t postcodes;
};

// Does the family-wide part of the filter work once, before the loop over maps; TranslateFilter
// later turns the outcome into ids of one map. A locality whose id is cNone leaves `locality`
// null, so the search runs unfiltered rather than failing. A city or state becomes a run of index
// records, a country a list of entries.
int ResolveFilter(MDB_mdr_work_area_type* wa, MDB_csc_type const* locality, std::int32_t pcode, Filter_t* out) {
    int status = 0;
    if (locality != nullptr && locality->id != cNone) {
        out->locality = locality;
        if (locality->kind == cCity) {
            status = mdb_mdr_find_exact_city_matches(wa, locality->id, &out->region.first, &out->region.count);
        } else if (locality->kind == cState) {
            status = mdb_mdr_get_state_spell_range(wa, locality->id, &out->region.first, &out->region.count);
        } else if (locality->kind == cCountry) {
            status = mdb_mdr_get_cntry_alpha_range(wa, locality->id, &out->countries);
        }
        if (status != 0) return status;
    }
    // -1 stands for no postcode here and in the per-map filter, so the record lookup is left out
    // for it.
    out->pcode = pcode;
    if (pcode == -1) return 0;
    return mdb_mdr_find_exact_pcode_matches(wa, static_cast<std::uint32_t>(pcode), &out->postcodes.first,
                                            &out->postcodes.count);
}

// Needs a filter that ResolveFilter has filled. An id that the map lacks is no error: the function
// returns 0 and sets `skip`, so the caller passes over the map and goes on with the next.
int TranslateFilter(MDB_mdr_work_area_type* wa, std::uint32_t map, Filter_t const& filter, MapFilter_t* out) {
    MDB_csc_type const* locality = filter.locality;
    if (locality != nullptr) {
        std::uint32_t id = cNone;
        if (locality->kind == cCity || locality->kind == cState) {
            std::uint8_t const kind = locality->kind == cCity ? 1 : 9;
            int const status = mdb_mdr_get_zmap_id_for_map(wa, map, filter.region.first, filter.region.count, &id, kind,
                                                           &out->index_flag, &out->city_rnum, &out->city_run);
            if (status != 0) return status;
            // Without an id no region is added, and the empty list then makes the map a skipped
            // one below.
            if (id != cNone) out->regions.push_back({id, locality->kind});
            out->city = locality->kind == cCity;
        } else if (locality->kind == cCountry) {
            std::uint32_t first = 0, last = 0;
            int const status = mdb_mdr_get_zmap_cntry_ids_for_maps(
                wa, map, filter.countries.data(), static_cast<std::uint32_t>(filter.countries.size()), &first, &last);
            // Status 3 is the one non-zero result that does not end the search: the regions stay
            // empty and the map is skipped. On 0, `first` and `last` are both inclusive, hence the
            // <= in the loop.
            if (status == 0) {
                for (std::uint32_t k = first; k <= last; ++k) {
                    out->regions.push_back({filter.countries[k].cntry_id, cCountry});
                }
            } else if (status != 3) {
                return status;
            }
        }
    }
    if (filter.pcode != -1) {
        std::uint32_t id = cNone;
        int const status = mdb_mdr_get_zmap_id_for_map(wa, map, filter.postcodes.first, filter.postcodes.count, &id, 3,
                                                       nullptr, nullptr, nullptr);
        if (status != 0) return status;
        // An id still at cNone turns into -1 in this cast, which is the value the skip test below
        // looks for.
        out->pcode = static_cast<std::int32_t>(id);
    }
    // Filter and postcode must both be present in the map when both are given. With a city that is
    // found and a postcode that is not, pcode is -1 and the map is skipped although it has a
    // region.
    out->skip = (filter.pcode != -1 && out->pcode == -1) || (locality != nullptr && out->regions.empty());
    return 0;
}

// The address search's refinement of a city filter: a city with the index flag stands for a postcode-like area of
// the map, whose index is searched as the postcode; several records of the city in the map give a region each.
int RefineCity(MDB_mdr_work_area_type* wa, MapFilter_t* filter) {
    // This test also guards front() below: a city filter that is not skipped has at least one
    // region.
    if (filter->skip || !filter->city) return 0;
    if (filter->index_flag != 0) {
        // The id moves from the region list to the postcode, replacing a postcode id set earlier,
        // and the list is emptied so that the search gets no region at all.
        filter->pcode = static_cast<std::int32_t>(filter->regions.front().id);
        filter->regions.clear();
    } else if (filter->city_run > 1) {
        // The region from TranslateFilter is dropped first because the loop starts again at the
        // first record of the run. A run of 3 at record 40 reads records 40, 41 and 42 and gives
        // three regions.
        filter->regions.clear();
        for (std::uint32_t k = 0; k < filter->city_run; ++k) {
            MDB_mdr_ucity_type city{};
            int const status = MDB_mdr_get_city(wa, &city, filter->city_rnum + k);
            if (status != 0) return status;
            filter->regions.push_back({city.city_ndx, cCity});
        }
    }
    return 0;
}

// Asks the progress hook; false when it says stop.
bool Report(MDB_mdr_work_area_type const* wa, std::uint32_t done, std::uint32_t total) {
    auto const& v = wa->values;
    // Without a hook the search simply goes on. Percent is worked out only when there is a hook to
    // receive it.
    return v.progress == nullptr || v.progress(1, Percent(done, total), v.progress_context);
}

}  // namespace

// Merges the finds of one map into the list for the family, which is kept in ascending key order
// and cut at `capacity`. The finds must come in ascending key order too, since the insertion point
// only moves forward. A negative `num` ends them before `count` is reached.
void mdb_mdr_merge_ainfo(MDB_mdr_ainfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_ainfo_type const* oneMap, std::uint16_t count) {
    if (capacity == 0) return;
    // The list is still empty, so the finds are copied in their own order. If a map finds nothing,
    // the first entry keeps map_rnum 0 and the next map takes this path again.
    if (results[0].map_rnum == 0) {
        for (std::uint16_t i = 0; i < std::min(count, capacity) && oneMap[i].num >= 0; ++i) {
            results[i].map_rnum = map;
            results[i].ainfo = oneMap[i];
        }
        return;
    }
    std::uint16_t from = 0;
    for (std::uint16_t i = 0; i < count && oneMap[i].num >= 0; ++i) {
        // Starting after the last insertion saves comparing again. With keys 10, 30, 50 in a full
        // list of three, finds 20 and 30 give first 10, 20, 30 and then 10, 20 and the new 30: a
        // find goes in front of an older entry with the same key, which here drops out.
        std::uint16_t at = from;
        while (at < capacity && results[at].ainfo.key < oneMap[i].key) ++at;
        // Nothing in the list has a key as large as this one's, and later finds have keys at least
        // as large, so none of them would fit either.
        if (at == capacity) return;
        // Shifts the tail by one place to open a gap; the last entry of the array is lost. Copying
        // backward is needed because source and target overlap.
        std::copy_backward(results + at, results + capacity - 1, results + capacity);
        results[at] = MDB_mdr_ainfo_type{};
        results[at].map_rnum = map;
        results[at].ainfo = oneMap[i];
        from = static_cast<std::uint16_t>(at + 1);
    }
}

// Searches the maps of the street matches one after another. Each entry goes through load, filter
// translation, city refinement, search, release, progress report and merge, and a non-zero status
// passes over the remaining search steps and ends the loop. Results merged before a failure stay
// in `results`. The function itself adds two statuses: 2 when memory runs out and 4 when the
// progress hook stops it.
int MDB_mdr_adr_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* entries, std::uint32_t entryCount,
                     char const* text, MDB_csc_type const* locality, std::int32_t pcode, MDB_mdr_ainfo_type* results,
                     std::uint16_t capacity, MDB_uline_type* line, std::uint16_t lineCapacity, MDB_ainfo_type* oneMap,
                     std::uint16_t oneMapCapacity, std::uint8_t whole, std::uint32_t* extra,
                     std::uint32_t extraLength) {
    Clear(results, capacity);
    try {
        Filter_t filter;
        int status = ResolveFilter(wa, locality, pcode, &filter);
        if (status != 0) return status;
        for (std::uint32_t i = 0; i < entryCount && status == 0; ++i) {
            MDB_mdr_strt_mtch_type const& entry = entries[i];
            MapFilter_t map;
            status = MDB_mdr_load_usr_data(wa, entry.map_rnum, 1);
            if (status == 0) status = TranslateFilter(wa, entry.map_rnum, filter, &map);
            if (status == 0) status = RefineCity(wa, &map);
            if (status == 0 && !map.skip) {
                MDB_dsrd_adr_type dsrd;
                dsrd.text = text;
                dsrd.lbl_id = entry.lbl_offset;
                // The descriptor only borrows the region array, so map.regions must not change or
                // go away before MDB_adr_srch returns.
                dsrd.csc = map.regions.empty() ? nullptr : map.regions.data();
                dsrd.csc_cnt = static_cast<std::uint32_t>(map.regions.size());
                dsrd.pcode = map.pcode;
                dsrd.refine = entry.exact;
                // A match on the whole name forces the whole-name mode for this entry; otherwise
                // the caller's `whole` applies.
                status = MDB_adr_srch(wa->current_map.get(), &dsrd, line, lineCapacity, oneMap, oneMapCapacity,
                                      entry.whole_name != 0 ? 1 : whole, extra, extraLength);
            }
            // Runs only after the search, which uses the loaded map through current_map. The merge
            // can follow it because it reads nothing but the caller's own oneMap buffer.
            MDB_mdr_rel_usr_data(wa, entry.map_rnum);
            // Skipped maps count as done as well, so the last entry reports 100 percent. A stop
            // replaces whatever status the entry had.
            if (!Report(wa, i + 1, entryCount)) status = 4;
            // After a skipped or failed search oneMap may still hold the finds of an earlier map,
            // which would otherwise be merged a second time under this map's number.
            if (status == 0 && !map.skip)
                mdb_mdr_merge_ainfo(results, capacity, entry.map_rnum, oneMap, oneMapCapacity);
        }
        return status;
    } catch (std::bad_alloc const&) {
        return 2;
    }
}

bool do_iinfos_match(MDB_iinfo_type const& a, MDB_iinfo_type const& b) {
    // The order of the two streets does not matter: A with B is the same crossing as B with A.
    bool const streets = (a.lbl_a == b.lbl_a && a.lbl_b == b.lbl_b) || (a.lbl_a == b.lbl_b && a.lbl_b == b.lbl_a);
    return a.pos.lat == b.pos.lat && a.pos.lon == b.pos.lon && streets;
}

// Works like the merge for addresses, with two differences: `count` alone limits the finds,
// without an end mark, and a find is compared with listed entries of the same key, since
// neighbouring maps can both hold one crossing.
void mdb_mdr_merge_iinfo(MDB_mdr_iinfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_iinfo_type const* oneMap, std::uint16_t count) {
    if (capacity == 0) return;
    if (results[0].map_rnum == 0) {
        for (std::uint16_t i = 0; i < std::min(count, capacity); ++i) {
            results[i].map_rnum = map;
            results[i].iinfo = oneMap[i];
        }
        return;
    }
    std::uint16_t from = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        MDB_iinfo_type const& found = oneMap[i];
        std::uint16_t at = from;
        // Walks past equal keys, where the address merge stops in front of them, so that each
        // entry with the same key is compared; a new find therefore lands behind older ones with
        // its key.
        for (; at < capacity && results[at].iinfo.key <= found.key; ++at) {
            if (results[at].iinfo.key == found.key && do_iinfos_match(results[at].iinfo, found)) return;
        }
        if (at == capacity) return;
        std::copy_backward(results + at, results + capacity - 1, results + capacity);
        results[at] = MDB_mdr_iinfo_type{};
        results[at].map_rnum = map;
        results[at].iinfo = found;
        from = static_cast<std::uint16_t>(at + 1);
    }
}

// Tries each first street against each second street, but only where both lie in the same map. The
// steps for a pair follow those of the address search, and statuses 2 and 4 have the same meaning.
// The lines, oneMap and `work` are buffers of the caller that are used again for each pair.
int MDB_mdr_intrsctn_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* first, std::uint32_t firstCount,
                          MDB_mdr_strt_mtch_type const* second, std::uint32_t secondCount, MDB_csc_type const* locality,
                          std::int32_t pcode, MDB_uline_type* lineA, MDB_uline_type* lineB, std::uint16_t lineCapacity,
                          MDB_mdr_iinfo_type* results, std::uint16_t capacity, MDB_iinfo_type* oneMap,
                          std::uint16_t oneMapCapacity, std::uint8_t* work, std::uint32_t workLength) {
    std::fill(results, results + capacity, MDB_mdr_iinfo_type{});
    try {
        Filter_t filter;
        int status = ResolveFilter(wa, locality, pcode, &filter);
        if (status != 0) return status;
        std::uint32_t const pairs = firstCount * secondCount;
        bool stop = false;
        for (std::uint32_t i = 0; i < firstCount && status == 0 && !stop; ++i) {
            for (std::uint32_t j = 0; j < secondCount && !stop; ++j) {
                MDB_mdr_strt_mtch_type const& e1 = first[i];
                MDB_mdr_strt_mtch_type const& e2 = second[j];
                // Pairs across two maps are passed over without a progress report, so the reported
                // percentage can jump.
                if (e1.map_rnum != e2.map_rnum) continue;
                MapFilter_t map;
                if (status == 0) status = MDB_mdr_load_usr_data(wa, e1.map_rnum, 1);
                if (status == 0) status = TranslateFilter(wa, e1.map_rnum, filter, &map);
                map.skip =
                    map.skip || (filter.locality != nullptr && !map.regions.empty() && map.regions.front().id == cNone);
                bool const searched = status == 0 && !map.skip;
                if (searched) {
                    // As in the address search, a city with the index flag is searched as a
                    // postcode. Here its region stays in the list with no id instead of being
                    // removed.
                    if (map.city && map.index_flag != 0) {
                        map.pcode = static_cast<std::int32_t>(map.regions.front().id);
                        map.regions.front().id = cNone;
                    }
                    MDB_dsrd_int_type wanted;
                    wanted.lbl1 = e1.lbl_offset;
                    wanted.lbl2 = e2.lbl_offset;
                    wanted.csc = map.regions.empty() ? nullptr : map.regions.data();
                    wanted.csc_cnt = static_cast<std::uint32_t>(map.regions.size());
                    wanted.pcode = map.pcode;
                    // Bit 0 is for the first street and bit 1 for the second: only the second
                    // exact gives 2, both give 3.
                    wanted.exact = static_cast<std::uint8_t>((e1.exact != 0 ? 1 : 0) | (e2.exact != 0 ? 2 : 0));
                    MDB_work_area_tag_type* area = wa->current_map.get();
                    MDB_set_srch_prg_cb(area, wa->values.progress, wa->values.progress_context);
                    status = MDB_intrsctn_srch(area, &wanted, lineA, lineB, lineCapacity, oneMap, oneMapCapacity, work,
                                               workLength);
                    // Another record of the city in this map, while the search finds nothing.
                    for (std::uint32_t k = 1; map.city && k < map.city_run && status == 0 && oneMap[0].lbl_a == cNone;
                         ++k) {
                        MDB_mdr_ucity_type city{};
                        status = MDB_mdr_get_city(wa, &city, map.city_rnum + k);
                        if (status != 0) break;
                        // Replaced in place because wanted.csc points at this very element; the
                        // next search then sees the new city without a change to `wanted`.
                        map.regions.front() = {city.city_ndx, cCity};
                        status = MDB_intrsctn_srch(area, &wanted, lineA, lineB, lineCapacity, oneMap, oneMapCapacity,
                                                   work, workLength);
                    }
                }
                MDB_mdr_rel_usr_data(wa, e1.map_rnum);
                // Pairs are numbered row by row: with 2 first and 4 second streets, i = 1 and j =
                // 2 report pair 7 of 8, which is 88 percent.
                if (!Report(wa, i * secondCount + j + 1, pairs)) {
                    status = 4;
                    stop = true;
                }
                if (status == 0 && searched)
                    mdb_mdr_merge_iinfo(results, capacity, e1.map_rnum, oneMap, oneMapCapacity);
            }
        }
        return status;
    } catch (std::bad_alloc const&) {
        return 2;
    }
}
