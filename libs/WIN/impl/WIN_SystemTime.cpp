#include "WIN_SystemTime.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <type_traits>

#include "GLO_Cast.h"
#include "Platform_Calendar.h"
#include "Platform_Locale.h"

namespace win {
namespace {

constexpr std::int64_t cSystemEpoch = 978'307'200;

template <class Char>
std::basic_string<Char> As(std::wstring const& text) {
    if constexpr (std::is_same_v<Char, char>) {
        return glo::string(text, SystemEncoding());
    } else {
        return text;
    }
}

template <class Char>
std::int32_t CopyOut(std::wstring const& wideText, Char* buffer, std::int32_t size) {
    auto const text = As<Char>(wideText);
    if (size > 0) text.copy(buffer, size);
    return static_cast<std::int32_t>(text.size()) + 1;
}

}  // namespace

SystemTime_t TmToSystemTime(std::tm const& localTime) {
    return static_cast<double>(platform::FromLocalFields(localTime) - cSystemEpoch);
}

std::tm SystemTimeToTm(SystemTime_t time) {
    std::tm fields = platform::LocalFields(glo::clamp_cast<std::int64_t>(std::floor(time) + cSystemEpoch));
    fields.tm_wday = 0;
    return fields;
}

int YearFromSystemTime(SystemTime_t time) {
    return SystemTimeToTm(time).tm_year + 1900;
}

int MonthFromSystemTime(SystemTime_t time) {
    return SystemTimeToTm(time).tm_mon + 1;
}

int DayFromSystemTime(SystemTime_t time) {
    return SystemTimeToTm(time).tm_mday;
}

template <class Char>
std::int32_t GetFormattedDate(SystemTime_t time, Char* buffer, std::int32_t size) {
    return CopyOut(platform::FormatShortDate(SystemTimeToTm(time)), buffer, size);
}

template <class Char>
std::int32_t GetFormattedTime(SystemTime_t time, Char* buffer, std::int32_t size) {
    return CopyOut(platform::FormatTime(SystemTimeToTm(time)), buffer, size);
}

std::wstring TimeZoneOffset(double hours) {
    if (hours == 0) return {};
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << std::showpos << std::setprecision(std::abs(hours) < 10 ? 3 : 4) << hours;
    return text.str();
}

template <class Char>
BasicTimeStr_t<Char>::BasicTimeStr_t(glo::Time_t time) : mWallTime(platform::LocalFields(time.Seconds())) {}

template <class Char>
BasicTimeStr_t<Char>::BasicTimeStr_t(glo::Time_t time, glo::TimeSpan_t utcOffset)
    : mWallTime(time.TimeZone(utcOffset)), mUtcOffset(utcOffset) {}

template <class Char>
std::basic_string<Char> BasicTimeStr_t<Char>::Time() const {
    return As<Char>(platform::FormatTime(mWallTime));
}

template <class Char>
std::basic_string<Char> BasicTimeStr_t<Char>::Date() const {
    return As<Char>(platform::FormatShortDate(mWallTime));
}

template <class Char>
std::basic_string<Char> BasicTimeStr_t<Char>::TimeZone() const {
    if (!mUtcOffset.IsKnown()) return {};
    return As<Char>(L"(UTC" + TimeZoneOffset(mUtcOffset.Value().Seconds() / 60 / 60) + L")");
}

template std::int32_t GetFormattedDate(SystemTime_t, char*, std::int32_t);
template std::int32_t GetFormattedDate(SystemTime_t, wchar_t*, std::int32_t);
template std::int32_t GetFormattedTime(SystemTime_t, char*, std::int32_t);
template std::int32_t GetFormattedTime(SystemTime_t, wchar_t*, std::int32_t);
template class BasicTimeStr_t<char>;
template class BasicTimeStr_t<wchar_t>;

}  // namespace win
