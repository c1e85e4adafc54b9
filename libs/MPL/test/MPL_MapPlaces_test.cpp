/*
 * Writes small maps into memory, opens them with Map_t and compares what its place, text and point
 * lookups return with the values given to the model. A MapSet_t owns the database and must receive
 * a map through Add before a Map_t can open it by name. Where a test needs a reference or label of
 * the written map, it takes it from what the writer returns.
 */
#include <gtest/gtest.h>

#include "MPL_Map.h"
#include "MPL_TestMaps.h"

namespace {

using test::MapModel_t;
using test::MessageOf;

// The writer's sample: Osaka has cities 1 to 3, Kyoto shares them, Nara has 4 and 5; their housing areas are 1-2, 3,
// 4-5, 6 and 7-8.
MapModel_t JapanModel() {
    MapModel_t model = test::OneSubdivision();
    model.lblLength = 374;
    model.japan = test::SampleJapanTables();
    return model;
}

TEST(MapPlaces, JapaneseAddressesOfEachLevel) {
    test::MapSet_t set;
    set.Add(L"00000100", JapanModel());
    set.Add(L"00000200", test::OneSubdivision());
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    ASSERT_TRUE(map.HasJpnAddressTable());
    using A = mpl::JpnAddress_t;
    std::vector<A> const osaka = {{1, 1, 1}, {1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {1, 3, 5}};
    std::vector<A> every = osaka;
    // Kyoto repeats Osaka's five rows under prefecture 2; with Nara's three the full list has 13.
    // The results are compared as vectors, so the order by prefecture, city and area counts too.
    for (A a : osaka) every.push_back({2, a.city, a.housingArea});
    every.insert(every.end(), {{3, 4, 6}, {3, 5, 7}, {3, 5, 8}});
    struct {
        A criteria;
        std::vector<A> found;
    } const cases[] = {
        {{1, 3, 5}, {{1, 3, 5}}}, {{1, 3, 0}, {{1, 3, 4}, {1, 3, 5}}},
        {{1, 0, 0}, osaka},       {{1, 0, 7}, osaka},  // An area without a city is ignored.
        {{0, 2, 0}, every},                            // So is a city without a prefecture.
        {{0, 0, 0}, every},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(map.FindJpnAddresses(c.criteria), c.found)
            << c.criteria.prefecture << "/" << c.criteria.city << "/" << c.criteria.housingArea;
    }
    EXPECT_THROW((void)map.FindJpnAddresses({9, 0, 0}), mpl::MdbException_t);
    // Without the tables the record size is 0: no prefectures, where the division would fail.
    mpl::Map_t const plain(test::cProductA, set.Database(), L"00000200", L"");
    EXPECT_FALSE(plain.HasJpnAddressTable());
    EXPECT_TRUE(plain.FindJpnAddresses({}).empty());
}

TEST(MapPlaces, CityTypeAheadLendsItsBuffersOnlyForTheCall) {
    test::MapSet_t set;
    set.Add(L"00000100", test::CityModel({"ABC", "ABD", "XYZ"}));
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    ASSERT_TRUE(map.HasCityTable());
    struct {
        char const* typed;
        int status;
    } const cases[] = {{"AB", 0}, {"XYZ", 0}, {"ABCD", 3}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3}};
    // AB starts two of the names and XYZ is one in full, so both give 0. ABCD runs on past ABC and
    // gives 3. The state must come back empty after either status.
    for (auto const& c : cases) {
        MDB_city_sws_type state;
        EXPECT_EQ(map.SplfndNearestCity(c.typed, state, 0xFFFFFFFF, 0xFFFFFFFF), c.status) << c.typed;
        EXPECT_EQ(state.text, nullptr);
        EXPECT_EQ(state.size, 0);
    }
}

TEST(MapTexts, AnEntityInPiecesComesBackWhole) {
    test::MapSet_t set;
    MapModel_t model = test::OneSubdivision();
    std::string closed;  // Longer than two pieces of 150 bytes.
    // Ten pieces of 8 characters make 80 and the later ones have 9, so the loop ends after i = 34
    // with 305 characters. The running numbers make a lost or swapped piece show.
    for (int i = 0; closed.size() <= 2 * 150; ++i) closed += "FERRY " + std::to_string(i) + " ";
    ASSERT_GT(closed.size(), 2 * 150u);
    model.textEntities = {{{1, closed}, {3, "Short"}}, {{5, "Odd"}}};
    test::WrittenMap_t const& written = set.Add(L"00000100", model);
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    std::vector<std::pair<std::string, int>> found;
    for (mpl::TextEntity_t const& entity : map.FindTextEntities(written.textReferences[0])) {
        found.emplace_back(entity.text, entity.Type());
    }
    EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{closed, 1}, {"Short", 3}}));
    EXPECT_EQ(MessageOf([&] { (void)map.FindTextEntities(written.textReferences[1]); }),
              L"Text entity kind: 5\nError code: 1\n");
}

}  // namespace

