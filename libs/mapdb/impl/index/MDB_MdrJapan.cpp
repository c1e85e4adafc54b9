// The Japanese address table of a search index.
#include "index/MDB_MdrJapan.h"

#include <algorithm>
#include <cstring>

#include "MPB_FileHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrLabels.h"

namespace {

// Upper bound for the indexes into state->levels, tested both when the levels are loaded and when
// a record is read.
constexpr std::uint32_t cLevels = 6;
constexpr std::uint32_t cDirectory = 20;  // Bytes of a level record that are read.
using mdb::cNone;
// Buffer size for a label in both comparisons, passed on as a 16-bit length. Twice this value also
// caps the loop of the natural comparison.
constexpr std::uint32_t cName = 151;
constexpr std::uint16_t cUtf8 = 65001;

// Reads four bytes as a little-endian number whatever the host's byte order. The last byte is
// widened to unsigned first, since 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t U32(std::uint8_t const* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// Six bits hold widths up to 63, more than a 32-bit field can take, which is why Unpack checks
// them afterwards.
std::uint8_t Width(std::uint32_t word, int shift) {
    return static_cast<std::uint8_t>((word >> shift) & 0x3F);
}

// Turns one 20-byte level record into the layout of that level's bit-packed entries. Two words
// hold the field widths in bits, six bits each, and the top two bits of the first word tell which
// label references are stored.
MDB_mdr_japan_level_type Unpack(std::uint8_t const* d) {
    std::uint32_t const a = U32(d + 12), b = U32(d + 16);
    MDB_mdr_japan_level_type level{};
    level.offset = U32(d);
    level.size = U32(d + 4);
    level.bits = U32(d + 8);
    level.map = Width(a, 0);
    level.lbl = Width(a, 6);
    level.coord = Width(a, 12);
    level.linked = Width(a, 18);
    level.flags = Width(a, 24);
    level.has_second = static_cast<std::uint8_t>((a >> 30) & 1);
    level.has_first = static_cast<std::uint8_t>(a >> 31);
    level.key = Width(b, 0);
    level.first_code = Width(b, 11);
    level.second_code = Width(b, 17);
    // Whole entries that fit: 100 bytes at 37 bits each give 800 / 37 = 21, and the 23 bits left
    // over are ignored. The product is taken in 64 bits because size * 8 overflows 32 bits from
    // 512 MB on. A zero entry width gives an empty level instead of a division by zero.
    level.count = level.bits == 0 ? 0 : static_cast<std::uint32_t>(std::uint64_t{level.size} * 8 / level.bits);
    std::uint8_t const widths[] = {level.map,   level.lbl, level.coord,      level.linked,
                                   level.flags, level.key, level.first_code, level.second_code};
    // Fields are read into 32-bit variables, so one wider width makes the level unusable. The
    // record reader refuses such a level before it takes any bits.
    level.usable = std::all_of(std::begin(widths), std::end(widths), [](std::uint8_t w) { return w <= 32; }) ? 1 : 0;
    return level;
}

// Labels and coordinates need their own markers for "none", because 0 can be a real label
// reference or coordinate.
void Absent(MDB_mdr_japan_addr_type* out) {
    *out = {};
    out->first_lbl = out->second_lbl = cNone;
    out->first_coord = out->second_coord = static_cast<std::int32_t>(MDB_JAPAN_NO_COORD);
}

// A label reference of `width` bits; all bits set, or a width of 0, is none.
std::uint32_t Reference(std::uint32_t value, std::uint32_t width) {
    if (width == 0) return cNone;
    // With 5 bits the reserved value is 31, so 30 is the highest real reference. Width 32 is
    // handled apart because shifting a 32-bit 1 by 32 is undefined.
    std::uint32_t const all = width >= 32 ? cNone : (1u << width) - 1;
    return value == all ? cNone : value;
}

// Moves an f-bit coordinate to the top of the 32-bit range, so that its highest bit becomes the
// sign: with f = 28, 1 becomes 16 and 0x0FFFFFFF becomes -16. An f of 0 or from 32 up leaves the
// value alone, as the shift count would be out of range or nothing is left to shift. Shifting as
// unsigned keeps negative values well defined.
std::int32_t Widen(std::int32_t value, std::uint32_t f) {
    if (f == 0 || f >= 32) return value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (32 - f));
}

