// The postcode and postcode-finder type-ahead.
#include "index/MDB_MdrPostcodeTypeAhead.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "MPB_TextHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrLabels.h"

namespace {

using mdb::cNone;

// Finds the postcode or postcode finder nearest to typed text by binary search, and steps from
// there to the next or previous entry. The nearest calls narrow an index range, let
// mdb_mdr_ta_final_stage pick an index through a search callback, and load that record into the
// caller's state. The comparison callbacks do the reading, so a search overwrites the state's
// current number and text at each probe and the chosen record must be loaded afterwards. Steps
// continue from the current number left in the state, so a nearest call comes first. Record
// numbers count from 1, search indexes from 0.
enum : std::uint8_t { cCountryList = 14, cStateList = 15, cFinderSection = 16 };

// ---- Postcodes.

struct PcodeContext_t {
    MDB_mdr_work_area_type* wa;
    char const* typed;
    // Characters to compare; 0 where pc_bscf is called just for its reading, as in
    // get_nxt_prev_pcode.
    std::uint32_t n;
    // Number of the record last read through this context, cNone before the first read. Load
    // relies on it to skip a second read, so it must follow the state's current number.
    std::uint32_t loaded;
    // Outcome of the last read. A search returns only a count, so callers look here first to tell
    // a failed read from no match.
    int status;
    MDB_mdr_pcode_sws_type* state;
};

// Both the comparison for mdb_binary_search and the plain loader of a record. The state is its
// output: number, postcode and text all change with every call.
int pc_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<PcodeContext_t*>(context);
    MDB_mdr_pcode_sws_type* s = c->state;
    // Set before the read, so after a failure the number names the record that could not be read.
    // Index 4 is record 5.
    c->loaded = s->current = i + 1;
    MDB_mdr_upcode_type postcode{};
    c->status = MDB_mdr_get_pcode(c->wa, &postcode, i + 1);
    if (c->status == MDB_DONE) {
        c->status =
            MDB_mdr_get_lbl(c->wa, &postcode, MDB_MDR_LBL_POSTCODE, s->text, s->text_size, MDB_LBL_OPT_KEEP_CODE_PAGE);
    }
    s->postcode = postcode;
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->typed, s->text, c->n);
}

