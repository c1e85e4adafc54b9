// The city type-ahead.
#include "index/MDB_MdrCityTypeAhead.h"

#include <algorithm>
#include <cstring>

#include "MPB_TextHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrAccel.h"
#include "index/MDB_MdrCities.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrLocalities.h"

namespace {

using mdb::cNone;

// Finds the city nearest a typed text and steps to the next or previous one, in the whole city
// table or in one region's list. MDB_mdr_splfnd_nrst_city settles a range, searches it, loads the
// hit and walks on where Accepted refuses it. The binary search calls city_bscf, which loads the
// probed city into the caller's state, so Load must follow for the index finally chosen. Finish
// leaves current and run_length on the run of namesakes, and the next and previous calls start
// from these. City numbers are 1-based, search indexes 0-based.
enum : std::uint8_t { cCitiesList = 1, cCountryList = 11, cStateList = 13 };

// Travels through mdb_binary_search to city_bscf. The callback can hand back only a comparison
// answer, so a failed read is kept in status, which must be checked after a search. n is the
// number of leading elements compared; the two search stages set it differently on the same
// context.
struct CityContext_t {
    MDB_mdr_work_area_type* wa;
    char const* typed;
    std::uint32_t n;
    MDB_mdr_city_sws_type* state;
    int status;
    std::uint8_t list;
};

std::uint32_t CityCount(MDB_mdr_work_area_type const* wa) {
    return mdb::MdrTable(wa, MDB_MDR_CITIES).count;
}

bool HasRegion(MDB_mdr_city_sws_type const* s) {
    return s->region != 0 && s->region != cNone;
}

std::uint8_t RegionList(MDB_mdr_city_sws_type const* s) {
    return s->region_kind == MDB_MDR_REGION_STATE ? cStateList : cCountryList;
}

// The label is read through the record in s->city, not through s->current, so MDB_mdr_get_city
// must have filled s->city for the wanted city first.
int ReadName(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, char* buffer, std::uint16_t size) {
    return MDB_mdr_get_lbl(wa, &s->city, MDB_MDR_LBL_CITY, buffer, size, MDB_LBL_OPT_KEEP_CODE_PAGE);
}

// Loads the city at 0-based index i of the list: current, city, primary city and the name in the state's text.
int city_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<CityContext_t*>(context);
    MDB_mdr_city_sws_type* s = c->state;
    // In the full table this is the record number. In a region's list i + 1 is a place in that
    // list, and the calls below replace city with the number found there.
    std::uint32_t city = i + 1;
    if (c->list == cCitiesList) {
        s->region_current = cNone;
    } else {
        s->region_current = i + 1;
        c->status = c->list == cCountryList ? MDB_mdr_get_cntry_city_id(c->wa, i + 1, &city)
                                            : MDB_mdr_get_state_city_id(c->wa, i + 1, &city);
        if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    }
    s->current = city;
    c->status = MDB_mdr_get_city(c->wa, &s->city, city);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    s->primary_city = s->city.primary_rnum;
    c->status = ReadName(c->wa, s, s->text, s->text_size);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->typed, s->text, c->n);
}

// The accelerator's answer for the text: false when the binary search must find it in lo … hi, which the answer
// may narrow. A text that no entry starts with gets the entry where it would stand, which past the last entry is not
// where the text stands, so such a text is left to the binary search of the given range.
bool AccelSearch(CityContext_t* c, std::int64_t* lo, std::int64_t* hi, std::int64_t* first, std::uint32_t* count) {
    MDB_mdr_work_area_type* wa = c->wa;
    // Three flag bits choose the accelerator: flags 0x60 give t = 3. With t = 0, a region list or
    // nothing to compare, lo and hi stay as they are and the binary search does the work.
    std::uint32_t const t = (mdb::MdrTable(wa, MDB_MDR_CITIES).flags >> 5) & 7;
    if (c->list != cCitiesList || t == 0 || c->n == 0) return false;
    MDB_mdr_splfnd_tbl_type table{};
    c->status = mdb_mdr_get_splfnd_tbl(wa, t, CityCount(wa), &table);
    std::uint32_t f = 0, found = 0;
    if (c->status == MDB_DONE) c->status = mdb_mdr_accel_srch(wa, &table, &f, &found, nullptr, c->typed, c->n, false);
    if (c->status == MDB_DONE && (f == 0 || f > CityCount(wa))) c->status = 1;
    *first = *lo;
    *count = 0;
    // An error is a final answer too: true with a count of 0 keeps city_srch from starting a
    // binary search, whose callback would overwrite the status.
    if (c->status != MDB_DONE) return true;
    if (found == 0) return false;
    *lo = std::int64_t{f} - 1;
    *hi = std::min<std::int64_t>(*lo + found - 1, std::int64_t{CityCount(wa)} - 1);
    // With f = 11 and found = 5 the range is now 10 … 14. If the table's prefixes are shorter than
    // n, these entries agree with the text in that prefix alone and the binary search goes on
    // among them; otherwise they are the run itself.
    if (mdb_mdr_splfnd_prefix_len(table.flags) < c->n) return false;
    *first = *lo;
    *count = static_cast<std::uint32_t>(*hi - *lo + 1);
    return true;
}

