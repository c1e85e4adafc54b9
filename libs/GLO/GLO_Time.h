#pragma once

#include <compare>
#include <cstdint>
#include <ctime>

#include "GLO_TimeSpan.h"

namespace glo {

// A moment, as signed 32-bit seconds since 1970 UTC; so time ends in January 2038. It has no zone: an offset
// (east is positive) enters only where fields become a time or a time becomes fields.
class Time_t {
public:
    Time_t();                               // Now.
    explicit Time_t(std::int32_t seconds);  // Never -1, which is reserved.

    // Months count from 1. Fields beyond their range carry over; a moment that does not fit raises OutOfRange_t.
    explicit Time_t(std::tm const& utc);
    Time_t(std::uint16_t year, std::uint16_t month, std::uint16_t day, TimeSpan_t utcOffset = {});  // At noon.
    Time_t(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour, std::uint16_t minute,
           std::uint16_t second, TimeSpan_t utcOffset = {});

    std::int32_t Seconds() const { return mSeconds; }
    void Set(std::int64_t seconds);  // OutOfRange_t beyond 32 bits.

    // By whole seconds, rounded. OutOfRange_t, and no change, when that leads before 1970 or past the end.
    Time_t& operator+=(TimeSpan_t span);
    Time_t& operator-=(TimeSpan_t span) { return *this += -span; }

    std::tm TimeZone(TimeSpan_t utcOffset) const;  // The wall time at that offset.

    TimeSpan_t operator-(Time_t other) const { return TimeSpan_t(static_cast<double>(mSeconds) - other.mSeconds); }
    auto operator<=>(Time_t const&) const = default;

private:
    std::int32_t mSeconds;
};

// The local zone's offset without daylight saving.
TimeSpan_t LocalStdUtcOffset();

// The local zone's whole offset at a local wall time.
TimeSpan_t LocalDstUtcOffset(std::tm const& localTime);

}  // namespace glo
