// Walks over spelled countries and states.
#include "index/MDB_MdrRegionWalks.h"

#include "MPB_TextHooks.h"
#include "bits/MDB_Status.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrRecords.h"
#include "labels/MDB_Places.h"

namespace {

// A spelling as the walks see it, either kind.
struct Spelling_t {
    bool holder = false, defaultName = false;
    // Stays 0 for a record without the language byte, so such a spelling never passes as one in
    // the current language.
    std::uint32_t language = 0;
    // The record readers put a nonzero value here only for a spelling that is not the name holder.
    std::uint32_t holderNumber = 0;  // Of the name holder, for a spelling that is not.
    // A spelling that is not the name holder has 0 in locality, because its reader moves that
    // field into holderNumber.
    std::uint32_t locality = 0, second = 0;
};

// Fills `out` even when the read fails, so the status has to be checked before the spelling is
// used. The values are given by position and must follow the field order of Spelling_t.
int ReadCountry(MDB_mdr_work_area_type* wa, std::uint32_t n, Spelling_t* out, MDB_mdr_ucntry_alpha_spl_type* record) {
    int const status = MDB_mdr_get_cntry_alpha_spl(wa, record, n);
    *out = {record->name_holder != 0,     record->default_name != 0, record->language,
            record->sec_first_cntry_lloc, record->first_cntry_lloc,  record->second_first_cntry_lloc};
    return status;
}

// A state record has no second locality number, hence the fixed 0 at the end.
int ReadState(MDB_mdr_work_area_type* wa, std::uint32_t n, Spelling_t* out, MDB_mdr_ustate_alpha_spl_type* record) {
    int const status = MDB_mdr_get_state_alpha_spl(wa, record, n);
    *out = {record->name_holder != 0,     record->default_name != 0, record->language,
            record->sec_first_state_lloc, record->first_state_lloc,  0};
    return status;
}

// Whether the walk shows spelling n; its name holder's number goes to `holder`.
int Admitted(MDB_mdr_work_area_type* wa, bool states, std::uint32_t n, std::uint32_t flags, bool* shown,
             std::uint32_t* holder) {
    // Only the record of the kind asked for is filled. It serves again below as scratch space when
    // the name holder is read.
    Spelling_t s{};
    MDB_mdr_ucntry_alpha_spl_type country{};
    MDB_mdr_ustate_alpha_spl_type state{};
    int status = states ? ReadState(wa, n, &s, &state) : ReadCountry(wa, n, &s, &country);
    if (status != MDB_DONE) return status;
    // With language 5 in use, a spelling in language 5 is shown under either setting. A name
    // holder in language 7 is shown only while MDB_MDR_WALK_LANGUAGE_ONLY is off.
    auto const language = static_cast<std::uint32_t>(MDB_get_language());
    *shown = (!(flags & MDB_MDR_WALK_LANGUAGE_ONLY) && (s.holder || s.defaultName)) ||
             (s.language != 0 && s.language == language);
    *holder = s.holder ? n : s.holderNumber;
    std::uint32_t const sectionFlags =
        mdb::MdrTable(wa, states ? MDB_MDR_SPELLED_STATES : MDB_MDR_SPELLED_CNTRIES).flags;
    // Bit 0x2 says that the section's records carry a locality number. Without it nothing can be
    // tested, and the spelling stays shown.
    if (*shown && (flags & MDB_MDR_WALK_WITH_STREETS) && (sectionFlags & 0x2)) {
        Spelling_t h = s;
        // The street test needs the name holder's record, since this spelling's own locality
        // number is 0.
        if (!s.holder) {
            status = states ? ReadState(wa, *holder, &h, &state) : ReadCountry(wa, *holder, &h, &country);
            if (status != MDB_DONE) return status;
        }
        *shown = h.locality != 0 || (!states && h.second != 0);
    }
    return MDB_DONE;
}

// Walks from `n` by `step` (±1) to the first shown spelling.
int WalkCountries(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk, std::uint32_t n, int step,
                  int beyond) {
    // `beyond` is the answer once the number leaves 1..count. The number moves one way only, so
    // the walk ends at 0 or count + 1; the step counter is a second bound.
    std::uint32_t const count = mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).count;
    for (std::uint32_t steps = 0;; ++steps) {
        if (n == 0 || n > count || steps > count) return beyond;
        bool shown = false;
        std::uint32_t holder = 0;
        int const status = Admitted(wa, false, n, walk->flags, &shown, &holder);
        if (status != MDB_DONE) return status;
        if (shown) {
            // The position is set before the label is read, so after a failing label the next call
            // goes on from this spelling instead of meeting it again.
            walk->current = n;
            walk->result = holder;
            // Admitted hands back only the decision and the holder, so the record is read again
            // for its label.
            MDB_mdr_ucntry_alpha_spl_type record{};
            int const read = MDB_mdr_get_cntry_alpha_spl(wa, &record, n);
            if (read != 0) return read;
            return MDB_mdr_get_lbl(wa, &record, MDB_MDR_LBL_SPELLED_CNTRY, walk->text, walk->length,
                                   MDB_LBL_OPT_KEEP_CODE_PAGE);
        }
        // The sum is unsigned, so a step of -1 wraps to the number below: 5 becomes 4, and 1
        // becomes 0, which ends the walk.
        n = static_cast<std::uint32_t>(n + step);
    }
}

