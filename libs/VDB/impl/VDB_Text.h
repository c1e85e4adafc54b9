#pragma once

#include <string>
#include <utility>

#include "GLO_Resource.h"
#include "MPV_TitleCase.h"

namespace vdb {

inline win::ResourceId_t TextId(std::wstring english) {
    return {std::move(english), L"VDB"};
}

// Only blanks: tabs and other white space stay.
inline std::wstring WithoutTrailingBlanks(std::wstring text) {
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
}

inline std::wstring TitleCased(std::wstring text) {
    mpl::TitleCase(text);
    return text;
}

}  // namespace vdb
