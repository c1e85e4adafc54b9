// Character stepping, contractions, expansions and the multi-level compare over a collation table.
#include "core/MDB_Collation.h"

#include <algorithm>
#include <cstring>

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "impl/core/MDB_CollationImpl.h"

namespace mdb {

// Reads one level's weight out of a packed weight record, whose levels lie one after another from
// the lowest bit up. A failed read and a level above 4 both give 0, which the compare treats as a
// weight to ignore.
std::uint16_t LevelWeight(MDB_srt_wa_type const* table, std::uint32_t level, std::uint64_t position) {
    std::uint32_t widths[5] = {8, 8, 8, 8, 8};
    if (table->values.flags & MDB_SRT_PRIMARY_16) widths[0] = 16;
    // Without this flag the four lower levels are half bytes, two to a byte after the primary
    // weight.
    if (!(table->values.flags & MDB_SRT_LOWER_8)) widths[1] = widths[2] = widths[3] = widths[4] = 4;
    if (table->values.flags & MDB_SRT_FIXED_LAYOUT) {
        std::uint32_t const fixed[5] = {16, 10, 6, 16, 16};
        std::copy(fixed, fixed + 5, widths);
    }
    if (level > 4) return 0;
    std::uint32_t bit = 0;
    for (std::uint32_t below = 0; below < level; ++below) bit += widths[below];
    std::uint32_t const width = widths[level];
    std::uint8_t bytes[2] = {0, 0};
    // Counts the bytes that the field touches. In the fixed layout level 2 begins at bit 26 and is
    // 6 wide: (2 + 6 + 7) / 8 is 1 byte, read at position + 3 and shifted right by 2. No layout
    // here makes a field touch more than two bytes, which is what `bytes` holds.
    std::uint32_t const count = (bit % 8 + width + 7) / 8;
    if (fread_srt_wa(table, position + bit / 8, bytes, count) != MDB_DONE) return 0;
    std::uint32_t const word = bytes[0] | (std::uint32_t{bytes[1]} << 8);
    return static_cast<std::uint16_t>((word >> (bit % 8)) & ((1u << width) - 1));
}

}  // namespace mdb

namespace {

using mdb::LevelWeight;
using mdb::Mode;
using Text_t = unsigned char const*;

// LevelWeight returns 16 bits at most, and a two-byte code added to this stays at or below
// 0xFFFFFF, so such characters sort after all recorded weights and before the unlisted code
// points.
constexpr std::uint32_t cCodeWeight = 0xFF0000;       // Above every weight a record can hold.
constexpr std::uint32_t cUnlistedWeight = 0x1000000;  // Code points that no record lists.

// Whether the handle holds a file, asked often enough on the byte paths to be worth inlining.
bool HasFile(MDB_srt_wa_type const* table) {
    return table != nullptr && static_cast<bool>(table->file);
}

bool IsLead(std::uint16_t codePage, std::uint8_t byte) {
    // Code pages not named here are taken as having no lead bytes, so their characters are stepped
    // one byte at a time.
    switch (codePage) {
        case 936:
        case 950:
        case 949: return byte >= 0x81 && byte <= 0xFE;
        case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        default: return false;
    }
}

// A lead byte right before the terminator is a character of its own.
bool StartsDouble(MDB_srt_wa_type const* table, Text_t s, std::int64_t at) {
    return IsLead(table->values.code_page, s[at]) && s[at + 1] != 0;
}

// Without contractions and expansions each character has one element, and its weights sit in its
// own index record.
bool Plain(MDB_srt_wa_type const* table) {
    return table->values.contraction_size <= 0 && table->values.expansion_size <= 0;
}

int Entry(MDB_srt_wa_type const* table, std::uint8_t byte, mdb_srt_ndx_tbl_entry_type* entry) {
    // The index starts at character 1, so the record number is the byte less one. A byte of 0
    // wraps to record 255.
    return mdb_chr_get_ndx_info(table, entry, static_cast<std::uint8_t>(byte - 1));
}

// How to look at one character.
struct Options_t {
    std::uint32_t level = 0;  // The level whose weights (and secondary table numbers) are read.
    bool contractions = true;
    bool stepping = false;  // Stepping's rules for characters that begin contractions and match none.
    bool japan = false;     // The first-character rules of the natural compare.
};

// One character: its bytes, its elements and where their weights are.
struct Character_t {
    std::uint32_t bytes = 1;
    std::uint32_t count = 1;
    bool direct = false;  // `values` hold the weights at the level asked; else `positions` are weight records.
    // Eight slots suffice because element counts come from three-bit fields plus one.
    std::array<std::uint32_t, 8> values{};
    std::array<std::uint64_t, 8> positions{};
    MDB_srt_wa_type secondary;  // The table of `positions` when `useSecondary`.
    bool useSecondary = false;

