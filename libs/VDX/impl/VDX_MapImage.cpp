#include "VDX_MapImage.h"

#include "Platform_PropertyList.h"
#include "WIN_Application.h"

namespace vdx {

bool Registry_t::RouteCalcData() const {
    auto const preferences = platform::ReadPropertyList(
        platform::PreferencesPath(win::MainBundleIdentifier(), platform::PreferenceScope_t::User));
    // A file that is there and cannot be read gives the default for this build, as a missing one does.
    if (!preferences) return true;
    bool const* const flag = platform::Find<bool>(*preferences, L"RouteCalcData");
    return flag == nullptr || *flag;
}

Registry_t const& Registry() {
    static Registry_t const registry;
    return registry;
}

}  // namespace vdx
