#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_Srt.h"
#include "index/MDB_MdrLabels.h"

namespace {

using test::FamilyMaps;
using test::IndexModel_t;
using test::LinkedIndex;
using test::MapModel_t;

constexpr std::uint32_t cIndexPage = 0x800000;

std::string Read(test::IndexFamily_t& family, void const* record, std::uint8_t kind, std::uint32_t options,
                 int* status = nullptr) {
    char buffer[160] = "stale";
    int const got = MDB_mdr_get_lbl(family.wa, record, kind, buffer, sizeof buffer, options | cIndexPage);
    if (status) *status = got;
    EXPECT_EQ(family.wa->current_map.get(), nullptr);  // Every read releases its map.
    return buffer;
}

TEST(MdrLabels, EveryLabelOfEveryKindEqualsTheModelsText) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    for (auto const coding : {test::IndexLabels_t::plain, test::IndexLabels_t::huffman, test::IndexLabels_t::none}) {
        SCOPED_TRACE(static_cast<int>(coding));
        IndexModel_t model = LinkedIndex(maps);
        model.labels = coding;
        if (coding == test::IndexLabels_t::none) test::DropIndexLabels(model);
        bool const indexLabels = coding != test::IndexLabels_t::none;
        test::IndexFamily_t family(model, maps);
        ASSERT_EQ(family.status, 0);
        ASSERT_EQ(family.huffman, 0);
        int status = -1;
        for (std::uint32_t n = 1; n <= model.cities.records.size(); ++n) {
            MDB_mdr_ucity_type city{};
            ASSERT_EQ(MDB_mdr_get_city(family.wa, &city, n), 0);
            EXPECT_EQ(Read(family, &city, MDB_MDR_LBL_CITY, 0, &status), model.cities.records[n - 1].label);
            EXPECT_EQ(status, 0);
        }
        for (std::uint32_t n = 1; n <= model.features.records.size(); ++n) {
            // The last of the chain: feature 4 continues in feature 5; feature 3 is named by its extra record.
            std::string const want = n == 4                   ? "New Inn"
                                     : !indexLabels && n == 3 ? "Shed"
                                                              : model.features.records[n - 1].label;
            EXPECT_EQ(Read(family, &n, MDB_MDR_LBL_FEATURE, 0), indexLabels && n == 4 ? "New Inn" : want) << n;
        }
        for (std::uint32_t n = 1; n <= model.spelledCountries.records.size(); ++n) {
            MDB_mdr_ucntry_alpha_spl_type spelled{};
            ASSERT_EQ(MDB_mdr_get_cntry_alpha_spl(family.wa, &spelled, n), 0);
            // Without index labels a spelling is named by its first country by name.
            std::string const want = indexLabels ? model.spelledCountries.records[n - 1].label
                                     : n == 3    ? "Borea"
                                                 : "Alba";
            EXPECT_EQ(Read(family, &spelled, MDB_MDR_LBL_SPELLED_CNTRY, 0), want);
        }
        for (std::uint32_t n = 1; n <= model.spelledStates.records.size(); ++n) {
            MDB_mdr_ustate_alpha_spl_type spelled{};
            ASSERT_EQ(MDB_mdr_get_state_alpha_spl(family.wa, &spelled, n), 0);
            EXPECT_EQ(Read(family, &spelled, MDB_MDR_LBL_SPELLED_STATE, 0), model.spelledStates.records[n - 1].label);
        }
        for (std::uint32_t n = 1; n <= model.countries.records.size(); ++n) {
            MDB_mdr_ucountry_type country{};
            ASSERT_EQ(MDB_mdr_get_country(family.wa, &country, n), 0);
            std::string const got = Read(family, &country, MDB_MDR_LBL_COUNTRY, 0, &status);
            EXPECT_EQ(status, indexLabels ? 0 : 1);
            if (indexLabels) {
                EXPECT_EQ(got, model.countries.records[n - 1].label);
            }
        }
        for (std::uint32_t n = 1; indexLabels && n <= model.finders.records.size(); ++n) {
            MDB_mdr_upcode_fndr_type finder{};
            ASSERT_EQ(MDB_mdr_get_pcode_fndr(family.wa, &finder, n), 0);
            EXPECT_EQ(Read(family, &finder, MDB_MDR_LBL_PCODE_FNDR, 0), model.finders.records[n - 1].label);
        }
        MDB_mdr_upcode_type postcode{};
        ASSERT_EQ(MDB_mdr_get_pcode(family.wa, &postcode, 1), 0);
        EXPECT_EQ(Read(family, &postcode, MDB_MDR_LBL_POSTCODE, 0), "AB1");
        std::uint32_t const controls = family.written.labels.count(
                                           "A\x08"
                                           "B\x1A"
                                           "C\x7F"
                                           "D\x01"
                                           "E\x1B"
                                           "F")
                                           ? family.written.Label(
                                                 "A\x08"
                                                 "B\x1A"
                                                 "C\x7F"
                                                 "D\x01"
                                                 "E\x1B"
                                                 "F")
                                           : 0;
        if (indexLabels) {
            EXPECT_EQ(Read(family, &controls, MDB_MDR_LBL_INDEX, 0),
                      "A B C D\x01"
                      "E\x1B"
                      "F");
        }
        std::uint32_t const none = MDB_MDR_NO_LABEL;
        Read(family, &none, MDB_MDR_LBL_INDEX, 0, &status);
        EXPECT_EQ(status, 3);
        Read(family, &none, 11, 0, &status);
        EXPECT_EQ(status, 1);
    }
}