    MDB_srt_wa_type const* Table(MDB_srt_wa_type const* primary) const { return useSecondary ? &secondary : primary; }
    void Direct(std::uint32_t elements, std::uint32_t first, std::uint32_t second = 0) {
        direct = true;
        count = elements;
        values[0] = first;
        values[1] = second;
    }
};

// A matched contraction: its record's flags byte, its text, where its weight records lie and the record's length.
struct cnt_info_type {
    std::uint8_t flags;
    std::array<std::uint8_t, 9> text;
    std::uint64_t weights;
    std::uint16_t length;

    std::uint32_t Bytes() const { return ((flags >> 3) & 7) + 2u; }
    std::uint32_t Elements() const { return (flags & 7) + 1u; }
};

// Matches a contraction that begins at `at`, whose first character takes `firstBytes` bytes and whose list (in
// `table`, the first character's table) starts at `list`.
bool is_contraction(MDB_srt_wa_type const* primary, MDB_srt_wa_type const* table, Text_t s, std::int64_t at,
                    std::uint32_t firstBytes, std::uint32_t list, cnt_info_type* found) {
    std::int64_t const next = at + firstBytes;
    // A contraction needs something after its first character, so the end of the string rules it
    // out.
    if (s[next] == 0) return false;
    mdb_srt_ndx_tbl_entry_type entry;
    int status = 1;
    // The following character is looked up first, since its index record can rule out a
    // contraction without reading the list. A two-byte one has its record in the secondary table
    // that its lead byte names.
    if (IsLead(primary->values.code_page, s[next]) && s[next + 1] != 0) {
        if (Mode(primary) != 2 || Entry(primary, s[next], &entry) != 0 || !(entry.flags & 0x80)) return false;
        MDB_srt_wa_type secondary;
        secondary.file = primary->file;
        if (mdb_open_srt_wa_by_ndx(&secondary, LevelWeight(primary, 0, entry.weights), 1) != MDB_DONE) return false;
        status = Entry(&secondary, s[next + 1], &entry);
    } else {
        status = Entry(primary, s[next], &entry);
    }
    // Flag 0x08 marks a character that can continue a contraction. Only a record that was read can
    // rule the match out; after a failed read the list decides.
    if (status == MDB_DONE && !(entry.flags & 0x08)) return false;
    std::uint64_t const end =
        std::uint64_t{table->values.contraction} + static_cast<std::uint32_t>(table->values.contraction_size);
    for (std::uint64_t position = list; position < end;) {
        // Room for the flags byte and the longest text, 9 bytes.
        std::uint8_t head[10] = {};
        if (fread_srt_wa(table, position, head, 1) != MDB_DONE) return false;
        std::uint32_t const length = ((head[0] >> 3) & 7) + 2;
        std::uint32_t const elements = (head[0] & 7) + 1;
        if (fread_srt_wa(table, position + 1, head + 1, length) != MDB_DONE) return false;
        // The records of one first character stand together, so the first record with another
        // beginning ends the list.
        if (head[1] != s[at] || (firstBytes == 2 && head[2] != s[at + 1])) return false;
        std::uint32_t same = 0;
        while (same < length && s[at + same] != 0 && s[at + same] == head[1 + same]) ++same;
        // The first full match wins, so a longer contraction is found only when it is listed
        // before a shorter one that begins it.
        if (same == length) {
            found->flags = head[0];
            std::copy_n(head + 1, length, found->text.begin());
            found->weights = position + 1 + length;
            found->length = static_cast<std::uint16_t>(1 + length + elements * table->values.weight_record_size);
            return true;
        }
        // Records vary in length, so the next is reached by adding up this one: flags byte, text
        // and one weight record per element. Two bytes of text, one element and 4-byte weight
        // records make 1 + 2 + 4 = 7.
        position += 1 + length + std::uint64_t{elements} * table->values.weight_record_size;
    }
    return false;
}

// The elements of a character from its index record in `table`.
int FromRecord(MDB_srt_wa_type const* primary, MDB_srt_wa_type const* table, mdb_srt_ndx_tbl_entry_type const& entry,
               Text_t s, std::int64_t at, Options_t const& options, Character_t* c) {
    // Flag 0x04 marks a character that begins contractions, and the record then holds the position
    // of its list.
    if (options.contractions && (entry.flags & 0x04) && table->values.contraction_size > 0) {
        cnt_info_type found{};
        if (is_contraction(primary, table, s, at, c->bytes, entry.contractionList, &found)) {
            c->bytes = found.Bytes();
            c->count = found.Elements();
            for (std::uint32_t k = 0; k < c->count; ++k) {
                c->positions[k] = found.weights + k * table->values.weight_record_size;
            }
            return MDB_DONE;
        }
        // When stepping, a one-byte character that begins contractions and matches none counts as
        // one element, even if its record names an expansion.
        if (options.stepping && c->bytes == 1) {
            c->count = 1;
            return MDB_DONE;
        }
    }
    // Bits 4 to 6 hold the element count less one, so flags of 0x10 mean two elements.
    c->count = ((entry.flags >> 4) & 7) + 1;
    if (c->count == 1) {
        c->positions[0] = entry.weights;
        return MDB_DONE;
    }
    // Stepping uses the byte and element counts alone, so the positions of the expansion need not
    // be worked out.
    if (options.stepping) return MDB_DONE;
    // In a character that expands, the primary weight is not a weight but the number, from 1, of
    // its first expansion element. A 5 with two elements and 4-byte records gives offsets 16 and
    // 20; a 0 is read like 1.
    std::uint32_t const lead = LevelWeight(table, 0, entry.weights);
    std::uint64_t const first = lead == 0 ? 0 : lead - 1;
    std::uint64_t const size = std::uint64_t{table->values.weight_record_size};
    // The whole run must lie inside the expansion area, or the weights would be read from whatever
    // follows it. The offsets 16 and 20 above need a size of at least 24.
    if ((first + c->count) * size > static_cast<std::uint64_t>(std::max(table->values.expansion_size, 0)))
        return MDB_FAILED;
    for (std::uint32_t k = 0; k < c->count; ++k) c->positions[k] = table->values.expansion + (first + k) * size;
    return MDB_DONE;
}

// Looks at the character at `at`, which is not the terminator unless a backward walk starts there.
int Examine(MDB_srt_wa_type const* primary, Text_t s, std::int64_t at, Options_t const& options, Character_t* c) {
    std::uint8_t const byte = s[at];
    // The mode decides how characters are found: 0 takes single bytes, 1 gives two-byte characters
    // a weight from their code, 2 looks them up in secondary tables, and 3 decodes UTF-8.
    std::uint32_t const mode = Mode(primary);
    mdb_srt_ndx_tbl_entry_type entry;
    if (mode == 3) {
        std::uint32_t codePoint = 0;
        std::uint8_t length = 0;
        bool const valid =
            mdb_chr_get_unicode_val(primary, reinterpret_cast<char const*>(s + at), &codePoint, &length) == MDB_DONE;
        c->count = 0;
        if (!valid) {
            std::uint32_t available = 0;
            while (available < length && s[at + available] != 0) ++available;
            // A malformed character still reports a length of at least one byte, so that walks
            // move on, and never one that reaches past the terminator. A three-byte lead right
            // before the terminator gives 1.
            c->bytes = length == 0 ? 1 : std::max<std::uint32_t>(available, 1);
            return MDB_FAILED;
        }
        c->bytes = length;
        // Code points up to 254 have index records of their own and are looked up by code point,
        // not by their UTF-8 bytes.
        if (codePoint <= 254) {
            if (int const status = Entry(primary, static_cast<std::uint8_t>(codePoint), &entry)) return status;
            Options_t plain = options;
            // is_contraction looks up the next raw byte as a character, which does not hold for
            // the bytes of a longer UTF-8 sequence.
            plain.contractions = false;
            return FromRecord(primary, primary, entry, s, at, plain, c);
        }
        if (mdb::IsImplicit(codePoint)) {
            std::uint32_t const base = codePoint >= 0x4E00 && codePoint <= 0x9FBB ? 0xFB40 : 0xFB80;
            switch (options.level) {
                // The code point is split over two elements: 0x4E00 gives 0xFB40 and 0xCE00.
                // Setting 0x8000 keeps the second from being 0, as it would be for 0x20000, and so
                // from being dropped as ignorable.
                case 0: c->Direct(2, base + (codePoint >> 15), (codePoint & 0x7FFF) | 0x8000); break;
                // Lower levels are the same for all these code points, so they differ at the
                // primary level alone.
                case 1: c->Direct(2, 0x20, 0x20); break;
                default: c->Direct(2, 2, 2); break;
            }
            return MDB_DONE;
        }
        // The same value is used at each level, so unlisted characters sort last and among
        // themselves by code point.
        c->Direct(1, cUnlistedWeight + codePoint);
        return MDB_DONE;
    }
    bool const doubleByte = (mode != 0 || options.japan) && StartsDouble(primary, s, at);
    if (doubleByte) {
        c->bytes = 2;
        std::uint32_t const code = cCodeWeight + 256u * byte + s[at + 1];
        // The weight from the code is set first and stays in force if the lead byte has no
        // secondary table. The bytes 0x81 0x40 give 0xFF8140.
        c->Direct(1, code);
        if (mode == 1 && !options.japan) return MDB_DONE;
        if (int const status = Entry(primary, byte, &entry)) return status;
        // Flag 0x80 marks a lead byte whose weight field holds the number of a secondary table.
        if (!(entry.flags & 0x80)) return MDB_DONE;
        std::uint16_t const number = LevelWeight(primary, options.level, entry.weights);
        c->secondary.file = primary->file;
        if (int const status = mdb_open_srt_wa_by_ndx(&c->secondary, number, 1)) return status;
        c->useSecondary = true;
        // From here the weights come from records in the secondary table, which is indexed by the
        // trail byte, so the weight set from the code must not be used.
        c->direct = false;
        if (int const status = Entry(&c->secondary, s[at + 1], &entry)) return status;
        return FromRecord(primary, &c->secondary, entry, s, at, options, c);
    }
    c->bytes = 1;
    c->count = 1;
    if (byte == 0 || Plain(primary)) {
        // No contraction can begin here and no record names an expansion, so no record needs reading.
        std::uint64_t const record = static_cast<std::uint8_t>(byte - 1);
        // Skips the flags byte and the contraction offset to reach the weights inside the index
        // record.
        c->positions[0] = primary->values.index + record * primary->values.index_record_size + 1 +
                          mdb::ContractionOffsetBytes(primary);
        return MDB_DONE;
    }
    if (int const status = Entry(primary, byte, &entry)) return status;
    return FromRecord(primary, primary, entry, s, at, options, c);
}

// The bytes of the character at `at` and, when asked, its element count; 0 at the terminator.
std::uint32_t move_next_char(MDB_srt_wa_type const* table, Text_t s, std::int64_t at, std::uint32_t* elements) {
    if (s[at] == 0) return 0;
    Options_t options;
    options.stepping = true;
    Character_t c;
    // A failed lookup counts as one element, but in mode 3 the count from Examine stands, which is
    // 0 for malformed text. The byte count is at least 1 either way, so loops that add it come to
    // an end.
    if (Examine(table, s, at, options, &c) != MDB_DONE && Mode(table) != 3) c.count = 1;
    if (elements) *elements = c.count;
    return c.bytes;
}

// Expansions do not matter here, as they change how many elements a character has but not how many
// bytes.
bool BytesOnlyForSteps(MDB_srt_wa_type const* table) {
    return !HasFile(table) || (Mode(table) == 0 && table->values.contraction_size <= 0);
}

bool BytesOnlyForCounts(MDB_srt_wa_type const* table) {
    return !HasFile(table) || (Mode(table) == 0 && Plain(table));
}

// Returns the offset after at most n characters, stopping early at the terminator. A matched
// contraction counts as one character.
std::int64_t Skip(MDB_srt_wa_type const* table, Text_t s, std::int64_t at, std::uint32_t n) {
    if (BytesOnlyForSteps(table)) {
        while (n > 0 && s[at] != 0) ++at, --n;
        return at;
    }
    for (; n > 0 && s[at] != 0; --n) at += move_next_char(table, s, at, nullptr);
    return at;
}

// Characters cannot be told apart reading backwards, since a trail byte can look like a lead byte
// or a character, so this walks from the start each time. An offset inside a character gives that
// character's start; -1 means that nothing precedes, and it ends backward levels.
std::int64_t move_prev_char(MDB_srt_wa_type const* table, Text_t s, std::int64_t at) {
    if (at <= 0) return -1;
    if (BytesOnlyForCounts(table)) return at - 1;
    std::int64_t position = 0;
    std::int64_t last = 0;
    while (s[position] != 0) {
        std::int64_t const next = position + move_next_char(table, s, position, nullptr);
        if (next >= at) return position;
        last = position;
        position = next;
    }
    return last;
}

// Loads the next character with weights at the state's level into one side; `count` 0 when the side is exhausted.
int fetch_weights(mdb_srt_strcmp_ws_type* state, int which, bool forward) {
    MDB_srt_wa_type const* const primary = state->table;
    mdb_srt_side_type& side = state->sides[which];
    Text_t const s = reinterpret_cast<Text_t>(state->strings[which]);
    Options_t options;
    options.level = state->level;
    // Characters whose weights are all 0 at this level are passed over here, so they take no part
    // in the compare.
    for (;;) {
        side.element = 0;
        side.count = 0;
        side.weights[0] = 0;
        if (forward ? s[side.cursor] == 0 : side.cursor < 0) return 0;
        Character_t c;
        if (int const status = Examine(primary, s, side.cursor, options, &c)) return status;
        MDB_srt_wa_type const* const table = c.Table(primary);
        std::uint8_t kept = 0;
        for (std::uint32_t k = 0; k < c.count && k < 8; ++k) {
            std::uint32_t const weight = c.direct ? c.values[k] : LevelWeight(table, state->level, c.positions[k]);
            // Zero weights are left out and the rest packed together, so `count` can be smaller
            // than the character's element count.
            if (weight != 0) side.weights[kept++] = weight;
        }
        side.count = kept;
        // The cursor moves on before the weights are used, so the end of the string alone does not
        // mean that the side is done; `element` must be 0 too.
        side.cursor = forward ? side.cursor + c.bytes : move_prev_char(primary, s, side.cursor);
        if (kept > 0) return 0;
    }
}

// Results of strncmp can be any int, and narrowing one to 8 bits could change its sign or turn 256
// into 0.
int Sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

}  // namespace

