/*
 * Checks how Product_t reads a TDB file record by record, how it prints itself and which error
 * each kind of damage raises. Files are spelt as hex with quoted text, where 00*3 repeats a byte;
 * Record adds the type and the length, and Header, Leaf and Composite build on it. Read passes the
 * bytes through a product installed under the name Installed, so a test can tell whether an error
 * used that name or the header's.
 */
#include <chrono>
#include <filesystem>
#include <sstream>
#include <typeinfo>

#include "BIN_StringStream.h"
#include "Platform_Encoding.h"
#include "TDB_Exception.h"
#include "TDB_Product.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "Test_Products.h"

namespace tdb {
namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;
using testing::ElementsAre;
using testing::Pair;

Bytes_t Record(char type, std::string const& body) {
    return test::TdbRecord(type, Hex(body));
}

Bytes_t Header(std::string const& id = "01 00 07 00", std::string const& optionalFields = "") {
    // Version 300, data version 100. Whatever is appended starts with the first optional field, so
    // offsets in the tests count from there.
    return Record('P', id + " 2c 01 'Coast' 00 64 00 'Seas' 00 " + optionalFields);
}

// A leaf with one file of 9 bytes.
Bytes_t Leaf(std::string const& id, std::string const& parent = "00", std::string const& optionalFields = "") {
    // Behind the parent come a box of zeros, an empty name, root file count 0, file count 1, the
    // size and disk 1. The oldest leaves end there.
    return Record('L', id + " 00*3 " + parent + " 00*3 00*16 00  00 00 01 00 09 00*3 01 " + optionalFields);
}

Bytes_t Composite(std::string const& id, std::string const& parent = "00") {
    return Record('B', id + " 00*3 " + parent + " 00*3 00*16 00");
}

Product_t Read(Bytes_t const& file, std::wstring const& path = L"") {
    Product_t product({.name = L"Installed", .tdbPath = path});
    bin::stringstream in(file);
    product.Read(in);
    return product;
}

std::vector<std::wstring> Texts(Copyright_t const& copyrights) {
    std::vector<std::wstring> texts;
    for (auto const& notice : copyrights.Notices()) texts.push_back(notice.text);
    return texts;
}

// Each length fits its low byte, which AFileMayEndOnlyBetweenRecords relies on to step through.
// Surplus bytes such as the ee at the end of B and D are ignored, and so is the whole record X.
// The last name in R lacks its zero and the last key in S its name, so both are dropped.
Bytes_t const cEveryRecord = Hex(R"(
    'P' 4b 00  02 00 07 00  a4 01  cc e0 00  d2 00  d1 'ea' 00
               01 14 00 01 00 01 ee*4  11  01 00 01  04 00 00 00  03 00 00 00  fe ff ff ff  ff ff ff ff
               e3 04 00 00  39 30 00 00  00  01 00  05 00 00 00  00 00 00 00  01  00 00 00 00  06 00 00 00  07 01
    'B' 1d 00  0a 00 00 00  00 00 00 00  08 00 00 00  07 00 00 00  06 00 00 00  fb ff ff ff  'All' 00 ee
    'L' 37 00  02 01 00 00  0a 00 00 00  04 00 00 00  03 00 00 00  02 00 00 00  01 00 00 00  c0 00
               03 00  02 00  00 01 00 00  05 00 00 00  04  01 02  09 00 00 00  'a' 00 'b' 00  02 00  01 03  02 01
    'X' 02 00  'LL'
    'D' 11 00  03 01 00 00 'a' 00  03 03 00 a0 'b.bmp' 00 ee
    'R' 0b 00  03 'x' 00  01 c1 00  03 'y' 00  04 'z'
    'S' 0d 00  02 01 'p' 00  01 03 'q' 00  02 01 'r' 00  09
    'T' 02 00  0a fe)");

// The header's code page, 1251, decodes the names of later records too, as c1 to Б. Region 3 keeps
// its first name x, the leaf's size is 256 + 5 = 261, and id 458754 is 7 * 65536 + 2.
TEST(Product, ReadsAndDumpsEveryKindOfRecord) {
    std::wostringstream dump;
    Read(cEveryRecord).Write(dump);
    EXPECT_EQ(dump.str(),
              L"Family Name:\tСea\nProduct Name:\tМа\nID:\t458754\nFamily ID:\t7\nProduct ID:\t2\n"
              L"File Version:\t4.20 (may hold more than this)\nData Version:\t2.10\nSignature Required:\t1\n"
              L"Detailed Map Resolution:\t20\nShow Areas:\t0\nShow Lines:\t1\nShow Points:\t0\n"
              L"Label Basemap Always:\t1\nMax Node Bits:\t17\nOverlapping Maps:\t1\nMarine Maps:\t0\n"
              L"Remove Routing Data:\t1\n\n"
              L"\nProduct Extents:\nNE Lat\tNE Lon\tSW Lat\tSW Lon\n4\t3\t-2\t-1\n"
              L"\nCopyrights:\tIncludeOnBasemapPrintouts\tIncludeOnDetailedPrintouts\tIncludeOnBasemapScreen"
              L"\tIncludeOnDetailedScreen\tIsLogoFile\tLogoWidth\tShowInAboutBox\n"
              L"a\t0\t0\t0\t0\t1\t0\t1\nb.bmp\t0\t1\t0\t0\t1\t16\t1\n"
              L"\nRegion Names:\nRgn\tName\n1\tБ\n3\tx\n"
              L"\nSub-Region Names:\nRgn\tSubRgn\tName\n1\t3\tq\n2\t1\tp\n"
              L"\nSignature (hex):\ta fe \n"
              L"\nRegion\tID\tParent ID\tNE Lat\tNE Lon\tSW Lat\tSW Lon\tSize\tDisk\tMDR Size\tRoot File Count"
              L"\tRgn,SubRgn\tFile Name,Size\n"
              L"All\t10\t0\t8\t7\t6\t-5\t\t\n"
              L"А\t258\t10\t4\t3\t2\t1\t261\t4\t9\t3\t1,2; 1,3; 2,1; \ta,256; b,5; \n");
}

TEST(Product, KeepsTheOptionsOfItsHeader) {
    Product_t::Header_t const header = Read(cEveryRecord).Header();
    EXPECT_EQ(header.codePage, 1251);
    EXPECT_EQ(header.optionValue, 12345U);
    EXPECT_THAT((std::array{header.familyOption, header.optionA, header.allowVectorProfiling, header.optionB}),
                ElementsAre(false, true, false, true));
    EXPECT_EQ(header.printSizeLimits.first, 5U);
    // A stored 0 leaves the limit unknown.
    EXPECT_FALSE(header.printSizeLimits.second.IsKnown());
    EXPECT_FALSE(header.screenSizeLimits.first.IsKnown());
    EXPECT_EQ(header.screenSizeLimits.second, 6U);
    EXPECT_EQ(header.optionalValue, std::uint16_t{263});
}

TEST(Product, WhatAShortHeaderLeavesOutHasItsDefault) {
    Product_t::Header_t const bare = Read(Header()).Header();
    EXPECT_EQ(bare.detailedMapResolution, 32);
    EXPECT_TRUE(bare.showAreas && bare.showLines && bare.showPoints && bare.familyOption && bare.extents.IsEmpty());
    EXPECT_EQ(bare.maxNodeBits, 0);
    EXPECT_EQ(bare.codePage, 1252);
    EXPECT_EQ(bare.optionValue, 10000U);

    // The bytes of a field that is cut short do not go to the next.
    EXPECT_EQ(Read(Header("01 00 02 00", "00*6 05 05")).Header().maxNodeBits, 24);
    // Six single bytes and a skipped field of four come first, so here 05 is the node bits. With
    // eight bytes in all, as above, the skipped field is cut short and fails, and this product's
    // 24 stays.
    EXPECT_EQ(Read(Header("01 00 02 00", "00*10 05")).Header().maxNodeBits, 5);
    EXPECT_FALSE(Read(Header("01 00 3c 00")).Header().familyOption);
    // Offset 38 is this option's byte and overrules what family 60 implies. The code page in front
    // must be a known one, here 1252, for the header to pass.
    EXPECT_TRUE(Read(Header("01 00 3c 00", "00*30 e4 04 00 00 00*4 01")).Header().familyOption);
    EXPECT_TRUE(Read(Header("01 00 07 00", "00*30")).Header().extents.IsEmpty());
    EXPECT_EQ(Read(Header("01 00 07 00", "00*26 01 00*3")).Header().extents, geo::Box_t(0, 0, 0, 1));
}

TEST(Product, SomeIdsAlwaysAllowVectorProfiling) {
    // Products 6 and 9 of family 0 qualify while 5 and 10 do not, nor does 7 in family 1. Families
    // 30, 43 and 52 qualify with product 1.
    std::pair<char const*, bool> const cases[] = {
        {"05 00 00 00", false}, {"06 00 00 00", true}, {"09 00 00 00", true}, {"0a 00 00 00", false},
        {"07 00 01 00", false}, {"01 00 1e 00", true}, {"01 00 2b 00", true}, {"01 00 34 00", true},
    };
    for (auto const& [id, isAllowed] : cases) EXPECT_EQ(Read(Header(id)).AllowVectorProfiling(), isAllowed) << id;
    EXPECT_TRUE(Read(Header("05 00 00 00", "00*30 e4 04 00 00 00*6 01")).AllowVectorProfiling());
}

TEST(Product, TheEarliestAreKnownByNameAndDate) {
    using namespace std::chrono;
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"old.tdb", "");
    auto const read = [&](std::string const& name, year_month_day date) {
        std::filesystem::last_write_time(path, file_clock::from_sys(sys_seconds(sys_days(date))));
        return Read(Record('P', "01 00 00 00 64 00 '" + name + "' 00"), path);
    };

