// The map facade's reads that the whole-map harness leaves alone, on damaged subfiles: exit roads and their services,
// text entities, chart metadata, the next road sign along a road, crossing lines, node segment points and addresses
// made for a street, the sectors and flashes of every light. Input as for fz_map: byte 0 = base (high nibble: 0 a map
// with exits, services, texts and chart records, 1 road map format 2, 2 road map format 1, 3 a map of lights) and
// subfile (low nibble, in extension order) that the rest replaces; past the last, the rest is one VMP.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GLO_Exception.h"
#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "MPL_Map.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Extended.h"
#include "fz_fix.h"
#include "guidance/MDB_RoadSigns.h"

namespace {

using fz::Attempt;

constexpr std::size_t cMaxItems = 3000;

struct Base_t {
    fz::Files files;
    std::vector<std::uint32_t> texts;  // References of the lists of text entities.
};

Base_t PlacesMap() {
    test::WrittenMap_t const written = test::WriteMap(test::PlacesModel());
    return {written.subfiles, written.textReferences};
}

// Lights as extended points, lines and areas: sectors alone, sectors and flashes, flashes alone, none, and a payload
// short of its counts; beside them a land survey section, which is no light.
Base_t LightsMap() {
    test::MapModel_t model = test::OneSubdivision();
    test::MapSubdivision_t& s = model.subdivisions[0];
    s.regionBits = 0;
    s.centre = {0x1000, 0x2000};
    auto const light = [](std::vector<test::Bytes_t> const& sectors, std::vector<test::Bytes_t> const& flashes) {
        return test::ClassBlock_t{MDB_CLASS_LIGHT, 0, test::LightPayload(sectors, flashes)};
    };
    auto const record = [](std::uint8_t n) { return test::Bytes_t(8, n); };
    test::ClassBlock_t const blocks[] = {
        light({record(1)}, {}),
        light({record(2), record(3)}, {record(4)}),
        light({}, {record(5), record(6)}),
        light({}, {}),
        {MDB_CLASS_LIGHT, 0, test::Hex("0301 0000000000000000")},
    };
    std::int32_t step = 0;
    for (test::ClassBlock_t const& block : blocks) {
        test::ExtendedFeature_t lamp;
        lamp.type = 0x115;
        lamp.label = "Lamp";
        lamp.points = {{0x1000 + step, 0x2000}};
        lamp.classBlock = block;
        s.extendedPoints.push_back(lamp);
        step += 0x40;
    }
    test::ExtendedFeature_t line;
    line.type = 0x201;
    line.points = {{0x1000, 0x2000}, {0x1100, 0x2000}};
    line.classBlock = blocks[1];
    s.extendedLines.push_back(line);
    test::ExtendedFeature_t area;
    area.type = 0x301;
    area.points = {{0x1000, 0x2000}, {0x1100, 0x2000}, {0x1100, 0x2100}};
    area.classBlock = blocks[2];
    s.extendedAreas.push_back(area);
    area.classBlock =
        test::ClassBlock_t{MDB_CLASS_LAND_SURVEY, 0, test::LandSurveyPayload({7, 1, 0, 0, 1, 1, 1, 2, 63}, false)};
    s.extendedAreas.push_back(area);
    return {test::WriteMap(model).subfiles, {}};
}

std::vector<Base_t> const& Bases() {
    static std::vector<Base_t> const bases = {PlacesMap(), {fz::RoadMap(2), {}}, {fz::RoadMap(1), {}}, LightsMap()};
    return bases;
}

std::vector<fz::Files> const& BaseFiles() {
    static std::vector<fz::Files> const files = [] {
        std::vector<fz::Files> all;
        for (Base_t const& base : Bases()) all.push_back(base.files);
        return all;
    }();
    return files;
}

// The sectors and flashes of every extended feature's class block.
void Lights(mpl::Map_t const& map) {
    std::vector<MDB_aux_info_type> lights;
    auto const keep = [&](MDB_aux_info_type const& aux) {
        if (aux.feature != 0xFF && lights.size() < 40) lights.push_back(aux);
    };
    Attempt([&] {
        std::size_t n = 0;
        for (mpl::Point_t const& point : map.FindPoints(map.PointCriteria())) {
            keep(point.aux);
            if (++n > cMaxItems) break;
        }
    });
    Attempt([&] {
        std::size_t n = 0;
        for (mpl::Line_t const& line : map.FindLines(map.LineCriteria())) {
            keep(line.aux);
            if (++n > cMaxItems) break;
        }
    });
    Attempt([&] {
        std::size_t n = 0;
        for (mpl::Area_t const& area : map.FindAreas(map.AreaCriteria())) {
            keep(area.aux);
            if (++n > cMaxItems) break;
        }
    });
    for (MDB_aux_info_type const& light : lights) {
        Attempt([&] {
            std::size_t n = 0;
            for (MDB_light_sctr_type const& sector : map.FindLightSectors(light)) {
                (void)sector.bytes[0];
                if (++n > cMaxItems) break;
            }
        });
        Attempt([&] {
            std::size_t n = 0;
            for (MDB_light_flash_type const& flash : map.FindLightFlashes(light)) {
                (void)flash.bytes[7];
                if (++n > cMaxItems) break;
            }
        });
    }
}

void UseTheRest(mpl::Map_t const& map, Base_t const& base, MDB_work_area_tag_type& wa) {
    Lights(map);
    for (std::uint32_t exit = 0; exit < 5; ++exit) {
        Attempt([&] { (void)map.ExitRoad(exit); });
        Attempt([&] {
            std::size_t n = 0;
            for (MDB_ex_srvc_type const& service : map.FindServices(exit)) {
                (void)map.GetLabel(service.label, 0);
                if (++n > cMaxItems) break;
            }
        });
    }
    std::vector<std::uint32_t> references = base.texts;
    references.insert(references.end(), {0, 1, 2, 7});
    for (std::uint32_t reference : references) {
        Attempt([&] {
            std::size_t n = 0;
            for (mpl::TextEntity_t const& entity : map.FindTextEntities(reference)) {
                (void)entity.Type();
                if (++n > cMaxItems) break;
            }
        });
    }
    for (std::uint32_t i = 0; i < 3; ++i) Attempt([&] { (void)map.ChartMetaData(i); });
    geo::Position_t centre;
    bool haveCentre = true;
    try {
        centre = map.Extents().Center();
    } catch (glo::Exception_t const&) {
        haveCentre = false;
    }
    if (haveCentre)
        Attempt([&] {
            MDB_uline_type line;
            MDB_nrst_linfo_type results[5];
            if (!map.GetNrstLines(centre, line, results, 5)) return;
            {
                std::wstring first, second, third;
                bool exit = false;
                (void)map.GetNextExit(results[0], centre, 0.0, first, second, third, exit);
            }
            // The search itself, from several bearings, with a separator of wide characters as the text hooks read
            // them.
            for (int bearing : {-1, 0, 64, 193}) {
                auto state = std::make_unique<MDB_rte_nxt_sign_sws_type>();
                MDB_init_work_area(&state->map);
                MDB_copy_work_area(&state->map, &wa);
                MDB_nrst_linfo_type const nearest = results[0];
                state->start.posn.cvt(centre);
                state->start.nrst_line = &nearest;
                state->start.origin = 1;
                if (bearing >= 0) {
                    state->start.bearing = static_cast<std::uint8_t>(bearing);
                    state->start.bearing_known = 1;
                }
                constexpr std::uint32_t cText = 150 * sizeof(wchar_t);
                alignas(wchar_t) char texts[3][cText] = {};
                std::uint8_t exit = 0;
                (void)MDB_get_nxt_road_sign_along_road(state.get(), texts[0], cText, texts[1], cText, texts[2], cText,
                                                       reinterpret_cast<char const*>(L" "), &exit);
            }
        });
    if (haveCentre)
        Attempt([&] {
            MDB_uline_type line;
            MDB_nrst_linfo_type result;
            (void)map.XrefLine(centre, line, result);
        });
    for (std::uint32_t link = 0; link < 6; ++link) {
        Attempt([&] {
            MDB_ulnk_hdr_type header;
            map.GetLnkHdr(link, false, header);
            for (std::uint32_t node : {0u, 1u, 2u, 5u}) {
                Attempt([&] { (void)map.GetNodeSegpoint(link, node); });
                Attempt([&] { (void)map.GetNodeSegpointIdx(link, node); });
            }
            for (std::uint32_t line : {0u, 1u, 3u}) Attempt([&] { (void)map.GetLinkLineIndex(header, line); });
        });
    }
    for (std::uint8_t format = 0; format < 4; ++format) {
        Attempt([&] { (void)map.MakeAddress(12, format, L"MAIN STREET"); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (char const* dir = std::getenv("FZ_MAPMORE_SEEDS")) {  // Each intact subfile of each base, as a seed.
        static bool const written = (fz::WriteMapSeeds(dir, BaseFiles()), true);
        (void)written;
    }
    std::unique_ptr<test::MemoryMapsDatabase_t> const served = fz::MapOfInput(BaseFiles(), data, size);
    if (!served) return 0;
    test::MemoryMapsDatabase_t const& database = *served;
    Base_t const& base = Bases()[(data[0] >> 4) % Bases().size()];
    mpl::Map_t map;
    try {
        map.Open(0x00070001, mpl::MapsDatabase_t(database), L"M", L"");
    } catch (glo::Exception_t const&) {
        return 0;
    }
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    if (MDB_open(&wa, "M", nullptr, handle) == 0) UseTheRest(map, base, wa);
    MDB_close(&wa);
    return 0;
}
