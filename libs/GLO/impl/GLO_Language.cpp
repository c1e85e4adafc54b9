#include "GLO_Language.h"

#include <algorithm>

#include "Platform_Encoding.h"
#include "Platform_Locale.h"

namespace win {
namespace {

constexpr Localization_t cLocalizations[] = {
    {"en", 1252, 1033, L"enu"}, {"zh-Hans", 936, 2052, L"chs"}, {"zh-Hant", 950, 1028, L"cht"},
    {"cs", 1250, 1029, L"csy"}, {"da", 1252, 1030, L"dan"},     {"de", 1252, 1031, L"deu"},
    {"el", 1253, 1032, L"ell"}, {"es", 1252, 1034, L"esp"},     {"fi", 1252, 1035, L"fin"},
    {"fr", 1252, 1036, L"fra"}, {"hu", 1250, 1038, L"hun"},     {"hr", 1250, 1050, L"hrv"},
    {"it", 1252, 1040, L"ita"}, {"ja", 932, 1041, L"jpn"},      {"ko", 949, 1042, L"kor"},
    {"nl", 1252, 1043, L"nld"}, {"nb", 1252, 1044, L"nor"},     {"pl", 1250, 1045, L"plk"},
    {"pt", 1252, 2070, L"ptg"}, {"ru", 1251, 1049, L"rus"},     {"sk", 1250, 1051, L"sky"},
    {"sl", 1250, 1060, L"slv"}, {"sv", 1252, 1053, L"sve"},     {"tr", 1254, 1055, L"trk"},
};
constexpr Localization_t const& cEnglish = cLocalizations[0];

}  // namespace

Localization_t const& PreferredLocalization() {
    for (std::string const& language : platform::PreferredLanguages()) {
        auto const* const found = std::ranges::find(cLocalizations, language, &Localization_t::name);
        if (found != std::end(cLocalizations)) return *found;
    }
    return cEnglish;
}

Localization_t const& AppLocalization() {
    static Localization_t const& localization = PreferredLocalization();
    return localization;
}

std::uint16_t AppLanguageId() {
    return AppLocalization().languageId;
}

std::wstring AppWinLangID() {
    return std::wstring(AppLocalization().abbreviation);
}

std::wstring const& AppISOLangID() {
    static std::wstring const code = platform::FromNative(AppLocalization().name.substr(0, 2));
    return code;
}

}  // namespace win
