// Prefectures, prefecture-cities and housing areas of the LBL, and type-ahead through them.
#include "labels/MDB_Japan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"

namespace {

using mdb::cNone;
// A name field has three bytes, and its low 22 bits are the label; the mask drops bits 22 and 23.
constexpr std::uint32_t cLabelMask = 0x3FFFFF;
// Bit 23 of the first-name field. A record that has it owns no children: its child field holds the
// number of the record whose children it shares.
constexpr std::uint32_t cShared = 0x800000;
// Tested in a search's flags, not in a table's: with it, a step past one end goes on at the other.
constexpr std::uint32_t cWrap = 0x8;
constexpr std::uint8_t cAllLevels = 255;
constexpr std::uint32_t cWidestStart = 4;

// The values matter: TableOf adds the level to the first table's id, and level + 1 names the
// children, so the ids of the three tables must follow one another.
enum Level_t { cPrefectures = 0, cCities = 1, cAreas = 2 };
// Bits of a table's flags that tell which fields its records leave out. In the two upper levels,
// bits 3 to 5 hold the width of the sort start.
enum : std::uint32_t { cNoFirst = 1, cNoSecond = 2, cNoRanges = 4 };

MDB_lbl_tbl_type const& TableOf(MDB_work_area_tag_type const* wa, int level) {
    return wa->lbl.values.tables[MDB_LBL_PREFECTURES + level];
}

std::uint32_t CountOf(MDB_lbl_tbl_type const& table) {
    // A table without a record size counts as empty, which avoids a division by zero. A partial
    // record at the end is not counted: 100 bytes with records of 12 make 8.
    return table.record_size == 0 ? 0 : table.size / table.record_size;
}

// The sort lists of the children of a level's records.
MDB_lbl_tbl_type const& SortsOf(MDB_work_area_tag_type const* wa, int parentLevel) {
    return wa->lbl.values
        .tables[parentLevel == cPrefectures ? MDB_LBL_PREFECTURE_CITY_SORT : MDB_LBL_HOUSING_AREA_SORT];
}

// The bytes needed for a value: 255 takes 1, 256 takes 2 and 70000 takes 3.
std::uint32_t WidthOf(std::uint32_t value) {
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
}

std::uint32_t BitsFor(std::uint32_t value) {
    // Starts at 1, so that even 0 has a bit: 0 and 1 take 1, 5 takes 3 and 8 takes 4. The loop
    // tests bits < 32 first, because shifting a 32-bit value by 32 is undefined.
    std::uint32_t bits = 1;
    while (bits < 32 && (value >> bits) != 0) ++bits;
    return bits;
}

// Bytes of record `number` (from 1) of a level, at most `count` of them from `offset` within it.
int ReadField(MDB_work_area_tag_type* wa, int level, std::uint32_t number, std::uint32_t offset, std::uint32_t bytes,
              std::uint32_t* value) {
    *value = 0;
    MDB_lbl_tbl_type const& table = TableOf(wa, level);
    // A field of width 0 reads as 0 without touching the file. ChildRange counts on this for
    // tables that store no sort start.
    if (bytes == 0) return MDB_DONE;
    // Keeps the read inside the record and inside the four-byte buffer below.
    if (bytes > 4 || offset + bytes > table.record_size) return MDB_FAILED;
    std::uint8_t r[4] = {};
    // Worked out in 64 bits, so that a high number times the record size does not wrap. Records
    // count from 1: offset 3 of record 3, with records of 12 bytes, lies 27 bytes into the table.
    std::int64_t const at = std::int64_t{table.offset} + std::int64_t{number - 1} * table.record_size + offset;
    if (mdb_fread(wa->lbl.file, at, r, bytes, nullptr) != 0) return MDB_FAILED;
    // The least significant byte comes first: 01 02 03 makes 0x030201.
    for (std::uint32_t i = 0; i < bytes; ++i) *value |= std::uint32_t{r[i]} << (8 * i);
    return MDB_DONE;
}

// The names of a record: the raw first-name field (with its shared-range bit) and the second name's label.
int ReadNames(MDB_work_area_tag_type* wa, int level, std::uint32_t number, std::uint32_t* first,
              std::uint32_t* second) {
    std::uint32_t const flags = TableOf(wa, level).flags;
    *first = *second = cNone;
    // A field that the flags leave out takes no space, so the offset moves on only past a field
    // that was read. Without a first name, the second starts at 0.
    std::uint32_t at = 0, value = 0;
    if (!(flags & cNoFirst)) {
        if (int const status = ReadField(wa, level, number, at, 3, &value)) return status;
        *first = value;
        at += 3;
    }
    if (!(flags & cNoSecond)) {
        if (int const status = ReadField(wa, level, number, at, 3, &value)) return status;
        *second = value & cLabelMask;
    }
    return MDB_DONE;
}

struct Range_t {
    std::uint32_t sortStart = cNone;
    std::uint32_t sortLength = 0;
    // Children's numbers from 1, both ends included. An empty range has last below first.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// The child range and the sort list of record `number` of an upper level.
int ChildRange(MDB_work_area_tag_type* wa, int level, std::uint32_t number, Range_t& range) {
    // Cleared first, so that a caller that copies the range after MDB_NONE gets no children and no
    // sort list.
    range = {};
    MDB_lbl_tbl_type const& table = TableOf(wa, level);
    MDB_lbl_tbl_type const& children = TableOf(wa, level + 1);
    std::uint32_t const count = CountOf(table), childCount = CountOf(children);
    if (number == 0 || number == cNone || count == 0 || childCount == 0) return MDB_NONE;
    if (table.record_size == 0 || children.record_size == 0 || number > count) return MDB_FAILED;
    // The shared bit sits in the first-name field. Without that field, sharing records could not
    // be told from owners, so such a table counts as one without ranges.
    if (table.flags & (cNoRanges | cNoFirst)) return MDB_NONE;
    // The child field holds a child's number or, in a sharing record, the number of another record
    // of this level, so its width follows the larger count. With 47 records and 1800 children it
    // is 2 bytes.
    std::uint32_t const c = WidthOf(std::max(count, childCount));
    // Flags of 0x10 give a sort start of 2 bytes; a width of 0 means that none is stored.
    std::uint32_t const s = (table.flags >> 3) & 7;
    if (s > cWidestStart) return MDB_FAILED;
    std::uint32_t const childAt = table.flags & cNoSecond ? 3 : 6;
    auto const fields = [&](std::uint32_t n, std::uint32_t& name, std::uint32_t& child, std::uint32_t& start) {
        if (int const status = ReadField(wa, level, n, 0, 3, &name)) return status;
        if (int const status = ReadField(wa, level, n, childAt, c, &child)) return status;
        return ReadField(wa, level, n, childAt + c, s, &start);
    };
    std::uint32_t name = 0, child = 0, start = 0;
    if (int const status = fields(number, name, child, start)) return status;
    // Taken from the record itself, before the owner is looked up, so a record that shares its
    // children can still order them by a list of its own.
    range.sortStart = s > 0 ? start : cNone;
    std::uint32_t owner = number;
    if (name & cShared) {
        owner = child;
        if (owner == 0 || owner > count) return MDB_FAILED;
        std::uint32_t ownerName = 0, ownerStart = 0;
        // Replaces child, which held the owner's number, by the owner's first child. The owner's
        // sort start is read along with it but not used.
        if (int const status = fields(owner, ownerName, child, ownerStart)) return status;
    }
    range.first = child;
    // Stands if no later record has children of its own: the range then runs to the end of the
    // child table, and the sort list to the end of its section.
    range.last = childCount;
    std::uint32_t const section = SortsOf(wa, level).size;
    range.sortLength = s > 0 && section > range.sortStart ? section - range.sortStart : 0;
    // A record stores just its first child, so the last one is found from the next record with
    // children of its own. If this one starts at 5 and that one at 9, the range is 5 to 8.
    for (std::uint32_t next = owner + 1; next <= count; ++next) {
        std::uint32_t nextName = 0, nextChild = 0, nextStart = 0;
        if (int const status = fields(next, nextName, nextChild, nextStart)) return status;
        // The child field of a sharing record is a record number of this level and would give a
        // false end.
        if (nextName & cShared) continue;
        if (nextChild < 2) return MDB_FAILED;
        range.last = nextChild - 1;
        // In bytes, up to where the next list starts, and 0 where the starts do not rise. A start
        // of 20 followed by one of 60 gives 40.
        range.sortLength = s > 0 && nextStart > range.sortStart ? nextStart - range.sortStart : 0;
        break;
    }
    // A range that names records the child table does not hold is damage, as a following child field below 2 is:
    // cut at the count, it would hand its parent children that are not its own. An empty range at the table's end
    // starts one past the count.
    if (range.first == 0 || range.first > std::uint64_t{childCount} + 1 || range.last > childCount) {
        range = {};
        return MDB_FAILED;
    }
    return MDB_DONE;
}

// Entry k of a sort list: `width` bits at bit k × width, least significant first.
int SortEntry(MDB_work_area_tag_type* wa, int parentLevel, std::uint32_t start, std::uint32_t width, std::uint32_t k,
              std::uint32_t* value) {
    *value = 0;
    MDB_lbl_tbl_type const& section = SortsOf(wa, parentLevel);
    if (start == cNone || width == 0 || width > 32) return MDB_FAILED;
    // Entries are packed without gaps, so one may begin inside a byte. With start 10, width 5 and
    // k 3, this is 15, and reading begins in byte 11 of the section at bit 7.
    std::uint64_t const bit = std::uint64_t{k} * width;
    // The first bit after the entry, counted from the start of the section. For the same entry it
    // is 80 + 15 + 5 = 100, so the section needs at least 13 bytes.
    std::uint64_t const end = std::uint64_t{start} * 8 + bit + width;
    if (section.offset == 0 || end > std::uint64_t{section.size} * 8) return MDB_FAILED;
    std::uint64_t const at = std::uint64_t{section.offset} + start + bit / 8;
    // The reader is given a 32-bit offset; the cast below would cut a larger one and lead to the
    // wrong place.
    if (at > 0xFFFFFFFF) return MDB_FAILED;
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_init(wa->lbl.file, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(bit % 8), &reader) !=
        0) {
        return MDB_FAILED;
    }
    return mdb_fbitbuf_fetch(&reader, value, width);
}

// Loads a label into the buffer; none leaves it empty.
int LoadName(MDB_work_area_tag_type* wa, std::uint32_t label, char* text, std::uint16_t size, std::uint32_t* name) {
    // Set before the text is loaded, so it holds the label even where loading fails.
    if (name != nullptr) *name = label;
    if (text == nullptr || size == 0) return MDB_FAILED;
    text[0] = 0;
    if (label == cNone) return MDB_DONE;
    return mdb_get_lbl_txt(wa, &label, MDB_LBL_OFFSET, text, size, MDB_LBL_OPT_KEEP_CODE_PAGE);
}

bool BothNames(std::uint32_t flags) {
    return !(flags & (cNoFirst | cNoSecond));
}

bool NoNames(std::uint32_t flags) {
    return (flags & (cNoFirst | cNoSecond)) == (cNoFirst | cNoSecond);
}

// The label of the name a search reads: `second` the second name where both exist, else the first present one.
int NameOf(MDB_work_area_tag_type* wa, int level, std::uint32_t number, bool second, std::uint32_t* label) {
    // With both names present, the argument chooses between them. With one missing, the other is
    // taken whatever the argument says.
    std::uint32_t first = 0, other = 0;
    if (level == cAreas) {
        MDB_unpacked_housing_area_type area;
        if (int const status = MDB_get_housing_area_rec(wa, number, &area)) return status;
        first = area.first_name, other = area.second_name;
    } else if (int const status = ReadNames(wa, level, number, &first, &other)) {
        return status;
    }
    // The marker for a missing name must come through unchanged for the test below; a name that is
    // present loses its shared bit here.
    if (first != cNone) first &= cLabelMask;
    *label = (second && first != cNone && other != cNone) || first == cNone ? other : first;
    return MDB_DONE;
}

int Compare(MDB_work_area_tag_type* wa, char const* typed, char const* text, std::uint32_t n) {
    // The sign tells where the typed text lies against the name, and the codes pass that on to the
    // binary search. Swapped arguments would send the search the wrong way.
    std::int8_t const order = mdb_chr_strncmp_lvls(&wa->srt, typed, text, n, cAllLevels);
    return order < 0 ? MDB_BSCF_BEFORE : order > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

// The state of a lower level's search, as its compare callback and its steps use it.
struct Lower_t {
    int level;  // cCities or cAreas.
    char* text;
    std::uint16_t size;
    std::uint8_t typed;
    std::uint32_t flags;
    std::uint8_t option;
    // From here on the members point into the caller's search record, so what one call writes is
    // there for the next step. The numbers above are copies.
    std::uint32_t* current;
    // The place within the range, from 0, while current is a record number from 1. With the
    // option, steps go by the place; without it, by current.
    std::uint32_t* position;
    std::uint32_t* first;
    std::uint32_t* last;
    std::uint32_t* name;
    std::uint32_t* width;
    std::uint32_t* sortStart;
    std::uint32_t* walkStart;
    std::uint32_t* walk;
};

struct Context_t {
    MDB_work_area_tag_type* wa;
    Lower_t* search;
    char const* typed;
    // The callback can answer just with a comparison code, so the reason for a failure goes out
    // through here.
    int status;
};

// The record at place `index` of the search: a place in the sort list with the option, else a stored index.
int RecordAt(MDB_work_area_tag_type* wa, Lower_t const& s, std::uint32_t place, std::uint32_t* record) {
    if (!s.option) {
        *record = *s.first + place;
        return MDB_DONE;
    }
    std::uint32_t v = 0;
    // An entry counts from the parent's first child: with that child at 20, an entry of 7 is
    // record 27. Sort lists are filed under the parent's level, hence level - 1.
    if (int const status = SortEntry(wa, s.level - 1, *s.sortStart, *s.width, place, &v)) return status;
    *record = *s.first + v;
    return MDB_DONE;
}

int LowerCompare(void* context, std::uint32_t index) {
    auto* c = static_cast<Context_t*>(context);
    Lower_t& s = *c->search;
    // The index counts table records from 0, so index + 1 is the record's number. Below the range,
    // the place worked out next would wrap.
    if (index + 1 < *s.first) return MDB_BSCF_FAIL;
    std::uint32_t record = 0;
    c->status = RecordAt(c->wa, s, index + 1 - *s.first, &record);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    *s.current = record;
    // With the option, the record comes from the sort list in the file and may lie outside the
    // range; it would then belong to another parent.
    if (record < *s.first || record > *s.last) {
        c->status = 3;
        return MDB_BSCF_FAIL;
    }
    std::uint32_t label = 0;
    // The name compared must be the one the entries are ordered by, or the binary search goes
    // astray: the first name for the sort list and, where both exist, the second for the stored
    // order.
    c->status = NameOf(c->wa, s.level, record, !s.option, &label);
    if (c->status == MDB_DONE) c->status = LoadName(c->wa, label, s.text, s.size, s.name);
    if (c->status != MDB_DONE) return MDB_BSCF_FAIL;
    return Compare(c->wa, c->typed, s.text, s.typed);
}

int NearestLower(MDB_work_area_tag_type* wa, char const* typed, Lower_t& s, std::uint32_t parent) {
    MDB_lbl_tbl_type const& table = TableOf(wa, s.level);
    if (CountOf(table) == 0) return MDB_NONE;
    if (table.record_size == 0) return MDB_FAILED;
    if (NoNames(table.flags)) {
        *s.name = cNone;
        s.text[0] = 0;
        return MDB_NONE;
    }
    Range_t range;
    if (int const status = ChildRange(wa, s.level - 1, parent, range)) return status;
    *s.first = range.first;
    *s.last = range.last;
    // The subtraction and the clamp below both need a range with at least one child.
    if (range.first == 0 || range.last < range.first) return MDB_FAILED;
    // The width of the entries is not stored but follows from the largest offset: children 20 to
    // 27 have offsets up to 7, which take 3 bits. ById has to derive it in the same way.
    if (s.option) {
        *s.sortStart = range.sortStart;
        *s.width = BitsFor(range.last - range.first);
    }
    Context_t context{wa, &s, typed, 0};
    std::uint32_t found = 0;
    // The search runs over table indexes, one below the record numbers. If the first child is 20,
    // it starts at index 19, and a find at 22 gives position 3.
    std::uint32_t const count = mdb_binary_search(LowerCompare, &context, range.first - 1, range.last - 1, &found);
    // A failure in the callback is reported if nothing matched; with a match, the result stands.
    if (context.status != MDB_DONE && context.status != MDB_NONE && count == 0) return context.status;
    *s.current = std::clamp(*s.current, range.first, range.last);
    *s.position = found + 1 - range.first;
    *s.walk = MDB_JPN_WALK_NONE;
    // The search may have compared the second name, so the text is loaded again with the first
    // name of the current record, as the steps do.
    if (BothNames(table.flags)) {
        std::uint32_t label = 0;
        if (int const status = NameOf(wa, s.level, *s.current, false, &label)) return status;
        if (int const status = LoadName(wa, label, s.text, s.size, s.name)) return status;
    }
    return count == 0 ? MDB_NONE : MDB_DONE;
}

int StepLower(MDB_work_area_tag_type* wa, Lower_t& s, bool forward) {
    MDB_lbl_tbl_type const& table = TableOf(wa, s.level);
    if (CountOf(table) == 0) return MDB_NONE;
    // The range and the current record come from an earlier nearest search, and a step cannot
    // begin outside that range.
    if (table.record_size == 0 || *s.current < *s.first || *s.current > *s.last) return MDB_FAILED;
    bool const wrap = s.flags & cWrap;
    // At the end, a city's name and text are emptied, while an area keeps what it had. The current
    // record and position stay as they were.
    auto const off = [&] {
        if (s.level == cCities) {
            *s.name = cNone;
            s.text[0] = 0;
        }
        return 3;
    };
    // A walk in one direction begins where the last one in the other direction, or the nearest search, left off; with
    // wrap it ends when it comes back there, after each entry once.
    std::uint32_t const direction = forward ? MDB_JPN_WALK_FORWARD : MDB_JPN_WALK_BACKWARD;
    if (*s.walk != direction) {
        *s.walk = direction;
        *s.walkStart = s.option ? *s.position : *s.current;
    }
    if (s.option) {
        std::uint32_t const span = *s.last - *s.first;
        // Signed and 64 bits wide, so that a step back from place 0 gives -1 instead of a huge
        // number.
        std::int64_t place = std::int64_t{*s.position} + (forward ? 1 : -1);
        if (place < 0 || place > span) {
            if (!wrap) return off();
            place = place < 0 ? span : 0;
        }
        if (place == *s.walkStart) return off();
        *s.position = static_cast<std::uint32_t>(place);
        if (int const status = RecordAt(wa, s, *s.position, s.current)) return status;
    } else {
        std::int64_t next = std::int64_t{*s.current} + (forward ? 1 : -1);
        if (next < *s.first || next > *s.last) {
            if (!wrap) return off();
            next = next < *s.first ? *s.last : *s.first;
        }
        // The starting record is not given again. In a range of 20 to 23 with wrap, a forward walk
        // from 22 gives 23, 20 and 21, and the next step ends here.
        if (next == *s.walkStart) return off();
        *s.current = static_cast<std::uint32_t>(next);
    }
    if (NoNames(table.flags)) {
        s.text[0] = 0;
        return MDB_DONE;
    }
    std::uint32_t label = 0;
    // Loads the first name where there is one, even if the search went by the second.
    if (int const status = NameOf(wa, s.level, *s.current, false, &label)) return status;
    return LoadName(wa, label, s.text, s.size, s.name);
}

// Filled by position, so the order must match the members of Lower_t. Many of them have the same
// type, and two swapped pointers would still compile.
Lower_t LowerOf(MDB_prefecture_city_sws_type* s) {
    return {cCities,   s->text,  s->size,  s->typed,  s->flags,       s->option,      &s->current, &s->position,
            &s->first, &s->last, &s->name, &s->width, &s->sort_start, &s->walk_start, &s->walk};
}

Lower_t LowerOf(MDB_housing_area_sws_type* s) {
    return {cAreas,    s->text,  s->size,  s->typed,  s->flags,       s->option,      &s->current, &s->position,
            &s->first, &s->last, &s->name, &s->width, &s->sort_start, &s->walk_start, &s->walk};
}

template <class State>
int NearestOf(MDB_work_area_tag_type* wa, char const* typed, State* search, std::uint8_t option, std::uint32_t parent) {
    // The search pointer itself is not tested here; the callers do that, since they read the
    // parent's number from it.
    if (wa == nullptr || typed == nullptr || search->text == nullptr || search->size == 0) return MDB_FAILED;
    // Must come before LowerOf, which copies the option. It is stored because the later steps read
    // it from the search.
    search->option = option;
    Lower_t lower = LowerOf(search);
    return NearestLower(wa, typed, lower, parent);
}

template <class State>
int StepOf(MDB_work_area_tag_type* wa, State* search, bool forward) {
    if (wa == nullptr || search == nullptr || search->text == nullptr) return MDB_FAILED;
    Lower_t lower = LowerOf(search);
    return StepLower(wa, lower, forward);
}

int ById(MDB_work_area_tag_type* wa, int parentLevel, std::uint32_t first, std::uint32_t last, std::uint32_t start,
         std::uint32_t k, std::uint32_t* number) {
    if (wa == nullptr || number == nullptr) return MDB_FAILED;
    // The place k counts from 0. The test for an empty range comes first, because last - first
    // would wrap for it.
    if (last < first || k > last - first) return MDB_NONE;
    std::uint32_t v = 0;
    if (int const status = SortEntry(wa, parentLevel, start, BitsFor(last - first), k, &v)) return status;
    *number = first + v - 1;
    return MDB_DONE;
}

// The prefectures' searched name: the second where both exist and the option is 0.
int PrefectureName(MDB_work_area_tag_type* wa, MDB_prefecture_sws_type const* s, std::uint32_t number,
                   std::uint32_t* label) {
    return NameOf(wa, cPrefectures, number, s->option == 0, label);
}

int StepPrefecture(MDB_work_area_tag_type* wa, MDB_prefecture_sws_type* s, bool forward) {
    if (wa == nullptr || s == nullptr || s->text == nullptr) return MDB_FAILED;
    MDB_lbl_tbl_type const& table = TableOf(wa, cPrefectures);
    std::uint32_t const count = CountOf(table);
    if (count == 0) return MDB_NONE;
    if (table.record_size == 0 || s->current < 1 || s->current > count) return MDB_FAILED;
    auto const cleared = [&] {
        s->text[0] = 0;
        return 3;
    };
    if (NoNames(table.flags)) return cleared();
    bool const wrap = s->flags & cWrap;
    auto const move = [&](std::uint32_t& number, int& wraps) {
        std::int64_t next = std::int64_t{number} + (forward ? 1 : -1);
        if (next < 1 || next > count) {
            if (!wrap) return 3;
            // The walk may pass the end of the table once; a second pass would go over records
            // already seen.
            if (++wraps > 1) return 1;
            next = next < 1 ? count : 1;
        }
        number = static_cast<std::uint32_t>(next);
        return 0;
    };
    int wraps = 0;
    std::uint32_t number = s->current;
    // With nothing typed there is no name to match, so a single move is enough.
    if (s->typed == 0) {
        if (move(number, wraps) != 0) return cleared();
    } else {
        // A step is not given the typed text, so the current record's name serves as the pattern.
        // It needs a buffer of its own, because the loop writes the candidates' names into the
        // search's text.
        std::vector<char> work(s->size);
        std::uint32_t label = 0;
        if (int const status = PrefectureName(wa, s, number, &label)) return status;
        if (int const status = LoadName(wa, label, work.data(), s->size, nullptr)) return status;
        for (std::uint32_t steps = 0;; ++steps) {
            if (steps > count) return MDB_FAILED;
            if (int const status = move(number, wraps)) return status == MDB_NONE ? cleared() : status;
            if (int const status = PrefectureName(wa, s, number, &label)) return status;
            if (int const status = LoadName(wa, label, s->text, s->size, &s->name)) return status;
            // With wrap, the walk can come round to the record it began at, which matches its own
            // name, so a lone match is given again.
            if (Compare(wa, work.data(), s->text, s->typed) == MDB_BSCF_MATCH) break;
        }
    }
    // Written once the walk has succeeded, so a failed one leaves the current record alone.
    s->current = number;
    // True if no name has been loaded yet, or if the second name was compared and the first is
    // still to be loaded. Otherwise the text already holds the name that matched.
    bool const firstName = s->typed == 0 || (BothNames(table.flags) && s->option == 0);
    if (!firstName) return MDB_DONE;
    std::uint32_t label = 0;
    if (int const status = NameOf(wa, cPrefectures, number, false, &label)) return status;
    return LoadName(wa, label, s->text, s->size, &s->name);
}

}  // namespace

int MDB_get_prefecture_rec(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_unpacked_prefecture_type* record) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    *record = {};
    MDB_lbl_tbl_type const& table = TableOf(wa, cPrefectures);
    // A table with bytes but no record size is damage and is told apart from an empty one, which
    // gives MDB_NONE below.
    if (table.size != 0 && table.record_size == 0) return MDB_FAILED;
    if (CountOf(table) == 0 || number == 0 || number == cNone || number > CountOf(table)) return MDB_NONE;
    std::uint32_t first = 0;
    if (int const status = ReadNames(wa, cPrefectures, number, &first, &record->second_name)) return status;
    record->first_name = first == cNone ? cNone : first & cLabelMask;
    Range_t range;
    // The names are already filled in, so MDB_NONE from this call means a record without a child
    // range, not a missing record. The range is copied whatever the status.
    int const status = ChildRange(wa, cPrefectures, number, range);
    record->sort_start = range.sortStart;
    record->sort_length = range.sortLength;
    record->first_city = range.first;
    record->last_city = range.last;
    return status;
}

