// Calendar time in the system's zone and the user's formats.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "GLO_Encoding.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace win {

// Seconds since 2001-01-01 00:00:00 UTC.
using SystemTime_t = double;

SystemTime_t TmToSystemTime(std::tm const& localTime);
std::tm SystemTimeToTm(SystemTime_t time);
int YearFromSystemTime(SystemTime_t time);
int MonthFromSystemTime(SystemTime_t time);  // From 1.
int DayFromSystemTime(SystemTime_t time);

// They copy at most `size` characters, add no terminator, and give the whole length plus 1.
// For wchar_t, and for char in the system encoding.
template <class Char>
std::int32_t GetFormattedDate(SystemTime_t time, Char* buffer, std::int32_t size);
template <class Char>
std::int32_t GetFormattedTime(SystemTime_t time, Char* buffer, std::int32_t size);

// "+5.5" or "-8"; nothing for 0.
std::wstring TimeZoneOffset(double hours);

// A moment as the user reads it, in the local zone or at an offset.
template <class Char>
class BasicTimeStr_t {
public:
    explicit BasicTimeStr_t(glo::Time_t time);
    BasicTimeStr_t(glo::Time_t time, glo::TimeSpan_t utcOffset);

    std::basic_string<Char> Time() const;
    std::basic_string<Char> Date() const;
    std::basic_string<Char> TimeZone() const;  // "(UTC+5.5)"; nothing for the local zone.

private:
    std::tm mWallTime;
    glo::Optional_t<glo::TimeSpan_t> mUtcOffset;
};

}  // namespace win