// Decodes one UTF-8 character. The length from the first byte is stored even when a later byte is
// wrong, and is 0 when the byte cannot begin a character; Examine uses it to step over bad text.
// The bytes E4 B8 80 build up 0x4, 0x138, 0x4E00.
int mdb_chr_get_unicode_val(MDB_srt_wa_type const*, char const* string, std::uint32_t* codePoint,
                            std::uint8_t* length) {
    Text_t const s = reinterpret_cast<Text_t>(string);
    std::uint8_t const first = s[0];
    std::uint32_t bytes = 0;
    std::uint32_t value = 0;
    if (first < 0x80) {
        bytes = 1;
        value = first;
    } else if ((first & 0xE0) == 0xC0) {
        bytes = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        bytes = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        bytes = 4;
        value = first & 0x07;
    }
    *length = static_cast<std::uint8_t>(bytes);
    *codePoint = 0;
    if (bytes == 0) return MDB_FAILED;
    for (std::uint32_t i = 1; i < bytes; ++i) {
        if ((s[i] & 0xC0) != 0x80) return MDB_FAILED;  // The terminator fails here too.
        value = (value << 6) | (s[i] & 0x3F);
    }
    *codePoint = value;
    return MDB_DONE;
}

// Compares level by level: a difference in primary weights decides before any lower level is
// looked at. Within a level both strings advance one element per step, so n limits elements there,
// while the plain byte compares take it as bytes.
std::int8_t mdb_chr_strncmp_lvls(MDB_srt_wa_type const* table, char const* first, char const* second, std::uint32_t n,
                                 std::uint8_t strength) {
    if (!HasFile(table)) return static_cast<std::int8_t>(Sign(std::strncmp(first, second, n)));
    mdb_srt_strcmp_ws_type state;
    state.table = table;
    state.strings[0] = first;
    state.strings[1] = second;
    std::uint32_t const levels = mdb::Levels(table);
    for (std::uint32_t level = 0; level < levels && level <= strength; ++level) {
        // The backward flags are consecutive bits, one per level, starting with level 0.
        bool const forward = !(table->values.flags & (MDB_SRT_BACKWARD_0 << level));
        state.level = static_cast<std::uint8_t>(level);
        for (int which = 0; which < 2; ++which) {
            state.sides[which] = {};
            if (!forward) {
                state.sides[which].cursor = Skip(table, reinterpret_cast<Text_t>(state.strings[which]), 0, n);
            }
        }
        for (std::uint32_t step = 0; step < n; ++step) {
            bool exhausted[2];
            for (int which = 0; which < 2; ++which) {
                mdb_srt_side_type const& side = state.sides[which];
                Text_t const s = reinterpret_cast<Text_t>(state.strings[which]);
                // A side with weights left over from an expansion or contraction is not done, even
                // if its cursor has reached the end.
                exhausted[which] = side.element == 0 && (forward ? s[side.cursor] == 0 : side.cursor < 0);
            }
            if (exhausted[0] && exhausted[1]) break;
            // The string that ends first sorts first, as a prefix does.
            if (exhausted[0]) return -1;
            if (exhausted[1]) return 1;
            bool failed = false;
            for (int which = 0; which < 2 && !failed; ++which) {
                // Element 0 means that the last character's weights are used up. Each side loads
                // on its own, so one character with two weights can be matched against two
                // characters with one.
                if (state.sides[which].element == 0) failed = fetch_weights(&state, which, forward) != 0;
            }
            state.table = table;
            if (failed) break;  // The level ends undecided; the next one still runs.
            std::uint32_t weights[2];
            for (int which = 0; which < 2; ++which) {
                mdb_srt_side_type const& side = state.sides[which];
                // A side left with nothing but ignorable characters weighs 0, below every weight
                // that fetch_weights keeps.
                weights[which] = side.count == 0 ? 0 : side.weights[side.element];
            }
            if (weights[0] != weights[1]) return weights[0] < weights[1] ? -1 : 1;
            for (mdb_srt_side_type& side : state.sides) {
                // Wrapping to 0 after the last weight makes the next step load a new character:
                // with two weights, `element` goes 0, 1, 0.
                if (side.count != 0) side.element = side.element + 1 >= side.count ? 0 : side.element + 1;
            }
        }
    }
    // A strength beyond the table's last level asks for a tie-break on the bytes, so strings equal
    // at all levels can still differ. With three levels this starts at strength 3.
    if (strength >= levels) return static_cast<std::int8_t>(Sign(std::strncmp(first, second, n)));
    return 0;
}