int MDB_get_prefecture_city_rec(MDB_work_area_tag_type* wa, std::uint32_t number,
                                MDB_unpacked_prefecture_city_type* record) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    *record = {};
    MDB_lbl_tbl_type const& table = TableOf(wa, cCities);
    if (table.size != 0 && table.record_size == 0) return MDB_FAILED;
    if (CountOf(table) == 0 || number == 0 || number == cNone || number > CountOf(table)) return MDB_NONE;
    std::uint32_t first = 0;
    if (int const status = ReadNames(wa, cCities, number, &first, &record->second_name)) return status;
    record->first_name = first == cNone ? cNone : first & cLabelMask;
    Range_t range;
    // As with prefectures, the names stand even if this finds no range; the children here are
    // housing areas.
    int const status = ChildRange(wa, cCities, number, range);
    record->sort_start = range.sortStart;
    record->sort_length = range.sortLength;
    record->first_area = range.first;
    record->last_area = range.last;
    return status;
}

int MDB_get_housing_area_rec(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_unpacked_housing_area_type* record) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    *record = {};
    MDB_lbl_tbl_type const& table = TableOf(wa, cAreas);
    if (table.size != 0 && table.record_size == 0) return MDB_FAILED;
    if (CountOf(table) == 0 || number == 0 || number == cNone || number > CountOf(table)) return MDB_NONE;
    std::uint32_t at = 0, value = 0;
    for (int field = 0; field < 4; ++field) {
        // A set bit means that the table lacks the field; the offset then stays, and later fields
        // move up. With flags of 2, the first name lies at 0 and the coordinates at 3 and 6.
        if (table.flags & (1u << field)) continue;
        if (int const status = ReadField(wa, cAreas, number, at, 3, &value)) return status;
        at += 3;
        // Moves the 24 bits to the top of 32, so that bit 23 becomes the sign: 0xFFFFFF gives
        // -256.
        auto const coordinate = static_cast<std::int32_t>(value << 8);
        switch (field) {
            case 0: record->first_name = value & cLabelMask; break;
            case 1: record->second_name = value & cLabelMask; break;
            case 2: record->first = coordinate; break;
            default: record->second = coordinate; break;
        }
    }
    return MDB_DONE;
}

