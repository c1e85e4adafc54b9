// Road-network readers on damaged maps that carry what the other map harnesses' maps lack: a small network with
// segment guidance of every kind, rush-hour categories, number nodes and timed restrictions with every kind of
// date-time modifier, and a network with house numbers. Each link's header, its segment guidance for every key, its
// rush-hour categories, labels with their flags, whether it has lines at each level, its line ids and the cross
// reference of each line (classic maps); the date-time modifiers of every restriction tried at several dates; the
// address at the nearest line from every node, and each range's address by extract; the auxiliary point stream over
// the RGN subfile (format 2); on a network whose loop road has shape records of three higher levels, every link's
// lines at each level from its own up. Input: byte 0 bits 0-2 the base, modulo 5 (0 and 1 the guided network in NOD
// formats 2 and 1, 2 and 3 the address network in formats 2 and 1, 4 the network with higher-level records), bits 3-6
// the subfile (in extension order) that the rest replaces; past the last, none. FZ_ROADS_SEEDS=DIR writes each
// subfile of each base, intact, as a seed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "MDB_TestMap.h"
#include "Test_AddressNetwork.h"
#include "Test_Bytes.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkModel.h"
#include "Test_RestrictionWriter.h"
#include "Test_RoutedNetwork.h"
#include "address/MDB_CrossLines.h"
#include "address/MDB_NearestAddress.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_AuxGeometry.h"
#include "fz_fix.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLabels.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkRouting.h"
#include "roads/MDB_Restrictions.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_RestrictionChecks.h"

namespace {

using test::Hex;

constexpr std::uint16_t cCapacity = 257;
constexpr std::uint32_t cMostLinks = 48;
constexpr int cBases = 5;

// The guided network, with restrictions of three nodes with a date-time modifier of each kind.
test::NetworkModel_t Guided() {
    test::NetworkModel_t model = test::GuidedNetwork();
    // Every kind of date part, as the kinds read their values: a date range, days of the year and of the month, a
    // weekday in a week of the month or of the year, weeks, months, a day of a month, weekdays by bit.
    struct {
        std::uint8_t kind;
        std::uint32_t from, to;
    } const parts[] = {{1, 0x7E8'1'01, 0x7E9'C'1F}, {2, 32, 300}, {3, 5, 20}, {4, 0x12, 0x53},
                       {5, 0x203, 0x540},           {6, 1, 3},    {7, 4, 40}, {8, 3, 9},
                       {9, 0x052, 0x1C9},           {10, 0x7E, 0}};
    for (std::size_t k = 0; k < std::size(parts); ++k) {
        test::NetLink_t const& from = model.links[k % model.links.size()];
        if (from.nodes.size() < 2) continue;
        test::NetRestriction_t& r = model.Restrict(from.nodes[0], 1, 0, {from.nodes[0], from.nodes[1]}, {0});
        r.links = {static_cast<std::uint32_t>(k % model.links.size())};
        test::NetModifier_t modifier{.kind = parts[k].kind, .from = parts[k].from, .to = parts[k].to};
        if (k % 2 == 1) modifier.start = 420, modifier.end = 1140;
        modifier.negated = k % 3 == 2;
        modifier.fromEnd = k % 4 == 3;
        r.modifiers = {modifier, {.kind = 0}};
    }
    return model;
}

// The small network whose loop road (link 5) has a line table, no shapes at its own level and shape records of three
// higher levels: two lines one level up, one two up, none three up. Their deltas are those of the bent lane (link 4).
test::NetworkFiles_t Higher() {
    test::NetworkModel_t model = test::SmallNetwork();
    constexpr std::uint32_t cLoop = 5, cBent = 4;
    model.links[cLoop].flags = 4;
    std::vector<std::pair<std::int32_t, std::int32_t>> deltas;
    test::LinkShapeData_t const bent = test::ShapeDataOf(model, cBent, 24);
    for (test::ShapePoint_t const& p : bent.records.at(0).points) deltas.push_back({p.dx, p.dy});
    std::vector<test::HigherShapeRecord_t> const records = {
        {.lastOfLevel = false, .startLon = 100, .startLat = -20, .deltas = deltas},
        {.startLon = -7, .startLat = 9, .deltas = {deltas.rbegin(), deltas.rend()}},
        {.startLon = 0x3FFF, .startLat = -0x8000, .deltas = {deltas[0]}, .form = 2},
        {.noLine = true},
    };
    return test::NetworkFiles_t(model, {.format = 2}, true, [&](test::NetFile_t& net) {
        test::LinkShapeData_t data;
        data.value = 7;
        data.table = test::LineTable_t{.count = 2, .width = 4, .values = {1}};
        data.higher = records;
        net.format2[cLoop].before = test::LinkShapeBytes(data, test::ShapeCodeOf(model, 24));
    });
}

struct Base_t {
    std::map<std::string, fz::Bytes> subfiles;
    std::vector<std::uint32_t> linkIds;
    std::vector<scposn_type> nodes;
    std::vector<std::uint32_t> nodeIds;                  // By model node.
    std::vector<std::array<std::uint32_t, 3>> roadRefs;  // Of each link's first line, with the higher-level base.
    bool classic = false;
};

Base_t MakeBase(int which) {
    Base_t base;
    int const format = which % 2 == 0 ? 2 : 1;
    base.classic = format == 1;
    test::NetworkModel_t const model = which < 2   ? Guided()
                                       : which < 4 ? test::AddressNetwork(4, 4, 3)
                                                   : test::SmallNetwork();
    if (which == 4) {
        test::NetworkFiles_t const files = Higher();
        base.subfiles = files.subfiles;
        base.linkIds = files.net.linkIds;
        base.nodeIds = files.nod.layout.nodeIds;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) base.roadRefs.push_back(files.RoadRef(model, l));
    } else if (which < 2) {
        test::NodOptions_t options;
        options.restrictions = test::WriteRestrictions;
        options.blockShift = 2;  // Room for the restriction data behind each block.
        test::RoutedNetworkFiles_t const files(model, format, {}, options);
        base.subfiles = files.subfiles;
        base.linkIds = files.net.linkIds;
        base.nodeIds = files.nod.layout.nodeIds;
    } else {
        test::AddressMapFiles_t const files = test::WriteAddressMap(model, format);
        base.subfiles = files.subfiles;
        base.linkIds = files.net.linkIds;
        base.nodeIds = files.nod.layout.nodeIds;
    }
    for (test::NetNode_t const& node : model.nodes) base.nodes.push_back({node.at.lat, node.at.lon});
    return base;
}

