/*
 * Reads the user's locale from the environment to choose translations, units and the form of dates
 * and times, the latter two with ICU. Locale names first lose their encoding and modifier, and C
 * and POSIX become empty, which the callers take as no preference.
 */
#include "Platform_Locale.h"

#include <algorithm>
#include <array>

#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>

#include "Platform_Encoding.h"
#include "Platform_Environment.h"

namespace platform {
namespace {

// "de_DE.UTF-8@euro" is "de_DE".
std::string BareLocale(std::string const& name) {
    std::string const bare = name.substr(0, name.find_first_of(".@"));
    return bare == "C" || bare == "POSIX" ? "" : bare;
}

std::string LocalizationName(std::string const& locale) {
    std::string const language = locale.substr(0, locale.find_first_of("_-"));
    if (language == "no" || language == "nn") return "nb";
    if (language != "zh") return language;

    // Chinese is told apart by its script, which the region implies.
    std::array<char, ULOC_FULLNAME_CAPACITY> full{};
    UErrorCode status = U_ZERO_ERROR;
    // The script decides: zh_TW becomes zh_Hant_TW and gives zh-Hant. The size less one keeps a
    // zero at the end, and a failure falls to zh-Hans.
    uloc_addLikelySubtags(locale.c_str(), full.data(), full.size() - 1, &status);
    return std::string_view(full.data()).starts_with("zh_Hant") ? "zh-Hant" : "zh-Hans";
}

std::wstring Format(std::tm wallTime, UDateFormatStyle timeStyle, UDateFormatStyle dateStyle) {
    // The fields are formatted as if they were UTC, so that no zone shifts them.
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUDateFormatPointer const format(
        udat_open(timeStyle, dateStyle, LocaleOf("LC_TIME").c_str(), u"UTC", -1, nullptr, 0, &status));
    std::array<char16_t, 128> units{};
    // timegm() may rewrite the fields, hence the parameter by value. ICU counts in milliseconds.
    UDate const milliseconds = static_cast<double>(timegm(&wallTime)) * 1000;
    // ICU calls do nothing once the status holds a failure, so one check covers both; a text too
    // long for the buffer also gives an empty string.
    auto const length = udat_format(format.getAlias(), milliseconds, units.data(), units.size(), nullptr, &status);
    return U_SUCCESS(status) ? FromUtf16({units.data(), static_cast<std::size_t>(length)}) : std::wstring();
}

}  // namespace

std::vector<std::string> SplitAtColons(std::string_view list) {
    std::vector<std::string> entries;
    for (std::size_t start = 0; start < list.size();) {
        // Empty entries are skipped: "de::en" gives de and en.
        std::size_t const end = std::min(list.find(':', start), list.size());
        if (end > start) entries.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string LocaleOf(char const* category) {
    return BareLocale(Environment({"LC_ALL", category, "LANG"}));
}

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> languages = SplitAtColons(Environment({"LANGUAGE"}));
    languages.push_back(LocaleOf("LC_MESSAGES"));
    for (std::string& language : languages) language = LocalizationName(BareLocale(language));
    // C entries have become empty by now: de_AT:C with messages in en_US leaves de, en. Duplicates
    // stay.
    std::erase(languages, "");
    return languages;
}

bool UsesMetricUnits() {
    std::string const locale = LocaleOf("LC_MEASUREMENT");
    // Without a region there is nothing to look up, and metric is assumed, as after a failure
    // below.
    if (locale.find('_') == std::string::npos) return true;
    UErrorCode status = U_ZERO_ERROR;
    UMeasurementSystem const system = ulocdata_getMeasurementSystem(locale.c_str(), &status);
    return U_FAILURE(status) || system == UMS_SI;
}

std::wstring FormatShortDate(std::tm const& wallTime) {
    return Format(wallTime, UDAT_NONE, UDAT_SHORT);
}

std::wstring FormatTime(std::tm const& wallTime) {
    return Format(wallTime, UDAT_MEDIUM, UDAT_NONE);
}

}  // namespace platform
