#include "IOA_Time.h"

#include <utility>

#include "GLO_Cast.h"

namespace ioa {

glo::Time_t const& GpsEpoch() {
    static glo::Time_t const epoch(1989, 12, 31, 0, 0, 0);
    return epoch;
}

Time_t::Time_t(glo::Time_t const& time) {
    glo::Assert(time >= GpsEpoch());
    mSeconds = glo::small_cast<std::uint32_t>(time.Seconds() - GpsEpoch().Seconds());
}

Time_t::operator glo::Optional_t<glo::Time_t>() const {
    // The two high marks for "unknown" do not fit either, so they need no test of their own.
    std::int64_t const since1970 = std::int64_t{GpsEpoch().Seconds()} + mSeconds;
    if (mSeconds == 0 || !std::in_range<std::int32_t>(since1970)) return {};
    return glo::Time_t(static_cast<std::int32_t>(since1970));
}

}  // namespace ioa
