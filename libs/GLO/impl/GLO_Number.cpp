#include "GLO_Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "GLO_Encoding.h"
#include "GLO_Exception.h"

namespace glo {

Optional_t<double> LeadingNumber(std::string_view text) {
    auto const isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);

    double number = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range) {
        // Too large and too small are reported alike; the wider type tells them apart.
        long double wide = 1;
        std::from_chars(text.data(), end, wide);
        if (std::abs(wide) < 1) return 0.0;
    }
    if (error != std::errc() || !std::isfinite(number)) return {};
    return number;
}

Optional_t<double> LeadingNumber(std::wstring_view text) {
    return LeadingNumber(string(text, win::AsciiEncoding()));
}

void StringToNum(double& number, std::wstring_view text, Origin_t origin) {
    auto const found = LeadingNumber(text);
    if (!found.IsKnown()) throw BadNumberFormat_t(std::wstring(text), origin);
    number = found.Value();
}

std::wstring FormatFixed(double number, int decimals) {
    constexpr int cLongestWholePart = std::numeric_limits<double>::max_exponent10 + 3;
    decimals = std::max(decimals, 0);
    std::string text(cLongestWholePart + decimals, '\0');
    char* const end =
        std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed, decimals).ptr;
    return {text.data(), end};
}

}  // namespace glo
