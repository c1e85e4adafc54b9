// The route search's paths that the small network of fz_route never takes: a generated grid of three route levels,
// so that the search climbs and switches levels and prices superjumps, avoided areas and links, the dynamic-cost
// and progress callbacks, a buffer small enough that the closed lists evict, and goals on one link. Input:
//   byte 0: bit 0 NOD format (clear 2, set 1); bits 1-2 the subfile that the rest replaces (1 NOD, 2 NET; 0 or 3
//           none, the map intact)
//   byte 1: bit 0 fastest, 1 an avoided area, 2 an avoided link, 3 both goals on one link, 4 a 24 KiB buffer (else
//           256 KiB), 5 the progress callback, 6 the dynamic-cost callback, 7 superjumps
//   byte 2: highest route level (mod 6), level-tuning set (bits 3-5, mod 5), bits 6-7 the U-turn and major-road
//           preferences
//   byte 3: the goal pair; byte 4: extra iterations (x4) and solutions (bits 6-7, 1 to 4); bytes 5-6: the avoided
//           area's half size in grid steps (low nibble of each), its cost (high nibbles)
//   byte 7: the departure: bit 0 a date (day of the year 1 + 12 x bits 2-5, in 2024 for bit 1 clear, else 2027), bit
//           1 also a time (the hour: 6 + bits 2-5); bits 6-7 the goals' usable ends: as found, only A, only B, or
//           only A for the start and only B for the destination
// The grid's minor links carry segment guidance of each kind and some of them rush-hour categories, so that the
// maneuver pass reads guidance data and the search rush-hour data, and timed restrictions are tried at the departure.
// FZ_ROUTEGRID_SEEDS=DIR writes seeds: each option byte pattern on the intact map, and each subfile intact.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MDB_RouteProbe.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkGenerator.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "fz_fix.h"
#include "guidance/MDB_FindRoute.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_Avoidance.h"

namespace {

constexpr std::size_t cOptions = 8;

// The generated grid with segment guidance of every kind on its minor links, in turn, and rush-hour categories on
// every seventh link.
test::NetworkModel_t Grid() {
    test::NetworkModel_t model = test::GenerateNetwork({.nodes = 900, .seed = 7});
    for (std::size_t l = 0; l < model.links.size(); ++l) {
        test::NetLink_t& link = model.links[l];
        if (l % 7 == 3) link.rushHour = std::pair<std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(l % 8), 2};
        if (link.level != 0) continue;
        switch (l % 4) {
            case 1: link.guidance = {.kind = 1, .entries = {{0, 0x39}}}; break;
            case 2: link.guidance = {.kind = 2, .entries = {{0, 0x5A}}}; break;
            case 3: {
                int const keyBits = 4 + static_cast<int>(l % 7);  // With the seven attribute bits, in whole bytes.
                link.guidance = {.kind = 3,
                                 .entries = {{0, 0x11}, {1, 0x7F}},
                                 .keyBits = keyBits,
                                 .entrySize = (keyBits + 7 + 7) / 8 + (l % 3 == 0 ? 2 : 0),
                                 .counted = l % 2 == 1};
                break;
            }
            default: break;
        }
    }
    return model;
}

struct Base_t {
    test::NetworkModel_t model = Grid();
    test::RoadMapFiles_t files;
    test::RoutePairs_t pairs;
    std::vector<test::GoalPair_t> sameLink;

    explicit Base_t(int format) : files(test::WriteRoadMap(model, format)), pairs(model, format, 6, 17) {
        for (std::uint32_t l = 0; l < model.links.size() && sameLink.size() < 3; l += 97) {
            test::GoalPair_t pair;
            if (model.links[l].nodes.size() == 2 && pairs.Snap(model, l, true, pair.start, pair.from) &&
                pairs.Snap(model, l, false, pair.destination, pair.to)) {
                sameLink.push_back(pair);
            }
        }
    }
};

