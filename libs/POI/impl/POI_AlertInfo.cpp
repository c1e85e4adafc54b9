/*
 * Stores an alert as one record of mostly 16-bit fields, where a distance or speed too large
 * saturates instead of wrapping.
 */
#include "POI_AlertInfo.h"

#include "GLO_Cast.h"
#include "POI_Record.h"

namespace poi {
namespace {

constexpr std::uint16_t cProximityTone = 0x1004;
constexpr std::uint16_t cSpeedTone = 0x1005;

std::uint16_t Rounded(double value) {
    return glo::clamp_cast<std::uint16_t>(glo::Round(value));
}

}  // namespace

void AlertInfo_t::Write(bin::ostream& out) const {
    WriteRecord(out, RecordType_t::Alert, [&] {
        // The speed goes out in hundredths, so 13.89 becomes 1389; a tour stop stores 0 whatever
        // `speed` holds.
        out << Rounded(distance) << Rounded(triggerType == TriggerType_t::Ramblecue ? 0 : speed * 100);
        out << std::uint16_t{256} << std::uint16_t{256} << std::uint8_t{1};
        out << static_cast<std::uint8_t>(triggerType) << soundId.ValueOr(speed > 0 ? cSpeedTone : cProximityTone);
    });
}

}  // namespace poi