// One list search over lo … hi (0-based): the count of matches and the first match or where the text stands.
std::uint32_t city_srch(CityContext_t* c, std::int64_t lo, std::int64_t hi, std::int64_t* first) {
    std::uint32_t count = 0;
    if (AccelSearch(c, &lo, &hi, first, &count)) return count;
    *first = lo;
    // hi can be -1 here, which the unsigned casts below would turn into a huge upper bound.
    if (hi < lo) return 0;
    std::uint32_t at = 0;
    count = mdb_binary_search(city_bscf, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    *first = at;
    return count;
}

int Load(CityContext_t* c, std::int64_t index) {
    c->status = 0;
    int const answer = city_bscf(c, static_cast<std::uint32_t>(index));
    return answer == MDB_BSCF_FAIL && c->status == MDB_DONE ? MDB_FAILED : c->status;
}

bool InMaps(MDB_mdr_city_sws_type const* s, std::uint32_t map) {
    if (s->map_count == 0) return true;
    if (s->map_filter == nullptr) return false;
    return std::find(s->map_filter, s->map_filter + s->map_count, map) != s->map_filter + s->map_count;
}

bool SameText(MDB_mdr_work_area_type const* wa, char const* name, MDB_mdr_csc_fltr_slot_type const& slot) {
    return mdb_mdr_ta_same_name(wa, name, slot.text == nullptr ? "" : slot.text);
}

// The region filter of a city: whether it passes; a failed read refuses it with its status.
int in_csc_fltr(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* s, bool* passes) {
    MDB_mdr_csc_fltr_type const& f = s->region_filter;
    *passes = f.kind == 0;
    if (f.kind == 0) return MDB_DONE;
    char names[3][MDB_MDR_TA_TEXT_SIZE];
    std::uint32_t labels[3] = {};
    // Kinds 3 and 4 compare numbers and need no names: 3 wants state and country to agree, 4 the
    // country alone. Of the kinds left after this block, 5 compares state and country names and
    // the rest just the country name.
    if (f.kind == 3 || f.kind == 4) {
        int const status =
            MDB_mdr_get_city_st_cntry(wa, s->city.map_rnum, s->current, &labels[0], &labels[1], &labels[2], true);
        if (status != MDB_DONE) return status;
        *passes = labels[2] == f.word(3).number && (f.kind == 4 || labels[1] == f.word(2).number);
        return MDB_DONE;
    }
    int const status = mdb_mdr_ta_csc_names(wa, s->city.map_rnum, s->current, true, names, labels);
    if (status != MDB_DONE) return status;
    *passes = SameText(wa, names[2], f.word(4)) && (f.kind != 5 || SameText(wa, names[1], f.word(3)));
    return MDB_DONE;
}

// The wish for streets counts only if the table has one of the two kinds of street data
// city_has_streets looks at. Without this test a table with neither would have every city refused.
bool StreetsRequired(MDB_mdr_work_area_type const* wa, MDB_mdr_city_sws_type const* s) {
    return (s->flags & MDB_MDR_CITY_WITH_STREETS) && (mdb::MdrTable(wa, MDB_MDR_CITIES).flags & (0x100 | 0x800));
}

// The acceptance test of the current city.
int Accepted(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* s, bool* accepted) {
    *accepted = false;
    // A refusal is MDB_DONE with accepted still false; another status means a read failed. The map
    // test comes first because it needs just the loaded record, while the region filter may read
    // more.
    if (!InMaps(s, s->city.map_rnum)) return MDB_DONE;
    bool passes = false;
    int const status = in_csc_fltr(wa, s, &passes);
    if (status != MDB_DONE || !passes) return status;
    auto const language = static_cast<std::uint32_t>(MDB_get_language());
    bool const flagged = s->city.primary || s->city.second_flag;
    // A primary or second_flag city skips the language test unless MDB_MDR_TA_STRICT_LANGUAGE is
    // set. Where the test applies, language 0 refuses the city even if its flag_byte is 0 as well.
    if (((s->flags & MDB_MDR_TA_STRICT_LANGUAGE) || !flagged) && (s->city.flag_byte != language || language == 0)) {
        return MDB_DONE;
    }
    if (StreetsRequired(wa, s) && !city_has_streets(wa, s)) return MDB_DONE;
    // Of the values of these two bits, 1 keeps cities with index_flag, 2 keeps those without it,
    // and 0 and 3 let both through.
    std::uint32_t const indexFilter = (s->flags >> MDB_MDR_CITY_INDEX_FLAG_SHIFT) & 3;
    if (indexFilter == 2 && s->city.index_flag) return MDB_DONE;
    if (indexFilter == 1 && !s->city.index_flag) return MDB_DONE;
    *accepted = true;
    return MDB_DONE;
}

int load_cntry_state_lbls(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
    char names[3][MDB_MDR_TA_TEXT_SIZE];
    int const status = mdb_mdr_ta_csc_names(wa, s->city.map_rnum, s->current, true, names, nullptr);
    // State first, then country. If the names could not be read, length is 0 and both buffers
    // become empty, so no names of an earlier city remain. A size of 0 has to be skipped because
    // size - 1u would wrap.
    for (auto [buffer, size, name] : {std::tuple{s->state_name, s->state_name_size, names[1]},
                                      std::tuple{s->country_name, s->country_name_size, names[2]}}) {
        if (buffer == nullptr || size == 0) continue;
        std::size_t const length = status == MDB_DONE ? std::min<std::size_t>(std::strlen(name), size - 1u) : 0;
        std::memcpy(buffer, name, length);
        buffer[length] = 0;
    }
    return status;
}

// The current city's names and its namesakes: current becomes the run's first record.
int Finish(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
    std::uint32_t const city = s->current;
    int status = load_cntry_state_lbls(wa, s);
    std::uint32_t first = 0, count = 0;
    // The lookup uses the number of the accepted city, which s->city keeps describing. If city 22
    // has the namesakes 21 … 23, current becomes 21 and run_length 3.
    if (status == MDB_DONE) status = mdb_mdr_find_exact_city_matches(wa, city, &first, &count);
    if (status != MDB_DONE) return status;
    s->current = first;
    s->run_length = count;
    return MDB_DONE;
}

void CopyName(MDB_mdr_city_sws_type* s, char const* name) {
    if (s->text_size == 0) return;
    std::size_t const length = std::min<std::size_t>(std::strlen(name), s->text_size - 1u);
    std::memmove(s->text, name, length);
    s->text[length] = 0;
}

int get_nxt_prev_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, bool forward, bool wrap, std::int64_t lo,
                      std::int64_t hi) {
    bool const matching = (s->flags & 3) == MDB_MDR_TA_MATCHING;
    char old[MDB_MDR_TA_TEXT_SIZE] = {};
    int status = 0;
    if (matching) {
        status = ReadName(wa, s, old, sizeof old);
        if (status != MDB_DONE) return status;
    }
    bool const region = HasRegion(s);
    std::int64_t const step = forward ? 1 : -1;
    std::int64_t const start = region ? std::int64_t{s->region_current} : std::int64_t{s->current} - 1;
    // The region walk steps before it reads, so it starts on the current place; the table walk
    // steps after it reads, so it starts on the first candidate. Forward it jumps the run of
    // namesakes: current 21 with run_length 3 gives index 23, which is record 24. Backward it
    // takes the index just before current.
    std::int64_t p = region ? start : forward ? std::int64_t{s->current} - 1 + s->run_length : start - 1;
    std::int64_t const limit = region ? std::int64_t{s->region_last} - s->region_first + 1 : hi - lo + 1;
    bool accepted = false;
    // Every position of the range at most once, then the one where the walk began.
    for (std::int64_t steps = 0; status == MDB_DONE && !accepted; ++steps) {
        if (steps > limit) return MDB_NONE;
        std::int64_t position = 0;
        if (region) {
            p += step;
            if (p < s->region_first || p > s->region_last) {
                if (!wrap) return MDB_NONE;
                p = p < s->region_first ? s->region_last : s->region_first;
            }
            // A wrapped walk that is back at its start has found nothing. The state then still
            // names the last city visited, so a caller that wants to try again needs its own copy.
            if (p == start) return MDB_NONE;
            s->region_current = static_cast<std::uint32_t>(p);
            std::uint32_t city = 0;
            status = RegionList(s) == cStateList ? MDB_mdr_get_state_city_id(wa, s->region_current, &city)
                                                 : MDB_mdr_get_cntry_city_id(wa, s->region_current, &city);
            if (status != MDB_DONE) return status;
            s->current = city;
            position = p;
        } else {
            if (p < lo || p > hi) {
                if (!wrap) return MDB_NONE;
                p = p < lo ? hi : lo;
            }
            if (p == start) return MDB_NONE;
            s->current = static_cast<std::uint32_t>(p + 1);
            position = p;
            p += step;
        }
        status = MDB_mdr_get_city(wa, &s->city, s->current);
        if (status != MDB_DONE) return status;
        s->primary_city = s->city.primary_rnum;
        if (position % 16 == 0 && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
        status = Accepted(wa, s, &accepted);
    }
    if (status != MDB_DONE) return status;
    char name[MDB_MDR_TA_TEXT_SIZE];
    status = ReadName(wa, s, name, sizeof name);
    if (status != MDB_DONE) return status;
    // In matching mode the first accepted city decides: if its first typed_length elements differ
    // from those of the starting city, the walk ends without a look at later ones.
    if (matching && mdb_mdr_ta_compare(wa, old, name, s->typed_length) != MDB_BSCF_MATCH) return MDB_NONE;
    status = Finish(wa, s);
    if (status != MDB_DONE) return status;
    s->position = s->current - 1;
    CopyName(s, name);
    return MDB_DONE;
}

int Walk(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, bool forward) {
    if (wa == nullptr || s == nullptr || s->text == nullptr) return 1;
    if (s->current == cNone || s->current == 0) return 1;
    // Next and previous do not wrap. The table bounds given here matter without a region; a region
    // walk stays within region_first … region_last, left in the state by the nearest search.
    return get_nxt_prev_city(wa, s, forward, false, 0, std::int64_t{CityCount(wa)} - 1);
}

}  // namespace

