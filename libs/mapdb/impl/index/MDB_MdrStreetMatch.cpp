// Street matching and exact postcode matches.
#include "index/MDB_MdrStreetMatch.h"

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
#include "index/MDB_MdrStreetTypeAhead.h"
#include "index/MDB_MdrTypeAhead.h"

namespace {

using mdb::cNone;
constexpr std::uint32_t cFullName = MDB_LBL_OPT_KEEP_CODE_PAGE | MDB_LBL_OPT_WHOLE_NAME;
// Differs from cFullName only in leaving out the parts around the name's body.
constexpr std::uint32_t cBodyName = MDB_LBL_OPT_KEEP_CODE_PAGE | MDB_LBL_OPT_WHOLE_NAME | MDB_LBL_OPT_BODY_ONLY;

using mdb::cMdrLocalitySections;

std::uint32_t SectionCount(MDB_mdr_work_area_type const* wa, std::uint8_t kind) {
    return mdb::MdrLocalityCount(wa, kind);
}

// The key is the left side of each comparison, so a negative result means that the key belongs
// before the probed record.
int Order(std::int8_t compared) {
    return compared < 0 ? MDB_BSCF_BEFORE : compared > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

// Record i + 1 of the context's kind, within its section (and its block).
int Element(mdb_mdr_street_ctx_type* c, std::uint32_t i, MDB_mdr_ustreet_type* street) {
    // The kind is tested first, so the section count is asked only for a kind in range. A city
    // block narrows the range further to its own entries.
    bool const outside = c->kind > MDB_LLOC_COUNTRIES || i >= SectionCount(c->wa, c->kind) ||
                         (c->kind == MDB_LLOC_CITIES && c->use_block && i >= c->block.entry_count);
    if (outside) {
        c->status = 1;
        return MDB_BSCF_FAIL;
    }
    // The search counts from 0 and records from 1. The status stays in the context, because the
    // search callback can only answer MDB_BSCF_FAIL.
    c->status = mdb_mdr_get_lloc_rec(c->wa, street, i + 1, c->kind, c->use_block, &c->block);
    return c->status != MDB_DONE ? MDB_BSCF_FAIL : MDB_BSCF_MATCH;
}

struct PcodeContext_t {
    MDB_mdr_work_area_type* wa;
    char const* key;
    // cNone turns off the comparison by label, so that names alone decide.
    std::uint32_t key_lbl;
    // Counts one element past the key's own, so that the end of the name is compared as well.
    std::uint32_t length;
    // Carries the reason for a failure past the search; it is checked before the result is used.
    int status;
};

int mdb_mdr_exact_pcode_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<PcodeContext_t*>(context);
    // Preset, so that a probe outside the section leaves an error behind; the read below replaces
    // it.
    c->status = 1;
    if (i >= mdb::MdrTable(c->wa, MDB_MDR_POSTCODES).count) return MDB_BSCF_FAIL;
    MDB_mdr_upcode_type postcode{};
    c->status = MDB_mdr_get_pcode(c->wa, &postcode, i + 1);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    // Equal labels mean equal names, which saves reading the text. Different labels prove nothing,
    // so the text is compared then.
    if (c->key_lbl != cNone && c->key_lbl == postcode.lbl) return MDB_BSCF_MATCH;
    char name[151];
    c->status = MDB_mdr_get_lbl(c->wa, &postcode, MDB_MDR_LBL_POSTCODE, name, sizeof name, MDB_LBL_OPT_KEEP_CODE_PAGE);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    // With the end included, key 123 compares 4 elements and does not match 1234.
    return Order(mdb_chr_strncmp_lvls(&c->wa->srt, c->key, name, c->length, 0));
}

// The locality of a match list: the kind, the number and the street's record, through the city's block.
struct Locality_t {
    std::uint8_t kind = MDB_LLOC_STREETS;
    // cNone stands for no locality, that is, the whole street section.
    std::uint32_t number = cNone;
    std::uint32_t street = 0;
};

int SetUpLocality(MDB_mdr_work_area_type* wa, MDB_csc_type const* filter, std::uint32_t n, Locality_t* out) {
    *out = {MDB_LLOC_STREETS, cNone, n};
    // No usable filter is not an error: the whole street section is searched with n as the
    // street's number.
    if (filter == nullptr || filter->kind == 0 || filter->id == 0 || filter->id == cNone) return MDB_DONE;
    if (filter->kind == MDB_LLOC_CITIES) {
        std::uint32_t const flags = mdb::MdrTable(wa, MDB_MDR_CITY_LLOCS).flags;
        // Without this flag the city section is used directly, and n already counts its records.
        // If the section is empty, the default of all streets stays.
        if (!(flags & 0x40000)) {
            if (SectionCount(wa, MDB_LLOC_CITIES) != 0) *out = {MDB_LLOC_CITIES, filter->id, n};
            return MDB_DONE;
        }
        if (!(flags & 0x20000)) return MDB_FAILED;
        MDB_mdr_city_lloc_blk_info_type block{};
        int const status = mdb_mdr_get_city_lloc_blk_info(wa, filter->id, &block);
        if (status != MDB_DONE) return status;
        // n counts from 1 within the city's block here, not within the whole section.
        if (n == 0 || n > block.entry_count) return MDB_FAILED;
        std::uint32_t entry = 0;
        if (MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &entry, block.block_start, 0, block.width, n - 1) != MDB_DONE)
            return MDB_FAILED;
        // A city's entries lead to records of the state section if there is one, otherwise to
        // those of the country section.
        std::uint8_t const kind = SectionCount(wa, MDB_LLOC_STATES) != 0      ? MDB_LLOC_STATES
                                  : SectionCount(wa, MDB_LLOC_COUNTRIES) != 0 ? MDB_LLOC_COUNTRIES
                                                                              : 0;
        // The packed entry is an offset from the block's base: base 1000 and entry 7 give street
        // 1007. The sum is formed in 64 bits so that one too large for a record number is noticed
        // and refused.
        std::uint64_t const street = std::uint64_t{entry} + block.base;
        if (kind == 0 || block.spelled_rnum == 0 || street > 0xFFFFFFFF) return MDB_FAILED;
        *out = {kind, block.spelled_rnum, static_cast<std::uint32_t>(street)};
        return MDB_DONE;
    }
    // An empty state or country section leaves the default, and the search runs over all streets.
    if ((filter->kind == MDB_LLOC_STATES || filter->kind == MDB_LLOC_COUNTRIES) &&
        SectionCount(wa, filter->kind) != 0) {
        *out = {filter->kind, filter->id, n};
    }
    return MDB_DONE;
}

