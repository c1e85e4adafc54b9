/*
 * Runs the builder on small folders of point files, bitmaps and sounds, and checks the decoded
 * POI.VPI or the messages to the user. Files go in first; then a test either builds at once or has
 * a builder list the source files, changes its settings or cancels it, and builds after that.
 * Points are mostly named after their files, so the outline of groups and points shows which files
 * were read and in what order. The units and the last folder live in the registry, outside any
 * builder.
 */
#include <filesystem>

#include <sys/stat.h>

#include "GLO_Exception.h"
#include "POI_Fixture.h"
#include "POI_VpiFile.h"
#include "Test_Home.h"

namespace poi {
namespace {

using testing::ElementsAre;
using testing::Key;
using testing::Pair;
using Builder = FolderTest;
using Units_t = mat::DistUnitsTypes_t;

TEST_F(Builder, TheFirstRuleThatFitsTheNameDecidesTheAlert) {
    using enum AlertKind_t;
    // The expected distances fit 36 seconds of travel with a lower bound: 60 km/h is 16.66667 m/s
    // and gives 600 m, while 30 km/h would give 300 m and is raised to 400. In statute units the
    // bound is a quarter mile, 402.336 m. A number that yields no speed, as in speed0 or Gatso
    // 200, leaves the alert on with 600 m. 4294967346 is 2^32 + 50 and must not wrap round to a
    // speed of 50.
    struct {
        Units_t units;
        wchar_t const* path;
        bool isOn;
        AlertKind_t kind;
        double speed, metres;
    } const cases[] = {
        {Units_t::Metric, L"Speed 30.csv", true, Speed, 8.33333, 400},
        {Units_t::Metric, L"Speed 060.csv", true, Speed, 16.66667, 600},
        {Units_t::Statute, L"Speed 30.csv", true, Speed, 13.4112, 482.8032},
        {Units_t::Statute, L"Speed 20.csv", true, Speed, 8.9408, 402.336},
        {Units_t::NauticalMeters, L"105.csv", true, Speed, 54.01667, 1944.6},
        {Units_t::Metric, L"RedLight Camera 50.csv", true, Distance, 0, 400},
        {Units_t::Metric, L"Zone1/x.csv", true, Speed, 0.27778, 400},
        {Units_t::Metric, L"speed0.csv", true, Speed, 0, 600},
        {Units_t::Metric, L"Gatso 200.csv", true, Speed, 0, 600},
        {Units_t::Metric, L"4294967346.csv", false, Speed, 0, 0},
        {Units_t::Metric, L"Shops.csv", false, Speed, 0, 0},
    };
    for (auto const& [units, path, isOn, kind, speed, metres] : cases) {
        // AlertFromFileName() takes no units, so they have to be in the registry before the call.
        Registry().units.Set(units);
        FileInfo_t const info = AlertFromFileName(path);
        EXPECT_EQ(std::pair(info.isAlertOn, info.alertKind), std::pair(isOn, kind)) << path;
        EXPECT_NEAR(info.speed, speed, 1e-4) << path;
        EXPECT_NEAR(info.distance, metres, 1e-3) << path;
    }
}

TEST(Language, GivesTheCodePageAndFurtherKeywords) {
    // The resource folder and the language come from environment variables, which are set here
    // before the first builder is made. A process of its own keeps them away from the other tests.
    test::InFreshProcess([] {
        test::TempFolder_t const folder;
        folder.Write(L"Strings/ru/POI.plist", "<plist><dict><key>CAMERA</key><string>камера</string></dict></plist>");
        // The file name has a capital letter where the keyword has a small one, so the match must
        // ignore case beyond ASCII too. The point's name is a single byte, DF, which is a letter
        // in code page 1251.
        folder.Write(L"points/Камера.csv", "1,2,\xDF");
        test::ScopedEnv_t const resources("QUILLMARK_RESOURCES", folder.Path());
        test::ScopedEnv_t const language("LANG", "ru_RU.UTF-8");

        std::wstring message;
        ASSERT_TRUE(VpiFile_t().CreateAndSend(folder.Path(), folder / L"points", message));
        auto const vpi = test::DecodeVpi(test::ReadBytes(folder / L"POI.VPI"));
        EXPECT_EQ(vpi.codePage, 1251);
        // The group's name was converted from Unicode to code page 1251, six letters to six bytes,
        // while the byte DF from the file came through as it was.
        EXPECT_EQ(vpi.Outline(), "\xCA\xE0\xEC\xE5\xF0\xE0: \xDF");
        EXPECT_TRUE(vpi.groups[0].points[0].alert);
    });
}

TEST_F(Builder, FilesAreGroupsAndSubFoldersAreGroupsOfCategories) {
    for (wchar_t const* name :
         {L".csv", L"a.CSV", L"c.txt", L"csv", L"S/y.csv", L"S/x.csv", L"S/t/deep.csv", L"S/u.csv/v", L"z.csv"}) {
        // Each point carries the path of its file, so the outline tells which files were taken.
        // Left out are c.txt, csv, which has no extension, deep.csv, which lies two folders down,
        // and v, whose folder is merely named like a point file.
        mFolder.Write(name, "1,2," + glo::string(name, 1252));
    }
    // Opening a pipe to read blocks until a writer comes, so a builder that opened one of these
    // would hang here. They have to be passed over by their file type, although their names fit.
    mkfifo(platform::ToNative(mFolder / L"pipe.csv").c_str(), 0600);
    mkfifo(platform::ToNative(mFolder / L"a.wav").c_str(), 0600);
    // A file without points makes no group, even with a sound beside it.
    mFolder.Write(L"Empty/nothing.csv", "");
    mFolder.Write(L"Empty/nothing.mp3", "");

    auto const vpi = Build();
    ASSERT_EQ(vpi.Outline(), ": .csv; a: a.CSV; S: S/x.csv S/y.csv; z: z.csv");
    // Categories are numbered in the order of their names: x comes first although y was written
    // before it.
    EXPECT_THAT(vpi.groups[2].categories, ElementsAre(Pair(0, "x"), Pair(1, "y")));
    EXPECT_EQ(vpi.groups[2].Point("S/y.csv").category, 1);
    EXPECT_TRUE(vpi.groups[1].sounds.empty() && vpi.groups[2].sounds.empty() && vpi.groups[3].categories.empty());
    EXPECT_EQ(Registry().directory.Get(), mFolder.Path());
}

TEST_F(Builder, ChangedSettingsDecideTheAlerts) {
    for (wchar_t const* name :
         {L"S/a.csv", L"S/b.csv", L"S/camera.csv", L"S/d 50.csv", L"S/e.csv", L"S/Ramblecue.csv"}) {
        // Skips the two characters of "S/" and keeps the next one, so each point is named by the
        // first letter of its file.
        mFolder.Write(name, "1,2," + glo::string(name + 2, 1252).substr(0, 1));
    }
    VpiFile_t builder;
    // Fills the list that the lines below change by index. It is sorted without regard to case,
    // which puts Ramblecue.csv last, at 5.
    builder.InitializeSourceFiles(mFolder.Path());
    auto& files = builder.SourceFiles();
    files.at(0) = {L"S/a.csv", true, false, AlertKind_t::Distance, 30, 150};
    files.at(1).isIgnored = true;
    files.at(3).isAlertOn = false;
    // The distance of 5 m is not used for a speed alert. The result below has 720 m, which is 36
    // seconds at 20 m/s, and the speed as 2000, in hundredths of a metre per second.
    files.at(4) = {L"S/e.csv", true, false, AlertKind_t::Speed, 20, 5};

    auto const vpi = Build(builder);
    ASSERT_EQ(vpi.Outline(), "S: a c d e R");
    // A distance alert keeps its own 150 m and drops the speed of 30 that was set with it.
    EXPECT_EQ(vpi.groups[0].Point("a").alert, (Alert_t{150, 0, 1, gcProximityTone}));
    EXPECT_EQ(vpi.groups[0].Point("c").alert, (Alert_t{400, 0, 1, gcProximityTone}));
    EXPECT_EQ(vpi.groups[0].Point("d").alert, std::nullopt);
    EXPECT_EQ(vpi.groups[0].Point("e").alert, (Alert_t{720, 2000, 1, gcSpeedTone}));
    EXPECT_EQ(vpi.groups[0].Point("R").alert, (Alert_t{400, 0, 2, gcProximityTone}));
    EXPECT_EQ(builder.NumPointsTransferred(), 5U);
    EXPECT_EQ(builder.Units(), Units_t::Metric);
}

TEST_F(Builder, BitmapsAndSoundsAreFoundByNameInAnyCase) {
    for (wchar_t const* name : {L"Speed/a.csv", L"Speed/b*.csv", L"Speed/c.csv", L"Top.csv"})
        mFolder.Write(name, "1,2," + glo::string(name, 1252));
    // This bitmap lies beside the folder Speed and bears its name, so it serves the files in there
    // that have none of their own, such as a.csv.
    mFolder.Write(L"SPEED.BMP", Bmp_t{.pixels = "01 01 01 00"}.File());
    mFolder.Write(L"Speed/B*.bmp", Bmp_t{.pixels = "02 02 02 00"}.File());
    mFolder.Write(L"Speed/A.wav", Wav(2));
    mFolder.Write(L"Speed/a.mp3", "passed over");
    // The star in b*.csv is an ordinary character of the name. Were it taken as a pattern, bb.mp3
    // would fit and the group would hold a third sound.
    mFolder.Write(L"Speed/bb.mp3", "no wildcard match");
    mFolder.Write(L"Speed/c.MP3", "c");
    mFolder.Write(L"Top.wav", Wav());

    VpiFile_t builder;
    builder.InitializeSourceFiles(mFolder.Path());
    auto const vpi = Build(builder);
    auto const& group = vpi.groups.at(0);
    EXPECT_EQ(group.symbols.at(*group.Point("Speed/a.csv").symbol).pixels, Hex("01 01 01 00"));
    EXPECT_EQ(group.symbols.at(*group.Point("Speed/b*.csv").symbol).pixels, Hex("02 02 02 00"));
    EXPECT_EQ(group.Point("Speed/c.csv").symbol, 0);

    EXPECT_EQ(group.Point("Speed/c.csv").alert->sound, 0x2002);
    // Sound ids start at 0x2001 again in each group. For a.csv the WAV wins over the MP3 of the
    // same name, and it is sent even though the builder also lists it as incompatible.
    EXPECT_THAT(group.sounds, ElementsAre(Key(0x2001), Key(0x2002)));
    EXPECT_TRUE(!group.sounds.at(0x2001).isMp3 && group.sounds.at(0x2002).isMp3);
    EXPECT_THAT(vpi.groups.at(1).sounds, ElementsAre(Key(0x2001)));
    EXPECT_THAT(builder.IncompatibleWavFiles(), ElementsAre(mFolder / L"Speed/A.wav"));
}

// Side files are found from one listing of their folder; what they are is what they point to.
TEST_F(Builder, ASideFileIsARegularFileAndItsExactNameComesFirst) {
    for (wchar_t const* name : {L"exact.csv", L"folder.csv", L"linked.csv", L"broken.csv"})
        mFolder.Write(name, "1,2,p");
    std::wstring const upper = mFolder.Write(L"EXACT.BMP", Bmp_t{.pixels = "01 01 01 00"}.File());
    mFolder.Write(L"exact.bmp", Bmp_t{.pixels = "02 02 02 00"}.File());
    // Writing a file inside makes folder.bmp a directory, which has a fitting name but is no
    // picture.
    mFolder.Write(L"folder.bmp/inside.txt", "");
    // A link to a regular file counts as one: linked.csv gets the pixels of EXACT.BMP. The link
    // below leads nowhere and gives no symbol.
    std::filesystem::create_symlink(platform::ToNative(upper), platform::ToNative(mFolder / L"Linked.Bmp"));
    std::filesystem::create_symlink("missing", platform::ToNative(mFolder / L"BROKEN.bmp"));

    auto const vpi = Build();
    ASSERT_EQ(vpi.Outline(), "broken: p; exact: p; folder: p; linked: p");
    auto const pixelsOf = [&](std::size_t group) {
        auto const& found = vpi.groups.at(group);
        auto const symbol = found.points.at(0).symbol;
        return symbol ? found.symbols.at(*symbol).pixels : Hex("");
    };
    EXPECT_EQ(pixelsOf(0), Hex(""));
    EXPECT_EQ(pixelsOf(1), Hex("02 02 02 00"));
    EXPECT_EQ(pixelsOf(2), Hex(""));
    EXPECT_EQ(pixelsOf(3), Hex("01 01 01 00"));
}

// Files that show one picture under their own names share it, and each group gives it an id of its own. The same
// indexes with other colours are another picture.
TEST_F(Builder, APictureSharedByGroupsTakesEachGroupsId) {
    mFolder.Write(L"c.csv", "1,2,c");
    mFolder.Write(L"S/a.csv", "1,2,a");
    mFolder.Write(L"S/b.csv", "1,2,b");
    // The same picture as S/b.bmp. It has id 0 in group c but id 1 in group S, where a.bmp comes
    // first.
    mFolder.Write(L"c.bmp", Bmp_t{.bits = 8, .pixels = "00 00 00 00", .table = "01 02 03 00"}.File());
    mFolder.Write(L"S/a.bmp", Bmp_t{.bits = 8, .pixels = "00 00 00 00", .table = "04 05 06 00"}.File());
    mFolder.Write(L"S/b.bmp", Bmp_t{.bits = 8, .pixels = "00 00 00 00", .table = "01 02 03 00"}.File());

    auto const vpi = Build();
    ASSERT_EQ(vpi.Outline(), "c: c; S: a b");
    auto const firstColourOf = [&](std::size_t group, char const* point) {
        auto const& colours = vpi.groups.at(group).symbols.at(vpi.groups.at(group).Point(point).symbol.value()).colours;
        // The first colour is enough to tell the pictures apart, as their pixels are equal.
        return test::Bytes_t(colours.begin(), colours.begin() + 4);
    };
    EXPECT_EQ(vpi.groups[0].Point("c").symbol, 0);
    EXPECT_EQ(firstColourOf(0, "c"), Hex("03 02 01 00"));
    EXPECT_EQ(vpi.groups[1].Point("a").symbol, 0);
    EXPECT_EQ(firstColourOf(1, "a"), Hex("06 05 04 00"));
    EXPECT_EQ(vpi.groups[1].Point("b").symbol, 1);
    EXPECT_EQ(firstColourOf(1, "b"), Hex("03 02 01 00"));
}

TEST_F(Builder, AThirtyThirdCategoryEndsTheRun) {
    // Exactly 32 files still pass; the one added below is the first too many, and it stops the
    // whole run instead of being left out.
    for (int file = 0; file < 32; ++file) mFolder.Write(L"S/" + std::to_wstring(file) + L".csv", "1,2,p");
    EXPECT_EQ(Build().groups.at(0).categories.size(), 32U);

    mFolder.Write(L"S/last.csv", "1,2,p");
    EXPECT_THROW(Build(), glo::Terminate_t);
    EXPECT_THAT(mUser.messages,
                ElementsAre(L"Only 32 POI files are allowed in a subfolder. \nThe folder \"" + mFolder / L"S" +
                            L"\" exceeds that limit. \nPlease reorganize your POI files and run Quillmark again."));
}

TEST_F(Builder, ACancelEndsTheReading) {
    mFolder.Write(L"a.csv", "1,2,p");
    VpiFile_t builder;
    builder.InitializeSourceFiles(mFolder.Path());
    // Set before Create() starts, so even a folder with one tiny file must end in the exception
    // and not in a finished build.
    builder.CancelEvent().Set();
    EXPECT_THROW(builder.Create(), glo::Terminate_t);
}

TEST_F(Builder, CreateAndSendReportsAndSendsOnlyWhatIsWhole) {
    std::wstring message;
    mFolder.Write(L"a.csv", "");
    EXPECT_FALSE(VpiFile_t().CreateAndSend(mOut.Path(), mFolder.Path(), message));
    mFolder.Write(L"a.csv", "1,2,p");
    {
        // The shortage of space lasts only to the end of this block, so the last call can write to
        // the same folder.
        test::FullDisk_t const full(100);
        EXPECT_FALSE(VpiFile_t().CreateAndSend(mOut.Path(), mFolder.Path(), message));
    }
    EXPECT_THAT(mUser.messages, ElementsAre(L"There are no valid POI files in the selected folder.",
                                            testing::StartsWith(L"There was a problem writing the output file")));
    // Neither failure may leave anything in the output folder, not even the part that was written
    // before the space ran out.
    EXPECT_THAT(mOut.Files(), ElementsAre());

    EXPECT_TRUE(VpiFile_t().CreateAndSend(mOut.Path(), mFolder.Path(), message));
    EXPECT_EQ(message, L"Congratulations! You have succesfully saved 1 Points of Interest to " + mOut.Path() + L".");
    EXPECT_EQ(test::DecodeVpi(test::ReadBytes(mOut / L"POI.VPI")).Outline(), "a: p");
}

}  // namespace
}  // namespace poi
