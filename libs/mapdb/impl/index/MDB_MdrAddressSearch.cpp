// Address and intersection searches across the maps of a family.
#include "index/MDB_MdrAddressSearch.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "address/MDB_NearestAddress.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Window.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_SavedWindow.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrAccel.h"
#include "index/MDB_MdrCities.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrPostcodeTypeAhead.h"
#include "index/MDB_MdrRecords.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Nearest.h"
#include "labels/MDB_PostcodeFinders.h"
#include "roads/MDB_LinkAddress.h"
#include "roads/MDB_LinkHeader.h"

namespace {

using mdb::cNone;

// Region kinds as MDB_csc_type carries them. They are not the table numbers that
// mdb_mdr_get_zmap_id_for_map takes in TranslateFilter, where a state is 9 and not 2.
enum : std::uint8_t { cCity = 1, cState = 2, cCountry = 3 };

// MergeByKey takes a list whose first map_rnum is 0 as empty, so the searches clear their lists
// before they merge the first map.
void Clear(MDB_mdr_ainfo_type* results, std::uint16_t capacity) {
    std::fill(results, results + capacity, MDB_mdr_ainfo_type{});
}

// The record run of the index that the filter or the postcode stands for.
struct Run_t {
    // A record number counted from 1 for a city, as mdb_mdr_find_exact_city_matches returns it.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The percentage of `done` out of `total`, as reported.
std::uint8_t Percent(std::uint32_t done, std::uint32_t total) {
    float const share = static_cast<float>(done) / static_cast<float>(total);
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(share * 100.0f + 0.5f));
}

// The regions of one map for the filter, and its postcode id; `skip` when the map lacks one of them. With a city
// filter, the city's index flag and this map's records of the city run.
struct MapFilter_t {
    std::vector<MDB_csc_type> regions;
    // -1 means no postcode. It is also what an id of cNone becomes when cast, which
    // TranslateFilter relies on to detect a map without the postcode.
    std::int32_t pcode = -1;
    bool skip = false;
    bool city = false;
    std::uint8_t index_flag = 0;
    // Consecutive records: city_rnum is the first one and city_run their number in this map.
    std::uint32_t city_rnum = 0, city_run = 0;
};

// The filter and postcode, resolved once for every map.
struct Filter_t {
    MDB_csc_type const* locality = nullptr;  // Null without a filter.
    // Filled for a city or a state only; a country filter fills `countries` instead.
    Run_t region;
    std::vector<MDB_mdr_ucntry_alpha_type> countries;
    std::int32_t pcode = -1;
    Run_t postcodes;
};

// A locality of kind 0 or numbered 0 or all ones is no filter, as the street match lists take it.
int ResolveFilter(MDB_mdr_work_area_type* wa, MDB_csc_type const* locality, std::int32_t pcode, Filter_t* out) {
    int status = 0;
    if (locality != nullptr && locality->kind != 0 && locality->id != 0 && locality->id != cNone) {
        // Set before the kind is looked at. A kind other than the three known ones therefore still
        // counts as a filter, but yields no region, and TranslateFilter then skips the maps.
        out->locality = locality;
        if (locality->kind == cCity) {
            status = mdb_mdr_find_exact_city_matches(wa, locality->id, &out->region.first, &out->region.count);
        } else if (locality->kind == cState) {
            status = mdb_mdr_get_state_spell_range(wa, locality->id, &out->region.first, &out->region.count);
        } else if (locality->kind == cCountry) {
            status = mdb_mdr_get_cntry_alpha_range(wa, locality->id, &out->countries);
        }
        if (status != MDB_DONE) return status;
    }
    out->pcode = pcode;
    // -1 asks for no postcode, so the run stays empty and TranslateFilter does not look at it.
    if (pcode == -1) return MDB_DONE;
    return mdb_mdr_find_exact_pcode_matches(wa, static_cast<std::uint32_t>(pcode), &out->postcodes.first,
                                            &out->postcodes.count);
}

// Turns the index-wide runs of the filter into ids valid in one map. A map that lacks the city,
// state, country or postcode is no error: the status stays MDB_DONE and `skip` tells the caller to
// pass it over.
int TranslateFilter(MDB_mdr_work_area_type* wa, std::uint32_t map, Filter_t const& filter, MapFilter_t* out) {
    MDB_csc_type const* locality = filter.locality;
    if (locality != nullptr) {
        // Stays cNone unless the lookup finds the region in this map, so the test below can tell a
        // found id from none.
        std::uint32_t id = cNone;
        if (locality->kind == cCity || locality->kind == cState) {
            // The lookup has its own numbering of record kinds: 1 for cities, 9 for states and,
            // further down, 3 for postcodes.
            std::uint8_t const kind = locality->kind == cCity ? 1 : 9;
            int const status = mdb_mdr_get_zmap_id_for_map(wa, map, filter.region.first, filter.region.count, &id, kind,
                                                           &out->index_flag, &out->city_rnum, &out->city_run);
            if (status != MDB_DONE) return status;
            if (id != cNone) out->regions.push_back({id, locality->kind});
            out->city = locality->kind == cCity;
        } else if (locality->kind == cCountry) {
            std::uint32_t first = 0, last = 0;
            int const status = mdb_mdr_get_zmap_cntry_ids_for_maps(
                wa, map, filter.countries.data(), static_cast<std::uint32_t>(filter.countries.size()), &first, &last);
            if (status == MDB_DONE) {
                // Both ends are included, so first 4 and last 6 give three regions, from countries
                // 4, 5 and 6.
                for (std::uint32_t k = first; k <= last; ++k) {
                    out->regions.push_back({filter.countries[k].cntry_id, cCountry});
                }
            } else if (status != MDB_NONE) {
                return status;
            }
        }
    }
    if (filter.pcode != -1) {
        std::uint32_t id = cNone;
        int const status = mdb_mdr_get_zmap_id_for_map(wa, map, filter.postcodes.first, filter.postcodes.count, &id, 3,
                                                       nullptr, nullptr, nullptr);
        if (status != MDB_DONE) return status;
        // An id still at cNone turns into -1 here, which the skip test below reads as a postcode
        // missing from this map.
        out->pcode = static_cast<std::int32_t>(id);
    }
    // Either filter is enough to rule the map out. With a state and a postcode wanted, a map that
    // has the state but not the postcode is skipped.
    out->skip = (filter.pcode != -1 && out->pcode == -1) || (locality != nullptr && out->regions.empty());
    return MDB_DONE;
}

// The address search's refinement of a city filter: a city with the index flag stands for a postcode-like area of
// the map, whose index is searched as the postcode; several records of the city in the map give a region each.
int RefineCity(MDB_mdr_work_area_type* wa, MapFilter_t* filter) {
    // Without this test regions.front() below could be read from an empty list: a city filter that
    // found no id in the map has set `skip`.
    if (filter->skip || !filter->city) return MDB_DONE;
    if (filter->index_flag != 0) {
        filter->pcode = static_cast<std::int32_t>(filter->regions.front().id);
        // The id now stands in `pcode`. Left in the list as well, it would also be taken for a
        // city region.
        filter->regions.clear();
    } else if (filter->city_run > 1) {
        // The one id from TranslateFilter gives way to the city_ndx of the single records. With
        // city_rnum 40 and city_run 3, records 40, 41 and 42 are read.
        filter->regions.clear();
        for (std::uint32_t k = 0; k < filter->city_run; ++k) {
            MDB_mdr_ucity_type city{};
            int const status = MDB_mdr_get_city(wa, &city, filter->city_rnum + k);
            if (status != MDB_DONE) return status;
            filter->regions.push_back({city.city_ndx, cCity});
        }
    }
    return MDB_DONE;
}

// Asks the progress hook; false when it says stop.
bool Report(MDB_mdr_work_area_type const* wa, std::uint32_t done, std::uint32_t total) {
    auto const& v = wa->values;
    // Without a hook the search goes on. The hook's own result is passed through, so zero means
    // stop.
    return v.progress == nullptr || v.progress(1, Percent(done, total), v.progress_context);
}

// Merges a list of results into `results` by key: copied in order into an empty list, otherwise each put before
// the first slot at or after the previous insertion whose key is not smaller, the last slot dropping out. The list
// ends at `count` or at an entry that `ended` marks; a result that finds no slot ends the merge.
template <typename Entry, typename Ended, typename Key, typename Put>
void MergeByKey(MDB_mdr_ainfo_type* results, std::uint16_t capacity, Entry const* found, std::uint16_t count,
                Ended ended, Key key, Put put) {
    // Nothing may be read from a list without slots, not even results[0] below.
    if (capacity == 0) return;
    if (results[0].map_rnum == 0) {
        for (std::uint16_t i = 0; i < std::min(count, capacity) && !ended(found[i]); ++i) put(results[i], found[i]);
        return;
    }
    // The found entries must come in ascending key order, because the search for a slot never goes
    // back before the previous insertion. Take keys 10, 30, 50 in three slots and found keys 20,
    // 40: 20 goes into slot 1 and pushes 50 out, leaving 10, 20, 30. The search for 40 starts at
    // slot 2, passes 30 and finds no slot left.
    std::uint16_t from = 0;
    for (std::uint16_t i = 0; i < count && !ended(found[i]); ++i) {
        std::uint16_t at = from;
        while (at < capacity && results[at].ainfo.key < key(found[i])) ++at;
        // The later entries have keys at least as large, so they would find no slot either.
        if (at == capacity) return;
        // The source and target ranges overlap by one slot's shift to the right, so the copy has
        // to run from the end. With `at` on the last slot nothing is moved and that slot is simply
        // overwritten.
        std::copy_backward(results + at, results + capacity - 1, results + capacity);
        // `put` need not set every member; mdb_mdr_merge_ainfo leaves `first` alone. Without the
        // reset, the value of the entry that was just moved on would remain.
        results[at] = MDB_mdr_ainfo_type{};
        put(results[at], found[i]);
        from = static_cast<std::uint16_t>(at + 1);
    }
}

}  // namespace

