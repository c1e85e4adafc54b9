#include "GLO_Date.h"

#include <utility>

#include "GLO_Exception.h"
#include "GLO_NoCase.h"

namespace glo {

void Date_t::Set(std::tm const& fields) {
    mYear = fields.tm_year + 1900;
    mMonth = fields.tm_mon + 1;
    mDay = fields.tm_mday;
}

std::tm Date_t::Tm() const {
    return {.tm_hour = 12, .tm_mday = mDay, .tm_mon = mMonth - 1, .tm_year = mYear - 1900};
}

MonthTable_t::Month_t MonthTable_t::GetMonthInfo(std::wstring_view abbreviation) {
    static constexpr std::pair<std::wstring_view, Month_t> cMonths[] = {
        {L"jan", {1, 31}}, {L"feb", {2, 29}},  {L"mar", {3, 31}},  {L"apr", {4, 30}},
        {L"may", {5, 31}}, {L"jun", {6, 30}},  {L"jul", {7, 31}},  {L"aug", {8, 31}},
        {L"sep", {9, 30}}, {L"oct", {10, 31}}, {L"nov", {11, 30}}, {L"dec", {12, 31}},
    };
    for (auto const& [name, month] : cMonths) {
        if (NoCaseEqual(name, abbreviation)) return month;
    }
    throw BadMonthAbbreviation_t();
}

}  // namespace glo
