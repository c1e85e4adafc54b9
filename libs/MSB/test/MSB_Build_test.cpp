/*
 * Builds whole map images from an installed set of products and compares what lands in them with
 * the installed files, or with what the trimmers write when run on their own. A test shapes the
 * installation, the preferences or the temporary folder through the MapImage fixture, calls Build
 * with a choice of map ids, and reads the target back with ReadImage. The list file QUENTRIX.QTX
 * is decoded into its records, or compared byte by byte in one test. Where a test builds more than
 * once, the target is emptied in between.
 */
#include <filesystem>

#include "FIL_Exception.h"
#include "MDR_Oracles.h"
#include "MSB_Builders.h"
#include "MSB_Installed.h"
#include "MSB_MapBuilder.h"
#include "MSB_MapImage.h"
#include "MSB_Testing.h"
#include "Platform_FileSystem.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "Test_Files.h"
#include "Test_Home.h"
#include "Test_Qtx.h"
#include "gtest/gtest.h"

namespace vdx {
namespace {

using msbtest::cUserFile;
using msbtest::MapImage;
using msbtest::Wide;

// The traffic file of Coast trimmed to the maps, as the trimmer writes it on its own.
test::Bytes_t TrimmedTraffic(std::wstring const& source, std::vector<unsigned long> const& ids) {
    // The output goes into a folder of its own, and its bytes are read into memory before the
    // folder leaves scope. The trimmer works on the work area of the traffic object, which
    // therefore has to outlive the call to TrimTrf.
    test::TempFolder_t const folder;
    mpl::TrafficMessaging_t const traffic(source);
    std::wstring const out = folder / L"out";
    trf::Trimmer_t(traffic.WorkArea()).TrimTrf(std::string(out.begin(), out.end()), ids, nullptr, nullptr);
    return test::ReadBytes(out);
}

// The trimmer dates its output, to the second.
test::Bytes_t WithoutDate(test::Bytes_t bytes) {
    // Zeroes offsets 14 to 20, the end of the range being exclusive, so the input must hold at
    // least 21 bytes. Both sides of a comparison pass through here, because two trims may fall
    // into different seconds.
    std::fill(bytes.begin() + 14, bytes.begin() + 21, 0);
    return bytes;
}

// Gives the two content tests one shared check. It reads mTarget, mMessages and mInstalled as
// Build left them, so it belongs after a build and changes nothing itself.
class ImageContent : public MapImage {
protected:
    // The checks of an image of the default choice.
    void ExpectImage() const;
};

TEST_F(ImageContent, HoldsTheChosenMapsTheirListAndTheTrimmedFamilyFiles) {
    Build(msbtest::ChosenMaps());
    EXPECT_EQ(mPhases.order, "MTI");
    ExpectImage();
}

// The index of each form goes through as its trimmer writes it, and passes the trimmer's oracles.
TEST_F(ImageContent, HoldsTheTrimmedIndexOfEitherForm) {
    for (test::IndexModel_t const& model : {test::Version2CountrySource(), test::Version2StateSource()}) {
        msbtest::InstallIndex(mInstalled, model);
        // The previous pass left a complete image here. Emptying the file makes sure that
        // ExpectImage judges the image of this pass.
        test::WriteFile(mTarget, "");
        Build(msbtest::ChosenMaps());
        ExpectImage();
    }
}

// Collects the expected files by name and compares the two maps as a whole, so a surplus file in
// the image fails just as a missing or altered one does.
void ImageContent::ExpectImage() const {
    EXPECT_TRUE(mMessages.shown.empty());
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());

    msbtest::Image_t const image = msbtest::ReadImage(mTarget);
    EXPECT_EQ(image.label, L"TRIP");
    std::map<std::wstring, test::Bytes_t> expected;
    // Routing files stay out of Plain's maps, elevation files out of all; "desktop.ini" only in that case.
    for (auto const& [tile, files] : mInstalled.tiles) {
        // Map 0x300 is installed and indexed but not part of the default choice, so none of its
        // files may turn up.
        if (tile == 0x300) continue;
        for (auto const& [name, bytes] : files) {
            bool const left = name.find(".DEM") != name.npos || name.find("desktop.ini") != name.npos ||
                              (tile == 0x400 && name.find(".NOD") != name.npos);
            if (!left) expected[Wide(name)] = bytes;
        }
    }
    // Only the Coast maps 0x100 and 0x200 are handed to the trimmers. Map 0x400 belongs to Plain,
    // which adds no index or traffic file, so the family files all carry Coast's number 7.
    expected[L"00000007.MDR"] = WithoutDate(mdrtest::Trim(mInstalled.indexModel, {0x100, 0x200}));
    expected[L"00000007.SRT"] = mInstalled.sort;
    expected[L"00000007.TRF"] = TrimmedTraffic(mInstalled.coast + L"Coast.trf", {0x100, 0x200});
    expected[L"COAST.TYP"] = mInstalled.typ;
    ASSERT_TRUE(image.files.contains(L"QUENTRIX.QTX"));
    std::map<std::wstring, test::Bytes_t> files = image.files;
    files.erase(L"QUENTRIX.QTX");
    files[L"00000007.MDR"] = WithoutDate(files[L"00000007.MDR"]);
    EXPECT_EQ(files, expected);

