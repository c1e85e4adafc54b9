/*
 * Checks the table of Japanese addresses in an index: reading its entries, searching a level by
 * text, and refusing tables that break its limits. The tests build a model of levels and maps,
 * open both together and set up a search state over them. The entries hold no names, only
 * references to labels in a map, so the maps must be complete before the index is built. A search
 * takes its level, range, text and filter from the state and leaves its result there, and the next
 * and previous steps go on from it.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "Test_Srt.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrJapan.h"

namespace {

using test::IndexModel_t;
using test::MapModel_t;

constexpr std::uint32_t cNone = 0xFFFFFFFF;

// One entry of the model, its fields as stored.
struct Entry_t {
    std::uint32_t map = 1;
    std::string first, second;  // Names; empty: the reference has all bits set.
    std::uint32_t linked = 0, key = 0, flags = 0;
    std::uint32_t c1 = 0, c2 = 0;
    std::uint32_t code1 = 0, code2 = 0;
};

constexpr int cLabelBits = 22, cCoordBits = 12;

// Packs the field widths, six bits each; a coordinate width of 0 stands for entries without
// coordinates. With the 3, 8 and 8 bits of cWidthsB an entry takes 2 + 22 + 22 + 4 + 3 + 6 + 8 + 8
// = 75 bits, or 99 with two coordinates.
std::uint32_t WidthsA(bool coordinates) {
    return 2u | cLabelBits << 6 | (coordinates ? cCoordBits : 0) << 12 | 4u << 18 | 6u << 24 | 1u << 30 | 1u << 31;
}

std::uint32_t const cWidthsB = 3u | 8u << 11 | 8u << 17;

struct Japan_t {
    std::vector<MapModel_t> maps = test::FamilyMaps();
    std::vector<std::vector<Entry_t>> levels;
    IndexModel_t index;
    bool coordinates = false;

    // Gives what an entry stores for a name: its label in the written map, or 22 one bits for no
    // name. Map numbers count from 1. A name that the map lacks throws, so each must be among the
    // map's labels.
    std::uint32_t Label(std::uint32_t map, std::string const& text) const {
        return text.empty() ? (1u << cLabelBits) - 1 : test::WriteMap(maps[map - 1]).labels.at(text);
    }

    // Maps, levels and coordinates must be set first, as a later change reaches the index only
    // through another call. The flags choose how texts compare: 0 collated, 1 natural.
    void Build(std::uint32_t flags) {
        index = test::LinkedIndex(maps);
        index.sortId = 7;  // The western table's.
        index.secondSortId = 2;
        test::IxJapan_t japan;
        japan.flags = flags;
        for (auto const& entries : levels) {
            test::IxJapanLevel_t level{WidthsA(coordinates), cWidthsB};
            for (Entry_t const& e : entries) {
                // Nothing in an entry names its fields, so their order and widths here must agree
                // with the widths given for the level.
                std::vector<std::pair<std::uint32_t, int>> fields = {{e.map, 2},
                                                                     {Label(e.map, e.first), cLabelBits},
                                                                     {Label(e.map, e.second), cLabelBits},
                                                                     {e.linked, 4},
                                                                     {e.key, 3},
                                                                     {e.flags, 6}};
                if (coordinates) fields.insert(fields.end(), {{e.c1, cCoordBits}, {e.c2, cCoordBits}});
                fields.insert(fields.end(), {{e.code1, 8}, {e.code2, 8}});
                level.entries.push_back(fields);
            }
            japan.levels.push_back(level);
        }
        index.japan = japan;
    }
};

// Level 1 is in collated order, with A10 before A2, and level 2 in natural order, with A2 before
// A10. Entry 2 of level 1 has no first name, so its second, A10, decides its place. Entry 4 of
// level 1 fills its key and flags with ones.
Japan_t Addresses() {
    Japan_t j;
    for (char const* text : {"A1", "A10", "A2", "B", "C", "D", "E"}) j.maps[0].extraLabels.push_back(text);
    j.maps[0] = test::OneSubdivision(j.maps[0]);
    j.levels = {
        {{1, "A1", "B"},
         {1, "", "A10", 3, 1, 0x10},
         {1, "A2", ""},
         {1, "B", "", 0, 7, 0x3F, 0, 0, 9, 8},
         {1, "C", "A1"}},
        {{1, "A1"},
         {1, "A2", "", 0, 0, 0x20, 0, 0, 5, 6},
         {1, "A10", "", 0, 0, 0x20, 0, 0, 7, 8},
         {1, "B", "", 0, 0, 0x30},
         {1, "C"}},
    };
    return j;
}

// The SRT of the index and of its maps: the western table under both sort ids.
test::Bytes_t Sort() {
    test::SrtTable_t maps = test::WesternTable();
    maps.sortId = 0;
    maps.secondSortId = 0;
    test::SrtFile_t file;
    file.directory1 = {maps, test::WesternTable()};
    return file.Bytes();
}

TEST(MdrJapan, EntriesEqualTheModel) {
    for (bool const coordinates : {false, true}) {
        Japan_t j = Addresses();
        j.coordinates = coordinates;
        j.levels[0][2].c1 = 0x800;  // Widened by the map's 24 bits of resolution: shifted left by 8.
        j.levels[0][2].c2 = 0x7FF;
        j.Build(0);
        test::IndexFamily_t family(j.index, j.maps);
        ASSERT_EQ(family.status, 0);
        MDB_mdr_japan_addr_sws_type state{};
        ASSERT_EQ(MDB_mdr_init_japan_addr_sws(family.wa, &state), 0);
        EXPECT_EQ(state.level_count, 2u);
        for (std::uint32_t level = 1; level <= 2; ++level) {
            auto const& entries = j.levels[level - 1];
            for (std::uint32_t n = 1; n <= entries.size(); ++n) {
                Entry_t const& e = entries[n - 1];
                MDB_mdr_japan_addr_type got{};
                ASSERT_EQ(MDB_mdr_get_japan_addr_rec(&state, n, level, &got), 0) << level << " " << n;
                EXPECT_EQ(got.map_rnum, e.map);
                // The 22 stored one bits must come back as 32 one bits, not as the number
                // 0x3FFFFF.
                EXPECT_EQ(got.first_lbl, e.first.empty() ? cNone : j.Label(1, e.first));
                EXPECT_EQ(got.second_lbl, e.second.empty() ? cNone : j.Label(1, e.second));
                EXPECT_EQ(got.linked, e.linked);
                EXPECT_EQ(got.key, e.key);
                EXPECT_EQ(got.flags, e.flags);
                EXPECT_EQ(got.first_code, e.code1);
                EXPECT_EQ(got.second_code, e.code2);
                // The top bit of the 12 is not taken as a sign: 0x800 gives 0x80000, and 0x7FF
                // gives 0x7FF00. Without coordinates both read 0xBFFFFFFF.
                EXPECT_EQ(got.first_coord, coordinates ? static_cast<std::int32_t>(e.c1 << 8) : 0xBFFFFFFF);
                EXPECT_EQ(got.second_coord, coordinates ? static_cast<std::int32_t>(e.c2 << 8) : 0xBFFFFFFF);
                // Reading an entry must leave no map loaded in the work area.
                EXPECT_EQ(family.wa->current_map.get(), nullptr);
                state.level = level;
                char name[151];
                ASSERT_EQ(get_japan_addr_lbl(&state, n, name, sizeof name), 0);
                EXPECT_EQ(name, e.first.empty() ? e.second : e.first);  // A first reference of all ones: the second.
            }
            MDB_mdr_japan_addr_type got{};
            // The table's bits hold a last entry exactly (5 entries of whole bytes or not): one more is absent.
            EXPECT_EQ(MDB_mdr_get_japan_addr_rec(&state, static_cast<std::uint32_t>(entries.size() + 1), level, &got),
                      3);
            // A failed read still writes the record: it was zeroed above, yet its first label
            // comes back as all ones.
            EXPECT_EQ(got.map_rnum, 0u);
            EXPECT_EQ(got.first_lbl, cNone);
        }
        MDB_mdr_japan_addr_type got{};
        // Levels and entries count from 1, so 0 is as absent as a third level of two.
        EXPECT_EQ(MDB_mdr_get_japan_addr_rec(&state, 1, 0, &got), 3);
        EXPECT_EQ(MDB_mdr_get_japan_addr_rec(&state, 1, 3, &got), 3);
        EXPECT_EQ(MDB_mdr_get_japan_addr_rec(&state, 0, 1, &got), 3);
    }
}

// The entry index where a text stands by a linear scan: the first entry not before it.
TEST(MdrJapan, NearestNextAndPreviousEqualALinearScan) {
    struct {
        std::uint32_t flags, level;
        std::vector<std::string> order;  // Names in the level's order.
    } const compares[] = {
        {0, 1, {"A1", "A10", "A2", "B", "C"}},  // Collated.
        {1, 2, {"A1", "A2", "A10", "B", "C"}},  // Natural.
    };
    // Each compare is tried on the level that is sorted for it; on the other, A2 and A10 would be
    // out of order.
    for (auto const& c : compares) {
        Japan_t j = Addresses();
        j.Build(c.flags);
        test::IndexFamily_t family(j.index, j.maps, Sort());
        ASSERT_EQ(family.status, 0);
        MDB_mdr_japan_addr_sws_type state{};
        ASSERT_EQ(MDB_mdr_init_japan_addr_sws(family.wa, &state), 0);
        state.level = c.level;
        state.first = 1;
        state.last = 5;
        state.filter_off = 1;
        // Tokens: a digit run by its value (before any letter), or a letter by its upper case.
        auto const natural = [](std::string const& a, std::string const& b) {
            // Pairs compare by kind first, so any digit run comes before any letter. A10 becomes
            // letter A and number 10, A2 letter A and number 2, so A2 is first. If one list begins
            // the other, the shorter is first.
            auto const tokens = [](std::string const& s) {
                std::vector<std::pair<int, long>> out;
                for (std::size_t k = 0; k < s.size();) {
                    if (std::isdigit(static_cast<unsigned char>(s[k]))) {
                        std::size_t end = k;
                        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
                        out.push_back({0, std::stol(s.substr(k, end - k))});
                        k = end;
                    } else {
                        out.push_back({1, std::toupper(static_cast<unsigned char>(s[k++]))});
                    }
                }
                return out;
            };
            auto const x = tokens(a), y = tokens(b);
            return x < y ? -1 : x > y ? 1 : 0;
        };
        for (char const* typed : {"A", "A1", "A10", "A2", "A3", "B", "BB", "C", "Z", "0"}) {
            std::vector<std::string> const& names = c.order;
            std::size_t at = 0;
            auto const compare = [&](std::string const& name) {
                return c.flags == 0 ? std::string(typed).compare(name) : natural(typed, name);
            };
            while (at < names.size() && compare(names[at]) > 0) ++at;
            std::uint32_t matches = 0;
            for (std::string const& name : names) matches += compare(name) == 0 ? 1 : 0;
            state.text = typed;
            ASSERT_EQ(MDB_mdr_find_nrst_japan_addr(&state), 0) << typed;
            // A text after all names stays on the last entry, so Z gives entry 5. A3 gives entry
            // 4, B, when collated, but entry 3, A10, when natural.
            EXPECT_EQ(state.current, std::min<std::size_t>(at, 4) + 1) << c.flags << " " << typed;
            EXPECT_EQ(state.matches, matches) << typed;
        }
        // Next and previous pass over the entries with flag 0x10.
        std::vector<std::uint32_t> shown;
        // The walk begins at entry 1 and does not report it. Flag 0x10 is on entries 2 and 4 of
        // level 1, but only on entry 4 of level 2.
        state.current = 1;
        while (MDB_mdr_find_nxt_japan_addr(&state) == 0) shown.push_back(state.current);
        std::vector<std::uint32_t> const forward =
            c.level == 1 ? std::vector<std::uint32_t>{3, 5} : std::vector<std::uint32_t>{2, 3, 5};
        EXPECT_EQ(shown, forward);
        EXPECT_EQ(state.current, 5u);
        // Goes on from entry 5, where the failed step forward left the position.
        std::vector<std::uint32_t> back;
        while (MDB_mdr_find_prev_japan_addr(&state) == 0) back.push_back(state.current);
        std::vector<std::uint32_t> const backward =
            c.level == 1 ? std::vector<std::uint32_t>{3, 1} : std::vector<std::uint32_t>{3, 2, 1};
        EXPECT_EQ(back, backward);
    }
}

// Shows where a search lands when the entry it stands at is filtered. It looks forwards, then
// backwards within the range, and takes the last entry if none passes. Entry 4, with flags 0x30,
// is passed over too, which is why the third case gives 5.
TEST(MdrJapan, TheHousingAreaFilter) {
    Japan_t j = Addresses();
    j.Build(1);
    test::IndexFamily_t family(j.index, j.maps, Sort());
    MDB_mdr_japan_addr_sws_type state{};
    ASSERT_EQ(MDB_mdr_init_japan_addr_sws(family.wa, &state), 0);
    state.level = 2;    // Entries 2 and 3 are filtered: codes 5, 6 and 7, 8.
    state.text = "A2";  // It stands at entry 2.
    state.first = 1;
    std::uint8_t const seven[] = {7};
    struct {
        std::uint32_t first, last;
        std::uint8_t on;
        std::uint8_t const* codes;
        std::uint8_t count;
        std::uint32_t current;
    } const cases[] = {
        {1, 5, 1, nullptr, 0, 2},  // On, no codes: it passes.
        {1, 5, 1, seven, 1, 3},    // Forward to the entry with code 7.
        {1, 5, 0, nullptr, 0, 5},  // Off: the next unfiltered entry.
        {1, 3, 0, nullptr, 0, 1},  // None forwards: backwards to the range's first.
        {2, 3, 0, nullptr, 0, 3},  // None at all: the last.
    };
    for (auto const& c : cases) {
        state.first = c.first;
        state.last = c.last;
        state.filter_on = c.on;
        state.codes = c.codes;
        state.code_count = c.count;
        EXPECT_EQ(MDB_mdr_find_nrst_japan_addr(&state), 0);
        EXPECT_EQ(state.current, c.current) << c.first << " " << c.last << " " << int{c.on};
    }
    // Overrides filter_on, which is still 0 from the last case, so the filtered entry 2 is
    // accepted.
    state.filter_off = 1;
    state.first = 1, state.last = 5;
    EXPECT_EQ(MDB_mdr_find_nrst_japan_addr(&state), 0);
    EXPECT_EQ(state.current, 2u);
}

// The names are in no order, which does no harm because the compare is called on single entries
// and nothing is searched.
TEST(MdrJapan, NaturalCompareOfDigitRuns) {
    std::vector<MapModel_t> maps = test::FamilyMaps();
    std::vector<std::string> const names = {"10", "2", "A", "A1", "\xEF\xBC\x91", "A002B"};
    for (std::string const& name : names) maps[0].extraLabels.push_back(name);
    Japan_t j;
    j.maps = maps;
    j.levels = {{}};
    for (std::string const& name : names) j.levels[0].push_back({1, name});
    j.Build(1);
    test::IndexFamily_t family(j.index, j.maps, Sort());
    MDB_mdr_japan_addr_sws_type state{};
    ASSERT_EQ(MDB_mdr_init_japan_addr_sws(family.wa, &state), 0);
    state.level = 1;
    struct {
        char const* typed;
        std::uint32_t entry;  // 0-based.
        // 0 if equal, 1 if the typed text comes before the entry, 2 if it comes after.
        int result;
    } const cases[] = {
        {"2", 0, 1},    // 2 before 10.
        {"002", 1, 0},  // Leading zeros do not count.
        {"A1", 2, 2},   // A1 after A.
        {"a", 2, 0},    // Letters by their primary weights.
        {"A2B", 5, 0},  // The walk goes on after equal runs.
        {"A3", 5, 2},  {"", 2, 1},
    };
    for (auto const& c : cases) {
        state.text = c.typed;
        EXPECT_EQ(japan_addr_compare_natural(&state, c.entry), c.result) << c.typed;
    }
    // Set on the open work area after the cases above, so only the checks that follow see UTF-8.
    family.wa->srt.values.code_page = 65001;  // Now the fullwidth one is a digit.
    state.text = "1";
    EXPECT_EQ(japan_addr_compare_natural(&state, 4), 0);
    char const fullwidth[] = "\xEF\xBC\x91";
    EXPECT_EQ(convert_dbcs_digit(&family.wa->srt, fullwidth), '1');
    EXPECT_TRUE(is_utf8_digit(&family.wa->srt, fullwidth));
    EXPECT_EQ(sizeof_first_char(&family.wa->srt, fullwidth), 3u);
    MDB_srt_wa_type table{};
    // In page 932 the byte 0x81 begins a two-byte character while 0xA1 is a single halfwidth one;
    // 0xFE begins a pair in 936, and 1252 has single bytes only.
    for (auto const& [page, lead, size] :
         {std::tuple{932, '\x81', 2u}, {932, '\xA1', 1u}, {936, '\xFE', 2u}, {1252, '\x81', 1u}}) {
        table.values.code_page = static_cast<std::uint16_t>(page);
        char const text[] = {lead, 'x', 0};
        EXPECT_EQ(sizeof_first_char(&table, text), size) << page;
    }
}

// Refusal comes at three points: too many levels when the state is set up, too wide a field when
// an entry is read, and an unknown compare when a search needs it. For the last two the set-up
// still succeeds.
TEST(MdrJapan, TablesOfMoreThanSixLevelsOrWideFieldsAreRefused) {
    Japan_t j = Addresses();
    j.levels.resize(7, j.levels[0]);
    j.Build(0);
    test::IndexFamily_t seven(j.index, j.maps);
    MDB_mdr_japan_addr_sws_type state{};
    EXPECT_EQ(MDB_mdr_init_japan_addr_sws(seven.wa, &state), 1);
    j.levels.resize(1);
    j.Build(0);
    // Changes the built level directly, as Build would write its own widths again.
    j.index.japan->levels[0].widthsB |= 40;  // A key of 40 bits.
    test::IndexFamily_t wide(j.index, j.maps);
    ASSERT_EQ(MDB_mdr_init_japan_addr_sws(wide.wa, &state), 0);
    MDB_mdr_japan_addr_type got{};
    EXPECT_EQ(MDB_mdr_get_japan_addr_rec(&state, 1, 1, &got), 1);
    // An index without the table reports 3, absent, while a null work area is a failure, 1.
    test::IndexFamily_t none(test::LinkedIndex(j.maps), j.maps);
    EXPECT_EQ(MDB_mdr_init_japan_addr_sws(none.wa, &state), 3);
    EXPECT_EQ(MDB_mdr_init_japan_addr_sws(nullptr, &state), 1);
    j.Build(7);  // No such compare.
    test::IndexFamily_t unknown(j.index, j.maps);
    ASSERT_EQ(MDB_mdr_init_japan_addr_sws(unknown.wa, &state), 0);
    state.level = 1, state.first = 1, state.last = 5, state.text = "A";
    EXPECT_EQ(MDB_mdr_find_nrst_japan_addr(&state), 1);
}

}  // namespace
