// Shared lookups of a search index.
#include "MDB_MdrAccel.h"

#include <algorithm>

#include "MDB_Search.h"
#include "impl/MDB_MdrRecord.h"

namespace {

// The map record number and map-local id of record n of a kind.
int MapOf(MDB_mdr_work_area_type* wa, std::uint8_t kind, std::uint32_t n, std::uint32_t* map, std::uint32_t* id,
          MDB_mdr_ucity_type* city) {
    // Only kind 1 fills *city; the other kinds use a local record. The outputs are assigned even
    // when the read fails, so callers must test the status before using them.
    switch (kind) {
        case 1: {
            int const status = MDB_mdr_get_city(wa, city, n);
            *map = city->map_rnum, *id = city->city_ndx;
            return status;
        }
        case 3: {
            MDB_mdr_upcode_type postcode{};
            int const status = MDB_mdr_get_pcode(wa, &postcode, n);
            *map = postcode.map_rnum, *id = postcode.pcode_id;
            return status;
        }
        case 9: {
            MDB_mdr_ustate_alpha_type state{};
            int const status = MDB_mdr_get_state_alpha(wa, &state, n);
            *map = state.map_rnum, *id = state.state_id;
            return status;
        }
        case 10: {
            MDB_mdr_ucntry_alpha_type country{};
            int const status = MDB_mdr_get_cntry_alpha(wa, &country, n);
            *map = country.map_rnum, *id = country.cntry_id;
            return status;
        }
        default: return 1;
    }
}

// Carries the search key in and the result out. The status lets the caller tell a failed read from
// a map that is simply absent, since the search returns 0 for both.
struct MapSearch_t {
    MDB_mdr_work_area_type* wa;
    std::uint8_t kind;
    std::uint32_t map;
    std::uint32_t id;
    MDB_mdr_ucity_type city;
    int status;
};

// Search positions count from 0 and records from 1, hence index + 1. The records searched must be
// in ascending order of map number.
int MapCompare(void* context, std::uint32_t index) {
    auto* search = static_cast<MapSearch_t*>(context);
    std::uint32_t map = 0, id = 0;
    search->status = MapOf(search->wa, search->kind, index + 1, &map, &id, &search->city);
    if (search->status != 0) return MDB_BSCF_FAIL;
    if (search->map != map) return search->map < map ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    search->id = id;
    return MDB_BSCF_MATCH;
}

// The countries by name of one spelled country's own run.
int OwnRun(MDB_mdr_work_area_type* wa, std::uint32_t s, MDB_mdr_ucntry_alpha_spl_type const& spelled,
           std::uint32_t* first, std::uint32_t* count) {
    std::uint32_t const total = mdb::MdrTable(wa, MDB_MDR_CNTRIES_BY_NAME).count;
    // A run ends where the next spelled country's begins, or just past the table for the last one.
    // With first records 12 and 15 the run is 12 to 14, a count of 3.
    std::uint32_t end = total + 1;
    if (s < mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).count) {
        MDB_mdr_ucntry_alpha_spl_type next{};
        int const status = MDB_mdr_get_cntry_alpha_spl(wa, &next, s + 1);
        if (status != 0) return status;
        end = next.first_cntry_alpha;
    }
    *first = spelled.first_cntry_alpha;
    // Record numbers start at 1, so 0 is refused. An empty run, where end equals *first, is
    // accepted here and left to the caller to judge.
    if (*first == 0 || end < *first || end > total + 1) return 1;
    *count = end - *first;
    return 0;
}

// Stops at the first failed read, with the records already added still in the list.
int Append(MDB_mdr_work_area_type* wa, std::uint32_t first, std::uint32_t count,
           std::vector<MDB_mdr_ucntry_alpha_type>* countries) {
    for (std::uint32_t k = 0; k < count; ++k) {
        MDB_mdr_ucntry_alpha_type country{};
        int const status = MDB_mdr_get_cntry_alpha(wa, &country, first + k);
        if (status != 0) return status;
        countries->push_back(country);
    }
    return 0;
}

// Works like MapSearch_t, with the status separating a failed read from a zone that has no
// records.
struct ZoneSearch_t {
    MDB_mdr_work_area_type* wa;
    std::uint32_t zone;
    int status;
};

