/*
 * Checks the services that depend on the surroundings of the process: version data, resources,
 * preferences, support folders, mail and local time. Most tests first direct a lookup to known
 * ground, by an environment variable or a temporary folder, then call the function and compare its
 * whole result.
 */
#include <filesystem>

#include "Test_Expect.h"
#include "Test_Home.h"
#include "WIN_AppMetaData.h"
#include "WIN_Application.h"
#include "WIN_Exception.h"
#include "WIN_SystemTime.h"

namespace win {
namespace {

// The word after the numbers must be exactly a known type: "beta" and "Internal build" count as
// none, which cuts the text to three numbers and hides the build data. Missing numbers become 0,
// so "1" reads as 1.0.0.0.
TEST(AppMetaData, TheVersionTextGivesNumbersAndBuildType) {
    struct {
        wchar_t const *text, *numbers, *formatted, *dateTime, *user;
    } const cases[] = {
        {L"2.1.0.4 Beta", L"2.1.0.4", L"2.1.0.4 Beta", L"", L""},
        {L"2.1.0.4 beta", L"2.1.0.4", L"2.1.0", L"", L""},
        {L"2.1 Internal build", L"2.1.0.0", L"2.1.0", L"", L""},
        {L"1 Alpha", L"1.0.0.0", L"1.0.0.0 Alpha", L"d t", L""},
        {L"3.0.0.7 Internal", L"3.0.0.7", L"3.0.0.7 Internal", L"d t", L"(sqa)"},
        {L"", L"0.0.0.0", L"0.0.0", L"", L""},
    };
    for (auto const& [text, numbers, formatted, dateTime, user] : cases) {
        // Date, time and user are the same in each case, so what comes out depends on the version
        // text alone.
        AppMetaData_t const app({.version = text, .buildDate = L"d", .buildTime = L"t", .buildUserId = L"sqa"});
        EXPECT_EQ(app.Version().Str(), numbers);
        EXPECT_EQ(app.FormattedVersion(), formatted);
        EXPECT_EQ(app.FormattedDateTime().ValueOr(L""), dateTime);
        EXPECT_EQ(app.FormattedUserId().ValueOr(L""), user);
        EXPECT_TRUE(app.IsSQABuild());
    }
}

TEST(CustomResource, IsUtf8OnDiskAndInTheSystemEncodingInMemory) {
    test::TempFolder_t const resources;
    resources.Write(L"a.xsd", "\xC3\xA9");
    // This byte alone is no complete UTF-8 sequence, so the file exists and still counts as not
    // found below.
    resources.Write(L"b.xsd", "\xE9");
    test::ScopedEnv_t const folder("QUILLMARK_RESOURCES", resources.Path());
    EXPECT_EQ(LoadCustomResource({L"a.xsd", L"XSD"}), "\xE9");
    EXPECT_THROW(LoadCustomResource({L"b.xsd", L"XSD"}), FileNotFound_t);
    EXPECT_EQ(test::Raised<FileNotFound_t>([] { LoadResourceBytes({L"c.xsd", L"XSD"}); }).Path(), resources / L"c.xsd");
}

// A folder in a file's place is there and cannot be read: lookups find nothing, as in a missing file, and the
// preferences keep the build's name.
TEST(PropertyLists, ThatCannotBeReadFindNothing) {
    // Run apart, as the identifier set below would otherwise hold for the tests that follow.
    test::InFreshProcess([] {
        test::TempFolder_t const resources;
        ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(resources / L"Strings/de/GLO.plist")));
        ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(resources / L"Info.plist")));
        test::ScopedEnv_t const folder("QUILLMARK_RESOURCES", resources.Path());
        test::ScopedEnv_t const language("LANG", "de_AT.UTF-8");
        // Without a table the key itself serves as the text, and its placeholder is still filled.
        EXPECT_EQ(Localized({L"%1$@ days", L"GLO"}, L"3"), L"3 days");
        EXPECT_EQ(MainBundleIdentifier(), L"example.taldex.quillmark");

        MainBundleIdentifier(L"example.taldex.quillmark");
        std::filesystem::path const preferences(test::Home() / L"config/Taldex/example.taldex.quillmark.plist");
        ASSERT_TRUE(std::filesystem::create_directories(preferences));
        EXPECT_FALSE(UserPreferenceNumber(L"UsbVendorId").IsKnown());
        EXPECT_FALSE(UserPreferenceFlag(L"ShowUsbDebug").IsKnown());
        std::filesystem::remove(preferences);
    });
}

TEST(AppSupport, TheUsersFolderComesFirst) {
    EXPECT_THAT(AllAppSupportPaths(L"Maps"),
                testing::ElementsAre(test::Home() / L"data/Taldex/Maps", test::Home() / L"shared-data/Taldex/Maps"));
    EXPECT_FALSE(NetworkAppSupportPath(L"Maps").IsKnown());
}

TEST(SendEmail, EscapesEachField) {
    test::TempFolder_t const programs;
    std::filesystem::permissions(programs.Write(L"xdg-open", "#!/bin/sh\nprintf %s \"$1\" >\"$0.url\"\n"),
                                 std::filesystem::perms::owner_all);
    test::ScopedEnv_t const path("PATH", programs.Path());
    EXPECT_TRUE(SendEmail(L"a@b.example?cc=c", L"x&bcc=y", L"é $(z)"));
    EXPECT_EQ(test::ReadText(programs / L"xdg-open.url"),
              "mailto:a@b.example%3Fcc%3Dc?subject=x%26bcc%3Dy&body=%C3%A9%20%24%28z%29");
}

TEST(SystemTime, CountsFrom2001InTheLocalZone) {
    test::ScopedEnv_t const zone("TZ", "AAA+5");
    // "AAA+5" lies five hours behind UTC, so local midnight on 1 January 2001 is 05:00 UTC, 18000
    // seconds after the epoch.
    EXPECT_EQ(TmToSystemTime({.tm_mday = 1, .tm_year = 101}), 5 * 3600);
    EXPECT_EQ((std::vector{YearFromSystemTime(0), MonthFromSystemTime(0), DayFromSystemTime(0)}),
              (std::vector{2000, 12, 31}));

    std::string buffer(5, '#');
    // The result is the room the whole text needs, "19:00:00" and its closing zero. Only four
    // characters are written, without a zero, and the fifth stays.
    EXPECT_EQ(GetFormattedTime(0, buffer.data(), 4), 9);
    EXPECT_EQ(buffer, "19:0#");
}

TEST(TimeStr, ShowsTheWallTimeInTheUsersFormats) {
    test::ScopedEnv_t const locale("LC_TIME", "de_DE.UTF-8");
    glo::Time_t const time(2007, 3, 4, 20, 0, 0);
    // 19800 seconds are 5.5 hours, which carry 20:00 over midnight into 5 March.
    BasicTimeStr_t<wchar_t> const shifted(time, glo::TimeSpan_t(19800));
    EXPECT_EQ(shifted.Date() + L' ' + shifted.Time() + shifted.TimeZone(), L"05.03.07 01:30:00(UTC+5.5)");
    EXPECT_EQ(BasicTimeStr_t<char>(time).TimeZone(), "");

    std::pair<double, wchar_t const*> const offsets[] = {
        {0, L""}, {-8, L"-8"}, {5.75, L"+5.75"}, {10, L"+10"}, {12.75, L"+12.75"}};
    for (auto const& [hours, text] : offsets) EXPECT_EQ(TimeZoneOffset(hours), text);
}

}  // namespace
}  // namespace win
