#include "WIN_Registry.h"

namespace win {

Registry_t::Registry_t(RegKey_t const& key)
    : useLocalTime(key, L"UseLocalTime", true),
      userUtcOffset(key, L"UserUtcOffset", glo::TimeSpan_t()),
      showDebug(key, L"ShowDebug"),
      showUsbDebug(key, L"ShowUsbDebug") {}

Registry_t& Registry() {
    static Registry_t registry(SettingsKey());
    return registry;
}

}  // namespace win