// Counts the matching records between lo and hi, both inclusive, and gives the first one's index.
// An empty range returns 0 before the casts, since hi can be -1 and would turn into a huge
// unsigned index; the status is then left as it was.
std::uint32_t Search(PcodeContext_t* c, std::int64_t lo, std::int64_t hi, std::int64_t* first) {
    *first = lo;
    if (hi < lo) return 0;
    std::uint32_t at = 0;
    std::uint32_t const count =
        mdb_binary_search(pc_bscf, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    *first = at;
    return count;
}

// Makes the record at this index the current one. The last probe of a search is often a different
// record, so this follows a search whenever the state must show the result.
int Load(PcodeContext_t* c, std::int64_t index) {
    if (c->loaded == index + 1) return MDB_DONE;
    c->status = 0;
    int const answer = pc_bscf(c, static_cast<std::uint32_t>(index));
    // The callback can also fail in the comparison, after a good read; that case must not be
    // reported as done.
    return answer == MDB_BSCF_FAIL && c->status == MDB_DONE ? MDB_FAILED : c->status;
}

// A count of 0 means no filter, so every map passes. A count without a list lets nothing pass.
bool InMaps(MDB_mdr_pcode_sws_type const* s, std::uint32_t map) {
    if (s->map_count == 0) return true;
    if (s->map_filter == nullptr) return false;
    return std::find(s->map_filter, s->map_filter + s->map_count, map) != s->map_filter + s->map_count;
}

bool Wraps(std::uint32_t flags) {
    // The three bits 0x38 are read as one value, and just the value 0x8 wraps: 0x18 has that bit
    // too but does not.
    return (flags & 0x38) == 0x8;
}

// The run of records with the current text: its length, its first record loaded.
int LoadRun(PcodeContext_t* c, char (&work)[MDB_MDR_TA_TEXT_SIZE], std::int64_t lo, std::int64_t hi) {
    MDB_mdr_pcode_sws_type* s = c->state;
    mdb_mdr_ta_copy(work, s->text);
    // A copy with its own text and length leaves the caller's search settings alone, yet it still
    // writes to the same state.
    PcodeContext_t whole = *c;
    whole.typed = work;
    // One more than the characters in the text. Comparing just its length would also count longer
    // texts that begin the same way.
    whole.n = mdb_chr_strlen(&c->wa->srt, work, nullptr) + 1;
    std::int64_t first = 0;
    std::uint32_t const count = Search(&whole, lo, hi, &first);
    // The probes moved the shared state, so the caller's context must learn which record it now
    // holds; otherwise Load could skip a read that is needed.
    c->loaded = whole.loaded;
    if (whole.status != MDB_DONE) return whole.status;
    if (count == 0) return MDB_FAILED;
    s->run_length = count;
    return Load(c, first);
}

// Walks from the current record to the next one in a wanted map, then settles on the start of that
// record's run. The state moves with each record examined, also when the result is MDB_NONE, so a
// caller that needs the old position keeps a copy.
int get_nxt_prev_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s, bool forward, bool wrap, std::int64_t lo,
                       std::int64_t hi) {
    bool const matching = (s->flags & 3) == MDB_MDR_TA_MATCHING;
    int status = 0;
    char old[MDB_MDR_TA_TEXT_SIZE] = {};
    if (matching) {
        // Matching compares the new text with the old one, so the old text is taken afresh from
        // the stored postcode and does not depend on what the caller's buffer holds now.
        status =
            MDB_mdr_get_lbl(wa, &s->postcode, MDB_MDR_LBL_POSTCODE, s->text, s->text_size, MDB_LBL_OPT_KEEP_CODE_PAGE);
        if (status != MDB_DONE) return status;
    }
    mdb_mdr_ta_copy(old, s->text);
    // With current 5 and a run of 3, start is 4 and the forward walk begins at index 7, record 8;
    // backward it begins at index 3, record 4. A run length of 0 counts as 1, or the walk would
    // begin on start and end at once.
    std::int64_t const start = std::int64_t{s->current} - 1;
    // The first index examined lies past the run forward and before the current record backward.
    std::int64_t p = forward ? start + std::max<std::uint32_t>(s->run_length, 1) : start - 1;
    char work[MDB_MDR_TA_TEXT_SIZE] = {};
    PcodeContext_t c{wa, work, 0, cNone, 0, s};
    bool accepted = false;
    // The step limit ends the walk even if wrapping never meets start, which happens when the
    // current record lies outside lo to hi.
    for (std::int64_t steps = 0; steps <= hi - lo + 1 && !accepted; ++steps) {
        if (steps != 0) p += forward ? 1 : -1;
        if (p < lo || p > hi) {
            if (!wrap) return MDB_NONE;
            p = p < lo ? hi : lo;
        }
        // Back at the starting record after wrapping: no other record was accepted.
        if (p == start) return MDB_NONE;
        c.status = 0;
        if (pc_bscf(&c, static_cast<std::uint32_t>(p)) == MDB_BSCF_FAIL)
            return c.status != MDB_DONE ? c.status : MDB_FAILED;
        // Progress is reported at every sixteenth index, which is also where the user can cancel a
        // long walk through filtered records.
        if (p % 16 == 0 && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
        accepted = InMaps(s, s->postcode.map_rnum);
    }
    if (!accepted) return MDB_NONE;
    // In matching mode the new record must still begin with the same typed_length characters;
    // otherwise the matches have run out.
    if (matching && mdb_mdr_ta_compare(wa, old, s->text, s->typed_length) != MDB_BSCF_MATCH) return MDB_NONE;
    // A backward walk arrives at the last record of a run, and this moves it to the first. It also
    // sets the run length that the next forward step skips.
    return LoadRun(&c, work, lo, hi);
}

// ---- Postcode finders.

struct FinderContext_t {
    MDB_mdr_work_area_type* wa;
    char const* typed;
    std::uint32_t n;
    MDB_mdr_pcode_fndr_sws_type* state;
    int status;
    // Tells what a search index means: a finder record itself, or a place in a country's or
    // state's list that leads to a finder number.
    std::uint8_t list;
};

// Loads finder n, counted from 1, and its label. The number is stored first, so it changes even if
// the read fails.
int ReadFinder(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, std::uint32_t n) {
    s->current = n;
    int status = MDB_mdr_get_pcode_fndr(wa, &s->finder, n);
    if (status == MDB_DONE) {
        status =
            MDB_mdr_get_lbl(wa, &s->finder, MDB_MDR_LBL_PCODE_FNDR, s->text, s->text_size, MDB_LBL_OPT_KEEP_CODE_PAGE);
    }
    return status;
}

int RegionFinder(MDB_mdr_work_area_type* wa, std::uint8_t list, std::uint32_t position, std::uint32_t* n) {
    return list == cCountryList ? MDB_mdr_get_cntry_pcode_fndr_id(wa, position, n)
                                : MDB_mdr_get_state_pcode_fndr_id(wa, position, n);
}

// Keeps two numbers apart: region_current is the place in the region's list, current the finder
// record found there. Without a region the index gives the record directly and region_current is
// cNone.
int pcode_fndr_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<FinderContext_t*>(context);
    MDB_mdr_pcode_fndr_sws_type* s = c->state;
    std::uint32_t n = i + 1;
    if (c->list == cFinderSection) {
        s->region_current = cNone;
    } else {
        s->region_current = i + 1;
        c->status = RegionFinder(c->wa, c->list, i + 1, &n);
        if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    }
    c->status = ReadFinder(c->wa, s, n);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->typed, s->text, c->n);
}

