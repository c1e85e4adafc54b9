// The street type-ahead.
#include "index/MDB_MdrStreetTypeAhead.h"

#include <algorithm>
#include <cstring>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrAccel.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrStreetMatch.h"

namespace {

using mdb::cNone;
constexpr std::uint32_t cFullName = MDB_LBL_OPT_KEEP_CODE_PAGE | MDB_LBL_OPT_WHOLE_NAME;
constexpr std::uint32_t cBodyName = MDB_LBL_OPT_KEEP_CODE_PAGE | MDB_LBL_OPT_WHOLE_NAME | MDB_LBL_OPT_BODY_ONLY;
constexpr std::uint32_t cMaxDelimiterSearches = 1024;

using mdb::cMdrLocalitySections;

std::uint32_t SectionCount(MDB_mdr_work_area_type const* wa, std::uint8_t kind) {
    return mdb::MdrLocalityCount(wa, kind);
}

bool HasLocality(MDB_mdr_street_sws_type const* s) {
    return s->locality != 0 && s->locality != cNone;
}

bool InMaps(MDB_mdr_street_sws_type const* s, std::uint32_t map) {
    if (s->map_count == 0) return true;
    if (s->map_filter == nullptr) return false;
    return std::find(s->map_filter, s->map_filter + s->map_count, map) != s->map_filter + s->map_count;
}

struct StreetContext_t {
    MDB_mdr_work_area_type* wa;
    char const* key;
    std::uint32_t length;
    MDB_mdr_street_sws_type* state;
    int status;
    MDB_mdr_ustreet_type street;
    std::uint8_t kind;
    std::uint32_t searches;  // Of the delimiter-tolerant search.
};

int ReadRecord(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type const* s, std::uint32_t n,
               MDB_mdr_ustreet_type* street) {
    return mdb_mdr_get_lloc_rec(wa, street, n, s->kind, s->use_block != 0, &s->block);
}

int street_body_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<StreetContext_t*>(context);
    MDB_mdr_street_sws_type* s = c->state;
    s->current = i + 1;
    c->status = ReadRecord(c->wa, s, i + 1, &c->street);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    s->map_rnum = c->street.map_rnum;
    s->lbl_id = c->street.lbl;
    c->status = MDB_mdr_get_lbl(c->wa, &c->street, MDB_MDR_LBL_BODY, s->text, s->text_size, cBodyName);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->key, s->text, c->length);
}

// The accelerator's or the street locality index's narrowing; true when the accelerator's answer is final.
bool Narrow(StreetContext_t* c, std::int64_t* lo, std::int64_t* hi, std::int64_t* first, std::uint32_t* count) {
    MDB_mdr_work_area_type* wa = c->wa;
    MDB_mdr_street_sws_type* s = c->state;
    std::uint8_t const t = mdb_mdr_get_lloc_acc_tbl_num(wa, c->kind);
    *first = *lo;
    *count = 0;
    if (c->length == 0) return false;
    if (t != 0) {
        std::uint32_t const total = SectionCount(wa, c->kind);
        MDB_mdr_splfnd_tbl_type table{};
        c->status = mdb_mdr_get_splfnd_tbl(wa, t, total, &table);
        std::uint32_t f = 0, found = 0;
        bool const regional = HasLocality(s) && (s->locality_kind == 9 || s->locality_kind == 10);
        if (c->status == MDB_DONE) {
            c->status = regional
                            ? mdb_mdr_csc_accel_srch(wa, &table, &f, &found, nullptr, c->key, c->length, s->locality,
                                                     static_cast<std::uint8_t>(s->locality_kind), false)
                            : mdb_mdr_accel_srch(wa, &table, &f, &found, nullptr, c->key, c->length, false);
        }
        if (c->status == MDB_DONE && (f == 0 || f > total)) c->status = 1;
        if (c->status != MDB_DONE) return true;
        if (found == 0) return false;  // Past the last entry the entry is not where the text stands.
        *lo = std::int64_t{f} - 1;
        *hi = std::min<std::int64_t>(*lo + found - 1, std::int64_t{total} - 1);
        if (mdb_mdr_splfnd_prefix_len(table.flags) < c->length) return false;
        *first = *lo;
        *count = static_cast<std::uint32_t>(*hi - *lo + 1);
        return true;
    }
    std::uint32_t const records = mdb::MdrTable(wa, MDB_MDR_STREET_INDEX).count;
    if (c->kind != MDB_LLOC_STREETS || records == 0) return false;
    char prefix[MDB_MDR_TA_TEXT_SIZE];
    mdb_mdr_lloc_ndx_len_ctx_type index{wa, c->key, c->length, prefix, 0};
    std::uint32_t at = 0;
    std::uint32_t found = mdb_binary_search(lloc_ndx_len_bscf, &index, 0, records - 1, &at);
    if (index.status != MDB_DONE) {
        c->status = index.status;
        return true;
    }
    at = std::min(at, records);
    if (at != 0) {
        --at;
        ++found;
    }
    std::uint32_t a = 0, next = 0, ignored = 0;
    c->status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, at, &a, &next);
    if (c->status == MDB_DONE && found > 1)
        c->status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, at + found - 1, &ignored, &next);
    if (c->status == MDB_DONE && (a == 0 || next < a)) c->status = 1;
    if (c->status != MDB_DONE) return true;
    *lo = std::int64_t{a} - 1;
    *hi = std::min<std::int64_t>(std::int64_t{next} - 1, std::int64_t{SectionCount(wa, c->kind)} - 1);
    return false;
}

