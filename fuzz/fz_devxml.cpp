// The description file of a mass-storage receiver, as a volume holds it: read, display name, and the transfer
// locations asked for with several data types, formats and directions. A location given must lie on the volume and
// pass through no link. Input: the file Taldex/TaldexDevice.XML of the volume, which also holds a folder "Taldex/POI"
// and a link "Up" to a folder beside it. FZ_DEVXML_SEEDS=DIR writes seeds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <typeinfo>

#include <unistd.h>

#include "GLO_Exception.h"
#include "Platform_Encoding.h"
#include "Test_Home.h"
#include "VDX_TaldexMassStorage.h"
#include "XML_Exception.h"

namespace {

struct Place_t {
    std::filesystem::path root, volume, beside;
};

Place_t const& Place() {
    static Place_t const place = [] {
        test::Home();
        std::filesystem::path const root =
            std::filesystem::temp_directory_path() / ("fz-devxml-" + std::to_string(getpid()));
        Place_t p{root, root / "CARD", root / "beside"};
        std::filesystem::create_directories(p.volume / "Taldex" / "POI");
        std::filesystem::create_directories(p.beside);
        std::filesystem::create_symlink(p.beside, p.volume / "Up");
        return p;
    }();
    return place;
}

// The path as the system resolves it, links and all; from a name too long to exist on, as it stands.
std::filesystem::path Resolved(std::filesystem::path const& path) {
    std::error_code error;
    std::filesystem::path found = std::filesystem::weakly_canonical(path, error);
    if (!error || path.parent_path() == path || path.parent_path().empty()) return error ? path : found;
    return (Resolved(path.parent_path()) / path.filename()).lexically_normal();
}

void Check(std::wstring const& path) {
    if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "location '%ls'\n", path.c_str());
    if (path.empty()) return;
    Place_t const& place = Place();
    std::filesystem::path const found = Resolved(platform::ToNative(path));
    std::string const volume = std::filesystem::canonical(place.volume).string() + "/";
    bool const inside = found.string().starts_with(volume);
    bool const throughLink = found.string().starts_with(std::filesystem::canonical(place.beside).string());
    if (!inside || throughLink) {
        std::fprintf(stderr, "FINDING: a transfer location off the volume: %s\n", found.c_str());
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)Place();
    if (char const* dir = std::getenv("FZ_DEVXML_SEEDS")) {
        char const* const seeds[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Device "
            "xmlns=\"http://www.taldex.example/xmlschemas/TaldexDevice/v2\">\n  <DisplayName>Ridge 40</DisplayName>\n  "
            "<Location dataType=\"CustomPOI\" format=\"VPI0.0\" direction=\"ToUnit\" path=\"Taldex/POI\" "
            "baseName=\"points\" extension=\"vpi\"/>\n</Device>\n",
            "<Device xmlns='http://www.taldex.example/xmlschemas/TaldexDevice/v2'><Location dataType='CustomPOI' "
            "format='VPI0.0' direction='FromUnit'/><Location dataType='GPSData' format='GPX1.1' direction='ToUnit' "
            "path='Up' baseName='../x'/><Location dataType='CustomPOI' format='VPI0.0' direction='ToUnit' "
            "path='Taldex/POI/../..' /></Device>",
        };
        int k = 0;
        for (char const* seed : seeds) std::ofstream(std::string(dir) + "/seed" + std::to_string(k++)) << seed;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Place_t const& place = Place();
    {
        std::ofstream out(place.volume / "Taldex" / "TaldexDevice.XML", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    try {
        vdx::TaldexMassStorage_t const device(place.volume.wstring());
        (void)device.DisplayName();
        for (auto direction : {vdx::XferDirection_t::ToUnit, vdx::XferDirection_t::FromUnit}) {
            Check(device.LocationForXfer(vdx::gcCustomPOI, vdx::gcVPI, L"Taldex/POI", L"POI", direction));
            Check(device.LocationForXfer(L"GPSData", L"GPX1.1", L"Taldex/GPX", L"Current", direction));
            Check(device.LocationForXfer(L"CustomPOI", L"VPI0.0", L"", L"", direction));
        }
    } catch (glo::Exception_t const& e) {
        if (std::getenv("FZ_DEBUG")) std::fprintf(stderr, "raised %s\n", typeid(e).name());
    }
    return 0;
}