char const* mdb_skip_chars(MDB_srt_wa_type const* table, char const* string, std::uint32_t n) {
    return string + Skip(table, reinterpret_cast<Text_t>(string), 0, n);
}

std::uint32_t mdb_chr_strbytes(MDB_srt_wa_type const* table, char const* string, std::uint32_t n) {
    // Gives the size in bytes of the first n characters, or of the whole string when it is
    // shorter. In UTF-8, a two-byte character and an ASCII letter give 3.
    return static_cast<std::uint32_t>(mdb_skip_chars(table, string, n) - string);
}

std::uint32_t mdb_chr_strlen_stepped(MDB_srt_wa_type const* table, char const* string, std::uint32_t* elements) {
    Text_t const s = reinterpret_cast<Text_t>(string);
    std::uint32_t characters = 0;
    std::uint32_t total = 0;
    for (std::int64_t at = 0; s[at] != 0; ++characters) {
        std::uint32_t count = 0;
        at += move_next_char(table, s, at, &count);
        total += count;
    }
    if (elements) *elements = total;
    return characters;
}

std::uint32_t MDB_chr_coll_elem_cnt(MDB_srt_wa_type const* table, char const* string) {
    std::uint32_t elements = 0;
    mdb_chr_strlen(table, string, &elements);
    return elements;
}