std::uint32_t FinderSearch(FinderContext_t* c, std::int64_t lo, std::int64_t hi, std::int64_t* first) {
    *first = lo;
    if (hi < lo) return 0;
    std::uint32_t at = 0;
    std::uint32_t const count =
        mdb_binary_search(pcode_fndr_bscf, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    *first = at;
    return count;
}

// True only after a nearest call has set region_first; kind 9 is a state, kind 10 a country.
bool HasRegion(MDB_mdr_pcode_fndr_sws_type const* s) {
    return s->region != cNone && (s->region_kind == 9 || s->region_kind == 10) && s->region_first != cNone;
}

// Moves exactly one entry, with no runs or map filter. With a region it walks the region's list
// and ignores lo and hi.
int get_nxt_prev_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, bool forward, bool wrap,
                            std::int64_t lo, std::int64_t hi) {
    MDB_mdr_pcode_fndr_sws_type const copy = *s;
    char old[MDB_MDR_TA_TEXT_SIZE] = {};
    bool const matching = (s->flags & 3) == MDB_MDR_TA_MATCHING;
    int status = 0;
    if (matching) {
        status =
            MDB_mdr_get_lbl(wa, &s->finder, MDB_MDR_LBL_PCODE_FNDR, s->text, s->text_size, MDB_LBL_OPT_KEEP_CODE_PAGE);
        if (status != MDB_DONE) return status;
        mdb_mdr_ta_copy(old, s->text);
    }
    std::int64_t position = 0;
    if (HasRegion(s)) {
        // Places in the list count from 1 and both ends belong to the range. In a range of 11 to
        // 14, a forward step from 14 gives 15, which ends the walk or wraps to 11.
        std::int64_t p = std::int64_t{s->region_current} + (forward ? 1 : -1);
        if (p < s->region_first || p > s->region_last) {
            if (!wrap) return MDB_NONE;
            p = p < s->region_first ? s->region_last : s->region_first;
        }
        if (p == s->region_current) return MDB_NONE;
        std::uint32_t n = 0;
        status = RegionFinder(wa, s->region_kind == 10 ? cCountryList : cStateList, static_cast<std::uint32_t>(p), &n);
        if (status != MDB_DONE) return status;
        s->region_current = static_cast<std::uint32_t>(p);
        position = p;
        status = ReadFinder(wa, s, n);
    } else {
        std::int64_t const start = std::int64_t{s->current} - 1;
        // Current is one above its index, so from record 5 forward is index 5, record 6, and
        // backward is index 3, record 4.
        std::int64_t p = forward ? std::int64_t{s->current} : std::int64_t{s->current} - 2;
        if (p < lo || p > hi) {
            if (!wrap) return MDB_NONE;
            p = p < lo ? hi : lo;
        }
        if (p == start) return MDB_NONE;
        position = p;
        status = ReadFinder(wa, s, static_cast<std::uint32_t>(p + 1));
    }
    if (status != MDB_DONE) return status;
    if (position % 16 == 0 && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    if (matching && mdb_mdr_ta_compare(wa, old, s->text, s->typed_length) != MDB_BSCF_MATCH) {
        *s = copy;
        // Restoring the structure brings back the pointer but not the characters behind it, so the
        // old label is written into the buffer again.
        MDB_mdr_get_lbl(wa, &s->finder, MDB_MDR_LBL_PCODE_FNDR, s->text, s->text_size, MDB_LBL_OPT_KEEP_CODE_PAGE);
        return MDB_NONE;
    }
    s->position = s->current - 1;
    return MDB_DONE;
}

int FinderStep(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, bool forward) {
    if (wa == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0 || s->current == 0) return MDB_FAILED;
    // The bounds are the whole section, not the range narrowed by the nearest call; in matching
    // mode the text comparison is what ends the walk.
    return get_nxt_prev_pcode_fndr(wa, s, forward, false, 0,
                                   std::int64_t{mdb::MdrTable(wa, MDB_MDR_PCODE_FNDRS).count} - 1);
}

int Step(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s, bool forward) {
    // Records count from 1, so a current of 0 means there is nothing to step from.
    if (wa == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0 || s->current == 0) return 1;
    return get_nxt_prev_pcode(wa, s, forward, false, 0, std::int64_t{mdb::MdrTable(wa, MDB_MDR_POSTCODES).count} - 1);
}

// The British postcodes without their space: the class string and the length of the inward code's start.
struct Pattern_t {
    char const* classes;
    std::uint32_t split;
};
// A stands for a letter, N for a digit. The rows group the postcodes by how much of the part after
// the space is typed: one, two or all three characters.
constexpr Pattern_t cPatterns[] = {
    {"ANN", 1},   {"ANNN", 1},   {"AANN", 1},   {"AANNN", 1},   {"ANAN", 1},   {"AANAN", 1},
    {"ANNA", 2},  {"ANNNA", 2},  {"AANNA", 2},  {"AANNNA", 2},  {"ANANA", 2},  {"AANANA", 2},
    {"ANNAA", 3}, {"ANNNAA", 3}, {"AANNAA", 3}, {"AANNNAA", 3}, {"ANANAA", 3}, {"AANANAA", 3},
};

}  // namespace