// A negative order means the typed text sorts ahead of the entry's name.
int CompareResult(std::int8_t order) {
    return order < 0 ? MDB_BSCF_BEFORE : order > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

// The code points of a UTF-8 sequence, or none.
bool Decode(MDB_srt_wa_type const* table, char const* s, std::uint32_t* code, std::uint8_t* length) {
    return mdb_chr_get_unicode_val(table, s, code, length) == MDB_DONE;
}

// Fullwidth digits count in UTF-8 alone; in other code pages they are compared by weight like any
// other character.
bool IsDigit(MDB_srt_wa_type const* table, char const* s) {
    if (*s >= '0' && *s <= '9') return true;
    return table->values.code_page == cUtf8 && is_utf8_digit(table, s);
}

// Whether the character is a zero: '0', and in UTF-8 also the fullwidth zero.
bool IsZero(MDB_srt_wa_type const* table, char const* s) {
    if (*s == '0') return true;
    std::uint32_t code = 0;
    std::uint8_t length = 0;
    return table->values.code_page == cUtf8 && Decode(table, s, &code, &length) && code == 0xFF10;
}

// Steps by one character, never past the terminator.
char const* Next(MDB_srt_wa_type const* table, char const* s) {
    std::uint32_t const size = sizeof_first_char(table, s);
    std::uint32_t k = 0;
    while (k < size && s[k] != 0) ++k;
    return s + std::max<std::uint32_t>(k, 1);
}

// Compares the digit runs at both strings, moving past them: 0 equal, 1 the typed run first, 2 after.
int DigitRuns(MDB_srt_wa_type const* table, char const** a, char const** b) {
    while (**a && IsZero(table, *a)) *a = Next(table, *a);
    while (**b && IsZero(table, *b)) *b = Next(table, *b);
    // Holds the verdict of the first differing digit, which counts if both runs turn out equally
    // long. For "007" against "12" the zeros are dropped, 7 against 1 gives 2, then the typed run
    // ends first and the answer becomes 1. Runs of nothing but zeros compare equal.
    int decided = 0;
    for (;;) {
        bool const da = **a && IsDigit(table, *a), db = **b && IsDigit(table, *b);
        if (!da && !db) return decided;
        if (da != db) return da ? 2 : 1;  // The longer run is the greater number.
        if (decided == 0) {
            int const x = convert_dbcs_digit(table, *a), y = convert_dbcs_digit(table, *b);
            if (x != y) decided = x < y ? 1 : 2;
        }
        *a = Next(table, *a);
        *b = Next(table, *b);
    }
}

}  // namespace

// Maps a digit to its ASCII code so that both forms compare equal: U+FF15 gives '5'. The result is
// meaningful for characters that IsDigit accepts; undecodable UTF-8 gives 0.
int convert_dbcs_digit(MDB_srt_wa_type const* table, char const* s) {
    if (table->values.code_page != cUtf8) return static_cast<unsigned char>(*s);
    std::uint32_t code = 0;
    std::uint8_t length = 0;
    if (!Decode(table, s, &code, &length)) return 0;
    if (code >= 0xFF10 && code <= 0xFF19) return static_cast<int>('0' + (code - 0xFF10));
    return static_cast<int>(code & 0xFF);
}

bool is_utf8_digit(MDB_srt_wa_type const* table, char const* s) {
    std::uint32_t code = 0;
    std::uint8_t length = 0;
    if (!Decode(table, s, &code, &length)) return false;
    return (code >= '0' && code <= '9') || (code >= 0xFF10 && code <= 0xFF19);
}

std::uint32_t sizeof_first_char(MDB_srt_wa_type const* table, char const* s) {
    auto const lead = static_cast<unsigned char>(*s);
    switch (table->values.code_page) {
        case cUtf8: {
            std::uint32_t code = 0;
            std::uint8_t length = 0;
            // An undecodable sequence counts as one byte, so that loops over the text still
            // advance.
            return Decode(table, s, &code, &length) && length != 0 ? length : 1;
        }
        case 936:
        case 950:
        case 949: return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        // In this code page 0xA0 to 0xDF lie between the two lead ranges and stand alone,
        // halfwidth katakana among them.
        case 932: return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
        default: return 1;
    }
}