// Finds the pattern by comparing primary weights at each character of the text, so text that
// differs only at lower levels is found. Both results are counted in characters from 0 with a
// table, and in bytes without one.
char const* mdb_chr_strstr(MDB_srt_wa_type const* table, char const* text, char const* pattern, std::uint32_t* position,
                           std::uint32_t* length) {
    if (position) *position = 0;
    if (length) *length = 0;
    if (!HasFile(table)) {
        char const* const found = std::strstr(text, pattern);
        if (found) {
            if (position) *position = static_cast<std::uint32_t>(found - text);
            if (length) *length = static_cast<std::uint32_t>(std::strlen(pattern));
        }
        return found;
    }
    std::uint32_t patternElements = 0;
    std::uint32_t textElements = 0;
    mdb_chr_strlen(table, pattern, &patternElements);
    mdb_chr_strlen(table, text, &textElements);
    if (patternElements > textElements) return nullptr;
    Text_t const s = reinterpret_cast<Text_t>(text);
    std::int64_t at = 0;
    for (std::uint32_t i = 0; i <= textElements - patternElements; ++i) {
        // Comparing as many elements as the pattern has turns this into a prefix test. A pattern
        // of no elements compares equal at once and is found at position 0.
        if (mdb_chr_strncmp_lvls(table, text + at, pattern, patternElements, 0) == 0) {
            if (position) *position = i;
            if (length) {
                if (Mode(table) == 0 && Plain(table)) {
                    *length = patternElements;
                } else {
                    std::uint32_t covered = 0;
                    std::uint32_t characters = 0;
                    // The match can have fewer characters than elements, so characters are counted
                    // until their elements cover the pattern's: two characters of two elements
                    // each cover a pattern of four.
                    for (std::int64_t p = at; covered < patternElements && s[p] != 0; ++characters) {
                        std::uint32_t count = 0;
                        p += move_next_char(table, s, p, &count);
                        covered += count;
                    }
                    *length = characters;
                }
            }
            return text + at;
        }
        // The loop limit counts elements while `at` moves by characters, so text with expansions
        // can run out before the limit is reached.
        if (s[at] == 0) break;
        at = Skip(table, s, at, 1);
    }
    return nullptr;
}

