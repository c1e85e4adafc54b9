// What the map reader's tests share: a map written from a model and opened, and the box a stream gives its points.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MPB_FileHooks.h"
#include "Test_Allocations.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "Test_NetWriter.h"
#include "Test_NetworkModel.h"
#include "Test_NodWriter.h"
#include "Test_RoutedNetwork.h"
#include "bits/MDB_Geometry.h"
#include "core/MDB_NodeRecords.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_Goals.h"

namespace test {

// The largest buffer that a map's readers allocate whole, whatever its files hold: the caches of a routing node view
// (pages of the file, forward records, decoded link tables, found blocks, locations and block headers), each taken on
// first use, and the blocks of their shared pointers with the counts.
inline constexpr std::size_t cReaderBuffers = std::max(
    {std::size_t{MDB_nod_pages_type::bytes_min}, MDB_nod_forwards_type::entry_cnt * sizeof(MDB_nod_forward_type),
     MDB_nod_link_tables_type::table_cnt * sizeof(MDB_nod_link_table_type),
     MDB_nod_found_blocks_type::position_min * sizeof(MDB_nod_found_location_type),
     MDB_nod_found_blocks_type::header_cnt * sizeof(MDB_rte_node_block_type),
     MDB_nod_found_blocks_type::set_cnt* MDB_nod_found_blocks_type::way_cnt * sizeof(MDB_nod_found_block_type),
     sizeof(MDB_nod_pages_type) + sizeof(void*) + 2 * sizeof(int)});

// The model written and opened as map "M", from separate files or from one VMP file, with further subfiles by
// extension (".NET", ".NOD").
struct OpenedMap_t {
    explicit OpenedMap_t(MapModel_t const& model, bool vmp = false, std::map<std::string, Bytes_t> const& extra = {})
        : database(vmp) {
        {
            Unwatched_t const writing;
            written = WriteMap(model);
            for (auto const& [extension, bytes] : extra) written.subfiles[extension] = bytes;
            if (vmp) {
                database.Add(L"M.VMP", PackVmp(written.subfiles));
            } else {
                for (auto const& [extension, bytes] : written.subfiles) {
                    database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
                }
            }
        }
        handle.database = database;
        status = MDB_open(wa, "M", nullptr, handle);
    }
    ~OpenedMap_t() { MDB_close(wa); }
    OpenedMap_t(OpenedMap_t const&) = delete;
    OpenedMap_t& operator=(OpenedMap_t const&) = delete;

    std::uint32_t Label(std::string const& text) const { return text.empty() ? 0 : written.labels.at(text); }

    MemoryMapsDatabase_t database;
    WrittenMap_t written;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type area;
    MDB_work_area_tag_type* wa = &area;
    int status = -1;
};

// Bytes opened as the file "DATA.BIN" through the file hooks.
struct ByteFile_t {
    explicit ByteFile_t(Bytes_t bytes) {
        database.Add(L"DATA.BIN", std::move(bytes));
        handle.database = database;
        status = mdb_fopen(handle, &file, "DATA.BIN");
    }

    MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    fil::FilePtr_t file;
    int status = -1;
};

// Subfiles by extension, opened as map "M", with those of `replaced` in place of theirs.
struct OpenedFiles_t {
    explicit OpenedFiles_t(std::map<std::string, Bytes_t> const& subfiles,
                           std::map<std::string, Bytes_t> const& replaced = {}) {
        {
            Unwatched_t const copying;
            for (auto const& [extension, bytes] : subfiles) {
                auto const other = replaced.find(extension);
                database.Add(L"M" + std::wstring(extension.begin(), extension.end()),
                             other != replaced.end() ? other->second : bytes);
            }
        }
        handle.database = database;
        status = MDB_open(&wa, "M", nullptr, handle);
    }
    ~OpenedFiles_t() { MDB_close(&wa); }
    OpenedFiles_t(OpenedFiles_t const&) = delete;
    OpenedFiles_t& operator=(OpenedFiles_t const&) = delete;

    MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_work_area_tag_type wa;
    int status = -1;
};

// The model's map: its lines and its NOD subfile, and with `shapes` a format-2 NET whose records carry the links'
// shape data in Huffman table 1 (`edit` may change the NET first).
struct NetworkFiles_t {
    NetworkFiles_t(NetworkModel_t const& model, NodOptions_t options, bool shapes,
                   std::function<void(NetFile_t&)> const& edit) {
        MapModel_t shell;
        if (shapes) {
            HuffmanCode_t const code = ShapeCodeOf(model, 24);
            NetFile_t file = NetOf(model, 2, {}, code);
            file.flags = 1u << 2;  // shape table 1
            if (edit) edit(file);
            net = WriteNet(file);
            options.linkOffsets = net.linkIds;
            nod = WriteNod(model, options);
            shell = NetworkMap(model, net.linkIds);
            shell.geometryCode = code;
            shell.rgnFlags = 2u << 1;  // table 1
        } else {
            nod = WriteNod(model, options);
            shell = NetworkMap(model, nod.linkOffsets);
        }
        subfiles = WriteMap(shell).subfiles;
        subfiles[".NOD"] = nod.bytes;
        if (shapes) subfiles[".NET"] = net.bytes;
    }

