// The route search and its maneuver pass across two maps: a generated grid split into two bands, west and east, each
// a map of its own, of one family or of two (so that the route leaves one map and arrives on the next, with the
// jumps between families), with a damaged subfile in one of them. Input:
//   byte 0: bit 0 NOD format (clear 2, set 1); bit 1 the map whose subfile the rest (past byte 2) replaces (0 west,
//           1 east); bits 2-5 that subfile, in extension order (past the last, none); bit 6 the east map of another
//           family; bit 7 the spare work area for the jumps
//   byte 1: the goal pair; byte 2: bit 0 fastest, bits 1-2 solutions (1 to 4), bit 3 a 256 KiB buffer (else 4 MiB)
// FZ_ROUTEMAPS_SEEDS=DIR writes seeds: each option pattern on the intact maps, and each subfile intact.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MDB_TestMap.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkGenerator.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "fz_fix.h"
#include "guidance/MDB_FindRoute.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_Goals.h"

namespace {

constexpr std::size_t cOptions = 3;
constexpr int cPairs = 8;

struct Band_t {
    test::NetworkModel_t model;
    std::vector<std::uint32_t> roads;  // Links of two nodes that are neither ferries nor roundabouts.
};

// The network split in two, and the map files of each band in a format and with the east map's series.
struct Base_t {
    test::NetworkFamily_t family = test::SplitNetwork(test::GenerateNetwork({.nodes = 900, .seed = 4}), 2);
    std::vector<Band_t> bands;

    Base_t() {
        for (test::NetworkModel_t const& model : family.models) {
            Band_t band{model, {}};
            for (std::uint32_t l = 0; l < model.links.size(); ++l) {
                test::NetLink_t const& link = model.links[l];
                if (link.nodes.size() == 2 && !link.ferry && !link.roundabout) band.roads.push_back(l);
            }
            bands.push_back(std::move(band));
        }
    }

    static std::map<std::string, fz::Bytes> Files(Band_t const& band, std::uint32_t k, int format, bool otherFamily) {
        return test::WriteRoadMap(
                   band.model, format,
                   test::RoadMapOptions_t{.name = "0000010" + std::to_string(k + 1),
                                          .series = k == 1 && otherFamily ? std::uint16_t{8} : std::uint16_t{7},
                                          .dateWord = 9})
            .subfiles;
    }
};

Base_t const& Base() {
    static Base_t const base;
    return base;
}

// The files of both maps for each format (1, 2) and east family (same, other), written once.
std::vector<std::map<std::string, fz::Bytes>> const& Files(int format, bool otherFamily) {
    static std::vector<std::map<std::string, fz::Bytes>> cache[2][2];
    auto& files = cache[format - 1][otherFamily ? 1 : 0];
    if (files.empty()) {
        for (std::uint32_t k = 0; k < 2; ++k) files.push_back(Base_t::Files(Base().bands[k], k, format, otherFamily));
    }
    return files;
}

struct Map_t {
    Map_t(std::map<std::string, fz::Bytes> const& files, std::string const& replaced, fz::Bytes const& bytes)
        : opened(files, replaced.empty() ? std::map<std::string, fz::Bytes>{}
                                         : std::map<std::string, fz::Bytes>{{replaced, bytes}}) {
        status = opened.status;
        if (status == 0) {
            status = MDB_open_rte_nod_work_area(&opened.wa, &view, 0, 0);
            viewOpen = status == 0;
        }
    }
    ~Map_t() {
        if (viewOpen) MDB_close_rte_nod_work_area(&view);
    }
    test::OpenedFiles_t opened;
    MDB_rte_nod_wa_type view;
    bool viewOpen = false;
    int status = -1;
};

// A goal in the middle of the first step of a road of the band, found as a search for the nearest node finds it.
bool Snap(Map_t& map, test::NetworkModel_t const& model, std::uint32_t l, bool origin, MDB_rte_goal_type* goal) {
    std::vector<test::Point_t> const points = model.links[l].Points(model.nodes);
    test::Point_t const& p = points[points.size() / 2 - 1];
    test::Point_t const& q = points[points.size() / 2];
    MDB_rte_start_info_type start;
    start.posn = {static_cast<std::int32_t>((std::int64_t{p.lat} * 3 + q.lat * 2) / 5),
                  static_cast<std::int32_t>((std::int64_t{p.lon} * 3 + q.lon * 2) / 5)};
    start.radius = 20;
    start.origin = origin ? 1 : 0;
    start.adjust = 1;
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    start.cfg = &cfg;
    MDB_uline_type line;
    MDB_nrst_linfo_type nearest;
    return MDB_get_nrst_nodes(&map.opened.wa, &start, &line, 257, &nearest, goal) == 0;
}

void WriteSeeds(char const* dir) {
    int n = 0;
    auto const save = [&](fz::Bytes const& input) {
        fz::WriteAll(std::string(dir) + "/s" + std::to_string(n++), reinterpret_cast<char const*>(input.data()),
                     input.size());
    };
    for (int const format : {0, 1}) {
        for (int const family : {0, 0x40, 0xC0}) {
            for (int const options : {0, 1, 6, 9}) {
                save({static_cast<std::uint8_t>(format | family | 0x3C), static_cast<std::uint8_t>(options * 3),
                      static_cast<std::uint8_t>(options)});
            }
        }
        for (std::uint32_t k = 0; k < 2; ++k) {
            std::uint8_t s = 0;
            for (auto const& [extension, bytes] : Files(format ? 1 : 2, false)[k]) {
                fz::Bytes input{static_cast<std::uint8_t>(format | k << 1 | s++ << 2), 1, 0};
                input.insert(input.end(), bytes.begin(), bytes.end());
                save(input);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const seeded = [] {
        if (char const* dir = std::getenv("FZ_ROUTEMAPS_SEEDS")) WriteSeeds(dir);
        return true;
    }();
    (void)seeded;
    if (size < cOptions) return 0;
    int const format = data[0] & 1 ? 1 : 2;
    std::uint32_t const damaged = (data[0] >> 1) & 1;
    std::size_t const which = (data[0] >> 2) & 0x0F;
    auto const& files = Files(format, (data[0] & 0x40) != 0);
    std::string replaced;
    std::size_t k = 0;
    for (auto const& [extension, bytes] : files[damaged]) {
        if (k++ == which) replaced = extension;
    }
    fz::Bytes const rest(data + cOptions, data + size);
    Map_t west(files[0], damaged == 0 ? replaced : "", rest), east(files[1], damaged == 1 ? replaced : "", rest);
    if (west.status != 0 || east.status != 0) return 0;

    // The goal pair: roads of each band picked by a generator seeded with byte 1.
    std::mt19937 random(data[1] % cPairs);
    Base_t const& base = Base();
    MDB_rte_goal_type goals[2];
    Map_t* maps[2] = {&west, &east};
    for (std::uint32_t b = 0; b < 2; ++b) {
        Band_t const& band = base.bands[b];
        if (band.roads.empty()) return 0;
        std::uint32_t const l = band.roads[random() % band.roads.size()];
        if (!Snap(*maps[b], band.model, l, b == 0, &goals[b])) return 0;
    }

    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.fastest = data[2] & 1;
    cfg.max_sols = static_cast<std::uint8_t>((data[2] >> 1 & 3) + 1);
    cfg.use_bmap_wa = (data[0] & 0x80) != 0;
    std::uint32_t const length = data[2] & 8 ? 256u << 10 : 4u << 20;
    std::vector<std::uint64_t> buffer(length / 8);
    MDB_find_route(&west.view, &goals[0], &east.view, &goals[1], nullptr, buffer.data(), length, &cfg, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}