std::uint32_t street_srch(StreetContext_t* c, std::int64_t lo, std::int64_t hi, std::int64_t* first) {
    std::uint32_t count = 0;
    ++c->searches;
    if (Narrow(c, &lo, &hi, first, &count)) return count;
    *first = lo;
    if (hi < lo || lo < 0) return 0;
    std::uint32_t at = 0;
    count = mdb_binary_search(street_body_bscf, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    *first = at;
    return count;
}

bool IsDelimiter(char const* list, char c) {
    return c != 0 && std::strchr(list, c) != nullptr;
}

// Tries every list character at the delimiter `at` of the key copy, searching the key cut at `end`; continues from
// `end` with the range narrowed to the matches. True when the whole text matched.
bool TryDelimiters(StreetContext_t* c, char* key, std::size_t at, std::size_t end, std::size_t length, bool countLast,
                   std::int64_t lo, std::int64_t hi, std::int64_t* first, std::uint32_t* count);

// The walk of the typed text from `from`: at each delimiter and at the end, the previous delimiter is varied.
bool WalkDelimiters(StreetContext_t* c, char* key, std::size_t from, std::size_t previous, std::size_t length,
                    bool countLast, std::int64_t lo, std::int64_t hi, std::int64_t* first, std::uint32_t* count) {
    char const* list = c->state->delims;
    for (std::size_t k = from; k <= length; ++k) {
        if (k < length && !IsDelimiter(list, key[k])) continue;
        if (previous != cNone) return TryDelimiters(c, key, previous, k, length, countLast, lo, hi, first, count);
        previous = k;
    }
    return false;
}

bool TryDelimiters(StreetContext_t* c, char* key, std::size_t at, std::size_t end, std::size_t length, bool countLast,
                   std::int64_t lo, std::int64_t hi, std::int64_t* first, std::uint32_t* count) {
    char const original = key[at];
    for (char const* d = c->state->delims; *d != 0; ++d) {
        if (c->searches >= cMaxDelimiterSearches || c->status != MDB_DONE) break;
        key[at] = *d;
        char cut[152];
        std::memcpy(cut, key, end);
        cut[end] = 0;
        StreetContext_t probe = *c;
        probe.key = cut;
        probe.length = mdb_mdr_ta_elements(c->wa, cut) + (countLast && end == length ? 1 : 0);
        std::int64_t found = 0;
        std::uint32_t const matches = street_srch(&probe, lo, hi, &found);
        c->searches = probe.searches;
        c->status = probe.status;
        if (matches == 0) continue;
        if (end == length) {
            *first = found;
            *count = matches;
            return true;
        }
        if (WalkDelimiters(c, key, end + 1, end, length, countLast, found, found + matches - 1, first, count)) {
            return true;
        }
    }
    key[at] = original;
    return false;
}

std::uint32_t street_srch_ignore_delims(StreetContext_t* c, std::size_t position, std::int64_t lo, std::int64_t hi,
                                        bool countLast, std::int64_t* first) {
    char const* list = c->state->delims;
    if (list == nullptr || *list == 0) return street_srch(c, lo, hi, first);
    char key[152] = {};
    std::strncpy(key, c->key, sizeof key - 1);
    MDB_mdr_street_sws_type copy = *c->state;
    copy.flags = (copy.flags & ~3u) | MDB_MDR_TA_MATCHING;
    char text[MDB_MDR_TA_TEXT_SIZE];
    copy.text = text;
    copy.text_size = sizeof text;
    StreetContext_t probe = *c;
    probe.state = &copy;
    probe.searches = 0;
    std::uint32_t count = 0;
    std::size_t const length = std::strlen(key);
    bool const done = WalkDelimiters(&probe, key, position, cNone, length, countLast, lo, hi, first, &count);
    if (probe.status != MDB_DONE) {
        c->status = probe.status;
        return 0;
    }
    if (done) return count;
    return street_srch(c, lo, hi, first);
}

int Load(StreetContext_t* c, std::int64_t index) {
    c->status = 0;
    int const answer = street_body_bscf(c, static_cast<std::uint32_t>(index));
    return answer == MDB_BSCF_FAIL && c->status == MDB_DONE ? MDB_FAILED : c->status;
}

// The run of records of the current street's name, counted where the nearest search or a walk to the next or the
// previous street arrives: run first and exact count.
int CountRun(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* s, std::int64_t lo, std::int64_t hi,
             bool moveCurrent) {
    std::uint32_t first = 0, count = 0;
    if (mdb::MdrTable(wa, cMdrLocalitySections[s->kind]).flags & 0x2) {
        int const status = mdb_mdr_find_exact_strt_mtch_msb(wa, s->current, s->kind, &first, &count);
        if (status != MDB_DONE) return status;
        s->exact_count = count;
        s->run_first = first;
        if (moveCurrent) s->current = first + 1;
        return MDB_DONE;
    }
    if (s->use_block) {
        s->exact_count = 1;
        s->run_first = s->current - 1;
        return MDB_DONE;
    }
    MDB_mdr_ustreet_type street{};
    int status = ReadRecord(wa, s, s->current, &street);
    if (status != MDB_DONE) return status;
    mdb_mdr_street_ctx_type c{
        wa,      s->text, s->lbl_id, street.prefix_len, s->current - 1, cNone, mdb_mdr_ta_elements(wa, s->text) + 1, 0,
        s->kind, false,   {}};
    if (hi < lo) return MDB_FAILED;
    std::uint32_t at = 0;
    count = mdb_binary_search(mdb_mdr_exact_street_name_bscf, &c, static_cast<std::uint32_t>(lo),
                              static_cast<std::uint32_t>(hi), &at);
    if (c.status != MDB_DONE) return c.status;
    if (count == 0) {
        s->exact_count = 1;
        s->run_first = s->current - 1;
        return MDB_DONE;
    }
    s->exact_count = count;
    s->run_first = at;
    s->current = at + 1;
    return MDB_DONE;
}

int get_nxt_prev_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* s, bool forward, bool wrap,
                        std::int64_t lo, std::int64_t hi) {
    bool const matching = (s->flags & 3) == MDB_MDR_TA_MATCHING;
    char start[MDB_MDR_TA_TEXT_SIZE] = {};
    MDB_mdr_ustreet_type street{};
    int status = 0;
    if (matching) {
        status = ReadRecord(wa, s, s->current, &street);
        if (status == MDB_DONE) status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_BODY, start, sizeof start, cBodyName);
        if (status != MDB_DONE) return status;
    }
    // From the run's far end in the direction of travel.
    std::int64_t const run = std::max<std::uint32_t>(s->exact_count, 1);
    std::int64_t const c = forward ? std::int64_t{s->run_first} + run - 1 : std::int64_t{s->run_first};
    std::int64_t p = c;
    bool found = false;
    for (std::int64_t steps = 0; steps <= hi - lo + 1 && !found; ++steps) {
        p += forward ? 1 : -1;
        if (p < lo || p > hi) {
            if (!wrap) return MDB_NONE;
            p = p < lo ? hi : lo;
        }
        if (p == c) return MDB_NONE;
        status = ReadRecord(wa, s, static_cast<std::uint32_t>(p + 1), &street);
        if (status == MDB_DONE)
            status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_BODY, s->text, s->text_size, cBodyName);
        if (status != MDB_DONE) return status;
        found = HasLocality(s) || InMaps(s, street.map_rnum);
    }
    if (!found) return MDB_NONE;
    if (matching && s->typed_length > 0 && mdb_mdr_ta_compare(wa, start, s->text, s->typed_length) != MDB_BSCF_MATCH) {
        return MDB_NONE;
    }
    s->current = static_cast<std::uint32_t>(p + 1);
    s->map_rnum = street.map_rnum;
    s->lbl_id = street.lbl;
    status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_STREET, s->text, s->text_size, cFullName);
    if (status != MDB_DONE) return status;
    std::uint32_t const current = s->current;
    status = CountRun(wa, s, lo, hi, s->kind == MDB_LLOC_STREETS);
    if (status != MDB_DONE) return status;
    if (s->kind != MDB_LLOC_STREETS && (mdb::MdrTable(wa, cMdrLocalitySections[s->kind]).flags & 0x2))
        s->current = current;
    if (s->lbl_id == cNone) s->lbl_id = street.lbl_offset;
    s->current_index = s->current - 1;
    return MDB_DONE;
}