// Needs the zone records in ascending order of zone number. Several may share one zone, and they
// then lie side by side.
int ZoneCompare(void* context, std::uint32_t index) {
    auto* search = static_cast<ZoneSearch_t*>(context);
    MDB_mdr_cntry_zone_type zone{};
    search->status = MDB_mdr_get_cntry_zone(search->wa, index + 1, &zone);
    if (search->status != 0) return MDB_BSCF_FAIL;
    return search->zone == zone.zone ? MDB_BSCF_MATCH : search->zone < zone.zone ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

}  // namespace

// Gives the run of states by name that belong to one spelled state, as a first record number and a
// count. If this one starts at 7 and the next at 9, the count is 2. An empty run is an error here.
int mdb_mdr_get_state_spell_range(MDB_mdr_work_area_type* wa, std::uint32_t s, std::uint32_t* first,
                                  std::uint32_t* count) {
    *first = *count = 0;
    MDB_mdr_ustate_alpha_spl_type spelled{};
    int status = MDB_mdr_get_state_alpha_spl(wa, &spelled, s);
    if (status != 0) return status;
    *first = spelled.first_state_alpha;
    // Widened to 64 bits so that adding 1 to the table's count cannot wrap.
    std::uint64_t end = std::uint64_t{mdb::MdrTable(wa, MDB_MDR_STATES_BY_NAME).count} + 1;
    if (s < mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).count) {
        MDB_mdr_ustate_alpha_spl_type next{};
        status = MDB_mdr_get_state_alpha_spl(wa, &next, s + 1);
        if (status != 0) return status;
        end = next.first_state_alpha;
    }
    if (end <= *first) return 1;
    *count = static_cast<std::uint32_t>(end - *first);
    return 0;
}

// Looks for a map among the records first to first + count - 1, which must be ordered by map
// number within that range. A status of 0 does not mean a hit: *id remains 0xFFFFFFFF when the
// range is empty or the map has no record in it.
int mdb_mdr_get_zmap_id_for_map(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t first, std::uint32_t count,
                                std::uint32_t* id, std::uint8_t kind, std::uint8_t* indexFlag, std::uint32_t* rnum,
                                std::uint32_t* run) {
    *id = 0xFFFFFFFF;
    if (indexFlag) *indexFlag = 0;
    if (rnum) *rnum = 0;
    if (run) *run = 0;
    if (kind != 1 && kind != 3 && kind != 9 && kind != 10) return 1;
    if (first == 0 || count == 0) return 0;
    std::uint64_t const last = std::uint64_t{first} + count - 1;
    // Checked in 64 bits, because a wrapped end would make the search bounds meaningless.
    if (last > 0xFFFFFFFFu) return 1;
    MapSearch_t search{wa, kind, map, 0, {}, 0};
    std::uint32_t at = 0;
    // The bounds are moved down by one, as the search counts from 0. Without a match, the status
    // is 0 unless a read failed.
    if (mdb_binary_search(MapCompare, &search, first - 1, static_cast<std::uint32_t>(last - 1), &at) == 0) {
        return search.status;
    }
    std::uint32_t const found = at + 1;
    // Kinds other than cities are answered with the one matching record, so the run is 1.
    if (kind != 1) {
        *id = search.id;
        if (rnum) *rnum = found;
        if (run) *run = 1;
        return 0;
    }
    // The whole run of the map's cities, within the range.
    if (indexFlag) *indexFlag = search.city.index_flag;
    // The hit may be anywhere in the run, so it is widened both ways. With range 10 to 20, cities
    // of this map at 13 to 16 and a hit at 15, low becomes 13, high 16 and the run 4; *id is the
    // id from record 13.
    std::uint32_t low = found, high = found, lowId = search.city.city_ndx;
    MDB_mdr_ucity_type city{};
    std::uint32_t cityMap = 0, cityId = 0;
    // Testing the bound first keeps the reads inside the caller's range, even if the map's run
    // goes on beyond it.
    while (low > first) {
        int const status = MapOf(wa, 1, low - 1, &cityMap, &cityId, &city);
        if (status != 0) return status;
        if (cityMap != map) break;
        --low;
        lowId = cityId;
    }
    while (high < last) {
        int const status = MapOf(wa, 1, high + 1, &cityMap, &cityId, &city);
        if (status != 0) return status;
        if (cityMap != map) break;
        ++high;
    }
    *id = lowId;
    if (rnum) *rnum = low;
    if (run) *run = high - low + 1;
    return 0;
}