int mdb_mdr_get_cntry_city_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                 std::uint32_t* last) {
    return mdb_mdr_ta_region_range(wa, region, false, false, first, last);
}

int mdb_mdr_get_state_city_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                 std::uint32_t* last) {
    return mdb_mdr_ta_region_range(wa, region, true, false, first, last);
}

bool city_has_streets(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* s) {
    if (wa == nullptr || s == nullptr) return false;
    // Streets are looked up on the primary city, so for another city the record behind
    // primary_rnum is read first. A failed read counts as no streets, not as an error.
    MDB_mdr_ucity_type primary = s->city;
    std::uint32_t number = s->current;
    if (!s->city.primary) {
        number = s->city.primary_rnum;
        if (MDB_mdr_get_city(wa, &primary, number) != MDB_DONE) return false;
    }
    std::uint32_t const flags = mdb::MdrTable(wa, MDB_MDR_CITIES).flags;
    if ((flags & 0x100) && primary.first_city_lloc != 0) return true;
    if (!(flags & 0x800) || !(mdb::MdrTable(wa, MDB_MDR_CITY_LLOCS).flags & 0x40000)) return false;
    MDB_mdr_city_lloc_blk_info_type block{};
    return mdb_mdr_get_city_lloc_blk_info(wa, number, &block) == MDB_DONE && block.entry_count != 0;
}

