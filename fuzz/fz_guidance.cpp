// A route along a toll road with junction views, on a damaged NOD, NET or junction-view file: the route search with a
// monetary work area and the junction-view iterator (tolls of every kind, the maneuver pass's junction views), and the
// junction-view readers driven directly over every link of the file (map and link records, paths, their steps and
// image levels) and for the path that a route along the road follows from each of its nodes. Byte 0: bits 0-1 what the
// rest replaces (0 the NOD, 1 the NET, 2 the junction-view file, 3 the junction-view file behind its header values:
// twelve little-endian 32-bit words in the iterator's order), bit 2 the NOD format (clear: 2, set: 1), bit 3 a
// departure date and time with restrictions timed (clear: always applied).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_JcvIterator.h"
#include "Test_JcvWriter.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkGenerator.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "fz_fix.h"
#include "guidance/MDB_FindRoute.h"
#include "roads/MDB_JunctionViews.h"
#include "roads/MDB_RouteConfig.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RestrictionChecks.h"

namespace {

constexpr int cMostSteps = 64;
constexpr std::size_t cHeaderWords = 12;

// A toll road west to east, n0 to n4, with a side road at each inner node. Leaving n1 eastwards enters toll system
// 7, leaving n3 eastwards leaves it (5), leaving n2 eastwards is charged directly (11), and a toll on the side road
// at n2 holds on Sundays only. A turn penalty and a special speed at n2 give its list more records to pass over.
test::NetworkModel_t TollRoad() {
    constexpr std::int32_t cLat = 0x0F8000 * 256, cLon = 0x078000 * 256, cStep = 256 * 64;
    test::NetworkModel_t model;
    auto const node = [&](std::int32_t x, std::int32_t y) {
        model.nodes.push_back({{cLat + y * cStep, cLon + x * cStep}, 0, 0, std::nullopt});
    };
    for (std::int32_t x = 0; x <= 40; x += 10) node(x, 0);  // n0 to n4
    node(10, 10);                                           // n5
    node(20, -10);                                          // n6
    node(30, 10);                                           // n7
    for (auto const& [a, b] : {std::pair{0u, 1u}, {1u, 2u}, {2u, 3u}, {3u, 4u}, {1u, 5u}, {2u, 6u}, {3u, 7u}})
        model.links.push_back({.nodes = {a, b}, .name = "TOLL ROAD"});
    model.Restrict(1, 10, 2, {1, 2}, {1}).modifiers = {{.kind = 0, .extensionId = 7, .extensionAmount = 3}};
    model.Restrict(3, 10, 1, {3, 4}, {3}).modifiers = {{.kind = 0, .extensionId = 7, .extensionAmount = 5}};
    model.Restrict(2, 10, 3, {2, 3}, {2}).modifiers = {{.kind = 0, .extensionAmount = 11}};
    model.Restrict(2, 10, 3, {2, 6}, {5}).modifiers = {{.kind = 8, .from = 1, .to = 1},
                                                       {.kind = 0, .extensionAmount = 13}};
    model.Restrict(2, 1, 1, {1, 2, 6}, {1, 5});
    model.Restrict(2, 8, 6 << 4, {2, 3}, {2});
    return model;
}

struct Base_t {
    test::NetworkModel_t model = TollRoad();
    test::RoadMapFiles_t files;
    test::JcvWritten_t jcv;
    std::vector<std::uint32_t> jcvLinks;           // Every link of the junction-view file.
    std::vector<mdb_jcv_rte_link_info_type> road;  // The route along the road from n1 to n4, by node key.
    std::uint32_t mapId = 0;
    MDB_rte_goal_type start{}, destination{};
    bool goals = false;

    explicit Base_t(int format) : files(test::WriteRoadMap(model, format)) {
        test::MemoryMapsDatabase_t database;
        for (auto const& [extension, bytes] : files.subfiles)
            database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
        MDB_user_hndl_type handle;
        handle.database = database;
        MDB_work_area_tag_type wa;
        if (MDB_open(&wa, "M", nullptr, handle) == 0) {
            MDB_rte_nod_wa_type view;
            if (MDB_open_rte_nod_work_area(&wa, &view, 0, 0) == 0) {
                mapId = view.values.map_id;
                jcv = test::WriteJcv(Views(view));
                road = Road(view);
                MDB_close_rte_nod_work_area(&view);
            }
            goals =
                test::GoalMidLink(&wa, model, 0, &start) == 0 && test::GoalMidLink(&wa, model, 3, &destination) == 0;
        }
        MDB_close(&wa);
    }

    std::uint32_t Node(std::uint32_t n) const { return files.nod.layout.nodeIds[n]; }

