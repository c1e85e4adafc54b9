#pragma once

#include <cstdint>

#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace ioa {

// 1989-12-31 00:00:00 UTC.
glo::Time_t const& GpsEpoch();

// The receivers' time: whole seconds since GpsEpoch(). It reaches further than glo::Time_t, and three of its values
// stand for "unknown".
class Time_t {
public:
    constexpr Time_t() = default;
    constexpr explicit Time_t(std::uint32_t seconds) : mSeconds(seconds) {}
    explicit Time_t(glo::Time_t const& time);  // Not before the epoch.

    constexpr std::uint32_t Seconds() const { return mSeconds; }

    // Unknown for 0, 0x7FFFFFFF and 0xFFFFFFFF, and for whatever else lies past the end of glo::Time_t.
    operator glo::Optional_t<glo::Time_t>() const;

private:
    std::uint32_t mSeconds = 0;
};

}  // namespace ioa
