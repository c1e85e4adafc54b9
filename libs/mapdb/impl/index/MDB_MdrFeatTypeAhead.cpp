// The feature type-ahead: by name over all features, in one subclass and in groups.
#include "index/MDB_MdrFeatTypeAhead.h"

#include <algorithm>
#include <cstring>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrAccel.h"
#include "index/MDB_MdrCities.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrRecords.h"

namespace {

using mdb::MdrRecord_t;

using mdb::cNone;
// Finds the feature nearest a typed text and steps to the next or previous one, over all features
// or through the lists of the caller's type entries. MDB_mdr_splfnd_nrst_feat searches by name,
// then either walks from the hit or looks its number up in the entries' lists, where find_match
// picks the entry that becomes current. An entry's base, length, position and exhausted mark stay
// in the state between calls, so next and previous with entries rely on an earlier nearest search.
// The value here marks an entry that uses a group list instead of a subclass list.
constexpr std::uint16_t cGroupList = 0xFFFF;

// Ties a group to the code its subclass keys start from. The low five bits of the codes in the
// table are zero, because ToSubclass puts the subtype there: group 2 with subtype 3 gives the key
// 0x4543. A new row must keep those bits free.
struct TypeCode_t {
    std::uint8_t group;
    std::uint16_t code;
};
constexpr TypeCode_t g2tcs_tbl[] = {
    {2, 0x4540}, {3, 0x4560},  {4, 0x4580},  {5, 0x45A0},  {6, 0x45C0},  {7, 0x45E0},  {8, 0x4600},
    {9, 0x4600}, {10, 0x4B20}, {11, 0x4C80}, {12, 0x4CA0}, {13, 0x4CC0}, {14, 0x4240},
};

std::uint32_t FeatCount(MDB_mdr_work_area_type const* wa) {
    return mdb::MdrTable(wa, MDB_MDR_FEATURES).count;
}

std::uint32_t Mode(MDB_mdr_feat_sws_type const* s) {
    return s->flags & 3;
}

bool Wraps(MDB_mdr_feat_sws_type const* s) {
    return (s->flags & MDB_MDR_FEAT_WRAP_MASK) == 0x8;
}

// With no wrap bits set, a nearest search that finds nothing in its direction turns round once.
// Wraps needs the value 0x8 in the same bits, so a search does one or the other, and for the
// remaining values neither.
bool TriesBack(MDB_mdr_feat_sws_type const* s) {
    return (s->flags & MDB_MDR_FEAT_WRAP_MASK) == 0;
}

// True where the result must move to an edge of its name's run: BEFORE without last-of-run wants
// the first element, the other modes with last-of-run want the last.
bool RunBoundary(MDB_mdr_feat_sws_type const* s) {
    return (Mode(s) == MDB_MDR_TA_BEFORE) != ((s->flags & MDB_MDR_TA_LAST_OF_RUN) != 0);
}

// Only the map and region filters count here. Language and subtype can refuse features too, but
// they do not stop the fallbacks that depend on this answer.
bool Filtered(MDB_mdr_feat_sws_type const* s) {
    return s->map_count != 0 || s->region_filter.kind != 0;
}

int FeatName(MDB_mdr_work_area_type* wa, std::uint32_t feature, char* buffer, std::uint16_t size) {
    return MDB_mdr_get_lbl(wa, &feature, MDB_MDR_LBL_FEATURE, buffer, size, MDB_LBL_OPT_KEEP_CODE_PAGE);
}

int ReadCurrentName(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s) {
    return FeatName(wa, s->current, s->text, s->text_size);
}

// ---- The acceptance test.

bool InMaps(MDB_mdr_feat_sws_type const* s, std::uint32_t map) {
    if (s->map_count == 0) return true;
    if (s->map_filter == nullptr) return false;
    return std::find(s->map_filter, s->map_filter + s->map_count, map) != s->map_filter + s->map_count;
}

bool SameText(MDB_mdr_work_area_type const* wa, char const* name, char const* text) {
    return mdb_mdr_ta_same_name(wa, name, text == nullptr ? "" : text);
}

// The region filter of a feature.
int in_csc_fltr(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* s, MDB_mdr_ufeat_type const& feature,
                bool* passes) {
    MDB_mdr_csc_fltr_type const& f = s->region_filter;
    *passes = f.kind == 0;
    if (f.kind == 0) return MDB_DONE;
    std::uint32_t const flags = mdb::MdrTable(wa, MDB_MDR_FEATURES).flags;
    std::uint32_t const width = ((flags >> 2) & 3) + 2;
    // The reference may have 2, 3 or 4 bytes; the flag bits can also yield 5, for which the shift
    // in the next line would exceed 32 bits.
    if (width > 4) return MDB_FAILED;
    std::uint32_t const mark = 1u << (8 * width - 1);
    // The top bit of the reference tells that it holds a city number, provided the table's flag
    // bit 0 is set. With a width of 2 the mark is 0x8000, so 0x8012 means city 0x12.
    bool const isCity = (flags & 1) && (feature.city_ref & mark);
    std::uint32_t const city = feature.city_ref & ~mark;
    // Words 3 and 4 hold a range of city numbers that MDB_mdr_splfnd_nrst_feat worked out from
    // word 2. The kind therefore needs that call first, and it fails on a table without both flag
    // bits of 0x11.
    if (f.kind == 1) {
        if ((flags & 0x11) != 0x11) return MDB_FAILED;
        *passes = isCity && city >= f.word(3).number && city <= f.word(4).number;
        return MDB_DONE;
    }
    // Kind 2 takes the quick way by number when word 6 gives a range and the feature refers to a
    // city. Otherwise it goes on to compare the city, state and country names below.
    if (f.kind == 2 && f.word(6).number != 0 && isCity) {
        *passes = city >= f.word(5).number && city <= f.word(6).number;
        return MDB_DONE;
    }
    char names[3][MDB_MDR_TA_TEXT_SIZE];
    std::uint32_t labels[3] = {};
    if (f.kind == 3 || f.kind == 4) {
        int const status = MDB_mdr_get_city_st_cntry(wa, feature.map_rnum, feature.city_ref, &labels[0], &labels[1],
                                                     &labels[2], false);
        if (status != MDB_DONE) return status;
        *passes = labels[2] == f.word(3).number && (f.kind == 4 || labels[1] == f.word(2).number);
        return MDB_DONE;
    }
    int const status = mdb_mdr_ta_csc_names(wa, feature.map_rnum, feature.city_ref, false, names, labels);
    if (status != MDB_DONE) return status;
    switch (f.kind) {
        case 2:
            *passes = SameText(wa, names[0], f.word(2).text) && SameText(wa, names[1], f.word(3).text) &&
                      SameText(wa, names[2], f.word(4).text);
            break;
        case 5: *passes = SameText(wa, names[1], f.word(3).text) && SameText(wa, names[2], f.word(4).text); break;
        case 7:
            *passes = false;
            // Kind 7 accepts any one of several country names: word 2 holds the list and word 3
            // its length. Null items are passed over, and a null list refuses the feature.
            for (std::uint32_t k = 0; f.word(2).texts != nullptr && k < f.word(3).number && !*passes; ++k) {
                *passes = f.word(2).texts[k] != nullptr && SameText(wa, names[2], f.word(2).texts[k]);
            }
            break;
        default: *passes = SameText(wa, names[2], f.word(4).text); break;
    }
    return MDB_DONE;
}

// A feature that is a name_holder or has default_name skips the test unless strict language is
// asked for. Where it applies, a feature with language 0 passes for any language. s->language is
// set by the nearest searches and reused by the steps after them.
bool LanguagePasses(MDB_mdr_feat_sws_type const* s, MDB_mdr_ufeat_type const& feature) {
    bool const check = (s->flags & MDB_MDR_TA_STRICT_LANGUAGE) || (!feature.name_holder && !feature.default_name);
    return !check || feature.language == 0 || feature.language == s->language;
}

// The map and region filters of a feature that has been read.
int FiltersPass(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* s, MDB_mdr_ufeat_type const& feature,
                bool* passes) {
    *passes = false;
    // The map test needs nothing but the record already read, so a feature outside the maps is
    // refused without the label reads of the region filter.
    if (!InMaps(s, feature.map_rnum)) return MDB_DONE;
    return in_csc_fltr(wa, s, feature, passes);
}

// The acceptance test of feature n.
int Accepted(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* s, std::uint32_t n, bool* accepted) {
    *accepted = false;
    MDB_mdr_ufeat_type feature{};
    int status = MDB_mdr_get_feat(wa, &feature, n);
    if (status != MDB_DONE) return status;
    status = FiltersPass(wa, s, feature, accepted);
    if (status == MDB_DONE && *accepted) *accepted = LanguagePasses(s, feature);
    return status;
}

// ---- The name search over all features.

struct NameContext_t {
    MDB_mdr_work_area_type* wa;
    char const* typed;
    std::uint32_t n;
    MDB_mdr_feat_sws_type* state;
    std::uint32_t loaded;  // Record number, cNone before any.
    int status;
};

int feat_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<NameContext_t*>(context);
    // The probed name goes straight into the caller's text buffer. loaded records whose name that
    // is, so the nearest search can tell afterwards whether it has to read the chosen name again.
    c->loaded = i + 1;
    c->status = FeatName(c->wa, i + 1, c->state->text, c->state->text_size);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->typed, c->state->text, c->n);
}

