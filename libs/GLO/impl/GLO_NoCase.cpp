/*
 * Compares text without regard to case in two ways. Whole texts go to the platform's collation for
 * equality, order and sort keys, while prefix tests compare upper-cased code units. The narrow
 * functors decode both sides with their encoding and then take the wide path.
 */
#include "GLO_NoCase.h"

#include "GLO_Text.h"
#include "Platform_Unicode.h"

namespace glo {
namespace {

int ComparePartially(std::wstring_view text, std::wstring_view prefix) {
    // The prefix is measured after upper-casing, since the mapping can lengthen it: "ß" becomes
    // "SS". A text shorter than the prefix compares as less.
    std::wstring const upperPrefix = toupperstr(prefix);
    return toupperstr(text).compare(0, upperPrefix.size(), upperPrefix);
}

}  // namespace

bool NoCaseEqual(std::wstring_view left, std::wstring_view right) {
    return std::is_eq(platform::Collate(left, right));
}

std::string NoCaseKey(std::wstring_view text) {
    return platform::CollationKey(text);
}

bool WNoCaseLessThan_t::operator()(std::wstring_view left, std::wstring_view right) const {
    return std::is_lt(platform::Collate(left, right));
}

bool NoCaseEqualTo_t::operator()(std::string_view left, std::string_view right) const {
    return NoCaseEqual(wstring(left, encoding), wstring(right, encoding));
}

bool NoCaseLessThan_t::operator()(std::string_view left, std::string_view right) const {
    return WNoCaseLessThan_t()(wstring(left, encoding), wstring(right, encoding));
}

bool WNoCasePartialEqualTo_t::operator()(std::wstring_view text, std::wstring_view prefix) const {
    return ComparePartially(text, prefix) == 0;
}

bool WNoCasePartialLessThan_t::operator()(std::wstring_view text, std::wstring_view prefix) const {
    return ComparePartially(text, prefix) < 0;
}

}  // namespace glo
