#include <gtest/gtest.h>

#include "MPL_Map.h"
#include "MPL_TestMaps.h"

namespace {

using test::MapModel_t;
using test::MessageOf;

// Osaka has cities 1 to 3, Kyoto shares them, Nara has 4 and 5; their housing areas are 1-2, 3, 4-5, 6 and 7-8.
MapModel_t JapanModel() {
    MapModel_t model = test::OneSubdivision();
    model.lblLength = 374;
    test::JapanTables_t& japan = model.japan;
    japan.prefectures = {
        {"Osaka", "o-saka", 1, {}, {2, 1, 0}}, {"Kyoto", "kyo-to", 0, 1}, {"Nara", "na-ra", 4, {}, {1, 0}}};
    japan.cities = {{"Sakai", "a-sakai", 1, {}, {1, 0}},
                    {"Minoh", "b-minoh", 3, {}, {0}},
                    {"Ikeda", "c-ikeda", 4, {}, {1, 0}},
                    {"Ikoma", "d-ikoma", 6, {}, {0}},
                    {"Gose", "e-gose", 7, {}, {1, 0}}};
    for (int i = 1; i <= 8; ++i)
        japan.areas.push_back({"Cho " + std::to_string(i), "area " + std::to_string(i), i, -i});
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
    MapModel_t model = test::OneSubdivision();
    // Cities that points name, as the search with mode 1 asks for.
    for (char const* name : {"ABC", "ABD", "XYZ"}) {
        test::MapPoint_t point;
        point.type = 0x0B;
        point.label = name;
        model.subdivisions[0].points.push_back(point);
        model.cities.push_back(
            {.label = name, .namingPoint = 1u << 16 | static_cast<std::uint32_t>(model.cities.size() + 1)});
    }
    set.Add(L"00000100", model);
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    ASSERT_TRUE(map.HasCityTable());
    struct {
        char const* typed;
        int status;
    } const cases[] = {{"AB", 0}, {"XYZ", 0}, {"ABCD", 3}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3}};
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
