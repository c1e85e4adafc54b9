/*
 * Finds a speed in a name, converts it to metres per second, and derives from a speed how far
 * ahead to warn. The registry is asked on each call, as nothing is cached here.
 */
#include "POI_AlertRules.h"

#include <cstdint>

#include "POI_Registry.h"

namespace poi {
namespace {

constexpr double cDefaultAlertDistanceMetric = 400.0;
constexpr double cDefaultAlertDistanceStatute = 402.336;
constexpr double cFastSpeed = 11.2;  // Metres per second.
constexpr double cSecondsOfWarning = 36;

}  // namespace

double GetDefaultDist() {
    bool const isMetric = Registry().units.Get() == mat::DistUnitsTypes_t::Metric;
    return isMetric ? cDefaultAlertDistanceMetric : cDefaultAlertDistanceStatute;
}

double GetCameraDist(double speed) {
    // At 11.2 the product is 403.2 m, just above both defaults, so the distance never shrinks as
    // the speed grows.
    return speed <= cFastSpeed ? GetDefaultDist() : speed * cSecondsOfWarning;
}

double GetSpeed(std::wstring_view text, std::size_t start) {
    std::uint64_t number = 0;
    for (auto at = text.find_first_of(L"123456789", start); at < text.size() && text[at] >= L'0' && text[at] <= L'9';
         ++at) {
        number = number * 10 + (text[at] - L'0');
        // Leaving at this bound keeps the next multiplication by ten far from overflowing 64 bits.
        if (number > UINT32_MAX) return 0;
    }
    return Registry().SpeedConverter().MajorToValue(static_cast<double>(number));
}

glo::Optional_t<double> TakeSpeed(std::wstring_view& name) {
    std::size_t const at = name.find(L'@');
    if (at == std::wstring_view::npos) return {};
    double const speed = GetSpeed(name, at);
    // A name without a usable speed keeps its "@" and what follows.
    if (!IsAlertSpeed(speed)) return {};
    name = name.substr(0, at);
    return speed;
}

AlertInfo_t::TriggerType_t TriggerTypeOf(std::wstring_view path) {
    using enum AlertInfo_t::TriggerType_t;
    return path.find(L"Ramblecue") == std::wstring_view::npos ? Ordinary : Ramblecue;
}

}  // namespace poi