    // The trimmed files are sound: the index with the kept records, the traffic file with the closure.
    mdrtest::ExpectSound(image.files.at(L"00000007.MDR"), "image");
    mdrtest::ExpectRecords(mInstalled.indexModel, {0x100, 0x200}, image.files.at(L"00000007.MDR"));
    trfix::Model_t const traffic = trfix::DecodeTraffic(image.files.at(L"00000007.TRF"));
    std::vector<std::uint16_t> locations;
    for (auto const& location : traffic.countries.at(0).locations) {
        locations.push_back(location.id);
    }
    // Sorting makes the check depend on which locations were kept and not on their order in the
    // file.
    std::sort(locations.begin(), locations.end());
    EXPECT_EQ(locations, (std::vector<std::uint16_t>{10, 11, 12}));

    // The list's 'P' flag: Coast's map index names 0x300 too; Plain has no map index.
    test::QtxFile_t const list = test::DecodeQtx(image.files.at(L"QUENTRIX.QTX"));
    // One letter stands for each record in file order: three maps, two products, the volume and
    // two families.
    EXPECT_EQ(list.order, "LLLPPVFF");
    EXPECT_EQ(list.maps, (std::vector<test::QtxMap_t>{
                             {msbtest::cCoast, 0x100, "Second", "Map 256", "Third", {0x100}},
                             {msbtest::cCoast, 0x200, "Second", "Map 512", "Third", {0x200}},
                             {msbtest::cPlain, 0x400, "Second", "Map 1024", "Third", {0x400}},
                         }));
    EXPECT_EQ(list.products, (std::vector<test::QtxProduct_t>{{msbtest::cPlain, 0, 0}, {msbtest::cCoast, 0x1234, 0}}));
    EXPECT_EQ(list.volumes, (std::vector<test::QtxVolume_t>{{"TRIP", 0}}));
    EXPECT_EQ(list.families, (std::vector<test::QtxFamily_t>{{msbtest::cPlain, "Plain"}, {msbtest::cCoast, "Coast"}}));
}

TEST_F(MapImage, TheListFilePinsOneRecordOfEachKind) {
    Build(msbtest::ChosenMaps({0x400}));
    // Each record is a letter, a two-byte length with the low byte first, and that many bytes. For
    // 'L' the length is 0x26, or 38: product 4, map id 4, the three names with their ends 7 + 9 +
    // 6, one submap id 4 and the closing zeros 4.
    EXPECT_EQ(msbtest::ReadImage(mTarget).files.at(L"QUENTRIX.QTX"),
              test::Hex("'L' 26 00  01 00 02 00  00 04 00 00  'Second' 00 'Map 1024' 00 'Third' 00  00 04 00 00  00*4"
                        "'P' 0a 00  01 00 02 00  00 00  00 00 00 00"
                        "'V' 06 00  'TRIP' 00  00"
                        "'F' 0a 00  01 00 02 00  'Plain' 00"));
}

TEST_F(MapImage, AFamilyWhoseEveryIndexedMapIsChosenIsComplete) {
    Build(msbtest::ChosenMaps({0x100, 0x200, 0x300}));
    test::QtxFile_t const list = test::DecodeQtx(msbtest::ReadImage(mTarget).files.at(L"QUENTRIX.QTX"));
    // The last field is 1 because 0x100, 0x200 and 0x300 are all the maps Coast's index names. In
    // ExpectImage, where 0x300 is not chosen, the same field is 0.
    EXPECT_EQ(list.products, (std::vector<test::QtxProduct_t>{{msbtest::cCoast, 0x1234, 1}}));
}

TEST_F(MapImage, TheSettingsDecideOnRoutingAndElevationFiles) {
    struct {
        char const* preferences;
        bool includeDem;
        bool hasRouting, hasElevation;
    } const cases[] = {
        {"", false, true, false},
        {"<key>RouteCalcData</key><false/>", true, false, true},
        {"<key>RouteCalcData</key><integer>0</integer>", true, true, true},  // Not a boolean.
    };
    for (auto const& c : cases) {
        // The preferences are written anew before each build, so no row inherits the setting of
        // the one before. The empty row leaves the key out, and routing files are then included.
        test::Home().Write(cUserFile, std::string("<plist><dict>") + c.preferences + "</dict></plist>");
        test::WriteFile(mTarget, "");
        Build(msbtest::ChosenMaps({0x100}), c.includeDem);
        auto const files = msbtest::ReadImage(mTarget).files;
        EXPECT_EQ(files.contains(L"00000256.NOD"), c.hasRouting) << c.preferences;
        EXPECT_EQ(files.contains(L"00000256.DEM"), c.includeDem) << c.preferences;
    }
}

TEST_F(MapImage, TheFirstFileOfANameStaysAndItsMapIsListed) {
    // Two products list map 0x100 with the same tile, so both bring files of the same names, such
    // as 00000256.LBL. Only one file of a name can be in the image.
    test::Bytes_t const index = test::Encode(test::MapIndexFile_t{.entries = {{0x100, msbtest::cCoast, 0x100},
                                                                              {0x100, msbtest::cCoastWest, 0x100},
                                                                              {0x200, msbtest::cCoast, 0x200}}});
    test::WriteFile(mInstalled.coast + L"Coast.idx", std::string(index.begin(), index.end()));
    Build(msbtest::ChosenMaps({0x100}, {0x100}));
    msbtest::Image_t const image = msbtest::ReadImage(mTarget);
    EXPECT_EQ(image.files.at(L"00000256.LBL"), mInstalled.tiles.at(0x100).at("00000256.LBL"));
    test::QtxFile_t const list = test::DecodeQtx(image.files.at(L"QUENTRIX.QTX"));
    ASSERT_EQ(list.maps.size(), 1U);
    EXPECT_EQ(list.maps[0].product, msbtest::cCoast);
    EXPECT_EQ(list.order, "LPVFF");  // Both products have their family name, the second no maps.
}

TEST_F(MapImage, AStaleSortFileInTheTemporaryFolderIsReplaced) {
    // Both leftovers carry the names that the files of family 7 have in the image. The build has
    // to overwrite them and also delete them at its end.
    test::WriteFile(win::AppTempPath() + L"00000007.SRT", "stale");
    test::WriteFile(win::AppTempPath() + L"00000007.MDR", "stale");
    Build(msbtest::ChosenMaps({0x100}));
    EXPECT_EQ(msbtest::ReadImage(mTarget).files.at(L"00000007.SRT"), mInstalled.sort);
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

TEST_F(MapImage, TemporaryFilesMayLieInAFolderWithAnyCharacters) {
    std::wstring const folder = test::Home().Path() + L"/T\u00EBmp \u6E2F";
    ASSERT_TRUE(platform::MakeFolders(folder));
    // The variable stays set until the end of the test, so Build and TemporaryFiles both run with
    // this folder.
    test::ScopedEnv_t const temporary("TMPDIR", folder);
    Build(msbtest::ChosenMaps({0x100}));
    msbtest::Image_t const image = msbtest::ReadImage(mTarget);
    EXPECT_TRUE(image.files.contains(L"00000007.MDR") && image.files.contains(L"00000007.TRF"));
    EXPECT_TRUE(msbtest::TemporaryFiles().empty());
}

TEST_F(MapImage, AnEmptySetHoldsTheVolumeRecordAlone) {
    Build(msbtest::ChosenMaps({}));
    EXPECT_EQ(mPhases.order, "MTI");
    msbtest::Image_t const image = msbtest::ReadImage(mTarget);
    EXPECT_EQ(image.files.size(), 1U);
    EXPECT_EQ(test::DecodeQtx(image.files.at(L"QUENTRIX.QTX")).order, "V");

    // The map builder alone counts its four steps besides the maps.
    test::WriteFile(mTarget, "");
    thr::Progress_t progress;
    {
        dsk::Disk_t image2(glo::MakeSmart<mpl::FileMedia_t>(mTarget, false, mCancel), 32,
                           dsk::LargestGeometryFittingIn(1 << 20));
        // The constructor does all of the building, which is why nothing is called on the object.
        // With no maps chosen, the progress total is just the four fixed steps.
        MapBuilder_t const builder(image2, mCancel, mMessages, msbtest::ChosenMaps({}), {}, {}, {},
                                   mFolder / L"scratch", progress, false, false);
        image2.Flush();
    }
    EXPECT_EQ(progress.Total(), 4U);
    EXPECT_EQ(progress.Completed(), 4U);
}

}  // namespace
}  // namespace vdx