std::uint8_t LabelKind(std::uint8_t kind) {
    // Holds for localities only; for plain streets BodyRange takes a branch that does not call
    // this.
    return kind == MDB_LLOC_CITIES ? 1 : kind == MDB_LLOC_STATES ? 9 : 10;
}

// The body range: by the kind's accelerator, the street locality index or the locality's range.
int BodyRange(MDB_mdr_work_area_type* wa, std::uint8_t kind, std::uint32_t locality, char const* body, std::int64_t* lo,
              std::int64_t* hi) {
    // Sets the part of the section in which the body can lie, as a range from 0 with both ends
    // included. The range may be too wide, since the search over it compares names, but it must
    // not leave out a match.
    std::uint8_t const t = mdb_mdr_get_lloc_acc_tbl_num(wa, kind);
    if (t != 0) {
        if (kind > MDB_LLOC_COUNTRIES) return MDB_FAILED;
        MDB_mdr_splfnd_tbl_type table{};
        int status = mdb_mdr_get_splfnd_tbl(wa, t, SectionCount(wa, kind), &table);
        std::uint32_t f = 0, c = 0;
        // The length goes in collation elements, not in bytes.
        std::uint32_t const length = mdb_mdr_ta_elements(wa, body);
        if (status == MDB_DONE) {
            // The whole street section has no locality to limit it, so only the other kinds pass
            // one.
            status = kind == MDB_LLOC_STREETS ? mdb_mdr_accel_srch(wa, &table, &f, &c, nullptr, body, length, false)
                                              : mdb_mdr_csc_accel_srch(wa, &table, &f, &c, nullptr, body, length,
                                                                       locality, LabelKind(kind), false);
        }
        if (status != MDB_DONE) return status;
        // The accelerator counts from 1, so 0 is no result. First 21 with count 5 becomes 20..24,
        // and a count of 0 still leaves the one record 20.
        if (f == 0) return MDB_FAILED;
        *lo = std::int64_t{f} - 1;
        *hi = *lo + std::max<std::int64_t>(std::int64_t{c} - 1, 0);
        return MDB_DONE;
    }
    if (kind == MDB_LLOC_STREETS) {
        std::uint32_t const records = mdb::MdrTable(wa, MDB_MDR_STREET_INDEX).count;
        // An index of at most one record narrows nothing, so the caller's range over the whole
        // section stays as it was.
        if (records <= 1) return MDB_DONE;
        mdb_mdr_lloc_ndx_ctx_type index{wa, body, 0};
        std::uint32_t at = 0;
        std::uint32_t found = mdb_binary_search(lloc_ndx_bscf, &index, 0, records - 1, &at);
        if (index.status != MDB_DONE) return index.status;
        // The index is sparse: names that sort before the first matching prefix may lie in the record before it.
        if (found == 0) {
            // The name sorts before the first index record, so only the very first street is left
            // to compare.
            if (at == 0) {
                *lo = *hi = 0;
                return MDB_DONE;
            }
            // Steps back to the record before the insertion point: at 4 of 10 becomes record 3,
            // with found set to 1.
            at = std::min(at, records) - 1;
            found = 1;
        } else if (at != 0) {
            // Takes in the record before the matches too: at 4 with 2 found becomes 3 with 3.
            --at;
            ++found;
        }
        std::uint32_t first = 0, next = 0, ignored = 0;
        int status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, at, &first, &next);
        // The start comes from the first index record and the end from the last one; with a single
        // record both come from the same call.
        if (status == MDB_DONE && found > 1)
            status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, at + found - 1, &ignored, &next);
        if (status != MDB_DONE) return status;
        // First 101 and next 201 become 100..200. The upper end is the street that opens the next
        // index record; it is kept in, but cut to the section's last street.
        if (first == 0 || next < first) return MDB_FAILED;
        *lo = std::int64_t{first} - 1;
        *hi = std::min<std::int64_t>(std::int64_t{next} - 1, std::int64_t{SectionCount(wa, kind)} - 1);
        return MDB_DONE;
    }
    // These bounds already count from 0 and are taken over unchanged; they are signed, and Search
    // treats a negative start as an empty range.
    std::int32_t first = 0, last = 0;
    int const status = mdb_mdr_get_csc_lloc_range(wa, locality, kind, &first, &last);
    if (status != MDB_DONE) return status;
    *lo = first;
    *hi = last;
    return MDB_DONE;
}

