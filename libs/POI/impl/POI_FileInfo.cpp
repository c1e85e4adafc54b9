/*
 * Guesses a point file's alert from its path and turns the stored settings into the alert that
 * points get. AlertFromFileName() tries red-light words, then a speed, then camera words, and the
 * first match decides.
 */
#include "POI_FileInfo.h"

#include <algorithm>
#include <vector>

#include "GLO_Text.h"
#include "POI_AlertRules.h"
#include "POI_Messages.h"

namespace poi {
namespace {

constexpr double cCameraDistance = 600.0;

using Keywords_t = std::vector<std::wstring>;

std::wstring InUsersLanguage(wchar_t const* keyword) {
    return glo::toupperstr(Text(keyword));
}

Keywords_t const& RedLightKeywords() {
    // Built on the first call and then kept, so a later change of language does not reach it. The
    // words are in capitals because the path is compared in capitals.
    static Keywords_t const keywords{L"REDLIGHT", InUsersLanguage(L"REDLIGHT")};
    return keywords;
}

Keywords_t const& CameraKeywords() {
    static Keywords_t const keywords{L"GATSO",
                                     L"SPECS",
                                     L"SPEED",
                                     L"CAMERA",
                                     L"MOBILE",
                                     L"SAFETY",
                                     InUsersLanguage(L"SPEED"),
                                     InUsersLanguage(L"CAMERA"),
                                     InUsersLanguage(L"SAFETY")};
    return keywords;
}

bool ContainsAny(std::wstring const& text, Keywords_t const& keywords) {
    // No keyword may be empty, as find() would then match any text.
    return std::ranges::any_of(keywords,
                               [&](std::wstring const& word) { return text.find(word) != std::wstring::npos; });
}

}  // namespace

glo::Optional_t<AlertInfo_t> FileInfo_t::Alert(Id_t soundId, AlertInfo_t::TriggerType_t triggerType) const {
    if (!isAlertOn && triggerType != AlertInfo_t::TriggerType_t::Ramblecue) return {};
    // For a speed alert the distance is worked out from the speed, and the `distance` member is
    // not used.
    if (alertKind == AlertKind_t::Speed) return AlertInfo_t{GetCameraDist(speed), speed, soundId, triggerType};
    return AlertInfo_t{distance, 0, soundId, triggerType};
}

FileInfo_t AlertFromFileName(std::wstring const& path) {
    std::wstring const name = glo::toupperstr(path);
    // This goes first, so a red-light name that also holds a speed gets a distance alert. Folder
    // names count too, as the whole path is searched.
    if (ContainsAny(name, RedLightKeywords())) {
        return {.path = path, .isAlertOn = true, .alertKind = AlertKind_t::Distance, .distance = GetDefaultDist()};
    }
    if (double const speed = GetSpeed(name, 0); IsAlertSpeed(speed)) {
        return {.path = path, .isAlertOn = true, .speed = speed, .distance = GetCameraDist(speed)};
    }
    if (ContainsAny(name, CameraKeywords())) return {.path = path, .isAlertOn = true, .distance = cCameraDistance};
    return {.path = path};
}

}  // namespace poi