// `start` must be the beginning of a character, because the walk to `position` sets out from
// there. Null means that there is no earlier character.
char const* mdb_move_prev_char(MDB_srt_wa_type const* table, char const* position, char const* start) {
    if (position <= start) return nullptr;
    std::int64_t const previous = move_prev_char(table, reinterpret_cast<Text_t>(start), position - start);
    return previous < 0 ? nullptr : start + previous;
}

namespace {

// The lowest-coded character below `limit` (30 and 31 left out) whose primary weight is `primary`, or 0.
std::uint8_t LowestWithPrimary(MDB_srt_wa_type const* table, std::uint32_t primary, std::uint8_t limit) {
    for (std::uint32_t c = 1; c < limit; ++c) {
        if (c == 0x1E || c == 0x1F) continue;
        mdb_srt_ndx_tbl_entry_type entry;
        // A failed read ends the search as if nothing were found; 0 is free for this because the
        // scan begins at 1.
        if (Entry(table, static_cast<std::uint8_t>(c), &entry) != 0) return 0;
        if (LevelWeight(table, 0, entry.weights) == primary) return static_cast<std::uint8_t>(c);
    }
    return 0;
}

}  // namespace

std::uint8_t MDB_chr_get_base_char(MDB_srt_wa_type const* table, std::uint8_t character) {
    if (!HasFile(table) || character <= 0x1F || (table->values.code_page == 1252 && character <= 0x5A))
        return character;
    mdb_srt_ndx_tbl_entry_type entry;
    // A character with several elements has no single base and is returned as it is;
    // MDB_chr_get_base_str handles those element by element.
    if (Entry(table, character, &entry) != 0 || (entry.flags & 0x70)) return character;
    // The scan stops below the character itself, so the result is never a higher code. Where 'a'
    // and 'A' share a primary weight that no lower character has, 'a' gives 'A'.
    std::uint8_t const base = LowestWithPrimary(table, LevelWeight(table, 0, entry.weights), character);
    return base == 0 ? character : base;
}

