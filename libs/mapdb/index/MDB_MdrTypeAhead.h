// What the type-ahead searches of a search index share: the region filter of the city and feature searches, the
// prefix compare and the search flags.
//
// A type-ahead search finds the nearest name to a typed text, measured in collation elements and compared at the
// primary level, and then steps to the next or previous acceptable name. Its first stage narrows the section to the
// names that share all but the typed text's last element and keeps that range in the index's work area; the final
// stage searches the range with the whole text.
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_Status.h"
#include "index/MDB_MdrWorkArea.h"

// Search flags, bits 0-1: the mode.
enum : std::uint8_t {
    MDB_MDR_TA_NEAREST = 0,  // The nearest entry.
    MDB_MDR_TA_AFTER = 1,    // The entry just after those that match.
    MDB_MDR_TA_BEFORE = 2,   // The entry just before them.
    MDB_MDR_TA_MATCHING = 3  // Matching entries only.
};
inline constexpr std::uint32_t MDB_MDR_TA_LAST_OF_RUN = 0x4;
inline constexpr std::uint32_t MDB_MDR_TA_WRAP = 0x8;
inline constexpr std::uint32_t MDB_MDR_TA_STRICT_LANGUAGE = 0x1000000;

// The typed text's working copy and every name buffer of the searches.
inline constexpr std::uint32_t MDB_MDR_TA_TEXT_SIZE = 151;

// A slot of the region filter: a number, a text, or (kind 7 of the feature search) an array of texts.
struct MDB_mdr_csc_fltr_slot_type {
    std::uint32_t number;
    char const* text;
    char const* const* texts;
};

// A city, state or country filter: the kind, then words 2 to 7. The maps library fills it from its filter record.
struct MDB_mdr_csc_fltr_type {
    std::uint8_t kind;
    std::array<MDB_mdr_csc_fltr_slot_type, 6> slots;

    MDB_mdr_csc_fltr_slot_type& word(int n) { return slots[static_cast<std::size_t>(n - 2)]; }
    MDB_mdr_csc_fltr_slot_type const& word(int n) const { return slots[static_cast<std::size_t>(n - 2)]; }
};

// The prefix compare: the first n elements of the typed text against a name, as a compare callback answers.
int mdb_mdr_ta_compare(MDB_mdr_work_area_type const* wa, char const* typed, char const* name, std::uint32_t n);

// Whether the first stage runs: not for an empty text, in mode 0, or for one element outside mode 3.
inline bool mdb_mdr_ta_has_first_stage(std::uint32_t typed, std::uint32_t mode) {
    return !(typed == 0 || mode == MDB_MDR_TA_NEAREST || (typed == 1 && mode != MDB_MDR_TA_MATCHING));
}

// The first stage of a nearest search over a whole section: the range of the names that share the working copy's
// first n elements, from the cache when `useCache` allows and it holds that prefix, else by `search` (first, count;
// a status in `status`), which then fills the cache. 0; 3 when no name shares the prefix; the search's status.
template <class Search>
int mdb_mdr_ta_first_stage(MDB_mdr_work_area_type* wa, MDB_mdr_name_cache_type& cache, char const* work,
                           std::uint32_t n, bool useCache, Search&& search, std::int64_t* lo, std::int64_t* hi);

// The collation elements of a text.
std::uint32_t mdb_mdr_ta_elements(MDB_mdr_work_area_type const* wa, char const* text);

// Whether two names are equal over 151 elements at the primary level.
bool mdb_mdr_ta_same_name(MDB_mdr_work_area_type const* wa, char const* first, char const* second);

// An index outside lo to hi, taken to the nearer end, or round to the other end with `wrap`.
inline std::int64_t mdb_mdr_ta_clamp(std::int64_t index, std::int64_t lo, std::int64_t hi, bool wrap) {
    if (index < lo) return wrap ? hi : lo;
    if (index > hi) return wrap ? lo : hi;
    return index;
}

// Calls the search-progress callback: false when it asks to cancel.
bool mdb_mdr_ta_progress(MDB_mdr_work_area_type const* wa);

// Where a nearest search lands in lo to hi: the nearest index, taken into the range; then in mode 1 the entry after
// the `count` matches, in mode 2 the entry before them, taken into the range again.
inline std::int64_t mdb_mdr_ta_land(std::int64_t index, std::uint32_t count, std::uint32_t mode, std::int64_t lo,
                                    std::int64_t hi, bool wrap) {
    index = mdb_mdr_ta_clamp(index, lo, hi, wrap);
    if (mode == MDB_MDR_TA_AFTER) index += count;
    if (mode == MDB_MDR_TA_BEFORE) index -= 1;
    return mdb_mdr_ta_clamp(index, lo, hi, wrap);
}

