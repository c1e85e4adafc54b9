#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MPL_Map.h"
#include "MPL_MapNameSearch.h"
#include "MPL_TestMaps.h"

namespace mpl {
namespace {

TEST(MapNameSearch, CriteriaUpperCaseAtConstructionOnly) {
    MdbJpnCityCriteria_t criteria(L"osaka", 0, 1252, 7, 3);
    EXPECT_EQ(criteria.Name(), "OSAKA");
    EXPECT_EQ(criteria.Prefecture(), 7u);
    criteria.Name(L"kita");
    EXPECT_EQ(criteria.Name(), "kita");

    MDB_srt_wa_type sort;
    MDB_init_srt_work_area(&sort);
    MdbJpnCitySearch_t search;
    search.AcceptCriteria(criteria, sort);
    EXPECT_EQ(search.Current().prefecture, 7u);
    EXPECT_EQ(search.Current().typed, 4);  // Bytes, without a table.
    EXPECT_EQ(search.Current().flags, 3u);
    MdbJpnHousingAreaSearch_t areas;
    areas.AcceptCriteria(MdbJpnHousingAreaCriteria_t(L"x", 0, 1252, 9, 0), sort);
    EXPECT_EQ(areas.Current().city, 9u);
}

TEST(MapNameSearch, ACopyGoesOnWithBuffersOfItsOwn) {
    MdbCitySearch_t search;
    std::strcpy(search.Current().text, "ASHFORD");
    MdbCitySearch_t copy = search;
    EXPECT_NE(copy.Current().text, search.Current().text);
    EXPECT_NE(copy.Current().point, search.Current().point);
    std::strcpy(copy.Current().text, "BROOK");
    EXPECT_EQ(search.Label(), "ASHFORD");
    EXPECT_EQ(copy.Label(), "BROOK");
    auto const& itself = copy;  // Assigned to itself through another name.
    copy = itself;
    EXPECT_EQ(copy.Label(), "BROOK");
}

TEST(MapNameSearch, JapaneseRecordsAreFoundByOneLabelAndNamedByAnother) {
    MdbJpnPrefectureSearch_t search;
    search.Current().current = 4;
    search.Current().name = 0x30;
    FoundMdbJpnPrefecture_t* found = nullptr;
    search.ProduceResult(found);
    EXPECT_EQ(found->index, 4u);
    EXPECT_EQ(found->displayLabel, 0x30u);
    EXPECT_EQ(found->nameLabel, 0x30u);
    search.ProduceResult(found, 0x44);
    EXPECT_EQ(found->nameLabel, 0x44u);
    delete found;

    FoundMdbJpnCity_t const unnamed;
    Map_t const closed;
    EXPECT_EQ(unnamed.Name(closed, 0), L"");
    EXPECT_EQ(unnamed.DisplayName(closed), L"");
}

// The results of a collection, in order, each as the text it is named by.
template <class Items, class Name>
std::vector<std::string> Listed(Items const& items, Name&& name) {
    std::vector<std::string> listed;
    for (auto const& item : items) listed.push_back(name(item));
    return listed;
}

std::string Narrow(std::wstring const& text) {
    return std::string(text.begin(), text.end());
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The writer's sample in capitals, as the criteria type them: without a collation table names compare as bytes.
test::MapModel_t JapanModel(std::uint32_t prefectureFlags) {
    test::MapModel_t model = test::OneSubdivision();
    model.lblLength = 374;
    model.japan = test::SampleJapanTables();
    for (auto* level : {&model.japan.prefectures, &model.japan.cities}) {
        for (test::JapanRecord_t& r : *level) r.first = Upper(r.first), r.second = Upper(r.second);
    }
    for (test::HousingArea_t& a : model.japan.areas) a.first = Upper(a.first), a.second = Upper(a.second);
    model.japan.flags[0] = prefectureFlags;
    return model;
}

// Children as a search of a lower level reads them: with alternate search by their first names in the parent's
// sort-list order, else by their second names in stored order.
struct Child_t {
    std::uint32_t record;
    std::string searched, named;
};

template <class Records>
std::vector<Child_t> ChildrenOf(test::JapanRecord_t const& parent, std::uint32_t first, std::uint32_t last,
                                Records const& children, bool alternate) {
    std::vector<Child_t> order;
    for (std::uint32_t k = 0; k <= last - first; ++k) {
        std::uint32_t const record = alternate ? first + parent.sortList[k] : first + k;
        auto const& child = children[record - 1];
        order.push_back({record, alternate ? child.first : child.second, child.first});
    }
    return order;
}

// The first child whose searched name the text begins, then every child after it.
std::vector<std::string> FromFirstMatch(std::vector<Child_t> const& order, std::string const& typed) {
    std::vector<std::string> names;
    for (Child_t const& child : order) {
        if (names.empty() && child.searched.compare(0, typed.size(), typed) != 0) continue;
        names.push_back(child.named);
    }
    return names;
}

TEST(MapNameSearch, JapaneseLevelsAgainstTheModel) {
    // Sort-list starts 2 bytes wide set the bits of alternate search; without them a search reads second names.
    for (std::uint32_t const flags : {2u << 3, 0u}) {
        test::MapSet_t set;
        test::MapModel_t const model = JapanModel(flags);
        set.Add(L"00000100", model);
        Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
        bool const alternate = map.HasJpnAddressAlternateSearch();
        ASSERT_EQ(alternate, flags != 0);
        auto const& japan = model.japan;
        auto const named = [&](auto const& found) { return Narrow(found.Name(map, 0)); };
        SCOPED_TRACE(alternate ? "alternate" : "second names");

        for (test::JapanRecord_t const& typed : japan.prefectures) {
            for (std::size_t n : {std::size_t{1}, std::size_t{3}}) {
                std::string const text = (alternate ? typed.first : typed.second).substr(0, n);
                std::vector<std::string> expected;
                for (test::JapanRecord_t const& r : japan.prefectures) {
                    if ((alternate ? r.first : r.second).compare(0, n, text) == 0) expected.push_back(r.first);
                }
                std::wstring const lower(text.begin(), text.end());
                auto const found = map.FindJpnPrefectures(MdbJpnPrefectureCriteria_t(L"" + lower, 0, 1252, 0));
                EXPECT_EQ(Listed(found, named), expected) << text;
            }
        }
        // Osaka and Kyoto share cities 1 to 3; Nara has 4 and 5. Cities 1, 3 and 5 have two housing areas each.
        struct {
            std::uint32_t parent, first, last;
        } const prefectures[] = {{1, 1, 3}, {2, 1, 3}, {3, 4, 5}}, cities[] = {{1, 1, 2}, {3, 4, 5}, {5, 7, 8}};
        std::size_t compared = 0;
        for (auto const& p : prefectures) {
            test::JapanRecord_t const& parent = japan.prefectures[p.parent == 2 ? 0 : p.parent - 1];
            std::vector<Child_t> const order = ChildrenOf(parent, p.first, p.last, japan.cities, alternate);
            for (Child_t const& child : order) {
                std::wstring const typed(child.searched.begin(), child.searched.end());
                auto const found = map.FindJpnCities(MdbJpnCityCriteria_t(typed, 0, 1252, p.parent, 0));
                EXPECT_EQ(Listed(found, named), FromFirstMatch(order, child.searched)) << child.searched;
                compared += 1;
            }
        }
        for (auto const& c : cities) {
            std::vector<Child_t> const order =
                ChildrenOf(japan.cities[c.parent - 1], c.first, c.last, japan.areas, alternate);
            for (Child_t const& child : order) {
                std::wstring const typed(child.searched.begin(), child.searched.end());
                auto const found = map.FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t(typed, 0, 1252, c.parent, 0));
                EXPECT_EQ(Listed(found, named), FromFirstMatch(order, child.searched)) << child.searched;
                compared += 1;
            }
        }
        EXPECT_EQ(compared, 14u);
        // A record is shown by the label it was found by, title-cased.
        auto const osaka = map.FindJpnPrefectures(MdbJpnPrefectureCriteria_t(alternate ? L"os" : L"o-", 0, 1252, 0));
        ASSERT_NE(osaka.begin(), osaka.end());
        EXPECT_EQ(osaka.begin()->DisplayName(map), L"Osaka");
        EXPECT_EQ(osaka.begin()->displayLabel, osaka.begin()->nameLabel);
        // Nothing matches: no results, whatever the level.
        EXPECT_TRUE(Listed(map.FindJpnPrefectures(MdbJpnPrefectureCriteria_t(L"zz", 0, 1252, 0)), named).empty());
        EXPECT_TRUE(Listed(map.FindJpnCities(MdbJpnCityCriteria_t(L"zz", 0, 1252, 1, 0)), named).empty());
        EXPECT_TRUE(Listed(map.FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t(L"zz", 0, 1252, 1, 0)), named).empty());
        // A prefecture beyond the table is damage, not an empty result.
        EXPECT_THROW((void)map.FindJpnCities(MdbJpnCityCriteria_t(L"a", 0, 1252, 9, 0)), MdbException_t);
    }
}

// At most `most` results, so that a search that does not end fails in place of hanging.
template <class Items, class Name>
std::vector<std::string> ListedUpTo(std::size_t most, Items const& items, Name&& name) {
    std::vector<std::string> listed;
    for (auto it = items.begin(); it != items.end() && listed.size() < most; ++it) listed.push_back(name(*it));
    return listed;
}

TEST(MapNameSearch, AJapaneseSearchThatWrapsRoundEndsWhereItBegan) {
    constexpr SearchType_t cWrap = 8;
    for (std::uint32_t const flags : {2u << 3, 0u}) {
        test::MapSet_t set;
        set.Add(L"00000100", JapanModel(flags));
        Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
        bool const alternate = map.HasJpnAddressAlternateSearch();
        auto const named = [&](auto const& found) { return Narrow(found.Name(map, 0)); };
        SCOPED_TRACE(alternate ? "alternate" : "second names");
        // Without a text every prefecture is next; with one, only the first found matches it, again and again.
        EXPECT_EQ(ListedUpTo(9, map.FindJpnPrefectures(MdbJpnPrefectureCriteria_t(L"", 0, 1252, cWrap)), named),
                  (std::vector<std::string>{"OSAKA", "KYOTO", "NARA"}));
        std::wstring const kyoto = alternate ? L"KY" : L"KYO-";
        EXPECT_EQ(ListedUpTo(9, map.FindJpnPrefectures(MdbJpnPrefectureCriteria_t(kyoto, 0, 1252, cWrap)), named),
                  std::vector<std::string>{"KYOTO"});
        // The lower levels take every child once, from the first found round to the one before it: by first names in
        // the sort list's order (Ikeda, Minoh, Sakai), or by second names in stored order (Sakai, Minoh, Ikeda).
        std::vector<std::string> const osaka = alternate ? std::vector<std::string>{"MINOH", "SAKAI", "IKEDA"}
                                                         : std::vector<std::string>{"MINOH", "IKEDA", "SAKAI"};
        std::wstring const minoh = alternate ? L"MINOH" : L"B-MINOH";
        EXPECT_EQ(ListedUpTo(9, map.FindJpnCities(MdbJpnCityCriteria_t(minoh, 0, 1252, 1, cWrap)), named), osaka);
        std::wstring const area8 = alternate ? L"CHO B" : L"AREA 8";
        EXPECT_EQ(ListedUpTo(9, map.FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t(area8, 0, 1252, 5, cWrap)), named),
                  (std::vector<std::string>{"CHO B", "CHO C"}));
    }
}