std::vector<Base_t> const& Bases() {
    static std::vector<Base_t> const bases = [] {
        std::vector<Base_t> all;
        for (int which = 0; which < cBases; ++which) all.push_back(MakeBase(which));
        return all;
    }();
    return bases;
}

// Dates at which each kind of date part holds and fails: the turn of a year, a leap day, the last days of a month
// and of a year, a Sunday and a Wednesday.
void TryModifiers(mdb_rte_dtm_type const* modifiers, std::uint8_t count) {
    date_type const dates[] = {{2024, 1, 1},  {2024, 2, 29}, {2024, 12, 31},
                               {2025, 6, 15}, {2027, 3, 3},  {2026, 11, 30}};
    time_type const times[] = {{0, 0, 0}, {7, 30, 0}, {23, 59, 59}};
    for (date_type const& date : dates) {
        (void)rte_is_time_restricted(&date, nullptr, modifiers, count);
        for (time_type const& time : times) {
            (void)rte_is_time_restricted(&date, &time, modifiers, count);
            (void)windowed_is_time_restricted(&date, &time, modifiers, count, 40);
        }
    }
}

void Restrictions(MDB_work_area_tag_type& wa, std::vector<std::uint32_t> const& nodes) {
    MDB_rte_nod_wa_type view;
    if (MDB_open_rte_nod_work_area(&wa, &view, 0, 0) != 0) return;
    for (std::uint32_t const node : nodes) {
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type info;
        info.node_id = node;
        if (MDB_get_node_info(&view, &block, &info) != 0) continue;
        // The node's restriction list, which follows its adjacency list.
        MDB_adj_node_info_type records[30];
        std::uint8_t adjacent = 0;
        std::uint32_t list = 0;
        if (int const status = MDB_get_node_adj_list(&view, info.node_id, records, 30, &adjacent, &list, nullptr, 1);
            status != 0 && status != 2) {
            continue;
        }
        RTE_restr_read_wa_t cursor;
        mdb_rte_restriction_type record;
        int n = 0;
        for (int status = RTE_get_1st_restriction(&view, list, &block, &cursor, &record, nullptr);
             status == 0 && n < 64; status = RTE_get_nxt_restriction(&view, &cursor, &record), ++n) {
            std::uint32_t position = record.dtm_ofs;
            mdb_rte_dtm_type modifiers[4];
            std::uint8_t count = 0;
            if (position != 0 && mdb_get_date_time_mods(&view, &position, position + 64, modifiers, 4, &count) == 0) {
                TryModifiers(modifiers, count);
            }
        }
    }
    MDB_close_rte_nod_work_area(&view);
}

