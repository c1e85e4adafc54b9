/*
 * Converts between the text of XML Schema's simple types and C++ values. The calendar types are
 * read by cutting fields off the front of a view: the Take functions shorten the caller's view, so
 * the order of the calls must be the order of the fields. What bad text leads to depends on the
 * type. Integers, decimals and hexadecimal bytes fall back to zero or a limit, a dateTime to a
 * default Time_t, while a date or a duration throws through Refuse().
 */
#include "XML_Converters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "GLO_Number.h"
#include "XML_Exception.h"

namespace xml {
namespace {

constexpr int cDecimal = 10;
constexpr int cHexadecimal = 16;
constexpr XercesView_t cZoneMarkers = u"Z+-";
constexpr double cMinute = glo::TimeSpan_t::mcSecondsPerMinute;
constexpr double cHour = glo::TimeSpan_t::mcMinutesPerHour * cMinute;
constexpr double cDay = glo::TimeSpan_t::mcHoursPerDay * cHour;

// strtoll needs bytes with a null at the end. A unit outside ASCII becomes '?', which ends a
// number just as a letter would.
std::string Ascii(XercesView_t text) {
    std::string bytes(text.size(), '\0');
    std::ranges::transform(text, bytes.begin(),
                           [](char16_t unit) { return unit < 0x80 ? static_cast<char>(unit) : '?'; });
    return bytes;
}

// What follows the number is ignored, so "12abc" gives 12. A number too large for long long is
// held at its limit by strtoll and is not reported as missing.
std::optional<long long> LeadingInteger(XercesView_t text, int base = cDecimal) {
    std::string const bytes = Ascii(text);
    char* end = nullptr;
    long long const number = std::strtoll(bytes.c_str(), &end, base);
    return end == bytes.c_str() ? std::nullopt : std::optional(number);
}

XercesString_t Digits(long long number, std::size_t width = 0) {
    std::wstring const digits = std::to_wstring(number);
    // The min keeps the unsigned subtraction from wrapping: 7 with width 2 gets one zero, 2024
    // with width 2 gets none.
    return XercesString_t(width - std::min(width, digits.size()), u'0') + WideToXerces(digits);
}

[[noreturn]] void Refuse(XercesView_t text, glo::Origin_t origin = {}) {
    throw Exception_t(L"Error: \nMessage: '" + XercesToWide(text) + L"' is out of range in a date or a duration",
                      origin);
}

// Takes the text before the first of the markers off the front, or all of it. The marker stays.
XercesView_t TakeUntil(XercesView_t& text, XercesView_t markers) {
    XercesView_t const field = text.substr(0, text.find_first_of(markers));
    text.remove_prefix(field.size());
    return field;
}

// The same for a field that a separator ends, which goes too.
XercesView_t TakeField(XercesView_t& text, char16_t separator) {
    XercesView_t const field = TakeUntil(text, {&separator, 1});
    if (!text.empty()) text.remove_prefix(1);
    return field;
}

std::uint16_t TakeNumber(XercesView_t& text, char16_t separator) {
    return CalendarConverter_t::GetNumber(TakeField(text, separator));
}

// The number before a duration's unit letter, or "0" when the unit does not occur.
XercesView_t TakeAmount(XercesView_t& text, char16_t unit) {
    return text.find(unit) == text.npos ? u"0" : TakeField(text, unit);
}

// Without a zone the time counts as local standard time. In "-05:30" the sign is put on the whole
// sum, so the minutes count in the same direction as the hours.
glo::TimeSpan_t UtcOffset(XercesView_t zone) {
    if (zone.empty()) return glo::LocalStdUtcOffset();
    if (zone.front() == u'Z') return {};
    XercesView_t rest = zone.substr(1);
    double const hours = TakeNumber(rest, u':');
    glo::TimeSpan_t const offset(hours * cHour + CalendarConverter_t::GetNumber(rest) * cMinute);
    return zone.front() == u'-' ? -offset : offset;
}

}  // namespace

template <class Integer, class Wide>
void IntegerConverter_t<Integer, Wide>::TextToData(XercesView_t text, Value_t& value) {
    using Limits_t = std::numeric_limits<Wide>;
    // The clamp uses the limits of Wide, and the cast then goes to Integer. With std::uint8_t and
    // std::uint16_t, 300 passes the clamp and the cast keeps 44.
    value =
        static_cast<Integer>(std::clamp<long long>(LeadingInteger(text).value_or(0), Limits_t::min(), Limits_t::max()));
}

template <class Integer, class Wide>
XercesString_t IntegerConverter_t<Integer, Wide>::DataToText(Value_t value) {
    return Digits(value);
}

template struct IntegerConverter_t<std::int8_t, std::int16_t>;
template struct IntegerConverter_t<std::uint8_t, std::uint16_t>;
template struct IntegerConverter_t<std::uint16_t>;
template struct IntegerConverter_t<std::uint32_t>;
template struct IntegerConverter_t<std::int32_t>;

void decimalConverter_t::TextToData(XercesView_t text, Value_t& value) {
    if (auto const number = glo::LeadingNumber(Ascii(text)); number.IsKnown()) {
        value = number.Value();
    } else if (long long const start = LeadingInteger(text).value_or(0); start != 0) {
        // LeadingNumber() gave nothing, yet the text starts with an integer other than zero, so
        // the value goes to the end of double's range on that side.
        value = start < 0 ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
    } else {
        value = 0;
    }
}

XercesString_t decimalConverter_t::DataToText(Value_t value) {
    constexpr int cDecimals = 7;
    return WideToXerces(glo::FormatFixed(value, cDecimals));
}

std::int16_t CalendarConverter_t::GetNumber(XercesView_t text) {
    auto const number = LeadingInteger(text);
    // A field must fit 16 signed bits: 32767 passes, 32768 is refused, and so is a field without a
    // number.
    if (!number || !std::in_range<std::int16_t>(*number)) Refuse(text);
    return static_cast<std::int16_t>(*number);
}

void dateTimeConverter_t::TextToData(XercesView_t text, Value_t& value) {
    try {
        auto const year = TakeNumber(text, u'-');
        auto const month = TakeNumber(text, u'-');
        auto const day = TakeNumber(text, u'T');
        auto const hour = TakeNumber(text, u':');
        auto const minute = TakeNumber(text, u':');
        // The integer ends at the decimal point, so "07.25Z" gives 7 and leaves "Z" for
        // UtcOffset(). The fields are taken in separate statements because the arguments of one
        // call may be evaluated in any order.
        std::uint16_t const second = GetNumber(TakeUntil(text, cZoneMarkers));
        value = glo::Time_t(year, month, day, hour, minute, second, UtcOffset(text));
    } catch (glo::Exception_t const&) {
        value = glo::Time_t();
    }
}

XercesString_t dateTimeConverter_t::DataToText(Value_t value) {
    std::tm const utc = value.TimeZone({});
    return dateConverter_t::DataToText(glo::Date_t(utc)) + u'T' + Digits(utc.tm_hour, 2) + u':' +
           Digits(utc.tm_min, 2) + u':' + Digits(utc.tm_sec, 2) + u'Z';
}

void dateConverter_t::TextToData(XercesView_t text, Value_t& value) {
    auto const year = TakeNumber(text, u'-');
    auto const month = TakeNumber(text, u'-');
    // A zone after the day is left unread and does not shift the date.
    value = glo::Date_t(year, month, GetNumber(TakeUntil(text, cZoneMarkers)));
}

XercesString_t dateConverter_t::DataToText(Value_t const& value) {
    return Digits(value.Year(), 4) + u'-' + Digits(value.Month(), 2) + u'-' + Digits(value.Day(), 2);
}

void durationConverter_t::TextToData(XercesView_t text, Value_t& value) {
    if (text.find(u'P') == text.npos) Refuse(text);
    bool const isNegative = TakeField(text, u'P').starts_with(u'-');

    // M means months before the T and minutes after it, so the halves are split first. Without a T
    // the time half is empty and its amounts are zero.
    XercesView_t date = TakeField(text, u'T');
    // Years and months are cut off without being counted, so that the day field starts at its own
    // number: "P1Y2M3D" gives 3 days.
    TakeAmount(date, u'Y');
    TakeAmount(date, u'M');
    double seconds = GetNumber(TakeAmount(date, u'D')) * cDay;
    seconds += GetNumber(TakeAmount(text, u'H')) * cHour;
    seconds += GetNumber(TakeAmount(text, u'M')) * cMinute;
    seconds += GetDecimalNumber(TakeAmount(text, u'S'));
    value = glo::TimeSpan_t(isNegative ? -seconds : seconds);
}

XercesString_t durationConverter_t::DataToText(Value_t value) {
    constexpr int cDecimals = 3;
    return (value.Seconds() < 0 ? u"-PT" : u"PT") +
           WideToXerces(glo::FormatFixed(std::abs(value.Seconds()), cDecimals)) + u'S';
}

double durationConverter_t::GetDecimalNumber(XercesView_t text) {
    auto const number = glo::LeadingNumber(Ascii(text));
    if (!number.IsKnown()) Refuse(text);
    return number.Value();
}

void hexBinaryConverter_t::TextToData(XercesView_t text, Value_t& value) {
    value.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // A pair such as "zz" gives 0, so the bytes after it keep their places. With an odd length
        // the last digit stands alone: "abc" gives the bytes ab and 0c.
        value.push_back(static_cast<std::uint8_t>(LeadingInteger(text.substr(i, 2), cHexadecimal).value_or(0)));
    }
}

XercesString_t hexBinaryConverter_t::DataToText(Value_t const& value) {
    constexpr XercesView_t cDigits = u"0123456789abcdef";
    XercesString_t text;
    for (std::uint8_t const byte : value) text += {cDigits[byte / cHexadecimal], cDigits[byte % cHexadecimal]};
    return text;
}

}  // namespace xml
