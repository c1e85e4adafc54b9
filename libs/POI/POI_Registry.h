#pragma once

#include <cstdint>
#include <string>

#include "MAT_UnitConverterIntf.h"
#include "MAT_UnitTypes.h"
#include "WIN_RegValue.h"

namespace poi {

// This library's settings.
struct Registry_t {
    enum class PromptLevel_t : std::int32_t { Express, Manual };

    explicit Registry_t(win::RegKey_t const& key);

    mat::UnitConverterIntf_t const& SpeedConverter() const;

    win::RegValue_t<mat::DistUnitsTypes_t> units;  // Of the speeds in names.
    win::RegValue_t<std::wstring> directory;       // The folder that was last found to hold point files.
    win::RegValue_t<PromptLevel_t> level;          // Whether the user wants to see each file's settings.
};

win::RegKey_t const& SettingsKey();
Registry_t& Registry();

}  // namespace poi