int MDB_get_pref_city_id_by_skey(MDB_work_area_tag_type* wa, MDB_unpacked_prefecture_type const* prefecture,
                                 std::uint32_t k, std::uint32_t* number) {
    // The range and sort start are read from this record, so MDB_get_prefecture_rec must have
    // filled it first.
    if (prefecture == nullptr) return MDB_FAILED;
    return ById(wa, cPrefectures, prefecture->first_city, prefecture->last_city, prefecture->sort_start, k, number);
}

int MDB_get_housing_area_id_by_skey(MDB_work_area_tag_type* wa, MDB_unpacked_prefecture_city_type const* city,
                                    std::uint32_t k, std::uint32_t* number) {
    if (city == nullptr) return MDB_FAILED;
    return ById(wa, cCities, city->first_area, city->last_area, city->sort_start, k, number);
}

int MDB_splfnd_nrst_prefecture(MDB_work_area_tag_type* wa, char const* typed, MDB_prefecture_sws_type* search,
                               std::uint8_t option) {
    if (wa == nullptr || search == nullptr || typed == nullptr || search->text == nullptr || search->size == 0)
        return MDB_FAILED;
    // Stored first, because PrefectureName reads it from the search, as do the later steps.
    search->option = option;
    MDB_lbl_tbl_type const& table = TableOf(wa, cPrefectures);
    std::uint32_t const count = CountOf(table);
    if (count == 0) return MDB_NONE;
    if (table.record_size == 0) return MDB_FAILED;
    if (NoNames(table.flags)) {
        search->name = cNone;
        search->text[0] = 0;
        return MDB_NONE;
    }
    // Goes through the table from the start and takes the first match, so the records need no
    // particular order, unlike in the binary search of the lower levels.
    for (std::uint32_t number = 1; number <= count; ++number) {
        std::uint32_t label = 0;
        if (int const status = PrefectureName(wa, search, number, &label)) return status;
        if (int const status = LoadName(wa, label, search->text, search->size, &search->name)) return status;
        if (Compare(wa, typed, search->text, search->typed) != MDB_BSCF_MATCH) continue;
        search->current = number;
        // With both names and an option of 0, the second name was compared, so the first is loaded
        // for the caller. Otherwise the text already holds the name that matched.
        if (!BothNames(table.flags) || option != 0) return MDB_DONE;
        if (int const status = NameOf(wa, cPrefectures, number, false, &label)) return status;
        return LoadName(wa, label, search->text, search->size, &search->name);
    }
    // Without a match the current record is unchanged, while text and name hold those of the last
    // prefecture compared.
    return MDB_NONE;
}

