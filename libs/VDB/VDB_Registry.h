#pragma once

#include <cstdint>
#include <string>

#include "VDB_Appearance.h"
#include "WIN_RegValue.h"

namespace vdb {

// A new waypoint's name ends in three digits, so a database's names cannot be limited to fewer characters.
inline constexpr std::uint32_t gcMinWaypointNameLength = 3;

// What new waypoints start with. A stored value that is not valid is replaced by its default.
struct WaypointPreferences_t {
    enum class Choices_t : std::int32_t { Off, On };

    explicit WaypointPreferences_t(win::RegKey_t const& key);

    win::RegValue_t<std::wstring> name;
    win::RegValue_t<Symbol_t> symbol;
    win::RegValue_t<DisplayMode_t> display;
    win::RegValue_t<Choices_t> usersOptions;
    win::RegValue_t<std::uint32_t, win::AsData_t> nameLength;
};

// This library's own settings.
struct Registry_t {
    Registry_t();

    win::RegKey_t key;
    WaypointPreferences_t waypointPreferences;
};

Registry_t& Registry();

}  // namespace vdb
