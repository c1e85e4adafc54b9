/*
 * Checks file lookup, paths, temporary files, copies, folders and free space against a real file
 * system. Each test builds its entries in a folder of its own, calls the function, and then looks
 * at what is left there as well as at the result. Full disks, links and overlong paths bring about
 * the failures, since an error has to keep its cause and leave old files whole.
 */
#include <cerrno>
#include <filesystem>
#include <functional>
#include <initializer_list>

#include <unistd.h>

#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "WIN_Exception.h"
#include "WIN_FileUtil.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"
#include "WIN_TempFile.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using testing::ElementsAre;

class Files : public testing::Test {
protected:
    // The test framework makes a new fixture for each test, so no test sees the entries of
    // another.
    test::TempFolder_t mFolder;
};

TEST_F(Files, PatternsMatchInAnyCase) {
    for (wchar_t const* name : {L"a.gpx", L"B.Gpx", L"c.gpx.txt", L"x.csv", L"xy.csv", L"Sub/in"})
        mFolder.Write(name, "12");
    // A pattern must cover the whole name, so "a.gp" finds nothing. Names come back as they are
    // spelled on disk, and "a" stands before "B", which plain character codes would reverse.
    std::pair<wchar_t const*, std::wstring> const cases[] = {{L"*.GPX", L"a.gpx B.Gpx "},
                                                             {L"?.csv", L"x.csv "},
                                                             {L"*x*.*t", L"c.gpx.txt "},
                                                             {L"b.gpx", L"B.Gpx "},
                                                             {L"sub/", L"Sub "},
                                                             {L"missing/*", L""},
                                                             {L"a.gp", L""}};
    for (auto const& [pattern, expected] : cases) {
        std::wstring names;
        for (FoundFile_t entry(mFolder / pattern); entry.IsValid(); ++entry) names += entry.Name() + L' ';
        EXPECT_EQ(names, expected) << pattern;
    }
    EXPECT_TRUE(FoundFile_t(L"/").IsDirectory());
    EXPECT_EQ(FileSize(mFolder / L"A.GPX"), 2U);
    EXPECT_THROW(FileSize(mFolder / L"missing"), glo::Exception_t);
    EXPECT_TRUE(FindPath(mFolder.Path(), L"SUB/IN").Equal(mFolder / L"Sub/in"));
    // Unlike FoundFile_t, this takes no wildcards, though a.gpx would match.
    EXPECT_FALSE(FindPath(mFolder.Path(), L"*.gpx").IsKnown());
}

// A link that leads to itself cannot be looked at, which is no missing file and no empty one.
TEST_F(Files, AnEntryThatCannotBeLookedAtHasNoSizeOrDate) {
    mFolder.Write(L"a.gpx", "12");
    // A relative target counts from the link's own folder, so the link names itself.
    fs::create_symlink("loop", platform::ToNative(mFolder / L"loop"));
    FoundFile_t const entry(mFolder / L"*");
    ASSERT_TRUE(entry.IsValid());
    ASSERT_EQ(entry.Name(), L"a.gpx");
    std::wstring const loop = mFolder / L"loop";
    for (auto const& look : std::initializer_list<std::function<void()>>{
             [&] { FoundFile_t(loop).Size(); },
             [&] { FoundFile_t(loop).ModificationDate(); },
             [&] { FileSize(loop); },
             [&] { CreateDirectory(loop); },  // Which the making of a folder tells, not that something is there.
             [&] { GetFreeDiskSpacePath(loop); },
         }) {
        FileError_t const error = test::Raised<FileError_t>(look);
        EXPECT_EQ(error.Path(), loop);
        EXPECT_EQ(error.SystemError(), ELOOP);
    }

    // One that is gone since it was listed has neither.
    FoundFile_t const gone(mFolder / L"a.gpx");
    fs::remove(platform::ToNative(mFolder / L"a.gpx"));
    // The file had two bytes when it was found, so 0 shows that the size is looked up at the call.
    EXPECT_EQ(gone.Size(), 0U);
    EXPECT_EQ(gone.ModificationDate().Seconds(), 0);
}

TEST(Path, SplitsAtTheLastSlashAndDot) {
    // The folder keeps its slash and the extension its dot. A dot within a folder's name does not
    // count, and a name that starts with its only dot is all extension.
    std::pair<wchar_t const*, wchar_t const*> const cases[] = {
        {L"/a/b.c.vpi", L"/a/|b.c|.vpi"}, {L"readme", L"|readme|"}, {L"/a.b/", L"/a.b/||"}, {L".hidden", L"||.hidden"}};
    for (auto const& [text, parts] : cases) {
        WPath_t const path(text);
        EXPECT_EQ(path.Folder() + L'|' + path.BaseName() + L'|' + path.Extension(), parts);
    }
    EXPECT_EQ(RemoveInvalidFilenameCharacters(L"a:b*c", L'_'), L"a_b_c");
    // Without a replacement the characters are dropped.
    EXPECT_EQ(RemoveInvalidFilenameCharacters(L"<>?*:\"a/\\|", {}), L"a");
}