void Link(MDB_work_area_tag_type& wa, Base_t const& base, std::uint32_t link, scposn_type const& near) {
    MDB_ulnk_hdr_type header{};
    header.lnk_id = link;
    MDB_uline_type line;
    if (MDB_get_lnk_hdr(&wa, &header, 0, &line, cCapacity) != 0) return;
    std::uint8_t first = 0, second = 0;
    MDB_get_lnk_rush_hour_info(&wa, &header, &first, &second);
    std::uint32_t position = 0;
    std::uint8_t kind = 0, firstList = 0;
    if (mdb_get_seg_guidance_offset(&wa, &header, &position, &kind, &firstList) == 0 && kind != 0) {
        for (int const key : {0, 1, 2, 3, 4, 5, 7, 9, 12, 200, 1023}) {
            std::uint8_t attributes = 0;
            mdb_get_seg_guidance_attrs(&wa, position, kind, static_cast<std::uint16_t>(key), &attributes);
        }
    }
    for (std::uint8_t slot = 0; slot <= 4; ++slot) {
        std::uint32_t ids[4];
        std::uint16_t flags = 0;
        mdb_lnk2lbl_id(&wa, link, 0xFFFFFFFF, slot, ids, &flags);
        if (base.classic) mdb_lnk2lbl_id(&wa, link, 1, slot, ids, &flags);
    }
    // Lines at every level from the lowest up to five above it.
    std::uint8_t const saved = wa.srch.values.current_level;
    for (std::uint32_t level = wa.tre.values.lowest_level; level < wa.tre.values.lowest_level + 6u; ++level) {
        wa.srch.values.current_level = static_cast<std::uint8_t>(level);
        std::uint8_t geometry = 0;
        MDB_lnk_has_geo_at_lvl(&wa, &header, &geometry);
    }
    wa.srch.values.current_level = saved;
    if (base.classic) {
        std::uint32_t ids[8];
        std::uint16_t const lines = static_cast<std::uint16_t>(std::min<std::uint32_t>(header.line_cnt, 8));
        header.line_ndx = 0;
        if (MDB_get_lnk_lines(&wa, &header, ids, lines) == 0) {
            // At the line's own level, and from the level above, which takes the link's most detailed lines.
            for (std::uint32_t k = 0; k < lines; ++k) {
                MDB_nrst_linfo_type record;
                MDB_xref_line(&wa, ids[k], &near, &line, cCapacity, &record);
                wa.srch.values.current_level = static_cast<std::uint8_t>(wa.tre.values.lowest_level + 1);
                MDB_xref_line(&wa, ids[k], &near, &line, cCapacity, &record);
                wa.srch.values.current_level = saved;
            }
        }
    }
    for (std::uint16_t range = 0; range < 3; ++range) {
        for (std::uint8_t aux = 0; aux < 2; ++aux) {
            mdb_extract_adr_type request;
            request.lnk = link;
            request.extract = {static_cast<std::int32_t>(range * 40), range, 0, aux, aux};
            MDB_nrst_adrs_type answer;
            mdb_extract_adr(&wa, &line, 64, 0, &request, &answer);
        }
    }
}