// Both 0 and 0xFFFFFFFF mean that the walk has no country.
bool WithCountry(MDB_mdr_state_spell_sws_type const* walk) {
    return walk->spelled_cntry != 0 && walk->spelled_cntry != 0xFFFFFFFF;
}

// A walk over a country's states list; a country of an index without such lists walks every state.
bool Listed(MDB_mdr_state_spell_sws_type const* walk) {
    // `first` is set by MDB_mdr_get_first_state alone, so that call has to come before next or
    // prev for a country's list to be followed.
    return WithCountry(walk) && walk->first != 0;
}

// Walks the states from the walk's position (with a country) or spelled state `n` by `step`.
int WalkStates(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk, std::uint32_t n, int step) {
    std::uint32_t const count = mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).count;
    bool const listed = Listed(walk);
    // Both ends belong to the range: first 10 and last 14 give 5 entries.
    std::uint32_t const limit = listed ? walk->last - walk->first + 1 : count;
    for (std::uint32_t steps = 0;; ++steps) {
        if (steps > limit) return MDB_NONE;
        if (listed) {
            // The position stays just outside the list here, so one call in the other direction
            // returns to the entry at the edge.
            if (walk->position < walk->first || walk->position > walk->last) return MDB_NONE;
            // In a listed walk `n` is replaced by the list entry on each round, so the value
            // passed in does not matter.
            int const status = MDB_mdr_get_cntry_state_id(wa, walk->position, &n);
            if (status != MDB_DONE) return status;
        }
        // A list entry of 0 or above the section's count ends the walk; it is not skipped.
        if (n == 0 || n > count) return MDB_NONE;
        bool shown = false;
        std::uint32_t holder = 0;
        int status = Admitted(wa, true, n, walk->flags, &shown, &holder);
        if (status != MDB_DONE) return status;
        if (shown) {
            // load_cntry_state_labels reads the spelling from `current`, so this must be set
            // first.
            walk->current = n;
            status = load_cntry_state_labels(wa, walk);
            walk->result = holder;
            return status;
        }
        if (listed) {
            // A listed walk moves its place in the list, not the state number, because
            // neighbouring entries need not name neighbouring states.
            walk->position = static_cast<std::uint32_t>(walk->position + step);
        } else {
            n = static_cast<std::uint32_t>(n + step);
        }
    }
}

}  // namespace

// With nothing to show the answer is 1 here, but 3 from the next and prev calls.
int MDB_mdr_get_first_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk) {
    return WalkCountries(wa, walk, 1, 1, 1);
}

int MDB_mdr_get_next_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk) {
    return WalkCountries(wa, walk, walk->current + 1, 1, 3);
}

int MDB_mdr_get_prev_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* walk) {
    // From `current` 1 this starts at 0, and from 0 it wraps to 0xFFFFFFFF; both lie outside
    // 1..count and give 3.
    return WalkCountries(wa, walk, walk->current - 1, -1, 3);
}