// A negative `num` marks the end of a map's list, so `count` may be the capacity of the buffer and
// not the number of addresses found. An equal key puts the new address before the ones already
// merged.
void mdb_mdr_merge_ainfo(MDB_mdr_ainfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_ainfo_type const* oneMap, std::uint16_t count) {
    MergeByKey(
        results, capacity, oneMap, count, [](MDB_ainfo_type const& found) { return found.num < 0; },
        [](MDB_ainfo_type const& found) { return found.key; },
        [map](MDB_mdr_ainfo_type& slot, MDB_ainfo_type const& found) {
            slot.map_rnum = map;
            slot.ainfo = found;
        });
}

// For each street entry the map is loaded, the filter translated, the map searched into `oneMap`,
// the map released and its addresses merged into `results`. The first status other than MDB_DONE
// ends the loop, and what earlier entries gave stays in `results`.
int MDB_mdr_adr_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* entries, std::uint32_t entryCount,
                     char const* text, MDB_csc_type const* locality, std::int32_t pcode, MDB_mdr_ainfo_type* results,
                     std::uint16_t capacity, MDB_uline_type* line, std::uint16_t lineCapacity, MDB_ainfo_type* oneMap,
                     std::uint16_t oneMapCapacity, std::uint8_t whole, std::uint32_t* extra,
                     std::uint32_t extraLength) {
    // Done before the filter is resolved, so that a failure there leaves an empty list and not the
    // caller's former contents.
    Clear(results, capacity);
    try {
        Filter_t filter;
        int status = ResolveFilter(wa, locality, pcode, &filter);
        if (status != MDB_DONE) return status;
        for (std::uint32_t i = 0; i < entryCount && status == MDB_DONE; ++i) {
            MDB_mdr_strt_mtch_type const& entry = entries[i];
            MapFilter_t map;
            // The map has to be loaded first, since the search below works on wa->current_map.
            status = MDB_mdr_load_usr_data(wa, entry.map_rnum, 1);
            if (status == MDB_DONE) status = TranslateFilter(wa, entry.map_rnum, filter, &map);
            // Must follow TranslateFilter, whose index flag, city run and first region it reads.
            if (status == MDB_DONE) status = RefineCity(wa, &map);
            if (status == MDB_DONE && !map.skip) {
                MDB_dsrd_adr_type dsrd;
                dsrd.text = text;
                dsrd.lbl_id = entry.lbl_offset;
                // These pointers lead into `map`, which lives until the end of this pass, past the
                // search that uses them.
                dsrd.csc = map.regions.empty() ? nullptr : map.regions.data();
                dsrd.csc_cnt = static_cast<std::uint32_t>(map.regions.size());
                dsrd.pcode = map.pcode;
                dsrd.refine = entry.exact;
                // An entry marked whole_name is searched as whole whatever the caller asked for;
                // otherwise the caller's `whole` applies.
                status = MDB_adr_srch(wa->current_map.get(), &dsrd, line, lineCapacity, oneMap, oneMapCapacity,
                                      entry.whole_name != 0 ? 1 : whole, extra, extraLength);
            }
            // Runs after a failure or a skip too, so that the release is not lost on the way out
            // of the loop.
            MDB_mdr_rel_usr_data(wa, entry.map_rnum);
            // A stop by the hook replaces the search's own status by 4, and the addresses of this
            // entry are then not merged.
            if (!Report(wa, i + 1, entryCount)) status = 4;
            // For a skipped map `oneMap` was not written in this pass and may still hold the
            // addresses of an earlier entry, which must not be merged twice.
            if (status == MDB_DONE && !map.skip)
                mdb_mdr_merge_ainfo(results, capacity, entry.map_rnum, oneMap, oneMapCapacity);
        }
        return status;
    } catch (std::bad_alloc const&) {
        // The vectors of the filters can run out of memory; the exception is turned into a status
        // here and does not reach the caller.
        return MDB_NO_ROOM;
    }
}