TEST_F(Files, TemporaryFilesArePrivateAndFollowNoLink) {
    std::wstring const first = TempPath() + L"tmp" + std::to_wstring(getpid());
    // The link's target does not exist, yet exclusive creation fails with EEXIST on the link
    // itself. The constructor therefore goes on to the name with "0" added, and nothing is made at
    // the target.
    fs::create_symlink(mFolder / L"victim", first);
    {
        SmartTempFile_t const file(L"tmp");
        EXPECT_EQ(file.Path(), first + L"0");
        EXPECT_EQ(fs::status(file.Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_FALSE(fs::exists(first + L"0") || fs::exists(mFolder / L"victim"));
    EXPECT_EQ(AppTempPath(), TempPath() + L"Quillmark/");

    test::ScopedEnv_t const shared("TMPDIR", mFolder.Path());
    // The private folder's own name is taken by a link to a folder, which must be refused even
    // though it leads to a folder of the same user.
    fs::create_directory_symlink(mFolder.Path(), mFolder / L"taldex-" + std::to_wstring(geteuid()));
    EXPECT_THROW(SmartTempFile_t(nullptr), FileError_t);
}

// Only a name that is taken calls for the next: a name that cannot be made or looked at ends the search.
TEST_F(Files, ATemporaryFileThatCannotBeMadeIsAnError) {
    constexpr std::size_t cLongestPath = 4095;
    std::wstring deep = mFolder.Path();
    std::wstring const folder = L"/taldex-" + std::to_wstring(geteuid());
    // Fills the path until deep and folder together have 4094 characters. The closing slash makes
    // 4095, so the folder can still be used but no name fits in it. Each step stays at 200
    // characters, as single names have a limit too.
    while (deep.size() + folder.size() < cLongestPath - 1) {
        deep += L'/' + std::wstring(std::min<std::size_t>(200, cLongestPath - 2 - deep.size() - folder.size()), L'd');
    }
    fs::create_directories(platform::ToNative(deep));
    test::ScopedEnv_t const variable("TMPDIR", deep);
    ASSERT_EQ(TempPath(), deep + folder + L'/');  // Its files' paths are too long.
    // Adding "0" would only make the name longer, so the constructor must stop at the first error
    // that is not EEXIST.
    EXPECT_EQ(test::Raised<TemporaryFolderError_t>([] { SmartTempFile_t(L"tmp"); }).SystemError(), ENAMETOOLONG);
}

TEST_F(Files, ATemporaryFileOfAProcessThatEndedIsRemoved) {
    // Nine digits are the most that the cleanup accepts as a process id.
    std::wstring const abandoned = TempPath() + L"doc999999999";  // No process has that id.
    test::WriteFile(abandoned, "");
    test::WriteFile(TempPath() + L"doc999999999.keep", "");
    // The constructor cleans up before it makes its own file. The name that ends in ".keep" has
    // more than digits after the prefix and is left alone.
    SmartTempFile_t const first(L"doc");
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(TempPath() + L"doc999999999.keep"));

    // One whose name looks abandoned stays while a process holds its lock, as the second file of a process 99999999.
    std::wstring const locked = TempPath() + L"doc999999990";
    test::WriteFile(locked, "");
    platform::File_t holder;
    ASSERT_TRUE(holder.Open(locked, {.read = true}) && holder.Lock());
    // This cleanup also meets the file of first, which has the same prefix and must survive.
    SmartTempFile_t const second(L"doc");
    EXPECT_TRUE(fs::exists(locked) && fs::exists(first.Path()));
}

TEST_F(Files, AFailedCopyKeepsTheOldFile) {
    test::Bytes_t const content = test::RandomBytes(600'000, 1);
    std::wstring const source = mFolder.Write(L"source", content);
    std::wstring const destination = mFolder.Write(L"destination", "old");
    EXPECT_FALSE(CopyFile(source, destination, false));
    EXPECT_FALSE(CopyFile(mFolder / L"missing", destination, true));
    {
        // The space ends within the 600000 bytes, so the copy fails after it has begun.
        test::FullDisk_t const full(500'000);
        EXPECT_FALSE(CopyFile(source, destination, true));
    }
    EXPECT_EQ(test::ReadText(destination), "old");
    // No partial copy may stay beside the two files.
    EXPECT_THAT(mFolder.Files(), ElementsAre(L"destination", L"source"));

    EXPECT_TRUE(CopyFile(source, destination, true));
    EXPECT_EQ(test::ReadBytes(destination), content);
}

TEST_F(Files, ABundleIsCopiedWholeOrWithAnError) {
    mFolder.Write(L"bundle/deep/file", std::string(100'000, 'x'));
    mFolder.Write(L"volume/copy/stale", "");
    auto const copy = [&] { CopyBundle(mFolder / L"bundle", mFolder / L"volume/copy"); };
    {
        // One byte less than the bundle needs, so the check made in advance refuses it.
        test::FreeSpace_t const little(99'999);
        EXPECT_STREQ(test::Raised<glo::Exception_t>(copy).what(),
                     "There is not enough free space on the volume to continue with the update.");
    }
    copy();
    // The copy replaces the old folder, so the stale file is gone and not mixed with the new ones.
    EXPECT_THAT(mFolder.Files(), ElementsAre(L"bundle/deep/file", L"volume/copy/deep/file"));

    // Here the space runs out during the copy, and the error is one of a file.
    test::FullDisk_t const full(50'000);
    EXPECT_THROW(copy(), FileError_t);
}

TEST_F(Files, RemovalByExtensionMindsCaseAndSparesFolders) {
    for (wchar_t const* name : {L"a.vpi", L"b.VPI", L"c.vpi/d.vpi"}) mFolder.Write(name, "");
    // The extension is compared with its case. A folder with a matching name stays, and so does
    // what it holds.
    EXPECT_TRUE(RemoveFiles(mFolder.Path(), L".vpi"));
    EXPECT_THAT(mFolder.Files(), ElementsAre(L"b.VPI", L"c.vpi/d.vpi"));
    EXPECT_FAILED_ASSERTION(RemoveFiles(mFolder.Path(), L".."));
}

TEST_F(Files, FoldersAreCreatedAlongThePath) {
    EXPECT_TRUE(CreateDirectoryEx(mFolder / L"y/z/"));
    // False means that the folder was there already, which is no error.
    EXPECT_FALSE(CreateDirectoryEx(mFolder / L"y/z/"));
    // The last part is taken as a file's name and not created. "Y" is made although "y" exists.
    EnsureValidPath(mFolder.Path(), L"/Y/file");
    EXPECT_TRUE(fs::is_directory(mFolder / L"Y") && !fs::exists(mFolder / L"Y/file"));
    EXPECT_THROW(EnsureValidPath(mFolder / L"missing", L"/file"), FileError_t);

    std::wstring const file = mFolder.Write(L"file", "");
    FileError_t const error = test::Raised<FileError_t>([&] { CreateDirectory(file); });
    EXPECT_EQ(error.Message(), L"Path: " + file + L"\nFile exists");  // With the system's reason.
    EXPECT_EQ(error.SystemError(), EEXIST);
    EXPECT_FALSE(EnsurePathIsValid(file + L"/below"));
}

TEST_F(Files, SpaceCountsTheFileThatIsReplaced) {
    std::wstring const path = mFolder.Write(L"file", std::string(100, 'x'));
    test::FreeSpace_t const little(50);
    // The 100 bytes of the old file count as free: 50 + 100 = 150.
    EXPECT_TRUE(SufficientSpaceOnVolume(150, path));
    EXPECT_FALSE(SufficientSpaceOnVolume(151, path));
    EXPECT_FALSE(SufficientSpaceOnVolume(1, mFolder / L"missing/file"));
    // The file need not exist, but its folder must.
    EXPECT_EQ(GetFreeDiskSpacePath(mFolder / L"new"), 50U);
    EXPECT_THROW(GetFreeDiskSpacePath(mFolder / L"missing/file"), FileNotFound_t);
}

TEST(FileSizeString, ChangesItsUnitAndPrecision) {
    // The unit follows the rounded number: 1023488 bytes are 999.5 KB, which would round to 1000,
    // so they are shown in MB. From 9999.5 KB on, one decimal is left. MB is the largest unit.
    std::pair<std::uint64_t, wchar_t const*> const cases[] = {
        {511, L"0 KB"},           {512, L"1 KB"},          {1'023'487, L"999 KB"},       {1'023'488, L"0.98 MB"},
        {10'239'487, L"9.77 MB"}, {10'239'488, L"9.8 MB"}, {1'073'741'824, L"1024.0 MB"}};
    for (auto const& [bytes, text] : cases) EXPECT_EQ(FileSizeString(bytes), text);
}

TEST_F(Files, ABitmapIsSplitAtItsOffsetIfThatIsSound) {
    test::Bytes_t header;
    test::Bytes_t pixels;
    // The size 0x13 is 19 and the offset 0x10 is 16. After the 14 bytes of the file header, 2
    // bytes belong to the header and 3 to the pixels; what lies beyond the size is ignored.
    OpenBitmap(mFolder.Write(L"a", Hex("'BM' 13 00*7 10 00*3 'hh' 'ppp' 'tail'")), header, pixels);
    EXPECT_EQ(header, Hex("'hh'"));
    EXPECT_EQ(pixels, Hex("'ppp'"));

    // In turn: too short, wrong letters, an offset of 13 within the file header, a size of 15 for
    // 14 bytes, and numbers far beyond the end.
    for (char const* bad :
         {"'BM'", "'MB' 0e 00*7 0e 00*3", "'BM' 0e 00*7 0d 00*3", "'BM' 0f 00*7 0e 00*3", "'BM' ff*4 00*4 ff*4"}) {
        EXPECT_THROW(OpenBitmap(mFolder.Write(L"a", Hex(bad)), header, pixels), glo::FileError_t) << bad;
    }
}

}  // namespace
}  // namespace win