TEST(MdrLabels, StreetNamesInTheirThreeForms) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    for (bool const indexLabels : {true, false}) {
        IndexModel_t model = LinkedIndex(maps);
        if (!indexLabels) model.streets.flags &= ~1u;
        test::IndexFamily_t family(model, maps);
        ASSERT_EQ(family.status, 0);
        MDB_mdr_ustreet_type street{};
        ASSERT_EQ(MDB_mdr_get_street(family.wa, &street, 3), 0);  // "Le", 0x1E, "Mill Rd", prefix of 3.
        struct {
            std::uint8_t kind;
            std::uint32_t options;
            char const* text;
        } const cases[] = {
            {MDB_MDR_LBL_STREET, 0, "Le\x1EMill Rd"},
            {MDB_MDR_LBL_STREET, 0x20000, "Le "},   // The first word, then one space.
            {MDB_MDR_LBL_STREET, 0x20004, "Le "},   // The whole-name option leaves the cut its mark.
            {MDB_MDR_LBL_BODY, 0x2, "Mill Rd"},     // The prefix dropped.
            {MDB_MDR_LBL_BODY, 0x20000, "Le Mil"},  // Three bytes after the cut.
            {MDB_MDR_LBL_BODY, 0x20004, "Le Mil"},
            {MDB_MDR_LBL_BODY, 0, "Le\x1EMill Rd"},
        };
        for (auto const& c : cases) {
            int status = -1;
            EXPECT_EQ(Read(family, &street, c.kind, c.options, &status), c.text) << indexLabels << " " << c.options;
            EXPECT_EQ(status, 0);
        }
        street.prefix_len = 40;  // Longer than the name.
        int status = -1;
        Read(family, &street, MDB_MDR_LBL_BODY, 0x2, &status);
        EXPECT_EQ(status, 1);
    }
}

TEST(MdrLabels, WideTextUnlessTheIndexCodePageIsKept) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    test::IndexFamily_t family(LinkedIndex(maps), maps);
    std::uint32_t const reference = family.written.Label("Alba");
    char buffer[64] = {};
    ASSERT_EQ(MDB_mdr_get_lbl(family.wa, &reference, MDB_MDR_LBL_INDEX, buffer, sizeof buffer, 0), 0);
    char32_t wide[5] = {};
    std::memcpy(wide, buffer, sizeof wide);
    EXPECT_EQ(std::u32string(wide), U"Alba");
    EXPECT_EQ(MDB_mdr_get_lbl(family.wa, &reference, MDB_MDR_LBL_INDEX, buffer, 0, 0), 2);
    // A buffer shorter than the label cuts it, terminated.
    ASSERT_EQ(MDB_mdr_get_lbl(family.wa, &reference, MDB_MDR_LBL_INDEX, buffer, 3, cIndexPage), 0);
    EXPECT_STREQ(buffer, "Al");
}