std::uint32_t Search(mdb_bscf_type compare, mdb_mdr_street_ctx_type* c, std::int64_t lo, std::int64_t hi,
                     std::uint32_t* first) {
    *first = static_cast<std::uint32_t>(std::max<std::int64_t>(lo, 0));
    // An empty or negative range has to stop here, since the casts below would turn -1 into
    // 4294967295. The first position is set all the same.
    if (hi < lo || lo < 0) return 0;
    return mdb_binary_search(compare, c, static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), first);
}

}  // namespace

int mdb_mdr_street_body_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<mdb_mdr_street_ctx_type*>(context);
    MDB_mdr_ustreet_type street{};
    if (Element(c, i, &street) != MDB_BSCF_MATCH) return MDB_BSCF_FAIL;
    int answer = MDB_BSCF_MATCH;
    // The label can replace the text only if the record has no prefix; with one, the label names
    // more than the body.
    if (street.lbl == cNone || street.lbl != c->key_lbl || street.prefix_len != 0) {
        char body[151];
        c->status = MDB_mdr_get_lbl(c->wa, &street, MDB_MDR_LBL_BODY, body, sizeof body, cBodyName);
        if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
        answer = Order(mdb_chr_strncmp_lvls(&c->wa->srt, c->key, body, c->length, 0));
    }
    // Remembers the last position that matched, not necessarily the first of the matches.
    if (answer == MDB_BSCF_MATCH) c->matched = i;
    return answer;
}

