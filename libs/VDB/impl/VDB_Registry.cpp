#include "VDB_Registry.h"

namespace vdb {
namespace {

constexpr std::uint32_t cDefaultNameLength = 32;

}  // namespace

WaypointPreferences_t::WaypointPreferences_t(win::RegKey_t const& key)
    : name(key, L"Name", std::wstring()),
      symbol(key, L"Symbol", Symbol_t::Default),
      display(key, L"Display", DisplayMode_t::Default),
      usersOptions(key, L"User's Options", Choices_t::On),
      nameLength(key, L"Waypoint Name Length", cDefaultNameLength) {
    if (!IsValid(symbol.Get())) symbol.Set(Symbol_t::Default);
    if (!IsValid(display.Get())) display.Set(DisplayMode_t::Default);
    if (usersOptions.Get() != Choices_t::Off && usersOptions.Get() != Choices_t::On) usersOptions.Set(Choices_t::On);
    if (nameLength.Get() < gcMinWaypointNameLength) nameLength.Set(cDefaultNameLength);
}

Registry_t::Registry_t() : key(win::SettingsKey(), L"Waypoint"), waypointPreferences(key) {}

Registry_t& Registry() {
    static Registry_t registry;
    return registry;
}

}  // namespace vdb
