// A family's draw types through the facade that the map views use, from a damaged TYP file: every type the file
// lists and a few fixed ones, their descriptions, area and line patterns and point symbols expanded into pixel
// buffers of exactly the size the facade documents (32 x 32 for an area, 32 x rows for a line, width x height for a
// symbol), and the area draw order both ways. Input: the whole TYP file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "GLO_Exception.h"
#include "MPL_CustomDrawTypes.h"
#include "Test_Home.h"
#include "fz_fix.h"
#include "styles/MDB_DrawTypes.h"

namespace {

std::string const& Path() {
    static std::string const path = [] {
        test::Home();
        std::filesystem::path const folder =
            std::filesystem::temp_directory_path() / ("fz-typfacade-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return (folder / "FAMILY.TYP").string();
    }();
    return path;
}

template <class Action>
void Attempt(Action&& action) {
    try {
        action();
    } catch (glo::Exception_t const&) {
    }
}

void Point(mpl::CustomDrawTypes_t const& types, std::uint16_t type, std::uint8_t subtype) {
    mpl::CustomDrawPoint_t point;
    Attempt([&] { types.GetPointInfo(type, subtype, point); });
    if (!point.IsCustomDrawn()) return;
    std::uint32_t width = 0, height = 0;
    if (!point.GetSize(width, height)) return;
    for (bool day : {true, false}) {
        std::vector<std::uint32_t> pixels(std::size_t{width} * height);
        Attempt([&] { (void)types.GetPointSymbol(point, day, pixels.data()); });
        if (point.CustomImageInfo().IsKnown()) {
            auto const& custom = point.CustomImageInfo().Value();
            std::vector<std::uint32_t> own(std::size_t{custom.image.width} * custom.image.height);
            Attempt([&] { (void)types.GetPointCustomSymbol(custom, day, own.data()); });
        }
    }
}

void Walk(mpl::CustomDrawTypes_t const& types, std::uint16_t type, std::uint8_t subtype) {
    glo::Optional_t<MDB_typ_carea_type> area;
    Attempt([&] { types.GetAreaInfo(type, subtype, area); });
    if (area.IsKnown()) {
        for (bool day : {true, false}) {
            std::vector<std::uint32_t> pixels(32 * 32);
            Attempt([&] { (void)types.GetAreaPattern(area, day, pixels.data()); });
        }
        char text[24];
        Attempt([&] { (void)types.GetDescription(area.Value().desc_offset, text, sizeof text); });
        char tiny[2];
        Attempt([&] { (void)types.GetDescription(area.Value().desc_offset, tiny, sizeof tiny); });
    }
    glo::Optional_t<MDB_typ_cline_type> line;
    Attempt([&] { types.GetLineInfo(type, subtype, line); });
    if (line.IsKnown()) {
        for (bool day : {true, false}) {
            std::vector<std::uint32_t> pixels(std::size_t{32} * line.Value().rows);
            Attempt([&] { (void)types.GetLinePattern(line, day, pixels.data()); });
        }
        char text[24];
        Attempt([&] { (void)types.GetDescription(line.Value().desc_offset, text, sizeof text); });
    }
    Point(types, type, subtype);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (char const* dir = std::getenv("FZ_TYPFACADE_SEEDS")) {  // The draw-type fixture, as a seed.
        static bool const written = [&] {
            fz::Bytes const seed = fz::TypSeed();
            std::ofstream(std::string(dir) + "/typ", std::ios::binary)
                .write(reinterpret_cast<char const*>(seed.data()), static_cast<std::streamsize>(seed.size()));
            return true;
        }();
        (void)written;
    }
    std::string const& path = Path();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    mpl::CustomDrawTypes_t types;
    try {
        types.Open(std::wstring(path.begin(), path.end()));
    } catch (glo::Exception_t const&) {
        return 0;
    }
    std::vector<std::pair<std::uint16_t, std::uint8_t>> listed;
    {
        // The types that the file lists, in its own order, as the sequence walk gives them.
        MDB_typ_wa_type wa;
        MDB_user_hndl_type handle;
        std::string const folder = path.substr(0, path.rfind('/') + 1);
        handle.base_path = std::wstring(folder.begin(), folder.end());
        if (MDB_typ_open(&wa, "FAMILY.TYP", handle) == 0) {
            MDB_typ_carea_type scratch;
            for (std::uint8_t kind = 0; kind < 3; ++kind) {
                MDB_typ_ctyp_seq_type step{0, 0, &scratch};
                for (int s = MDB_typ_get_first(&wa, kind, &step), n = 0; s == 0 && n < 40;
                     s = MDB_typ_get_nxt(&wa, kind, &step), ++n) {
                    listed.emplace_back(step.type, step.subtype);
                }
            }
        }
        MDB_typ_close(&wa);
    }
    for (auto const& [type, subtype] : listed) Walk(types, type, subtype);
    for (int type : {1, 2, 3, 0x2A, 0x10F}) Walk(types, static_cast<std::uint16_t>(type), 0);
    for (bool inFileOrder : {true, false}) {
        std::vector<mpl::Filter_t> layers;
        Attempt([&] { types.GetAreaZOrder(inFileOrder, layers); });
    }
    return 0;
}