// Works in stages: narrow to the typed start, choose an index, apply the map filter, then move to
// the required end of the matching records. Each stage needs the state and range left by the one
// before.
int MDB_mdr_splfnd_nrst_pcode(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_pcode_sws_type* s) {
    if (wa == nullptr || text == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    std::uint32_t const mode = s->flags & 3;
    bool const lastOfRun = s->flags & MDB_MDR_TA_LAST_OF_RUN;
    bool const wrap = Wraps(s->flags);
    s->total = s->run_length = s->position = 0;
    char work[MDB_MDR_TA_TEXT_SIZE];
    mdb_mdr_ta_copy(work, text);
    std::uint32_t const postcodes = mdb::MdrTable(wa, MDB_MDR_POSTCODES).count;
    if (postcodes == 0) return MDB_NONE;
    s->total = postcodes;
    PcodeContext_t c{wa, work, 0, cNone, 0, s};
    std::int64_t lo = 0, hi = std::int64_t{postcodes} - 1;
    if (mdb_mdr_ta_has_first_stage(s->typed_length, mode)) {
        // Matching needs all typed characters to agree. The other modes leave out the last one, so
        // that neighbours of a text that does not exist stay in range.
        c.n = mode == MDB_MDR_TA_MATCHING ? s->typed_length : s->typed_length - 1u;
        std::int64_t first = 0;
        std::uint32_t const count = Search(&c, lo, hi, &first);
        if (c.status != MDB_DONE) return c.status;
        if (count == 0) return MDB_NONE;
        lo = first;
        // Both ends are inclusive: 5 matches from index 40 give 40 to 44.
        hi = first + count - 1;
    }
    c.n = s->typed_length;
    // Holds c, lo and hi by reference, so it searches the narrowed range with the length set just
    // above.
    auto const search = [&](std::int64_t* found, int* status) {
        std::uint32_t const count = Search(&c, lo, hi, found);
        *status = c.status;
        return count;
    };
    std::int64_t index = 0;
    std::uint32_t count = 0;
    int status = mdb_mdr_ta_final_stage(wa, work, mode, {.wrap = wrap, .ask = MDB_MDR_TA_ASK_AFTER}, search, lo, hi,
                                        &index, &count);
    if (status != MDB_DONE) return status;
    s->position = static_cast<std::uint32_t>(index);
    status = Load(&c, index);
    if (status != MDB_DONE) return status;
    if (!InMaps(s, s->postcode.map_rnum)) {
        MDB_mdr_pcode_sws_type const copy = *s;
        bool const forward = mode != MDB_MDR_TA_BEFORE;
        // The walk skips run_length records, so 1 makes it look at the very next record instead of
        // passing over unseen ones.
        s->run_length = 1;
        status = get_nxt_prev_pcode(wa, s, forward, wrap, lo, hi);
        // With none of the 0x38 bits set, an empty walk in the preferred direction is followed by
        // one the other way. The first walk moved the state, so the copy puts the starting record
        // back.
        if (status == MDB_NONE && (s->flags & 0x38) == 0) {
            *s = copy;
            s->run_length = 1;
            return get_nxt_prev_pcode(wa, s, !forward, false, lo, hi);
        }
        if (status != MDB_DONE) return status;
    } else {
        status = LoadRun(&c, work, lo, hi);
        if (status != MDB_DONE) return status;
    }
    // The record moves to the edge of its group for the before mode without the last-of-run flag,
    // and for the other modes with it.
    if ((mode == MDB_MDR_TA_BEFORE) != lastOfRun) {
        mdb_mdr_ta_copy(work, s->text);
        // The group here shares the first typed_length characters, not the whole text as in
        // LoadRun.
        c.n = s->typed_length;
        // The filter walk uses a context of its own, so this one is brought back in step with the
        // state.
        c.loaded = s->current;
        std::int64_t first = 0;
        std::uint32_t const run = Search(&c, lo, hi, &first);
        if (c.status != MDB_DONE) return c.status;
        if (run == 0) return MDB_FAILED;
        // A group of 3 from index 40 gives 40 in the before mode and 42 otherwise.
        index = mode == MDB_MDR_TA_BEFORE ? first : first + run - 1;
        s->position = static_cast<std::uint32_t>(index);
        status = Load(&c, index);
        if (status != MDB_DONE) return status;
    }
    return MDB_DONE;
}

int MDB_mdr_splfnd_nxt_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* state) {
    return Step(wa, state, true);
}

