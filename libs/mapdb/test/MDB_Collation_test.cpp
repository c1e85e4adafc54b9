/*
 * Checks how sort tables are opened from a sort file and how their weights drive compares,
 * character counts, base characters, substring search and character moves. Sort_t serves a file
 * built in memory and keeps one work area, so a further Open changes the table that later calls
 * use. Lists of expected results cover the edge cases of each operation. A seeded test then
 * compares the library with a separate model, and the last test feeds it damaged files and checks
 * only rules that hold whatever the weights are.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MPB_FileHooks.h"
#include "Test_Allocations.h"
#include "Test_MapBytes.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "core/MDB_Collation.h"

namespace {

using test::Bytes_t;
using test::SrtFile_t;
using test::SrtTable_t;

// A sort file served by the maps database of the tests, with one of its tables open.
struct Sort_t {
    explicit Sort_t(Bytes_t const& bytes) {
        database.Add(L"SORT.SRT", bytes);
        handle.database = database;
        // GoogleTest's fatal assertions can't be used in a constructor, so a failed open is
        // thrown. This step opens only the file: one whose table is damaged can get past it and is
        // refused later by Open.
        if (mdb_fopen(handle, &wa.file, "SORT.SRT") != 0) throw std::runtime_error("no sort file");
    }
    explicit Sort_t(SrtFile_t const& file) : Sort_t(file.Bytes()) {}

    int Open(std::uint16_t sortId, std::uint16_t second = 0) { return MDB_open_srt_work_area(&wa, sortId, second); }
    int Compare(std::string const& a, std::string const& b, std::uint8_t strength, std::uint32_t n = 0xFFFFFFFF) {
        return mdb_chr_strncmp_lvls(&wa, a.c_str(), b.c_str(), n, strength);
    }

    // Declared first so that it is destroyed last, after the handle that was given it and the work
    // area whose file was opened through that handle.
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_srt_wa_type wa;
};

SrtTable_t Table(std::uint16_t sortId, std::uint16_t second, std::uint16_t codePage) {
    SrtTable_t table;
    table.sortId = sortId;
    table.secondSortId = second;
    table.codePage = codePage;
    table.characters['a'] = {{{1, 1, 1, 0, 0}}};
    return table;
}

TEST(SortFile, ChoosesTheFirstTableOfItsSortIdDirectoryOneFirst) {
    SrtFile_t file;
    file.directory1 = {Table(5, 1, 850), Table(7, 1, 0), Table(7, 3, 1250), Table(7, 4, 1251)};
    file.directory2 = {Table(7, 9, 0), Table(8, 0, 0)};
    Sort_t sort(file);
    struct {
        std::uint16_t sortId, second;
        int status;
        std::uint16_t codePage;
    } const cases[] = {
        {7, 0, 0, 1252},  // code page 0 in directory 1 is 1252
        {7, 2, 0, 1250},  // the first whose second sort id is at least 2
        {7, 5, 0, 0},     // only directory 2 has one; its code page stays as stored
        {8, 0, 0, 0},    {5, 2, 3, 0}, {9, 0, 3, 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(sort.Open(c.sortId, c.second), c.status) << c.sortId << "/" << c.second;
        if (c.status == 0) {
            EXPECT_EQ(sort.wa.values.code_page, c.codePage) << c.sortId << "/" << c.second;
        }
    }
    MDB_srt_wa_type byNumber;
    byNumber.file = sort.wa.file;
    // Tables are numbered from 0 here, and a last argument of 1 picks directory 2. That directory
    // holds two tables, so number 1 is its last and number 2 gives status 3. Number 3 of directory
    // 1 is the table with code page 1251.
    EXPECT_EQ(mdb_open_srt_wa_by_ndx(&byNumber, 1, 1), 0);
    EXPECT_EQ(byNumber.values.code_page, 0);
    EXPECT_EQ(mdb_open_srt_wa_by_ndx(&byNumber, 2, 1), 3);
    EXPECT_EQ(mdb_open_srt_wa_by_ndx(&byNumber, 3, 0), 0);
    EXPECT_EQ(byNumber.values.code_page, 1251);

    std::array<std::uint16_t, 2> pairs[8];
    std::uint32_t count = 0;
    // The limit of 5 is below the six tables in the file, so the count stops there. Directory 1 is
    // listed first with its four, which makes the fifth pair the first table of directory 2.
    ASSERT_EQ(mdb_get_srt_file_info(sort.wa.file, pairs, 5, &count), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(pairs[1], (std::array<std::uint16_t, 2>{7, 1}));
    EXPECT_EQ(pairs[4], (std::array<std::uint16_t, 2>{7, 9}));
}

TEST(SortFile, RefusesWhatItCannotRead) {
    Bytes_t const good = SrtFile_t{{Table(1, 0, 1252)}, {}}.Bytes();
    ASSERT_EQ(good[37 + 8], 56);  // The first table follows the header and its one directory record, aligned.
    struct {
        std::size_t at;
        std::uint8_t byte;
        int status;
        char const* why;
    } const cases[] = {
        {2, 'X', 1, "magic"},
        {12, 2, 1, "version"},
        {56 + 8, 5, 1, "six levels"},  // the flags of the table, which starts at 56: levels − 1 = 5
        {56 + 9, 0x10, 1, "mode 4"},   // bits 10 to 12 of the flags
        {21, 0, 3, "an empty directory"},
    };
    // Each case changes one byte of a file that otherwise opens, so the status can be put down to
    // that byte. Status 1 is a refusal, while 3 says that the sort id was not found.
    for (auto const& c : cases) {
        Bytes_t bytes = good;
        bytes[c.at] = c.byte;
        Sort_t sort(bytes);
        EXPECT_EQ(sort.Open(1), c.status) << c.why;
    }
    MDB_srt_wa_type closed;
    EXPECT_EQ(MDB_open_srt_work_area(&closed, 1, 0), 1);
    // The header cut short leaves its directories empty.
    Bytes_t cut = good;
    // The first byte is the header's length. At 21 the header ends just before the directory
    // count, the byte that the last case above set to 0. The count is still in the file, but it
    // lies outside the header and must not be used.
    cut[0] = 21;
    Sort_t shortHeader(cut);
    EXPECT_EQ(shortHeader.Open(1), 3);
}

TEST(SortFile, RecordsAndWeightLayouts) {
    SrtTable_t table = Table(1, 0, 1252);
    table.levels = 5;
    table.characters['b'] = {{{0xBEEF, 0x2AB, 0x35, 0x1234, 0xFEDC}}};
    table.fixedLayout = true;
    SrtTable_t narrow = Table(2, 0, 1252);
    narrow.characters['b'] = {{{0xC8, 0x9, 0x6, 0, 0}}};
    SrtTable_t wide = Table(3, 0, 1252);
    wide.primary16 = true;
    wide.lower8 = true;
    wide.characters['b'] = {{{0x1234, 0x56, 0x78, 0, 0}}};
    SrtTable_t manyContractions = Table(4, 0, 1252);
    // The letter and the run of q make the 60 strings distinct: 1 gives "bbq" and 27 gives "bbqq".
    // Together they push the contraction table past 255 bytes, which the checks at the end need.
    for (int i = 0; i < 60; ++i)
        manyContractions.contractions.push_back(
            {"b" + std::string(1, char('a' + i % 26)) + std::string(i / 26 + 1, 'q'), {{1, 1, 1, 0, 0}}});
    Sort_t sort(SrtFile_t{{table, narrow, wide, manyContractions}, {}});
    struct {
        std::uint16_t sortId;
        std::uint32_t level, weight;
    } const cases[] = {
        {1, 0, 0xBEEF}, {1, 1, 0x2AB}, {1, 2, 0x35}, {1, 3, 0x1234}, {1, 4, 0xFEDC},  // widths 16, 10, 6, 16, 16
        {2, 0, 0xC8},   {2, 1, 0x9},   {2, 2, 0x6},                                   // 8, 4, 4
        {3, 0, 0x1234}, {3, 1, 0x56},  {3, 2, 0x78},                                  // 16, 8, 8
    };
    for (auto const& c : cases) {
        ASSERT_EQ(sort.Open(c.sortId), 0);
        mdb_srt_ndx_tbl_entry_type entry;
        // Index records begin with character 1, since 0 ends a string, so a character is looked up
        // by its code less 1.
        ASSERT_EQ(mdb_chr_get_ndx_info(&sort.wa, &entry, 'b' - 1), 0);
        mdb_srt_strcmp_ws_type state;
        state.table = &sort.wa;
        state.level = static_cast<std::uint8_t>(c.level);
        EXPECT_EQ(mdb_chr_get_lvl_weight(&state, entry.weights), c.weight) << c.sortId << " level " << c.level;
    }
    // Level 2 of the fixed layout is bits 26 to 31: the fourth byte shifted right by 2.
    ASSERT_EQ(sort.Open(1), 0);
    mdb_srt_ndx_tbl_entry_type entry;
    ASSERT_EQ(mdb_chr_get_ndx_info(&sort.wa, &entry, 'b' - 1), 0);
    std::uint8_t fourth = 0;
    ASSERT_EQ(fread_srt_wa(&sort.wa, entry.weights + 3, &fourth, 1), 0);
    // The byte shares its low two bits with the top of level 1: 0x35 << 2 | 0x2AB >> 8 is 0xD6,
    // and the shift drops what belongs to level 1.
    EXPECT_EQ(fourth >> 2, 0x35);
    // No contractions: the weights follow the flags byte; a contraction table over 255 bytes takes 2-byte offsets.
    EXPECT_EQ(entry.weights, sort.wa.values.index + ('b' - 1) * sort.wa.values.index_record_size + 1);
    ASSERT_EQ(sort.Open(4), 0);
    ASSERT_GT(sort.wa.values.contraction_size, 255);
    ASSERT_EQ(mdb_chr_get_ndx_info(&sort.wa, &entry, 'b' - 1), 0);
    EXPECT_EQ(entry.flags & 0x04, 0x04);
    // The contractions of this table all start with b, so the list for b opens the contraction
    // table. The record is a flags byte, a 2-byte offset and then the weights, hence the 3 below.
    EXPECT_EQ(entry.contractionList, sort.wa.values.contraction);
    EXPECT_EQ(entry.weights, sort.wa.values.index + ('b' - 1) * sort.wa.values.index_record_size + 3);
}

struct Western_t : Sort_t {
    Western_t() : Sort_t(SrtFile_t{{test::WesternTable()}, {}}) {
        if (Open(7, 2) != 0) throw std::runtime_error("no western table");
    }
};

TEST(Collation, EdgeCasesOfTheCompare) {
    Western_t sort;
    struct {
        char const* a;
        char const* b;
        // The last level to compare, counted from 0; a later level matters only when the earlier
        // ones are equal. "Abc" and "abc" tie up to level 1 and differ at 2. With 255 the bytes
        // settle what is equal on all levels.
        std::uint8_t strength;
        std::uint32_t n;
        int result;
    } const cases[] = {
        {"abc", "abcd", 0, 4, -1},
        {"abcd", "abc", 0, 4, 1},
        {"abc", "abcd", 0, 3, 0},
        {"abc-", "abc", 0, 0xFFFFFFFF, 1},  // a trailing ignorable makes the longer string greater
        {"abc", "abc-", 0, 0xFFFFFFFF, -1},
        {"a-bc", "abc", 0, 0xFFFFFFFF, 0},
        {"rue",
         "r\xfc"
         "e",
         0, 0xFFFFFFFF, 0},
        {"r\xe9sum\xe9", "resume", 0, 0xFFFFFFFF, 0},
        {"r\xe9sum\xe9", "resume", 1, 0xFFFFFFFF, 1},
        {"r\xe8sume", "resum\xe9", 1, 0xFFFFFFFF, -1},  // backwards: the accent at the end is compared first
        {"Abc", "abc", 1, 0xFFFFFFFF, 0},
        {"Abc", "abc", 2, 0xFFFFFFFF, 1},
        {"abc-", "abc", 255, 0xFFFFFFFF, 1},
        {"chb", "cz", 0, 0xFFFFFFFF, 1},  // ch is one letter, between c and d
        {"chb", "da", 0, 0xFFFFFFFF, -1},
        {"cha", "cb", 0, 0xFFFFFFFF, 1},
        {"\xdf", "ss", 0, 0xFFFFFFFF, 0},
        {"\xdf", "ss", 1, 0xFFFFFFFF, 1},
        {"", "", 2, 0xFFFFFFFF, 0},
        {"", "-", 2, 0xFFFFFFFF, -1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(sort.Compare(c.a, c.b, c.strength, c.n), c.result)
            << c.a << " : " << c.b << " at " << int(c.strength);
    }
    // Strings equal at every level: the bytes decide.
    SrtTable_t same = test::WesternTable();
    // With k's weights on q, "kq" and "qk" tie on all levels. Only strength 255 goes on to the
    // bytes, where k is below q.
    same.characters['q'] = same.characters['k'];
    Sort_t twins(SrtFile_t{{same}, {}});
    ASSERT_EQ(twins.Open(7), 0);
    EXPECT_EQ(twins.Compare("kq", "qk", 2), 0);
    EXPECT_EQ(twins.Compare("kq", "qk", 255), -1);
    // Without a sort file the bytes decide: 'a' is after 'B'.
    MDB_srt_wa_type none;
    EXPECT_EQ(mdb_chr_strncmp_lvls(&none, "a", "B", 0xFFFFFFFF, 0), 1);
    EXPECT_EQ(mdb_chr_strncmp_lvls(nullptr, "a", "B", 0xFFFFFFFF, 0), 1);
}

TEST(Collation, CountsStepsAndBaseCharacters) {
    Western_t sort;
    // ß is one character with two collation elements, one for each s of "ss", which is why
    // characters and elements are counted apart.
    EXPECT_EQ(MDB_chr_coll_elem_cnt(&sort.wa, "\xdf"), 2u);
    std::uint32_t elements = 0;
    EXPECT_EQ(mdb_chr_strlen(&sort.wa, "\xdf", &elements), 1u);
    EXPECT_EQ(mdb_chr_strlen(&sort.wa, "chachx", &elements), 4u);  // ch a ch x: the shorter contraction comes first
    EXPECT_EQ(elements, 4u);
    EXPECT_EQ(mdb_chr_strbytes(&sort.wa, "chab", 2), 3u);
    char const text[] = "xcha";
    // Stepping back lands on the starts of characters. From the end it reaches a at 3, from there
    // it passes both bytes of ch to 1, and at the start of the text it gives null.
    EXPECT_EQ(mdb_move_prev_char(&sort.wa, text + 4, text), text + 3);
    EXPECT_EQ(mdb_move_prev_char(&sort.wa, text + 3, text), text + 1);
    EXPECT_EQ(mdb_move_prev_char(&sort.wa, text, text), nullptr);
    EXPECT_EQ(MDB_chr_get_base_char(&sort.wa, 'a'), 'A');
    EXPECT_EQ(MDB_chr_get_base_char(&sort.wa, 'A'), 'A');
    EXPECT_EQ(MDB_chr_get_base_char(&sort.wa, 0xE9), 'E');
    char base[8];
    EXPECT_EQ(MDB_chr_get_base_str(&sort.wa, "\xe9t\xe9", base, sizeof base), 3u);
    EXPECT_STREQ(base, "ETE");
    EXPECT_EQ(MDB_chr_get_base_str(&sort.wa, "a\xdf", base, sizeof base), 3u);
    EXPECT_STREQ(base, "ASS");
    // The size includes the terminator, so 4 leaves room for three letters and the rest of the
    // text is dropped.
    EXPECT_EQ(MDB_chr_get_base_str(&sort.wa, "abcdef", base, 4), 3u);
    EXPECT_STREQ(base, "ABC");
    EXPECT_EQ(MDB_chr_get_base_str(&sort.wa, "abc", base, 0), 0u);
}

TEST(Collation, SubstringSearch) {
    Western_t sort;
    std::uint32_t position = 9, length = 9;
    char const text[] = "la r\xe9sum\xe9 ch";
    EXPECT_EQ(mdb_chr_strstr(&sort.wa, text, "RESUME", &position, &length), text + 3);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(mdb_chr_strstr(&sort.wa, text, "c", &position, &length), nullptr);  // ch is no c
    EXPECT_EQ(mdb_chr_strstr(&sort.wa, "ab", "abc", &position, &length), nullptr);
    EXPECT_EQ(mdb_chr_strstr(&sort.wa, "ab", "", &position, &length), "ab");
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(length, 0u);
    // The literal is split before e because a hex escape takes in all hex digits that follow it,
    // and \xdfe would no longer be the one byte meant here.
    char const street[] =
        "stra\xdf"
        "e";
    // The length is that of the matched text, ß and e, and not of the three letters in the
    // pattern, so the two can differ.
    EXPECT_EQ(mdb_chr_strstr(&sort.wa, street, "SSE", &position, &length), street + 4);  // ß counts as s s
    EXPECT_EQ(length, 2u);
}

std::string RandomName(std::mt19937& random) {
    static std::string const pieces[] = {"a", "b",    "c", "h", "ch", "d", "e", "\xe9", "\xe8", "E", "\xc9",
                                         "s", "\xdf", "-", " ", "z",  "Z", "0", "9",    "x",    "q"};
    std::string name;
    int const length = static_cast<int>(random() % 7);
    // The pieces mix accents, case, an ignorable and ch both whole and as separate letters, so
    // contractions also form where two pieces meet. A length of 0 gives the empty string.
    for (int i = 0; i < length; ++i) name += pieces[random() % std::size(pieces)];
    return name;
}

TEST(Collation, AgreesWithTheModelOverSeededStrings) {
    Western_t sort;
    SrtTable_t const model = test::WesternTable();
    std::mt19937 random(17);
    for (int i = 0; i < 3000; ++i) {
        std::string const a = RandomName(random);
        // Two random names are seldom equal, so about one in four is a copy, which takes the
        // compare through all its levels to the result 0.
        std::string const b = random() % 4 == 0 ? a : RandomName(random);
        for (std::uint8_t strength : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{255}}) {
            ASSERT_EQ(sort.Compare(a, b, strength), test::ModelCompare(model, a, b, strength))
                << "'" << a << "' : '" << b << "' at " << int(strength);
        }
        // The cut is made by bytes, so a pattern can end inside a contraction: "a" and "ch" give
        // "ac", which tests that c is not found within ch.
        std::string const pattern = RandomName(random).substr(0, 2);
        std::uint32_t position = 0;
        char const* const found = mdb_chr_strstr(&sort.wa, a.c_str(), pattern.c_str(), &position, nullptr);
        int const expected = test::ModelFind(model, a, pattern);
        ASSERT_EQ(found ? static_cast<int>(position) : -1, expected) << "'" << pattern << "' in '" << a << "'";
        std::uint32_t elements = 0;
        std::uint32_t const characters = mdb_chr_strlen(&sort.wa, a.c_str(), &elements);
        auto const modelCharacters = test::ModelCharacters(model, a);
        std::uint32_t modelElements = 0;
        for (auto const& character : modelCharacters) modelElements += static_cast<std::uint32_t>(character.second);
        ASSERT_EQ(characters, modelCharacters.size()) << a;
        ASSERT_EQ(elements, modelElements) << a;
    }
}

TEST(Collation, DoubleByteAndUtf8Modes) {
    // Mode 1: a double-byte character weighs its code, above every single byte.
    SrtTable_t mode1 = test::WesternTable();
    mode1.mode = 1;
    mode1.codePage = 936;
    mode1.sortId = 1;
    // Mode 2: lead byte 0x81 looks its trail bytes up in secondary table 0 of directory 2.
    SrtTable_t mode2 = mode1;
    mode2.mode = 2;
    mode2.sortId = 2;
    mode2.characters[0x81] = {{}, false, 0};
    SrtTable_t secondary;
    secondary.sortId = 99;
    // The weights run against the codes, 200 for 0x41 and 100 for 0x42, so a compare by code alone
    // would give the opposite sign below.
    secondary.characters[0x41] = {{{200, 1, 1, 0, 0}}};
    secondary.characters[0x42] = {{{100, 1, 1, 0, 0}}};
    SrtTable_t mode3 = test::WesternTable();
    mode3.mode = 3;
    mode3.sortId = 3;
    mode3.codePage = 65001;
    mode3.firstPage = 1;
    mode3.lastPage = 4;
    Sort_t sort(SrtFile_t{{mode1, mode2, mode3}, {secondary}});

    ASSERT_EQ(sort.Open(1), 0);
    for (std::uint8_t strength : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        EXPECT_EQ(sort.Compare("\x81\x40", "z", strength), 1);
        EXPECT_EQ(sort.Compare("z", "\x81\x40", strength), -1);
        EXPECT_EQ(sort.Compare("\x81\x40", "\x81\x41", strength), -1);
    }
    // The literal is split so that b is not read as a further hex digit of \x40. The lead byte and
    // its trail byte count as one character.
    EXPECT_EQ(mdb_chr_strlen(&sort.wa,
                             "a\x81\x40"
                             "b",
                             nullptr),
              3u);
    EXPECT_EQ(mdb_chr_strlen(&sort.wa, "a\x81", nullptr), 2u);  // a lead byte before the terminator stands alone
    EXPECT_EQ(sort.Compare("a\x81", "a\x81", 2), 0);

    ASSERT_EQ(sort.Open(2), 0);
    EXPECT_EQ(sort.Compare("\x81\x42", "\x81\x41", 0), -1);  // 100 against 200, from the secondary table
    EXPECT_EQ(sort.Compare("\x81\x41", "z", 0), 1);
    EXPECT_EQ(sort.Compare("\x82\x41", "\x82\x42", 0), -1);  // no secondary table: the code decides

    ASSERT_EQ(sort.Open(3), 0);
    EXPECT_EQ(sort.Compare("\xe4\xb8\x80", "\xe4\xb8\x81", 0), -1);  // U+4E00, U+4E01
    EXPECT_EQ(sort.Compare("\xe4\xb8\x80", "\xe4\xb8\x81", 1), -1);  // equal at level 1, level 0 still decides
    mdb_srt_strcmp_ws_type state;
    state.table = &sort.wa;
    state.strings[0] = "\xe4\xb8\x81";
    state.level = 0;
    ASSERT_EQ(get_japan_char_weights(&state, 0), 0);
    EXPECT_EQ(state.sides[0].count, 2);
    // An ideograph has two weights, which agree with the implicit weights of the Unicode Collation
    // Algorithm: 0xFB40 + (0x4E01 >> 15) is 0xFB40, and 0x4E01 & 0x7FFF | 0x8000 is 0xCE01. U+4E00
    // and U+4E01 therefore differ only in the second.
    EXPECT_EQ(state.sides[0].weights[0], 0xFB40u);
    EXPECT_EQ(state.sides[0].weights[1], 0xCE01u);
    state.level = 1;
    ASSERT_EQ(get_japan_char_weights(&state, 0), 0);
    EXPECT_EQ(state.sides[0].weights[0], 0x20u);
    EXPECT_EQ(state.sides[0].weights[1], 0x20u);
    // Code points that no record lists still differ: U+0100 and U+0101.
    EXPECT_EQ(sort.Compare("\xc4\x80", "\xc4\x81", 0), -1);
    EXPECT_EQ(sort.Compare("a\xc4\x80", "a", 0), 1);
    std::uint32_t elements = 0;
    EXPECT_EQ(mdb_chr_strlen(&sort.wa, "a\xc4\x80\xe4\xb8\x80", &elements), 3u);
    EXPECT_EQ(elements, 4u);
    std::uint32_t codePoint = 0;
    std::uint8_t length = 0;
    EXPECT_EQ(mdb_chr_get_unicode_val(nullptr, "\xf0\xa0\x80\x80", &codePoint, &length), 0);
    EXPECT_EQ(codePoint, 0x20000u);
    EXPECT_EQ(mdb_chr_get_unicode_val(nullptr, "\xe4\xb8", &codePoint, &length), 1);
    // The length is what the lead byte announces, although the text ends after two bytes. A caller
    // has to look at the status before stepping by it. A byte that can't start a sequence gives 0,
    // which would not advance at all.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(mdb_chr_get_unicode_val(nullptr, "\xff", &codePoint, &length), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(mdb_chr_strlen(&sort.wa, "\xff\xe4\xb8", nullptr), 2u);  // one byte, then a sequence cut short
}

TEST(Collation, HooksOfTheMapsLibrary) {
    Western_t sort;
    EXPECT_EQ(mdb_chr_strncmp_cp(&sort.wa, "Abc", 1252, "abd", 1252, 2, 0), 0);
    EXPECT_EQ(mdb_chr_strncmp_cp(&sort.wa, "abd", 1252, "Abc", 1252, 3, 0), 1);
    EXPECT_EQ(mdb_chr_strncmp_cp(&sort.wa, "abc", 1252, "abc", 1250, 3, 0), -1);
    struct {
        char const* text;
        std::int32_t destination, source, count;
        std::uint16_t codePage;
        char const* after;
    } const cases[] = {
        {"xxchab", 0, 2, 2, 1252, "chabab"},  // characters: "ch", "a" and the byte after
        {"xxchab", 0, 2, 2, 1250, "chchab"},  // bytes in another code page
        {"abcdef", 1, 3, 9, 1250, "adef"},    // a count past the text stops at its terminator
        {"abcdef", 1, 9, 2, 1250, "abcdef"},  // a source past the text moves nothing
        {"abcdef", 1, 3, 99, 1252, "adef"},
        {"abcdef", 3, 1, 2, 1252, "abcdef"},  // a destination not before the source changes nothing
    };
    for (auto const& c : cases) {
        char buffer[16] = {};
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        mdb_move_chrs(&sort.wa, buffer, c.destination, c.source, c.count, c.codePage);
        EXPECT_STREQ(buffer, c.after) << c.text << " " << c.destination << " " << c.source << " " << c.count;
    }
    char plain[] = "abcdef";
    // Without a work area the count is one of bytes. No terminator is added after the two moved
    // bytes, so the rest of the text stays where it was.
    mdb_move_chrs(nullptr, plain, 0, 4, 2, 0);
    EXPECT_STREQ(plain, "efcdef");
}

TEST(Collation, DamagedSortFilesFailSafely) {
    SrtFile_t file;
    file.directory1 = {test::WesternTable()};
    SrtTable_t secondary;
    secondary.sortId = 9;
    secondary.characters[0x41] = {{{9, 1, 1, 0, 0}}};
    SrtTable_t mode2 = test::WesternTable();
    mode2.sortId = 8;
    mode2.mode = 2;
    mode2.codePage = 936;
    mode2.characters[0x81] = {{}, false, 0};
    file.directory1.push_back(mode2);
    file.directory2 = {secondary};
    test::ForEachDamagedWithin(file.Bytes(), 400, test::cFileReadBuffer, [](Bytes_t const& bytes) {
        // The optional lets the sort be built in the inner scope and outlive it. Only setting up
        // the file happens while `serving` exists; opening tables and comparing run after it is
        // gone.
        std::optional<Sort_t> sort;
        {
            test::Unwatched_t const serving;
            sort.emplace(bytes);
        }
        for (std::uint16_t id : {std::uint16_t{7}, std::uint16_t{8}}) {
            int const open = sort->Open(id);
            EXPECT_THAT(open, testing::AnyOf(0, 1, 3));
            if (open != 0) continue;
            // \x81 is a lead byte in the second table. The "chb\x81" used below ends with one
            // right before the terminator, where a reader that took a trail byte unchecked would
            // leave the text.
            std::string const names[] = {"cha-\xdf", "\x81\x41z", "r\xe9sum\xe9", ""};
            for (std::string const& name : names) {
                SCOPED_TRACE(name);
                // Whatever the weights, a compare is an order: a name equals itself, and turning it round turns
                // the answer round.
                EXPECT_EQ(sort->Compare(name, name, 255), 0);
                int const forward = sort->Compare(name, "chb\x81", 255);
                EXPECT_THAT(forward, testing::AnyOf(-1, 0, 1));
                EXPECT_EQ(sort->Compare("chb\x81", name, 255), -forward);
                char const* found = mdb_chr_strstr(&sort->wa, name.c_str(), "ch", nullptr, nullptr);
                if (found != nullptr) {
                    EXPECT_GE(found, name.c_str());
                    EXPECT_LE(found, name.c_str() + name.size());
                }
                // A character takes up at least one byte, so a count above the number of bytes
                // would mean that the reader ran past the end.
                EXPECT_LE(mdb_chr_strlen(&sort->wa, name.c_str(), nullptr), name.size());
                char base[8];
                std::uint32_t const length = MDB_chr_get_base_str(&sort->wa, name.c_str(), base, sizeof base);
                EXPECT_LT(length, sizeof base);
                EXPECT_EQ(std::strlen(base), length);
            }
        }
    });
}

}  // namespace