TEST(MdrLabels, MapNumbersAndIdsBothWays) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    test::IndexFamily_t family(LinkedIndex(maps), maps);
    struct {
        std::uint32_t id;
        int status;
        std::uint32_t rnum;
    } const cases[] = {{0x100, 0, 1}, {0x200, 0, 2}, {0x300, 0, 3}, {0x50, 3, 0xFFFFFFFF}, {0x301, 3, 0xFFFFFFFF}};
    for (auto const& c : cases) {
        std::uint32_t rnum = 0;
        EXPECT_EQ(MDB_mdr_map_id_to_rnum(family.wa, c.id, &rnum), c.status) << c.id;
        EXPECT_EQ(rnum, c.rnum) << c.id;
        std::uint32_t id = 7;
        if (c.status == 0) {
            EXPECT_EQ(MDB_mdr_map_rnum_to_id(family.wa, c.rnum, &id), 0);
            EXPECT_EQ(id, c.id);
        }
    }
    std::uint32_t id = 7;
    EXPECT_EQ(MDB_mdr_map_rnum_to_id(family.wa, 0, &id), 1);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(MDB_mdr_map_rnum_to_id(family.wa, 4, &id), 1);
}

TEST(MdrLabels, TheMapHookOpensThroughTheCallbackAndReleasesOnFailure) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    test::IndexFamily_t family(LinkedIndex(maps), maps);
    EXPECT_EQ(MDB_mdr_load_usr_data(family.wa, 2, 1), 0);
    ASSERT_NE(family.wa->current_map.get(), nullptr);
    EXPECT_NE(family.wa->current_map.get()->values.map_id, 0u);
    EXPECT_EQ(MDB_mdr_load_usr_data(family.wa, 9, 1), 1);  // No such record: the previous map is released.
    EXPECT_EQ(family.wa->current_map.get(), nullptr);
    family.names.erase(0x200);
    EXPECT_EQ(MDB_mdr_load_usr_data(family.wa, 2, 1), 1);  // The callback fails.
    EXPECT_EQ(family.wa->current_map.get(), nullptr);
    family.wa->user_hndl.open_map = nullptr;
    EXPECT_EQ(MDB_mdr_load_usr_data(family.wa, 1, 1), 1);  // No callback.
    EXPECT_EQ(family.wa->current_map.get(), nullptr);
    EXPECT_EQ(MDB_mdr_rel_usr_data(family.wa, 0), 0);
}

// A map without a collation file of its own is given the index's, opened with the map's own sort ids.
TEST(MdrLabels, TheLoadedMapSharesTheIndexCollation) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    IndexModel_t model = LinkedIndex(maps);
    model.sortId = 7;
    model.secondSortId = 2;
    test::SrtTable_t forMaps = test::WesternTable();
    forMaps.sortId = 0;
    forMaps.secondSortId = 0;
    test::SrtFile_t both, indexOnly;
    both.directory1 = {forMaps, test::WesternTable()};
    indexOnly.directory1 = {test::WesternTable()};
    {
        test::IndexFamily_t family(model, maps, both.Bytes());
        ASSERT_EQ(family.status, 0);
        ASSERT_EQ(MDB_mdr_load_usr_data(family.wa, 1, 1), 0);
        EXPECT_TRUE(MDB_fopen_chk(family.wa->current_map.get()->srt.file));
        MDB_mdr_rel_usr_data(family.wa, 1);
    }
    {
        test::IndexFamily_t family(model, maps, indexOnly.Bytes());
        ASSERT_EQ(family.status, 0);
        EXPECT_EQ(MDB_mdr_load_usr_data(family.wa, 1, 1), 3);  // No table for the map's sort ids.
        EXPECT_EQ(family.wa->current_map.get(), nullptr);
    }
    test::IndexFamily_t plain(LinkedIndex(maps), maps);
    ASSERT_EQ(MDB_mdr_load_usr_data(plain.wa, 1, 1), 0);
    EXPECT_FALSE(MDB_fopen_chk(plain.wa->current_map.get()->srt.file));
}