// Looks for records with the same full name and prefix length among those that share a body. Given
// the street's own position, a mismatch steers the search towards it, since full names need not be
// in order inside a body range.
int mdb_mdr_exact_street_name_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<mdb_mdr_street_ctx_type*>(context);
    MDB_mdr_ustreet_type street{};
    if (Element(c, i, &street) != MDB_BSCF_MATCH) return MDB_BSCF_FAIL;
    // Own position 42 and probe 40 answer AFTER, so the search moves up; probe 44 moves it down.
    auto const byPosition = [&] { return i < c->own ? MDB_BSCF_AFTER : MDB_BSCF_BEFORE; };
    if (street.lbl != cNone && c->own != cNone) {
        // The same label with another prefix length is a different match, so both must agree.
        if (street.lbl == c->key_lbl && street.prefix_len == c->key_prefix) return MDB_BSCF_MATCH;
        return byPosition();
    }
    char name[151];
    c->status = MDB_mdr_get_lbl(c->wa, &street, MDB_MDR_LBL_STREET, name, sizeof name, cFullName);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    // Takes the longer of the two names and its end, so neither can match as the mere beginning of
    // the other.
    std::uint32_t const length = std::max(c->length, mdb_mdr_ta_elements(c->wa, name) + 1);
    std::int8_t const order = mdb_chr_strncmp_lvls(&c->wa->srt, c->key, name, length, 0);
    if (order == 0 && street.prefix_len == c->key_prefix) return MDB_BSCF_MATCH;
    // Without an own position only the order of names can steer. Equal names with different prefix
    // lengths count as AFTER, so that the search still has a direction.
    if (c->own == cNone) return order >= 0 ? MDB_BSCF_AFTER : MDB_BSCF_BEFORE;
    return byPosition();
}

// Steers by the order of full names alone, without own position or prefix length. It serves a
// street that has a prefix.
int exact_street_name_bscf(void* context, std::uint32_t i) {
    auto* c = static_cast<mdb_mdr_street_ctx_type*>(context);
    MDB_mdr_ustreet_type street{};
    if (Element(c, i, &street) != MDB_BSCF_MATCH) return MDB_BSCF_FAIL;
    if (street.lbl != cNone && street.lbl == c->key_lbl) return MDB_BSCF_MATCH;
    char name[151];
    c->status = MDB_mdr_get_lbl(c->wa, &street, MDB_MDR_LBL_STREET, name, sizeof name, cFullName);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return Order(mdb_chr_strncmp_lvls(&c->wa->srt, c->key, name, c->length, 0));
}

