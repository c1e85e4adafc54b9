#pragma once

#include <string>
#include <string_view>

namespace win {

// An entry of the resource Info.plist; empty when there is none.
std::wstring BundleValue(std::wstring_view key);

}  // namespace win