std::uint32_t MDB_chr_get_base_str(MDB_srt_wa_type const* table, char const* string, char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    std::uint32_t written = 0;
    // One byte of the buffer is kept for the terminator, so a size of 1 yields an empty string.
    // The text is taken byte by byte, without regard to two-byte characters.
    for (Text_t s = reinterpret_cast<Text_t>(string); *s != 0 && written + 1 < size; ++s) {
        mdb_srt_ndx_tbl_entry_type entry;
        if (!HasFile(table) || Entry(table, *s, &entry) != 0 || !(entry.flags & 0x70)) {
            buffer[written++] = static_cast<char>(MDB_chr_get_base_char(table, *s));
            continue;
        }
        Character_t c;
        Options_t options;
        // Each byte is replaced on its own, so its record's expansion is wanted and not a
        // contraction with what follows.
        options.contractions = false;
        if (FromRecord(table, table, entry, s, 0, options, &c) != MDB_DONE) {
            buffer[written++] = static_cast<char>(*s);
            continue;
        }
        // An expanding character writes one base character per element, so the result can be
        // longer than the source, and a full buffer can cut an expansion short.
        for (std::uint32_t k = 0; k < c.count && written + 1 < size; ++k) {
            std::uint8_t const base = LowestWithPrimary(table, LevelWeight(table, 0, c.positions[k]), *s);
            buffer[written++] = static_cast<char>(base == 0 ? *s : base);
        }
    }
    buffer[written] = 0;
    return written;
}

