/*
 * Checks how bundles on disk become families and products. The tests write folders ending in
 * .zmap, then construct InstalledProducts_t, which does its search while being constructed. A
 * product's full id has the family in the upper 16 bits and its own id in the lower, so product 2
 * of family 65535 is 0xFFFF0002. Later bundles depend on earlier ones, since an id that is already
 * taken is not taken again.
 */
#include "GLO_Exception.h"
#include "TDB_InstalledProducts.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "Test_Products.h"
#include "WIN_Application.h"

namespace tdb {
namespace {

using test::Bundle_t;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;

std::wstring Install(std::wstring const& name, Bundle_t const& bundle) {
    return test::WriteBundle(test::UserMapsFolder() + L'/' + name, bundle);
}

// The highest family id, 65535, still fits, while an InstallationID of 70000 does no harm.
TEST(Bundles, GiveEveryPathOfAFamilyAndItsProducts) {
    std::wstring const bundle = test::UserMapsFolder() + L"/Coast.zmap/";
    test::WriteFile(bundle + L"info.xml", R"(<MapProduct xmlns="http://www.taldex.example/xmlschemas/MapProduct/v1">
        <Name>Küste</Name> <InstallationID>70000</InstallationID> <DataVersion>2</DataVersion>
        <DataFormat>NT</DataFormat> <ID>65535</ID> <IDX>a.idx</IDX> <MDR>find</MDR> <TRF>a.trf</TRF> <TYP>a..typ</TYP>
        <SubProduct>
            <Name>Unused</Name> <ID>2</ID> <BaseMap>base</BaseMap> <TDB>p.tdb</TDB> <Directory>two</Directory>
            <Notice>n.txt</Notice> <StartupLogo>s2</StartupLogo> <StartupLogo>s1</StartupLogo> <AboutLogo>a</AboutLogo>
            <MapLogosPath>logos/</MapLogosPath>
        </SubProduct>
        <SubProduct><Name/> <ID>1</ID> <BaseMap/> <TDB>q.tdb</TDB> <Directory/></SubProduct>
    </MapProduct>)");
    InstalledProducts_t const installed;

    Family_t const& family = installed.FamilyInfo().at(65535);
    EXPECT_EQ(family.Name(), L"Küste");
    EXPECT_EQ(family.InstallType(), InstallType_t::Bundle);
    // Folders gain a slash at the end, and two dots inside a file name are no step to the parent
    // folder.
    EXPECT_THAT((std::array{family.IdxFile(), family.MdrFolder(), family.TrfFile(), family.TypFile()}),
                ElementsAre(bundle + L"a.idx", bundle + L"find/", bundle + L"a.trf", bundle + L"a..typ"));

    ProductInfo_t const& full = installed.ProductInfo().at(0xFFFF0002);
    EXPECT_EQ(full.name, L"Küste");
    EXPECT_EQ(full.dataFormat, DataFormat_t::NT);
    EXPECT_EQ(full.installType, InstallType_t::Bundle);
    EXPECT_EQ(full.productFolder, bundle + L"two/");
    EXPECT_EQ(full.baseMapFolder, bundle + L"two/base/");
    EXPECT_EQ(full.tdbPath, bundle + L"two/p.tdb");
    EXPECT_EQ(full.noticeFile, bundle + L"two/n.txt");
    EXPECT_EQ(full.mapLogosFolder, bundle + L"two/logos/");
    EXPECT_THAT(full.startupLogoFiles, ElementsAre(bundle + L"two/s2", bundle + L"two/s1"));
    EXPECT_THAT(full.aboutLogoFiles, ElementsAre(bundle + L"two/a"));

    // An empty Directory and BaseMap both stand for the bundle's own folder.
    ProductInfo_t const& bare = installed.ProductInfo().at(0xFFFF0001);
    EXPECT_EQ(bare.productFolder, bundle);
    EXPECT_EQ(bare.baseMapFolder, bundle);
    EXPECT_FALSE(bare.noticeFile.IsKnown() || bare.mapLogosFolder.IsKnown());
}

TEST(Bundles, PathsAreSpeltAsTheDiskHasThem) {
    std::wstring const bundle = Install(L"A.ZMAP", {.dataFormat = "nt", .products = {{}}});
    test::WriteFile(bundle + L"PRODUCT1/product.TDB", "");
    ProductInfo_t const product = InstalledProducts_t().ProductInfo().at(1);
    EXPECT_EQ(product.tdbPath, bundle + L"PRODUCT1/product.TDB");
    // The format is compared by exact case, so nt is not NT and falls back to Classic.
    EXPECT_EQ(product.dataFormat, DataFormat_t::Classic);
}

TEST(Bundles, TheUsersComeBeforeSharedOnesAndThoseBeforeResources) {
    test::TempFolder_t const resources;
    // Loaded before the redirection, which from then on sends lookups of resources to the
    // temporary folder.
    resources.Write(L"MapProductv1.xsd", win::LoadResourceBytes(win::ResourceId_t(L"MapProductv1.xsd")));
    test::ScopedEnv_t const redirection("QUILLMARK_RESOURCES", resources.Path());

    // Family 1 goes to the user's bundle although its name sorts last, and the shared product 2 of
    // that family is left out with its bundle. Family 2 likewise goes to the shared one. Families
    // 4 and 5 are not found, as one folder lacks the ending and the other lies a level deeper.
    Install(L"z.zmap", {.name = "user", .id = 1, .products = {{.id = 1}}});
    Install(L"no.bundle", {.id = 4});
    test::WriteBundle(test::SharedMapsFolder() + L"/a.zmap", {.name = "shared", .id = 1, .products = {{.id = 2}}});
    test::WriteBundle(test::SharedMapsFolder() + L"/b.zmap", {.name = "shared", .id = 2});
    test::WriteBundle(resources / L"a.zmap", {.name = "resource", .id = 2});
    test::WriteBundle(resources / L"b.zmap", {.name = "resource", .id = 3});
    test::WriteBundle(resources / L"Maps/c.zmap", {.id = 5});

    InstalledProducts_t const installed;
    std::vector<std::wstring> names;
    for (auto const& [id, family] : installed.FamilyInfo()) names.push_back(family.Name());
    EXPECT_THAT(names, ElementsAre(L"user", L"shared", L"resource"));
    EXPECT_THAT(installed.ProductInfo(), ElementsAre(Key(0x00010001)));
}

// The first bundle adds 2 and stops at the repeat, so 3 is left out. The second adds 1 and stops
// at 2, before it reaches 70000, which would throw for not fitting 16 bits.
TEST(Bundles, AKnownProductIdEndsTheirList) {
    Install(L"a.zmap", {.products = {{.id = 2}, {.id = 2}, {.id = 3}}});
    Install(L"b.zmap", {.products = {{.id = 1}, {.id = 2}, {.id = 70000}}});
    InstalledProducts_t const installed;
    EXPECT_THAT(installed.FamilyInfo(), IsEmpty());
    EXPECT_THAT(installed.ProductInfo(), ElementsAre(Key(1), Key(2)));
}

TEST(Bundles, ABadOneLeavesNoTrace) {
    auto const withProduct = [](Bundle_t::Product_t const& product) {
        return InfoXml(Bundle_t{.id = 7, .products = {{.id = 9}, product}});
    };
    // Besides descriptions of the wrong shape, these have an MDR folder without an index or paths
    // that lead out of the bundle. Paths of a product start in its own folder, so they need two
    // steps up where Directory needs one.
    std::string const descriptions[] = {
        "",
        "<Other/>",
        test::InfoXml({.id = 0}),
        test::InfoXml({.id = 7, .mdr = "find", .products = {{}}}),
        test::InfoXml({.id = 7, .idx = "../a"}),
        test::InfoXml({.id = 7, .idx = "a", .mdr = ".."}),
        test::InfoXml({.id = 7, .trf = "a/../../b"}),
        test::InfoXml({.id = 7, .typ = "/../a"}),
        withProduct({.baseMap = "../../"}),
        withProduct({.tdb = "../../a"}),
        withProduct({.directory = ".."}),
        withProduct({.notice = "../../a"}),
        withProduct({.startupLogos = {"a", "../../b"}}),
        withProduct({.aboutLogos = {"../../a"}}),
        withProduct({.mapLogosPath = "../.."}),
    };
    test::WriteFile(test::UserMapsFolder() + L"/b.zmap/no description", "");
    test::WriteFile(test::UserMapsFolder() + L"/c.zmap", "no folder");
    // Claims the same family as the bad bundle, so it is listed alone only if that one left
    // nothing, neither family 7 nor the good product 9 ahead of the bad one.
    Install(L"d.zmap", {.id = 7, .idx = "a", .products = {{.id = 3}}});
    for (std::string const& description : descriptions) {
        test::WriteFile(test::UserMapsFolder() + L"/a.zmap/Info.xml", description);
        EXPECT_THAT(InstalledProducts_t().ProductInfo(), ElementsAre(Key(0x00070003))) << description;
    }
}

// Unlike other bad bundles this one is not passed over: the error leaves the constructor. Both
// cases use the same folder, so the second replaces the first.
TEST(Bundles, AnIdBeyondSixteenBitsEndsTheSearch) {
    for (Bundle_t const& bundle : {Bundle_t{.id = 65536}, Bundle_t{.products = {{.id = 65536}}}}) {
        Install(L"a.zmap", bundle);
        EXPECT_THROW(InstalledProducts_t(), glo::OutOfRange_t);
    }
}

}  // namespace
}  // namespace tdb
