// City type-ahead over the LBL city records.
#include "labels/MDB_CitySearch.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "MPB_Memory.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Places.h"

namespace {

using mdb::cNone;
// Finds the city nearest to typed text, then steps through the cities around it, optionally within
// one state or country. MDB_splfnd_nrst_city runs binary searches over city records ordered by
// name and then by region, and walks on from the hit when a record is refused. The caller's search
// state carries the filter, the name buffer and the current record from one call to the next. The
// nearest search must therefore come first, because the next, previous and by-number calls rely on
// the filter it leaves behind.
constexpr std::uint16_t cOneState = 0xFFFF;
constexpr std::uint16_t cRegionIndex = 0x3FFF;
constexpr std::uint32_t cNamedByDetails = 0x2000;  // Of the point-details flags word.
constexpr std::uint8_t cCityNamingPoints = 0x02;   // Of the LBL flag byte.
constexpr std::uint32_t cTyped = 151;
// The search flags hold the mode in bits 0 and 1, this bit, and the wrap choice in bits 3 to 5.
// Flags 0x0D mean mode 1, last of the run, with wrapping.
constexpr std::uint32_t cLastOfRun = 0x4;
// Of these three bits, 0x08 alone wraps round the ends, and all clear lets the nearest search turn
// back once. Other values do neither.
constexpr std::uint32_t cWrapBits = 0x38;
constexpr std::uint32_t cWrap = 0x08;

std::uint32_t CityCount(MDB_work_area_tag_type const* wa) {
    return wa->lbl.values.tables[MDB_LBL_CITIES].count;
}

int ReadCity(MDB_work_area_tag_type* wa, std::uint32_t number, mdb_csc_rec_type& city) {
    city = {};
    city.number = number;
    city.kind = MDB_CSC_CITY;
    return mdb_csc_get_rec(wa, &city);
}

bool FilterSet(MDB_city_sws_type const* s) {
    return s->country != cNone || s->state != cNone;
}

// The order of a city's region against the filter: 0 inside it, 1 when the filter sorts before it, 2 after.
int RegionOrder(MDB_city_sws_type const* s, std::uint16_t region) {
    // The results double as binary search verdicts, since CityCompare returns them unchanged.
    // Without a filter each region counts as a match.
    if (!FilterSet(s)) return 0;
    std::uint32_t const index = region & cRegionIndex;
    auto const order = [](std::uint32_t value, std::uint32_t filter) {
        return value < filter ? 2 : value == filter ? 0 : 1;
    };
    if (!(region & MDB_REGION_COUNTRY) && index != 0) {
        // The state range has three forms: cOneState for a single state, 0 when the country has no
        // states, otherwise the length of a run starting at s->state. With state 10 and range 3,
        // index 9 gives 2, indexes 10 to 12 give 0 and index 13 gives 1.
        if (s->state_range == cOneState) return order(index, s->state);
        if (s->state_range != 0)
            return index < s->state ? 2 : index >= std::uint64_t{s->state} + s->state_range ? 1 : 0;
        // No state belongs to the country here, so this never answers 0; it just steers the
        // search.
        return index == s->state ? 2 : index > s->state ? 1 : 2;
    }
    std::uint32_t const c = index != 0 ? index : cNone;
    // A single state cannot match a city filed directly under a country, so only a direction is
    // given.
    if (s->state_range == cOneState) return c < s->country ? 2 : 1;
    return order(c, s->country);
}

// Tests one record outright, without the ordering that RegionOrder needs. A city with neither a
// state nor a country fails any filter, and so does one filed under a country when a single state
// is wanted.
bool Accepted(MDB_city_sws_type const* s, mdb_csc_rec_type const& city) {
    if (FilterSet(s)) {
        std::uint32_t const index = city.region & cRegionIndex;
        bool inside = false;
        if (!(city.region & MDB_REGION_COUNTRY) && index != 0) {
            inside = s->state_range == cOneState
                         ? index == s->state
                         : s->state_range != 0 && index >= s->state && index < std::uint64_t{s->state} + s->state_range;
        } else if (city.region & MDB_REGION_COUNTRY) {
            inside = s->state_range != cOneState && index == s->country;
        }
        if (!inside) return false;
    }
    if (s->point_cities && city.naming_point == cNone) return false;
    return city.language <= 1;
}

// Reads the city's name into the state's buffer: its point's label (or, with `details`, the name of the point's
// details when the map names cities so), or its own label.
int LoadName(MDB_work_area_tag_type* wa, MDB_city_sws_type* s, mdb_csc_rec_type const& city, bool details) {
    if (city.naming_point == cNone) {
        // Clears the point a previous city may have left in the caller's structure.
        if (s->point != nullptr) s->point->values.point_id = cNone;
        return mdb_get_lbl_offset(wa, city.label, s->text, s->size, MDB_LBL_OPT_KEEP_CODE_PAGE, nullptr);
    }
    MDB_upnt_type local;
    // With the caller's structure in use, the caller also learns which point names the city.
    MDB_upnt_type* const point = s->point != nullptr ? s->point : &local;
    point->values.point_id = city.naming_point;
    if (details && (wa->lbl.values.point_details.flags & cNamedByDetails)) {
        if (int const status = MDB_get_pnt(wa, point)) return status;
        if (point->values.details != cNone) {
            MDB_upinfo_type info;
            if (int const status = MDB_get_pinfo(wa, &info, point)) return status;
            // Without a name in the details, control falls through to the point's own label.
            if (info.name != cNone)
                return mdb_get_lbl_offset(wa, info.name, s->text, s->size, MDB_LBL_OPT_KEEP_CODE_PAGE, nullptr);
        }
    }
    // Resets what MDB_get_pnt may have filled in, so the label lookup starts from the point number
    // alone.
    point->values.label = point->values.details = cNone;
    return mdb_get_lbl_txt(wa, point, MDB_LBL_POINT, s->text, s->size, MDB_LBL_OPT_KEEP_CODE_PAGE);
}

struct Compare_t {
    MDB_work_area_tag_type* wa;
    char const* typed;  // None: the region order alone.
    std::uint32_t n;
    MDB_city_sws_type* search;
    // The binary search returns only a count, so a failed read is reported here. Check it when
    // nothing was found.
    int status;
    mdb_csc_rec_type city;  // The base record read last.
};

// Search indexes count from 0 and records from 1, hence the + 1. Each probe overwrites the
// search's current record and name buffer, so after a search these hold the last probe, which need
// not be the hit.
int CityCompare(void* context, std::uint32_t index) {
    auto* c = static_cast<Compare_t*>(context);
    c->search->current = index + 1;
    c->status = ReadCity(c->wa, index + 1, c->city);
    if (c->status == MDB_DONE) c->status = mdb_csc_get_base_or_last_rec(c->wa, &c->city, 1);
    if (c->status == MDB_DONE) c->status = LoadName(c->wa, c->search, c->city, true);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    if (c->typed != nullptr) {
        std::int8_t const order = mdb_chr_strncmp_lvls(&c->wa->srt, c->typed, c->search->text, c->n, 0);
        if (order < 0) return MDB_BSCF_BEFORE;
        if (order > 0) return MDB_BSCF_AFTER;
    }
    // The region decides only between equal names, which matches the order of the records.
    return RegionOrder(c->search, c->city.region);
}

struct StateCompare_t {
    MDB_work_area_tag_type* wa;
    std::uint32_t country;
};

// Finds the run of states of one country, which relies on the state records being ordered by
// country.
int StateCompare(void* context, std::uint32_t index) {
    auto* c = static_cast<StateCompare_t*>(context);
    mdb_csc_rec_type state;
    state.number = index + 1;
    state.kind = MDB_CSC_STATE;
    if (mdb_csc_get_base_or_last_rec(c->wa, &state, 1) != MDB_DONE) return MDB_BSCF_FAIL;
    return c->country < state.country ? MDB_BSCF_BEFORE : c->country > state.country ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

// Steps from the current record to the next (or previous) city the search accepts, within records lo to hi.
int Walk(MDB_work_area_tag_type* wa, MDB_city_sws_type* s, bool forward, bool wrap, std::uint32_t lo,
         std::uint32_t hi) {
    std::uint32_t const start = s->current;
    // Signed and 64 bits wide, so stepping below record 0 or past the highest number does not
    // wrap.
    std::int64_t p = std::int64_t{start} + (forward ? 1 : -1);
    mdb_csc_rec_type city;
    bool accepted = false;
    // The step limit ends a wrapping walk even if the start lies outside lo to hi and is never met
    // again.
    for (std::uint32_t steps = 0; steps < CityCount(wa) && !accepted; ++steps) {
        if (p < lo || p > hi) {
            if (!wrap) return MDB_NONE;
            p = p < lo ? hi : lo;
        }
        if (p == start) return MDB_NONE;
        // The current record moves with each try, but the position changes only when a city is
        // accepted and its name has loaded.
        s->current = static_cast<std::uint32_t>(p);
        if (int const status = ReadCity(wa, s->current, city)) return status;
        accepted = Accepted(s, city);
        p += forward ? 1 : -1;
    }
    if (!accepted) return MDB_NONE;
    if (int const status = LoadName(wa, s, city, false)) return status;
    s->position = s->current;
    return MDB_DONE;
}

// Loads city index `index` for the nearest search: 0 accepted, 3 refused, else a failed read.
int Probe(MDB_work_area_tag_type* wa, MDB_city_sws_type* s, std::uint32_t index) {
    // With no typed text the comparison skips the name, so only the region and the naming point
    // decide.
    Compare_t plain{wa, nullptr, 0, s, 0, {}};
    int const order = CityCompare(&plain, index);
    if (plain.status != MDB_DONE) return plain.status;
    if (order != MDB_BSCF_MATCH || (s->point_cities && plain.city.naming_point == cNone)) return MDB_NONE;
    return MDB_DONE;
}

// For the range 10 to 19, index 20 becomes 19, or 10 when wrapping.
std::int64_t Clamp(std::int64_t index, std::uint32_t lo, std::uint32_t hi, bool wrap) {
    if (index < lo) return wrap ? hi : lo;
    if (index > hi) return wrap ? lo : hi;
    return index;
}

struct Free_t {
    void operator()(char* block) const { std::free(block); }
};

}  // namespace

int MDB_splfnd_nrst_city(MDB_work_area_tag_type* wa, char const* typed, std::uint8_t pointCities, std::uint32_t country,
                         std::uint32_t state, MDB_city_sws_type* search, std::uint32_t* count) {
    if (wa == nullptr || typed == nullptr || search == nullptr || search->text == nullptr || search->size == 0)
        return MDB_FAILED;
    std::uint32_t const mode = search->flags & 3;
    bool const lastOfRun = search->flags & cLastOfRun;
    bool const wrap = (search->flags & cWrapBits) == cWrap;
    search->position = search->total = 0;
    search->point_cities = pointCities;
    void* block = nullptr;
    MDB_mem_alloc(cTyped, &block);
    if (block == nullptr) return MDB_NO_ROOM;
    // Owns the buffer, so every return below releases it.
    std::unique_ptr<char, Free_t> const copy(static_cast<char*>(block));
    char* const text = copy.get();
    std::memset(text, 0, cTyped);
    std::strncpy(text, typed, cTyped - 1);
    std::uint32_t const measured = mdb_chr_strbytes(&wa->srt, text, cTyped);
    std::uint32_t const cities = CityCount(wa);
    if ((pointCities && !(wa->lbl.values.flag_byte & cCityNamingPoints)) || cities == 0) return MDB_NONE;
    search->total = cities;
    // The filter must be off during the first stage, or the region would narrow a run meant to be
    // chosen by name alone.
    search->country = search->state = cNone;
    search->state_range = 0;
    // First stage: the run of cities that share all but the last of the typed elements.
    std::uint32_t lo = 0, hi = cities - 1, first = 0, found = 0;
    if (search->typed > 1 && mode != 0) {
        // With four typed elements this compares three, or all four in mode 3. Mode 0 skips the
        // stage and searches all cities.
        Compare_t stage{wa, text, mode == 3 ? search->typed : search->typed - 1u, search, 0, {}};
        found = mdb_binary_search(CityCompare, &stage, 0, cities - 1, &first);
        if (stage.status != MDB_DONE && found == 0) return stage.status == MDB_NONE ? MDB_NONE : stage.status;
        if (found == 0) return MDB_NONE;
        lo = first;
        hi = first + found - 1;
    }
    // The region filter.
    search->country = country;
    search->state = state;
    if (country != cNone || state != cNone) {
        // City records carry either a state or a country, so a country filter also needs the run
        // of its states. If records 5 to 8 are its states, the search gives index 4 and a run of
        // 4, stored as state 5 and range 4.
        if (state == cNone) {
            StateCompare_t states{wa, country};
            std::uint32_t const stateCount = wa->lbl.values.tables[MDB_LBL_STATES].count;
            std::uint32_t firstState = 0;
            std::uint32_t const run =
                stateCount == 0 ? 0 : mdb_binary_search(StateCompare, &states, 0, stateCount - 1, &firstState);
            // Capped one below cOneState, which would otherwise be read as a single state.
            search->state_range = static_cast<std::uint16_t>(std::min<std::uint32_t>(run, cOneState - 1));
            search->state = firstState + 1;
        } else {
            search->state_range = cOneState;
            mdb_csc_rec_type record;
            record.number = state;
            record.kind = MDB_CSC_STATE;
            if (int const status = mdb_csc_get_rec(wa, &record)) return status;
            // The state's own country replaces the one passed in.
            search->country = record.country;
        }
    }
    std::uint32_t const n = search->typed;
    // A trailing 0x01 counts in the first stage but is removed before the final one.
    if (measured > 0 && static_cast<std::uint8_t>(text[measured - 1]) == 0x01) text[measured - 1] = 0;
    // Final stage, with the region order.
    Compare_t final{wa, text, n, search, 0, {}};
    found = mdb_binary_search(CityCompare, &final, lo, hi, &first);
    if (final.status != MDB_DONE && found == 0) return final.status;
    // The search may answer with an insertion point just past hi, so it is brought back into
    // range. With a run of 3 at index 10, mode 1 aims at 13, mode 2 at 9 and the other modes at
    // 10.
    std::int64_t at = Clamp(first, lo, hi, wrap);
    if (mode == 1) at = Clamp(at + found, lo, hi, wrap);
    if (mode == 2) at = Clamp(at - 1, lo, hi, wrap);
    search->position = static_cast<std::uint32_t>(at);
    int status = Probe(wa, search, search->position);
    bool turned = false;
    if (status == MDB_NONE) {
        // The failed walk moves the current record, so the state is restored before looking in the
        // other direction from the same place.
        MDB_city_sws_type const saved = *search;
        status = Walk(wa, search, mode != 2, wrap, lo + 1, hi + 1);
        if (status == MDB_NONE && (search->flags & cWrapBits) == 0) {
            *search = saved;
            status = Walk(wa, search, mode == 2, false, lo + 1, hi + 1);
            turned = true;
        }
    }
    if (status != MDB_DONE) return status;
    // Mode 2 arrives at the end of the preceding run and the others at the start of theirs. When
    // the caller wants the opposite end, the run is searched again by the name just found.
    if (!turned && ((mode == 2 && !lastOfRun) || (mode != 2 && lastOfRun))) {
        std::memset(text, 0, cTyped);
        std::strncpy(text, search->text, cTyped - 1);
        Compare_t run{wa, text, n, search, 0, {}};
        found = mdb_binary_search(CityCompare, &run, lo, hi, &first);
        if (run.status != MDB_DONE && found == 0) return run.status;
        if (found != 0) {
            search->position = mode == 2 ? first : first + found - 1;
            status = Probe(wa, search, search->position);
            // If the record at that end is refused, the walk goes back into the run: forward in
            // mode 2, backward otherwise.
            if (status == MDB_NONE) status = Walk(wa, search, mode == 2, false, lo + 1, hi + 1);
            if (status != MDB_DONE) return status;
        }
    }
    // Until here the position was an index from 0; now it becomes the record number.
    search->position = search->current;
    if (count != nullptr) *count = found;
    return MDB_DONE;
}

// Steps over all cities, not just the run the nearest search settled on, and stops at the last
// one. The typed text plays no part; the region filter and the naming point rule still apply.
int MDB_splfnd_nxt_city(MDB_work_area_tag_type* wa, MDB_city_sws_type* search, std::uint8_t) {
    if (wa == nullptr || search == nullptr) return MDB_FAILED;
    return Walk(wa, search, true, false, 1, CityCount(wa));
}

int MDB_splfnd_prev_city(MDB_work_area_tag_type* wa, MDB_city_sws_type* search, std::uint8_t) {
    if (wa == nullptr || search == nullptr) return MDB_FAILED;
    return Walk(wa, search, false, false, 1, CityCount(wa));
}

// The current record changes even if the city is then refused, so a following step starts from
// this number.
int mdb_get_city_with_idx(MDB_work_area_tag_type* wa, MDB_city_sws_type* search, std::uint8_t, std::uint32_t number) {
    if (wa == nullptr || search == nullptr) return MDB_FAILED;
    search->current = number;
    mdb_csc_rec_type city;
    if (int const status = ReadCity(wa, number, city)) return status;
    if (!Accepted(search, city)) return MDB_NONE;
    if (int const status = LoadName(wa, search, city, false)) return status;
    search->position = number;
    return MDB_DONE;
}
