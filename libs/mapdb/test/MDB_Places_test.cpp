/*
 * Checks the lookups of countries, states, cities and postcodes against a small map whose contents
 * are known. Places builds the model, test::OneSubdivision and test::OpenedMap_t turn it into an
 * opened map, and the tests query that through map.wa. Expected values come from the model or from
 * literal tables, with map.Label giving the label that belongs to a name. Record numbers count
 * from 1, so element i of a model list is record i + 1, and numbers outside a list must give
 * status 3.
 */
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Places.h"

namespace {

using test::MapModel_t;
using test::MapPlace_t;

// The tests address entries by position, so inserting one in the middle of a list shifts the
// numbers in their case tables.
MapModel_t Places(bool namingPoints) {
    MapModel_t model;
    model.countries = {{"Deutschland", 1}, {"Germany", 2}, {"Allemagne", 3}, {"Monaco"}};
    model.states = {{"Bayern", 0, 1}, {"Hessen", 0, 1}};
    // Region 1 puts Augsburg in Bayern, the first state. MDB_REGION_COUNTRY | 4 ties Monte Carlo
    // straight to Monaco, the fourth country, with no state between, and Nowhere has no region at
    // all.
    model.cities = {{"Augsburg", 0, 0, 1, 0x10002},
                    {"Frankfurt", 1, 0, 2},
                    {"Francfort", 3, 0, 2},
                    {"Monte Carlo", 0, 0, MDB_REGION_COUNTRY | 4, 0x20001},
                    {"Nowhere"}};
    model.cityNamingPoints = namingPoints;
    model.postcodes = {"86150", "60311"};
    return model;
}

TEST(Places, RecordsOfEachKind) {
    for (bool vmp : {false, true}) {
        for (bool named : {true, false}) {
            SCOPED_TRACE(testing::Message() << "vmp " << vmp << " naming points " << named);
            MapModel_t const model = Places(named);
            test::OpenedMap_t map(test::OneSubdivision(model), vmp);
            ASSERT_EQ(map.status, 0);
            // A failing ASSERT inside the lambda leaves only the lambda, so the checks of the
            // other kinds still run.
            auto const check = [&](std::uint8_t kind, std::vector<MapPlace_t> const& places) {
                for (std::size_t i = 0; i < places.size(); ++i) {
                    mdb_csc_rec_type record;
                    record.number = static_cast<std::uint32_t>(i + 1);
                    record.kind = kind;
                    ASSERT_EQ(mdb_csc_get_rec(map.wa, &record), 0);
                    EXPECT_EQ(record.label, map.Label(places[i].label));
                    EXPECT_EQ(record.language, places[i].language);
                    if (kind == MDB_CSC_STATE) {
                        EXPECT_EQ(record.country, places[i].country);
                    }
                    if (kind == MDB_CSC_CITY) {
                        EXPECT_EQ(record.region, places[i].region);
                        // 0xFFFFFFFF stands for no naming point. It is expected for cities without
                        // one, and for all cities when the map is written without naming points.
                        EXPECT_EQ(record.naming_point, named ? places[i].namingPoint.value_or(0xFFFFFFFF) : 0xFFFFFFFF);
                    }
                }
                // Tries the numbers just outside the list: with four countries these are 0 and 5.
                for (std::uint32_t number : {0u, static_cast<std::uint32_t>(places.size() + 1)}) {
                    mdb_csc_rec_type record;
                    record.number = number;
                    record.kind = kind;
                    EXPECT_EQ(mdb_csc_get_rec(map.wa, &record), 3);
                }
            };
            check(MDB_CSC_COUNTRY, model.countries);
            check(MDB_CSC_STATE, model.states);
            check(MDB_CSC_CITY, model.cities);
        }
    }
}

TEST(Places, LanguageCopies) {
    test::OpenedMap_t map(test::OneSubdivision(Places(true)));
    ASSERT_EQ(map.status, 0);
    // Direction 0 leads to the last record of a run of language copies and 1 to the first.
    // Countries 1 to 3 form one run, so 2 goes to 3 or to 1; Monaco, number 4, stands alone and
    // leads to itself.
    struct {
        std::uint8_t kind;
        std::uint32_t from;
        std::uint8_t direction;
        std::uint32_t to;
    } const cases[] = {
        {MDB_CSC_COUNTRY, 1, 0, 3}, {MDB_CSC_COUNTRY, 2, 0, 3}, {MDB_CSC_COUNTRY, 3, 1, 1},
        {MDB_CSC_COUNTRY, 2, 1, 1}, {MDB_CSC_COUNTRY, 1, 1, 1}, {MDB_CSC_COUNTRY, 4, 0, 4},
        {MDB_CSC_CITY, 2, 0, 3},    {MDB_CSC_CITY, 3, 1, 2},    {MDB_CSC_CITY, 1, 0, 1},
    };
    for (auto const& c : cases) {
        mdb_csc_rec_type record;
        record.number = c.from;
        record.kind = c.kind;
        // The call replaces record.number in place, so the start is taken from the case table
        // afterwards.
        EXPECT_EQ(mdb_csc_get_base_or_last_rec(map.wa, &record, c.direction), 0);
        EXPECT_EQ(record.number, c.to) << int{c.kind} << " " << c.from << " " << int{c.direction};
    }
}

TEST(Places, CitiesStatesCountriesAndPostcodes) {
    test::OpenedMap_t map(test::OneSubdivision(Places(true)));
    ASSERT_EQ(map.status, 0);
    struct {
        std::uint32_t city;
        std::string state;
        std::string country;
        std::uint16_t stateNumber;
        std::uint16_t countryNumber;
    } const cases[] = {
        {1, "Bayern", "Deutschland", 1, 1},
        {2, "Hessen", "Deutschland", 2, 1},
        {4, "", "Monaco", 0, 4},
        {5, "", "", 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.city);
        MDB_ucity_type city;
        city.index = c.city;
        ASSERT_EQ(MDB_get_city_info(map.wa, &city, 0), 0);
        EXPECT_EQ(city.label, map.Label(Places(true).cities[c.city - 1].label));
        EXPECT_EQ(city.state_label, c.state.empty() ? 0xFFFFFFFF : map.Label(c.state));
        EXPECT_EQ(city.country_label, c.country.empty() ? 0xFFFFFFFF : map.Label(c.country));
        // Starting from 9 shows that the call really writes its results, since 0 is the expected
        // answer where a city has no state or country.
        std::uint16_t state = 9, country = 9;
        ASSERT_EQ(mdb_get_city_sc_info(map.wa, c.city, &state, &country), 0);
        EXPECT_EQ(std::tie(state, country), std::tie(c.stateNumber, c.countryNumber));
    }
    MDB_ucity_type city;
    // The model has five cities, so 6 is the first number past the end.
    city.index = 6;
    EXPECT_EQ(MDB_get_city_info(map.wa, &city, 0), 3);
    std::uint32_t label = 0;
    ASSERT_EQ(mdb_pcode2lbl_id(map.wa, 2, &label), 0);
    EXPECT_EQ(label, map.Label("60311"));
    EXPECT_EQ(mdb_pcode2lbl_id(map.wa, 3, &label), 3);
    std::uint32_t postcode = 1;
    char text[10];
    ASSERT_EQ(MDB_get_lbl_id(map.wa, &postcode, MDB_LBL_POSTCODE, text, sizeof text, 0x800000), 0);
    EXPECT_STREQ(text, "86150");
}

}  // namespace