// Feature-index record i: its prefix into `prefix` (151 bytes) and its first feature.
int FeatIndexRecord(MDB_mdr_work_area_type* wa, std::uint32_t i, char* prefix, std::uint32_t* first) {
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_FEAT_INDEX);
    // A record is a prefix of p bytes followed by a feature number in the remaining bytes. With p
    // = 4 and a record size of 7, record 2 starts 14 bytes into the table and its number takes 3
    // bytes.
    std::uint32_t const p = (table.flags >> 8) & 0xFF;
    *first = 0;
    if (prefix != nullptr) prefix[0] = 0;
    // p must leave room for the terminator in the buffer. The test against record_size has to come
    // before the subtraction, which would wrap for a larger p, and the number must fit in 4 bytes.
    if (p > MDB_MDR_TA_TEXT_SIZE - 1 || p > table.record_size || table.record_size - p > 4 || i >= table.count) {
        return MDB_FAILED;
    }
    std::uint64_t const position = table.offset + std::uint64_t{i} * table.record_size;
    if (prefix != nullptr) {
        if (mdb_fread(wa->mdr.file, static_cast<std::int64_t>(position), prefix, p, nullptr) != 0) return MDB_FAILED;
        prefix[p] = 0;
    }
    MdrRecord_t record;
    if (record.ReadAt(wa, position + p, table.record_size - p) != 0) return MDB_FAILED;
    return record.Take(table.record_size - p, first);
}

struct IndexContext_t {
    MDB_mdr_work_area_type* wa;
    char const* typed;
    std::uint32_t n;
    int status;
};

int feat_ndx_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<IndexContext_t*>(context);
    char prefix[MDB_MDR_TA_TEXT_SIZE];
    std::uint32_t first = 0;
    c->status = FeatIndexRecord(c->wa, i, prefix, &first);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->typed, prefix, c->n);
}

// The features of index record i: its first and the next record's (the feature count after the last).
int get_feat_ndx_feat_ids(MDB_mdr_work_area_type* wa, std::uint32_t i, std::uint32_t* first, std::uint32_t* next) {
    *first = *next = 0;
    std::uint32_t const count = mdb::MdrTable(wa, MDB_MDR_FEAT_INDEX).count;
    if (i >= count) return MDB_FAILED;
    int const status = FeatIndexRecord(wa, i, nullptr, first);
    // The last record has no successor to end it, so the feature count stands in for the next
    // record's first feature. A failed read gets the same end along with its status.
    if (status != MDB_DONE || i + 1 == count) {
        *next = FeatCount(wa);
        return status;
    }
    return FeatIndexRecord(wa, i + 1, nullptr, next);
}

// The accelerator's or the feature index's narrowing of lo … hi; true when the accelerator's answer is final.
bool Narrow(NameContext_t* c, std::int64_t* lo, std::int64_t* hi, std::int64_t* first, std::uint32_t* count) {
    MDB_mdr_work_area_type* wa = c->wa;
    std::uint32_t const total = FeatCount(wa);
    std::uint32_t const t = (mdb::MdrTable(wa, MDB_MDR_FEATURES).flags >> 5) & 7;
    if (c->n == 0) return false;
    // An accelerator is preferred; the feature index is used just for tables that name none. Both
    // paths report a failure as a final answer with a count of 0, so that feat_srch returns and
    // the status survives.
    if (t != 0) {
        MDB_mdr_splfnd_tbl_type table{};
        c->status = mdb_mdr_get_splfnd_tbl(wa, t, total, &table);
        std::uint32_t f = 0, found = 0;
        if (c->status == MDB_DONE)
            c->status = mdb_mdr_accel_srch(wa, &table, &f, &found, nullptr, c->typed, c->n, false);
        if (c->status == MDB_DONE && (f == 0 || f > total)) c->status = 1;
        *first = *lo;
        *count = 0;
        if (c->status != MDB_DONE) return true;
        if (found == 0) return false;  // Past the last entry the entry is not where the text stands.
        *lo = std::int64_t{f} - 1;
        *hi = std::min<std::int64_t>(*lo + found - 1, std::int64_t{total} - 1);
        if (mdb_mdr_splfnd_prefix_len(table.flags) < c->n) return false;
        *first = *lo;
        *count = static_cast<std::uint32_t>(*hi - *lo + 1);
        return true;
    }
    std::uint32_t const records = mdb::MdrTable(wa, MDB_MDR_FEAT_INDEX).count;
    if (records == 0) return false;
    IndexContext_t index{wa, c->typed, c->n, 0};
    std::uint32_t at = 0;
    std::uint32_t found = mdb_binary_search(feat_ndx_bscf, &index, 0, records - 1, &at);
    if (index.status != MDB_DONE) {
        c->status = index.status;
        *first = *lo;
        *count = 0;
        return true;
    }
    if (at > records) at = records;
    // An index prefix describes the first feature of its record, so matching names may begin
    // inside the record before the first hit. Hits at records 5 and 6 thus become 4 … 6. With no
    // hit, the record before the insertion point is taken, or record 0 if the text stands before
    // them all.
    if (at != 0) {
        --at;
        ++found;
    }
    std::uint32_t firstFeature = 0, next = 0, ignored = 0;
    c->status = get_feat_ndx_feat_ids(wa, at, &firstFeature, &next);
    if (c->status == MDB_DONE && found > 1) c->status = get_feat_ndx_feat_ids(wa, at + found - 1, &ignored, &next);
    // The numbers come from the file and are turned into search bounds below, so a zero, reversed
    // or too large range becomes an error here.
    if (c->status == MDB_DONE && (firstFeature == 0 || next < firstFeature || next > total)) c->status = 1;
    if (c->status != MDB_DONE) {
        *first = *lo;
        *count = 0;
        return true;
    }
    *lo = std::int64_t{firstFeature} - 1;
    *hi = std::int64_t{next} - 1;
    // The range ends at the index of the next record's first feature, which is included: first 101
    // and next 151 give 100 … 150. After the last record next is the feature count, so the end is
    // the last feature. The result is false because the full names still have to be searched.
    if (*hi > std::int64_t{total} - 1) *hi = std::int64_t{total} - 1;
    return false;
}