int mdb_mdr_find_street_matches(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t kind, std::uint32_t locality,
                                std::uint32_t* bodyFirst, std::uint32_t* bodyCount, std::uint32_t* exactFirst,
                                std::uint32_t* exactCount, bool noPrefix, char const* bodyText, char const* fullText) {
    *bodyFirst = *bodyCount = *exactCount = 0;
    *exactFirst = cNone;
    // The results are cleared before this check, so a refused call leaves no matches and cNone as
    // the exact position.
    if (wa == nullptr || kind > MDB_LLOC_COUNTRIES) return MDB_FAILED;
    char full[151] = {}, body[151] = {};
    std::uint32_t label = cNone, prefix = 0;
    // Both texts are needed; if one is missing, both are ignored and the names come from record n.
    if (bodyText != nullptr && fullText != nullptr) {
        // The buffers start zeroed and the last byte is never written, so a name cut at 150 bytes
        // still ends properly.
        std::strncpy(full, fullText, sizeof full - 1);
        std::strncpy(body, bodyText, sizeof body - 1);
    } else {
        MDB_mdr_ustreet_type street{};
        int status = mdb_mdr_get_lloc_rec(wa, &street, n, kind, false, nullptr);
        if (status == MDB_DONE) status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_STREET, full, sizeof full, cFullName);
        if (status == MDB_DONE) {
            // noPrefix chooses which label kind the body is taken from; the body option applies to
            // both.
            status = MDB_mdr_get_lbl(wa, &street, noPrefix ? MDB_MDR_LBL_BODY : MDB_MDR_LBL_STREET, body, sizeof body,
                                     cBodyName);
        }
        if (status != MDB_DONE) return status;
        label = street.lbl;
        prefix = street.prefix_len;
    }
    // Starts with all streets, because BodyRange may return without changing the range.
    std::int64_t lo = 0, hi = std::int64_t{mdb::MdrTable(wa, MDB_MDR_STREETS).count} - 1;
    int status = BodyRange(wa, kind, locality, body, &lo, &hi);
    if (status != MDB_DONE) return status;
    // A record's label stands for the body only where the body is the whole name.
    std::uint32_t const bodyLabel = noPrefix && prefix != 0 ? cNone : label;
    // No own position here: bodies are found by their order. One element is added to the length so
    // that a body matches only as a whole.
    mdb_mdr_street_ctx_type c{wa, body, bodyLabel, prefix, cNone, cNone, mdb_mdr_ta_elements(wa, body) + 1,
                              0,  kind, false,     {}};
    std::uint32_t first = 0;
    // The positions found count from 0. This range also bounds the exact search below, so it has
    // to come first.
    std::uint32_t const count = Search(mdb_mdr_street_body_bscf, &c, lo, hi, &first);
    if (c.status != MDB_DONE) return c.status;
    *bodyFirst = first;
    *bodyCount = count;
    bool const marks = mdb::MdrTable(wa, cMdrLocalitySections[kind]).flags & 0x2;
    bool const given = bodyText != nullptr && fullText != nullptr;
    // Marks in the records can answer for a street of the index itself without a prefix. Given
    // texts belong to no record, so they take the search below.
    if (marks && !given && prefix == 0) {
        status = mdb_mdr_find_exact_strt_mtch_msb(wa, n, kind, exactFirst, exactCount);
        // A failure here takes back the exact position only; the body range already found stays in
        // the results.
        if (status != MDB_DONE) *exactFirst = cNone;
        return status;
    }
    // No body match means no exact match either, which is a success with a count of 0.
    if (count == 0) return MDB_DONE;
    // Record n sits at position n - 1. Given texts have no position, which leaves the name order
    // to steer the search.
    mdb_mdr_street_ctx_type exact{
        wa, full, label, prefix, given ? cNone : n - 1, cNone, mdb_mdr_ta_elements(wa, full) + 1, 0, kind, false, {}};
    std::uint32_t at = 0;
    // Only the body matches are searched: first 40 and count 6 give 40..45.
    std::uint32_t const matches = Search(prefix != 0 ? exact_street_name_bscf : mdb_mdr_exact_street_name_bscf, &exact,
                                         first, std::int64_t{first} + count - 1, &at);
    if (exact.status != MDB_DONE) return exact.status;
    *exactCount = matches;
    *exactFirst = matches != 0 ? at : cNone;
    return MDB_DONE;
}

