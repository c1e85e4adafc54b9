/*
 * Asks the user about each source file in turn and changes its poi::FileInfo_t in place, before
 * the VPI file is created from the list. Describe words the present alert, and Apply turns an
 * answer into a change or rejects it, in which case the same file is asked about again. Speeds and
 * distances pass through the converters for the units setting, so Build stores that setting first.
 */
#include "Review.h"

#include "GLO_Exception.h"
#include "MAT_UnitConverterTable.h"
#include "POI_AlertRules.h"
#include "POI_Registry.h"
#include "Platform_Process.h"
#include "WIN_Path.h"

namespace app {
namespace {

constexpr double cLongestDistance = UINT16_MAX;  // Metres, as a VPI file holds them.

mat::UnitConverterIntf_t const& Speeds() {
    return poi::Registry().SpeedConverter();
}

mat::UnitConverterIntf_t const& Distances() {
    return *mat::UnitConverterTable().DistanceConverter(poi::Registry().units.Get());
}

std::wstring Choices() {
    return L"Enter keeps a file as it is. Or type: i to ignore it, o for no alert, s SPEED (below " +
           Speeds().AsString(poi::gcSpeedLimit, true, 0) + L"), or d DISTANCE (in " + Distances().MinorSuffix() + L").";
}

std::wstring Describe(poi::FileInfo_t const& file) {
    // The trigger is judged by the whole path, so the scanned directory is put in front of the
    // file's relative path.
    auto const trigger = poi::TriggerTypeOf(win::JoinPath(poi::Registry().directory.Get(), file.path));
    auto const alert = file.Alert({}, trigger);
    if (!alert.IsKnown()) return L"no alert";

    std::wstring const within =
        L" within " + Distances().ToMinorString(alert.Value().distance, true, 0) + L' ' + Distances().MinorSuffix();
    // Tours are tested before the speed, because a tour plays whatever its speed is.
    if (trigger == poi::AlertInfo_t::TriggerType_t::Ramblecue) return L"a tour, which always plays" + within;
    if (alert.Value().speed == 0) return L"alert" + within;
    return L"alert above " + Speeds().AsString(alert.Value().speed, true, 0) + within;
}

// Each gives false, and changes nothing, for an answer that makes no sense.
bool SetSpeed(poi::FileInfo_t& file, double speed) {
    if (!poi::IsAlertSpeed(speed)) return false;
    // The members not named here go back to their defaults, so an earlier distance alert or ignore
    // mark does not survive. The path is copied into the new value before the old one is
    // overwritten.
    file = {.path = file.path, .isAlertOn = true, .alertKind = poi::AlertKind_t::Speed, .speed = speed};
    return true;
}

bool SetDistance(poi::FileInfo_t& file, double distance) {
    // Written as a negation so that a NaN is refused as well. A distance of 65535 metres still
    // passes; 0 does not.
    if (!(distance > 0 && distance <= cLongestDistance)) return false;
    file = {.path = file.path, .isAlertOn = true, .alertKind = poi::AlertKind_t::Distance, .distance = distance};
    return true;
}

bool Apply(std::wstring const& answer, poi::FileInfo_t& file) {
    try {
        // Prompt has already trimmed the answer and made it lower case, so "S 50" arrives as "s
        // 50" and " 50" goes to the converter.
        if (answer.starts_with(L's')) return SetSpeed(file, Speeds().FromMajorString(answer.substr(1)));
        if (answer.starts_with(L'd')) return SetDistance(file, Distances().FromMinorString(answer.substr(1)));
    } catch (glo::InvalidInput_t const&) {
        return false;
    }
    // An empty answer passes both tests and changes nothing, which is how Enter keeps a file.
    if (answer == L"i") file.isIgnored = true;
    if (answer == L"o") file.isAlertOn = false;
    return answer.empty() || answer == L"i" || answer == L"o";
}

}  // namespace

void ReviewFiles(std::vector<poi::FileInfo_t>& files, Terminal_t& terminal) {
    Say(Choices());
    bool isAnswered = false;
    for (poi::FileInfo_t& file : files) {
        for (;;) {
            auto const answer = terminal.Prompt(file.path + L": " + Describe(file) + L" >");
            if (!answer.IsKnown() && !isAnswered && !platform::IsInputATerminal()) {
                throw Failure_t{
                    L"Nobody could be asked about the alerts: there is no terminal, and standard input gave no "
                    L"answer. Leave out --manual to take the alerts that the names give. Nothing was sent."};
            }
            // The answers given are no Yes for the rest, which a question would take for a No.
            if (!answer.IsKnown()) {
                throw Failure_t{L"The input ended before " + file.path +
                                L" was answered, so the load stops. Nothing was sent."};
            }
            isAnswered = true;
            if (Apply(answer.Value(), file)) break;
            Say(Choices());
        }
    }
}

}  // namespace app
