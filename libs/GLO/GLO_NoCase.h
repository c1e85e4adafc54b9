// Comparisons in the user's collation, in which accents count and case does not.
#pragma once

#include <string>
#include <string_view>

#include "GLO_Encoding.h"

namespace glo {

bool NoCaseEqual(std::wstring_view left, std::wstring_view right);

// Bytes that are equal and ordered as the texts are. Keep one with a text that is compared often.
std::string NoCaseKey(std::wstring_view text);

struct WNoCaseEqualTo_t {
    bool operator()(std::wstring_view left, std::wstring_view right) const { return NoCaseEqual(left, right); }
};

struct WNoCaseLessThan_t {
    using is_transparent = void;
    bool operator()(std::wstring_view left, std::wstring_view right) const;
};

struct NoCaseEqualTo_t {
    bool operator()(std::string_view left, std::string_view right) const;

    Encoding_t encoding;
};

struct NoCaseLessThan_t {
    bool operator()(std::string_view left, std::string_view right) const;

    Encoding_t encoding;
};

// These two do not collate: they compare the start of `text` with `prefix` in upper case, by code point.
struct WNoCasePartialEqualTo_t {
    bool operator()(std::wstring_view text, std::wstring_view prefix) const;
};

struct WNoCasePartialLessThan_t {
    bool operator()(std::wstring_view text, std::wstring_view prefix) const;
};

}  // namespace glo