namespace {

// The match list's settings, and the list.
struct List_t {
    MDB_mdr_strt_mtch_type* entries;
    std::uint32_t* count;
    // The number of entries the caller's array can hold; `count` is both the fill level and the
    // next free place.
    std::uint32_t capacity;
    std::uint32_t const* maps;
    // 0 lets the streets of every map pass.
    std::uint32_t mapCount;
    bool exactOnly, prefixRule;
};

// One cycle: the matches of street n of the locality enter the list; duplicates are looked for among the entries
// from `cycleStart` on.
int Cycle(MDB_mdr_work_area_type* wa, List_t const& list, Locality_t const& locality, std::uint32_t n) {
    std::uint32_t const cycleStart = *list.count;
    std::uint32_t bodyFirst = 0, bodyCount = 0, exactFirst = 0, exactCount = 0;
    // The prefix rule and noPrefix are opposites, so the body is cut differently depending on the
    // rule.
    int status = mdb_mdr_find_street_matches(wa, n, locality.kind, locality.number, &bodyFirst, &bodyCount, &exactFirst,
                                             &exactCount, !list.prefixRule, nullptr, nullptr);
    if (status != MDB_DONE) return status;
    // Without an exact match an empty range is put at the start of the body range. The first two
    // passes then do nothing and the third covers all the body matches.
    if (exactFirst == cNone) exactFirst = bodyFirst, exactCount = 0;
    std::uint64_t const exactEnd = std::uint64_t{exactFirst} + exactCount,
                        bodyEnd = std::uint64_t{bodyFirst} + bodyCount;
    // Exact matches come first, then the rest on both sides. With bodies 40..45 and exact matches
    // 42..43 the order is 42, 43, 40, 41, 44, 45.
    struct Pass_t {
        std::uint64_t first, end;
    } const passes[] = {{exactFirst, exactEnd}, {bodyFirst, exactFirst}, {exactEnd, bodyEnd}};
    for (int pass = 0; pass < (list.exactOnly ? 1 : 3); ++pass) {
        for (std::uint64_t i = passes[pass].first; i < passes[pass].end; ++i) {
            MDB_mdr_ustreet_type street{};
            status =
                mdb_mdr_get_lloc_rec(wa, &street, static_cast<std::uint32_t>(i + 1), locality.kind, false, nullptr);
            if (status != MDB_DONE) return status;
            bool const prefixed = street.prefix_len != 0;
            if (list.prefixRule && prefixed) continue;
            // Streets with a prefix skip both the map filter and the search for duplicates, so one
            // map may appear several times through them.
            if (!prefixed) {
                std::uint32_t const* const end = list.maps + list.mapCount;
                // A map count without a map list lets no street through unless it has a prefix.
                if (list.mapCount != 0 && (list.maps == nullptr || std::find(list.maps, end, street.map_rnum) == end)) {
                    continue;
                }
                // One entry per map is enough for streets without a prefix. As the exact pass runs
                // first, the entry kept is the exact one where there is one.
                bool const duplicate = std::any_of(
                    list.entries + cycleStart, list.entries + *list.count,
                    [&](MDB_mdr_strt_mtch_type const& e) { return e.map_rnum == street.map_rnum && !e.prefixed; });
                if (duplicate) continue;
            }
            // Tested after the filters, so a full list fails only when one more entry is really
            // due. The entries made so far stay valid.
            if (*list.count >= list.capacity) return MDB_NO_ROOM;
            // Keeps the low 22 bits of the label offset. The exact mark is set only under the
            // prefix rule, even though the first pass always holds the exact matches.
            list.entries[(*list.count)++] = {street.map_rnum, street.lbl_offset & 0x3FFFFF,
                                             static_cast<std::uint8_t>(list.prefixRule && pass == 0 ? 1 : 0),
                                             static_cast<std::uint8_t>(prefixed), static_cast<std::uint8_t>(prefixed)};
        }
    }
    return MDB_DONE;
}

// Bounds the work, since the number of variants multiplies with each character that can be
// changed.
constexpr std::uint32_t cMaxVariants = 1024;

// The variants of a name: each moves one character to its successor in the alphabet, right to left; a move left of
// the first position changed restores the name after it.
class Variants_t {
public:
    // mLast holds the alphabet's length at first and becomes the index of its last character in
    // the body. For alphabet abc and name ab, Next gives ac, bb, bc, cb, cc and then false.
    Variants_t(char const* alphabet, char const* name) : mAlphabet(alphabet), mLast(std::strlen(alphabet)) {
        std::memcpy(mName, name, strnlen(name, sizeof mName - 1));
        std::memcpy(mSaved, mName, sizeof mName);
        // Starts behind the last character, with mK at its end value, so that the first call of
        // Next looks for a position to change.
        mAt = std::strlen(mName);
        mLast = mLast == 0 ? 0 : mLast - 1;
        mK = mLast;
    }