TEST(MdrLabels, TheDelimiterString) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    IndexModel_t model = LinkedIndex(maps);
    test::IndexFamily_t family(model, maps);
    char buffer[8] = "stale";
    EXPECT_EQ(MDB_mdr_get_delims(family.wa, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, " -/");
    EXPECT_EQ(MDB_mdr_get_delims(family.wa, buffer, 3), 2);
    EXPECT_STREQ(buffer, " -");
    model.delimiters.clear();
    test::IndexFamily_t without(model, maps);
    EXPECT_EQ(MDB_mdr_get_delims(without.wa, buffer, sizeof buffer), 3);
}

// The three labels of a city reference, each read as what its source says it is.
TEST(MdrLabels, CityStateAndCountryOfAReference) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    struct {
        char const* name;
        bool countries;  // The index keeps its countries and states sections.
        bool labels;
    } const variants[] = {
        {"index labels", true, true}, {"no labels", true, false}, {"labels, no regions", false, true}};
    for (auto const& v : variants) {
        SCOPED_TRACE(v.name);
        IndexModel_t model = LinkedIndex(maps);
        if (!v.labels) test::DropIndexLabels(model);
        if (!v.countries) model.countries.records.clear(), model.states.records.clear();
        model.cities.flags |= 0x4;
        for (auto& c : model.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
        test::IndexFamily_t family(model, maps);
        ASSERT_EQ(family.status, 0);
        struct {
            std::uint32_t map, reference;
            bool direct;
            char const *city, *state, *country;
        } const cases[] = {
            {1, 1, true, "Ashford", "North", "Alba"},
            {2, 3, true, "Ashford", "South", "Alba"},
            {3, 4, true, "Brook", "East", "Borea"},
            {2, 0x4001, false, "", "", "Alba"},  // A country alone.
            {2, 0x0002, false, "", "South", "Alba"},
            {1, 0x8002, false, "Cley", "North", "Alba"},  // A map-local city.
            {1, 0, false, "", "", ""},
        };
        for (auto const& c : cases) {
            std::uint32_t labels[3] = {9, 9, 9};
            MDB_mdr_csc_lbl_src_type sources{};
            ASSERT_EQ(MDB_mdr_get_city_st_cntry(family.wa, c.map, c.reference, &labels[0], &labels[1], &labels[2],
                                                c.direct, &sources),
                      0)
                << c.reference;
            MDB_mdr_lbl_src_type const kinds[] = {sources.city, sources.state, sources.country};
            char const* const want[] = {c.city, c.state, c.country};
            for (int k = 0; k < 3; ++k) {
                char buffer[64] = "stale";
                int const status =
                    MDB_mdr_get_lbl_by_src(family.wa, kinds[k], c.map, labels[k], buffer, sizeof buffer, cIndexPage);
                EXPECT_EQ(status, *want[k] ? 0 : 3) << c.reference << " " << k;
                EXPECT_STREQ(*want[k] ? buffer : "", want[k]) << c.reference << " " << k;
            }
        }
    }
}

TEST(MdrLabels, ACityReferenceWiderThanFourBytesIsRefused) {
    std::vector<MapModel_t> const maps = FamilyMaps();
    IndexModel_t model = LinkedIndex(maps);
    model.features.flags |= 3 << 2;  // City references of 5 bytes.
    test::IndexFamily_t family(model, maps);
    std::uint32_t city = 9, state = 9, country = 9;
    EXPECT_EQ(MDB_mdr_get_city_st_cntry(family.wa, 1, 0x8001, &city, &state, &country, false), 1);
    EXPECT_EQ(city, 0u);
}

}  // namespace