std::uint32_t feat_srch(NameContext_t* c, std::int64_t lo, std::int64_t hi, std::int64_t* first) {
    std::uint32_t count = 0;
    // Narrow changes these local copies of lo and hi, so the caller's range stays as it was for
    // its next search.
    if (Narrow(c, &lo, &hi, first, &count)) return count;
    *first = lo;
    if (hi < lo) return 0;
    std::uint32_t at = 0;
    count = mdb_binary_search(feat_bscf, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    *first = at;
    return count;
}

// ---- The walk over all features.

int get_next_prev_all_grp(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s, bool forward) {
    bool const matching = Mode(s) == MDB_MDR_TA_MATCHING;
    int status = 0;
    // The name of the starting feature is read again into s->text and stays there through the
    // walk, because the acceptance test does not touch it. It is what the candidate is compared
    // with at the end.
    if (matching) {
        status = ReadCurrentName(wa, s);
        if (status != MDB_DONE) return status;
    }
    std::int64_t const count = FeatCount(wa);
    std::int64_t p = std::int64_t{s->current} + (forward ? 1 : -1);
    bool accepted = false;
    for (; p >= 1 && p <= count; p += forward ? 1 : -1) {
        status = Accepted(wa, s, static_cast<std::uint32_t>(p), &accepted);
        if (status != MDB_DONE) return status;
        if (accepted) break;
        if (p % 16 == 0 && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    }
    // s->current has not moved yet, so a walk without a result leaves the caller on the feature it
    // started from, and the opposite step still works.
    if (!accepted) return MDB_NONE;
    if (matching) {
        char name[MDB_MDR_TA_TEXT_SIZE];
        status = FeatName(wa, static_cast<std::uint32_t>(p), name, sizeof name);
        if (status != MDB_DONE) return status;
        if (mdb_mdr_ta_compare(wa, s->text, name, s->typed_length) != MDB_BSCF_MATCH) return MDB_NONE;
    }
    s->current = static_cast<std::uint32_t>(p);
    return ReadCurrentName(wa, s);
}

// ---- The lists of the type filters.

// Bytes of a record number in the name duplicates and of a list position in the features by name.
std::uint32_t ListWidth(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return (mdb::MdrTable(wa, index).flags & 3) + 1;
}

// An element of an entry's list: its feature, whether it starts a run, and for a group list its subtype.
struct Element_t {
    std::uint32_t feature = 0;
    bool runStart = false;
    std::uint8_t subtype = 0;
};

int ReadElement(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_sws_type const& e, std::uint32_t position,
                Element_t* out) {
    *out = {};
    if (e.subclass_key != cGroupList) {
        MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_FEAT_LISTS);
        std::uint32_t const width = ListWidth(wa, MDB_MDR_FEAT_LISTS);
        MdrRecord_t record;
        if (record.Read(wa, table, position) != 0) return MDB_FAILED;
        std::uint32_t value = 0;
        if (record.Take(width, &value) != 0) return MDB_FAILED;
        // The top bit of the stored number marks the start of a run of equal names. With a width
        // of 3 bytes, 0x800123 is feature 0x123 starting a run. The subtype is the same for the
        // whole list and comes from the low five bits of its key.
        std::uint32_t const mark = 1u << (8 * width - 1);
        *out = {value & ~mark, (value & mark) != 0, static_cast<std::uint8_t>(e.subclass_key & 0x1F)};
        return MDB_DONE;
    }
    MDB_mdr_ufeat_grp_type group{};
    int const status = MDB_mdr_get_feat_grp_rec(wa, &group, position);
    if (status != MDB_DONE) return status;
    // In a group list the reference is one byte narrower than feat_width says, and its top bit is
    // again the run mark. Here the subtype is stored with the element itself.
    std::uint32_t const width = wa->mdr.values.feat_width - 1u;
    std::uint32_t const mark = 1u << (8 * width - 1);
    *out = {group.feat_ref & ~mark, (group.feat_ref & mark) != 0, group.subtype};
    return MDB_DONE;
}

bool SubtypeAdmitted(MDB_mdr_feat_grp_sws_type const& e, std::uint8_t subtype) {
    // A subclass list already holds one subtype, and a zero mask means no subtype filter. Mask 0x6
    // admits subtypes 1 and 2. A subtype of 32 or more must be refused before the shift, which
    // would be undefined for it.
    return e.subclass_key != cGroupList || e.subtype_mask == 0 || (subtype < 32 && (e.subtype_mask >> subtype) & 1);
}

struct ListContext_t {
    MDB_mdr_work_area_type* wa;
    char const* typed;
    std::uint32_t n;
    MDB_mdr_feat_sws_type* state;
    std::uint32_t entry;
    int status;
};

// ffrl_bscf and feat_grp_bscf: list element i of the entry, by number or by name.
int list_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<ListContext_t*>(context);
    MDB_mdr_feat_sws_type* s = c->state;
    MDB_mdr_feat_grp_sws_type& e = s->entries[c->entry];
    Element_t element;
    c->status = ReadElement(c->wa, e, e.base + i, &element);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    // The entry follows the probes, so after a search it describes the last element probed.
    // Callers load the chosen index with LoadElement before they use it.
    e.position = e.base + i;
    e.feature = element.feature;
    e.subtype = element.subtype;
    // matches selects the order of comparison. If it isn't 0, the search is for the numbers from
    // current on: with current 100 and matches 5, element 90 answers AFTER, 107 answers BEFORE and
    // 100 … 104 match. If it is 0, the search is by name and overwrites s->text. Callers must set
    // matches before they search.
    if (s->matches != 0) {
        if (element.feature < s->current) return MDB_BSCF_AFTER;
        if (element.feature > std::uint64_t{s->current} + s->matches - 1) return MDB_BSCF_BEFORE;
        return MDB_BSCF_MATCH;
    }
    c->status = FeatName(c->wa, element.feature, s->text, s->text_size);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return mdb_mdr_ta_compare(c->wa, c->typed, s->text, c->n);
}

