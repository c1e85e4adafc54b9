// One converter for each built-in type of XML Schema that we use. The text they read has been validated and its white
// space normalized, so they check little: a number ends where it cannot go on, none at all is 0, and one that is too
// large becomes the largest that fits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Date.h"
#include "GLO_Time.h"
#include "GLO_TimeSpan.h"
#include "XML_String.h"

namespace xml {

struct stringConverter_t {
    using Value_t = std::wstring;
    static void TextToData(XercesView_t text, Value_t& value) { value = XercesToWide(text); }
    static XercesString_t DataToText(Value_t const& value) { return WideToXerces(value); }
};

// Only "true" and "1" are true.
struct booleanConverter_t {
    using Value_t = bool;
    static void TextToData(XercesView_t text, Value_t& value) { value = text == u"true" || text == u"1"; }
    static XercesString_t DataToText(Value_t value) { return value ? u"true" : u"false"; }
};

// Reads a Wide, and keeps its low bits.
template <class Integer, class Wide = Integer>
struct IntegerConverter_t {
    using Value_t = Integer;
    static void TextToData(XercesView_t text, Value_t& value);
    static XercesString_t DataToText(Value_t value);
};
using byteConverter_t = IntegerConverter_t<std::int8_t, std::int16_t>;
using unsignedByteConverter_t = IntegerConverter_t<std::uint8_t, std::uint16_t>;
using unsignedShortConverter_t = IntegerConverter_t<std::uint16_t>;
using unsignedIntConverter_t = IntegerConverter_t<std::uint32_t>;
using positiveIntegerConverter_t = unsignedIntConverter_t;
using integerConverter_t = IntegerConverter_t<std::int32_t>;

// A year's zone is dropped, as is anything that follows a number.
using gYearConverter_t = integerConverter_t;

// Writes seven decimals.
struct decimalConverter_t {
    using Value_t = double;
    static void TextToData(XercesView_t text, Value_t& value);
    static XercesString_t DataToText(Value_t value);
};

struct CalendarConverter_t {
    // One field of a date, a time or a duration. Exception_t unless it starts with a number of 16 bits.
    static std::int16_t GetNumber(XercesView_t text);
};

// Reads whole seconds, and local standard time where no zone is named. What glo::Time_t cannot hold becomes the
// present moment. Writes UTC.
struct dateTimeConverter_t : CalendarConverter_t {
    using Value_t = glo::Time_t;
    static void TextToData(XercesView_t text, Value_t& value);
    static XercesString_t DataToText(Value_t value);
};

// Ignores the zone.
struct dateConverter_t : CalendarConverter_t {
    using Value_t = glo::Date_t;
    static void TextToData(XercesView_t text, Value_t& value);
    static XercesString_t DataToText(Value_t const& value);
};

// Years and months have no fixed length and are not counted. Writes seconds only: "PT90.500S".
struct durationConverter_t : CalendarConverter_t {
    using Value_t = glo::TimeSpan_t;
    static void TextToData(XercesView_t text, Value_t& value);
    static XercesString_t DataToText(Value_t value);
    static double GetDecimalNumber(XercesView_t text);
};

struct hexBinaryConverter_t {
    using Value_t = std::vector<std::uint8_t>;
    static void TextToData(XercesView_t text, Value_t& value);
    static XercesString_t DataToText(Value_t const& value);
};

}  // namespace xml
