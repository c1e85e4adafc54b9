// What the environment says about the user's language and conventions. No system locale needs to be installed.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace platform {

// The languages that the user asks for, best first, named like localizations: "de", "nb", "zh-Hant".
std::vector<std::string> PreferredLanguages();

// False where the user's region measures in miles; true also when the environment names no region.
bool UsesMetricUnits();

// A wall time in the user's formats.
std::wstring FormatShortDate(std::tm const& wallTime);
std::wstring FormatTime(std::tm const& wallTime);

}  // namespace platform