// The range a step walks: the state's, or the whole streets section without a locality.
void StepRange(MDB_mdr_work_area_type const* wa, MDB_mdr_street_sws_type const* s, std::int64_t* lo, std::int64_t* hi) {
    if (s->kind == MDB_LLOC_STREETS) {
        *lo = 0;
        *hi = std::int64_t{SectionCount(wa, MDB_LLOC_STREETS)} - 1;
        return;
    }
    *lo = s->range_first;
    *hi = s->range_last;
}

// The kind that the locality number and its label kind name: 0; 1 when they name none that the index has.
int KindOf(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* s, bool reading, std::uint8_t* kind) {
    *kind = MDB_LLOC_STREETS;
    if (!HasLocality(s)) return MDB_DONE;
    switch (s->locality_kind) {
        case 1: {
            bool const blocks = (mdb::MdrTable(wa, MDB_MDR_CITY_LLOCS).flags & 0x60000) == 0x60000;
            if (reading && blocks) {
                s->use_block = 1;
                int const status = mdb_mdr_get_city_lloc_blk_info(wa, s->locality, &s->block);
                if (status != MDB_DONE) return status;
            }
            bool const records = (mdb::MdrTable(wa, MDB_MDR_CITIES).flags & 0x100) && SectionCount(wa, 1) != 0;
            if (!reading && !s->use_block && !records) return MDB_FAILED;
            *kind = MDB_LLOC_CITIES;
            return MDB_DONE;
        }
        case 9:
        case 10: {
            bool const states = s->locality_kind == 9;
            std::uint8_t const k = states ? MDB_LLOC_STATES : MDB_LLOC_COUNTRIES;
            bool const usable =
                (mdb::MdrTable(wa, states ? MDB_MDR_SPELLED_STATES : MDB_MDR_SPELLED_CNTRIES).flags & 0x2) &&
                SectionCount(wa, k) != 0;
            if (usable) *kind = k;
            if (!usable && !reading) return MDB_FAILED;
            if (!usable) s->locality = cNone;
            return MDB_DONE;
        }
        default: return MDB_FAILED;
    }
}

