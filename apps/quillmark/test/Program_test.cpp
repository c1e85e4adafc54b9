/*
 * Runs the quillmark program as a process of its own and judges it from outside, by its exit code,
 * its standard output and error, and the files or receiver regions it leaves. Quillmark() serves
 * runs whose input is fixed beforehand, while tests that type, wait for a prompt or send a signal
 * hold a Process_t and must end it with Finish(). The Program fixture gives each test folders for
 * points, output and temporary files, with an old POI.VPI in place, so that a refused load can be
 * shown to have touched nothing. ProgramOnUsb replaces the output folder by receivers that the
 * test plugs in.
 */
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform_Encoding.h"
#include "Process.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "Test_UsbRig.h"
#include "Test_Vpi.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using Alert_t = test::Vpi_t::Alert_t;
using Arguments_t = std::vector<std::wstring>;

std::wstring const cExample = platform::FromNative(EXAMPLE);

test::Vpi_t Decode(std::wstring const& path) {
    return test::DecodeVpi(test::ReadBytes(path));
}

// Exit code 1 is a refusal the program reports itself; a wrong command line gives 2, and death by
// a signal gives a negative number, so neither passes here. Standard output must stay empty, and
// the message need only be a part of standard error.
void ExpectFailure(Outcome_t const& outcome, std::string const& message) {
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, HasSubstr(message));
}

// Members are initialized in the order of their declaration, which the last two rely on: TMPDIR
// needs the path of mTemporary, and mFile is written into mOut.
class Program : public testing::Test {
protected:
    // Opening a pipe that has no writer blocks the reader, so a program that opened this one would
    // hang instead of failing. mkfifo makes no parent folders, so a sub-folder in the name must
    // exist already. A failed ASSERT leaves only this function, not the test that called it.
    void MakePipe(std::wstring const& name) const {
        ASSERT_EQ(mkfifo(platform::ToNative(mPoints / name).c_str(), 0600), 0);
    }

    // Puts the fixed arguments in front of the options, so Load({L"--yes"}) gives: load, the
    // points folder, --to, the output folder, --yes.
    Arguments_t Load(Arguments_t options = {}) const {
        options.insert(options.begin(), {L"load", mPoints.Path(), L"--to", mOut.Path()});
        return options;
    }

    // Holds only while mFile still has the text the fixture gave it, so a test that loads
    // successfully must write "old" again first. The exact file lists also catch a partial file
    // left beside the old one or in the temporary folder.
    void ExpectNothingChanged() const {
        EXPECT_EQ(test::ReadText(mFile), "old");
        EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI"));
        EXPECT_THAT(mTemporary.Files(), ElementsAre());
    }