    Product_t const product = read("Uplands East", 1970y / 1 / 2);
    EXPECT_EQ(product.Header().familyName, L"Uplands");
    EXPECT_EQ(product.Header().dataVersion, 200);
    EXPECT_EQ(product.ModificationTime().Seconds(), 86400);
    EXPECT_THAT(Texts(product.Copyrights()), ElementsAre(L"© Taldex 1995-1999"));

    EXPECT_EQ(read("Byways South", 1998y / 12 / 31).Header().dataVersion, 200);
    EXPECT_EQ(read("Byways South", 1999y / 1 / 1).Header().dataVersion, 201);
    EXPECT_THROW(read("Byways South", 2000y / 1 / 1), glo::Exception_t);

    // A date that cannot be looked at is no date of 1970, which would make the product the older version.
    std::wstring const loop = folder / L"loop.tdb";
    std::filesystem::create_symlink("loop.tdb", platform::ToNative(loop));
    // A link to itself exists but cannot be followed, so reading its date fails with the system's
    // reason.
    Exception_t const error =
        test::Raised<Exception_t>([&] { Read(Record('P', "01 00 00 00 64 00 'Uplands East' 00"), loop); });
    EXPECT_EQ(error.Message(), L"Couldn't read " + loop + L" (Too many levels of symbolic links)\n");
}

