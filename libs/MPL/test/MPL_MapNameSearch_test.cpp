#include <cstring>

#include <gtest/gtest.h>

#include "MPL_Map.h"
#include "MPL_MapNameSearch.h"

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
    copy = copy;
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

}  // namespace
}  // namespace mpl
