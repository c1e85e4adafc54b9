// What a run kept of a settings file, for the sweeps that fail its reads. It reads the XML on its own, sharing no code
// with the product's reader.
#pragma once

#include <map>
#include <string>

namespace test {

// Each value of the file by its path of keys: "/RegistryRoot/Software/Taldex/Settings/MRUProduct" gives
// "integer:7". An empty dictionary counts as a value, "dict:".
using SettingsEntries_t = std::map<std::string, std::string>;
SettingsEntries_t ReadSettingsEntries(std::wstring const& path);

// The entries of `after` that are neither as in `before` nor as a run meant them, one a line; empty when there are
// none. When `isWhole`, every meant entry must have its meant value.
std::string UnmeantChanges(SettingsEntries_t const& before, SettingsEntries_t const& after,
                           SettingsEntries_t const& meant, bool isWhole);

}  // namespace test
