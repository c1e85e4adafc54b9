/*
 * Checks calendar functions on small date and time structures against std::chrono as an
 * independent reference. Civil and Date convert between the two forms, so a test can walk or draw
 * days on the std::chrono side and compare the functions with a plain count made there. Weeks
 * start on Sunday, and the first day of a month or year lies in week 1. Literal tables cover
 * chosen weeks, invalid input and the ends of the year range, where a query answers 0 and a
 * refused move returns 1.
 */
#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "route/MDB_Calendar.h"

namespace {

using namespace std::chrono;

// Needs a real date within the years of std::chrono, which end at 32767; beyond them the result is
// unspecified. The tests of invalid dates and of year 65535 therefore compare fields instead.
sys_days Civil(date_type const& date) {
    return sys_days(year_month_day(year(date.year), month(date.month), day(date.day)));
}

// The inverse of Civil. A negative year would wrap in the 16-bit field, so callers stay at year 1
// or later.
date_type Date(year_month_day const& civil) {
    return {static_cast<std::uint16_t>(static_cast<int>(civil.year())),
            static_cast<std::uint8_t>(static_cast<unsigned>(civil.month())),
            static_cast<std::uint8_t>(static_cast<unsigned>(civil.day()))};
}

// 1 + the Sundays after the first day of the period up to the day: a week starts on each Sunday.
int CountedWeek(sys_days first, sys_days day) {
    int week = 1;
    // Begins a day late because week 1 already holds the first day: February 2015 starts on a
    // Sunday, and counting it would put that day in week 2. For August 2026, which starts on a
    // Saturday, the Sundays 2, 9, 16, 23 and 30 put the 31st in week 6.
    for (sys_days d = first + days(1); d <= day; d += days(1)) {
        week += weekday(d) == Sunday ? 1 : 0;
    }
    return week;
}

TEST(Calendar, EveryDayMatchesTheCivilCalendar) {
    sys_days const first = sys_days(year(1) / January / 1);
    sys_days const last = sys_days(year(9999) / December / 31);
    date_type previous = Date(year_month_day(first));
    time_type const midnight = {0, 0, 0};
    for (sys_days d = first; d <= last; d += days(1)) {
        year_month_day const civil(d);
        date_type const date = Date(civil);
        // Day numbers start at 1 for January 1 of year 1, hence the + 1; December 31, 9999 is
        // 3,652,059.
        std::uint32_t const expected = static_cast<std::uint32_t>((d - first).count() + 1);
        ASSERT_EQ(mdb_date_to_ad_days(&date), expected) << expected;
        // c_encoding runs from 0 for Sunday to 6 for Saturday, so the expected values are 1 to 7
        // and 0 stays free for an invalid date.
        ASSERT_EQ(day_of_week(&date), weekday(d).c_encoding() + 1u) << expected;
        ASSERT_EQ(day_of_year(&date), (d - sys_days(civil.year() / January / 1)).count() + 1) << expected;
        // The local variable last hides the one in std::chrono, so the latter needs its full name.
        ASSERT_EQ(days_in_month(&date),
                  static_cast<unsigned>((civil.year() / civil.month() / std::chrono::last).day()));
        ASSERT_EQ(days_in_year(&date), civil.year().is_leap() ? 366 : 365);
        if (d != first) {
            // The move works in place, so it gets copies. Adding 1440 minutes to yesterday's
            // midnight must give today, which tests the carry at each end of a month or year.
            date_type next = previous;
            time_type time = midnight;
            ASSERT_EQ(mdb_offset_date_time(&next, &time, 1440), 0);
            ASSERT_EQ(Civil(next), d) << expected;
        }
        previous = date;
    }
}

TEST(Calendar, WeeksStartOnSundayAndWeekOneHoldsTheFirstDay) {
    struct {
        date_type date;
        int weekOfMonth, weeksInMonth, weekOfYear, weeksInYear;
    } const cases[] = {
        {{2026, 12, 29}, 5, 5, 53, 53},  // The year starts on a Thursday.
        {{2026, 8, 31}, 6, 6, 36, 53},   // A month of 31 days that starts on a Saturday spans six weeks.
        {{2015, 2, 1}, 1, 4, 6, 53},     // A common February that starts on a Sunday fills four weeks.
        {{2012, 1, 1}, 1, 5, 1, 53},     // A leap year that starts on a Sunday.
        {{2012, 12, 31}, 6, 6, 53, 53},
        {{2000, 12, 31}, 6, 6, 54, 54},  // A leap year that starts on a Saturday reaches week 54.
        {{2000, 1, 1}, 1, 6, 1, 54},
        {{2000, 1, 2}, 2, 6, 2, 54},
    };
    for (auto const& c : cases) {
        // The unary plus turns the 8-bit month and day into int, which a stream would otherwise
        // print as characters.
        EXPECT_EQ(week_of_month(&c.date), c.weekOfMonth) << c.date.year << '-' << +c.date.month << '-' << +c.date.day;
        EXPECT_EQ(weeks_in_month(&c.date), c.weeksInMonth) << c.date.year << '-' << +c.date.month;
        EXPECT_EQ(week_of_year(&c.date), c.weekOfYear) << c.date.year << '-' << +c.date.month << '-' << +c.date.day;
        EXPECT_EQ(weeks_in_year(&c.date), c.weeksInYear) << c.date.year;
    }
    // 28 years hold every kind of year: each weekday for its first day, leap and common. Years 1, 1900 and 9999 too.
    for (int y : {1,    1900, 9999, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012,
                  2013, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027}) {
        sys_days const newYear = sys_days(year(y) / January / 1);
        sys_days const yearEnd = sys_days(year(y) / December / 31);
        // Counts as CountedWeek does, but as a running total, which avoids a recount from January
        // 1 for each day. After the loop it is the week of December 31, and so the number of weeks
        // in the year.
        int yearWeek = 1;
        for (sys_days d = newYear; d <= yearEnd; d += days(1)) {
            year_month_day const civil(d);
            date_type const date = Date(civil);
            yearWeek += d != newYear && weekday(d) == Sunday ? 1 : 0;
            sys_days const monthStart = sys_days(civil.year() / civil.month() / 1);
            ASSERT_EQ(week_of_year(&date), yearWeek) << y << ' ' << (d - newYear).count();
            ASSERT_EQ(week_of_month(&date), CountedWeek(monthStart, d)) << y << ' ' << (d - newYear).count();
            // A month has as many weeks as the week number of its last day. Asking from each day
            // shows that the day passed in makes no difference.
            ASSERT_EQ(weeks_in_month(&date),
                      CountedWeek(monthStart, sys_days(civil.year() / civil.month() / std::chrono::last)));
        }
        date_type const any = {static_cast<std::uint16_t>(y), 6, 15};
        EXPECT_EQ(weeks_in_year(&any), yearWeek) << y;
    }
}

TEST(Calendar, MinuteOffsetsMatchClockArithmetic) {
    std::mt19937 random(25);
    // The reference adds durations to one time point, so it needs no carry rules of its own. A
    // failed ASSERT leaves just this lambda, and the loops below go on.
    auto const check = [](date_type start, time_type startTime, std::int32_t minutes) {
        sys_seconds const expected = Civil(start) + hours(startTime.hour) + std::chrono::minutes(startTime.minute) +
                                     seconds(startTime.second) + std::chrono::minutes(minutes);
        date_type date = start;
        time_type time = startTime;
        ASSERT_EQ(mdb_offset_date_time(&date, &time, minutes), 0) << minutes;
        sys_seconds const moved =
            Civil(date) + hours(time.hour) + std::chrono::minutes(time.minute) + seconds(time.second);
        ASSERT_EQ(moved, expected) << start.year << '-' << +start.month << '-' << +start.day << " + " << minutes;
    };
    // Around the ends of days, months and years: a date near an end, moved by a little over a day either way.
    for (int i = 0; i < 20000; ++i) {
        // Picks the last day of a month or, with the random extra day, the first of the next.
        // Stopping at year 9998 keeps that day no later than January 1, 9999.
        year_month_day_last const monthEnd(year(static_cast<int>(1 + random() % 9998)),
                                           month_day_last(month(static_cast<unsigned>(1 + random() % 12))));
        sys_days const day = sys_days(monthEnd) + days(random() % 2);
        time_type const time = {static_cast<std::uint8_t>(random() % 24), static_cast<std::uint8_t>(random() % 60),
                                static_cast<std::uint8_t>(random() % 60)};
        // Offsets run from -3000 to 3000 minutes, at most two days and two hours either way.
        check(Date(year_month_day(day)), time, static_cast<std::int32_t>(random() % 6001) - 3000);
    }
    // Anywhere, by any amount that stays in the civil calendar's years.
    for (int i = 0; i < 20000; ++i) {
        // A million days are about 2,738 years, and a 32-bit count of minutes reaches about 4,083
        // years either way. Starting at 4200 thus keeps the results between about year 117 and
        // year 11020, which Civil can convert.
        date_type const date = Date(year_month_day(sys_days(year(4200) / January / 1) + days(random() % 1000000)));
        time_type const time = {static_cast<std::uint8_t>(random() % 24), static_cast<std::uint8_t>(random() % 60), 7};
        check(date, time, static_cast<std::int32_t>(random()));
    }
    check({1, 1, 1}, {0, 0, 0}, 0x7FFFFFFF);
    // The least 32-bit value is written as a difference because 2147483648 does not fit in an int.
    check({9999, 12, 31}, {23, 59, 0}, -0x7FFFFFFF - 1);
}

TEST(Calendar, InvalidValuesIndexNothing) {
    date_type const dates[] = {{2024, 0, 1},  {2024, 13, 1}, {2024, 255, 1}, {2024, 1, 0}, {2024, 1, 32},
                               {2023, 2, 29}, {2024, 2, 30}, {2024, 4, 31},  {0, 1, 1},    {2024, 12, 255}};
    for (auto const& date : dates) {
        EXPECT_EQ(mdb_date_to_ad_days(&date), 0u) << date.year << '-' << +date.month << '-' << +date.day;
        EXPECT_EQ(day_of_week(&date), 0);
        EXPECT_EQ(day_of_year(&date), 0);
        EXPECT_EQ(week_of_month(&date), 0);
        EXPECT_EQ(week_of_year(&date), 0);
        date_type moved = date;
        time_type time = {12, 0, 0};
        // A move that went through would show as hour 13; the checks below want the day and hour
        // unchanged after the refusal.
        EXPECT_EQ(mdb_offset_date_time(&moved, &time, 60), 1);
        EXPECT_EQ(moved.day, date.day);
        EXPECT_EQ(time.hour, 12);
    }
    // The month values read the year and the month alone.
    struct {
        date_type date;
        int daysInMonth, daysInYear, weeksInMonth, weeksInYear;
    } const months[] = {
        {{2024, 0, 1}, 0, 366, 0, 53},  {{2024, 13, 9}, 0, 366, 0, 53},  {{0, 5, 1}, 0, 0, 0, 0},
        {{2023, 2, 0}, 28, 365, 5, 53}, {{1900, 2, 99}, 28, 365, 5, 53},
    };
    // A bad month clears the two month values but not the year's, while year 0 clears all four.
    // Days 0 and 99 change nothing. 1900 is divisible by 100 but not by 400, so its February has
    // 28 days.
    for (auto const& m : months) {
        EXPECT_EQ(days_in_month(&m.date), m.daysInMonth) << m.date.year << '-' << +m.date.month;
        EXPECT_EQ(days_in_year(&m.date), m.daysInYear) << m.date.year;
        EXPECT_EQ(weeks_in_month(&m.date), m.weeksInMonth) << m.date.year << '-' << +m.date.month;
        EXPECT_EQ(weeks_in_year(&m.date), m.weeksInYear) << m.date.year;
    }
    // The time of day is checked even when the offset is 0. The other rows would step before
    // January 1 of year 1 or past the end of year 65535.
    struct {
        date_type date;
        time_type time;
        std::int32_t minutes;
    } const refused[] = {
        {{2024, 5, 5}, {24, 0, 0}, 0}, {{2024, 5, 5}, {0, 60, 0}, 0},     {{2024, 5, 5}, {0, 0, 60}, 0},
        {{1, 1, 1}, {0, 0, 0}, -1},    {{65535, 12, 31}, {23, 59, 5}, 1}, {{1, 1, 1}, {0, 0, 0}, -0x7FFFFFFF - 1},
    };
    for (auto const& r : refused) {
        date_type date = r.date;
        time_type time = r.time;
        EXPECT_EQ(mdb_offset_date_time(&date, &time, r.minutes), 1) << r.date.year << ' ' << r.minutes;
        EXPECT_EQ(date.year, r.date.year);
        EXPECT_EQ(time.minute, r.time.minute);
    }
    // The last minute of the range can still be reached: 23:58:05 plus one minute is 23:59:05,
    // while one minute more was refused above.
    date_type last = {65535, 12, 31};
    time_type almost = {23, 58, 5};
    EXPECT_EQ(mdb_offset_date_time(&last, &almost, 1), 0);
    EXPECT_EQ(almost.minute, 59);
}

}  // namespace
