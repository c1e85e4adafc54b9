// What a run kept of a settings file, for the sweeps that fail its reads. It reads the XML on its own, sharing no code
// with the product's reader.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace test {

// A settings file of the program as a user has it after a while: the preference "UsbVendorId", and a tree with the
// program's own settings and those of the libraries, each given as the XML of a dictionary's entries.
std::string SettingsFile(std::string_view program, std::string_view libraries);

// Each value of the file by its path of keys: "/RegistryRoot/Software/Taldex/Settings/MRUProduct" gives
// "integer:7". An empty dictionary counts as a value, "dict:".
using SettingsEntries_t = std::map<std::string, std::string>;
SettingsEntries_t ReadSettingsEntries(std::wstring const& path);

// The entries of `after` that are neither as in `before` nor as a run meant them, one a line; empty when there are
// none. When `isWhole`, every meant entry must have its meant value.
std::string UnmeantChanges(SettingsEntries_t const& before, SettingsEntries_t const& after,
                           SettingsEntries_t const& meant, bool isWhole);

}  // namespace test
