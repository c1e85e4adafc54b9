/*
 * Checks accelerator tables, which map short text prefixes to record numbers, against Scan, a
 * plain linear search over the same entries. Further tests compare block bounds, entry ranges and
 * lookups by map with fixed numbers. The tests start from test::FamilyIndex, change the model and
 * build an OpenedIndex_t from it, whose wa goes into the library calls. The model has to be
 * complete before that step, so a later change is followed by building a new index.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrAccel.h"

namespace {

using test::IndexModel_t;
using test::IxAccelEntry_t;

// Layout words: entries of a prefix of `prefix` bytes and a record number of `width` bytes, `pad` bytes more.
std::uint16_t Layout(int prefix, int width, int pad = 0) {
    // Bit 0 is set, bits 1 and 2 hold the width less 1, bits 3 to 7 the entry size less 2, and the
    // bits from 8 the prefix length less 1. Layout(2, 1) has 3-byte entries and gives 1 + 8 + 256
    // = 0x109; Layout(2, 2, 3) has 7-byte entries and gives 1 + 2 + 40 + 256 = 0x12B. A width
    // above 4 or a size above 33 would spill into the next field.
    return static_cast<std::uint16_t>(1 | (width - 1) << 1 | (prefix + width + pad - 2) << 3 | (prefix - 1) << 8);
}

// Here entry counts from 0 and first is a record number. On a miss count is 0, but the other two
// still name the place where the search stopped.
struct Expected_t {
    std::uint32_t entry, first, count;
};

// A linear scan of the entries: the first that matches over n bytes, how many do, and the records up to the next.
Expected_t Scan(std::vector<IxAccelEntry_t> const& entries, std::string const& text, std::size_t prefix,
                std::uint32_t total, std::uint32_t base, bool region) {
    // Text and prefixes are both cut to n bytes, so ASHFORD finds what AS finds, A matches both AS
    // and AT, and an empty text matches each entry.
    std::size_t const n = std::min(text.size(), prefix);
    auto const order = [&](IxAccelEntry_t const& e) { return text.substr(0, n).compare(e.prefix.substr(0, n)); };
    std::size_t at = 0;
    while (at < entries.size() && order(entries[at]) > 0) ++at;
    std::size_t m = 0;
    while (at + m < entries.size() && order(entries[at + m]) == 0) ++m;
    // A text beyond the last prefix, such as ZZ, stops on the last entry. The entries must not be
    // empty, or size() - 1 would wrap.
    at = std::min(at, entries.size() - 1);
    std::uint32_t const first = entries[at].record + base;
    if (m == 0) return {static_cast<std::uint32_t>(at), first, 0};
    // In a whole table the entry after the matches ends the run: A matches from record 1, BR
    // starts at 4, so the count is 3. In a region that entry counts as an end only if another
    // follows it. For HI in the north block QU is the last entry, so the run goes to the region's
    // last record: 4 + 1 - 2 = 3.
    bool const next = region ? at + m + 1 < entries.size() : at + m < entries.size();
    std::uint32_t const end = next ? entries[at + m].record + base : total + 1;
    return {static_cast<std::uint32_t>(at), first, end - first};
}

// Covers the empty text, a text below the first prefix, one-letter and full prefixes, longer
// texts, gaps between entries and a text past the end.
char const* const cTexts[] = {"",  "0",  "A",  "AS", "ASHFORD", "B",  "BR", "BROOK",
                              "C", "CL", "HI", "LE", "Q",       "QU", "ZZ"};

TEST(MdrAccel, WholeTableSearchesEqualALinearScan) {
    IndexModel_t m = test::FamilyIndex();
    std::vector<IxAccelEntry_t> const entries = {{"AS", 1}, {"AT", 3}, {"BR", 4}, {"CL", 5}};
    m.accelerators = {{Layout(2, 1), 0, {{Layout(2, 1), entries}}},
                      {Layout(2, 2, 3), 0, {{Layout(2, 2, 3), entries}}, 4}};  // Padded entries, a 4-byte length.
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    for (std::uint32_t t = 1; t <= 2; ++t) {
        MDB_mdr_splfnd_tbl_type table{};
        ASSERT_EQ(mdb_mdr_get_splfnd_tbl(index.wa, t, 5, &table), 0);
        EXPECT_EQ(table.count, entries.size());
        for (std::uint32_t k = 1; k <= entries.size(); ++k) {
            MDB_mdr_splfnd_entry_type entry{};
            ASSERT_EQ(mdb_mdr_get_splfnd_entry(index.wa, &table, &entry, k), 0);
            EXPECT_STREQ(entry.prefix, entries[k - 1].prefix.c_str());
            EXPECT_EQ(entry.rnum, entries[k - 1].record);
        }
        MDB_mdr_splfnd_entry_type entry{};
        // Entries are fetched by numbers from 1, so 5 is one past the four stored, while the
        // position reported by mdb_mdr_accel_srch counts from 0.
        EXPECT_EQ(mdb_mdr_get_splfnd_entry(index.wa, &table, &entry, 5), 1);
        for (char const* text : cTexts) {
            for (bool const countEntries : {false, true}) {
                Expected_t want = Scan(entries, text, 2, 5, 0, false);
                // With countEntries set the search reports matching entries instead of the records
                // they span: for A that is 2 (AS and AT), not 3.
                if (countEntries) {
                    std::size_t const n = std::min<std::size_t>(std::strlen(text), 2);
                    want.count = static_cast<std::uint32_t>(std::count_if(
                        entries.begin(), entries.end(), [&](auto& e) { return e.prefix.compare(0, n, text, n) == 0; }));
                }
                std::uint32_t first = 0, count = 0, at = 0;
                EXPECT_EQ(mdb_mdr_accel_srch(index.wa, &table, &first, &count, &at, text,
                                             static_cast<std::uint32_t>(std::strlen(text)), countEntries),
                          0);
                EXPECT_EQ(at, want.entry) << text;
                EXPECT_EQ(first, want.first) << text;
                EXPECT_EQ(count, want.count) << text << countEntries;
            }
        }
    }
    MDB_mdr_splfnd_tbl_type table{};
    EXPECT_EQ(mdb_mdr_get_splfnd_tbl(index.wa, 3, 5, &table), 1);  // Beyond the stored tables.
    EXPECT_EQ(mdb_mdr_get_splfnd_tbl(index.wa, 0, 5, &table), 1);
}

// Streets by state: each spelled state's block of entries, its records counted from its first locality.
TEST(MdrAccel, RegionBlockSearchesEqualALinearScan) {
    IndexModel_t m = test::FamilyIndex();
    std::uint16_t const layout = Layout(2, 1);
    std::vector<IxAccelEntry_t> const east = {{"LE", 0}}, north = {{"HI", 0}, {"QU", 2}};
    // One table holds both blocks back to back, 3 bytes for east and 6 for north, which makes the
    // 9 bytes passed to the calls below.
    m.accelerators = {{0x8000, 0x1234, {{layout, east}, {layout, north}}}};
    m.spelledStates.flags |= (1 << 3) | 0x20;
    auto& states = m.spelledStates.records;
    // The starts are byte offsets into that table. East takes bytes 0 to 2 and north 3 to 8; the
    // third state starts at 9, the table's end, and so has no entries.
    states[0].accelStart = 0, states[0].accelFlags = layout;
    states[1].accelStart = 3, states[1].accelFlags = layout;
    states[2].accelStart = 9, states[2].accelFlags = layout;
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    struct {
        std::uint32_t state;
        std::vector<IxAccelEntry_t> const* entries;
        // Entry records count from 0 within a region, so base is added to them: QU in north is 2 +
        // 2 = 4.
        std::uint32_t base, last;
    } const regions[] = {{1, &east, 1, 1}, {2, &north, 2, 4}};
    for (auto const& r : regions) {
        for (char const* text : cTexts) {
            // Fetched anew for each text, because the search changes it: total goes in as 4 and
            // comes back as the region's last record.
            MDB_mdr_splfnd_tbl_type table{};
            ASSERT_EQ(mdb_mdr_get_splfnd_tbl(index.wa, 1, 4, &table), 0);
            EXPECT_EQ(table.second, 0x1234);
            std::uint32_t first = 0, count = 0, at = 0;
            ASSERT_EQ(mdb_mdr_csc_accel_srch(index.wa, &table, &first, &count, &at, text,
                                             static_cast<std::uint32_t>(std::strlen(text)), r.state, 9, false),
                      0)
                << r.state << text;
            Expected_t const want = Scan(*r.entries, text, 2, r.last, r.base, true);
            EXPECT_EQ(first, want.first) << r.state << " " << text;
            EXPECT_EQ(count, want.count) << r.state << " " << text;
            EXPECT_EQ(table.total, r.last);
        }
    }
    mdb_mdr_accel_blk_info_type block{};
    EXPECT_EQ(mdb_mdr_get_state_lloc_accel_block_info(index.wa, 3, 9, &block), 1);  // South: an empty block.
    EXPECT_EQ(mdb_mdr_get_state_lloc_accel_block_info(index.wa, 2, 9, &block), 0);  // Up to South's start.
    EXPECT_EQ(block.size, 6u);
    EXPECT_EQ(block.last, 4u);
    EXPECT_EQ(mdb_mdr_get_state_lloc_accel_block_info(index.wa, 1, 9, &block), 0);
    EXPECT_EQ(block.size, 3u);
    EXPECT_EQ(block.count, 1u);
    EXPECT_EQ(block.last, 1u);  // North holds localities from 2.
    EXPECT_EQ(mdb_mdr_get_state_lloc_accel_block_info(index.wa, 0, 9, &block), 1);
    // The name states refers into m, so the index built next sees the new offset.
    states[2].accelStart = 8;
    test::OpenedIndex_t uneven(m);
    EXPECT_EQ(mdb_mdr_get_state_lloc_accel_block_info(uneven.wa, 2, 9, &block), 1);  // 5 bytes: no whole entries.
    EXPECT_EQ(block.count, 1u);
}

TEST(MdrAccel, CountryBlocksAndSharedTableRanges) {
    IndexModel_t m = test::FamilyIndex();
    std::uint16_t const layout = Layout(2, 1);
    m.spelledCountries.flags |= (1 << 4) | 0x40;
    auto& countries = m.spelledCountries.records;
    countries[0].accelStart = 0, countries[0].accelFlags = layout;
    countries[1].accelStart = 0;  // A spelling shares its holder's block.
    countries[2].accelStart = 6, countries[2].accelFlags = layout;
    test::OpenedIndex_t index(m);
    mdb_mdr_accel_blk_info_type block{};
    ASSERT_EQ(mdb_mdr_get_cntry_lloc_accel_block_info(index.wa, 1, 9, &block), 0);
    EXPECT_EQ(block.base, 1u);
    // Country 1's block is not closed by country 2, which has the same start, but by country 3's
    // start at 6. Those 6 bytes hold two 3-byte entries.
    EXPECT_EQ(block.size, 6u);
    EXPECT_EQ(block.count, 2u);
    EXPECT_EQ(block.last, 3u);  // Borea holds localities from 4.
    ASSERT_EQ(mdb_mdr_get_cntry_lloc_accel_block_info(index.wa, 3, 9, &block), 0);
    EXPECT_EQ(block.size, 3u);  // To the table's end.
    EXPECT_EQ(block.last, 4u);

    // A shared entry table: each region's entries start at its accelerator start.
    m.spelledCountries.flags &= ~0x40u;
    // The starts are now entry numbers from 1, and a start of 0 is passed over. Country 1
    // therefore runs from 1 to 3 - 1 = 2, and country 3 runs from 3 to the table's last entry, 5.
    countries[0].accelStart = 1, countries[1].accelStart = 0, countries[2].accelStart = 3;
    test::OpenedIndex_t shared(m);
    std::uint32_t first = 0, last = 0;
    EXPECT_EQ(mdb_mdr_get_csc_acc_tbl_range(shared.wa, 5, 1, 10, &first, &last), 0);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 2u);
    EXPECT_EQ(mdb_mdr_get_csc_acc_tbl_range(shared.wa, 5, 3, 10, &first, &last), 0);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(last, 5u);
    // Region 0 and kind 3 are refused with 1. Of the kinds tried here, 10, for countries, is the
    // one that yields a range.
    EXPECT_EQ(mdb_mdr_get_csc_acc_tbl_range(shared.wa, 5, 0, 10, &first, &last), 1);
    EXPECT_EQ(mdb_mdr_get_csc_acc_tbl_range(shared.wa, 5, 1, 3, &first, &last), 1);
    EXPECT_EQ(mdb_mdr_get_csc_acc_tbl_range(shared.wa, 5, 1, 9, &first, &last), 1);  // States carry no starts.
}

TEST(MdrAccel, MapRecordsWithinARunAndCountryZones) {
    IndexModel_t m = test::FamilyIndex();
    m.spelledCountries.flags |= 0x200;
    // This becomes country 4, the number that the zone records and the range lookup below use. Its
    // firstByName of 4 points at the by-name record added below.
    m.spelledCountries.records.push_back(
        {.firstByName = 4, .label = "Zone", .languageByte = 0x84, .secondLocality = 1});
    m.zones.records = {{4, 2}, {4, 3}};                    // Albe's run holds both Alba records.
    m.countriesByName.records.push_back({1, 9, 0, 0x77});  // The zone's own run, which its members replace.
    test::OpenedIndex_t index(m);
    struct {
        std::uint8_t kind;
        std::uint32_t map, first, count;
        std::uint32_t id, rnum, run;
    } const cases[] = {
        {1, 2, 1, 5, 1, 2, 2},           // Cities: the run of map 2 from its first record.
        {1, 1, 1, 2, 1, 1, 1},           // Within the range only.
        {1, 3, 1, 3, 0xFFFFFFFF, 0, 0},  // Not in the range.
        {9, 2, 1, 4, 1, 3, 1},           // States by name of map 2, ordered by map.
        {10, 3, 1, 3, 1, 3, 1},         {3, 1, 1, 3, 0x101, 1, 1},
    };
    for (auto const& c : cases) {
        std::uint32_t id = 0, rnum = 0, run = 0;
        std::uint8_t flag = 0;
        // A map missing from the range is no error: the call still returns 0, and a caller has to
        // look for the id 0xFFFFFFFF. A hit gives the first matching record and the length of its
        // run, so map 2 among the cities gives record 2 and run 2.
        EXPECT_EQ(mdb_mdr_get_zmap_id_for_map(index.wa, c.map, c.first, c.count, &id, c.kind, &flag, &rnum, &run), 0);
        EXPECT_EQ(id, c.id) << int{c.kind} << " " << c.map;
        EXPECT_EQ(rnum, c.rnum) << int{c.kind} << " " << c.map;
        EXPECT_EQ(run, c.run) << int{c.kind} << " " << c.map;
    }
    std::uint32_t id = 0;
    std::uint8_t flag = 0;
    EXPECT_EQ(mdb_mdr_get_zmap_id_for_map(index.wa, 1, 1, 3, &id, 2, &flag, nullptr, nullptr), 1);

    std::vector<MDB_mdr_ucntry_alpha_type> list;
    ASSERT_EQ(mdb_mdr_get_cntry_alpha_range(index.wa, 4, &list), 0);  // The zone: Alba's and Borea's, by map.
    // Two records from Alba's run and one from Borea's. The added by-name record with map 9 is
    // left out.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].map_rnum, 1u);
    EXPECT_EQ(list[2].map_rnum, 3u);
    std::uint32_t first = 0, last = 0;
    // The list is passed with its length and searched for map 3, which has the single id 2. Map 5
    // is not in it, and that gives 3.
    EXPECT_EQ(mdb_mdr_get_zmap_cntry_ids_for_maps(index.wa, 3, list.data(), 3, &first, &last), 0);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 2u);
    EXPECT_EQ(mdb_mdr_get_zmap_cntry_ids_for_maps(index.wa, 5, list.data(), 3, &first, &last), 3);
    ASSERT_EQ(mdb_mdr_get_cntry_alpha_range(index.wa, 3, &list), 0);  // A country: its own run.
    // The earlier three entries are gone, so the call replaces what the list held instead of
    // adding to it.
    ASSERT_EQ(list.size(), 1u);
    std::uint32_t spellFirst = 0, spellCount = 0;
    ASSERT_EQ(mdb_mdr_get_state_spell_range(index.wa, 2, &spellFirst, &spellCount), 0);
    EXPECT_EQ(spellFirst, 2u);
    EXPECT_EQ(spellCount, 2u);
}

}  // namespace