int MDB_mdr_splfnd_prev_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* state) {
    return Step(wa, state, false);
}

int mdb_mdr_get_cntry_pcode_fndr_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                       std::uint32_t* last) {
    return mdb_mdr_ta_region_range(wa, region, false, true, first, last);
}

int mdb_mdr_get_state_pcode_fndr_range(MDB_mdr_work_area_type* wa, std::uint32_t region, std::uint32_t* first,
                                       std::uint32_t* last) {
    return mdb_mdr_ta_region_range(wa, region, true, true, first, last);
}

// For a state or country, success of the range lookup is the answer; for other kinds it is enough
// that the section has a record.
bool is_pcode_fnd_avail(MDB_mdr_work_area_type* wa, std::uint32_t kind, std::uint32_t region) {
    std::uint32_t first = 0, last = 0;
    if (kind == 9) return mdb_mdr_get_state_pcode_fndr_range(wa, region, &first, &last) == 0;
    if (kind == 10) return mdb_mdr_get_cntry_pcode_fndr_range(wa, region, &first, &last) == 0;
    return mdb::MdrTable(wa, MDB_MDR_PCODE_FNDRS).count != 0;
}

int MDB_mdr_splfnd_nrst_pcode_fndr(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_pcode_fndr_sws_type* s) {
    if (wa == nullptr || text == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    std::uint32_t const finders = mdb::MdrTable(wa, MDB_MDR_PCODE_FNDRS).count;
    std::int64_t lo = 0, hi = std::int64_t{finders} - 1;
    std::uint32_t const mode = s->flags & 3;
    // Cleared before any return, so later steps cannot follow a list left by an earlier call.
    s->region_current = s->region_first = s->region_last = cNone;
    char work[MDB_MDR_TA_TEXT_SIZE];
    mdb_mdr_ta_copy(work, text);
    if (finders == 0) {
        s->total = s->position = 0;
        return MDB_NONE;
    }
    s->total = finders;
    FinderContext_t c{wa, work, 0, s, 0, cFinderSection};
    if (s->region == cNone) {
        if (mdb_mdr_ta_has_first_stage(s->typed_length, mode)) {
            c.n = mode == MDB_MDR_TA_MATCHING ? s->typed_length : s->typed_length - 1u;
            std::int64_t first = 0;
            std::uint32_t const count = FinderSearch(&c, lo, hi, &first);
            if (c.status != MDB_DONE) return c.status;
            if (count == 0) return MDB_NONE;
            lo = first;
            hi = first + count - 1;
        }
    } else if (s->region_kind == 9 || s->region_kind == 10) {
        int const status = s->region_kind == 9
                               ? mdb_mdr_get_state_pcode_fndr_range(wa, s->region, &s->region_first, &s->region_last)
                               : mdb_mdr_get_cntry_pcode_fndr_range(wa, s->region, &s->region_first, &s->region_last);
        if (status != MDB_DONE) return status;
        s->region_current = s->current = s->region_first;
        // The list range counts from 1, the search from 0: places 11 to 14 become 10 to 13. There
        // is no first stage here, so the final search covers the whole list.
        lo = std::int64_t{s->region_first} - 1;
        hi = std::int64_t{s->region_last} - 1;
        c.list = s->region_kind == 9 ? cStateList : cCountryList;
    }
    c.n = s->typed_length;
    auto const search = [&](std::int64_t* found, int* status) {
        std::uint32_t const count = FinderSearch(&c, lo, hi, found);
        *status = c.status;
        return count;
    };
    std::int64_t index = 0;
    int const status = mdb_mdr_ta_final_stage(wa, work, mode, {}, search, lo, hi, &index, &s->matches);
    if (status != MDB_DONE) return status;
    s->position = static_cast<std::uint32_t>(index);
    c.status = 0;
    // Called for its reading: it turns the index into a finder through the same list as the search
    // and fills the state. The comparison result matters only if it is a failure.
    if (pcode_fndr_bscf(&c, static_cast<std::uint32_t>(index)) == MDB_BSCF_FAIL)
        return c.status != MDB_DONE ? c.status : MDB_FAILED;
    return MDB_DONE;
}

int MDB_mdr_splfnd_nxt_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* state) {
    return FinderStep(wa, state, true);
}