Base_t& Base(int format) {
    static Base_t two(2), one(1);
    return format == 2 ? two : one;
}

struct Opened_t {
    Opened_t(fz::Files const& files, std::string const& replaced, fz::Bytes const& bytes) {
        for (auto const& [extension, b] : files) {
            database.Add(L"R" + std::wstring(extension.begin(), extension.end()), extension == replaced ? bytes : b);
        }
        handle.database = database;
        status = MDB_open(&wa, "R", nullptr, handle);
        if (status == 0) {
            status = MDB_open_rte_nod_work_area(&wa, &view, 0, 0);
            viewOpen = status == 0;
        }
    }
    ~Opened_t() {
        if (viewOpen) MDB_close_rte_nod_work_area(&view);
        MDB_close(&wa);
    }
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    MDB_rte_nod_wa_type view;
    bool viewOpen = false;
    int status = -1;
};

std::uint8_t Progress(std::uint8_t, MDB_rte_node_id_type*, MDB_rte_node_id_type*, std::uint8_t, void* context) {
    return ++*static_cast<std::uint32_t*>(context) < 100000 ? 1 : 0;
}

std::uint32_t DynamicCost(MDB_dyn_cost_data_type*, void* context) {
    return (*static_cast<std::uint32_t*>(context))++ % 7 == 0 ? 500 : 0;
}