    // The road's nodes n1 to n4 as a route's nodes on the paths' side, each with the link that leaves it eastwards.
    std::vector<mdb_jcv_rte_link_info_type> Road(MDB_rte_nod_wa_type& view) const {
        std::vector<mdb_jcv_rte_link_info_type> nodes;
        for (std::uint32_t n = 1; n <= 4; ++n) {
            mdb_jcv_rte_link_info_type info{mapId, Node(n), -1, -1, 1, 0};
            MDB_adj_node_info_type list[30];
            std::uint8_t count = 0;
            MDB_get_node_adj_list(&view, Node(n), list, 30, &count, nullptr, nullptr, 0);
            for (std::uint8_t k = 0; k < count && n < 4; ++k) {
                if (list[k].adj_node != Node(n + 1)) continue;
                info.link = static_cast<std::int32_t>(list[k].adj_lnk_ofs);
                info.dir = static_cast<std::uint8_t>((list[k].adj_flags >> 2) & 1);
            }
            if (!nodes.empty()) nodes.back().next_link = info.link;
            nodes.push_back(info);
        }
        return nodes;
    }

    // The adjacency step from one node to a neighbour, as the view lists them.
    static test::JcvStep_t Step(MDB_rte_nod_wa_type& view, std::uint32_t from, std::uint32_t to) {
        MDB_adj_node_info_type list[30];
        std::uint8_t count = 0;
        MDB_get_node_adj_list(&view, from, list, 30, &count, nullptr, nullptr, 0);
        std::uint32_t index = 0;
        while (index < count && list[index].adj_node != to) ++index;
        std::uint32_t width = 0;
        while ((1u << width) < count) ++width;
        return {test::JcvStep_t::Kind_t::Adjacency, index, width};
    }

    // Paths on each eastward link of the road from its west node, on both sides, one and two steps long, one with a
    // position, one ending with a link index and one switching maps, with image levels of both kinds in a few
    // languages; a side road without paths.
    test::JcvModel_t Views(MDB_rte_nod_wa_type& view) {
        test::JcvMap_t map{.id = mapId};
        for (std::uint32_t n = 1; n <= 3; ++n) {
            test::JcvLink_t link{.id = files.net.linkIds[n]};
            for (std::uint8_t side : {std::uint8_t{1}, std::uint8_t{0}}) {
                test::JcvPath_t path;
                path.startNode = Node(n);
                path.side = side;
                path.steps = {Step(view, Node(n), Node(n + 1))};
                if (n < 3 && side == 1) path.steps.push_back(Step(view, Node(n + 1), Node(n + 2)));
                path.groups = {{{.picture = 0, .kind = 0, .lang = 0}, {.picture = 1, .kind = 1, .lang = 2}},
                               {{.picture = n % 2, .kind = side, .lang = 5}}};
                link.paths.push_back(path);
            }
            test::JcvPath_t placed;
            placed.startNode = Node(n);
            placed.side = 1;
            placed.position = std::pair{static_cast<std::int32_t>(16 * n), -static_cast<std::int32_t>(16 * n)};
            placed.steps = {{test::JcvStep_t::Kind_t::LinkIndex, 1, 0, 0, 1}};
            placed.groups = {{{.picture = 1, .kind = 1}}};
            link.paths.push_back(placed);
            test::JcvPath_t away;
            away.startNode = Node(n);
            away.steps = {{test::JcvStep_t::Kind_t::MapSwitch, mapId + 1, 0, Node(n + 1)},
                          Step(view, Node(n), Node(n + 1))};
            away.groups = {{{.picture = 0}}};
            link.paths.push_back(away);
            map.links.push_back(link);
        }
        map.links.push_back({.id = files.net.linkIds[6], .noPaths = true});
        std::sort(map.links.begin(), map.links.end(), [](auto const& a, auto const& b) { return a.id < b.id; });
        map.linkBase = map.links.front().id;
        for (test::JcvLink_t const& link : map.links) jcvLinks.push_back(link.id);
        test::JcvModel_t views;
        views.maps = {map};
        views.pictures = {test::Bytes_t(24, 0x5A), test::Bytes_t(9, 0xA5)};
        return views;
    }
};

Base_t& Base(int format) {
    static Base_t two(2), one(1);
    return format == 2 ? two : one;
}

std::uint32_t Word(fz::Bytes const& bytes, std::size_t index) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value |= std::uint32_t{bytes[4 * index + k]} << 8 * k;
    return value;
}