// Loads the level layouts that the other functions rely on, so it has to run first. The search
// text, level, range and filter settings are left untouched. MDB_NONE means that the index has no
// such table.
int MDB_mdr_init_japan_addr_sws(MDB_mdr_work_area_type* wa, MDB_mdr_japan_addr_sws_type* state) {
    if (wa == nullptr || state == nullptr) return MDB_FAILED;
    MDB_mdr_wide_tbl_type const& table = wa->mdr.values.wide_tables[MDB_MDR_JAPAN];
    state->wa = wa;
    state->levels = {};
    state->level_count = table.count;
    state->current = state->matches = 0;
    if (table.count == 0) return MDB_NONE;
    // level_count is already set here and may exceed the array, which is why the record reader
    // checks against cLevels as well.
    if (table.count > cLevels) return MDB_FAILED;
    for (std::uint32_t k = 0; k < table.count; ++k) {
        // Cleared for each level, so fields beyond a shorter record read as 0.
        std::uint8_t d[cDirectory] = {};
        std::uint32_t const size = std::min(table.record_size, cDirectory);
        if (mdb_fread(wa->mdr.file, table.offset + std::int64_t{k} * table.record_size, d, size, nullptr) != 0) {
            return MDB_FAILED;  // The first failure.
        }
        state->levels[k] = Unpack(d);
    }
    return MDB_DONE;
}

// Reads entry n of a level, both counted from 1. An entry or level out of range gives MDB_NONE, an
// unreadable one MDB_FAILED, and in both cases out holds the absent values.
int MDB_mdr_get_japan_addr_rec(MDB_mdr_japan_addr_sws_type* state, std::uint32_t n, std::uint32_t level,
                               MDB_mdr_japan_addr_type* out) {
    Absent(out);
    if (level == 0 || level > state->level_count || level > cLevels) return MDB_NONE;
    MDB_mdr_japan_level_type const& l = state->levels[level - 1];
    if (n == 0 || n > l.count) return MDB_NONE;
    if (!l.usable) return MDB_FAILED;
    mdb::MdrBitRecord_t record;
    // Entries follow each other without byte alignment: with 37 bits each, entry 3 starts at bit
    // 74 of the level.
    if (record.Read(state->wa, l.offset, std::uint64_t{n - 1} * l.bits, l.bits, std::uint64_t{l.size} * 8) != 0) {
        return MDB_FAILED;
    }
    std::uint32_t map = 0, first = 0, second = 0, linked = 0, key = 0, flags = 0, c1 = 0, c2 = 0, code1 = 0, code2 = 0;
    // The fields come out of one bit stream, so the order of these calls is the storage format. A
    // label reference that the level lacks takes up no bits and must not be taken, or all later
    // fields would shift.
    record.Take(l.map, &map);
    if (l.has_first) record.Take(l.lbl, &first);
    if (l.has_second) record.Take(l.lbl, &second);
    record.Take(l.linked, &linked);
    record.Take(l.key, &key);
    record.Take(l.flags, &flags);
    record.Take(l.coord, &c1);
    record.Take(l.coord, &c2);
    record.Take(l.first_code, &code1);
    record.Take(l.second_code, &code2);
    out->map_rnum = map;
    out->first_lbl = l.has_first ? Reference(first, l.lbl) : cNone;
    out->second_lbl = l.has_second ? Reference(second, l.lbl) : cNone;
    out->linked = linked;
    out->key = key;
    out->flags = flags;
    out->first_code = static_cast<std::uint8_t>(code1);
    out->second_code = static_cast<std::uint8_t>(code2);
    if (l.coord == 0) return MDB_DONE;
    // Stored raw first, then widened once the map's data tells the resolution. If loading fails,
    // its status is returned while out keeps the other fields and the raw coordinates.
    out->first_coord = static_cast<std::int32_t>(c1);
    out->second_coord = static_cast<std::int32_t>(c2);
    int const status = MDB_mdr_load_usr_data(state->wa, map, 1);
    if (status == MDB_DONE) {
        MDB_tre_wa_type::values_type const& tre = state->wa->current_map.get()->tre.values;
        // A lowest level outside the table gives 0, which makes Widen leave the coordinates as
        // stored.
        std::uint32_t const f =
            tre.lowest_level < tre.resolution_bits.size() ? tre.resolution_bits[tre.lowest_level] : 0;
        out->first_coord = Widen(out->first_coord, f);
        out->second_coord = Widen(out->second_coord, f);
    }
    MDB_mdr_rel_usr_data(state->wa, map);
    return status;
}