// The two streets may come in either order: labels 5 and 9 match labels 9 and 5 if both
// coordinates are equal. The key takes no part.
bool do_iinfos_match(MDB_iinfo_type const& a, MDB_iinfo_type const& b) {
    bool const streets = (a.lbl_a == b.lbl_a && a.lbl_b == b.lbl_b) || (a.lbl_a == b.lbl_b && a.lbl_b == b.lbl_a);
    return a.pos.lat == b.pos.lat && a.pos.lon == b.pos.lon && streets;
}

void mdb_mdr_merge_iinfo(MDB_mdr_iinfo_type* results, std::uint16_t capacity, std::uint32_t map,
                         MDB_iinfo_type const* oneMap, std::uint16_t count) {
    if (capacity == 0) return;
    // As in MergeByKey, a first slot without a map number means that nothing has been merged yet,
    // so the list is copied in the order it has.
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
        // Passes over equal keys, so that the new entry is compared with those already there. A
        // new entry therefore goes after its equals: key 20 into 10, 20, 30 lands in slot 2, where
        // MergeByKey would take slot 1.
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

// Goes through the pairs of one entry from each street list. A pair in the same map is searched
// there with the translated filter, and the crossings found are merged into `results`.
int MDB_mdr_intrsctn_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* first, std::uint32_t firstCount,
                          MDB_mdr_strt_mtch_type const* second, std::uint32_t secondCount, MDB_csc_type const* locality,
                          std::int32_t pcode, MDB_uline_type* lineA, MDB_uline_type* lineB, std::uint16_t lineCapacity,
                          MDB_mdr_iinfo_type* results, std::uint16_t capacity, MDB_iinfo_type* oneMap,
                          std::uint16_t oneMapCapacity, std::uint8_t* work, std::uint32_t workLength) {
    std::fill(results, results + capacity, MDB_mdr_iinfo_type{});
    try {
        Filter_t filter;
        int status = ResolveFilter(wa, locality, pcode, &filter);
        if (status != MDB_DONE) return status;
        std::uint32_t const pairs = firstCount * secondCount;
        bool stop = false;
        for (std::uint32_t i = 0; i < firstCount && status == MDB_DONE && !stop; ++i) {
            for (std::uint32_t j = 0; j < secondCount && !stop; ++j) {
                MDB_mdr_strt_mtch_type const& e1 = first[i];
                MDB_mdr_strt_mtch_type const& e2 = second[j];
                // Label offsets belong to one map, so streets from two maps cannot be searched
                // together. Such pairs are passed over before a map is loaded and without a
                // progress call.
                if (e1.map_rnum != e2.map_rnum) continue;
                MapFilter_t map;
                // The inner loop does not test the status, so the steps here do. After a failure
                // no later pair is searched or merged.
                if (status == MDB_DONE) status = MDB_mdr_load_usr_data(wa, e1.map_rnum, 1);
                if (status == MDB_DONE) status = TranslateFilter(wa, e1.map_rnum, filter, &map);
                // TranslateFilter leaves out a city or state id of cNone but takes country ids as
                // they come, so the first region is checked once more.
                map.skip =
                    map.skip || (filter.locality != nullptr && !map.regions.empty() && map.regions.front().id == cNone);
                // Kept for the merge below: without a search in this pass, `oneMap` may still hold
                // the crossings of an earlier pair.
                bool const searched = status == MDB_DONE && !map.skip;
                if (searched) {
                    if (map.city && map.index_flag != 0) {
                        map.pcode = static_cast<std::int32_t>(map.regions.front().id);
                        // RefineCity empties the list in this case; here the region stays in place
                        // with an id of cNone, so csc_cnt below is still 1.
                        map.regions.front().id = cNone;
                    }
                    MDB_dsrd_int_type wanted;
                    wanted.lbl1 = e1.lbl_offset;
                    wanted.lbl2 = e2.lbl_offset;
                    wanted.csc = map.regions.empty() ? nullptr : map.regions.data();
                    wanted.csc_cnt = static_cast<std::uint32_t>(map.regions.size());
                    wanted.pcode = map.pcode;
                    // Bit 0 stands for the first street and bit 1 for the second: 2 means only the
                    // second is exact, 3 both.
                    wanted.exact = static_cast<std::uint8_t>((e1.exact != 0 ? 1 : 0) | (e2.exact != 0 ? 2 : 0));
                    MDB_work_area_tag_type* area = wa->current_map.get();
                    // The map's own search gets the hook as well, in addition to the call after
                    // each pair.
                    MDB_set_srch_prg_cb(area, wa->values.progress, wa->values.progress_context);
                    status = MDB_intrsctn_srch(area, &wanted, lineA, lineB, lineCapacity, oneMap, oneMapCapacity, work,
                                               workLength);
                    // Another record of the city in this map, while the search finds nothing.
                    for (std::uint32_t k = 1;
                         map.city && k < map.city_run && status == MDB_DONE && oneMap[0].lbl_a == cNone; ++k) {
                        MDB_mdr_ucity_type city{};
                        status = MDB_mdr_get_city(wa, &city, map.city_rnum + k);
                        if (status != MDB_DONE) break;
                        // wanted.csc points at this element, so overwriting it in place is enough
                        // to change the region for the next search. Adding an element instead
                        // could move the storage and leave that pointer behind.
                        map.regions.front() = {city.city_ndx, cCity};
                        status = MDB_intrsctn_srch(area, &wanted, lineA, lineB, lineCapacity, oneMap, oneMapCapacity,
                                                   work, workLength);
                    }
                }
                MDB_mdr_rel_usr_data(wa, e1.map_rnum);
                // Counts the pairs row by row. With 2 first and 3 second entries, i = 1 and j = 0
                // make pair 4 of 6, reported as 67 percent.
                if (!Report(wa, i * secondCount + j + 1, pairs)) {
                    status = 4;
                    stop = true;
                }
                if (status == MDB_DONE && searched)
                    mdb_mdr_merge_iinfo(results, capacity, e1.map_rnum, oneMap, oneMapCapacity);
            }
        }
        return status;
    } catch (std::bad_alloc const&) {
        return MDB_NO_ROOM;
    }
}