// The iterator's header values from twelve words.
test::JcvHeader_t HeaderOf(fz::Bytes const& words) {
    test::JcvHeader_t h;
    h.mapTableOffset = Word(words, 0);
    h.mapTableSize = Word(words, 1);
    h.mapCount = Word(words, 2);
    h.mapRecordSize = static_cast<std::uint16_t>(Word(words, 3));
    h.mapFlagLen = static_cast<std::uint8_t>(Word(words, 4));
    h.imgBase = static_cast<std::int32_t>(Word(words, 5));
    h.imgShift = static_cast<std::uint8_t>(Word(words, 6));
    h.imgKeyBits = static_cast<std::uint8_t>(Word(words, 7));
    h.linkTableOffset = Word(words, 8);
    h.linkTableSize = static_cast<std::int32_t>(Word(words, 9));
    h.pathBase = Word(words, 10);
    h.pathSize = Word(words, 11);
    return h;
}

struct NodViews_t {
    MDB_rte_nod_wa_type* view;
    std::uint32_t mapId;
};

int ViewOf(std::uint32_t mapId, MDB_rte_nod_wa_type** view, void* context) {
    auto const& views = *static_cast<NodViews_t const*>(context);
    if (mapId != views.mapId) return 1;
    *view = views.view;
    return 0;
}

struct Road_t {
    static int Next(std::uint32_t key, std::uint32_t* next, void* context) {
        auto const& road = *static_cast<std::vector<mdb_jcv_rte_link_info_type> const*>(context);
        if (key + 1 >= road.size()) return 3;
        *next = key + 1;
        return 0;
    }
    static int Link(std::uint32_t key, mdb_jcv_rte_link_info_type* info, void* context) {
        auto const& road = *static_cast<std::vector<mdb_jcv_rte_link_info_type> const*>(context);
        if (key >= road.size()) return 1;
        *info = road[key];
        return 0;
    }
};

// Every link's paths, their steps and their image levels, read directly.
void ReadViews(Base_t const& base, test::JcvFiles_t& files, MDB_rte_nod_wa_type* view) {
    MDB_jcv_wa_tag_type junction;
    MDB_jcv_map_wa_tag_type map;
    if (MDB_jcv_find_jcv_map_wa(base.mapId, &junction, &map, test::JcvIterate, &files) != 0) return;
    NodViews_t views{view, base.mapId};
    for (std::uint32_t const id : base.jcvLinks) {
        mdb_jcv_link_info_ws_tag_type link;
        if (mdb_jcv_find_info_for_link(&junction, &map, id, &link) != 0) continue;
        mdb_jcv_path_info_ws_tag_type path;
        for (int status = mdb_jcv_get_first_path_for_link(&link, &path), n = 0; status == 0 && n < cMostSteps;
             status = mdb_jcv_get_next_path_for_link(&link, &path), ++n) {
            if (view) {
                mdb_jcv_path_adj_read_ws_tag_type walk;
                if (mdb_jcv_path_adj_read_init(&junction, &map, &path, ViewOf, &views, &walk) == 0) {
                    mdb_jcv_path_adj_info_tag_type step;
                    for (int k = 0; k < cMostSteps && mdb_jcv_path_adj_read_next(&walk, &step) == 0; ++k) {
                    }
                }
            }
            for (std::uint8_t kind = 0; kind < 2; ++kind) {
                for (std::uint8_t lang : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{5}}) {
                    MDB_jcv_img_cfg_tag_type const config{kind, lang};
                    mdb_jcv_path_info_ws_tag_type levels = path;
                    mdb_jcv_img_lvl_info_tag_type level;
                    for (int got = mdb_jcv_get_first_img_lvl_info(&junction, &levels, &config, &level), k = 0;
                         got == 0 && k < cMostSteps;
                         got = mdb_jcv_get_next_img_lvl_info(&junction, &levels, &config, &level), ++k) {
                    }
                }
            }
        }
    }
    MDB_jcv_close_wa(&junction);
}

