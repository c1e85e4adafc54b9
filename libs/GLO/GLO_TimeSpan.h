#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace glo {

// A length of time in seconds. It may be negative or fractional.
class TimeSpan_t {
public:
    static constexpr double mcSecondsPerMinute = 60.0;
    static constexpr double mcMinutesPerHour = 60.0;
    static constexpr double mcHoursPerDay = 24.0;

    // Each has the sign of the span.
    struct Units_t {
        std::int32_t days;
        std::int16_t hours;
        std::int16_t minutes;
        double seconds;
    };

    enum class DayFlag_t { Show, AsHours, Drop };
    enum class SecFlag_t { Whole, RoundToMinutes, Hundredths };
    enum class HourFlag_t { Always, UnlessZero };

    constexpr TimeSpan_t() = default;
    constexpr explicit TimeSpan_t(double seconds) : mSeconds(seconds) {}

    constexpr double Seconds() const { return mSeconds; }
    Units_t Units() const;

    // A localized estimate such as "3 minute(s)". It errs on the long side: 60 seconds are 2 minutes.
    std::wstring Duration() const;

    // Like a clock: "1 day 1:02:05.50". NStr() is not localized.
    std::wstring Str(DayFlag_t days, SecFlag_t seconds, HourFlag_t hours) const;
    std::string NStr(DayFlag_t days, SecFlag_t seconds, HourFlag_t hours) const;

    constexpr TimeSpan_t operator-() const { return TimeSpan_t(-mSeconds); }
    constexpr TimeSpan_t operator+(TimeSpan_t other) const { return TimeSpan_t(mSeconds + other.mSeconds); }
    constexpr TimeSpan_t operator-(TimeSpan_t other) const { return TimeSpan_t(mSeconds - other.mSeconds); }
    constexpr TimeSpan_t& operator+=(TimeSpan_t other) { return *this = *this + other; }
    constexpr TimeSpan_t& operator-=(TimeSpan_t other) { return *this = *this - other; }
    constexpr auto operator<=>(TimeSpan_t const&) const = default;

private:
    double mSeconds = 0;
};

}  // namespace glo