// Fetches the name an entry is sorted by: the first label, or the second if there is no first. The
// whole record is read, so on levels with coordinates each call also loads the map's data, and a
// failure there fails the label too.
int get_japan_addr_lbl(MDB_mdr_japan_addr_sws_type* state, std::uint32_t n, char* buffer, std::uint16_t length) {
    if (length == 0) return MDB_NO_ROOM;
    // Leaves an empty string behind when a later step returns early.
    buffer[0] = 0;
    MDB_mdr_japan_addr_type entry{};
    int const status = MDB_mdr_get_japan_addr_rec(state, n, state->level, &entry);
    if (status != MDB_DONE) return status;
    MDB_mdr_zmap_lbl_info_type const label{entry.map_rnum,
                                           entry.first_lbl != cNone ? entry.first_lbl : entry.second_lbl};
    if (label.lbl_id == cNone) return MDB_NONE;
    return MDB_mdr_get_lbl(state->wa, &label, MDB_MDR_LBL_MAP, buffer, length, MDB_LBL_OPT_KEEP_CODE_PAGE);
}

// Search callback. The search counts entries from 0, the record reader from 1. An entry whose name
// can't be fetched, or that has none, yields MDB_BSCF_FAIL.
int japan_addr_compare(void* context, std::uint32_t i) {
    auto* state = static_cast<MDB_mdr_japan_addr_sws_type*>(context);
    char name[cName];
    if (get_japan_addr_lbl(state, i + 1, name, sizeof name) != MDB_DONE) return MDB_BSCF_FAIL;
    return CompareResult(mdb_chr_strncmp_lvls(&state->wa->srt, state->text, name, 0xFFFFFFFF, 0));
}