void WriteSeeds(char const* dir) {
    int n = 0;
    auto const save = [&](fz::Bytes const& input) {
        fz::WriteAll(std::string(dir) + "/s" + std::to_string(n++), reinterpret_cast<char const*>(input.data()),
                     input.size());
    };
    for (int format : {0, 1}) {
        for (int flags : {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
            save({static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(flags), 5, 0, 0x42, 0x33, 0x33, 0});
            save({static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(flags), 5, 2, 0x42, 0x33, 0x33,
                  static_cast<std::uint8_t>(flags | 3)});
        }
        for (int ends : {0x40, 0x80, 0xC0}) {  // Goals on one link, kept to their ends.
            save({static_cast<std::uint8_t>(format), 0x08, 5, 1, 0x42, 0x33, 0x33, static_cast<std::uint8_t>(ends)});
        }
        for (auto const& [extension, bytes] : Base(format ? 1 : 2).files.subfiles) {
            if (extension != ".NOD" && extension != ".NET") continue;
            fz::Bytes input{
                static_cast<std::uint8_t>(format | (extension == ".NOD" ? 2 : 4)), 0x81, 5, 1, 0, 0, 0, 0x47};
            input.insert(input.end(), bytes.begin(), bytes.end());
            save(input);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const seeded = [] {
        if (char const* dir = std::getenv("FZ_ROUTEGRID_SEEDS")) WriteSeeds(dir);
        return true;
    }();
    (void)seeded;
    if (size < cOptions) return 0;
    Base_t& base = Base(data[0] & 1 ? 1 : 2);
    int const which = (data[0] >> 1) & 3;
    std::string const replaced = which == 1 ? ".NOD" : which == 2 ? ".NET" : "";
    Opened_t opened(base.files.subfiles, replaced, fz::Bytes(data + cOptions, data + size));
    if (opened.status != 0) return 0;

    std::uint8_t const flags = data[1];
    std::vector<test::GoalPair_t> const& pairs = flags & 0x08 ? base.sameLink : base.pairs.pairs;
    if (pairs.empty()) return 0;
    test::GoalPair_t pair = pairs[data[3] % pairs.size()];

    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.fastest = flags & 0x01;
    cfg.max_lyr = data[2] % 6;
    cfg.lyr_cfg = (data[2] >> 3 & 7) % 5;
    cfg.allow_u_turns = data[2] >> 6 & 1;
    cfg.prefer_major = data[2] >> 7 & 1;
    cfg.extra_iters = static_cast<std::uint16_t>((data[4] & 0x3F) * 4);
    cfg.max_sols = static_cast<std::uint8_t>((data[4] >> 6) + 1);
    cfg.superjump = flags >> 7 & 1;
    cfg.quiet = flags & 0x20 ? 0 : 1;
    // An area around the destination's first node, and the start's link.
    MDB_bbox_type_tag area;
    test::Point_t const& centre = base.model.nodes[base.model.links[pair.to.link].nodes[0]].at;
    std::int32_t const halfLat = (data[5] & 0x0F) * test::cGeneratedStep,
                       halfLon = (data[6] & 0x0F) * test::cGeneratedStep;
    area.north = centre.lat + halfLat, area.south = centre.lat - halfLat;
    area.east = centre.lon + halfLon, area.west = centre.lon - halfLon;
    if (flags & 0x02) {
        cfg.avoid_areas = &area;
        cfg.avoid_area_cnt = 1;
        cfg.avoid_area_cost = (data[5] >> 4) == 15 ? 0xFFFFFFFF : (data[5] >> 4) * 1000u;
    }
    MDB_rte_avoid_link_type avoided{};
    if (flags & 0x04) {
        avoided.map_id = 0x100;
        avoided.lnk_ofs = pair.start.lnk_ofs;
        avoided.node_a = pair.start.node_a;
        avoided.node_b = pair.start.node_b;
        avoided.cost = (data[6] >> 4) == 15 ? 0xFFFFFFFF : (data[6] >> 4) * 1000u;
        avoided.length = (data[6] >> 4) * 10u;
        cfg.avoid_links = &avoided;
        cfg.avoid_link_cnt = 1;
    }
    date_type date{};
    time_type time{};
    if (data[7] & 1) {
        std::uint32_t const day = 1 + 12u * (data[7] >> 2 & 0xF);  // Of the year, up to 181.
        date.year = data[7] & 2 ? 2027 : 2024;
        date.month = static_cast<std::uint8_t>(1 + (day - 1) / 28 % 12);
        date.day = static_cast<std::uint8_t>(1 + (day - 1) % 28);
        cfg.depart_date = &date;
        if (data[7] & 2) {
            time.hour = static_cast<std::uint8_t>(6 + (data[7] >> 2 & 0xF));
            cfg.depart_time = &time;
        }
    }
    // Goals that may be left at one end only, as at a dead end or a one-way piece: on one link, they meet at it.
    std::uint32_t constexpr cEnds = MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE;
    switch (data[7] >> 6) {
        case 1:
            pair.start.flags = (pair.start.flags & ~cEnds) | MDB_GOAL_A_USABLE;
            pair.destination.flags = (pair.destination.flags & ~cEnds) | MDB_GOAL_A_USABLE;
            break;
        case 2:
            pair.start.flags = (pair.start.flags & ~cEnds) | MDB_GOAL_B_USABLE;
            pair.destination.flags = (pair.destination.flags & ~cEnds) | MDB_GOAL_B_USABLE;
            break;
        case 3:
            pair.start.flags = (pair.start.flags & ~cEnds) | MDB_GOAL_A_USABLE;
            pair.destination.flags = (pair.destination.flags & ~cEnds) | MDB_GOAL_B_USABLE;
            break;
        default: break;
    }
    std::uint32_t const length = flags & 0x10 ? 24 * 1024 : 256 * 1024;
    std::vector<std::uint64_t> buffer(length / 8);
    std::uint32_t progressCalls = 0, costCalls = 0;
    MDB_rte_stats_type stats;
    MDB_find_route(&opened.view, &pair.start, &opened.view, &pair.destination, nullptr, buffer.data(), length, &cfg,
                   &stats, nullptr, nullptr, flags & 0x20 ? Progress : nullptr, &progressCalls,
                   flags & 0x40 ? DynamicCost : nullptr, &costCalls, nullptr, nullptr, nullptr);
    return 0;
}
