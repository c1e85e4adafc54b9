#include <thread>

#include <gtest/gtest.h>

#include "MPL_CustomDrawTypes.h"
#include "MPL_TestMaps.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_Products.h"
#include "Test_Typ.h"
#include "labels/MDB_Labels.h"

namespace {

constexpr std::uint16_t cFamily = 7;
constexpr std::uint16_t cForest = 0x4A;
constexpr std::uint16_t cCafe = 0x2A;

// A 2 × 2 symbol of two colours, with no night image of its own, and a description.
test::TypSymbol_t Symbol() {
    test::TypSymbol_t symbol;
    symbol.flags = 1 | 4;
    symbol.width = 2;
    symbol.height = 2;
    symbol.main = {0, {0x112233, 0x445566}, {0, 1, 1, 0}, 0};
    return symbol;
}

test::TypFile_t Typ() {
    test::TypFile_t file;
    file.areas = {
        {cForest, 0, test::TypAreaRecord({.flags = 0x10, .colour = 0x010203, .description = {{0, "Forest"}}})}};
    file.points = {{cCafe, 0, test::TypPointRecord({.symbol = Symbol(), .description = {{0, "Coffee"}}})}};
    // A plain type with every subtype, then an extended one (0x90) with subtype 2 and another plain one.
    file.drawOrder = {{cForest, 0}, {0, 0}, {0x10, 1u << 2}, {0x11, 0}};
    return file;
}

// Installs family 7 with its TYP file; the registry reads it on first use.
void InstallFamily() {
    std::wstring const folder = test::WriteBundle(
        test::UserMapsFolder() + L"/Coast.zmap",
        {.id = cFamily, .typ = "COAST.TYP", .products = {{.content = test::Encode(test::Tdb_t{.id = 0x00070001})}}});
    test::Bytes_t const bytes = Typ().Bytes();
    test::WriteFile(folder + L"COAST.TYP", std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

TEST(CustomDrawTypes, OneHandlePerFamilyAndThread) {
    test::InFreshProcess([] {
        InstallFamily();
        mpl::CustomDrawTypes_t* const mine = mpl::CustomDrawTypes(cFamily);
        ASSERT_TRUE(mine->IsOpen());
        EXPECT_EQ(mpl::CustomDrawTypes(cFamily), mine);
        EXPECT_EQ(mpl::CustomDrawTypes(std::uint32_t{0x00070005}), mine);
        mpl::CustomDrawTypes_t* theirs = nullptr;
        std::thread([&] { theirs = mpl::CustomDrawTypes(cFamily); }).join();
        EXPECT_NE(theirs, mine);
        EXPECT_TRUE(theirs->IsOpen());
        // An unknown family has a closed handle that finds nothing.
        mpl::CustomDrawTypes_t* const none = mpl::CustomDrawTypes(std::uint16_t{99});
        EXPECT_FALSE(none->IsOpen());
        char text[32] = {};
        EXPECT_FALSE(none->GetDescription(0, text, sizeof text));
        std::vector<mpl::Filter_t> layers(1);
        none->GetAreaZOrder(true, layers);
        EXPECT_EQ(layers.size(), 1u);
    });
}

TEST(CustomDrawTypes, StylesDescriptionsAndDrawOrder) {
    test::InFreshProcess([] {
        InstallFamily();
        mpl::CustomDrawTypes_t const& types = *mpl::CustomDrawTypes(cFamily);
        EXPECT_EQ(types.CodePage(), 1252);
        glo::Optional_t<MDB_typ_carea_type> forest;
        types.GetAreaInfo(cForest, 0, forest);
        ASSERT_TRUE(forest.IsKnown());
        char text[32] = {};
        ASSERT_TRUE(types.GetDescription(forest.Value().desc_offset, text, sizeof text));
        EXPECT_STREQ(text, "Forest");
        types.GetAreaInfo(0x4B, 0, forest);  // Undefined: emptied.
        EXPECT_FALSE(forest.IsKnown());
        EXPECT_EQ(mpl::DescribeType(cFamily, MDB_TYP_POINT, cCafe, 0, text, sizeof text),
                  std::optional<std::uint16_t>(1252));
        EXPECT_STREQ(text, "Coffee");
        EXPECT_FALSE(mpl::DescribeType(cFamily, MDB_TYP_LINE, 1, 0, text, sizeof text).has_value());

        std::vector<mpl::Filter_t> layers;
        types.GetAreaZOrder(true, layers);
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_TRUE(layers[0].has(cForest, 9));
        EXPECT_FALSE(layers[0].has(0x90, 2));
        EXPECT_TRUE(layers[1].has(0x90, 2));
        EXPECT_FALSE(layers[1].has(0x90, 1));
        EXPECT_TRUE(layers[1].has(0x11, 0));
        layers.clear();
        types.GetAreaZOrder(false, layers);
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_TRUE(layers[0].has(0x90, 2));
        EXPECT_TRUE(layers[1].has(cForest, 0));
    });
}

TEST(CustomDrawTypes, SymbolsExpandTheDayImageWithoutANightOne) {
    test::InFreshProcess([] {
        InstallFamily();
        mpl::CustomDrawTypes_t const& types = *mpl::CustomDrawTypes(cFamily);
        mpl::CustomDrawPoint_t point;
        types.GetPointInfo(cCafe, 0, point);
        ASSERT_TRUE(point.IsCustomDrawn());
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(point.GetSize(width, height));
        EXPECT_EQ(std::pair(width, height), std::pair(2u, 2u));
        std::uint32_t day[4] = {}, night[4] = {};
        ASSERT_TRUE(types.GetPointSymbol(point, true, day));
        ASSERT_TRUE(types.GetPointSymbol(point, false, night));
        EXPECT_EQ(std::vector(day, day + 4), std::vector(night, night + 4));
        EXPECT_EQ(day[0], day[3]);
        EXPECT_NE(day[0], day[1]);
        // A brand image expands from a point style that holds nothing else.
        std::uint32_t brand[4] = {};
        ASSERT_TRUE(types.GetPointBrandSymbol(point.CustomImageInfo().Value().image, true, brand));
        EXPECT_EQ(std::vector(brand, brand + 4), std::vector(day, day + 4));
        mpl::CustomDrawPoint_t undefined;
        types.GetPointInfo(0x2B, 0, undefined);
        EXPECT_FALSE(undefined.IsCustomDrawn());
    });
}

TEST(CustomDrawTypes, AGenericLabelTakesTheTypDescription) {
    test::InFreshProcess([] {
        InstallFamily();
        test::MapSet_t set;
        test::MapModel_t model = test::OneSubdivision();
        test::MapPoint_t cafe;
        cafe.type = cCafe;
        model.subdivisions[0].points.push_back(cafe);
        set.Add(L"00000100", model);
        mpl::Map_t const map(0x00070001, set.Database(), L"00000100", L"");
        mpl::Point_t const point = map.Point(1u << 16 | 1);
        EXPECT_EQ(map.GetLabel(point.point, 0x8), L"Coffee");
    });
}

}  // namespace