// The run of equal bodies around index i: its first and last indexes.
int BodyRun(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type const* s, std::int64_t i, std::int64_t lo,
            std::int64_t hi, std::int64_t* first, std::int64_t* last) {
    MDB_mdr_street_sws_type probe = *s;
    char text[MDB_MDR_TA_TEXT_SIZE], key[MDB_MDR_TA_TEXT_SIZE];
    probe.text = text;
    probe.text_size = sizeof text;
    MDB_mdr_ustreet_type street{};
    int status = ReadRecord(wa, s, static_cast<std::uint32_t>(i + 1), &street);
    if (status == MDB_DONE) status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_BODY, key, sizeof key, cBodyName);
    if (status != MDB_DONE) return status;
    StreetContext_t c{wa, key, mdb_mdr_ta_elements(wa, key) + 1, &probe, 0, {}, s->kind, 0};
    std::uint32_t at = 0;
    std::uint32_t const count =
        mdb_binary_search(street_body_bscf, &c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    if (c.status != MDB_DONE) return c.status;
    if (count == 0) return MDB_FAILED;
    *first = at;
    *last = std::int64_t{at} + count - 1;
    return MDB_DONE;
}

int get_nxt_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* s, bool forward) {
    if (wa == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    if (s->current == cNone || s->current == 0) return MDB_FAILED;
    std::uint8_t kind = 0;
    int status = KindOf(wa, s, false, &kind);
    if (status != MDB_DONE) return status;
    std::uint32_t const flags = mdb::MdrTable(wa, cMdrLocalitySections[kind]).flags;
    std::uint32_t const w = kind == MDB_LLOC_STREETS ? (flags >> 6) & 7 : (flags >> 3) & 7;
    if (kind == MDB_LLOC_STREETS && ((flags & 0x4000) || w == 0)) return MDB_FAILED;
    std::int64_t lo = 0, hi = 0;
    StepRange(wa, s, &lo, &hi);
    if (s->use_block) lo = 0, hi = std::int64_t{s->block.entry_count} - 1;
    std::int64_t p = 0;
    MDB_mdr_ustreet_type street{};
    if (s->use_block || w == 0) {
        std::int64_t first = 0, last = 0;
        status = BodyRun(wa, s, std::int64_t{s->current} - 1, lo, hi, &first, &last);
        if (status != MDB_DONE) return status;
        if (forward) {
            p = last + 1;
            if (p > hi) return MDB_NONE;
        } else {
            if (first <= lo) return MDB_NONE;
            std::int64_t before = 0, ignored = 0;
            status = BodyRun(wa, s, first - 1, lo, hi, &before, &ignored);
            if (status != MDB_DONE) return status;
            p = before;
        }
        status = ReadRecord(wa, s, static_cast<std::uint32_t>(p + 1), &street);
        if (status != MDB_DONE) return status;
    } else {
        p = std::int64_t{s->current} - 1;
        for (bool found = false; !found;) {
            p += forward ? 1 : -1;
            if (p < lo || p > hi) return MDB_NONE;
            status = ReadRecord(wa, s, static_cast<std::uint32_t>(p + 1), &street);
            if (status != MDB_DONE) return status;
            if ((p + 1) % 16 == 0 && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
            found = street.part_flag && InMaps(s, street.map_rnum);
        }
    }
    s->current = static_cast<std::uint32_t>(p + 1);
    s->current_index = static_cast<std::uint32_t>(p);
    s->map_rnum = street.map_rnum;
    s->lbl_id = street.lbl != cNone ? street.lbl : street.lbl_offset;
    s->run_first = static_cast<std::uint32_t>(p);
    s->exact_count = 1;
    return MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_BODY, s->text, s->text_size, cBodyName);
}

int Step(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* s, bool forward) {
    if (wa == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    if (s->current == cNone || s->current == 0) return MDB_FAILED;
    std::int64_t lo = 0, hi = 0;
    StepRange(wa, s, &lo, &hi);
    return get_nxt_prev_street(wa, s, forward, false, lo, hi);
}

}  // namespace

int MDB_mdr_splfnd_nrst_street(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_street_sws_type* s,
                               std::uint32_t options) {
    if (wa == nullptr || text == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    s->current = cNone;
    s->use_block = 0;
    s->block = {};
    s->count = 0;
    std::uint32_t const mode = s->flags & 3;
    bool const wrap = s->flags & MDB_MDR_TA_WRAP;
    if (!HasLocality(s)) s->locality = cNone;
    int status = KindOf(wa, s, true, &s->kind);
    if (status != MDB_DONE) return status;
    std::int64_t lo = 0, hi = 0;
    if (s->kind == MDB_LLOC_STREETS) {
        std::uint32_t const streets = SectionCount(wa, MDB_LLOC_STREETS);
        if (streets == 0) return MDB_NONE;
        s->count = streets;
        hi = std::int64_t{streets} - 1;
    } else if (s->use_block) {
        if (s->block.entry_count == 0) return MDB_NONE;
        hi = std::int64_t{s->block.entry_count} - 1;
    } else {
        std::int32_t first = 0, last = 0;
        status = mdb_mdr_get_csc_lloc_range(wa, s->locality, s->kind, &first, &last);
        if (status != MDB_DONE) return status;
        lo = first;
        hi = last;
    }
    char work[MDB_MDR_TA_TEXT_SIZE];
    std::uint32_t const bytes = mdb_mdr_ta_copy(work, text);
    bool const delimiters = options & MDB_MDR_STREET_DELIMITERS;
    bool const countLast = s->typed_length > bytes;
    StreetContext_t c{wa, work, 0, s, 0, {}, s->kind, 0};
    auto const search = [&](std::int64_t from, std::int64_t to, std::int64_t* first) {
        return delimiters ? street_srch_ignore_delims(&c, 0, from, to, countLast, first)
                          : street_srch(&c, from, to, first);
    };
    std::uint32_t const n = s->typed_length;
    if (!(n == 0 || mode == MDB_MDR_TA_NEAREST || (n == 1 && mode != MDB_MDR_TA_MATCHING))) {
        c.length = mode == MDB_MDR_TA_MATCHING ? n : n - 1;
        std::int64_t first = 0;
        std::uint32_t const count = search(lo, hi, &first);
        if (c.status != MDB_DONE) return c.status;
        if (count == 0) return MDB_NONE;
        lo = first;
        hi = first + count - 1;
    }
    mdb_mdr_ta_cut(work);
    c.length = n;
    std::int64_t p = 0;
    std::uint32_t const count = search(lo, hi, &p);
    if (c.status != MDB_DONE) return c.status;
    if (count == 0 && mode != MDB_MDR_TA_NEAREST) return MDB_NONE;
    p = mdb_mdr_ta_clamp(p, lo, hi, wrap);
    if (!mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    if (mode == MDB_MDR_TA_AFTER) p += count;
    if (mode == MDB_MDR_TA_BEFORE) p -= 1;
    p = mdb_mdr_ta_clamp(p, lo, hi, wrap);
    s->current_index = static_cast<std::uint32_t>(p);
    status = Load(&c, p);
    if (status != MDB_DONE) return status;
    bool stepped = false, reversed = false;
    if (!HasLocality(s) && !InMaps(s, c.street.map_rnum)) {
        stepped = true;
        s->exact_count = 1;
        s->run_first = static_cast<std::uint32_t>(p);
        bool const forward = mode != MDB_MDR_TA_BEFORE;
        status = get_nxt_prev_street(wa, s, forward, wrap, lo, hi);
        if (status == MDB_NONE && !wrap) {
            reversed = true;
            s->exact_count = 1;
            s->run_first = s->current - 1;
            status = get_nxt_prev_street(wa, s, !forward, wrap, lo, hi);
        }
        if (status != MDB_DONE) return status;
        status = ReadRecord(wa, s, s->current, &c.street);
        if (status != MDB_DONE) return status;
    }
    status = MDB_mdr_get_lbl(wa, &c.street, MDB_MDR_LBL_BODY, s->text, s->text_size, cFullName);
    if (status != MDB_DONE) return status;
    if (!stepped) {
        status = CountRun(wa, s, lo, hi, true);
        if (status != MDB_DONE) return status;
        s->current_index = s->current - 1;
    }
    if (!reversed) {
        bool const runEnd = s->flags & MDB_MDR_TA_LAST_OF_RUN;
        if (runEnd && mode != MDB_MDR_TA_BEFORE) {
            s->current = s->run_first + s->exact_count;
        } else if (mode == MDB_MDR_TA_BEFORE && !runEnd) {
            s->current = s->run_first + 1;
        }
        s->current_index = s->current - 1;
    }
    status = Load(&c, s->current_index);
    if (status != MDB_DONE) return status;
    if (s->lbl_id == cNone) s->lbl_id = c.street.lbl_offset;
    status = MDB_mdr_get_lbl(wa, &c.street, MDB_MDR_LBL_BODY, s->text, s->text_size,
                             (options & MDB_MDR_STREET_SHIELD_SPACE) ? cBodyName : cFullName);
    s->range_first = s->range_first2 = static_cast<std::uint32_t>(lo);
    s->range_last = s->range_last2 = static_cast<std::uint32_t>(hi);
    return status;
}

int MDB_mdr_splfnd_nxt_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state) {
    return Step(wa, state, true);
}

int MDB_mdr_splfnd_prev_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state) {
    return Step(wa, state, false);
}

int MDB_mdr_splfnd_nxt_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state) {
    return get_nxt_prev_body(wa, state, true);
}

int MDB_mdr_splfnd_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* state) {
    return get_nxt_prev_body(wa, state, false);
}