// Errors carry the installed name until the header is read whole, and the header's own name from
// then on. The pole case stores 0x40000001, one unit past 90 degrees where 2^31 units are 180. The
// second run of regions and the second notices are refused because the first ones were not empty.
TEST(Product, RefusesABadFileUnderTheNameItHasByThen) {
    struct {
        char const* fault;
        Bytes_t file;
        wchar_t const* name;
    } const cases[] = {
        {"empty", {}, L"Installed"},
        {"no header", Leaf("01"), L"Installed"},
        {"name without end", Record('P', "01 00 00 00 64 00 'Coast'"), L"Installed"},
        {"unknown early product", Record('P', "01 00 00 00 64 00 'Coast' 00"), L"Installed"},
        {"unknown code page", Header("01 00 07 00", "00*30 39 30 00 00"), L"Installed"},
        {"code page 0", Header("01 00 07 00", "00*34"), L"Installed"},
        {"extents beyond a pole", Header("01 00 07 00", "00*14 01 00 00 40 00*12 e4 04 00 00"), L"Installed"},
        {"second run", Header() + Leaf("01") + Record('X', "") + Leaf("02"), L"Coast"},
        {"second notices", Header() + Record('C', "'a' 00") + Record('D', ""), L"Coast"},
    };
    for (auto const& [fault, file, name] : cases) {
        SCOPED_TRACE(fault);
        EXPECT_EQ(test::Raised<BadProductInstallation_t>([&] { Read(file); }).Product(), name);
    }

    EXPECT_NO_THROW(Read(Record('P', "01 00 00 00 f3 01 00 64 00 00")));
    EXPECT_THROW(Read(Record('P', "01 00 00 00 f4 01 00 64 00 00")), Product_t::UnsupportedFormatVersion_t);
}