// Compares the map number alone, so entries of one map count as equal. The sort and the later
// range lookup must share this order.
bool cntry_alpha_qsort_compare(MDB_mdr_ucntry_alpha_type const& a, MDB_mdr_ucntry_alpha_type const& b) {
    return a.map_rnum < b.map_rnum;
}

// Collects the countries by name for one spelled entry, which is either a country with its own run
// or a zone made up of several spelled countries.
int mdb_mdr_get_cntry_alpha_range(MDB_mdr_work_area_type* wa, std::uint32_t s,
                                  std::vector<MDB_mdr_ucntry_alpha_type>* countries) {
    countries->clear();
    MDB_mdr_ucntry_alpha_spl_type spelled{};
    int status = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, s);
    if (status != 0) return status;
    std::uint32_t const total = mdb::MdrTable(wa, MDB_MDR_CNTRIES_BY_NAME).count;
    // Only an entry with a zero first location and a nonzero second one is treated as a zone. The
    // others return their own run in index order, without the sort at the end.
    if (spelled.first_cntry_lloc != 0 || spelled.second_first_cntry_lloc == 0) {
        std::uint32_t first = 0, count = 0;
        status = OwnRun(wa, s, spelled, &first, &count);
        if (status != 0) return status;
        if (count == 0 || count > total) return 1;
        return Append(wa, first, count, countries);
    }
    std::uint32_t const zones = wa->mdr.values.wide_tables[MDB_MDR_CNTRY_ZONES].count;
    // Also keeps zones - 1 below from wrapping.
    if (zones == 0) return 3;
    ZoneSearch_t search{wa, s, 0};
    std::uint32_t at = 0;
    // The result is used as the number of matching records and at as the position of the first.
    // With at 4 and 3 members, records 5, 6 and 7 are read.
    std::uint32_t const members = mdb_binary_search(ZoneCompare, &search, 0, zones - 1, &at);
    if (members == 0) return search.status != 0 ? search.status : 3;
    std::uint64_t sum = 0;
    // Once a step fails, the status stops the remaining steps and the loop. A member with an empty
    // run adds nothing and is not an error.
    for (std::uint32_t k = 0; k < members && status == 0; ++k) {
        MDB_mdr_cntry_zone_type zone{};
        MDB_mdr_ucntry_alpha_spl_type member{};
        std::uint32_t first = 0, count = 0;
        status = MDB_mdr_get_cntry_zone(wa, at + 1 + k, &zone);
        if (status == 0) status = MDB_mdr_get_cntry_alpha_spl(wa, &member, zone.spelled_cntry);
        if (status == 0) status = OwnRun(wa, zone.spelled_cntry, member, &first, &count);
        sum += count;
        // Checked before appending, so repeated or overlapping members cannot make the list longer
        // than the whole table.
        if (status == 0 && sum > total) status = 1;
        if (status == 0) status = Append(wa, first, count, countries);
    }
    if (status == 0 && countries->empty()) status = 3;
    if (status != 0) {
        // A failure part of the way through a zone must not leave some of its countries behind.
        countries->clear();
        return status;
    }
    // The members' runs were joined one after another, so the list has to be put in map order. A
    // stable sort keeps the joined order among entries of the same map.
    std::stable_sort(countries->begin(), countries->end(), cntry_alpha_qsort_compare);
    return 0;
}

// The array must already be sorted by map number, as the binary lookup depends on it. The results
// are array positions from 0, with *last included: for maps 2, 5, 5, 9 and map 5 they are 1 and 2.
int mdb_mdr_get_zmap_cntry_ids_for_maps(MDB_mdr_work_area_type* /*wa*/, std::uint32_t map,
                                        MDB_mdr_ucntry_alpha_type const* countries, std::uint32_t count,
                                        std::uint32_t* first, std::uint32_t* last) {
    *first = *last = 0;
    auto const range =
        std::equal_range(countries, countries + count, MDB_mdr_ucntry_alpha_type{map, 0, 0}, cntry_alpha_qsort_compare);
    // Both results are 0 here, which is also what a single hit at position 0 gives, so only the
    // status tells them apart.
    if (range.first == range.second) return 3;
    *first = static_cast<std::uint32_t>(range.first - countries);
    *last = static_cast<std::uint32_t>(range.second - countries) - 1;
    return 0;
}
