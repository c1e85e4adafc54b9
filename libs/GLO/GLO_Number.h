// Numbers as text, the same in every locale.
#pragma once

#include <string>
#include <string_view>

#include "GLO_Optional.h"

namespace glo {

// The decimal number at the start of the text, after any white space. The rest is ignored: "12abc" is 12.
// Unknown when there is none or it is too large; "nan" and "inf" are not numbers.
Optional_t<double> LeadingNumber(std::string_view text);
Optional_t<double> LeadingNumber(std::wstring_view text);

// The whole text as a decimal number, with blanks around it allowed: a sign, digits with or without a decimal point,
// and an exponent. Unknown for anything else, such as "12abc", "1,5", "nan" or a number too large for a double.
Optional_t<double> DecimalNumber(std::wstring_view text);

// LeadingNumber(), or BadNumberFormat_t.
void StringToNum(double& number, std::wstring_view text, Origin_t origin = {});

// As "%.*f" writes it.
std::wstring FormatFixed(double number, int decimals);

}  // namespace glo