namespace {

constexpr std::int32_t cFinderReach = 16076;  // Half the side of the box around a postcode finder.
// The point limit given to the nearest-line search; the line's buffer is reserved to the same
// size.
constexpr std::uint16_t cFinderPoints = 257;
// At four labels to a link this is enough for six fully labelled links.
constexpr std::size_t cStreetLabels = 24;
constexpr std::uint32_t cPlacesInCountries = 0x20;  // Of the postcode-finder places' flags.
// Options for MDB_get_lbl_id. The three share the bit 0x800000; the two name forms add 4, and the
// body name 2 on top.
constexpr std::uint32_t cMapCodePage = 0x800000, cFullName = 0x800004, cBodyName = 0x800006;

// The road line types among which a postcode finder's street is looked for.
constexpr std::uint16_t cFinderRoads[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0B, 0x0A,
                                          0x0C, 0x07, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x16};

// A postcode finder as its map places it: its region, the street labels of its nearest road and its postcode record
// in the index.
struct Finder_t {
    MDB_mdr_upcode_fndr_type record{};
    // An id of 0 means that the finder has no region, and the address search then runs without a
    // region filter.
    MDB_csc_type region{};
    std::array<std::uint32_t, cStreetLabels> labels{};
    // Only the first `count` labels are valid.
    std::size_t count = 0;
    std::int32_t pcode = -1;
};

// The labels of the link and of the links it continues in, four to a link, up to a label of 0 or all ones. The
// count of labels bounds the chain.
int StreetLabels(MDB_work_area_tag_type* map, std::uint32_t link, Finder_t* out) {
    // This property of the map decides where the next link is read from, so it is taken once for
    // the whole chain.
    bool const ownNext = map->net.values.value71 != 0;  // The second link layout names its continuation itself.
    while (link != cNone) {
        MDB_ulnk_hdr_type hdr{};
        hdr.lnk_id = link;
        if (int const status = MDB_get_lnk_hdr(map, &hdr, 0, nullptr, 0)) return status;
        for (MDB_lnk_lbl_type const& label : hdr.lbl) {
            // A full array is no failure: the labels gathered so far are used and the rest of the
            // chain is left unread.
            if (label.lbl_id == 0 || label.lbl_id == cNone || out->count == cStreetLabels) return MDB_DONE;
            out->labels[out->count++] = label.lbl_id;
        }
        // Cleared first, so that a link with neither form of continuation ends the loop.
        link = cNone;
        if (ownNext) {
            link = hdr.nxt_lnk_id;
        } else if (hdr.aux_flags & 8) {
            // Bit 8 of the flags says that the continuation is held in the link's address header,
            // which takes a second read.
            mdb_uadr_hdr_type adr;
            if (int const status = mdb_get_adr_hdr(map, &hdr, &adr, nullptr)) return status;
            link = adr.nxt_lnk_id;
        }
    }
    return MDB_DONE;
}

// The finder's place in its loaded map: the street labels of the nearest road line, and the postcode record of its
// postcode's text (read into `text`; `found` takes the postcode search's text).
int PlaceFinder(MDB_mdr_work_area_type* wa, char* text, char* found, Finder_t* out) {
    MDB_work_area_tag_type* map = wa->current_map.get();
    scposn_type position{};
    std::uint32_t postcode = 0;
    std::uint8_t flag = 0;
    int status = MDB_get_pcode_fndr_info(map, out->record.fndr_ndx, out->record.code, &position, &postcode, &flag,
                                         nullptr, 0, 0, nullptr);
    if (status != MDB_DONE) return status;
    MDB_nrst_linfo_type nearest;
    {
        // The lines below change the level, box and line types of the map's search state. The
        // inner block limits the life of the saved copy to this one search.
        mdb::SavedWindow_t const saved(map->srch);
        map->srch.values.current_level = map->tre.values.lowest_level;
        MDB_set_srch_bbox(map, &position, cFinderReach, 0);
        mpl::Filter_t roads(mpl::Filter_t::Inclusive);
        for (std::uint16_t type : cFinderRoads) roads.insert(type);
        // Without this filter the nearest line could be of a type that is not in the list of
        // roads.
        map->srch.line_types = roads;
        MDB_uline_type line;
        line.points.reserve(cFinderPoints);
        status = MDB_get_nrst_lines(map, &position, &line, cFinderPoints, &nearest, 1);
    }
    if (status != MDB_DONE) return status;
    if (nearest.label != cNone) return MDB_NONE;  // A line of its own name: no street of a road link.
    if ((status = StreetLabels(map, nearest.link, out)) != 0) return status;
    // Both a street and a postcode are needed to go on; a finder lacking either has no answer,
    // which is MDB_NONE and not a failure.
    if (out->count == 0 || postcode == 0) return MDB_NONE;
    status = MDB_get_lbl_id(map, &postcode, MDB_LBL_POSTCODE, text, MDB_MDR_TA_TEXT_SIZE, cMapCodePage);
    if (status != MDB_DONE) return status;
    MDB_mdr_pcode_sws_type search{};
    search.text = found;
    search.text_size = MDB_MDR_TA_TEXT_SIZE;
    search.flags = MDB_MDR_TA_MATCHING;
    // The field is one byte wide. Without the cap a text of 260 elements would be stored as 4.
    search.typed_length = static_cast<std::uint8_t>(std::min<std::uint32_t>(mdb_mdr_ta_elements(wa, text), 255));
    status = MDB_mdr_splfnd_nrst_pcode(wa, text, &search);
    if (status != MDB_DONE && status != MDB_NONE) return status;
    if (status == MDB_NONE || search.run_length == 0) return MDB_FAILED;  // No postcode of the index has the text.
    out->pcode = static_cast<std::int32_t>(search.current);
    return MDB_DONE;
}

// Reads the finder's record, loads the map it names and places it there. The map is released again
// before returning, so a caller that needs it must load it anew.
int ReadFinder(MDB_mdr_work_area_type* wa, std::uint32_t n, char* text, char* found, Finder_t* out) {
    int status = MDB_mdr_get_pcode_fndr(wa, &out->record, n);
    if (status != MDB_DONE) return status;
    // The same region number means a country or a state depending on this flag of the table, so
    // the kind has to be settled before the region is used as a filter.
    bool const countries = mdb::MdrTable(wa, MDB_MDR_PCODE_FNDR_PLACES).flags & cPlacesInCountries;
    out->region = {out->record.region, countries ? cCountry : cState};
    status = MDB_mdr_load_usr_data(wa, out->record.map_rnum, 1);
    if (status == MDB_DONE) status = PlaceFinder(wa, text, found, out);
    MDB_mdr_rel_usr_data(wa, out->record.map_rnum);
    return status;
}

// The match list of the street named `full` (with its body) exactly, among the streets of the region.
int ExactMatches(MDB_mdr_work_area_type* wa, MDB_csc_type const* region, char const* full, char const* body,
                 std::vector<MDB_mdr_strt_mtch_type>* entries) {
    entries->clear();
    // Streets of a region whose locality section is empty are the index's streets, as in a match list.
    bool const local = region != nullptr && mdb::MdrLocalityCount(wa, region->kind) != 0;
    std::uint8_t const kind = local ? region->kind : std::uint8_t{MDB_LLOC_STREETS};
    std::uint32_t bodyFirst = 0, bodyCount = 0, exactFirst = cNone, exactCount = 0;
    int status = mdb_mdr_find_street_matches(wa, cNone, kind, local ? region->id : cNone, &bodyFirst, &bodyCount,
                                             &exactFirst, &exactCount, false, body, full);
    // A street that is not in the index is no error: the list stays empty with MDB_DONE, and the
    // caller goes on to its next label.
    if (status != MDB_DONE || exactCount == 0) return status;
    std::uint32_t size = 0, count = 0;
    // The first call only gives the size to allow for; the list is read by the second call once
    // the vector is that large. Both take the match's position plus one.
    status = MDB_mdr_get_max_street_mtch_cnt(wa, exactFirst + 1, 0, region, true, &size);
    if (status != MDB_DONE) return status;
    entries->resize(size);
    status =
        MDB_mdr_get_street_mtch_list(wa, exactFirst + 1, entries->data(), &count, size, nullptr, 0, true, region, true);
    // Cuts off the unused entries, which would otherwise be searched as streets. The smaller of
    // the two numbers keeps the vector from growing past what was read.
    entries->resize(std::min<std::size_t>(count, size));
    return status;
}

}  // namespace

