/*
 * Checks how installed TDB files become a directory of products, what removal leaves and what the
 * signature check refuses. Of writes each byte string to a temporary file and builds a directory
 * from them; Culprit expects that to fail and returns the product the error names. ProductDir()
 * keeps its directory for the rest of the process, so tests that call it run in a fresh one.
 */
#include "TDB_ProductDir.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_Products.h"

namespace tdb {
namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;
using testing::ElementsAre;
using testing::Key;

class Directory : public testing::Test {
protected:
    // The flag is static and would otherwise leak into the next test.
    void TearDown() override { ProductDir_t::mAllowNoMap = false; }

    // The files are installed under the ids and the names 1, 2 and so on.
    ProductDir_t Of(std::vector<Bytes_t> const& files) const {
        ProductInfos_t installed;
        for (Bytes_t const& file : files) {
            auto const id = static_cast<std::uint32_t>(installed.size() + 1);
            installed[id] = {.name = std::to_wstring(id), .tdbPath = mFolder.Write(std::to_wstring(id), file)};
        }
        return ProductDir_t(installed);
    }

    std::wstring Culprit(std::vector<Bytes_t> const& files) const {
        return test::Raised<BadProductInstallation_t>([&] { Of(files); }).Product();
    }

    test::TempFolder_t mFolder;
};

TEST_F(Directory, IsBuiltOnceFromTheInstalledBundles) {
    test::InFreshProcess([] {
        test::Tdb_t const tdb{
            .id = 0x00070009,
            .name = "K\xFCste",
            .removeRoutingData = true,
            .optionalValue = 12,
            .regions = {{.id = 1, .isComposite = true},
                        {.id = 100, .parentId = 1, .files = {{"a.TRE", 5}, {"a.RGN", 6}}, .pairs = {{1, 2}, {3, 4}}}},
            .notices = {{"Surveyed"}},
            .regionNames = {{1, "North"}},
            .subRegionNames = {{{1, 2}, "Cape"}},
        };
        std::wstring const bundle = test::WriteBundle(test::UserMapsFolder() + L"/Coast.zmap",
                                                      {.id = 7, .products = {{.content = Encode(tdb)}}});

        // The bundle installs product 1, yet the directory has the 9 that the TDB file gives. Key
        // 0 is the No Map entry, added although nothing installs it.
        EXPECT_THAT(ProductDir().Products(), ElementsAre(Key(0), Key(0x00070009)));
        EXPECT_EQ(ProductDir().FindProduct(0).Name(), L"No Map");
        Product_t const& product = ProductDir().FindProduct(0x00070009);
        EXPECT_EQ(product.Name(), L"Küste");
        EXPECT_EQ(product.Installation().productFolder, bundle + L"Product1/");
        EXPECT_TRUE(product.Header().removeRoutingData);
        EXPECT_EQ(product.Header().optionalValue, std::uint16_t{12});
        EXPECT_EQ(product.SubRegionNames().Names().at({1, 2}), L"Cape");

        auto const& tile = dynamic_cast<LeafRegion_t const&>(ProductDir().Region(0x00070009, 100));
        EXPECT_EQ(tile.Files().at(1), (LeafRegion_t::FileInfo_t{6, L"a.RGN"}));
        EXPECT_EQ(tile.RegionPairs().at(1), (SubRegionKey_t{3, 4}));
        EXPECT_EQ(test::Raised<ProductDir_t::ProductNotFound_t>([] { ProductDir().Region(0x80070001, 100); }).Message(),
                  L"Product 2147942401 not found.\n");
    });
}

TEST_F(Directory, WithNothingInstalledFailsUntilNoMapIsAllowed) {
    test::InFreshProcess([] {
        EXPECT_THROW(ProductDir(), NoProductsInstalled_t);
        // A failed build is not kept: the second call tries again, and so the flag can still take
        // effect.
        EXPECT_THROW(ProductDir(), NoProductsInstalled_t);
        ProductDir_t::mAllowNoMap = true;
        EXPECT_THAT(ProductDir().Products(), ElementsAre(Key(0)));
    });
}

TEST_F(Directory, OneBadProductFailsItAndIsNamed) {
    Bytes_t const good = test::Encode({.id = 5, .name = "Good"});
    // The first bad file is blamed. An empty one has no header, so the installed name is used; the
    // twin below has one, so its own name is.
    EXPECT_EQ(Culprit({good, {}, {}}), L"2");
    EXPECT_EQ(Culprit({good, test::Encode({.id = 5, .name = "Twin"})}), L"Twin");

    ProductInfos_t const missing{{1, {.name = L"Gone", .tdbPath = mFolder / L"gone"}}};
    EXPECT_EQ(test::Raised<BadProductInstallation_t>([&] { ProductDir_t{missing}; }).Product(), L"Gone");
}

TEST_F(Directory, RemovalComplainsWhenNothingUsableIsLeft) {
    ProductDir_t const full = Of({test::Encode({.id = 5})});
    ProductDir_t directory = full;
    directory.RemoveNoMap();
    directory.RemoveNoMap();
    EXPECT_THAT(directory.Products(), ElementsAre(Key(5)));
    EXPECT_THROW(directory.RemoveProduct(5), NoProductsInstalled_t);

    directory = full;
    // Only No Map is left, which does not count until it is allowed. The product is gone even
    // though the call throws, and removing it once more is no error.
    EXPECT_THROW(directory.RemoveProduct(5), NoProductsInstalled_t);
    EXPECT_FALSE(directory.ProductExists(5));
    ProductDir_t::mAllowNoMap = true;
    directory.RemoveProduct(5);
    EXPECT_THROW(directory.RemoveNoMap(), NoProductsInstalled_t);
}

TEST_F(Directory, AProductWithIdZeroTakesThePlaceOfNoMap) {
    ProductDir_t directory = Of({test::Encode({.id = 0, .name = "Zero"})});
    // Id 5 is not there, and since the real product counts as usable the call does not throw.
    directory.RemoveProduct(5);
    EXPECT_EQ(directory.FindProduct(0).Name(), L"Zero");
}

// The checksum is zlib's.
TEST_F(Directory, TheSignatureCoversEveryByteButItsFiller) {
    // The signature record has 20 bytes, four of checksum and 16 of filler, so of the file's 38
    // bytes those from position 22 on may change.
    Bytes_t const file = Hex("50 0c 00  01 00 07 00  90 01  'A' 00  64 00  'F' 00   54 14 00  55 52 cf b5  00*16");
    EXPECT_TRUE(Of({file}).ProductExists(0x00070001));
    for (std::size_t position = 0; position < file.size(); ++position) {
        Bytes_t changed = file;
        changed[position] ^= 2;
        if (position < file.size() - 16) {
            // Only the common base is expected, as the error varies: changing 01 to 03 in the
            // version makes it 912, which is unsupported.
            EXPECT_THROW(Of({changed}), glo::Exception_t) << position;
        } else {
            EXPECT_NO_THROW(Of({changed})) << position;
        }
    }
}

TEST_F(Directory, OnlyAnOldProductMayGoWithoutASignature) {
    Bytes_t const old = test::Encode({.formatVersion = 399, .isSigned = false});
    EXPECT_NO_THROW(Of({old}));
    EXPECT_NO_THROW(Of({old + Hex("54 00 00")}));
    EXPECT_NO_THROW(Of({test::Signed(old)}));

    // Version 400 needs a signature, as does an older file that asks for one. The others have a
    // wrong checksum, a length of 19 or 21 instead of 20, or a record after the signature.
    Bytes_t const refused[] = {
        test::Encode({.formatVersion = 400, .isSigned = false}),
        test::Encode({.formatVersion = 399, .isSignatureRequired = true, .isSigned = false}),
        old + Hex("54 14 00 00*20"),
        old + Hex("54 13 00 00*19"),
        old + Hex("54 15 00 00*21"),
        test::Signed(old) + Hex("58 00 00"),
    };
    for (Bytes_t const& file : refused) EXPECT_EQ(Culprit({file}), L"Product");
}

TEST_F(Directory, ASignedFileCutAtAnyLengthIsRefused) {
    Bytes_t const file = test::Encode({.regions = {{.id = 1, .files = {{"a", 1}}}}, .notices = {{"b"}}});
    // Of names its first file 1 each time, so this product's path leads to each cut version in
    // turn, once the first check in the loop has written it.
    Product_t const product = Of({file}).FindProduct(1);
    test::ForEachDamaged(file, 0, [&](Bytes_t const& cut) {
        EXPECT_THROW(Of({cut}), BadProductInstallation_t) << cut.size();
        // So too when that happens between reading and checking.
        EXPECT_THROW(ProductDir_t::VerifyTdbSignature(product), BadProductInstallation_t) << cut.size();
    });
}

}  // namespace
}  // namespace tdb
