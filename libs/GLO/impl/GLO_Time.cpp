/*
 * Keeps a point in time as 32-bit seconds since 1970 and converts it to and from calendar fields
 * at a given UTC offset. Fields are first read as if they were UTC, then the offset is subtracted;
 * TimeZone adds it back. Sums are formed in 64 bits and checked before they are narrowed.
 */
#include "GLO_Time.h"

#include <cmath>
#include <string>
#include <utility>

#include "GLO_Cast.h"
#include "GLO_Exception.h"
#include "Platform_Calendar.h"

namespace glo {
namespace {

// This value stands for no time: the constructor from seconds asserts against it and MakeTime
// throws.
constexpr std::int32_t cReserved = -1;

// Beyond any time, yet safe to add to one.
std::int64_t WholeSeconds(TimeSpan_t span) {
    // 2^40 seconds are some 35,000 years, far outside 32 bits, so a clamped span still ends up out
    // of range. fmin passes over a NaN, which therefore becomes the upper limit.
    constexpr double cLimit = 0x1p40;
    return static_cast<std::int64_t>(std::fmax(std::fmin(std::round(span.Seconds()), cLimit), -cLimit));
}

std::wstring Describe(std::tm const& fields, TimeSpan_t utcOffset) {
    std::int64_t const target = WholeSeconds(utcOffset);
    std::int64_t const local = WholeSeconds(LocalStdUtcOffset());
    // Year and month are shown as std::tm holds them: 2024 as 124, January as 0.
    std::pair<wchar_t const*, std::int64_t> const lines[] = {
        {L"Year ", fields.tm_year},        {L"\nMonth ", fields.tm_mon},
        {L"\nDay ", fields.tm_mday},       {L"\nHour ", fields.tm_hour},
        {L"\nMinute ", fields.tm_min},     {L"\nSecond ", fields.tm_sec - (target - local)},
        {L"\nTarget Utc Offset ", target}, {L"\nLocal Utc Offset ", local},
    };
    std::wstring text;
    for (auto const& [label, value] : lines) text += label + std::to_wstring(value);
    return text;
}

std::int32_t MakeTime(std::tm const& fields, TimeSpan_t utcOffset) {
    // Noon at an offset of 3600 is 11:00 UTC, hence the minus.
    std::int64_t const seconds = platform::FromUtcFields(fields) - WholeSeconds(utcOffset);
    if (seconds == cReserved || !std::in_range<std::int32_t>(seconds)) throw OutOfRange_t(Describe(fields, utcOffset));
    return static_cast<std::int32_t>(seconds);
}

}  // namespace

Time_t::Time_t() : Time_t(static_cast<std::int32_t>(std::time(nullptr))) {}

Time_t::Time_t(std::int32_t seconds) : mSeconds(seconds) {
    Assert(seconds != cReserved);
}

Time_t::Time_t(std::tm const& utc) : mSeconds(MakeTime(utc, {})) {}

// A date without a time means noon at the given offset.
Time_t::Time_t(std::uint16_t year, std::uint16_t month, std::uint16_t day, TimeSpan_t utcOffset)
    : Time_t(year, month, day, 12, 0, 0, utcOffset) {}

Time_t::Time_t(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour, std::uint16_t minute,
               std::uint16_t second, TimeSpan_t utcOffset)
    : mSeconds(MakeTime({second, minute, hour, day, month - 1, year - 1900}, utcOffset)) {}

void Time_t::Set(std::int64_t seconds) {
    small_cast(seconds, mSeconds);
}

Time_t& Time_t::operator+=(TimeSpan_t span) {
    std::int64_t const seconds = mSeconds + WholeSeconds(span);
    // Adding may not lead to a time before 1970, although the constructors accept one.
    if (seconds < 0) throw OutOfRange_t();
    Set(seconds);
    return *this;
}

std::tm Time_t::TimeZone(TimeSpan_t utcOffset) const {
    return platform::UtcFields(mSeconds + WholeSeconds(utcOffset));
}

TimeSpan_t LocalStdUtcOffset() {
    return TimeSpan_t(platform::StandardUtcOffset());
}

TimeSpan_t LocalDstUtcOffset(std::tm const& localTime) {
    // The same fields are read once as UTC and once as local time. Noon at two hours ahead of UTC
    // is 10:00 UTC, so the difference is +7200.
    return TimeSpan_t(static_cast<double>(platform::FromUtcFields(localTime) - platform::FromLocalFields(localTime)));
}

}  // namespace glo