TEST(MapNameSearch, WithoutAlternateSearchARecordIsNamedByItsOwnLabel) {
    // Housing areas with second names only: found and shown by them, named by their own first name, which is none.
    test::MapSet_t set;
    test::MapModel_t model = JapanModel(0);
    model.japan.flags[2] = 1;
    set.Add(L"00000100", model);
    Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    ASSERT_FALSE(map.HasJpnAddressAlternateSearch());
    auto const found = map.FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t(L"area 3", 0, 1252, 2, 0));
    ASSERT_NE(found.begin(), found.end());
    EXPECT_EQ(found.begin()->index, 3u);
    EXPECT_EQ(found.begin()->DisplayName(map), L"Area 3");
    EXPECT_EQ(found.begin()->nameLabel, 0xFFFFFFFFu);
    EXPECT_EQ(found.begin()->Name(map, 0), L"");
}

TEST(MapNameSearch, CitiesOfTheLabelFileAgainstTheModel) {
    std::vector<std::string> const names = {"ASH", "ASHFORD", "BROOK", "BROOKLYN", "CARY"};
    test::MapSet_t set;
    set.Add(L"00000100", test::CityModel(names));
    Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    auto const named = [&](FoundMdbCity_t const& city) { return Narrow(city.Name(map, 0)); };
    for (std::string const typed : {"A", "ASHF", "BRO", "C", "D", "ASHFORDS"}) {
        std::wstring const lower(typed.begin(), typed.end());
        // Type 3 keeps the cities the text begins; type 0 goes on from the nearest, the last past the end.
        std::vector<std::string> matching, onwards;
        for (std::string const& name : names) {
            if (name.compare(0, typed.size(), typed) == 0) matching.push_back(name);
            if (!onwards.empty() || name.compare(0, typed.size(), typed) >= 0) onwards.push_back(name);
        }
        if (onwards.empty()) onwards = {names.back()};
        EXPECT_EQ(Listed(map.FindCities(MdbCityCriteria_t(lower, 0, 1252, 3)), named), matching) << typed;
        EXPECT_EQ(Listed(map.FindCities(MdbCityCriteria_t(lower, 0, 1252, 0)), named), onwards) << typed;
    }
    auto const ash = map.FindCities(MdbCityCriteria_t(L"ash", 0, 1252, 3));
    ASSERT_NE(ash.begin(), ash.end());
    EXPECT_EQ(ash.begin()->DisplayName(map), L"Ash");
}

}  // namespace
}  // namespace mpl
