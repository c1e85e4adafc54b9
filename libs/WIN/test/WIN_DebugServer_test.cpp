/*
 * Checks what the log file holds, when it is written at all, and what a failed assertion hands to
 * the report script. Logs are compared whole, so one line too many fails a test as well.
 */
#include <filesystem>

#include "Test_Expect.h"
#include "Test_Home.h"
#include "WIN_DebugServer.h"
#include "WIN_Registry.h"

namespace win {
namespace {

using testing::MatchesRegex;

std::string const cTime = "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]:";
std::string const cBanner = cTime + "[-0-9]{10}\\*{17} New Run \\*{28}\n";

TEST(DebugLog, EachRunAppendsABannerAndStampedLines) {
    std::wstring const path = test::Home().Write(L"state/\u00E9.log", "earlier\n");
    // The stamp belongs to a line, not to a call: three pieces make up the first line here and
    // share one.
    DebugServer_t log(path, true);
    log << "a" << L"\u00E9";
    log.PrintData(-7);
    log << "\n"
        << "b\n";
    log.Enable(false);
    log << "c\n";
    // The log is still open, so its lines must reach the file as they are written.
    EXPECT_THAT(test::ReadText(path), MatchesRegex("earlier\n" + cBanner + cTime + "a\xC3\xA9-7\n" + cTime + "b\n"));
}

TEST(DebugLog, ErrorsAreLoggedWhenTheSettingSaysSo) {
    test::InFreshProcess([] {
        Registry().showDebug.Set(true);
        // Making the exception is enough to log it; nothing is thrown.
        glo::Exception_t const error(L"\u00E9", glo::Origin_t("x.cpp", 7));
        EXPECT_THAT(test::ReadText(test::Home() / L"state/Logs/Taldex/Quillmark.log"),
                    MatchesRegex(cBanner + cTime + "Error: x.cpp 7 \xC3\xA9\n"));
    });
}

TEST(DebugLog, AnUnreadableSettingMeansOff) {
    test::InFreshProcess([] {
        // A text where a flag is expected makes the settings unreadable.
        SettingsKey().Set(L"ShowDebug", L"yes");
        EXPECT_THROW(Registry(), RegError_t);
        EXPECT_FALSE(std::filesystem::exists(test::Home() / L"state"));
    });
}

TEST(ErrorReport, AFailedAssertionRunsTheScriptAndEndsTheProcess) {
    test::TempFolder_t const resources;
    resources.Write(L"Info.plist",
                    "<plist><dict><key>CFBundleName</key><string>Q; m</string>"
                    "<key>CFBundleShortVersionString</key><string>2.1</string>"
                    "<key>TaldexPartNumber</key><string>P-1</string></dict></plist>");
    // The format is repeated for each argument, so the brackets show that "Q; m" arrives as one.
    std::filesystem::permissions(resources.Write(L"Scripts/ErrorReport", "#!/bin/sh\nprintf '[%s]' \"$@\" >&2\n"),
                                 std::filesystem::perms::owner_all);
    test::ScopedEnv_t const folder("QUILLMARK_RESOURCES", resources.Path());
    EXPECT_DEATH(glo::Assert(false, {"x", 7}), "Assertion failed: x:7\n\\[Q; m]\\[2.1.0.0]\\[P-1]\\[x]\\[7]");
}

}  // namespace
}  // namespace win
