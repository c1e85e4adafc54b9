/*
 * Turns text into doubles and doubles into fixed-notation text, independent of the locale. Two
 * kinds of reading share one parser: the leading kind takes a number at the start and ignores what
 * follows, the strict kind wants nothing but the number and blanks around it. Text without a
 * number gives an empty optional, which only StringToNum turns into an exception.
 */
#include "GLO_Number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "GLO_Encoding.h"
#include "GLO_Exception.h"

namespace glo {

namespace {

bool IsBlank(wchar_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number and where it ends.
std::pair<Optional_t<double>, char const*> ParseNumber(std::string_view text) {
    double number = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range) {
        // Too large and too small are reported alike; the wider type tells them apart.
        long double wide = 1;
        // With a wider long double, "1e-999" parses as a tiny value and counts as 0, while "1e999"
        // stays above 1 and falls through to the failure below.
        std::from_chars(text.data(), end, wide);
        if (std::abs(wide) < 1) return {0.0, end};
    }
    // from_chars accepts "inf" and "nan" without an error, so they are refused here.
    if (error != std::errc() || !std::isfinite(number)) return {{}, end};
    return {number, end};
}

}  // namespace

Optional_t<double> LeadingNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    // from_chars takes no plus sign. In "+-5" the plus stays, so that parsing fails instead of
    // giving -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    return ParseNumber(text).first;
}

Optional_t<double> DecimalNumber(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool const hasPlus = text.starts_with(L'+');
    if (hasPlus) text.remove_prefix(1);
    // After a plus no minus is skipped, so "+-5" fails the digit test below.
    std::size_t const sign = !hasPlus && text.starts_with(L'-') ? 1 : 0;
    auto const isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    // The parser would also take "nan", "inf" and a second sign.
    if (text.size() == sign || !(isDigit(text[sign]) || text[sign] == L'.')) return {};

    // Nearly every number fits the buffer on the stack.
    std::array<char, 64> buffer{};
    std::string longer;
    char* const ascii = text.size() <= buffer.size() ? buffer.data() : longer.assign(text.size(), ' ').data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t const c = text[i];
        // Checked before the cast, which could otherwise turn a foreign character such as U+0131
        // into the digit 1.
        if (!(isDigit(c) || c == L'.' || c == L'e' || c == L'E' || c == L'+' || c == L'-')) return {};
        ascii[i] = static_cast<char>(c);
    }
    auto const [number, end] = ParseNumber({ascii, text.size()});
    // A rest means no number: "12e" parses as 12 and stops before the e.
    if (end != ascii + text.size()) return {};
    return number;
}

Optional_t<double> LeadingNumber(std::wstring_view text) {
    return LeadingNumber(string(text, win::AsciiEncoding()));
}

void StringToNum(double& number, std::wstring_view text, Origin_t origin) {
    auto const found = LeadingNumber(text);
    // On failure the caller's number keeps its old value.
    if (!found.IsKnown()) throw BadNumberFormat_t(std::wstring(text), origin);
    number = found.Value();
}

std::wstring FormatFixed(double number, int decimals) {
    // The largest double has max_exponent10 + 1 digits before the point; the other two places are
    // for the sign and the point.
    constexpr int cLongestWholePart = std::numeric_limits<double>::max_exponent10 + 3;
    decimals = std::max(decimals, 0);
    std::string text(cLongestWholePart + decimals, '\0');
    char* const end =
        std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed, decimals).ptr;
    return {text.data(), end};
}

}  // namespace glo