namespace {

TEST(MapPoints, ServicesEntryPointsAndNearestPoints) {
    test::MapSet_t set;
    MapModel_t model = test::OneSubdivision();
    // The search from index 1 ends with FOOD, the first entry whose flag is true, so LODGING must
    // not appear in the result.
    model.exitServices = {{"FUEL", {1, 2, 3}, false}, {"FOOD", {4, 5, 6}, true}, {"LODGING", {7, 8, 9}, true}};
    test::MapDetails_t cafe;
    cafe.name = "CAFE";
    // One word packs three values: the reference below bit 22, the flag in bit 22 and the code
    // from bit 23 up. Here 0x1412345 must come apart as 0x12345, true and 2, while a bare 7 is
    // just a reference.
    cafe.entryPoints = {{{100, 200}, 0x12345 | 1u << 22 | 2u << 23}, {{-5, -6}, 7}};
    model.details = {cafe};
    // The point needs the reference of its details before the final map exists, so the model is
    // written once only to learn it. This works as long as adding points does not move the details
    // in the second writing.
    std::uint32_t const details = test::WriteMap(model).detailsReferences.at(0);
    test::MapPoint_t well, named;
    well.type = 0x2A;
    well.label = "WELL";
    named.type = 0x2B;
    named.details = details;
    named.latDiff = 40;
    model.subdivisions[0].points = {well, named};
    test::WrittenMap_t const& written = set.Add(L"00000100", model);
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");

    std::vector<std::pair<std::uint32_t, std::uint32_t>> services;  // Index, label.
    for (MDB_ex_srvc_type const& service : map.FindServices(1)) services.emplace_back(service.index, service.label);
    EXPECT_EQ(services, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, written.labels.at("FUEL")},
                                                                              {2, written.labels.at("FOOD")}}));

    mpl::Point_t const withDetails = map.Point(1u << 16 | 2);
    std::vector<mpl::EntryPoint_t> const entries = map.GetEntryPoints(withDetails);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].reference, 0x12345u);
    EXPECT_TRUE(entries[0].flag);
    EXPECT_EQ(entries[0].code, 2);
    EXPECT_EQ(entries[1].reference, 7u);

    map.BoundingBox(map.Extents());
    // The search starts at the first point itself, and the other lies 40 units of latitude off,
    // which fixes the order of the results.
    geo::Position_t const at = map.Point(1u << 16 | 1).point.values.position;
    std::vector<MDB_nrst_pinfo_type> results(2);
    ASSERT_TRUE(map.GetNrstPoints(at, results, L""));
    EXPECT_EQ(results[0].reference, 1u << 16 | 1);
    EXPECT_EQ(results[1].reference, 1u << 16 | 2);
    // Cleared so that the first search's references cannot pass for the second's. The 0xFFFFFFFF
    // expected in the unused slot must then come from the call itself.
    std::fill(results.begin(), results.end(), MDB_nrst_pinfo_type{});
    ASSERT_TRUE(map.GetNrstPoints(at, results, L"well"));  // Upper-cased for the map.
    EXPECT_EQ(results[0].reference, 1u << 16 | 1);
    EXPECT_EQ(results[1].reference, 0xFFFFFFFF);
}

}  // namespace
