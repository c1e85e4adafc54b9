#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>

#include <sched.h>

#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "Platform_Process.h"
#include "Platform_Unicode.h"
#include "Test_Expect.h"
#include "Test_Home.h"

namespace platform {
namespace {

using testing::ElementsAre;

TEST(Paths, BytesThatAreNotUtf8SurviveTheRoundTrip) {
    // Good UTF-8, a lone Latin-1 byte, a sequence cut short, the three-byte form of the surrogate
    // U+DCE9, and an overlong "/". The last two must not be decoded as characters: they would come
    // back as the single bytes E9 and 2F.
    for (std::string const bytes : {"caf\xC3\xA9", "caf\xE9", "\xF0\x9F\x98", "\xED\xB3\xA9", "\xC0\xAF"}) {
        EXPECT_EQ(ToNative(FromNative(bytes)), bytes);
    }
    // A byte that does not decode becomes the lone surrogate 0xDC00 plus the byte: C3 A9 decodes
    // to U+00E9, and the stray E9 gives 0xDCE9.
    EXPECT_EQ(FromNative("\xC3\xA9\xE9"), L"\u00E9\xDCE9");
    // wchar_t holds a whole code point here. 0x1F600 less 0x10000 is 0xF600; its upper ten bits,
    // 0x3D, give D83D and its lower ten, 0x200, give DE00.
    EXPECT_EQ(ToUtf16(L"\U0001F600"), u"\xD83D\xDE00");
    EXPECT_EQ(FromUtf16(u"\xD83D\xDE00"), L"\U0001F600");
}

TEST(Text, FoldsCaseInAsciiAndBeyond) {
    // The characters just outside A-Z and a-z, "@", "[", "`" and "{", catch a range that is off by
    // one.
    EXPECT_EQ(FoldCase(L"@AZ[`az{ 09.BMP"), L"@az[`az{ 09.bmp");
    // Simple folding, one code point for one: U+0130 and U+00DF fold only to several.
    EXPECT_EQ(FoldCase(L"\u00C4\u00DF\u0130\u03A3\U00010400"), L"\u00E4\u00DF\u0130\u03C3\U00010428");
}

TEST(Text, MapsCaseInAsciiAndBeyond) {
    struct {
        wchar_t const* text;
        wchar_t const* upper;
        wchar_t const* lower;
    } const cases[] = {
        {L"@AZ[`az{ 09.Bmp\x7F", L"@AZ[`AZ{ 09.BMP\x7F", L"@az[`az{ 09.bmp\x7F"},
        // Full mapping, which may take several code points for one.
        {L"Stra\u00DFe \u00C4", L"STRASSE \u00C4", L"stra\u00DFe \u00E4"},
        {L"I\u0130i", L"I\u0130I", L"ii\u0307i"},
    };
    for (auto const& [text, upper, lower] : cases) {
        EXPECT_EQ(ToUpper(text), upper) << text;
        EXPECT_EQ(ToLower(text), lower) << text;
    }
}

// A missing entry has no device of its own, so the folder that would hold it decides.
TEST(MountPoint, IsTheHighestFolderOnTheSameDevice) {
    EXPECT_EQ(MountPoint(L"/"), L"/");
    EXPECT_EQ(MountPoint(L"/proc/self/status"), L"/proc");  // A file system of its own.
    EXPECT_EQ(MountPoint(L"/proc/no such entry"), L"/proc");
}

TEST(Listing, IsSortedIgnoringCaseAndThenByCodePoint) {
    test::TempFolder_t const folder;
    for (wchar_t const* name : {L"b", L"a", L"C", L"B", L".hidden"}) folder.Write(name, "");
    // "B" and "b" are equal without case, so the code point decides: 0x42 comes before 0x62.
    // Hidden names are listed too.
    EXPECT_THAT(*ListFolder(folder.Path()), ElementsAre(L".hidden", L"a", L"B", L"b", L"C"));
    EXPECT_FALSE(ListFolder(folder / L"missing"));
    EXPECT_TRUE(CanList(folder.Path()));
    EXPECT_FALSE(CanList(folder / L"missing"));
    EXPECT_FALSE(CanList(folder / L"a"));
    // A listing that works gives 0, and one that fails gives the errno that tells a missing folder
    // from a file in its place.
    EXPECT_EQ(ListingError(folder.Path()), 0);
    EXPECT_EQ(ListingError(folder / L"missing"), ENOENT);
    EXPECT_EQ(ListingError(folder / L"a"), ENOTDIR);
}

TEST(Listing, TellsEachKindAsInspectDoesAndFindsNamesAsFindNameDoes) {
    test::TempFolder_t const folder;
    folder.Write(L"b/file", "");
    folder.Write(L"A", "");
    folder.Write(L"a", "");
    // Relative targets are resolved from the link's own folder, so "C" leads to the folder, "d"
    // nowhere and "e" to a file. The listing must tell the kind of the target, not of the link.
    std::filesystem::create_symlink("b", ToNative(folder / L"C"));
    std::filesystem::create_symlink("missing", ToNative(folder / L"d"));
    std::filesystem::create_symlink("A", ToNative(folder / L"e"));
    auto entries = ListFolderEntries(folder.Path());
    ASSERT_TRUE(entries);
    std::vector<std::tuple<std::wstring, EntryKind_t, int>> kinds;
    for (FolderEntry_t const& entry : *entries) kinds.emplace_back(entry.name, entry.kind, entry.error);
    using enum EntryKind_t;
    EXPECT_THAT(kinds,
                ElementsAre(std::tuple(L"A", File, 0), std::tuple(L"a", File, 0), std::tuple(L"b", Folder, 0),
                            std::tuple(L"C", Folder, 0), std::tuple(L"d", Missing, ENOENT), std::tuple(L"e", File, 0)));
    EXPECT_FALSE(ListFolderEntries(folder / L"missing"));

    auto const names = FolderNames_t::List(folder.Path());
    ASSERT_TRUE(names);
    EXPECT_FALSE(FolderNames_t::List(folder / L"missing"));
    // An exact name wins over one that differs in case: "a" and "A" are both there and each finds
    // itself, while "c" has only "C" to find.
    struct {
        wchar_t const* name;
        std::optional<std::wstring> found;
    } const cases[] = {{L"a", L"a"}, {L"A", L"A"}, {L"c", L"C"}, {L"B", L"b"}, {L"E", L"e"}, {L"f", std::nullopt}};
    for (auto const& [name, found] : cases) {
        // Find gives a null pointer where FindName gives an empty optional, so both are brought to
        // one form before they are compared.
        FolderEntry_t const* const entry = names->Find(name);
        EXPECT_EQ(entry ? std::optional(entry->name) : std::nullopt, found) << name;
        EXPECT_EQ(FindName(folder.Path(), name).name, found) << name;
    }
    // What is no folder has no entries, which is no failure to list one.
    for (std::wstring const& place : {folder / L"missing", folder / L"a"}) {
        FoundName_t const found = FindName(place, L"x");
        EXPECT_EQ(found.name, std::nullopt) << ToNative(place);
        EXPECT_EQ(found.error, 0) << ToNative(place);
    }
}

// Only "no such entry" and "not a folder" mean missing; a look that fails otherwise may be of an entry that is there.
TEST(Inspect, ALookThatFailsIsNoMissingEntry) {
    test::TempFolder_t const folder;
    folder.Write(L"file", "");
    // This link names itself, so following it ends in ELOOP.
    std::filesystem::create_symlink("loop", ToNative(folder / L"loop"));
    // The name of 300 characters is above the 255 bytes that Linux file systems commonly allow, so
    // the look fails before it can tell whether the entry exists.
    struct {
        std::wstring path;
        EntryKind_t kind;
        int error;
    } const cases[] = {
        {folder / L"missing", EntryKind_t::Missing, ENOENT},
        {folder / L"file/below", EntryKind_t::Missing, ENOTDIR},
        {folder / L"loop", EntryKind_t::Unknown, ELOOP},
        {folder / std::wstring(300, L'n'), EntryKind_t::Unknown, ENAMETOOLONG},
    };
    for (auto const& [path, kind, error] : cases) {
        EntryInfo_t const info = Inspect(path);
        EXPECT_EQ(info.kind, kind) << ToNative(path);
        EXPECT_EQ(info.error, error) << ToNative(path);
    }
    // Looking at the link itself follows nothing, so the loop that defeats Inspect does no harm
    // here.
    EXPECT_EQ(InspectLink(folder / L"loop").kind, EntryKind_t::Link);
    // An unknown kind leaves open that a file is there; a missing entry rules it out.
    EXPECT_TRUE(MayBeFile(folder / L"loop"));
    EXPECT_FALSE(MayBeFile(folder / L"missing"));
    EXPECT_EQ(SystemReason(ELOOP), L"Too many levels of symbolic links");
}

// Each look-up comes straight before a write that changes its answer, so an answer kept from the
// look-up before, even "not found", would show.
TEST(FindName, PrefersTheExactNameAndSeesNewEntriesAtOnce) {
    test::TempFolder_t const folder;
    EXPECT_FALSE(FindName(folder.Path(), L"\u00E4.bmp").name);
    folder.Write(L"\u00C4.BMP", "");
    EXPECT_EQ(FindName(folder.Path(), L"\u00E4.bmp").name, L"\u00C4.BMP");
    folder.Write(L"\u00E4.bmp", "");
    EXPECT_EQ(FindName(folder.Path(), L"\u00E4.bmp").name, L"\u00E4.bmp");
}

// A folder that has not changed for a while answers from its listing, and a change is seen at once.
TEST(FindName, AQuietFolderAnswersFromItsListing) {
    test::TempFolder_t const folder;
    folder.Write(L"A.BMP", "");
    folder.Write(L"a.bmp", "");
    // Dates the folder an hour back, so that it looks quiet. It must run after the writes, since
    // adding or removing an entry renews the folder's time.
    auto const settle = [&] {
        std::filesystem::last_write_time(ToNative(folder.Path()),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    settle();
    EXPECT_FALSE(FindName(folder.Path(), L"b.bmp").name);  // Lists the folder.
    EXPECT_EQ(FindName(folder.Path(), L"a.bmp").name, L"a.bmp");
    EXPECT_EQ(FindName(folder.Path(), L"A.BMP").name, L"A.BMP");
    // Neither name matches exactly and both match without case; "A.BMP" is taken, which sorts
    // first.
    EXPECT_EQ(FindName(folder.Path(), L"A.bmp").name, L"A.BMP");

    folder.Write(L"B.bmp", "");
    EXPECT_EQ(FindName(folder.Path(), L"b.bmp").name, L"B.bmp");
    std::filesystem::remove(ToNative(folder / L"a.bmp"));
    // The folder looks quiet once more, but with a later time than the first settling gave it. The
    // removed name must not be answered from the older listing.
    settle();
    EXPECT_EQ(FindName(folder.Path(), L"a.bmp").name, L"A.BMP");
}

TEST(File, KnowsTheSizeOfARegularFileAsItWasOpened) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"file", "12345");
    File_t file;
    ASSERT_TRUE(file.Open(path, {.read = true, .write = true}));
    // Three bytes written at offset 5 make the file 8 bytes long, while the size taken at opening
    // stays 5.
    EXPECT_TRUE(file.Write(5, std::as_bytes(std::span("678", 3))));
    EXPECT_EQ(file.SizeWhenOpened(), 5U);
    EXPECT_EQ(file.Size(), 8U);
    // Opening again replaces the file held so far. A device is no regular file, so it has no size
    // to tell.
    ASSERT_TRUE(file.Open(L"/dev/null", {.read = true}));
    EXPECT_EQ(file.SizeWhenOpened(), std::nullopt);
    file.Close();
    EXPECT_EQ(file.SizeWhenOpened(), std::nullopt);
}

TEST(Replacement, LeavesNoTraceUntilItIsCommitted) {
    test::TempFolder_t const folder;
    std::wstring const path = folder.Write(L"file", "old");
    // The temporary object ends with this statement, uncommitted, and must take its draft with it.
    EXPECT_TRUE(Replacement_t(path).Append(std::as_bytes(std::span("new", 3))));
    EXPECT_EQ(test::ReadText(path), "old");
    EXPECT_THAT(folder.Files(), ElementsAre(L"file"));
    EXPECT_FALSE(Replacement_t(folder / L"missing/file").Commit());
}

TEST(Remove, UnlinksFilesAndLinksAndEmptiesFolders) {
    test::TempFolder_t const folder;
    std::wstring const kept = folder.Write(L"kept/file", "x");
    folder.Write(L"tree/a/b", "");
    // The link leads out of the tree. Removal has to unlink it and not empty the folder behind it,
    // or kept/file would be gone.
    std::filesystem::create_directory_symlink(folder / L"kept", folder / L"tree/a/link");
    EXPECT_TRUE(Remove(folder / L"tree"));
    EXPECT_THAT(folder.Files(), ElementsAre(L"kept/file"));
    EXPECT_FALSE(Remove(folder / L"tree"));
    EXPECT_TRUE(Remove(kept));
    EXPECT_FALSE(Exists(kept));
}

TEST(Replacement, KeepsTheModeAndLeavesOnlyTheDraftsOfRunningProcesses) {
    test::TempFolder_t const folder;
    namespace fs = std::filesystem;
    std::wstring const path = folder.Write(L"file", "old");
    // Mode 0640 is not what a new file gets under the usual umask of 022, which gives 0644, so the
    // replacement must carry it over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Replacement_t replacement(path);
    EXPECT_TRUE(replacement.Append(std::as_bytes(std::span("new", 3))) && replacement.Commit());
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // No process has the id 999999999, and this one runs.
    std::wstring const running = L".draft-" + std::to_wstring(ProcessId()) + L"-0";
    // Only the first name has a number in both places and a process that is not running; the other
    // two are not drafts by their form and stay.
    for (wchar_t const* name : {L".draft-999999999-0", L".draft-999999999-x", L".draft-x-0"}) folder.Write(name, "");
    folder.Write(running, "");
    RemoveAbandonedDrafts(folder.Path());
    // Unordered, because the place of the running process's draft among the names depends on its
    // id.
    EXPECT_THAT(folder.Files(), testing::UnorderedElementsAre(L".draft-999999999-x", running, L".draft-x-0", L"file"));
}

// The relative config folder gives way to the default below HOME, the final slash of "/s/" is
// dropped, and of "/a::b:/c" the empty and the relative part are skipped.
TEST(Folders, FollowXdgAndIgnoreRelativePaths) {
    test::ScopedEnv_t const home("HOME", "/h");
    test::ScopedEnv_t const config("XDG_CONFIG_HOME", "relative");
    test::ScopedEnv_t const state("XDG_STATE_HOME", "/s/");
    test::ScopedEnv_t const shared("XDG_DATA_DIRS", "/a::b:/c");
    EXPECT_EQ(ConfigHome(), L"/h/.config");
    EXPECT_EQ(StateHome(), L"/s");
    EXPECT_THAT(SharedDataFolders(), ElementsAre(L"/a", L"/c"));
}

TEST(PrivateFolder, IsNeitherALinkNorOpenToOthers) {
    test::TempFolder_t const folder;
    EXPECT_TRUE(MakePrivateFolder(folder / L"own"));
    std::filesystem::create_directory_symlink(folder / L"own", folder / L"link");
    EXPECT_FALSE(MakePrivateFolder(folder / L"link"));
    // The folder exists already and is now open to everybody, so it is refused although this
    // process made it.
    std::filesystem::permissions(folder / L"own", std::filesystem::perms::all);
    EXPECT_FALSE(MakePrivateFolder(folder / L"own"));
}

TEST(Process, CountsTheProcessorsThatItMayRunOn) {
    std::size_t const all = Processors();
    EXPECT_GE(all, 1u);
    std::size_t one = 0;
    // Affinity belongs to a thread, and new threads inherit it. Narrowing it in a thread of its
    // own keeps the test's main thread, and what that starts later, unbound.
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        // The processor it runs on now is surely one it may use; processor 0 might not be.
        CPU_SET(sched_getcpu(), &set);
        // A failed assertion leaves only the lambda, so `one` stays 0 and the check after the join
        // fails too.
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        one = Processors();
    }).join();
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(Processors(), all);  // That thread's bounds were its own.
}

}  // namespace
}  // namespace platform
