#include <filesystem>

#include <gtest/gtest.h>

#include "FIL_Exception.h"
#include "MPB_Exception.h"
#include "MPL_Databases.h"
#include "TDB_Exception.h"
#include "TDB_ProductDir.h"
#include "TDB_Registry.h"
#include "Test_Allocations.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_MapIndexFile.h"
#include "Test_Products.h"
#include "WIN_Exception.h"

namespace mpl {
namespace {

using test::Hex;
using test::MapIndexFile_t;

constexpr std::uint32_t cProduct = 0x00070001;

void Put(std::wstring const& path, test::Bytes_t const& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(MapIndexFile, PinsItsOneRecordKind) {
    EXPECT_EQ(test::Encode(MapIndexFile_t{.entries = {{0x100, cProduct, 100}}}),
              Hex("'Midx' 01 00 0c 00 00 00 01 00 00 00  00 01 00 00  01 00 07 00  64 00 00 00"));
}

class MapIndexOpen : public testing::Test {
protected:
    tdb::Family_t Family(MapIndexFile_t const& file) const {
        return Family(mFolder.Write(L"family.idx", test::Encode(file)));
    }
    static tdb::Family_t Family(std::wstring const& path) {
        return tdb::Family_t(7, L"Coast", tdb::InstallType_t::Bundle, {}, path, {}, {});
    }
    test::TempFolder_t mFolder;
};

TEST_F(MapIndexOpen, ReadsEntriesToTheEndOfAFileThatHoldsItsCount) {
    std::vector<test::MapIndexEntry_t> const seven = {{1, cProduct, 1}, {2, cProduct, 2}, {3, cProduct, 3},
                                                      {4, cProduct, 4}, {5, cProduct, 5}, {6, cProduct, 6},
                                                      {7, cProduct, 7}};
    std::vector<test::MapIndexEntry_t> const five(seven.begin(), seven.begin() + 5);
    struct {
        MapIndexFile_t file;
        std::size_t entries;
    } const cases[] = {
        {{}, 0},                                                // The header alone: not open.
        {{.count = 5, .entries = seven}, 7},                    // The count does not limit reading.
        {{.entries = five, .tail = Hex("08 00 00 00 01")}, 5},  // A partial entry is dropped.
    };
    for (auto const& c : cases) {
        test::AllocationWatch_t const counted;
        MapIndex_t index;
        index.Open(Family(c.file));
        EXPECT_EQ(std::distance(index.begin(), index.end()), static_cast<std::ptrdiff_t>(c.entries));
        EXPECT_EQ(index.IsOpen(), c.entries != 0);
        EXPECT_LT(counted.Largest(), 65536u);  // The file's buffer; never room for the count.
    }
}

TEST_F(MapIndexOpen, FindsByMapIdAndByProductAndRegion) {
    MapIndex_t index;
    index.Open(Family({.entries = {{0x10, 0x002C0000, 5}, {0x20, cProduct, 6}, {0x30, cProduct, 7}}}));
    ASSERT_NE(index.find(0x20), index.end());
    EXPECT_EQ(index.find(0x20)->second, (ProductMap_t{cProduct, 6}));
    EXPECT_EQ(index.find(0x25), index.end());
    EXPECT_EQ(index.find(0x31), index.end());
    // The unnumbered product is stored with its number.
    EXPECT_EQ(index.find_by_mapped(index.begin(), index.end(), {0x002C0001, 5}), index.begin());
    EXPECT_EQ(index.find_by_mapped(index.begin(), index.end(), {0x002C0000, 5}), index.end());
    EXPECT_EQ(index.find_by_mapped(index.begin() + 1, index.end(), {cProduct, 7}), index.begin() + 2);
}

TEST_F(MapIndexOpen, RefusesAFileThatIsNoMapIndex) {
    auto const culprit = [&](tdb::Family_t const& family) {
        MapIndex_t index;
        auto const error = test::Raised<tdb::BadProductInstallation_t>([&] { index.Open(family); });
        EXPECT_FALSE(index.IsOpen());
        EXPECT_EQ(error.Product(), L"Coast");
        return error.Message();
    };
    std::wstring const missing = mFolder / L"none.idx";
    EXPECT_EQ(culprit(Family(missing)), L"Couldn't open index file: " + missing + L" (No such file or directory)\n");
    culprit(Family({.magic = 0x7864696D, .entries = {{1, cProduct, 1}}}));
    culprit(Family({.third = 11, .entries = {{1, cProduct, 1}}}));
    culprit(Family(mFolder.Write(L"short.idx", Hex("'Midx' 01 00 0c 00 00"))));

    // Fewer entries than the count: the file was cut short, and the maps it lost would be taken for absent.
    std::vector<test::MapIndexEntry_t> const two = {{1, cProduct, 1}, {2, cProduct, 2}};
    struct {
        std::uint32_t count;
        test::Bytes_t tail;
    } const cut[] = {{3, {}}, {3, Hex("03 00 00 00 01 00 07 00 03 00 00")}, {0xFFFFFFFF, {}}};
    for (auto const& c : cut) {
        test::AllocationWatch_t const counted;
        std::wstring const path =
            mFolder.Write(L"cut.idx", test::Encode({.count = c.count, .entries = two, .tail = c.tail}));
        EXPECT_EQ(culprit(Family(path)),
                  L"Index file cut short, holding 2 of its " + std::to_wstring(c.count) + L" entries: " + path + L"\n");
        EXPECT_LT(counted.Largest(), 65536u);
    }
}

// An installed family 7 with its map index, a family 8 without one, and the product 0x00070001 whose folder holds
// the image 00001234.
std::wstring InstallFamilies(MapIndexFile_t const& idx) {
    test::Tdb_t const tdb{.id = cProduct, .regions = {{.id = 100, .files = {{"00001234.TRE", 512}}}}};
    std::wstring const bundle = test::WriteBundle(
        test::UserMapsFolder() + L"/Coast.zmap",
        {.name = "Coast", .id = 7, .idx = "Coast.idx", .mdr = "Index", .products = {{.content = Encode(tdb)}}});
    std::wstring const idxPath = bundle + L"Coast.idx";
    Put(idxPath, test::Encode(idx));
    Put(bundle + L"Product1/00001234/00001234.TRE", test::Bytes("TRE"));
    test::WriteBundle(test::UserMapsFolder() + L"/Plain.zmap", {.name = "Plain", .id = 8});
    return bundle;
}

TEST(MapIndexCache, KeepsOneFamilyAndForgetsAFailedOne) {
    test::InFreshProcess([] {
        std::wstring const bundle = InstallFamilies({.entries = {{0x1234, cProduct, 100}}});
        EXPECT_TRUE(MapIndex(7).IsOpen());
        EXPECT_EQ(MapIndex(7).Family(), 7);
        EXPECT_FALSE(MapIndex(8).IsOpen());  // No map index: recorded all the same.
        EXPECT_EQ(MapIndex(8).Family(), 8);
        EXPECT_EQ(MapIndex(0).Family(), 0);
        EXPECT_EQ(test::Raised<tdb::Exception_t>([] { MapIndex(9); }).Message(), L"Looking for Family ID: 9");

        // A damaged file raises on every call, and one mended in between is read: no empty index stands for it.
        MapIndex(8);
        Put(bundle + L"Coast.idx", Hex("'Midx' 01 00 0b 00 00 00 00 00 00 00"));
        EXPECT_THROW(MapIndex(7), tdb::BadProductInstallation_t);
        EXPECT_THROW(MapIndex(7), tdb::BadProductInstallation_t);
        Put(bundle + L"Coast.idx", test::Encode(MapIndexFile_t{.entries = {{0x1234, cProduct, 100}}}));
        EXPECT_TRUE(MapIndex(7).IsOpen());
    });
}

TEST(MapDatabases, OpenImagesBaseMapsAndIndexesOfInstalledFolders) {
    test::InFreshProcess([] {
        std::wstring const bundle = InstallFamilies({.entries = {{0x1234, cProduct, 100}}});
        EXPECT_EQ(OpenMapsDatabase(cProduct, L"00001234", L"").Path(), bundle + L"Product1/00001234/");
        MapsDatabase_t first = OpenMapsDatabase(cProduct, L"00001234", L"");
        MapsDatabase_t const second = OpenMapsDatabase(cProduct, L"00001234", L"");
        EXPECT_EQ(first.FindAllMaps(), std::vector<std::wstring>{L"00001234"});
        EXPECT_FALSE(second.CompressedMaps());

        std::wstring const missing =
            L"File not found looking for image 00009999\nProduct id: 458753\nPath: " + bundle + L"Product1/\n";
        EXPECT_EQ(test::Raised<MapException_t>([] { OpenMapsDatabase(cProduct, L"00009999", L""); }).Message(),
                  missing);
        // With a prompter of the medium, the same: it is never asked.
        struct Prompter_t : dsk::MediaPrompterIntf_t {};
        tdb::Product_t const& product = tdb::ProductDir().FindProduct(cProduct);
        EXPECT_EQ(OpenMapsDatabase(product, L"00001234", L"", std::make_unique<Prompter_t>()).Path(),
                  bundle + L"Product1/00001234/");
        EXPECT_EQ(test::Raised<MapException_t>([&] {
                      OpenMapsDatabase(product, L"00009999", L"", std::make_unique<Prompter_t>());
                  }).Message(),
                  missing);
        // A name that leaves the product's folder is not found, though the folder exists.
        for (std::wstring const name : {L"../Product1", L".", L"..", L"00001234/../00001234"}) {
            EXPECT_THROW(OpenMapsDatabase(cProduct, name, L""), MapException_t)
                << std::string(name.begin(), name.end());
        }
        std::wstring const notInstalled =
            test::Raised<MapException_t>([] { OpenMapsDatabase(0x00070002, L"00001234", L""); }).Message();
        EXPECT_TRUE(notInstalled.ends_with(L"Image: 00001234\n"));
        EXPECT_GT(notInstalled.size(), std::wstring(L"Image: 00001234\n").size());

        tdb::Family_t const& family = tdb::Registry().Families().at(7);
        EXPECT_EQ(test::Raised<fil::MediaUnavailable_t>([&] { OpenMdrDatabase(family, thr::Event_t()); }).Message(),
                  L"Error finding MDR image file.\nFamily: 7\nMdr file name: " + bundle + L"Index/\n");
        Put(bundle + L"Index/COAST.MDR", test::Bytes("MDR"));
        EXPECT_EQ(OpenMdrDatabase(family, thr::Event_t()).FindAllDirectories(), std::vector<std::wstring>{L"COAST"});
        EXPECT_THROW(OpenMdrDatabase(tdb::Registry().Families().at(8), thr::Event_t()), MapException_t);
        EXPECT_THROW(OpenBaseMapDatabase(tdb::ProductDir().FindProduct(cProduct), L""), win::FileNotFound_t);
    });
}

TEST(MapDatabases, FindMapInFamilyNamesFamilyAndMap) {
    test::InFreshProcess([] {
        InstallFamilies({.entries = {{0x1234, cProduct, 100}}});
        EXPECT_EQ(FindMapInFamily(7, 0x1234), (ProductMap_t{cProduct, 100}));
        EXPECT_EQ(test::Raised<MapException_t>([] { FindMapInFamily(7, 0x1235); }).Message(),
                  L"Error finding map in index file.\nFindMapInFamily\nFamily id: 7\nMap id: 4661\n");
        EXPECT_EQ(test::Raised<MapException_t>([] { FindMapInFamily(8, 1); }).Message(),
                  L"FindMapInFamily\nFamily id: 8\nMap id: 1\n");
        EXPECT_TRUE(test::Raised<tdb::Exception_t>([] { FindMapInFamily(9, 1); })
                        .Message()
                        .ends_with(L"FindMapInFamily\nFamily id: 9\nMap id: 1\n"));
    });
}

}  // namespace
}  // namespace mpl