    // The next variant: false when none is left.
    bool Next() {
        // An alphabet of fewer than two characters has no successors to offer.
        if (mLast == 0 || ++mMade > cMaxVariants) return false;
        // The character at mAt still has successors, so the position stays and only the character
        // moves on.
        if (mK != mLast) {
            mName[mAt] = mAlphabet[++mK];
            return true;
        }
        while (mAt != 0) {
            --mAt;
            // The last character of the alphabet is left out of the search, as it has no
            // successor. It and characters foreign to the alphabet are passed over.
            char const* const hit = std::find(mAlphabet, mAlphabet + mLast, mName[mAt]);
            if (hit == mAlphabet + mLast) continue;
            mK = static_cast<std::size_t>(hit - mAlphabet) + 1;
            mName[mAt] = mAlphabet[mK];
            if (mFirst == cNone) {
                // The rightmost position that can change; the scan starts again from here after
                // each move further left.
                mFirst = mAt;
            } else if (mAt < mFirst) {
                // Like a carry in counting: after ac the a becomes b and the c returns to the
                // saved b, giving bb. Without this, bb would be missed.
                std::memcpy(mName + mAt + 1, mSaved + mAt + 1, sizeof mName - mAt - 1);
                mAt = mFirst + 1;
                mK = mLast;
            }
            return true;
        }
        return false;
    }
    // Points into the object, so the text changes with each call of Next.
    char const* Name() const { return mName; }

private:
    char const* mAlphabet;
    std::size_t mLast;
    char mName[152] = {};
    char mSaved[152] = {};
    std::size_t mAt = 0, mK = 0;
    std::size_t mFirst = cNone;
    std::uint32_t mMade = 0;
};

}  // namespace

int MDB_mdr_get_street_mtch_list(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_strt_mtch_type* entries,
                                 std::uint32_t* count, std::uint32_t capacity, std::uint32_t const* maps,
                                 std::uint32_t mapCount, bool exactOnly, MDB_csc_type const* filter, bool prefixRule,
                                 char const* variants) {
    if (count == nullptr) return MDB_FAILED;
    *count = 0;
    // No array is needed when the capacity is 0; the first entry due then gives MDB_NO_ROOM.
    if (wa == nullptr || (entries == nullptr && capacity != 0)) return MDB_FAILED;
    Locality_t locality;
    int status = SetUpLocality(wa, filter, n, &locality);
    if (status != MDB_DONE) return status;
    List_t const list{entries, count, capacity, maps, mapCount, exactOnly, prefixRule};
    // The street's own matches come first, and a failure here is the caller's failure.
    status = Cycle(wa, list, locality, locality.street);
    if (status != MDB_DONE || variants == nullptr) return status;
    MDB_mdr_ustreet_type street{};
    char name[152] = {};
    status = mdb_mdr_get_lloc_rec(wa, &street, locality.street, locality.kind, false, nullptr);
    if (status == MDB_DONE) status = MDB_mdr_get_lbl(wa, &street, MDB_MDR_LBL_STREET, name, sizeof name, cBodyName);
    // The list already holds the street's own matches, so being unable to build variants still
    // counts as success.
    if (status != MDB_DONE) return MDB_DONE;
    Variants_t variant(variants, name);
    std::uint32_t current = locality.street;
    while (variant.Next()) {
        char text[152];
        MDB_mdr_street_sws_type s{};
        s.text = text;
        s.text_size = sizeof text;
        // The field has 8 bits, so the length is cut at 255 to keep it from wrapping.
        s.typed_length =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(mdb_mdr_ta_elements(wa, variant.Name()), 255));
        s.flags = MDB_MDR_TA_MATCHING;
        s.locality = locality.number;
        // Takes the same numbers as LabelKind, plus 17 for a search over all streets.
        s.locality_kind = locality.kind == MDB_LLOC_CITIES      ? 1
                          : locality.kind == MDB_LLOC_STATES    ? 9
                          : locality.kind == MDB_LLOC_COUNTRIES ? 10
                                                                : 17;
        // Each search starts from the street found by the one before.
        s.current = current;
        status = MDB_mdr_splfnd_nrst_street(wa, variant.Name(), &s, 0);
        // A variant that no street matches is simply left out.
        if (status == MDB_NONE) continue;
        // Any other search failure ends the variants but keeps the entries found so far.
        if (status != MDB_DONE) return MDB_DONE;
        current = s.current;
        // Duplicates are looked for only within one cycle, so a variant may add a map that is
        // already in the list.
        status = Cycle(wa, list, locality, current);
        if (status != MDB_DONE) return status;
    }
    return MDB_DONE;
}