int MDB_mdr_splfnd_prev_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* state) {
    return FinderStep(wa, state, false);
}

// Puts the space into a British postcode typed without one. MDB_DONE alone does not mean a result:
// flag is 1 only when out holds the spaced text.
int MDB_mdr_get_poss_pcode_str(MDB_mdr_work_area_type* wa, char const* text, std::uint32_t country, std::uint8_t* flag,
                               char* out, std::uint16_t size) {
    if (wa == nullptr || text == nullptr || flag == nullptr || out == nullptr) return MDB_FAILED;
    *flag = 0;
    std::memset(out, 0, size);
    MDB_mdr_ucntry_alpha_spl_type spelled{};
    int const status = MDB_mdr_get_cntry_alpha_spl(wa, &spelled, country);
    if (status != MDB_DONE) return status;
    if (spelled.first_pcode_fndr == 0) return MDB_NONE;
    std::uint16_t const page = wa->mdr.code_page;
    std::string classes;
    std::size_t const length = strnlen(text, MDB_MDR_TA_TEXT_SIZE);
    for (std::size_t k = 0; k < length; ++k) {
        int const character = mdb_get_chr(text, static_cast<int>(k), page);
        // The loop limit is in bytes but k counts characters, so with multi-byte text the end
        // comes earlier and shows as 0.
        if (character == 0) break;
        if (UNI_isdigit_cp(character, page)) {
            classes += 'N';
        } else if (UNI_isalpha_cp(character, page)) {
            classes += 'A';
        } else {
            // A space or other sign cannot fit a pattern, so the text is left as typed and the
            // flag stays 0.
            return MDB_DONE;
        }
    }
    for (Pattern_t const& p : cPatterns) {
        if (classes != p.classes) continue;
        std::size_t const bytes = std::strlen(text);
        // Room for the text, the added space and the closing null: SW1A1AA has 7 bytes and needs
        // 9.
        if (bytes + 2 > size) return MDB_NO_ROOM;
        std::size_t const outward = bytes - p.split;
        std::memcpy(out, text, outward);
        out[outward] = ' ';
        // SW1A1AA gives AANANAA with split 3, so 4 bytes go before the space and 1AA after it. The
        // extra byte copies the closing null.
        std::memcpy(out + outward + 1, text + outward, p.split + 1);
        *flag = 1;
        return MDB_DONE;
    }
    return MDB_DONE;
}
