// The language that the application runs in. It is chosen from the environment once, on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

struct Localization_t {
    std::string_view name;
    std::uint16_t codePage;
    std::uint16_t languageId;
    std::wstring_view abbreviation;
};

// The best localization for what the environment asks now; English when none fits.
Localization_t const& PreferredLocalization();

Localization_t const& AppLocalization();
std::uint16_t AppLanguageId();       // 1033
std::wstring AppWinLangID();         // "enu"
std::wstring const& AppISOLangID();  // "en"

}  // namespace win