int MDB_mdr_get_max_street_mtch_cnt(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t,
                                    MDB_csc_type const* filter, bool plain, std::uint32_t* count) {
    if (wa == nullptr || count == nullptr) return MDB_FAILED;
    // Without prefixes one cycle makes at most one entry per map, so the number of maps is the
    // bound.
    std::uint32_t const maps = mdb::MdrTable(wa, MDB_MDR_MAPS).count;
    *count = maps;
    bool const prefixes = (mdb::MdrTable(wa, MDB_MDR_STREETS).flags & 0x20) ||
                          (mdb::MdrTable(wa, MDB_MDR_STATE_LLOCS).flags & 0x4) ||
                          (mdb::MdrTable(wa, MDB_MDR_CNTRY_LLOCS).flags & 0x4);
    // Counting the streets with a prefix takes a body search, which is left out without a sort
    // file, for a plain count or where no section has prefixes.
    if (!wa->srt.file || plain || !prefixes) return MDB_DONE;
    Locality_t locality;
    MDB_csc_type usable = filter != nullptr ? *filter : MDB_csc_type{cNone, 0};
    // Works on a copy of the filter. Under this flag the locality is dropped and the count covers
    // all streets.
    if ((usable.kind == MDB_LLOC_STATES || usable.kind == MDB_LLOC_COUNTRIES) &&
        (mdb::MdrTable(wa, cMdrLocalitySections[usable.kind]).flags & 0x1000)) {
        usable.kind = 0;
    }
    // A locality that cannot be set up falls back to all streets instead of failing.
    if (SetUpLocality(wa, &usable, n, &locality) != MDB_DONE) locality = {MDB_LLOC_STREETS, cNone, n};
    std::uint32_t bodyFirst = 0, bodyCount = 0, exactFirst = 0, exactCount = 0;
    int status = mdb_mdr_find_street_matches(wa, locality.street, locality.kind, locality.number, &bodyFirst,
                                             &bodyCount, &exactFirst, &exactCount, true, nullptr, nullptr);
    for (std::uint64_t i = bodyFirst; status == MDB_DONE && i < std::uint64_t{bodyFirst} + bodyCount; ++i) {
        MDB_mdr_ustreet_type street{};
        status = mdb_mdr_get_lloc_rec(wa, &street, static_cast<std::uint32_t>(i + 1), locality.kind, false, nullptr);
        // Each street with a prefix may get an entry of its own: 12 maps and 3 such streets give
        // 15. If a read fails midway, the count so far stays and the status reports the error.
        if (status == MDB_DONE && street.prefix_len != 0) ++*count;
    }
    return status;
}

// Finds the postcodes with the same name as record n, which relies on the section being in name
// order. Both n and the first match count from 1.
int mdb_mdr_find_exact_pcode_matches(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                     std::uint32_t* count) {
    *first = *count = 0;
    std::uint32_t const postcodes = mdb::MdrTable(wa, MDB_MDR_POSTCODES).count;
    if (n == cNone || n > postcodes) return MDB_FAILED;
    MDB_mdr_upcode_type postcode{};
    int status = MDB_mdr_get_pcode(wa, &postcode, n);
    if (status != MDB_DONE) return status;
    char key[151];
    status = MDB_mdr_get_lbl(wa, &postcode, MDB_MDR_LBL_POSTCODE, key, sizeof key, MDB_LBL_OPT_KEEP_CODE_PAGE);
    if (status != MDB_DONE) return status;
    bool const labels = mdb::MdrTable(wa, MDB_MDR_POSTCODES).flags & 0x4;
    // Labels are compared only if the section stores them; otherwise cNone makes every probe read
    // the name.
    PcodeContext_t c{wa, key, labels ? postcode.lbl : cNone, mdb_mdr_ta_elements(wa, key) + 1, 0};
    std::uint32_t at = 0;
    std::uint32_t const found = mdb_binary_search(mdb_mdr_exact_pcode_bscf, &c, 0, postcodes - 1, &at);
    // The position is turned into a record number afterwards: at 9 with 2 found means records 10
    // and 11.
    if (c.status != MDB_DONE) return c.status;
    *first = at + 1;
    *count = found;
    return MDB_DONE;
}