// When the final stage asks the search-progress callback whether to go on.
enum : std::uint8_t {
    MDB_MDR_TA_ASK_FIRST = 0,  // Before its search.
    MDB_MDR_TA_ASK_AFTER = 1,  // After a search that found what the mode needs.
    MDB_MDR_TA_ASK_NEVER = 2   // Not at all: the caller asks before it moves on.
};

// How the final stages of the type-ahead searches differ.
struct mdb_mdr_ta_final_type {
    bool wrap = false;                        // Out of range goes round to the other end, else to the nearer end.
    std::uint8_t ask = MDB_MDR_TA_ASK_FIRST;  // When the progress callback is asked.
    bool move = true;                         // Lands after or before the matches as the mode says (mdb_mdr_ta_land),
                                              // else stays on the nearest index.
};

// The final stage of a nearest search within lo to hi: cuts a last byte 0x01 from the working copy, searches the
// range with the whole text (`search` as in the first stage, over lo to hi) and lands. 0 with the landing index and
// the count of matches; 3 when mode 3 matches nothing; 4 when the progress callback cancels; the search's status.
template <class Search>
int mdb_mdr_ta_final_stage(MDB_mdr_work_area_type* wa, char (&work)[MDB_MDR_TA_TEXT_SIZE], std::uint32_t mode,
                           mdb_mdr_ta_final_type const& how, Search&& search, std::int64_t lo, std::int64_t hi,
                           std::int64_t* index, std::uint32_t* count);

// Copies a typed text into a working copy of 151 bytes, cut to 150 bytes: its length in bytes.
std::uint32_t mdb_mdr_ta_copy(char (&copy)[MDB_MDR_TA_TEXT_SIZE], char const* text);

// Cuts a last byte 0x01 from a working copy.
void mdb_mdr_ta_cut(char (&copy)[MDB_MDR_TA_TEXT_SIZE]);

// The positions (from 1) of a spelled state's or country's cities, or postcode finders, in its list: 0, also for a
// region of 0xFFFFFFFF (both 0xFFFFFFFF); 3 when it has none; 1 for bounds that descend; a read's status.
int mdb_mdr_ta_region_range(MDB_mdr_work_area_type* wa, std::uint32_t region, bool states, bool finders,
                            std::uint32_t* first, std::uint32_t* last);

// The labels of a city reference read by their sources into three buffers of 151 bytes (city, state, country); a
// label that names nothing is empty. With `references`, the label values also.
int mdb_mdr_ta_csc_names(MDB_mdr_work_area_type* wa, std::uint32_t map, std::uint32_t city, bool direct,
                         char (*names)[MDB_MDR_TA_TEXT_SIZE], std::uint32_t* references);

int mdb_mdr_ta_compare_cached(MDB_mdr_work_area_type const* wa, MDB_mdr_name_cache_type const& cache, char const* work,
                              std::uint32_t n);
void mdb_mdr_ta_fill_cache(MDB_mdr_name_cache_type& cache, char const* work, std::uint32_t n, std::int64_t first,
                           std::uint32_t count);

template <class Search>
int mdb_mdr_ta_first_stage(MDB_mdr_work_area_type* wa, MDB_mdr_name_cache_type& cache, char const* work,
                           std::uint32_t n, bool useCache, Search&& search, std::int64_t* lo, std::int64_t* hi) {
    std::int64_t first = 0;
    std::uint32_t count = 0;
    if (useCache && mdb_mdr_ta_compare_cached(wa, cache, work, n)) {
        first = cache.first;
        count = cache.count;
    } else {
        int status = 0;
        count = search(&first, &status);
        if (status != MDB_DONE) return status;
        mdb_mdr_ta_fill_cache(cache, work, n, first, count);
    }
    if (count == 0) return MDB_NONE;
    *lo = first;
    *hi = first + count - 1;
    return MDB_DONE;
}

template <class Search>
int mdb_mdr_ta_final_stage(MDB_mdr_work_area_type* wa, char (&work)[MDB_MDR_TA_TEXT_SIZE], std::uint32_t mode,
                           mdb_mdr_ta_final_type const& how, Search&& search, std::int64_t lo, std::int64_t hi,
                           std::int64_t* index, std::uint32_t* count) {
    mdb_mdr_ta_cut(work);
    if (how.ask == MDB_MDR_TA_ASK_FIRST && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    int status = 0;
    std::int64_t at = 0;
    std::uint32_t const found = search(&at, &status);
    if (status != MDB_DONE) return status;
    if (found == 0 && mode == MDB_MDR_TA_MATCHING) return MDB_NONE;
    if (how.ask == MDB_MDR_TA_ASK_AFTER && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    *index = how.move ? mdb_mdr_ta_land(at, found, mode, lo, hi, how.wrap) : mdb_mdr_ta_clamp(at, lo, hi, how.wrap);
    *count = found;
    return MDB_DONE;
}
