// The Gregorian calendar, counted back to 1 January of year 1, with weeks that start on Sunday.
//
// A date is valid when its year is 1 or more, its month 1 to 12 and its day 1 to the length of that month; a time is
// valid when its hour is below 24 and its minute and second below 60. Every function checks what it reads: a value
// that is not valid answers 0 and indexes no table. Week 1 of a month or a year is the week that holds its first day.
#pragma once

#include <cstdint>

#include "roads/MDB_RouteConfig.h"

// Moves the date and time by the minutes, forwards or backwards, across day, month and year ends; the seconds stay.
// 0; 1 for an invalid date or time, or a result before 1 January of year 1 or after the year 65535, which leaves both
// unchanged.
int mdb_offset_date_time(date_type* date, time_type* time, std::int32_t minutes);

// The day number, 1 January of year 1 being day 1.
std::uint32_t mdb_date_to_ad_days(date_type const* date);
// 1 = Sunday … 7 = Saturday: the day number mod 7 + 1.
std::uint8_t day_of_week(date_type const* date);
// 1 for 1 January … 365 or 366 for 31 December.
std::uint16_t day_of_year(date_type const* date);
// 1 to 6.
std::uint8_t week_of_month(date_type const* date);
// 1 to 54.
std::uint8_t week_of_year(date_type const* date);

// These read only the year and the month (the year alone for a year's values); the day may be anything.
std::uint8_t days_in_month(date_type const* date);
std::uint16_t days_in_year(date_type const* date);
std::uint8_t weeks_in_month(date_type const* date);
std::uint8_t weeks_in_year(date_type const* date);
