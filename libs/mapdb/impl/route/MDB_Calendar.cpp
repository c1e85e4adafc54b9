// Calendar arithmetic: day numbers from 1 January of year 1, weekdays, weeks of the month and of the year, lengths of
// months and years, and date-time offsets.
#include "route/MDB_Calendar.h"

#include "bits/MDB_Status.h"

namespace {

constexpr std::uint32_t cDaysIn400Years = 146097;
constexpr std::uint32_t cDaysIn100Years = 36524;
constexpr std::uint32_t cDaysIn4Years = 1461;
constexpr std::int64_t cMinutesPerDay = 1440;
constexpr std::uint32_t cLastYear = 0xFFFF;

// Days before each month of a common year.
constexpr std::uint16_t cDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeap(std::uint32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidMonth(date_type const* date) {
    return date->year >= 1 && date->month >= 1 && date->month <= 12;
}

std::uint8_t MonthLength(std::uint32_t year, std::uint32_t month) {
    std::uint32_t const length = cDaysBeforeMonth[month] - cDaysBeforeMonth[month - 1];
    return static_cast<std::uint8_t>(month == 2 && IsLeap(year) ? length + 1 : length);
}

bool IsValid(date_type const* date) {
    return IsValidMonth(date) && date->day >= 1 && date->day <= MonthLength(date->year, date->month);
}

// The day of the year of a valid date.
std::uint32_t OrdinalDay(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return cDaysBeforeMonth[month - 1] + (month > 2 && IsLeap(year) ? 1 : 0) + day;
}

std::uint32_t DayNumber(std::uint32_t year, std::uint32_t ordinalDay) {
    std::uint32_t const before = year - 1;
    return before * 365 + before / 4 - before / 100 + before / 400 + ordinalDay;
}

// 1 = Sunday … 7 = Saturday.
std::uint32_t Weekday(std::uint32_t dayNumber) {
    return dayNumber % 7 + 1;
}

// The week, counted from 1, of the day `ordinalDay` of a period whose first day falls on `firstWeekday`.
std::uint8_t WeekOf(std::uint32_t ordinalDay, std::uint32_t firstWeekday) {
    return static_cast<std::uint8_t>((ordinalDay - 1 + firstWeekday - 1) / 7 + 1);
}

std::uint8_t WeekOfMonth(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return WeekOf(day, Weekday(DayNumber(year, OrdinalDay(year, month, 1))));
}

std::uint8_t WeekOfYear(std::uint32_t year, std::uint32_t ordinalDay) {
    return WeekOf(ordinalDay, Weekday(DayNumber(year, 1)));
}

// The date of day number `dayNumber` (1 or more).
date_type DateOf(std::uint32_t dayNumber) {
    std::uint32_t rest = dayNumber - 1;
    std::uint32_t const cycles400 = rest / cDaysIn400Years;
    rest %= cDaysIn400Years;
    std::uint32_t const centuries = rest / cDaysIn100Years < 4 ? rest / cDaysIn100Years : 3;
    rest -= centuries * cDaysIn100Years;
    std::uint32_t const cycles4 = rest / cDaysIn4Years;
    rest %= cDaysIn4Years;
    std::uint32_t const years = rest / 365 < 4 ? rest / 365 : 3;
    rest -= years * 365;
    std::uint32_t const year = cycles400 * 400 + centuries * 100 + cycles4 * 4 + years + 1;
    std::uint32_t month = 1;
    while (month < 12 && rest >= OrdinalDay(year, month + 1, 1) - 1) {
        ++month;
    }
    std::uint32_t const day = rest + 1 - (OrdinalDay(year, month, 1) - 1);
    return {static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

}  // namespace

int mdb_offset_date_time(date_type* date, time_type* time, std::int32_t minutes) {
    if (!IsValid(date) || time->hour >= 24 || time->minute >= 60 || time->second >= 60) {
        return MDB_FAILED;
    }
    std::int64_t const moment = (static_cast<std::int64_t>(mdb_date_to_ad_days(date)) - 1) * cMinutesPerDay +
                                time->hour * 60 + time->minute + minutes;
    std::int64_t const lastDay = DayNumber(cLastYear, 365 + (IsLeap(cLastYear) ? 1 : 0));
    if (moment < 0 || moment >= lastDay * cMinutesPerDay) {
        return MDB_FAILED;
    }
    *date = DateOf(static_cast<std::uint32_t>(moment / cMinutesPerDay + 1));
    std::int64_t const minuteOfDay = moment % cMinutesPerDay;
    time->hour = static_cast<std::uint8_t>(minuteOfDay / 60);
    time->minute = static_cast<std::uint8_t>(minuteOfDay % 60);
    return MDB_DONE;
}

std::uint32_t mdb_date_to_ad_days(date_type const* date) {
    return IsValid(date) ? DayNumber(date->year, OrdinalDay(date->year, date->month, date->day)) : 0;
}

std::uint8_t day_of_week(date_type const* date) {
    return IsValid(date) ? static_cast<std::uint8_t>(Weekday(mdb_date_to_ad_days(date))) : 0;
}

std::uint16_t day_of_year(date_type const* date) {
    return IsValid(date) ? static_cast<std::uint16_t>(OrdinalDay(date->year, date->month, date->day)) : 0;
}

std::uint8_t week_of_month(date_type const* date) {
    return IsValid(date) ? WeekOfMonth(date->year, date->month, date->day) : 0;
}

std::uint8_t week_of_year(date_type const* date) {
    return IsValid(date) ? WeekOfYear(date->year, OrdinalDay(date->year, date->month, date->day)) : 0;
}

std::uint8_t days_in_month(date_type const* date) {
    return IsValidMonth(date) ? MonthLength(date->year, date->month) : 0;
}

std::uint16_t days_in_year(date_type const* date) {
    return date->year >= 1 ? static_cast<std::uint16_t>(IsLeap(date->year) ? 366 : 365) : 0;
}

std::uint8_t weeks_in_month(date_type const* date) {
    return IsValidMonth(date) ? WeekOfMonth(date->year, date->month, MonthLength(date->year, date->month)) : 0;
}

std::uint8_t weeks_in_year(date_type const* date) {
    return date->year >= 1 ? WeekOfYear(date->year, IsLeap(date->year) ? 366 : 365) : 0;
}