// Each link's lines, its first three, at its own level and up to four above it, and whether it has lines there (its
// routing data found through its road reference, as the map has no link block table).
void HigherLines(MDB_work_area_tag_type& wa, Base_t const& base) {
    auto const saved = wa.srch.values;
    std::uint8_t const level = wa.tre.values.lowest_level;
    for (std::size_t l = 0; l < base.roadRefs.size() && l < base.linkIds.size(); ++l) {
        std::array<std::uint32_t, 3> ref = base.roadRefs[l];
        MDB_ulnk_hdr_type header{};
        header.lnk_id = base.linkIds[l];
        if (MDB_get_lnk_hdr(&wa, &header, 0, nullptr, 0) == 0) {
            header.node_blk_ndx = ref[0];
            header.node_info_ndx = static_cast<std::uint16_t>(ref[1]);
            for (std::uint8_t above = 0; above <= 4; ++above) {
                wa.srch.values.current_level = static_cast<std::uint8_t>(level + above);
                std::uint8_t geometry = 0;
                MDB_lnk_has_geo_at_lvl(&wa, &header, &geometry);
            }
        }
        for (std::uint32_t line = 0; line < 3; ++line) {
            ref[2] = line;
            for (std::uint8_t above = 0; above <= 4; ++above) {
                wa.srch.values.current_level = level;
                wa.srch.values.road_ref = ref;
                wa.srch.values.line_request = {static_cast<std::uint8_t>(level + above), {0x01000000, -0x02000000}, 24};
                MDB_uline_type out;
                mdb_fetch_link_geo_feature_frmt2(&wa, &out, 100);
                mdb_fetch_link_geo_feature_frmt2(&wa, &out, 2);
            }
        }
    }
    wa.srch.values = saved;
}

// The point stream over the RGN subfile from a few places, with the widths of the map's shapes and others.
void AuxStream(MDB_work_area_tag_type& wa) {
    struct {
        std::uint32_t at, bit;
        std::uint8_t lon, lat;
    } const starts[] = {{0, 0, 20, 4}, {16, 3, 24, 0}, {64, 8, 12, 12}, {200, 1, 32, 0}};
    for (auto const& s : starts) {
        MDB_aux_pnt_stream_type& stream = wa.values.aux_stream;
        stream = {};
        stream.base = {s.at, 0};
        stream.bit_offset = s.bit;
        stream.end = s.at + 96;
        stream.widths = {s.lon, s.lat};
        stream.lon_factor = 1 + static_cast<std::int32_t>(s.bit);
        stream.point = {1000, 2000};
        for (int n = 0; n < 40 && mdb_fetch_aux_pnt_huff_frmt2(&wa) == 0; ++n) {
        }
    }
    wa.values.aux_stream = {};
}

void WriteSeeds(char const* dir) {
    std::vector<Base_t> const& bases = Bases();
    for (std::size_t b = 0; b < bases.size(); ++b) {
        std::size_t k = 0;
        for (auto const& [extension, bytes] : bases[b].subfiles) {
            fz::Bytes input{static_cast<std::uint8_t>(b | k++ << 3)};
            input.insert(input.end(), bytes.begin(), bytes.end());
            fz::WriteAll(std::string(dir) + "/base" + std::to_string(b) + extension,
                         reinterpret_cast<char const*>(input.data()), input.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const seeded = [] {
        if (char const* dir = std::getenv("FZ_ROADS_SEEDS")) WriteSeeds(dir);
        return true;
    }();
    (void)seeded;
    if (size < 1) return 0;
    Base_t const& base = Bases()[(data[0] & 7) % cBases];
    std::size_t const which = (data[0] >> 3) & 0x0F;
    test::MemoryMapsDatabase_t database;
    std::size_t k = 0;
    for (auto const& [extension, bytes] : base.subfiles) {
        database.Add(L"M" + std::wstring(extension.begin(), extension.end()),
                     k++ == which ? fz::Bytes(data + 1, data + size) : bytes);
    }
    MDB_user_hndl_type handle{.database = database};
    MDB_work_area_tag_type wa;
    int const opened = MDB_open(&wa, "M", nullptr, handle);
    if (opened == 0) {
        for (std::uint32_t l = 0; l < base.linkIds.size() && l < cMostLinks; ++l) {
            Link(wa, base, base.linkIds[l], base.nodes[l % base.nodes.size()]);
        }
        Restrictions(wa, base.nodeIds);
        for (std::size_t n = 0; n < base.nodes.size() && n < 16; ++n) {
            scposn_type const at{base.nodes[n].lat + 300, base.nodes[n].lon - 200};
            MDB_uline_type line;
            MDB_nrst_linfo_type results[2];
            MDB_nrst_adrs_type address;
            MDB_get_nrst_lines(&wa, &at, &line, cCapacity, results, 2, &address);
        }
        if (!base.classic) AuxStream(wa);
        HigherLines(wa, base);
    }
    MDB_close(&wa);
    return 0;
}
