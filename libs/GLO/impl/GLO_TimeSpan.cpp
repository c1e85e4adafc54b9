/*
 * Splits a span of seconds into units and writes it as a clock or as words. Both clock versions
 * share ClockText and differ in whether the word for days is translated. The span is rounded
 * first, then split, then printed as the flags ask.
 */
#include "GLO_TimeSpan.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "GLO_Cast.h"
#include "GLO_Encoding.h"
#include "GLO_Resource.h"

namespace glo {
namespace {

constexpr std::int32_t cMinute = 60;
constexpr std::int32_t cHour = 60 * cMinute;
constexpr std::int32_t cDay = 24 * cHour;

// The English key doubles as the text when the table has no translation.
std::wstring Text(wchar_t const* key, Items_t<std::wstring> const& items = {}) {
    return win::Localized({key, L"GLO"}, items);
}

// Rounding comes before splitting, so that it carries into the larger units.
double AsShown(double seconds, TimeSpan_t::SecFlag_t flag) {
    switch (flag) {
        // 3599 seconds become 3600 and show as 1:00, where rounding the minutes after the split
        // would give 0:60.
        case TimeSpan_t::SecFlag_t::RoundToMinutes: return std::round(seconds / cMinute) * cMinute;
        case TimeSpan_t::SecFlag_t::Hundredths: return std::round(seconds * 100) / 100;
        default: return seconds;
    }
}

std::wstring ClockText(TimeSpan_t span, TimeSpan_t::DayFlag_t dayFlag, TimeSpan_t::SecFlag_t secFlag,
                       TimeSpan_t::HourFlag_t hourFlag, bool localize) {
    auto const units = TimeSpan_t(AsShown(span.Seconds(), secFlag)).Units();
    std::int64_t days = units.days;
    std::int64_t hours = units.hours;
    std::wostringstream out;
    // Keeps a user's locale from grouping digits, so 1000 hours stay "1000".
    out.imbue(std::locale::classic());
    out << std::setfill(L'0');

    if (dayFlag == TimeSpan_t::DayFlag_t::Show && days > 0) {
        wchar_t const* const word = days == 1 ? L"day" : L"days";
        out << days << L' ' << (localize ? Text(word) : word) << L' ';
    } else if (dayFlag == TimeSpan_t::DayFlag_t::AsHours) {
        // One day and two hours become 26 hours.
        hours += std::exchange(days, 0) * 24;
    }
    // Hours also appear as 0 when there are days, so one day and five minutes give "0:05" after
    // the days. The width holds only for the next number: minutes are padded after hours but not
    // when they come first, as in "1:05" for 65 seconds.
    if (hourFlag == TimeSpan_t::HourFlag_t::Always || days + hours != 0) out << hours << L':' << std::setw(2);
    out << units.minutes;
    if (secFlag == TimeSpan_t::SecFlag_t::RoundToMinutes) return out.str();

    out << L':' << std::setw(2) << clamp_cast<int>(units.seconds);
    int const hundredths = clamp_cast<int>(std::round(std::fmod(units.seconds, 1) * 100));
    // Whole seconds get no fraction even with this flag: 5.25 gives "0:05.25", but 5 gives "0:05".
    if (secFlag == TimeSpan_t::SecFlag_t::Hundredths && hundredths != 0) out << L'.' << std::setw(2) << hundredths;
    return out.str();
}

}  // namespace

TimeSpan_t::Units_t TimeSpan_t::Units() const {
    // Each unit is taken from the remainder of the next larger one: 90061 seconds are one day, one
    // hour, one minute and one second.
    return {.days = clamp_cast<std::int32_t>(mSeconds / cDay),
            .hours = clamp_cast<std::int16_t>(std::fmod(mSeconds, cDay) / cHour),
            .minutes = clamp_cast<std::int16_t>(std::fmod(mSeconds, cHour) / cMinute),
            .seconds = std::fmod(mSeconds, cMinute)};
}

std::wstring TimeSpan_t::Duration() const {
    auto const seconds = clamp_cast<std::uint32_t>(mSeconds);
    std::uint32_t minutes = seconds / cMinute;
    if (minutes % 60 != 0) ++minutes;

    if (minutes >= 60) {
        return Text(L"%1$@ hour(s), %2$@ minute(s)", {std::to_wstring(minutes / 60), std::to_wstring(minutes % 60)});
    }
    if (minutes > 0) return Text(L"%1$@ minute(s)", std::to_wstring(minutes));
    return Text(L"%1$@ second(s)", std::to_wstring(seconds));
}

std::wstring TimeSpan_t::Str(DayFlag_t days, SecFlag_t seconds, HourFlag_t hours) const {
    return ClockText(*this, days, seconds, hours, true);
}

std::string TimeSpan_t::NStr(DayFlag_t days, SecFlag_t seconds, HourFlag_t hours) const {
    // Without translation the text holds only digits, punctuation and English words, so ASCII
    // loses nothing.
    return string(ClockText(*this, days, seconds, hours, false), win::AsciiEncoding());
}

}  // namespace glo
