// The user's settings file from damaged bytes: the property-list reader, then every library's settings read through
// the registry (units, waypoint preferences, the point loader's settings, the time settings, the product view), which
// writes its defaults back at once. Entries beside the registry's own must come through that write unchanged. A file
// that does not parse is used as the defaults for the run and left byte for byte as it was: nothing is stored in its
// place and nothing is set aside. Input: the whole settings file.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include "GLO_Exception.h"
#include "MAT_UnitConverterIntf.h"
#include "MAT_Units.h"
#include "POI_Registry.h"
#include "Platform_Encoding.h"
#include "Platform_FileSystem.h"
#include "Platform_PropertyList.h"
#include "TDB_Registry.h"
#include "Test_Home.h"
#include "VDB_CategoryNames.h"
#include "VDB_Registry.h"
#include "WIN_Application.h"
#include "WIN_Exception.h"
#include "WIN_RegKey.h"
#include "WIN_Registry.h"

namespace {

using platform::Dictionary_t;
using platform::Item_t;

[[noreturn]] void Finding(char const* what, std::wstring const& name) {
    std::fprintf(stderr, "FINDING: %s: '%ls'\n", what, name.c_str());
    __builtin_trap();
}

bool Same(Item_t const& a, Item_t const& b);

bool Same(Dictionary_t const& a, Dictionary_t const& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !Same(i->second, j->second)) return false;
    }
    return true;
}

bool Same(Item_t const& a, Item_t const& b) {
    if (a.value.index() != b.value.index()) return false;
    if (auto const* d = a.As<Dictionary_t>()) return Same(*d, *b.As<Dictionary_t>());
    if (auto const* x = a.As<double>()) {
        double const y = *b.As<double>();
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(y) || (std::isnan(*x) && std::isnan(y));
    }
    if (auto const* o = a.As<platform::OpaqueItem_t>()) return o->xml == b.As<platform::OpaqueItem_t>()->xml;
    if (auto const* t = a.As<std::wstring>()) return *t == *b.As<std::wstring>();
    if (auto const* n = a.As<std::int64_t>()) return *n == *b.As<std::int64_t>();
    if (auto const* f = a.As<bool>()) return *f == *b.As<bool>();
    return *a.As<platform::Data_t>() == *b.As<platform::Data_t>();
}

std::wstring const& SettingsPath() {
    static std::wstring const path = [] {
        test::Home();
        return platform::PreferencesPath(win::MainBundleIdentifier(), platform::PreferenceScope_t::User);
    }();
    return path;
}

std::string Contents(std::wstring const& path) {
    std::ifstream in(platform::ToNative(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Use(mat::UnitConverterIntf_t const* converter) {
    if (!converter) Finding("no converter for a repaired unit setting", L"");
    (void)converter->MajorSuffix();
}

void ReadSettings() {
    try {
        mat::Units_t const units(win::SettingsKey());
        Use(units.DistanceConverter());
        Use(units.SpeedConverter());
        Use(units.PaceConverter());
        Use(units.ElevationConverter());
        Use(units.DepthConverter());
        Use(units.AreaConverter());
        Use(units.TemperatureConverter());
        Use(units.WeightConverter());
        poi::Registry_t const points(poi::SettingsKey());
        (void)points.SpeedConverter().MajorSuffix();
        (void)points.directory.Get();
        win::Registry_t const time(win::SettingsKey());
        (void)time.useLocalTime.Get();
        (void)time.userUtcOffset.Get();
        vdb::Registry_t const waypoints;
        (void)waypoints.waypointPreferences.name.Get();
        tdb::Registry_t products;
        (void)products.ProductView(7);
        (void)products.ShowProductRestrictions(7);
        vdb::WaypointCategoryNames().LoadCategories();
        for (std::wstring const& name : vdb::WaypointCategoryNames().CategoryNames()) {
            if (name.size() > 16) Finding("a category name longer than 16 characters", name);
        }
    } catch (win::RegException_t const&) {
    } catch (glo::Exception_t const&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::wstring const& path = SettingsPath();
    std::string const original(reinterpret_cast<char const*>(data), size);
    platform::MakeFolders(path.substr(0, path.rfind(L'/')));
    std::remove(platform::ToNative(path + L".damaged").c_str());  // Of an earlier input.
    {
        std::ofstream out(platform::ToNative(path), std::ios::binary | std::ios::trunc);
        out.write(original.data(), static_cast<std::streamsize>(original.size()));
    }
    auto const before = platform::ReadPropertyList(path);
    if (!before) return 0;
    bool const isDamaged = platform::PropertyListDamage(path).has_value();
    ReadSettings();
    auto const after = platform::ReadPropertyList(path);
    if (!after) Finding("the settings file could not be read after the settings were written", path);
    std::string const written = Contents(path);
    if (char const* dir = std::getenv("FZ_SETTINGS_SEEDS")) {  // Keeps what the program wrote, as a seed.
        std::ofstream(std::string(dir) + "/written-" + std::to_string(written.size()) + ".plist", std::ios::binary)
            << written;
    }
    if (!Contents(path + L".damaged").empty()) Finding("a settings file was set aside", path);
    // A file that the reader calls damaged, or of some bytes whose top dictionary reads empty and that holds no
    // dictionary, or a key outside any comment or CDATA, did not parse: it must stay as it was.
    bool const unparsed =
        isDamaged || (!original.empty() && before->empty() &&
                      (original.find("<dict") == original.npos ||
                       (original.find("<key>") != original.npos && original.find("<!--") == original.npos &&
                        original.find("<![CDATA[") == original.npos)));
    if (unparsed && written != original) Finding("a settings file that does not parse was replaced", path);
    if (written != original) {
        // The file was written: what it held beside the registry's own tree must be there as it was.
        for (auto const& [name, item] : *before) {
            if (name == L"RegistryRoot") continue;
            auto const kept = after->find(name);
            if (kept == after->end()) Finding("an entry beside the registry was lost", name);
            if (!Same(item, kept->second)) Finding("an entry beside the registry was changed", name);
        }
    }
    return 0;
}