// Finds the streets at a postcode finder and searches `text` on each of them by MDB_mdr_adr_srch,
// limited to the finder's region and postcode. `street` takes the addresses of one street label at
// a time, which are then merged by key into `results`.
int MDB_mdr_pcode_fndr_adr_srch(MDB_mdr_work_area_type* wa, char const* text, std::uint32_t finder,
                                MDB_mdr_ainfo_type* results, std::uint16_t capacity, MDB_mdr_ainfo_type* street,
                                std::uint16_t streetCapacity, MDB_uline_type* line, std::uint16_t lineCapacity,
                                MDB_ainfo_type* oneMap, std::uint16_t oneMapCapacity) {
    Clear(results, capacity);
    Clear(street, streetCapacity);
    try {
        // `full` and `found` first serve ReadFinder as buffers for the postcode texts; after that
        // `full` is reused for street names.
        char full[MDB_MDR_TA_TEXT_SIZE] = {}, body[MDB_MDR_TA_TEXT_SIZE] = {}, found[MDB_MDR_TA_TEXT_SIZE] = {};
        Finder_t f;
        int status = ReadFinder(wa, finder, full, found, &f);
        if (status != MDB_DONE) return status;
        MDB_csc_type const* region = f.region.id != 0 ? &f.region : nullptr;  // Region 0: the finder has none.
        std::uint32_t const map = f.record.map_rnum;
        // ReadFinder has released the map, but the street labels can only be read while it is
        // loaded.
        status = MDB_mdr_load_usr_data(wa, map, 1);
        if (status == MDB_DONE)
            MDB_set_srch_prg_cb(wa->current_map.get(), wa->values.progress, wa->values.progress_context);
        std::vector<MDB_mdr_strt_mtch_type> entries;
        for (std::size_t j = 0; j < f.count && status == MDB_DONE; ++j) {
            // Each address search loads other maps in the index's map slot.
            if (j > 0) status = MDB_mdr_load_usr_data(wa, map, 1);
            std::uint32_t label = f.labels[j];
            if (status == MDB_DONE)
                status = MDB_get_lbl_id(wa->current_map.get(), &label, MDB_LBL_OFFSET, full, sizeof full, cFullName);
            // The label is passed by address, so the second call starts from a fresh copy and does
            // not depend on what the first one left there.
            label = f.labels[j];
            if (status == MDB_DONE)
                status = MDB_get_lbl_id(wa->current_map.get(), &label, MDB_LBL_OFFSET, body, sizeof body, cBodyName);
            if (status == MDB_DONE) status = ExactMatches(wa, region, full, body, &entries);
            // After a failure this leads to the loop's own test, which ends it. With an empty list
            // only this label is left out, without a progress call.
            if (status != MDB_DONE || entries.empty()) continue;
            // This call clears `street` at its start, so the merge below sees the addresses of
            // this label alone.
            status =
                MDB_mdr_adr_srch(wa, entries.data(), static_cast<std::uint32_t>(entries.size()), text, region, f.pcode,
                                 street, streetCapacity, line, lineCapacity, oneMap, oneMapCapacity, 1, nullptr, 0);
            if (status != MDB_DONE) break;
            MergeByKey(
                results, capacity, street, streetCapacity, [](MDB_mdr_ainfo_type const& e) { return e.map_rnum == 0; },
                [](MDB_mdr_ainfo_type const& e) { return e.ainfo.key; },
                [](MDB_mdr_ainfo_type& slot, MDB_mdr_ainfo_type const& e) {
                    // Here `first` is carried over too, which the merge of a single map's list
                    // does not set.
                    slot.first = e.first;
                    slot.map_rnum = e.map_rnum;
                    slot.ainfo = e.ainfo;
                });
            // A stop sets 4, which ends the loop at its test and is returned after the map is
            // released. What has been merged until then stays in `results`.
            if (!Report(wa, static_cast<std::uint32_t>(j + 1), static_cast<std::uint32_t>(f.count))) status = 4;
        }
        MDB_mdr_rel_usr_data(wa, map);
        return status;
    } catch (std::bad_alloc const&) {
        MDB_mdr_rel_usr_data(wa, 0);
        return MDB_NO_ROOM;
    }
}
