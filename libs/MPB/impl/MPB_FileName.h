#pragma once

#include <string_view>

namespace mpl {

// A name of a file inside a folder, and not a way out of it.
inline bool IsPlainFileName(std::wstring_view name) {
    return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring_view::npos &&
           name.find(L'\0') == std::wstring_view::npos;
}

}  // namespace mpl