int MDB_splfnd_nxt_prefecture(MDB_work_area_tag_type* wa, MDB_prefecture_sws_type* search) {
    return StepPrefecture(wa, search, true);
}

int MDB_splfnd_prev_prefecture(MDB_work_area_tag_type* wa, MDB_prefecture_sws_type* search) {
    return StepPrefecture(wa, search, false);
}

int MDB_splfnd_nrst_prefecture_city(MDB_work_area_tag_type* wa, char const* typed, MDB_prefecture_city_sws_type* search,
                                    std::uint8_t option) {
    // Tested here because the prefecture's number is read from the search for this call; the
    // caller has to set it beforehand.
    return search == nullptr ? MDB_FAILED : NearestOf(wa, typed, search, option, search->prefecture);
}

int MDB_splfnd_nxt_prefecture_city(MDB_work_area_tag_type* wa, MDB_prefecture_city_sws_type* search) {
    // Goes to the neighbouring city without comparing names, unlike the prefecture steps, so the
    // new name need not begin with the typed text.
    return StepOf(wa, search, true);
}

int MDB_splfnd_prev_prefecture_city(MDB_work_area_tag_type* wa, MDB_prefecture_city_sws_type* search) {
    // A change of direction starts a new walk from the present city, so with wrap the full round
    // is open again.
    return StepOf(wa, search, false);
}

int MDB_splfnd_nrst_housing_area(MDB_work_area_tag_type* wa, char const* typed, MDB_housing_area_sws_type* search,
                                 std::uint8_t option) {
    return search == nullptr ? MDB_FAILED : NearestOf(wa, typed, search, option, search->city);
}

int MDB_splfnd_nxt_housing_area(MDB_work_area_tag_type* wa, MDB_housing_area_sws_type* search) {
    // At the end of the range the text still holds the last area's name, unlike with cities, so
    // the caller must go by the status.
    return StepOf(wa, search, true);
}

int MDB_splfnd_prev_housing_area(MDB_work_area_tag_type* wa, MDB_housing_area_sws_type* search) {
    return StepOf(wa, search, false);
}