// Search callback that compares digit runs by their numeric value and other characters by
// collation weights. "2-10" thus sorts after "2-9", where a plain character comparison would put
// it before.
int japan_addr_compare_natural(void* context, std::uint32_t i) {
    auto* state = static_cast<MDB_mdr_japan_addr_sws_type*>(context);
    char name[cName];
    if (get_japan_addr_lbl(state, i + 1, name, sizeof name) != MDB_DONE) return MDB_BSCF_FAIL;
    MDB_srt_wa_type const* table = &state->wa->srt;
    char const* a = state->text;
    char const* b = name;
    int result = 0;
    for (std::uint32_t steps = 0; result == 0 && *a && *b && steps < 2 * cName; ++steps) {
        bool const da = IsDigit(table, a), db = IsDigit(table, b);
        if (da && db) {
            result = DigitRuns(table, &a, &b);
            continue;
        }
        // A digit sorts ahead of any other character at the same position.
        if (da != db) return da ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
        mdb_srt_strcmp_ws_type weights{};
        weights.table = table;
        weights.strings[0] = a;
        weights.strings[1] = b;
        if (get_japan_char_weights(&weights, 0) != 0 || get_japan_char_weights(&weights, 1) != 0) {
            return MDB_BSCF_FAIL;
        }
        auto const& x = weights.sides[0];
        auto const& y = weights.sides[1];
        // The first differing weight decides; if one list is the start of the other, the shorter
        // one comes first.
        for (std::uint32_t k = 0; result == 0 && k < std::min(x.count, y.count); ++k) {
            if (x.weights[k] != y.weights[k]) result = x.weights[k] < y.weights[k] ? 1 : 2;
        }
        if (result == 0 && x.count != y.count) result = x.count < y.count ? 1 : 2;
        a = Next(table, a);
        b = Next(table, b);
    }
    // The 1 and 2 from the steps above go straight back to the search, so they rely on being the
    // same values as MDB_BSCF_BEFORE and MDB_BSCF_AFTER.
    if (result != 0) return result;
    if (!*a && !*b) return MDB_BSCF_MATCH;
    // When one text is the beginning of the other, the shorter sorts first: "A" comes before "A1".
    return !*a ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

// Moves a 0-based index from a filtered entry to one that may be shown. The starting entry is kept
// if it passes, otherwise the search goes forward to the end of the range and then backward to its
// start.
int filter_ha(MDB_mdr_japan_addr_sws_type* state, std::uint32_t* index, MDB_mdr_japan_addr_type const* entry) {
    // Entries without the flag pass. Flagged ones need filter_on and, if codes are listed, a match
    // with either of their two codes; an empty list lets them all through.
    auto const passes = [&](MDB_mdr_japan_addr_type const& e) {
        if (!(e.flags & MDB_JAPAN_FILTERED)) return true;
        if (!state->filter_on) return false;
        if (state->code_count == 0) return true;
        for (std::uint32_t k = 0; k < state->code_count; ++k) {
            if (state->codes[k] == e.first_code || state->codes[k] == e.second_code) return true;
        }
        return false;
    };
    if (passes(*entry)) {
        // An accepted starting entry can point to another one by its 1-based number: linked 5
        // gives index 4. Entries found by the scans below are used as they are.
        if (entry->linked != 0) *index = entry->linked - 1;
        return MDB_DONE;
    }
    MDB_mdr_japan_addr_type e{};
    for (std::uint32_t k = *index + 1; k < state->last; ++k) {
        if (MDB_mdr_get_japan_addr_rec(state, k + 1, state->level, &e) != MDB_DONE) break;
        if (passes(e)) {
            *index = k;
            return MDB_DONE;
        }
    }
    // Backwards, no further than the range's first entry.
    for (std::uint32_t k = *index; k > state->first - 1; --k) {
        int const status = MDB_mdr_get_japan_addr_rec(state, k, state->level, &e);
        if (status != MDB_DONE) {
            *index = k - 1;
            return status;
        }
        if (passes(e)) {
            *index = k - 1;
            return MDB_DONE;
        }
    }
    *index = state->last;
    return MDB_DONE;
}

// Places state->current on the entry nearest to the text within first to last, both 1-based and
// inclusive. MDB_DONE is returned for a near entry as well as for an exact one; state->matches
// keeps the result of the search itself.
int MDB_mdr_find_nrst_japan_addr(MDB_mdr_japan_addr_sws_type* state) {
    if (state == nullptr || state->wa == nullptr || state->text == nullptr) return MDB_FAILED;
    MDB_mdr_work_area_type* wa = state->wa;
    // The low three bits choose the sort order the table was built with. Mode 1 needs the
    // collation file to be open; higher modes are refused.
    std::uint32_t const mode = wa->mdr.values.wide_tables[MDB_MDR_JAPAN].flags & 7;
    if (mode > 1 || (mode == 1 && !MDB_fopen_chk(wa->srt.file))) return MDB_FAILED;
    // Also keeps first - 1 and last - 1 below from wrapping around to huge indexes.
    if (state->first == 0 || state->last < state->first) return MDB_NONE;
    std::uint32_t r = 0;
    state->matches = mdb_binary_search(mode == 0 ? japan_addr_compare : japan_addr_compare_natural, state,
                                       state->first - 1, state->last - 1, &r);
    // The search may end behind the last entry when the text sorts after all of them.
    r = std::min(r, state->last - 1);
    MDB_mdr_japan_addr_type entry{};
    int const status = MDB_mdr_get_japan_addr_rec(state, r + 1, state->level, &entry);
    if (status != MDB_DONE) return status;
    if ((entry.flags & MDB_JAPAN_FILTERED) && state->filter_off == 0) {
        int const filtered = filter_ha(state, &r, &entry);
        if (filtered != 0) return filtered;
    }
    // filter_ha sets the index to state->last when no entry passes, and a link may lead beyond the
    // range.
    r = std::min(r, state->last - 1);
    state->current = r + 1;
    return MDB_DONE;
}

// Steps forward past entries flagged as skipped; the filter codes play no part here. The position
// advances before the read, so after a failure it stands on the failing entry and the next call
// goes on behind it.
int MDB_mdr_find_nxt_japan_addr(MDB_mdr_japan_addr_sws_type* state) {
    MDB_mdr_japan_addr_type entry{};
    while (state->current < state->last) {
        int const status = MDB_mdr_get_japan_addr_rec(state, ++state->current, state->level, &entry);
        if (status != MDB_DONE) return status;
        if (!(entry.flags & MDB_JAPAN_SKIPPED)) return MDB_DONE;
    }
    return MDB_NONE;
}

// The mirror image, stopping at state->first. If just skipped entries remain, MDB_NONE is returned
// with the position on the first entry.
int MDB_mdr_find_prev_japan_addr(MDB_mdr_japan_addr_sws_type* state) {
    MDB_mdr_japan_addr_type entry{};
    while (state->current > state->first) {
        int const status = MDB_mdr_get_japan_addr_rec(state, --state->current, state->level, &entry);
        if (status != MDB_DONE) return status;
        if (!(entry.flags & MDB_JAPAN_SKIPPED)) return MDB_DONE;
    }
    return MDB_NONE;
}