// Loads the weights of the string's first character alone and leaves the cursor where it is. With
// the `japan` option two-byte characters are recognised even in mode 0, and in mode 1 they go on
// to a secondary table when the lead byte has one.
int get_japan_char_weights(mdb_srt_strcmp_ws_type* state, int side) {
    MDB_srt_wa_type const* const primary = state->table;
    mdb_srt_side_type& record = state->sides[side];
    record.element = 0;
    record.count = 0;
    Options_t options;
    options.level = state->level;
    options.contractions = false;
    options.japan = true;
    Character_t c;
    Text_t const s = reinterpret_cast<Text_t>(state->strings[side]);
    int const status = Examine(primary, s, 0, options, &c);
    state->table = primary;
    if (status != MDB_DONE) return status;
    MDB_srt_wa_type const* const table = c.Table(primary);
    for (std::uint32_t k = 0; k < c.count && k < 8; ++k) {
        std::uint32_t const weight = c.direct ? c.values[k] : LevelWeight(table, state->level, c.positions[k]);
        if (weight != 0) record.weights[record.count++] = weight;
    }
    return 0;
}

int mdb_chr_strncmp_cp(MDB_srt_wa_type const* table, char const* first, std::uint16_t firstCodePage, char const* second,
                       std::uint16_t secondCodePage, std::uint32_t n, std::uint8_t) {
    // Different code pages give -1 in either argument order, so that answer means "not equal" and
    // cannot be used for sorting.
    if (firstCodePage != secondCodePage) return -1;
    // The strength argument is ignored: the compare stops after the primary level.
    return mdb_chr_strncmp_lvls(table, first, second, n, 0);
}

// Moves characters towards the front of the same string, with positions and count in characters.
// Requests to move backwards or to the same place, and negative arguments, do nothing.
void mdb_move_chrs(MDB_srt_wa_type const* table, char* text, std::int32_t destination, std::int32_t source,
                   std::int32_t count, std::uint16_t codePage) {
    if (destination < 0 || source < 0 || count < 0 || destination >= source) return;
    std::size_t const length = std::strlen(text);
    if (table == nullptr || codePage != table->values.code_page) {
        if (static_cast<std::size_t>(source) > length) return;
        // The count is cut so that the terminator is the last byte moved. With length 5, source 2
        // and count 10, 4 bytes move: three characters and the terminator.
        std::size_t const moved = std::min<std::size_t>(count, length + 1 - source);
        std::memmove(text + destination, text + source, moved);
        return;
    }
    Text_t const s = reinterpret_cast<Text_t>(text);
    // All three offsets are worked out before any byte moves, since the move changes the text they
    // are measured on. Positions past the end stop at the terminator, so `to` and `from` can be
    // equal, and then nothing moves.
    std::int64_t const to = Skip(table, s, 0, static_cast<std::uint32_t>(destination));
    std::int64_t const from = Skip(table, s, 0, static_cast<std::uint32_t>(source));
    std::int64_t const end = Skip(table, s, from, static_cast<std::uint32_t>(count));
    // Up to and including the byte after the last character moved, which is at most the terminator.
    if (to < from) std::memmove(text + to, text + from, static_cast<std::size_t>(end - from + 1));
}