// The path that the road's route follows from each of its nodes.
void RoutePaths(Base_t const& base, test::JcvFiles_t& files, MDB_rte_nod_wa_type* view) {
    NodViews_t views{view, base.mapId};
    auto road = base.road;
    for (std::uint32_t key = 0; key < road.size(); ++key) {
        MDB_jcv_wa_tag_type opened;
        mdb_jcv_path_info_ws_tag_type path;
        mdb_jcv_get_path_for_rte_node_wa_tag_type request;
        request.junction = &opened;
        request.path = &path;
        request.node_key = key;
        request.next_fn = Road_t::Next;
        request.next_ud = &road;
        request.link_fn = Road_t::Link;
        request.link_ud = &road;
        request.iter_fn = test::JcvIterate;
        request.iter_ud = &files;
        request.view_fn = ViewOf;
        request.view_ud = &views;
        mdb_jcv_get_path_for_rte_node(&request);
        MDB_jcv_close_wa(&opened);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size < 1) return 0;
    std::uint8_t const mode = data[0];
    Base_t& base = Base(mode & 4 ? 1 : 2);
    if (char const* dir = std::getenv("FZ_GUIDANCE_SEEDS")) {  // Each replaceable file of each format, intact.
        static bool const written = [dir] {
            for (int format : {2, 1}) {
                Base_t const& b = Base(format);
                std::uint8_t const bit = format == 1 ? 4 : 0;
                std::string const prefix = std::string(dir) + "/format" + std::to_string(format);
                auto const seed = [&](char const* name, std::uint8_t first, fz::Bytes const& bytes) {
                    fz::Bytes all{static_cast<std::uint8_t>(first | bit)};
                    all.insert(all.end(), bytes.begin(), bytes.end());
                    fz::WriteAll(prefix + name, reinterpret_cast<char const*>(all.data()), all.size());
                };
                seed(".NOD", 0, b.files.subfiles.at(".NOD"));
                seed(".NET", 1, b.files.subfiles.at(".NET"));
                seed(".JCV", 2, b.jcv.bytes);
                seed(".JCV.timed", 2 | 8, b.jcv.bytes);
                test::JcvHeader_t const& h = b.jcv.header;
                fz::Bytes header;
                for (std::uint32_t value :
                     {h.mapTableOffset, h.mapTableSize, h.mapCount, std::uint32_t{h.mapRecordSize},
                      std::uint32_t{h.mapFlagLen}, static_cast<std::uint32_t>(h.imgBase), std::uint32_t{h.imgShift},
                      std::uint32_t{h.imgKeyBits}, h.linkTableOffset, static_cast<std::uint32_t>(h.linkTableSize),
                      h.pathBase, h.pathSize}) {
                    for (int k = 0; k < 4; ++k) header.push_back(static_cast<std::uint8_t>(value >> 8 * k));
                }
                header.insert(header.end(), b.jcv.bytes.begin(), b.jcv.bytes.end());
                seed(".JCV.header", 3, header);
            }
            return true;
        }();
        (void)written;
    }
    fz::Bytes const rest(data + 1, data + size);
    test::MemoryMapsDatabase_t database;
    for (auto const& [extension, bytes] : base.files.subfiles) {
        bool const replaced = (mode & 3) == 0 ? extension == ".NOD" : (mode & 3) == 1 && extension == ".NET";
        database.Add(L"M" + std::wstring(extension.begin(), extension.end()), replaced ? rest : bytes);
    }
    test::JcvFiles_t jcv;
    if ((mode & 3) == 3) {
        if (rest.size() < 4 * cHeaderWords) return 0;
        test::JcvHeader_t header = HeaderOf(rest);
        header.flags = base.jcv.header.flags;
        database.Add(L"J.JCV", fz::Bytes(rest.begin() + 4 * cHeaderWords, rest.end()));
        jcv.files.push_back({"J", database.OpenFile(L"J.JCV"), header});
    } else {
        database.Add(L"J.JCV", (mode & 3) == 2 ? rest : base.jcv.bytes);
        jcv.files.push_back({"J", database.OpenFile(L"J.JCV"), base.jcv.header});
    }

    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_work_area_tag_type wa;
    if (MDB_open(&wa, "M", nullptr, handle) != 0) {
        MDB_close(&wa);
        return 0;
    }
    MDB_rte_nod_wa_type view;
    bool const haveView = MDB_open_rte_nod_work_area(&wa, &view, 0, 0) == 0;
    ReadViews(base, jcv, haveView ? &view : nullptr);
    if (haveView) RoutePaths(base, jcv, &view);
    if (haveView && base.goals) {
        std::vector<std::uint64_t> buffer(1 << 15);
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.max_sols = 2;
        cfg.ignore_kind10 = 0;
        date_type const sunday{2024, 5, 5};
        time_type const noon{12, 0, 0};
        if (mode & 8) {
            cfg.time_restr_always = 0;
            cfg.depart_date = &sunday;
            cfg.depart_time = &noon;
        } else {
            cfg.time_restr_always = 1;
        }
        MDB_rte_monetary_cost_wa_t money;
        MDB_rte_init_monetary_cost_wa(&money);
        MDB_rte_goal_type s = base.start, d = base.destination;
        MDB_find_route(&view, &s, &view, &d, nullptr, buffer.data(), static_cast<std::uint32_t>(buffer.size() * 8),
                       &cfg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &money, test::JcvIterate,
                       &jcv);
        MDB_rte_destroy_monetary_cost_wa(&money);
    }
    if (haveView) MDB_close_rte_nod_work_area(&view);
    MDB_close(&wa);
    return 0;
}
