/*
 * Groups four of the library's settings as typed registry values under one key, with one accessor
 * for them.
 */
#pragma once

#include "GLO_TimeSpan.h"
#include "WIN_RegValue.h"

namespace win {

// This library's own settings.
struct Registry_t {
    explicit Registry_t(RegKey_t const& key);

    RegValue_t<bool> useLocalTime;
    RegValue_t<glo::TimeSpan_t> userUtcOffset;
    RegValue_t<bool> showDebug;
    RegValue_t<bool> showUsbDebug;
};

Registry_t& Registry();

}  // namespace win