int MDB_mdr_splfnd_nrst_city(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_city_sws_type* s,
                             std::uint32_t options) {
    if (wa == nullptr || text == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    s->current = s->region_first = s->region_last = s->region_current = cNone;
    std::uint32_t const cities = CityCount(wa);
    std::int64_t lo = 0, hi = std::int64_t{cities} - 1;
    std::uint32_t const mode = s->flags & 3;
    bool const lastOfRun = s->flags & MDB_MDR_TA_LAST_OF_RUN;
    bool const wrap = s->flags & MDB_MDR_TA_WRAP;
    bool const region = HasRegion(s);
    if (region) {
        bool const states =
            s->region_kind == MDB_MDR_REGION_STATE && (mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).flags & 0x4);
        bool const countries =
            s->region_kind == MDB_MDR_REGION_COUNTRY && (mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).flags & 0x4);
        if (!states && !countries) return MDB_FAILED;
    }
    char work[MDB_MDR_TA_TEXT_SIZE];
    mdb_mdr_ta_copy(work, text);
    if (cities == 0) return MDB_NONE;
    s->total = cities;
    CityContext_t c{wa, work, 0, s, 0, cCitiesList};
    MDB_mdr_name_cache_type& cache = wa->values.city_cache;
    if (region) {
        int const status = s->region_kind == MDB_MDR_REGION_STATE
                               ? mdb_mdr_get_state_city_range(wa, s->region, &s->region_first, &s->region_last)
                               : mdb_mdr_get_cntry_city_range(wa, s->region, &s->region_first, &s->region_last);
        if (status != MDB_DONE) return status;
        s->region_current = s->region_first;
        lo = std::int64_t{s->region_first} - 1;
        hi = std::int64_t{s->region_last} - 1;
        c.list = RegionList(s);
    } else if (!mdb_mdr_ta_has_first_stage(s->typed_length, mode)) {
        // Drops the cached range, so that a later call with the cached option can't pick up one
        // that belongs to an earlier text.
        cache.valid = 0;
    } else {
        // Matching narrows by the full typed length, the other modes by one element less, which
        // keeps neighbours that differ in the last element within range. For typed_length 4 that
        // is 4 or 3.
        c.n = mode == MDB_MDR_TA_MATCHING ? s->typed_length : s->typed_length - 1u;
        auto const search = [&](std::int64_t* first, int* status) {
            std::uint32_t const count = city_srch(&c, 0, hi, first);
            *status = c.status;
            return count;
        };
        int const status =
            mdb_mdr_ta_first_stage(wa, cache, work, c.n, options & MDB_MDR_TA_OPT_CACHED, search, &lo, &hi);
        if (status != MDB_DONE) return status;
    }
    c.n = s->typed_length;
    auto const search = [&](std::int64_t* found, int* status) {
        std::uint32_t const count = city_srch(&c, lo, hi, found);
        *status = c.status;
        return count;
    };
    std::int64_t index = 0;
    int status = mdb_mdr_ta_final_stage(wa, work, mode, {.wrap = wrap}, search, lo, hi, &index, &s->run_length);
    if (status != MDB_DONE) return status;
    s->position = static_cast<std::uint32_t>(index);
    status = Load(&c, index);
    if (status != MDB_DONE) return status;
    bool accepted = false;
    status = Accepted(wa, s, &accepted);
    if (status != MDB_DONE) return status;
    bool walked = false;
    if (!accepted) {
        // A walk without a result leaves the state on the last city visited, so the attempt in the
        // other direction starts from this copy. run_length is 1 for both walks, since a longer
        // run from the final stage would make the forward walk skip untested cities.
        MDB_mdr_city_sws_type const copy = *s;
        bool const forward = mode != MDB_MDR_TA_BEFORE;
        s->run_length = 1;
        status = get_nxt_prev_city(wa, s, forward, wrap, lo, hi);
        if (status == MDB_NONE && !wrap) {
            *s = copy;
            s->run_length = 1;
            return get_nxt_prev_city(wa, s, !forward, wrap, lo, hi);
        }
        if (status != MDB_DONE) return status;
        walked = true;  // The walk has loaded the names and the namesakes.
    }
    // The run's edge is wanted in two cases: BEFORE without last-of-run takes the first entry, and
    // the other modes with last-of-run take the last. In the remaining cases the city already
    // found stands, and Finish runs unless the walk has done its work.
    if ((mode == MDB_MDR_TA_BEFORE) == lastOfRun) return walked ? MDB_DONE : Finish(wa, s);
    // The run of names that share the current name's first elements: its first entry, or its last.
    mdb_mdr_ta_copy(work, s->text);
    std::int64_t first = 0;
    // c.typed points to work, which now holds the current name, while c.n is still the typed
    // length. With first = 40 and run = 5, BEFORE takes index 40 and the other modes 44.
    std::uint32_t const run = city_srch(&c, lo, hi, &first);
    if (c.status != MDB_DONE) return c.status;
    if (run == 0) return MDB_FAILED;
    index = mode == MDB_MDR_TA_BEFORE ? first : first + run - 1;
    s->position = static_cast<std::uint32_t>(index);
    status = Load(&c, index);
    if (status == MDB_DONE) status = Accepted(wa, s, &accepted);
    if (status != MDB_DONE) return status;
    if (accepted) return Finish(wa, s);
    s->run_length = 1;
    // The edge itself was refused, so the walk goes inward: forward from the run's first entry,
    // backward from its last.
    return get_nxt_prev_city(wa, s, mode == MDB_MDR_TA_BEFORE, false, lo, hi);
}

int MDB_mdr_splfnd_nxt_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* state, std::uint8_t) {
    return Walk(wa, state, true);
}

int MDB_mdr_splfnd_prev_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* state, std::uint8_t) {
    return Walk(wa, state, false);
}
