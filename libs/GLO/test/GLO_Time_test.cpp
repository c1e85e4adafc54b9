/*
 * Checks the time and date classes against fixed values: calendar fields against seconds since
 * 1970, spans against their text, and the errors raised at the ends of the range. Two tests set TZ
 * through a ScopedEnv_t, which has to stay in scope for as long as the calls that depend on the
 * zone. The tests share no objects, so their order does not matter.
 */
#include "GLO_Date.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "GLO_Timer.h"
#include "Test_Expect.h"
#include "Test_Home.h"

namespace glo {
namespace {

TEST(Time, FieldsMeanTheSameInEveryZone) {
    for (char const* zone : {"UTC", "America/Caracas", "Europe/Moscow"}) {
        test::ScopedEnv_t const local("TZ", zone);
        // Without a time of day the fields mean noon UTC: midnight is 1172966400, and 43200 more
        // gives 1173009600. In the next line the offset is subtracted from midnight.
        EXPECT_EQ(Time_t(2007, 3, 4).Seconds(), 1173009600);
        EXPECT_EQ(Time_t(2007, 3, 4, 0, 0, 0, TimeSpan_t(3600)).Seconds(), 1172962800);
        // Fields beyond their usual range carry over: day 0 of March 2012 is 29 February, and
        // second 60 moves it to midnight on 1 March.
        EXPECT_EQ(Time_t(2012, 3, 0, 23, 59, 60), Time_t(1330560000));
        EXPECT_EQ(Time_t(2038, 1, 19, 3, 14, 7).Seconds(), INT32_MAX);
    }
}

TEST(Time, WhatDoesNotFitIsRefused) {
    EXPECT_THROW(Time_t(2038, 1, 19, 3, 14, 8), OutOfRange_t);
    // The message shows the fields as std::tm counts them, so 1969 reads 69 and December reads 11.
    EXPECT_EQ(test::Raised<OutOfRange_t>([] { Time_t(1969, 12, 31, 23, 59, 59); }).Message(),
              L"Year 69\nMonth 11\nDay 31\nHour 23\nMinute 59\nSecond 59\nTarget Utc Offset 0\nLocal Utc Offset 0");
    EXPECT_FAILED_ASSERTION(Time_t(-1));
}

TEST(Time, MovesByWholeSecondsOrNotAtAll) {
    Time_t time(5);
    // The span is rounded before it is applied, halves away from zero. Were the result rounded
    // instead, 6 - 0.5 would give 6 again, not 5.
    EXPECT_EQ((time += TimeSpan_t(0.5)).Seconds(), 6);
    EXPECT_EQ((time += TimeSpan_t(0.49)).Seconds(), 6);
    EXPECT_EQ((time -= TimeSpan_t(0.5)).Seconds(), 5);
    // From 5 these lead to -5, to 2147483648, which is one above INT32_MAX, and far beyond. A
    // refused step leaves the time at 5, which the next line relies on: 5 + 2147483648 =
    // 2147483653.
    for (double const span : {-10., 2147483643., 1e300}) EXPECT_THROW(time += TimeSpan_t(span), OutOfRange_t);
    EXPECT_EQ(time - Time_t(INT32_MIN), TimeSpan_t(2147483653.));
}

TEST(Time, ShowsItsWallTimeAtAnOffset) {
    std::tm const wall = Time_t(0).TimeZone(TimeSpan_t(-18000));
    EXPECT_EQ((std::vector{wall.tm_year, wall.tm_mon, wall.tm_mday, wall.tm_hour, wall.tm_yday}),
              (std::vector{69, 11, 31, 19, 364}));
}

TEST(LocalOffset, IsGivenWithAndWithoutDaylightSaving) {
    // POSIX zone strings reverse the sign, so AAA-10 is ten hours ahead of UTC. The two zones keep
    // daylight time in opposite halves of the year, so one of them tests the harder case in
    // whatever season this runs.
    for (char const* zone : {"AAA-10BBB,M10.1.0,M4.1.0", "AAA-10BBB,M4.1.0,M10.1.0"}) {
        test::ScopedEnv_t const local("TZ", zone);
        EXPECT_EQ(LocalStdUtcOffset().Seconds(), 36000);
    }
    test::ScopedEnv_t const local("TZ", "America/Chicago");
    EXPECT_EQ(LocalDstUtcOffset(Date_t(2007, 7, 1).Tm()).Seconds(), -5 * 3600);
    EXPECT_EQ(LocalDstUtcOffset(Date_t(2007, 1, 1).Tm()).Seconds(), -6 * 3600);
}

TEST(TimeSpan, DurationErrsOnTheLongSide) {
    // Exactly 60 seconds already reads as 2 minutes, but from an hour on only a started minute is
    // rounded up: 7199 becomes 120 minutes. The last text matches 4294967295 seconds, the 32-bit
    // maximum, taken up to the next minute.
    std::pair<double, wchar_t const*> const cases[] = {{-5, L"0 second(s)"},
                                                       {30, L"30 second(s)"},
                                                       {60, L"2 minute(s)"},
                                                       {3600, L"1 hour(s), 0 minute(s)"},
                                                       {7199, L"2 hour(s), 0 minute(s)"},
                                                       {1e12, L"1193046 hour(s), 29 minute(s)"}};
    for (auto const& [seconds, text] : cases) EXPECT_EQ(TimeSpan_t(seconds).Duration(), text);
}

TEST(TimeSpan, ClockTextRoundsBeforeItSplits) {
    using enum TimeSpan_t::DayFlag_t;
    using enum TimeSpan_t::SecFlag_t;
    using enum TimeSpan_t::HourFlag_t;
    // Rounding can carry into a higher unit: 3599 seconds become 60 minutes and so "1:00". Whole
    // cuts the half second of 3725.5, and Hundredths leaves out a fraction of zero, as 1.996
    // shows. UnlessZero still prints the hour of 172861, although it is 0 once the two days are
    // dropped.
    struct {
        double span;
        TimeSpan_t::DayFlag_t days;
        TimeSpan_t::SecFlag_t seconds;
        TimeSpan_t::HourFlag_t hours;
        std::string text;
    } const cases[] = {
        {3725.5, Show, Whole, Always, "1:02:05"},       {3725.5, Show, Hundredths, Always, "1:02:05.50"},
        {3725.5, Show, RoundToMinutes, Always, "1:02"}, {125, Show, Whole, UnlessZero, "2:05"},
        {90061, Show, Whole, Always, "1 day 1:01:01"},  {90061, AsHours, Whole, Always, "25:01:01"},
        {172861, Drop, Whole, UnlessZero, "0:01:01"},   {1.996, Show, Hundredths, Always, "0:00:02"},
        {3599, Show, RoundToMinutes, Always, "1:00"},   {172799, Show, RoundToMinutes, Always, "2 days 0:00"},
    };
    for (auto const& [span, days, seconds, hours, text] : cases) {
        EXPECT_EQ(TimeSpan_t(span).NStr(days, seconds, hours), text);
        EXPECT_EQ(TimeSpan_t(span).Str(days, seconds, hours), std::wstring(text.begin(), text.end()));
    }
}

TEST(Date, OrdersByYearMonthAndDay) {
    // This is 23:00 UTC on 3 March; a zone an hour or more to the east would already have the 4th.
    EXPECT_EQ(Date_t(Time_t(1172962800)), Date_t(2007, 3, 3));
    EXPECT_TRUE(Date_t(2006, 12, 31).less_than(Date_t(2007, 1, 1)));
    EXPECT_FALSE(Date_t(2007, 2, 1).less_than(Date_t(2007, 1, 31)));
}

TEST(MonthTable, TakesAbbreviationsInAnyCase) {
    EXPECT_EQ(MonthTable_t::GetMonthInfo(L"Feb").number, 2);
    // The table knows no year, so February has its leap-year length.
    EXPECT_EQ(MonthTable_t::GetMonthInfo(L"FEB").largestDay, 29);
    EXPECT_THROW(MonthTable_t::GetMonthInfo(L"February"), BadMonthAbbreviation_t);
}

TEST(UpTime, DifferencesAreWholeMilliseconds) {
    EXPECT_EQ(win::DeltaAbsolute(2'500'000, 1'000'000), 1);
    // Seven milliseconds before an absolute time of one millisecond lies below zero, and the
    // difference must still be -7.
    EXPECT_EQ(win::DeltaAbsolute(win::SubDurationFromAbsolute(1'000'000, 7), 1'000'000), -7);
}

}  // namespace
}  // namespace glo