std::uint32_t ListSearch(ListContext_t* c, std::int64_t lo, std::int64_t hi, std::int64_t* first) {
    *first = lo;
    // An entry with an empty list passes hi = -1, which must not reach the unsigned casts below.
    if (hi < lo) return 0;
    std::uint32_t at = 0;
    std::uint32_t const count =
        mdb_binary_search(list_bscf, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), &at);
    *first = at;
    return count;
}

// Loads list index i of the entry.
int LoadElement(ListContext_t* c, std::int64_t i) {
    MDB_mdr_feat_grp_sws_type& e = c->state->entries[c->entry];
    Element_t element;
    int const status = ReadElement(c->wa, e, static_cast<std::uint32_t>(e.base + i), &element);
    if (status != MDB_DONE) return status;
    e.position = static_cast<std::uint32_t>(e.base + i);
    e.feature = element.feature;
    e.subtype = element.subtype;
    return MDB_DONE;
}

// The header of a group: its list's first position and length. 3 when no header names it.
struct HeaderContext_t {
    MDB_mdr_work_area_type* wa;
    std::uint8_t group;
    std::uint32_t first, length;
    int status;
};

int feat_hdr_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<HeaderContext_t*>(context);
    MDB_mdr_ufeat_hdr_type header{};
    c->status = MDB_mdr_get_feat_hdr_rec(c->wa, &header, i + 1);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    if (c->group != header.type) return c->group < header.type ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    std::uint32_t const headers = mdb::MdrTable(c->wa, MDB_MDR_FEAT_HEADERS).count;
    // A list reaches to the next header's first position, and the last one to the feature count
    // plus 1. Positions 101 and 151 give a length of 50; a last list starting at 151 among 200
    // features also has 50.
    std::uint64_t end = std::uint64_t{FeatCount(c->wa)} + 1;
    if (i + 1 < headers) {
        MDB_mdr_ufeat_hdr_type next{};
        c->status = MDB_mdr_get_feat_hdr_rec(c->wa, &next, i + 2);
        if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
        end = next.first_grp;
    }
    if (header.first_grp == 0 || end < header.first_grp || end > std::uint64_t{FeatCount(c->wa)} + 1) {
        c->status = 1;
        return MDB_BSCF_FAIL;
    }
    // The result travels in the context, so the caller needs just the search's count and status
    // and not the index it found.
    c->first = header.first_grp;
    c->length = static_cast<std::uint32_t>(end - header.first_grp);
    return MDB_BSCF_MATCH;
}

// A record of the features by name: its key, and its list's position.
int SubclassRecord(MDB_mdr_work_area_type* wa, std::uint32_t i, std::uint32_t* key, std::uint32_t* position) {
    MdrRecord_t record;
    *key = *position = 0;
    if (record.Read(wa, mdb::MdrTable(wa, MDB_MDR_FEAT_SUBCLASSES), i + 1) != 0) return MDB_FAILED;
    int const status = record.Take(2, key);
    return status == MDB_DONE ? record.Take(ListWidth(wa, MDB_MDR_FEAT_SUBCLASSES), position) : status;
}

struct SubclassContext_t {
    MDB_mdr_work_area_type* wa;
    std::uint16_t key;
    std::uint32_t first, length;
    int status;
};

int fffl_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<SubclassContext_t*>(context);
    std::uint32_t key = 0, position = 0, nextKey = 0, next = 0;
    c->status = SubclassRecord(c->wa, i, &key, &position);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    if (c->key != key) return c->key < key ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
    // The record itself has no length, so the one after it is read to find the list's end:
    // positions 300 and 340 give 40. If that read fails, or the positions are zero or reversed,
    // the search fails although the key was found.
    c->status = SubclassRecord(c->wa, i + 1, &nextKey, &next);
    if (c->status == MDB_DONE && (position == 0 || next < position)) c->status = 1;
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    c->first = position;
    c->length = next - position;
    return MDB_BSCF_MATCH;
}

int is_in_filters(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* s, MDB_mdr_feat_grp_sws_type const& e,
                  bool* accepted) {
    *accepted = false;
    if (!SubtypeAdmitted(e, e.subtype)) return MDB_DONE;
    return Accepted(wa, s, e.feature, accepted);
}

// The run of equal names before an accepted element that starts none, walking backward: the run's first element, or
// the last before an element that fails the filters or the language test.
int BackToRunStart(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* s, MDB_mdr_feat_grp_sws_type const& e,
                   std::int64_t low, std::int64_t* p, Element_t* element) {
    while (*p > low) {
        Element_t before;
        int status = ReadElement(wa, e, static_cast<std::uint32_t>(*p - 1), &before);
        if (status != MDB_DONE) return status;
        // An element inside the run must pass the filters to be stepped onto; the first that
        // doesn't ends the walk with p and element on its successor. From an accepted element at
        // 12 in a run starting at 10, p goes to 11 and then 10. p and element move together, so
        // the caller gets a matching pair.
        if (!before.runStart) {
            MDB_mdr_ufeat_type feature{};
            status = MDB_mdr_get_feat(wa, &feature, before.feature);
            bool passes = false;
            if (status == MDB_DONE) status = FiltersPass(wa, s, feature, &passes);
            if (status != MDB_DONE) return status;
            if (!passes || !LanguagePasses(s, feature)) return MDB_DONE;
        }
        --*p;
        *element = before;
        if (before.runStart) return MDB_DONE;
    }
    return MDB_DONE;
}

