#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "GLO_NonCopyable.h"
#include "GLO_Time.h"

namespace glo {

// A calendar date, kept as it was given: nothing checks that the day exists.
class Date_t {
public:
    Date_t() : Date_t(Time_t()) {}  // Today in UTC.
    explicit Date_t(Time_t time) : Date_t(time.TimeZone({})) {}
    explicit Date_t(std::tm const& fields) { Set(fields); }
    Date_t(std::uint16_t year, std::uint16_t month, std::uint16_t day) : mYear(year), mMonth(month), mDay(day) {}

    void Set(std::tm const& fields);

    int Year() const { return mYear; }
    int Month() const { return mMonth; }  // From 1.
    int Day() const { return mDay; }
    std::tm Tm() const;  // At noon.

    bool less_than(Date_t const& other) const { return *this < other; }
    auto operator<=>(Date_t const&) const = default;

private:
    int mYear = 0;
    int mMonth = 0;
    int mDay = 0;
};

// The English month abbreviations, in any case.
class MonthTable_t : NonCopyable_t {
public:
    struct Month_t {
        std::uint16_t number;
        std::uint16_t largestDay;
    };

    static Month_t GetMonthInfo(std::wstring_view abbreviation);  // BadMonthAbbreviation_t for anything else.
};

}  // namespace glo