TEST(Product, AFileMayEndOnlyBetweenRecords) {
    // Starts at 0 so that length 0 sets the first boundary, 3 + 75 = 78: type, two length bytes,
    // body. Length 0 itself must fail for want of a header.
    std::size_t nextRecord = 0;
    for (std::size_t length = 0; length < cEveryRecord.size(); ++length) {
        Bytes_t const cut(cEveryRecord.begin(), cEveryRecord.begin() + length);
        if (length > 0 && length == nextRecord) {
            EXPECT_NO_THROW(Read(cut)) << length;
        } else {
            EXPECT_THROW(Read(cut), BadProductInstallation_t) << length;
        }
        if (length == nextRecord) nextRecord += 3 + cEveryRecord[length + 1];
    }
}

TEST(Product, DamageGivesAnErrorOfTheFamilyOrAProduct) {
    // An exception of another type escapes and fails the test. The dump is made as well, so that
    // values read from damaged bytes are used too.
    test::ForEachDamaged(cEveryRecord, 2000, [](Bytes_t const& file) {
        try {
            std::wostringstream dump;
            Read(file).Write(dump);
        } catch (glo::Exception_t const&) {
        }
    });
}

TEST(Product, LaterRecordsReplaceEarlierOnesOrFillWhatTheyLeftEmpty) {
    // The second header is ignored, so the id stays. The later leaf finds its parent across the
    // records between, and its run is accepted because the first one held no leaf; the first
    // notices likewise had no text. Names and signature are replaced even when filled, the latter
    // by nothing.
    Product_t const product = Read(Header() + Composite("01") + Record('C', "") + Record('R', "01 'a' 00") +
                                   Record('T', "01") + Header("09 00 00 00") + Leaf("02", "01") +
                                   Record('D', "00*4 'd' 00") + Record('R', "02 'b' 00") + Hex("54 00 00"));
    EXPECT_EQ(product.Id(), 0x00070001U);
    EXPECT_EQ(product.Region(2).ParentId(), 1U);
    EXPECT_THAT(Texts(product.Copyrights()), ElementsAre(L"d"));
    EXPECT_THAT(product.RegionNames().Names(), ElementsAre(Pair(2, L"b")));
    EXPECT_TRUE(product.Signature().Bytes().empty());
}

TEST(Regions, FormATreeInWhichOnlyTopLeavesCount) {
    Product_t const product =
        Read(Header() + Composite("01") + Leaf("02", "01") + Leaf("03") + Leaf("04", "00", "05 06 07 00*3"));
    EXPECT_EQ(product.RegionDir().Size(), 18U);
    // Compares addresses: the composite points at the product's own region, not at a copy.
    EXPECT_EQ(&dynamic_cast<CompositeRegion_t const&>(product.Region(1)).SubRegions().Region(2), &product.Region(2));
    EXPECT_TRUE(product.Region(2) < product.Region(3));
    // The product decides before the region: 9 in family 6 comes before 3 in family 7.
    EXPECT_TRUE(Read(Header("01 00 06 00") + Leaf("09")).Region(9) < product.Region(3));

    // Ends after the disk number, so the file has a size but no name and there are no pairs.
    auto const& oldest = dynamic_cast<LeafRegion_t const&>(product.Region(3));
    EXPECT_EQ(oldest.ProductId(), 0x00070001U);
    EXPECT_THAT(oldest.Files(), ElementsAre(LeafRegion_t::FileInfo_t{9, L""}));
    EXPECT_TRUE(oldest.RegionPairs().empty());
    EXPECT_EQ(dynamic_cast<LeafRegion_t const&>(product.Region(4)).MdrSize(), 7U);
}

TEST(Regions, RefuseABrokenTreeOrRecord) {
    std::pair<char const*, Bytes_t> const cases[] = {
        {"same id", Leaf("01") + Leaf("01")},
        {"parent comes later", Leaf("01", "02") + Composite("02")},
        {"leaf as parent", Leaf("01") + Leaf("02", "01")},
        {"own parent", Composite("01", "01")},
        {"no name", Record('B', "01 00*23")},
        {"too few sizes", Record('L', "01 00*24 00 00 ff ff 00*5")},
        {"half a size", Leaf("01", "00", "01 02 00 00")},
        {"name without end", Leaf("01", "00", "00*6 'a'")},
        {"too few pairs", Leaf("01", "00", "00*6 'a' 00 02 00 01 01")},
    };
    for (auto const& [fault, records] : cases) {
        SCOPED_TRACE(fault);
        // The exact type is compared, since EXPECT_THROW would accept derived ones too.
        EXPECT_THAT([&] { Read(Header() + records); },
                    testing::Throws<glo::Exception_t>(testing::Truly(
                        [](glo::Exception_t const& error) { return typeid(error) == typeid(glo::Exception_t); })));
    }
}

