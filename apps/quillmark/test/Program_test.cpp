#include <csignal>
#include <filesystem>
#include <future>

#include <poll.h>
#include <sys/inotify.h>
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

void ExpectFailure(Outcome_t const& outcome, std::string const& message) {
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, HasSubstr(message));
}

class Program : public testing::Test {
protected:
    Arguments_t Load(Arguments_t options = {}) const {
        options.insert(options.begin(), {L"load", mPoints.Path(), L"--to", mOut.Path()});
        return options;
    }

    void ExpectNothingChanged() const {
        EXPECT_EQ(test::ReadText(mFile), "old");
        EXPECT_THAT(mOut.Files(), ElementsAre(L"POI.VPI"));
        EXPECT_THAT(mTemporary.Files(), ElementsAre());
    }

    // Starts a load with a long copy, and sends the signal as soon as that copy has begun.
    Outcome_t SignalDuringCopy(int signal) const {
        mPoints.Write(L"a.csv", "1,2,p");
        fs::resize_file(mPoints.Write(L"a.mp3", ""), 30'000'000);
        pollfd watch{.fd = inotify_init1(IN_CLOEXEC), .events = POLLIN};
        inotify_add_watch(watch.fd, platform::ToNative(mOut.Path()).c_str(), IN_MODIFY);
        Process_t process(Load());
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
    Outcome_t const outcome = Quillmark({L"load", cExample, L"--to", mOut / L"n\u00E9w", L"--units", L"statute"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Congratulations! You have succesfully saved 9 Points of Interest to " +
                               platform::ToNative(mOut / L"n\u00E9w.\n"));
    EXPECT_EQ(outcome.err, "Reading speeds in mph (--units statute).\n");

    auto const vpi = Decode(mOut / L"n\u00E9w/POI.VPI");
    ASSERT_EQ(vpi.groups.size(), 3U);
    EXPECT_EQ(vpi.groups[0].Point("P\xE2tisserie \xC9lodie").category, 0);
    EXPECT_EQ(vpi.groups[1].Point("Harbour Museum").address.at("city"), "Porthwenna");
    EXPECT_EQ(vpi.groups[2].Point("Quay Street").alert, (Alert_t{483, 1341, 1, 0x1005}));
    EXPECT_EQ(vpi.groups[2].symbols.at(0).rows, 22);
    EXPECT_THAT(mTemporary.Files(), ElementsAre());
}

TEST_F(Program, RemembersTheUnits) {
    mPoints.Write(L"36.csv", "1,2,p");
    EXPECT_THAT(Quillmark(Load()).err, HasSubstr("km/h"));
    Quillmark(Load({L"--units", L"nautical-feet"}));
    EXPECT_THAT(Quillmark(Load()).err, HasSubstr("kt (--units nautical-feet)"));
    EXPECT_EQ(Decode(mFile).groups.at(0).Point("p").alert->centimetresPerSecond, 1852);
}

TEST_F(Program, NamesEachClipThatMayNotPlayOnce) {
    mPoints.Write(L"a.csv", "1,2,p");
    mPoints.Write(L"a.gpx", "<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'/>");
    std::wstring const clip = fs::canonical(mPoints.Write(L"a.wav", "too short")).wstring();
    EXPECT_THAT(Quillmark(Load()).out,
                testing::EndsWith(".\nThese WAV files may not play, as they are not 16-bit mono PCM:\n  " +
                                  platform::ToNative(clip) + "\n"));
}

TEST_F(Program, LoadsAndEmptiesBothKindsOfVolume) {
    mOut.Write(L"CARD/other", "");
    mOut.Write(
        L"GPS/Taldex/TaldexDevice.XML",
        "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'><DisplayName>Ridge 40</DisplayName>"
        "<Location dataType='CustomPOI' format='VPI0.0' direction='ToUnit'/></Device>");
    struct {
        wchar_t const *volume, *file;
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
        EXPECT_EQ(outcome.exitCode, 2) << &arguments - cases;
        EXPECT_THAT(outcome.err, HasSubstr("--help"));
    }
    EXPECT_THAT(Quillmark({L"--help"}).out, HasSubstr("Examples:"));
    EXPECT_THAT(Quillmark({L"--version"}).out, testing::MatchesRegex("quillmark [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST_F(Program, AFailureSaysWhatToDoAndChangesNothing) {
    ExpectFailure(Quillmark({L"load", mPoints / L"missing", L"--to", mOut.Path()}), "cannot be read. Check its name");
    ExpectFailure(Quillmark(Load()), "There are no .csv or .gpx files");
    mPoints.Write(L"a.csv", "heading only");
    ExpectFailure(Quillmark(Load()), "No valid data was found");
    ExpectFailure(Quillmark({L"load", cExample, L"--to", mFile}), "Check that you may write there");
    ExpectFailure(Quillmark({L"remove", L"--volume", mOut / L"unmounted"}), "Mount it");
    mPoints.Write(L"Taldex/TaldexDevice.XML", "<cut");
    ExpectFailure(Quillmark({L"remove", L"--volume", mPoints.Path()}), "Repair it");
    for (int file = 0; file < 33; ++file) mPoints.Write(L"S/" + std::to_wstring(file) + L".csv", "1,2,p");
    ExpectFailure(Quillmark(Load()), "run Quillmark again.\nNothing was sent.");
    {
        test::FullDisk_t const full(1000);
        ExpectFailure(Quillmark({L"load", cExample, L"--to", mOut.Path()}), "Make room in");
    }
    {
        test::ScopedEnv_t const unusable("TMPDIR", mFile);
        ExpectFailure(Quillmark(Load()), "Set TMPDIR");
    }
    ExpectNothingChanged();
}

TEST_F(Program, AnUnexpectedErrorIsReportedWithItsOrigin) {
    test::TempFolder_t const resources;
    fs::permissions(resources.Write(L"Scripts/ErrorReport", "#!/bin/sh\necho \"reported $4\" >&2\n"),
                    fs::perms::owner_all);
    test::ScopedEnv_t const withoutSchemas("QUILLMARK_RESOURCES", resources.Path());
    Outcome_t const outcome = Quillmark({L"load", cExample, L"--to", mOut.Path()});
    ExpectFailure(outcome, "reported WIN_Application.cpp");
    EXPECT_THAT(outcome.err, testing::ContainsRegex("Unexpected error at WIN_Application.cpp:[0-9]+: .*\\.xsd"));
}

TEST_F(Program, QuestionsAreAskedOnlyOnATerminal) {
    mPoints.Write(L"a.gpx", "<kml/>");
    mPoints.Write(L"b.csv", "1,2,p\nbad");
    auto const answering = [&](std::string const& keys) {
        Process_t process(Load(), Process_t::Input_t::Terminal);
        process.Type(keys);
        return process.Finish();
    };
    ExpectFailure(Quillmark(Load(), "y\n"), "Do you want to want to continue? No");
    ExpectFailure(answering("n\n"), "continue? [y/N]");
    ExpectNothingChanged();

    EXPECT_EQ(answering("what\nY\n").exitCode, 0);
    Outcome_t const outcome = Quillmark(Load({L"--yes"}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr("There is a data format error on line 2"));
    EXPECT_EQ(Decode(mFile).Outline(), "b: p");
}

TEST_F(Program, ManualModeChangesEachFilesAlert) {
    for (wchar_t const* name : {L"a 30", L"b", L"c 30", L"d", L"e", L"f 30"})
        mPoints.Write(name + std::wstring(L".csv"), "1,2,p");
    Outcome_t const outcome =
        Quillmark(Load({L"--manual", L"--units", L"statute"}), "\ni\no\ns 500\nsilly\ns 50\nD1000\n");
    EXPECT_THAT(outcome.err, HasSubstr("a 30.csv: alert above 30 mph within 1584 ft > \nb.csv: no alert > i\n"));

    std::vector<std::optional<Alert_t>> alerts;
    for (auto const& group : Decode(mFile).groups) alerts.push_back(group.Point("p").alert);
    EXPECT_THAT(alerts, ElementsAre(Alert_t{483, 1341, 1, 0x1005}, std::nullopt, Alert_t{805, 2235, 1, 0x1005},
                                    Alert_t{305, 0, 1, 0x1004}, Alert_t{483, 1341, 1, 0x1005}));
}

TEST_F(Program, CtrlCAtAPromptLeavesNothingBehind) {
    mPoints.Write(L"a.csv", "1,2,p");
    Process_t process(Load({L"--manual"}));
    process.AwaitMessage("no alert >");
    process.Signal(SIGINT);
    ExpectFailure(process.Finish(), "Interrupted");
    ExpectNothingChanged();
}

// On a busy machine the copy may be done before the signal arrives, so these two allow for either.
TEST_F(Program, CtrlCDuringTheCopyLeavesNoPartialFile) {
    Outcome_t const outcome = SignalDuringCopy(SIGINT);
    if (outcome.exitCode == 0) {
        EXPECT_EQ(Decode(mFile).Outline(), "a: p");
    } else {
        ExpectFailure(outcome, "Interrupted");
        ExpectNothingChanged();
    }
}

TEST_F(Program, AKillDuringTheCopyLeavesTheOldFileOrTheNew) {
    SignalDuringCopy(SIGKILL);
    EXPECT_TRUE(test::ReadText(mFile) == "old" || Decode(mFile).Outline() == "a: p");
}

class ProgramOnUsb : public testing::Test {
protected:
    test::Receiver_t mReceiver;
    test::Receiver_t mOther;
    test::UsbRig_t mRig;
};

TEST_F(ProgramOnUsb, LoadsAndEmptiesTheOneReceiver) {
    mRig.Plug(mReceiver);
    Outcome_t const outcome = Quillmark({L"load", cExample, L"--usb"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("installed 9 Points of Interest on your Ridge 20"));
    EXPECT_EQ(test::DecodeVpi(mReceiver.Regions().at(46)).groups.size(), 3U);

    EXPECT_EQ(Quillmark({L"remove", L"--usb"}).exitCode, 0);
    EXPECT_THAT(mReceiver.Regions().at(46), ElementsAre());
    EXPECT_FALSE(mReceiver.IsProgramming());
}

TEST_F(ProgramOnUsb, NeedsToKnowWhichReceiverAndToBeAllowedToUseIt) {
    ExpectFailure(Quillmark({L"remove", L"--usb"}), "No receiver is attached");
    mOther.isPermitted = false;
    std::string const first = mRig.Plug(mOther);
    std::string const second = mRig.Plug(mReceiver);
    ExpectFailure(Quillmark({L"remove", L"--usb"}), "--receiver:\n  " + first + "\n  " + second + "\n");
    ExpectFailure(Quillmark({L"remove", L"--usb", L"--receiver", L"usb:9-9"}), "There is no receiver at usb:9-9");
    ExpectFailure(Quillmark({L"remove", L"--usb", L"--receiver", platform::FromNative(first)}), "permission");

    EXPECT_EQ(Quillmark({L"remove", L"--usb", L"--receiver", platform::FromNative(second)}).exitCode, 0);
    EXPECT_TRUE(mReceiver.Regions().contains(46) && mOther.Regions().empty());
}

TEST_F(ProgramOnUsb, CtrlCTakesLeaveOfASilentReceiver) {
    constexpr std::uint16_t cRegionRequest = 75;
    constexpr std::uint16_t cRegionComplete = 45;
    std::promise<void> isAsked;
    mReceiver.On(cRegionRequest, [&](test::Bytes_t const&) { isAsked.set_value(); });
    mRig.Plug(mReceiver);

    Process_t process({L"load", cExample, L"--usb"});
    isAsked.get_future().wait_for(std::chrono::minutes(1));
    process.Signal(SIGINT);
    ExpectFailure(process.Finish(), "Interrupted");
    EXPECT_EQ(mReceiver.ReceivedIds().back(), cRegionComplete);
}

}  // namespace
}  // namespace app