    // Starts a load with a long copy, and sends the signal as soon as that copy has begun.
    // The temporary file lies on another file system, so that it is copied, and can be stopped midway.
    Outcome_t SignalDuringCopy(int signal) const {
        // Both objects must outlive the process, which takes its temporary folder from TMPDIR.
        // This inner setting hides the fixture's own for the length of the call.
        test::TempFolder_t const elsewhere(test::OtherFileSystem());
        test::ScopedEnv_t const variable("TMPDIR", elsewhere.Path());
        mPoints.Write(L"a.csv", "1,2,p");
        // The sound shares its stem with a.csv, so it goes into the output. Growing the empty file
        // to 30 million zero bytes makes the copy long without having to write that much here.
        fs::resize_file(mPoints.Write(L"a.mp3", ""), 30'000'000);
        // The watch has to stand before the program starts, or the first write could pass unseen
        // and the poll would wait in vain. IN_CLOEXEC keeps the descriptor out of the started
        // program.
        pollfd watch{.fd = inotify_init1(IN_CLOEXEC), .events = POLLIN};
        // Watching the folder covers a file that does not exist yet. IN_MODIFY reports writes but
        // not creation, so the event means that bytes are already arriving.
        inotify_add_watch(watch.fd, platform::ToNative(mOut.Path()).c_str(), IN_MODIFY);
        Process_t process(Load());
        // Gives 1 when an event is ready and 0 after a minute without one. It is an EXPECT, not an
        // ASSERT, so that a timeout still reaches Finish(), which must be called.
        EXPECT_EQ(poll(&watch, 1, 60'000), 1);
        process.Signal(signal);
        close(watch.fd);
        return process.Finish();
    }

    test::TempFolder_t mPoints;
    test::TempFolder_t mOut;
    test::TempFolder_t mTemporary;
    test::ScopedEnv_t const mTemporaryVariable{"TMPDIR", mTemporary.Path()};
    std::wstring const mFile = mOut.Write(L"POI.VPI", "old");
};

TEST_F(Program, SavesTheExampleIntoANewFolder) {
    // The target folder does not exist yet, and its name has a letter outside ASCII, so this also
    // covers the conversion of paths from arguments to the file system and to the messages.
    Outcome_t const outcome = Quillmark({L"load", cExample, L"--to", mOut / L"n\u00E9w", L"--units", L"statute"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Congratulations! You have succesfully saved 9 Points of Interest to " +
                               platform::ToNative(mOut / L"n\u00E9w.\n"));
    EXPECT_EQ(outcome.err, "Reading speeds in mph (--units statute).\n");

    auto const vpi = Decode(mOut / L"n\u00E9w/POI.VPI");
    ASSERT_EQ(vpi.groups.size(), 3U);
    // The name is expected in single bytes as in code page 1252, E2 for the a with circumflex and
    // C9 for the E with acute, where UTF-8 would take two bytes each.
    EXPECT_EQ(vpi.groups[0].Point("P\xE2tisserie \xC9lodie").category, 0);
    EXPECT_EQ(vpi.groups[1].Point("Harbour Museum").address.at("city"), "Porthwenna");
    // 30 mph is 13.41 m/s, hence 1341 centimetres per second. The 483 is the 1584 ft of the manual
    // mode's prompt in metres, the way covered in 36 seconds at that speed.
    EXPECT_EQ(vpi.groups[2].Point("Quay Street").alert, (Alert_t{483, 1341, 1, 0x1005}));
    EXPECT_EQ(vpi.groups[2].symbols.at(0).rows, 22);
    EXPECT_THAT(mTemporary.Files(), ElementsAre());
}

TEST_F(Program, RemembersTheUnits) {
    // The 36 in the file name is the alert speed, and its unit comes from the settings. 36 kt is
    // exactly 1852 cm/s, while 36 km/h would be 1000, so the last check tells which unit was used.
    mPoints.Write(L"36.csv", "1,2,p");
    EXPECT_THAT(Quillmark(Load()).err, HasSubstr("km/h"));
    // The only run that names the units. The next one passes none and must still report knots, so
    // the choice has to outlast the process.
    Quillmark(Load({L"--units", L"nautical-feet"}));
    EXPECT_THAT(Quillmark(Load()).err, HasSubstr("kt (--units nautical-feet)"));
    EXPECT_EQ(Decode(mFile).groups.at(0).Point("p").alert->centimetresPerSecond, 1852);
}

TEST_F(Program, NamesEachClipThatMayNotPlayOnce) {
    mPoints.Write(L"a.csv", "1,2,p");
    // The stem "a" now belongs to two point files, so a.wav is the clip of both. The expected
    // ending has room for the clip's path once.
    mPoints.Write(L"a.gpx", "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'/>");
    // The program is expected to print the path with links resolved, which matters where the
    // temporary folder is itself reached through a link.
    std::wstring const clip = fs::canonical(mPoints.Write(L"a.wav", "too short")).wstring();
    EXPECT_THAT(Quillmark(Load()).out,
                testing::EndsWith(".\nThese WAV files may not play, as they are not 16-bit mono PCM:\n  " +
                                  platform::ToNative(clip) + "\n"));
}

TEST_F(Program, LoadsAndEmptiesBothKindsOfVolume) {
    // The file only makes the CARD folder exist. With no device description in it, the volume is
    // called by its folder's name, and the points go to the default place, Taldex/POI/POI.VPI.
    mOut.Write(L"CARD/other", "");
    // With a description the volume is called by its DisplayName, "Ridge 40" here, and the points
    // go to the Location of type CustomPOI, which names no path and so means Taldex/poi.vpi.
    mOut.Write(
        L"GPS/Taldex/TaldexDevice.XML",
        "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'><DisplayName>Ridge 40</DisplayName>"
        "<Location dataType='CustomPOI' format='VPI0.0' direction='ToUnit'/></Device>");
    struct {
        wchar_t const *volume, *file;
        // One volume is given with a trailing slash and one without; the slash must not end up in
        // the name or leave it empty.
        std::string name;
    } const cases[] = {{L"CARD/", L"CARD/Taldex/POI/POI.VPI", "CARD"}, {L"GPS", L"GPS/Taldex/poi.vpi", "Ridge 40"}};
    for (auto const& [volume, file, name] : cases) {
        EXPECT_THAT(Quillmark({L"load", cExample, L"--volume", mOut / volume}).out,
                    HasSubstr("installed 9 Points of Interest on your " + name + ".\n"));
        EXPECT_EQ(Decode(mOut / file).groups.size(), 3U);
        Outcome_t const removal = Quillmark({L"remove", L"--volume", mOut / volume});
        EXPECT_EQ(removal.exitCode, 0);
        EXPECT_EQ(removal.out, "All custom Points of Interest were removed from your " + name + ".\n");
        EXPECT_EQ(test::ReadText(mOut / file), "");
    }
}

TEST_F(Program, AWrongCommandLineExitsWith2) {
    // Some cases lack a part (the points, a target), some have one too many (two targets, a
    // receiver without --usb), and some have a value that is not accepted (an empty folder,
    // unknown units, --usb=false).
    Arguments_t const cases[] = {
        {},
        {L"load", L"--usb"},
        {L"load", cExample},
        {L"load", cExample, L"--to", L""},
        Load({L"--usb"}),
        Load({L"--units", L"furlongs"}),
        Load({L"--receiver", L"usb:1-1"}),
        {L"remove", L"--to", mOut.Path()},
        {L"remove"},
        {L"remove", L"--usb=false"},
    };
    for (Arguments_t const& arguments : cases) {
        Outcome_t const outcome = Quillmark(arguments);
        // The loop variable is a reference into the array, so the subtraction gives the index of
        // the failing case. With a copy it would mean nothing.
        EXPECT_EQ(outcome.exitCode, 2) << &arguments - cases;
        EXPECT_THAT(outcome.err, HasSubstr("--help"));
    }
    EXPECT_THAT(Quillmark({L"--help"}).out, HasSubstr("Examples:"));
    EXPECT_THAT(Quillmark({L"--version"}).out, testing::MatchesRegex("quillmark [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST_F(Program, AFailureSaysWhatToDoAndChangesNothing) {
    ExpectFailure(Quillmark({L"load", mPoints / L"missing", L"--to", mOut.Path()}),
                  "(No such file or directory) cannot be read. Check its name");
    // The steps build on each other: the folder is still empty here, then holds a file without
    // points, then a good one. Moving a step changes which message comes.
    ExpectFailure(Quillmark(Load()), "There are no .csv or .gpx files");
    mPoints.Write(L"a.csv", "heading only");
    ExpectFailure(Quillmark(Load()), "No valid data was found");
    // The target is an existing regular file, so no folder can be made or used under that name.
    ExpectFailure(Quillmark({L"load", cExample, L"--to", mFile}), "Check that you may write there");
    ExpectFailure(Quillmark({L"remove", L"--volume", mOut / L"unmounted"}), "Mount it");
    mPoints.Write(L"Taldex/TaldexDevice.XML", "<cut");
    ExpectFailure(Quillmark({L"remove", L"--volume", mPoints.Path()}), "Repair it");
    mPoints.Write(L"a.csv", "1,2,p");
    for (int file = 0; file < 33; ++file) mPoints.Write(L"S/" + std::to_wstring(file) + L".csv", "1,2,p");
    // The 33 files in the one sub-folder S are refused as a whole: nothing is sent, not even the
    // points of a.csv.
    ExpectFailure(Quillmark(Load()), "run Quillmark again.\nNothing was sent.");
    {
        test::FullDisk_t const full(1000);
        // Loads the example because mPoints would now fail for its 33 files, before the full disk
        // could matter. The braces end the shortage before the next step.
        ExpectFailure(Quillmark({L"load", cExample, L"--to", mOut.Path()}), "Make room in");
    }
    {
        test::ScopedEnv_t const unusable("TMPDIR", mFile);
        // TMPDIR names a regular file, so nothing can be created in it. mPoints still holds the 33
        // files, so this also shows that the missing temporary folder is reported ahead of them.
        ExpectFailure(Quillmark(Load()), "Set TMPDIR");
    }
    ExpectNothingChanged();
}

// Such as a program copied without its share/quillmark folder: it is no error of the program's, so nothing is reported.
TEST_F(Program, AMissingSchemaTellsThatTheInstallationIsIncomplete) {
    test::TempFolder_t const resources;
    // Stands in for the script that reports errors. If the program ran it, "reported" would appear
    // on standard error, which the check below rules out; it must be executable, or that check
    // would pass without proving anything.
    fs::permissions(resources.Write(L"Scripts/ErrorReport", "#!/bin/sh\necho \"reported $4\" >&2\n"),
                    fs::perms::owner_all);
    test::ScopedEnv_t const withoutSchemas("QUILLMARK_RESOURCES", resources.Path());
    Outcome_t const outcome = Quillmark({L"load", cExample, L"--to", mOut.Path()});
    ExpectFailure(outcome, "The file " + platform::ToNative(resources.Path()) +
                               "/GpxExtensionsv2.xsd is missing, so the installation is incomplete. Install Quillmark "
                               "again.\n");
    EXPECT_THAT(outcome.err, testing::Not(HasSubstr("reported")));
    // A source file name in the text would mean that the failure was treated as an internal error.
    EXPECT_THAT(outcome.err, testing::Not(HasSubstr(".cpp")));
    EXPECT_EQ(test::ReadText(mFile), "old");
}

TEST_F(Program, QuestionsAreAskedOnlyOnATerminal) {
    mPoints.Write(L"a.gpx", "<kml/>");
    mPoints.Write(L"b.csv", "1,2,p\nbad");
    // The keys may be typed before the program asks, as the terminal holds them until they are
    // read.
    auto const answering = [&](std::string const& keys) {
        Process_t process(Load(), Process_t::Input_t::Terminal);
        process.Type(keys);
        return process.Finish();
    };
    // The "y" comes through a pipe, so it does not count as an answer, and the question is taken
    // as No.
    ExpectFailure(Quillmark(Load(), "y\n"), "Do you want to want to continue? No");
    ExpectFailure(answering("n\n"), "continue? [y/N]");
    ExpectNothingChanged();

    // Two files are faulty, so there are two questions. "what" is no answer and the first question
    // is put again, "Y" settles it, and "y" settles the second.
    EXPECT_EQ(answering("what\nY\ny\n").exitCode, 0);
    Outcome_t const outcome = Quillmark(Load({L"--yes"}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr("There is a data format error on line 2"));
    EXPECT_EQ(Decode(mFile).Outline(), "b: p");
}

TEST_F(Program, ManualModeChangesEachFilesAlert) {
    for (wchar_t const* name : {L"a 30", L"b", L"c 30", L"d", L"e", L"f 30"})
        mPoints.Write(name + std::wstring(L".csv"), "1,2,p");
    // Eight lines answer six files. Enter keeps a, "i" leaves out b, "o" removes the alert of c,
    // "s 500" and "silly" are refused, "s 50" sets d, "D1000" sets e, and Enter keeps f.
    Outcome_t const outcome =
        Quillmark(Load({L"--manual", L"--units", L"statute"}), "\ni\no\ns 500\nsilly\ns 50\nD1000\n\n");
    // A pipe shows no typed keys, so the program writes each answer after its prompt: nothing for
    // Enter, then "i" for b.
    EXPECT_THAT(outcome.err, HasSubstr("a 30.csv: alert above 30 mph within 1584 ft > \nb.csv: no alert > i\n"));

    std::vector<std::optional<Alert_t>> alerts;
    for (auto const& group : Decode(mFile).groups) alerts.push_back(group.Point("p").alert);
    // Five alerts for six files, as b is gone. 50 mph is 2235 cm/s, and 805 m is again 36 seconds
    // at that speed; 1000 ft is 305 m, with speed 0 as the alert depends on distance alone.
    EXPECT_THAT(alerts, ElementsAre(Alert_t{483, 1341, 1, 0x1005}, std::nullopt, Alert_t{805, 2235, 1, 0x1005},
                                    Alert_t{305, 0, 1, 0x1004}, Alert_t{483, 1341, 1, 0x1005}));
}

// The answers given are no Yes for the rest: when the input ends before the last one, nothing is sent.
TEST_F(Program, ManualModeStopsWhenTheInputEndsBeforeTheLastAnswer) {
    for (wchar_t const* name : {L"a", L"b", L"c"}) mPoints.Write(name + std::wstring(L".csv"), "1,2,p");
    char const* const stopped = "The input ended before b.csv was answered, so the load stops. Nothing was sent.\n";
    ExpectFailure(Quillmark(Load({L"--manual"}), "d 100\n"), stopped);
    ExpectNothingChanged();

    Process_t process(Load({L"--manual"}), Process_t::Input_t::Terminal);
    process.Type("d 100\n");
    // Ctrl-D ends a terminal's input only at the start of a line, and waiting for this prompt
    // makes sure that the answer for a.csv was taken and that the end meets b.csv.
    process.AwaitMessage("b.csv: no alert >");
    process.Type("\x04");  // Ctrl-D.
    ExpectFailure(process.Finish(), stopped);
    ExpectNothingChanged();
}

TEST_F(Program, CtrlCAtAPromptLeavesNothingBehind) {
    mPoints.Write(L"a.csv", "1,2,p");
    Process_t process(Load({L"--manual"}));
    // Once the prompt is out, the program is past its start and waiting for input, so the signal
    // cannot come too early.
    process.AwaitMessage("no alert >");
    process.Signal(SIGINT);
    // The exit code must be 1, not the negated signal, so the program has to catch SIGINT and
    // clean up instead of being ended by it.
    ExpectFailure(process.Finish(), "Interrupted");
    ExpectNothingChanged();
}

// On a busy machine the copy may be done before the signal arrives, so these two allow for either.
TEST_F(Program, CtrlCDuringTheCopyLeavesNoPartialFile) {
    if (test::OtherFileSystem().empty()) GTEST_SKIP() << "No other file system to copy to";
    Outcome_t const outcome = SignalDuringCopy(SIGINT);
    if (outcome.exitCode == 0) {
        EXPECT_EQ(Decode(mFile).Outline(), "a: p");
    } else {
        ExpectFailure(outcome, "Interrupted");
        ExpectNothingChanged();
    }
}

TEST_F(Program, AKillDuringTheCopyLeavesTheOldFileOrTheNew) {
    if (test::OtherFileSystem().empty()) GTEST_SKIP() << "No other file system to copy to";
    SignalDuringCopy(SIGKILL);
    // SIGKILL cannot be caught, so temporary files may remain and are not checked; only a mixture
    // of old and new would be wrong. "old" is compared first because that text is no VPI file that
    // could be decoded.
    EXPECT_TRUE(test::ReadText(mFile) == "old" || Decode(mFile).Outline() == "a: p");
}

// Root reads what others may not, so then the program runs as a user made up for the test, who owns the test's home.
class Stranger_t {
public:
    // Construct it after the test's files are made, as it changes the owner only of what exists at
    // that moment. The destructor gives everything back to root. Without root both do nothing.
    Stranger_t() { Own(cId); }
    Stranger_t(Stranger_t const&) = delete;
    Stranger_t& operator=(Stranger_t const&) = delete;
    ~Stranger_t() { Own(0); }

    static bool IsNeeded() { return geteuid() == 0; }
    static bool IsPossible() { return !IsNeeded() || fs::exists(cLauncher); }

    std::vector<std::string> Launcher() const {
        if (!IsNeeded()) return {};
        std::string const id = std::to_string(cId);
        // --clear-groups is needed too, since root's supplementary groups could still grant
        // access. The "--" keeps setpriv from taking the program's arguments for its own.
        return {cLauncher, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }

private:
    static constexpr uid_t cId = 54'321;
    static constexpr char cLauncher[] = "/usr/bin/setpriv";

    static void Own(uid_t id) {
        if (!IsNeeded()) return;
        fs::path const home = platform::ToNative(test::Home().Path());
        // lchown changes a link itself. chown would follow it, and so fail on a dangling link or
        // change a file outside the home.
        EXPECT_EQ(lchown(home.c_str(), id, id), 0);
        for (auto const& entry : fs::recursive_directory_iterator(home))
            EXPECT_EQ(lchown(entry.path().c_str(), id, id), 0) << entry.path();
    }
};

// Each way of losing points is told and asked about. No answer, or No, sends nothing; Yes sends the rest and says
// what was left out.
TEST_F(Program, NothingIsLeftOutWithoutAsking) {
    // Writes first and takes the permissions away afterwards, as the file could not be written
    // once it was locked.
    auto const locked = [this](wchar_t const* name, std::string const& content) {
        fs::permissions(mPoints.Write(name, content), fs::perms::none);
    };
    std::string const gpx = "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>";
    // 33 waypoints, named 0 to 32, each with a picture of its own: one more than the 32 symbols a
    // category may have. All points stay in the outline, and only one symbol is left out.
    std::string manySymbols = gpx;
    std::string manySymbolsOutline = "a:";
    for (int i = 0; i < 33; ++i) {
        std::string const name = std::to_string(i);
        manySymbols += "<wpt lat='1' lon='2'><name>" + name + "</name><link href='" + name + ".bmp'/></wpt>";
        manySymbolsOutline += " " + name;
    }
    manySymbols += "</gpx>";
    test::Bytes_t const picture = test::Hex(
        "'BM' 3a 00 00 00 00*4 36 00 00 00  28 00 00 00 01 00 00 00 01 00 00 00 01 00 18 00 00*24 01 02 03 00");
    struct {
        char const* fault;
        std::function<void()> make;
        std::string message;
        std::string outline;
        std::string leftOut;
        // Set where the fault is a missing permission, which does not stop root.
        bool needsStranger = false;
    } const cases[] = {
        {"unreadable file", [&] { locked(L"a.csv", "1,2,p"); },
         "There was an error reading the file " + platform::ToNative(mPoints / L"a.csv"), "good: g", "1 file", true},
        {"unlisted sub-folder",
         [&] {
             mPoints.Write(L"S/a.csv", "1,2,p");
             fs::permissions(platform::ToNative(mPoints / L"S"), fs::perms::none);
         },
         "The folder " + platform::ToNative(mPoints / L"S") + " (Permission denied) cannot be read, so it is left out.",
         "good: g", "1 folder", true},
        {"entry of no known kind", [&] { fs::create_symlink("nowhere", platform::ToNative(mPoints / L"a.csv")); },
         "The entry " + platform::ToNative(mPoints / L"a.csv") + " (No such file or directory) cannot be examined",
         "good: g", "1 file"},
        {"unreadable symbol", [&] { locked(L"good.bmp", "BM"); }, "good.bmp (Permission denied) cannot be read",
         "good: g", "1 symbol, sound or image file", true},
        {"unreadable symbol of a GPX file, which is read ahead",
         [&] {
             mPoints.Write(L"b.gpx", gpx + "<wpt lat='1' lon='2'><name>b</name></wpt></gpx>");
             locked(L"b.bmp", "BM");
         },
         "b.bmp (Permission denied) cannot be read", "b: b; good: g", "1 symbol, sound or image file", true},
        {"unreadable sound", [&] { locked(L"good.wav", "RIFF"); }, "good.wav (Permission denied) cannot be read",
         "good: g", "1 symbol, sound or image file", true},
        {"bad line after points", [&] { mPoints.Write(L"a.csv", "1,2,p\n3,4,\n5,6,q"); },
         "data format error on line 2 of file " + platform::ToNative(mPoints / L"a.csv") +
             ". The data earlier in the file will be written, but no more data can be read from this file.\n"
             "Line 2: it has no name.",
         "a: p; good: g", "the rest of 1 file"},
        {"decimal comma", [&] { mPoints.Write(L"a.csv", "Lon,Lat,Name\n\"1,65362\",\"2,5\",p"); },
         "Line 2: \"1,65362\" has a decimal comma, but a CSV point file uses a point as the decimal mark.", "good: g",
         "1 file"},
        {"text after a number", [&] { mPoints.Write(L"a.csv", "10abc,2,p"); }, "\"10abc\" is not a decimal number",
         "good: g", "1 file"},
        {"latitude beyond a pole", [&] { mPoints.Write(L"a.csv", "1,2,p\n1,300,q"); },
         "Line 2: the latitude 300 lies beyond -90 to 90 degrees.", "a: p; good: g", "the rest of 1 file"},
        {"semicolons", [&] { mPoints.Write(L"a.csv", "lon;lat;name\n1.5;2.5;p\n"); },
         "Line 2: its fields are separated by semicolons", "good: g", "1 file"},
        {"UTF-16",
         [&] {
             // The length of 12 is two marker bytes and five characters of two bytes; without it
             // the view would end at the first zero. The literal is split because "\xFE1" would be
             // read as one escape, and "\0" followed by 2 as the octal "\02".
             mPoints.Write(L"a.csv", std::string_view("\xFF\xFE"
                                                      "1\0,\0"
                                                      "2\0,\0"
                                                      "p\0",
                                                      12));
         },
         "is in UTF-16, which a CSV point file cannot be. Save it as UTF-8, or in code page 1252", "good: g", "1 file"},
        {"latitude first", [&] { mPoints.Write(L"a.csv", "Latitude,Longitude,Name\n2,1,p"); },
         "the columns must be longitude, latitude, name.", "good: g", "1 file"},
        {"invalid GPX", [&] { mPoints.Write(L"a.gpx", gpx + "\n<wpt lat='1' lon='2'><nome/></wpt></gpx>"); },
         "line: 2, char: 29\nMessage: no declaration found for element 'nome'", "good: g", "1 file"},
        {"a 33rd symbol",
         [&] {
             mPoints.Write(L"a.gpx", manySymbols);
             for (int i = 0; i < 33; ++i) mPoints.Write(std::to_wstring(i) + L".bmp", picture);
         },
         "Only 32 symbol files are allowed for each category. \nThe category \"a\" exceeds that limit.",
         manySymbolsOutline + "; good: g", "1 symbol, sound or image file"},
        {"GPX without waypoints",
         [&] { mPoints.Write(L"a.gpx", gpx + "<trk><trkseg><trkpt lat='1' lon='2'/></trkseg></trk></gpx>"); },
         "only the waypoints are read", "good: g", "1 file"},
        // Nothing that is not a regular file is read, as it could wait for ever or never end.
        {"a pipe named as a point file", [&] { MakePipe(L"F.csv"); },
         "The file " + platform::ToNative(mPoints / L"F.csv") + " is not a regular file, so it is left out unread.",
         "good: g", "1 file"},
        {"a pipe in a sub-folder",
         [&] {
             // Comes first, as it creates the folder S that the pipe needs.
             mPoints.Write(L"S/h.csv", "1,2,h");
             MakePipe(L"S/g.gpx");
         },
         "The file " + platform::ToNative(mPoints / L"S/g.gpx") + " is not a regular file, so it is left out unread.",
         "good: g; S: h", "1 file"},
        {"a pipe as a sound", [&] { MakePipe(L"good.wav"); },
         "The file " + platform::ToNative(mPoints / L"good.wav") + " is not a regular file, so it is not read, and " +
             "the points of " + platform::ToNative(mPoints / L"good.csv") + " go without it.",
         "good: g", "1 symbol, sound or image file"},
        {"a symbol linked to a device",
         [&] { fs::create_symlink("/dev/zero", platform::ToNative(mPoints / L"good.bmp")); },
         "The file " + platform::ToNative(mPoints / L"good.bmp") + " is not a regular file, so it is not read",
         "good: g", "1 symbol, sound or image file"},
        {"a linked image that is a pipe",
         [&] {
             mPoints.Write(L"b.gpx", gpx + "<wpt lat='1' lon='2'><name>b</name><link href='pic.jpg'/></wpt></gpx>");
             MakePipe(L"pic.jpg");
         },
         "The file " + platform::ToNative(mPoints / L"pic.jpg") + " is not a regular file, so it is not read, and " +
             "the points of " + platform::ToNative(mPoints / L"b.gpx") + " go without it.",
         "b: b; good: g", "1 symbol, sound or image file"},
        // A file that gives no point is named, whatever it holds.
        {"only headings", [&] { mPoints.Write(L"a.csv", "WKT,name\n\"POINT (1 2)\",a\n"); },
         "It holds no point: no line of it begins with a longitude, which the first field must be, in decimal "
         "degrees",
         "good: g", "1 file"},
        {"NUL bytes", [&] { mPoints.Write(L"a.csv", std::string(4096, '\0')); },
         "a.csv holds NUL bytes, which no text does, so it is no CSV point file", "good: g", "1 file"},
        {"semicolons and decimal commas", [&] { mPoints.Write(L"a.csv", "-5,04;50,14;Harbour\n"); },
         "Line 1: its fields are separated by semicolons, but a CSV point file separates them by commas, and its "
         "numbers have decimal commas, where a CSV point file has a point.",
         "good: g", "1 file"},
        {"UTF-16 without a mark",
         [&] {
             // No marker here, so the length is 10: five characters of two bytes each.
             mPoints.Write(L"a.csv", std::string_view("1\0,\0"
                                                      "2\0,\0"
                                                      "p\0",
                                                      10));
         },
         "a.csv looks like UTF-16, as every second byte of it is zero, which a CSV point file cannot be.", "good: g",
         "1 file"},
    };
    std::vector<std::string> skipped;
    for (auto const& [fault, make, message, outline, leftOut, needsStranger] : cases) {
        SCOPED_TRACE(fault);
        if (needsStranger && !Stranger_t::IsPossible()) {
            skipped.emplace_back(fault);
            continue;
        }
        // Each case has this sound file beside the fault, so the Yes run has something to send and
        // the outline shows that it came through.
        mPoints.Write(L"good.csv", "1,2,g");
        make();
        // Made after the fault, so that the new files change owner too. It lives to the end of the
        // round, so the cleanup below comes before its destructor.
        std::optional<Stranger_t> const stranger =
            needsStranger && Stranger_t::IsNeeded() ? std::make_optional<Stranger_t>() : std::nullopt;
        std::vector<std::string> const launcher = stranger ? stranger->Launcher() : std::vector<std::string>();

        Outcome_t const unasked = Process_t(Load(), Process_t::Input_t::Pipe, launcher).Finish();
        ExpectFailure(unasked, message);
        EXPECT_THAT(unasked.err, HasSubstr("continue? No: there is no terminal to ask on, and no --yes."));
        ExpectNothingChanged();

        Process_t declining(Load(), Process_t::Input_t::Terminal, launcher);
        declining.Type("n\n");
        ExpectFailure(declining.Finish(), message);
        ExpectNothingChanged();

        // The agreeing run has to come last, as it replaces the "old" that the two refusals are
        // checked against.
        Outcome_t const agreed = Process_t(Load({L"--yes"}), Process_t::Input_t::Pipe, launcher).Finish();
        EXPECT_EQ(agreed.exitCode, 0) << agreed.err;
        EXPECT_THAT(agreed.err, HasSubstr(message));
        EXPECT_THAT(agreed.out, testing::EndsWith("\nLeft out, as you agreed: " + leftOut + ".\n"));
        EXPECT_EQ(Decode(mFile).Outline(), outline);

        fs::permissions(platform::ToNative(mPoints.Path()), fs::perms::owner_all);
        // The body runs before the iterator descends, so a locked folder is opened up just in time
        // to be entered. Links are passed over, as setting permissions follows them, to a device
        // or to nothing.
        for (auto const& entry : fs::recursive_directory_iterator(platform::ToNative(mPoints.Path())))
            if (!fs::is_symlink(entry.symlink_status())) fs::permissions(entry.path(), fs::perms::owner_all);
        fs::remove_all(platform::ToNative(mPoints.Path()));
        // The fixture made this folder once for the whole test, so each round must put back an
        // empty one for the next, and "old" in the output.
        fs::create_directory(platform::ToNative(mPoints.Path()));
        test::WriteFile(mFile, "old");
    }
    // Comes after the loop, so that the cases that need no other user have still been run and
    // checked.
    if (!skipped.empty()) {
        GTEST_SKIP() << "Not tried, as root reads every file and setpriv, which would run the program as another "
                        "user, is missing: "
                     << testing::PrintToString(skipped);
    }
}

class ProgramOnUsb : public testing::Test {
protected:
    test::Receiver_t mReceiver;
    test::Receiver_t mOther;
    // Declared last and so destroyed first, while the receivers plugged into it still exist.
    test::UsbRig_t mRig;
};

TEST_F(ProgramOnUsb, LoadsAndEmptiesTheOneReceiver) {
    mRig.Plug(mReceiver);
    Outcome_t const outcome = Quillmark({L"load", cExample, L"--usb"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("installed 9 Points of Interest on your Ridge 20"));
    EXPECT_EQ(test::DecodeVpi(mReceiver.Regions().at(46)).groups.size(), 3U);

    EXPECT_EQ(Quillmark({L"remove", L"--usb"}).exitCode, 0);
    // Removal leaves region 46 present but empty; at() would throw if it were missing.
    EXPECT_THAT(mReceiver.Regions().at(46), ElementsAre());
    EXPECT_FALSE(mReceiver.IsProgramming());
}

TEST_F(ProgramOnUsb, NeedsToKnowWhichReceiverAndToBeAllowedToUseIt) {
    ExpectFailure(Quillmark({L"remove", L"--usb"}), "No receiver is attached");
    // Set before plugging in, so that the rig meets the receiver as one that may not be used.
    mOther.isPermitted = false;
    std::string const first = mRig.Plug(mOther);
    std::string const second = mRig.Plug(mReceiver);
    ExpectFailure(Quillmark({L"remove", L"--usb"}), "--receiver:\n  " + first + "\n  " + second + "\n");
    ExpectFailure(Quillmark({L"remove", L"--usb", L"--receiver", L"usb:9-9"}), "There is no receiver at usb:9-9");
    ExpectFailure(Quillmark({L"remove", L"--usb", L"--receiver", platform::FromNative(first)}), "permission");

    EXPECT_EQ(Quillmark({L"remove", L"--usb", L"--receiver", platform::FromNative(second)}).exitCode, 0);
    // Only the chosen receiver may be written to, so the other must have no region at all.
    EXPECT_TRUE(mReceiver.Regions().contains(46) && mOther.Regions().empty());
}

TEST_F(ProgramOnUsb, CtrlCTakesLeaveOfASilentReceiver) {
    constexpr std::uint16_t cRegionRequest = 75;
    constexpr std::uint16_t cRegionComplete = 45;
    std::promise<void> isAsked;
    // The handler only notes the request and sends nothing back, which leaves the program waiting.
    // A promise can be set only once, so a second request would make set_value throw.
    mReceiver.On(cRegionRequest, [&](test::Bytes_t const&) { isAsked.set_value(); });
    mRig.Plug(mReceiver);

    Process_t process({L"load", cExample, L"--usb"});
    // Waits until the program is in the middle of the exchange, since an earlier signal would find
    // nothing to take leave of. The limit of a minute keeps a program that never asks from hanging
    // the test.
    isAsked.get_future().wait_for(std::chrono::minutes(1));
    process.Signal(SIGINT);
    ExpectFailure(process.Finish(), "Interrupted");
    // The completing message must be the last one received, so the program still sends it after
    // the interrupt, though the receiver never answered.
    EXPECT_EQ(mReceiver.ReceivedIds().back(), cRegionComplete);
}

}  // namespace
}  // namespace app