TEST(Regions, AMissingOneIsNamed) {
    auto const complaint = [](char const* productId, std::uint32_t regionId) {
        return test::Raised<RegionDir_t::RegionNotFound_t>([&] { Read(Header(productId)).Region(regionId); }).Message();
    };
    EXPECT_EQ(complaint("06 00 01 00", 0x0055C908), L"\nProduct ID: 65542\nRegion ID: 5622024");
    EXPECT_EQ(complaint("06 00 00 00", 1), L"\nProduct ID: 6\nRegion ID: 1");
    EXPECT_EQ(complaint("06 00 00 00", 0x0055C908),
              L"Please install the Fenwold Basemap patch available on the Taldex website.");
    EXPECT_THROW(Read(Header("06 00 00 00")).Region(0x0055C908), RegionDir_t::NeedFenwoldBasemapPatch_t);
}

// Printouts and screen, each for the basemap and for details; logo; about box.
std::string Flags(Copyright_t::CopyrightInfo_t const& notice) {
    std::string flags;
    for (bool const flag :
         {notice.includeOnBasemapPrintouts, notice.includeOnDetailedPrintouts, notice.includeOnBasemapScreen,
          notice.includeOnDetailedScreen, notice.isLogoFile, notice.showInAboutBox}) {
        flags += flag ? '1' : '0';
    }
    return flags;
}

TEST(Copyrights, SayWhereTheyAreShown) {
    // Records of type C hold no flags, so those come from the text, with case counting: By Taldex
    // and By TALDEX differ. Two of the notices are also respelt with a ©. In D four bytes of flags
    // precede each text. The last case repeats its text, and the first notice is kept with its
    // flags.
    struct {
        Bytes_t record;
        wchar_t const* text;
        char const* flags;
    } const cases[] = {
        {Hex("43 0d 00 'By Taldex' 00 'cut'"), L"By Taldex", "110001"},
        {Record('C', "'By TALDEX' 00"), L"By TALDEX", "010001"},
        {Record('C', "'TALDEX 1995-1999' 00"), L"© Taldex 1995-1999", "110001"},
        {Record('C', "'ORRERY SURVEYS 1984-1999' 00"), L"© Orrery Surveys 1984-1999", "010001"},
        {Record('D', "06 00 00 00 'a' 00"), L"a", "000000"},
        {Record('D', "04 02 00 00 'a' 00"), L"a", "100000"},
        {Record('D', "00 08 00 00 'a' 00"), L"a", "001000"},
        {Record('D', "00 04 00 00 'a' 00  ff*4 'a' 00"), L"a", "000100"},
    };
    for (auto const& [record, text, flags] : cases) {
        Copyright_t const copyrights = Read(Header() + record).Copyrights();
        ASSERT_THAT(Texts(copyrights), ElementsAre(text));
        EXPECT_EQ(Flags(*copyrights.Notices().begin()), flags) << text;
    }
    // Four bytes of flags with no text behind them are an error, not an empty notice.
    EXPECT_THROW(Read(Header() + Record('D', "00*4")), glo::Exception_t);
}

TEST(Copyrights, ThoseOfTheAboutBoxAreGatheredAsPlainNotices) {
    Bytes_t const record = Record('D', "00 0d 00 00 'shown' 00  01 01 00 00 'logo' 00  00*4 'hidden' 00");
    Copyright_t all;
    // Logo and hidden notices stay behind, and the shown one loses its screen flags; it comes out
    // marked for detailed printouts and the about box.
    all.AddShownCopyrights(Read(Header() + record).Copyrights());
    ASSERT_THAT(Texts(all), ElementsAre(L"shown"));
    EXPECT_EQ(Flags(*all.Notices().begin()), "010001");
}

TEST(Records, AreRefusedByTheReadersOfOtherTypes) {
    // Each reader gets a whole record, so it fails by its type and not by being cut short.
    auto const read = [](auto reader) {
        bin::stringstream in(Record('X', ""));
        reader.Read(in);
    };
    EXPECT_THROW(read(Copyright_t()), glo::Exception_t);
    EXPECT_THROW(read(RegionNames_t()), glo::Exception_t);
    EXPECT_THROW(read(Signature_t()), glo::Exception_t);
}

}  // namespace
}  // namespace tdb
