#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrMergedTypeAhead.h"
#include "index/MDB_MdrRegionWalks.h"

namespace {

using test::IndexModel_t;

struct Merged_t {
    Merged_t() {
        m.city = {.text = city, .text_size = sizeof city, .state_name = state, .state_name_size = sizeof state};
        m.city.country_name = country;
        m.city.country_name_size = sizeof country;
        m.city.region = 0xFFFFFFFF;
        m.finder = {.text = finder, .text_size = sizeof finder};
        m.finder.region = 0xFFFFFFFF;
    }
    // The current entry: its side's text.
    std::string Current() const { return m.from_finder ? finder : city; }

    MDB_mdr_merged_city_sws_type m{};
    char city[151] = {}, state[151] = {}, country[151] = {}, finder[151] = {};
};

// The family's cities Ashford (two runs), Brook and Cley between finder entries, in byte order.
IndexModel_t MergedIndex() {
    IndexModel_t m = test::FamilyIndex();
    m.cities.flags |= 0x4;  // Regions by the 16-bit field: no map is read.
    for (auto& c : m.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
    m.finders.records = {{0, 'A', "Ab1", 1}, {1, 'B', "Bq1", 0}, {2, 'C', "Cz1", 0}};
    return m;
}

TEST(MdrMergedTypeAhead, CitiesAndFindersInOneOrder) {
    test::OpenedIndex_t index(MergedIndex());
    ASSERT_EQ(index.status, 0);
    Merged_t merged;
    ASSERT_EQ(MDB_mdr_splfnd_nrst_merged_city(index.wa, "", &merged.m, 0), 0);
    std::vector<std::string> const order = {"Ab1", "Ashford", "Ashford", "Bq1", "Brook", "Cley", "Cz1"};
    EXPECT_EQ(merged.Current(), order[0]);
    for (std::size_t k = 1; k < order.size(); ++k) {
        ASSERT_EQ(MDB_mdr_splfnd_nxt_merged_city(index.wa, &merged.m), 0) << k;
        EXPECT_EQ(merged.Current(), order[k]) << k;
        if (k == 2) {
            EXPECT_EQ(merged.m.city.current, 3u);  // The second run of Ashford.
        }
    }
    EXPECT_EQ(MDB_mdr_splfnd_nxt_merged_city(index.wa, &merged.m), 3);

    // Next and then previous come back to the entry they left.
    merged.m.city.typed_length = merged.m.finder.typed_length = 2;
    ASSERT_EQ(MDB_mdr_splfnd_nrst_merged_city(index.wa, "Bq", &merged.m, 0), 0);
    EXPECT_EQ(merged.Current(), "Bq1");
    ASSERT_EQ(MDB_mdr_splfnd_nxt_merged_city(index.wa, &merged.m), 0);
    EXPECT_EQ(merged.Current(), "Brook");
    ASSERT_EQ(MDB_mdr_splfnd_prev_merged_city(index.wa, &merged.m), 0);
    EXPECT_EQ(merged.Current(), "Bq1");
    ASSERT_EQ(MDB_mdr_splfnd_prev_merged_city(index.wa, &merged.m), 0);
    EXPECT_EQ(merged.Current(), "Ashford");
}

TEST(MdrMergedTypeAhead, SidesThatCannotAnswer) {
    test::OpenedIndex_t index(MergedIndex());
    ASSERT_EQ(index.status, 0);
    Merged_t merged;
    // Beyond the last city but before a finder entry: the finder side answers.
    merged.m.city.typed_length = merged.m.finder.typed_length = 2;
    ASSERT_EQ(MDB_mdr_splfnd_nrst_merged_city(index.wa, "Cm", &merged.m, 0), 0);
    EXPECT_EQ(merged.Current(), "Cz1");
    // Only cities whose index flag is clear: the finder side never answers.
    merged.m.city.flags = 2u << MDB_MDR_CITY_INDEX_FLAG_SHIFT;
    merged.m.city.typed_length = merged.m.finder.typed_length = 0;
    ASSERT_EQ(MDB_mdr_splfnd_nrst_merged_city(index.wa, "", &merged.m, 0), 0);
    EXPECT_EQ(merged.Current(), "Ashford");
    EXPECT_EQ(merged.m.finder_done, 1);
    // A cancelled city search is reported, whatever the finder side finds.
    merged.m.city.flags = 0;
    MDB_mdr_set_srch_prg_cb(
        index.wa, [](std::uint8_t, std::uint8_t, void*) { return false; }, nullptr);
    EXPECT_EQ(MDB_mdr_splfnd_nrst_merged_city(index.wa, "", &merged.m, 0), 4);
}

}  // namespace