    // The location record of a block: blocks are listed in the order of their ids.
    std::uint32_t LocationOf(std::uint32_t blockId) const {
        std::set<std::uint32_t> ids;
        for (std::uint32_t id : nod.layout.blockIds) {
            if (id != 0xFFFFFFFF) ids.insert(id);
        }
        return static_cast<std::uint32_t>(std::distance(ids.begin(), ids.find(blockId)));
    }
    // The road reference of line `line` of a model link.
    std::array<std::uint32_t, 3> RoadRef(NetworkModel_t const& model, std::uint32_t link,
                                         std::uint32_t line = 0) const {
        std::uint32_t const first = model.links[link].nodes.front();
        return {LocationOf(nod.layout.blockIds[first]), nod.layout.linkIndex[first].at(link), line};
    }

    WrittenNod_t nod;
    WrittenNet_t net;
    std::map<std::string, Bytes_t> subfiles;
};

struct NetworkMap_t : NetworkFiles_t, OpenedFiles_t {
    NetworkMap_t(NetworkModel_t const& model, NodOptions_t const& options, bool shapes = false,
                 std::function<void(NetFile_t&)> const& edit = {})
        : NetworkFiles_t(model, options, shapes, edit), OpenedFiles_t(subfiles) {}
};

struct RoutedNetwork_t : RoutedNetworkFiles_t, OpenedFiles_t {
    RoutedNetwork_t(NetworkModel_t const& model, int format, Edit_t const& edit = {}, NodOptions_t const& options = {})
        : RoutedNetworkFiles_t(model, format, edit, options), OpenedFiles_t(subfiles) {}
};

// Whether one of the link's nodes lies in another map.
inline bool ReachesForeign(NetworkModel_t const& model, NetLink_t const& link) {
    return std::any_of(link.nodes.begin(), link.nodes.end(), [&](std::uint32_t n) { return model.nodes[n].foreign; });
}

// A routing node view over a NOD subfile of its own, map "M".
struct NodView_t {
    explicit NodView_t(Bytes_t const& nod) {
        {
            Unwatched_t const copying;
            database.Add(L"M.NOD", nod);
        }
        handle.database = database;
        status = MDB_open_nod_file(&view.nod, "M", handle, nullptr, 0);
        std::strcpy(view.values.map_name, "M");
        view.values.map_id = 0x100;
        view.user_hndl = handle;
    }
    NodView_t(NodView_t const&) = delete;
    NodView_t& operator=(NodView_t const&) = delete;

    MemoryMapsDatabase_t database;
    MDB_user_hndl_type handle;
    MDB_rte_nod_wa_type view;
    int status = -1;
};

// The goal snapped, within `radius` metres, to the middle of the first stretch of a model link: MDB_get_nrst_nodes's
// status.
inline int GoalMidLink(MDB_work_area_tag_type* wa, NetworkModel_t const& model, std::size_t link,
                       MDB_rte_goal_type* goal, std::uint32_t radius = 50) {
    std::vector<Point_t> const points = model.links[link].Points(model.nodes);
    MDB_rte_start_info_type start;
    start.posn = {points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
    start.radius = radius;
    MDB_uline_type line;
    MDB_nrst_linfo_type nearest;
    return MDB_get_nrst_nodes(wa, &start, &line, 257, &nearest, goal);
}

// A model of one level and one subdivision over the whole map, for the tables of the LBL.
inline MapModel_t OneSubdivision(MapModel_t model = {}) {
    model.levels = {{0, 24, false}};
    MapSubdivision_t s;
    s.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    model.subdivisions = {s};
    return model;
}

inline std::vector<Point_t> Points(std::vector<scposn_type> const& points) {
    std::vector<Point_t> out;
    for (scposn_type const& p : points) out.push_back({p.lat, p.lon});
    return out;
}

// The box of a main stream's points: longitudes are measured from the first point, so a line may cross 180°.
inline MDB_bbox_type_tag StreamBox(std::vector<Point_t> const& points) {
    MDB_bbox_type_tag box{points[0].lat, points[0].lon, points[0].lat, points[0].lon};
    std::int64_t east = 0, west = 0;
    for (Point_t const& p : points) {
        box.north = std::max(box.north, p.lat);
        box.south = std::min(box.south, p.lat);
        auto const offset =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) - static_cast<std::uint32_t>(points[0].lon));
        east = std::max<std::int64_t>(east, offset);
        west = std::min<std::int64_t>(west, offset);
    }
    box.east = static_cast<std::int32_t>(static_cast<std::uint32_t>(points[0].lon) + static_cast<std::uint32_t>(east));
    box.west = static_cast<std::int32_t>(static_cast<std::uint32_t>(points[0].lon) + static_cast<std::uint32_t>(west));
    return box;
}

// A box inside `within`, from the seeded numbers.
inline MDB_bbox_type_tag SeededBox(std::mt19937& random, MDB_bbox_type_tag const& within) {
    auto const between = [&](std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(random() % (static_cast<std::uint32_t>(high - low) + 1));
    };
    std::int32_t const a = between(within.south, within.north), b = between(within.south, within.north);
    std::int32_t const c = between(within.west, within.east), d = between(within.west, within.east);
    return {std::max(a, b), std::max(c, d), std::min(a, b), std::min(c, d)};
}

// With and without region information alike: a region mask never hides a feature.

}  // namespace test