int MDB_mdr_get_first_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk) {
    std::uint32_t const listCount = mdb::MdrTable(wa, MDB_MDR_CNTRY_STATES).count;
    // Clears the range of an earlier country, which would otherwise make Listed true for a walk
    // over every state.
    walk->first = walk->last = walk->position = 0;
    if (WithCountry(walk) && listCount != 0) {
        MDB_mdr_ucntry_alpha_spl_type country{};
        int status = MDB_mdr_get_cntry_alpha_spl(wa, &country, walk->spelled_cntry);
        if (status != MDB_DONE) return status;
        // In an index with lists, a country without a start has no states. Going on would walk the
        // states of every country.
        if (country.first_cntry_state == 0) return MDB_NONE;
        walk->first = country.first_cntry_state;
        // The end of the list section serves when no later country has a start of its own.
        walk->last = listCount;
        std::uint32_t const spelled = mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).count;
        for (std::uint32_t s = walk->spelled_cntry + 1; s <= spelled; ++s) {
            status = MDB_mdr_get_cntry_alpha_spl(wa, &country, s);
            if (status != MDB_DONE) return status;
            // The range ends just before the next name holder's start. If this country starts at
            // 20, a later spelling that is no holder is passed over, and the next holder starts at
            // 31, then `last` is 30.
            if (country.first_cntry_state != 0 && country.name_holder) {
                walk->last = country.first_cntry_state - 1;
                break;
            }
        }
        walk->position = walk->first;
        return WalkStates(wa, walk, 0, 1);
    }
    return WalkStates(wa, walk, 1, 1);
}

int MDB_mdr_get_next_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk) {
    if (Listed(walk)) {
        // The position moves before the walk looks, so the entry shown last is not shown again.
        ++walk->position;
        return WalkStates(wa, walk, 0, 1);
    }
    return WalkStates(wa, walk, walk->current + 1, 1);
}

int MDB_mdr_get_prev_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk) {
    if (Listed(walk)) {
        --walk->position;
        return WalkStates(wa, walk, 0, -1);
    }
    return WalkStates(wa, walk, walk->current - 1, -1);
}

// Goes from the spelled state to its record by name, and from there to the map and country that
// give the country's label. The state's text is already written if a later step fails.
int load_cntry_state_labels(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* walk) {
    MDB_mdr_ustate_alpha_spl_type spelled{};
    int status = MDB_mdr_get_state_alpha_spl(wa, &spelled, walk->current);
    if (status == MDB_DONE)
        status = MDB_mdr_get_lbl(wa, &spelled, MDB_MDR_LBL_SPELLED_STATE, walk->text, walk->length,
                                 MDB_LBL_OPT_KEEP_CODE_PAGE);
    if (status != MDB_DONE) return status;
    MDB_mdr_ustate_alpha_type state{};
    // The spelled record holds no map or country number itself, only the number of the state
    // record that does.
    status = MDB_mdr_get_state_alpha(wa, &state, spelled.first_state_alpha);
    if (status != MDB_DONE) return status;
    std::uint32_t city = 0, stateLabel = 0, country = 0;
    MDB_mdr_csc_lbl_src_type sources{};
    // Only the country label and its source are used afterwards; the city and state results just
    // fill the parameters.
    status = MDB_mdr_get_city_st_cntry(wa, state.map_rnum, state.cntry_id | MDB_REGION_COUNTRY, &city, &stateLabel,
                                       &country, false, &sources);
    if (status != MDB_DONE) return status;
    return MDB_mdr_get_lbl_by_src(wa, sources.country, state.map_rnum, country, walk->cntry_text, walk->cntry_length,
                                  MDB_LBL_OPT_KEEP_CODE_PAGE);
}

MDB_mdr_work_area_type* MDB_mdr_set_srch_prg_cb(MDB_mdr_work_area_type* wa, MDB_progress_callback callback,
                                                void* context) {
    wa->values.progress = callback;
    // The pointer is stored as it is, so what it points to must stay valid for as long as the
    // callback may use it.
    wa->values.progress_context = context;
    return wa;
}