// get_next_prev_one_scls and get_next_prev_in_group: one walk of entry `index` within list indexes lo … hi.
int WalkEntry(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s, std::uint32_t index, bool forward, bool wrap,
              std::int64_t lo, std::int64_t hi, bool countRuns) {
    MDB_mdr_feat_grp_sws_type& e = s->entries[index];
    bool const skipRuns = s->flags & MDB_MDR_FEAT_SKIP_RUNS;
    std::int64_t const start = e.position;
    std::int64_t const low = std::int64_t{e.base} + lo, high = std::int64_t{e.base} + hi;
    std::int64_t m = 0;
    // Forward steps that skip runs start behind the rest of the current run. At position 10 with
    // two more of the same name, MDB_get_nmbr_dups returns 3, so m is 2 and p is 13, the start of
    // the next run. Nearest searches pass countRuns as false and look at every element from the
    // next one on.
    if (skipRuns && forward && countRuns) m = std::int64_t{MDB_get_nmbr_dups(wa, index, s)} - 1;
    std::int64_t p = forward ? start + m + 1 : start - 1;
    bool accepted = false;
    Element_t element;
    int status = 0;
    for (std::int64_t steps = 0; steps <= high - low + 1 && !accepted; ++steps) {
        if (p < low || p > high) {
            if (!wrap) break;
            p = p < low ? high : low;
        }
        // A wrapped walk is back where it began, and that element has been judged before.
        if (p == start) break;
        status = ReadElement(wa, e, static_cast<std::uint32_t>(p), &element);
        if (status != MDB_DONE) return status;
        if (SubtypeAdmitted(e, element.subtype)) {
            status = Accepted(wa, s, element.feature, &accepted);
            if (status != MDB_DONE) return status;
        }
        // Walking backward meets a run at its end, so the hit is moved to the run's beginning.
        // Otherwise the next backward step would land in the same run again.
        if (accepted && !forward && skipRuns && !element.runStart) {
            status = BackToRunStart(wa, s, e, low, &p, &element);
            if (status != MDB_DONE) return status;
        }
        if (accepted) break;
        if (p % 16 == 0 && !mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
        p += forward ? 1 : -1;
    }
    if (!accepted) {
        // Running out of elements is remembered in the entry, which find_match then passes over.
        // Position, feature and subtype are set back to the starting element so that they describe
        // the same place for a later step. If it can't be read, the entry keeps the feature and
        // subtype it had.
        e.exhausted = 1;
        Element_t back;
        if (start >= 1 && ReadElement(wa, e, static_cast<std::uint32_t>(start), &back) == MDB_DONE) {
            e.feature = back.feature;
            e.subtype = back.subtype;
        }
        e.position = static_cast<std::uint32_t>(start);
        return MDB_NONE;
    }
    if (Mode(s) == MDB_MDR_TA_MATCHING) {
        char name[MDB_MDR_TA_TEXT_SIZE], old[MDB_MDR_TA_TEXT_SIZE];
        status = FeatName(wa, element.feature, name, sizeof name);
        // The comparison is with the name of s->current, not of this entry's old element, so
        // s->current must still be the feature the step started from. A hit with a different
        // beginning ends the entry without moving it.
        if (status == MDB_DONE) status = FeatName(wa, s->current, old, sizeof old);
        if (status != MDB_DONE) return status;
        if (mdb_mdr_ta_compare(wa, old, name, s->typed_length) != MDB_BSCF_MATCH) {
            e.exhausted = 1;
            return MDB_NONE;
        }
        std::memcpy(s->text, name, std::min<std::size_t>(std::strlen(name) + 1, s->text_size));
        s->text[s->text_size - 1] = 0;
    }
    e.position = static_cast<std::uint32_t>(p);
    e.feature = element.feature;
    e.subtype = element.subtype;
    return MDB_DONE;
}

// The current entry and feature among the entries.
int find_match(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s, bool forward, bool checkExhausted, bool closest) {
    std::int64_t span = 1, best = 0x7FFFFFFF;
    if (closest) {
        // Works on a copy of the state without entries, so the caller's range and position survive
        // the name search. The current name, cut to the typed length, is searched to learn how
        // many features share it; that count becomes span. If this fails, the choice falls back to
        // plain distance and the failure is not reported.
        MDB_mdr_feat_sws_type probe = *s;
        char text[MDB_MDR_TA_TEXT_SIZE];
        probe.text = text;
        probe.text_size = sizeof text;
        probe.entries = nullptr;
        probe.entry_count = 0;
        int status = FeatName(wa, s->current, text, sizeof text);
        if (status == MDB_DONE) {
            text[std::min<std::size_t>(s->typed_length, MDB_MDR_TA_TEXT_SIZE - 1)] = 0;
            char typed[MDB_MDR_TA_TEXT_SIZE];
            std::memcpy(typed, text, sizeof typed);
            status = MDB_mdr_splfnd_nrst_feat_name(wa, typed, &probe, 1);
        }
        if (status == MDB_DONE) {
            span = std::max<std::uint32_t>(probe.matches, 1);
            best = 0;
        } else {
            closest = false;
        }
    }
    auto const listed = [&](std::uint32_t k) { return s->entries[k].length != 0; };
    bool allExhausted = true;
    for (std::uint32_t k = 0; k < s->entry_count; ++k) allExhausted = allExhausted && s->entries[k].exhausted;
    std::int64_t chosen = -1;
    // With no map or region filter and every entry exhausted there is normally no result. Where a
    // run's edge was wanted, the listed entry with the highest feature number is taken instead.
    // With a filter set, exhausted entries are passed over below, which leads to no result as
    // well.
    if (checkExhausted && allExhausted && !Filtered(s)) {
        if (!closest) return 3;
        for (std::uint32_t k = 0; k < s->entry_count; ++k) {
            if (listed(k) && (chosen < 0 || s->entries[k].feature > s->entries[chosen].feature)) chosen = k;
        }
        if (chosen < 0) return 3;
    } else {
        std::int64_t const size = std::int64_t{s->name_last} - s->name_first + 1;
        // Two passes: the first, if closest holds, looks for the farthest feature still within
        // span of the current one; the second takes the nearest. When closest is false, the first
        // pass is already the plain one and ends the loop.
        for (bool const near : {closest, false}) {
            std::int64_t found = -1, distance = 0;
            for (std::uint32_t k = 0; k < s->entry_count; ++k) {
                if (!listed(k) || s->entries[k].exhausted) continue;
                std::int64_t d = forward ? std::int64_t{s->entries[k].feature} - s->current
                                         : std::int64_t{s->current} - s->entries[k].feature;
                // Distances run in the direction of the walk and wrap around the name range. Going
                // forward from 100 in a range of 50, feature 104 is 4 away and feature 98 is 48
                // away, so 104 wins the plain pass.
                if (d < 0) d += size;
                bool const better =
                    near ? best < d && d < span && (found < 0 || d > distance) : found < 0 || d < distance;
                if (better) found = k, distance = d;
            }
            chosen = found;
            if (chosen >= 0 || !near) break;
        }
        if (chosen < 0) return 3;
    }
    s->current_entry = static_cast<std::uint8_t>(chosen);
    s->current = s->entries[chosen].feature;
    return ReadCurrentName(wa, s);
}

// The list indexes lo … hi of an entry's list, a subclass's or a group's, that hold the features of the name range:
// the whole list for the whole range, else the range's run found by name or, with option bit 0, taken from `cache`.
int ListRange(MDB_mdr_feat_sws_type* s, ListContext_t* c, MDB_mdr_list_cache_type& cache, std::uint16_t key,
              std::uint32_t options, std::int64_t* lo, std::int64_t* hi) {
    MDB_mdr_feat_grp_sws_type& e = s->entries[c->entry];
    // The sum is made in 64 bits so that a name_last of 0xFFFFFFFF cannot wrap to 0. With 500
    // features, 0 … 499 is the whole range, which needs no search and no cache.
    if (s->name_first == 0 && std::uint64_t{s->name_last} + 1 == s->total) {
        cache.valid = 0;
        *lo = 0;
        *hi = std::int64_t{e.length} - 1;
        return e.length == 0 ? MDB_NONE : MDB_DONE;
    }
    std::int64_t first = 0;
    std::uint32_t count = 0;
    if ((options & MDB_MDR_TA_OPT_CACHED) && cache.valid && cache.key == key && cache.name_first == s->name_first &&
        cache.name_last == s->name_last) {
        first = cache.first;
        count = cache.count;
    } else {
        std::uint32_t const current = s->current;
        // The search by number is borrowed for the range: current and matches describe its
        // features for a moment, so 0-based names 99 … 149 look for numbers 100 … 150. current is
        // put back before the status is looked at, so a failure doesn't leave it changed; matches
        // is not restored, and NearestInList sets it anew.
        s->current = s->name_first + 1;
        s->matches = s->name_last - s->name_first + 1;
        count = ListSearch(c, 0, std::int64_t{e.length} - 1, &first);
        s->current = current;
        if (c->status != MDB_DONE) return c->status;
        // The cache is marked valid only after all its fields are written. An empty result is
        // stored as well, so a repeated call finds out without a search that the list has nothing
        // in this range.
        cache.valid = 0;
        cache = {0, key, s->name_first, s->name_last, static_cast<std::uint32_t>(first), count};
        cache.valid = 1;
    }
    if (count == 0) {
        e.exhausted = 1;
        return MDB_NONE;
    }
    *lo = first;
    *hi = first + count - 1;
    return MDB_DONE;
}

// The nearest feature of one entry within list indexes lo … hi: the element nearest the typed text, clamped into
// the range, then the first accepted one walking from it, the edge of its name's run where the mode asks for it, and
// for a matching search the check that its name matches.
int NearestInList(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s, ListContext_t* c, char (&work)[151],
                  std::int64_t lo, std::int64_t hi) {
    MDB_mdr_feat_grp_sws_type& e = s->entries[c->entry];
    std::uint32_t const mode = Mode(s);
    bool const wrap = Wraps(s);
    // Looks for the single feature in s->current by number. If the list does not hold it, index is
    // where it would stand, which may be one past hi.
    s->matches = 1;
    std::int64_t index = 0;
    ListSearch(c, lo, hi, &index);
    if (c->status != MDB_DONE) return c->status;
    bool const group = e.subclass_key == cGroupList;
    if (group) {
        if (index >= lo && index <= hi) {
            int const status = LoadElement(c, index);
            if (status != MDB_DONE) return status;
            // For BEFORE, an element other than the feature itself lies after it, so the one
            // before is wanted. With 90 and 110 in the list and 100 sought, the search stops at
            // 110 and this goes back to 90. The index may fall below lo here, which the clamp
            // deals with.
            if (mode == MDB_MDR_TA_BEFORE && e.feature != s->current) --index;
        }
        // Nothing in this list lies at or after the feature. With other entries to choose from,
        // this one is marked so that find_match passes over it, though the clamp still gives it an
        // element to hold.
        if (TriesBack(s) && index > hi && s->entry_count > 1) e.exhausted = 1;
        index = mdb_mdr_ta_clamp(index, lo, hi, wrap);
        if (!mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    } else {
        if (!mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
        if (index >= lo && index <= hi) {
            int const status = LoadElement(c, index);
            if (status != MDB_DONE) return status;
            if (mode == MDB_MDR_TA_BEFORE && e.feature != s->current) --index;
        }
        index = mdb_mdr_ta_clamp(index, lo, hi, wrap);
    }
    int status = LoadElement(c, index);
    if (status != MDB_DONE) return status;
    bool accepted = false;
    if (SubtypeAdmitted(e, e.subtype)) status = Accepted(wa, s, e.feature, &accepted);
    if (status != MDB_DONE) return status;
    bool const forward = mode != MDB_MDR_TA_BEFORE;
    if (!accepted) {
        status = WalkEntry(wa, s, c->entry, forward, wrap, lo, hi, false);
        // The turn round applies when neither wrap nor the other mask bit is set. A hit found this
        // way leaves the entry marked exhausted, so the move to the run's edge below is skipped.
        if (status == MDB_NONE && TriesBack(s)) {
            e.exhausted = 1;
            status = WalkEntry(wa, s, c->entry, !forward, false, lo, hi, false);
        }
        if (status != MDB_DONE) return status;
    }
    if (!e.exhausted && RunBoundary(s)) {
        status = FeatName(wa, e.feature, work, sizeof work);
        if (status != MDB_DONE) return status;
        // From here the list is searched by name: matches is 0 and the text is the name of the
        // element found. With first = 20 and run = 4, BEFORE takes index 20 and the other modes
        // 23.
        s->matches = 0;
        ListContext_t byName = *c;
        byName.typed = work;
        byName.n = s->typed_length;
        std::int64_t first = 0;
        std::uint32_t const run = ListSearch(&byName, lo, hi, &first);
        if (byName.status != MDB_DONE) return byName.status;
        if (run != 0) {
            index = mode == MDB_MDR_TA_BEFORE ? first : first + run - 1;
            status = LoadElement(c, index);
            if (status == MDB_DONE && SubtypeAdmitted(e, e.subtype))
                status = Accepted(wa, s, e.feature, &accepted);
            else
                accepted = false;
            if (status != MDB_DONE) return status;
            // The edge was refused, so the walk goes back into the run: forward from its first
            // element, backward from its last. If it finds none, the entry ends with that status.
            if (!accepted) status = WalkEntry(wa, s, c->entry, mode == MDB_MDR_TA_BEFORE, false, lo, hi, false);
            if (status != MDB_DONE) return status;
        }
    }
    if (mode == MDB_MDR_TA_MATCHING) {
        status = FeatName(wa, e.feature, s->text, s->text_size);
        if (status != MDB_DONE) return status;
        if (mdb_mdr_ta_compare(wa, c->typed, s->text, s->typed_length) != MDB_BSCF_MATCH) {
            e.exhausted = 1;
            return MDB_NONE;
        }
    }
    return MDB_DONE;
}

int splfnd_nrst_feat_one_scls(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* s,
                              std::uint32_t options) {
    int status = 0;
    if (Mode(s) == MDB_MDR_TA_MATCHING) {
        status = ReadCurrentName(wa, s);
        if (status != MDB_DONE) return status;
    }
    char work[MDB_MDR_TA_TEXT_SIZE];
    mdb_mdr_ta_copy(work, text);
    mdb_mdr_ta_cut(work);
    ListContext_t c{wa, work, s->typed_length, s, 0, 0};
    std::uint32_t const found = s->current;
    std::int64_t lo = 0, hi = 0;
    status = ListRange(s, &c, wa->values.subclass_cache, s->entries[0].subclass_key, options, &lo, &hi);
    if (status == MDB_DONE) status = NearestInList(wa, s, &c, work, lo, hi);
    // Without a map or region filter, a subclass that has nothing to offer still ends in success,
    // with current back on the feature found by name over all features. With such a filter the
    // caller gets no result instead.
    if (status == MDB_NONE && !Filtered(s)) {
        s->current = found;
        return MDB_DONE;
    }
    if (status != MDB_DONE) return status;
    s->current_entry = 0;
    s->current = s->entries[0].feature;
    return ReadCurrentName(wa, s);
}

int splfnd_nrst_feat_grp(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* s,
                         std::uint32_t options) {
    char work[MDB_MDR_TA_TEXT_SIZE];
    std::uint32_t const found = s->current;
    std::uint32_t const headers = mdb::MdrTable(wa, MDB_MDR_FEAT_HEADERS).count;
    for (std::uint32_t k = 0; k < s->entry_count; ++k) {
        MDB_mdr_feat_grp_sws_type& e = s->entries[k];
        // The list search looks for the number in s->current, so it must be the found feature
        // again for each entry. The text is copied again too, because NearestInList may have
        // overwritten work with a feature name.
        s->current = found;
        mdb_mdr_ta_copy(work, text);
        mdb_mdr_ta_cut(work);
        HeaderContext_t header{wa, e.type, 0, 0, 0};
        std::uint32_t at = 0;
        int status = 3;
        // Zeroed first, so that a group no header names is left with an empty list, which
        // find_match and StepGroups pass over. If the search fails rather than finding nothing,
        // the status in the context ends the whole call.
        e.base = e.length = 0;
        if (headers != 0 && mdb_binary_search(feat_hdr_bscf, &header, 0, headers - 1, &at) != 0) {
            e.base = header.first;
            e.length = header.length;
            status = 0;
        } else if (header.status != MDB_DONE) {
            return header.status;
        }
        ListContext_t c{wa, work, s->typed_length, s, k, 0};
        std::int64_t lo = 0, hi = 0;
        if (status == MDB_DONE) status = ListRange(s, &c, wa->values.group_cache, e.type, options, &lo, &hi);
        if (status == MDB_DONE) status = NearestInList(wa, s, &c, work, lo, hi);
        // One entry without a result does not end the search; it is marked and the next one gets
        // its turn. Only when find_match can choose none of them does the caller get no result.
        if (status == MDB_NONE) {
            e.exhausted = 1;
            status = 0;
        }
        if (status != MDB_DONE) return status;
    }
    s->current = found;
    std::uint32_t const mode = Mode(s);
    return find_match(wa, s, mode != MDB_MDR_TA_BEFORE, mode != MDB_MDR_TA_MATCHING, RunBoundary(s));
}

// The subclass of a one-entry filter with one subtype bit: the entry's list in the name duplicates.
void ToSubclass(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s) {
    MDB_mdr_feat_grp_sws_type& e = s->entries[0];
    std::uint32_t const mask = e.subtype_mask;
    // mask & (mask - 1) clears the lowest set bit, so it is 0 for a single subtype: 0x8 passes,
    // while 0xC leaves 0x8 and keeps the group route. Several entries also keep it, since just
    // entries[0] can carry a subclass.
    if (s->entry_count != 1 || mask == 0 || (mask & (mask - 1)) != 0) return;
    std::uint16_t code = 0;
    std::uint32_t const records = mdb::MdrTable(wa, MDB_MDR_FEAT_SUBCLASSES).count;
    bool found = false;
    SubclassContext_t c{wa, 0, 0, 0, 0};
    if (records != 0 && mdb_mdr_get_feat_tcs(s, 0, &code) == MDB_DONE) {
        c.key = static_cast<std::uint16_t>(code | mdb_bsf(mask));
        std::uint32_t at = 0;
        found = mdb_binary_search(fffl_bscf, &c, 0, records - 1, &at) != 0;
    }
    // Without a subclass list the key goes back to cGroupList, and splfnd_nrst_feat_grp then sets
    // base and length itself. A failed lookup is treated like a missing one, so it costs the
    // shortcut and not the search.
    e.base = found ? c.first : cNone;
    e.length = found ? c.length : 0;
    e.subclass_key = found ? c.key : cGroupList;
}

// Tells whether a feature has already been passed in the direction of the walk; equal numbers do
// not count as passed.
bool Before(std::uint32_t feature, std::uint32_t current, bool forward) {
    return forward ? feature < current : feature > current;
}

// Next and previous with group entries.
int StepGroups(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s, bool forward) {
    std::uint32_t const current = s->current_entry;
    if (current >= s->entry_count) return MDB_FAILED;
    for (std::uint32_t k = 0; k < s->entry_count; ++k) {
        if (k == current) continue;
        MDB_mdr_feat_grp_sws_type& e = s->entries[k];
        if (e.length == 0) continue;
        // An entry marked exhausted may have become useful again after a change of direction. If
        // its feature lies ahead of the current one and passes the filters, it rejoins the choice.
        // Matching mode leaves the mark, since there it also means that the names no longer match.
        if (e.exhausted && Mode(s) != MDB_MDR_TA_MATCHING && Before(s->current, e.feature, forward)) {
            bool accepted = false;
            int const status = is_in_filters(wa, s, e, &accepted);
            if (status != MDB_DONE) return status;
            if (accepted) e.exhausted = 0;
        }
        // Entries that lag behind are brought up to the current feature before the choice is made.
        // Going backward clears the mark, as an entry that ran out forward still has elements
        // behind it. The step count is bounded by the list's length, so the loop ends even if the
        // order does not move on.
        for (std::uint32_t steps = 0; steps <= e.length && Before(e.feature, s->current, forward); ++steps) {
            if (!forward) e.exhausted = 0;
            if (forward && e.exhausted) break;
            int const status = WalkEntry(wa, s, k, forward, false, 0, std::int64_t{e.length} - 1, true);
            if (status == MDB_NONE) break;
            if (status != MDB_DONE) return status;
        }
    }
    MDB_mdr_feat_grp_sws_type& e = s->entries[current];
    bool const wasExhausted = e.exhausted;
    // The current entry moves last, after the others have caught up, and s->current still holds
    // the old feature. find_match measures its distances from there.
    int status = WalkEntry(wa, s, current, forward, false, 0, std::int64_t{e.length} - 1, true);
    if (status != MDB_DONE && status != MDB_NONE) return status;
    status = find_match(wa, s, forward, false, false);
    // The mark must stand while find_match runs: the entry still holds the current feature, whose
    // distance of 0 would win. It is cleared afterwards, when it was set by this very step, so
    // that the entry stays in play.
    if (!forward && !wasExhausted && e.exhausted) e.exhausted = 0;
    return status;
}

int Step(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* s, bool forward) {
    if (wa == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    if (s->entry_count == 0 || s->entries == nullptr) return get_next_prev_all_grp(wa, s, forward);
    // A subclass key means there is a single entry with its own list, so no choice among entries
    // is needed. If the walk finds nothing, current stays on the old feature.
    if (s->entries[0].subclass_key != cGroupList) {
        MDB_mdr_feat_grp_sws_type& e = s->entries[0];
        int const status = WalkEntry(wa, s, 0, forward, false, 0, std::int64_t{e.length} - 1, true);
        if (status != MDB_DONE) return status;
        s->current_entry = 0;
        s->current = e.feature;
        return ReadCurrentName(wa, s);
    }
    return StepGroups(wa, s, forward);
}

}  // namespace

int mdb_mdr_get_feat_tcs(MDB_mdr_feat_sws_type const* state, std::uint32_t e, std::uint16_t* code) {
    *code = 0;
    if (state == nullptr || e >= state->entry_count) return MDB_FAILED;
    // A group missing from the table gives MDB_NONE with a code of 0, and ToSubclass then stays
    // with the group list.
    for (TypeCode_t const& t : g2tcs_tbl) {
        if (t.group == state->entries[e].type) {
            *code = t.code;
            return 0;
        }
    }
    return MDB_NONE;
}

// Gives the distance from the entry's position to the first element that ends its run, and so at
// least 1. At position 10, with 11 and 12 in the run and 13 starting a new one, the result is 3.
// An element that can't be read or fails the filters ends the count as well, so the walk that
// follows meets it and judges it itself.
std::uint32_t MDB_get_nmbr_dups(MDB_mdr_work_area_type* wa, std::uint32_t e, MDB_mdr_feat_sws_type* state) {
    MDB_mdr_feat_grp_sws_type const& entry = state->entries[e];
    std::uint64_t const end = std::uint64_t{entry.base} + entry.length;
    std::uint32_t count = 0;
    for (std::uint64_t p = std::uint64_t{entry.position} + 1; p < end; ++p) {
        ++count;
        Element_t element;
        if (ReadElement(wa, entry, static_cast<std::uint32_t>(p), &element) != MDB_DONE) return count;
        MDB_mdr_ufeat_type feature{};
        bool passes = false;
        if (MDB_mdr_get_feat_ex(wa, &feature, element.feature, true) != MDB_DONE) return count;
        if (FiltersPass(wa, state, feature, &passes) != MDB_DONE || !passes || element.runStart) return count;
    }
    return count + 1;  // The run reaches the list's end: what follows it lies past the end.
}

int MDB_mdr_splfnd_nrst_feat_name(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* s,
                                  std::uint32_t options) {
    if (wa == nullptr || text == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    std::uint32_t const features = FeatCount(wa);
    std::int64_t hi = std::int64_t{features} - 1;
    std::uint32_t const mode = Mode(s);
    bool const wrap = Wraps(s);
    s->position = s->total = 0;
    s->language = static_cast<std::uint8_t>(MDB_get_language());
    char work[MDB_MDR_TA_TEXT_SIZE];
    mdb_mdr_ta_copy(work, text);
    if (features == 0) return MDB_NONE;
    s->total = features;
    NameContext_t c{wa, work, 0, s, cNone, 0};
    std::int64_t lo = 0;
    MDB_mdr_name_cache_type& cache = wa->values.feat_cache;
    if (!mdb_mdr_ta_has_first_stage(s->typed_length, mode)) {
        cache.valid = 0;
    } else {
        // Matching narrows by the full typed length, the other modes by one element less: 4 or 3
        // for a typed_length of 4.
        c.n = mode == MDB_MDR_TA_MATCHING ? s->typed_length : s->typed_length - 1u;
        auto const search = [&](std::int64_t* first, int* status) {
            std::uint32_t const count = feat_srch(&c, 0, hi, first);
            *status = c.status;
            return count;
        };
        int const status =
            mdb_mdr_ta_first_stage(wa, cache, work, c.n, options & MDB_MDR_TA_OPT_CACHED, search, &lo, &hi);
        if (status != MDB_DONE) return status;
    }
    // The range left by the first stage is kept in the state as 0-based indexes. ListRange cuts
    // the entries' lists down to it, and find_match uses its size to wrap distances.
    s->name_first = static_cast<std::uint32_t>(lo);
    s->name_last = static_cast<std::uint32_t>(hi);
    c.n = s->typed_length;
    c.loaded = cNone;
    auto const search = [&](std::int64_t* found, int* status) {
        std::uint32_t const count = feat_srch(&c, lo, hi, found);
        *status = c.status;
        return count;
    };
    std::int64_t index = 0;
    std::uint32_t count = 0;
    // The name stage stays on the nearest name: the caller asks the progress callback and lands.
    int const status = mdb_mdr_ta_final_stage(
        wa, work, mode, {.wrap = wrap, .ask = MDB_MDR_TA_ASK_NEVER, .move = false}, search, lo, hi, &index, &count);
    if (status != MDB_DONE) return status;
    s->position = static_cast<std::uint32_t>(index);
    // The last probe may have been another record, or there may have been none when the
    // accelerator's answer was final. In both cases the chosen name is read now, so that s->text
    // and current agree.
    if (c.loaded != index + 1) {
        c.status = 0;
        if (feat_bscf(&c, static_cast<std::uint32_t>(index)) == MDB_BSCF_FAIL)
            return c.status != MDB_DONE ? c.status : MDB_FAILED;
    }
    s->current = c.loaded;
    s->matches = count;
    return MDB_DONE;
}

int MDB_mdr_splfnd_nrst_feat(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* s,
                             std::uint32_t options) {
    if (wa == nullptr || text == nullptr || s == nullptr || s->text == nullptr || s->text_size == 0) return MDB_FAILED;
    if (s->entry_count != 0 && s->entries == nullptr) return MDB_FAILED;
    std::uint32_t const mode = Mode(s);
    bool const wrap = Wraps(s);
    s->language = static_cast<std::uint8_t>(MDB_get_language());
    MDB_mdr_csc_fltr_type& f = s->region_filter;
    if (f.kind == 1) {
        std::uint32_t first = 0, count = 0;
        // Turns the city number in word 2 into the range of its namesakes, which the filter tests
        // by number: first 30 and count 3 give 30 … 32. This must be done before any feature is
        // judged.
        int const status = mdb_mdr_find_exact_city_matches(wa, f.word(2).number, &first, &count);
        if (status != MDB_DONE) return status;
        f.word(3).number = first;
        f.word(4).number = first + count - 1;
    }
    int status = MDB_mdr_splfnd_nrst_feat_name(wa, text, s, options);
    if (status != MDB_DONE) return status;
    if (!mdb_mdr_ta_progress(wa)) return MDB_CANCELLED;
    // The name search left the state on the nearest name. The mode's own move is applied here,
    // before any filter, and the result is what the entries' lists are searched for.
    std::int64_t const index =
        mdb_mdr_ta_land(std::int64_t{s->current} - 1, s->matches, mode, s->name_first, s->name_last, wrap);
    s->position = static_cast<std::uint32_t>(index);
    s->current = static_cast<std::uint32_t>(index + 1);
    // Marks and keys left by an earlier search must go: a stale exhausted mark would hide an entry
    // from find_match, and ToSubclass leaves the key untouched when it returns early.
    for (std::uint32_t k = 0; k < s->entry_count; ++k) {
        s->entries[k].exhausted = 0;
        s->entries[k].subclass_key = cGroupList;
    }
    if (s->entry_count == 0) {
        bool accepted = false;
        status = Accepted(wa, s, s->current, &accepted);
        if (status != MDB_DONE) return status;
        // Without type entries the list is the feature table itself, so a refused hit is followed
        // by a plain walk in the mode's direction. That walk neither wraps nor turns round.
        if (!accepted) status = get_next_prev_all_grp(wa, s, mode != MDB_MDR_TA_BEFORE);
        if (status != MDB_DONE) return status;
        return ReadCurrentName(wa, s);
    }
    ToSubclass(wa, s);
    if (s->entries[0].subclass_key != cGroupList) {
        s->entries[0].subtype = static_cast<std::uint8_t>(s->entries[0].subclass_key & 0x1F);
        return splfnd_nrst_feat_one_scls(wa, text, s, options);
    }
    return splfnd_nrst_feat_grp(wa, text, s, options);
}

int MDB_mdr_splfnd_next_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* state) {
    return Step(wa, state, true);
}

int MDB_mdr_splfnd_prev_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* state) {
    return Step(wa, state, false);
}
