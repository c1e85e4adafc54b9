// Road signs over a damaged map that carries them: the small road network with sign lists on Main St, Bent Lane and
// North St and sign texts on Main St's continuation and on Farm Track (as the road-sign tests write them), in either
// NOD format. Every sign of every link with its text values and their labels, and the next sign along the road from
// the middle of every link in both directions. Input: byte 0 bit 0 the format (clear 2, set 1), bits 1-4 the subfile
// (in extension order) that the rest replaces; past the last, none (the rest is ignored).
// FZ_SIGNS_SEEDS=DIR writes each subfile of each format, intact, as a seed.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Test_Bytes.h"
#include "Test_MapsDatabase.h"
#include "Test_NetworkModel.h"
#include "Test_RoutedNetwork.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Open.h"
#include "core/MDB_WorkArea.h"
#include "fz_fix.h"
#include "guidance/MDB_RoadSigns.h"
#include "route/MDB_Goals.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::operator+;

constexpr std::uint32_t cMain = 0, cMainEast = 1, cNorth = 2, cFarm = 3, cBent = 4;
constexpr int cMostSteps = 64;

Bytes_t U24(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16)};
}

struct Base_t {
    test::NetworkModel_t model = test::SmallNetwork();
    std::unique_ptr<test::RoutedNetworkFiles_t> files;

    explicit Base_t(int format) {
        model.links[cFarm].oneWay = true;
        files = std::make_unique<test::RoutedNetworkFiles_t>(model, format);
        for (int round = 0; round < 3; ++round) {  // Ids and labels settle once the signs are in.
            auto const& ids = files->net.linkIds;
            auto const value = [&](char const* name, std::uint32_t bits) { return U24(files->labels.at(name) | bits); };
            std::uint32_t const east = ids[cMainEast], farm = ids[cFarm];
            model.links[cMain].destinations1 = Hex("15") + Hex("23 00") + U24(east) + Hex("45 00") +
                                               U24(east | 1u << 22) + Hex("27 01") + U24(east | 1u << 22);
            Bytes_t const group2 = Hex("15 03 A2 00 80") + value("NORTH ST", 0) + value("FARM TRACK", 3u << 22) +
                                   Hex("09 08") + value("WEST RD", 3u << 22);
            Bytes_t const group4 =
                Hex("09 04") + value("SOUTH RD", 1u << 23) + Hex("09 01") + value("MAIN ST", 3u << 22);
            model.links[cMainEast].destinations2 = Hex("09 02") + Hex("02 00") + Hex("04 01") + group2 + group4;
            model.links[cBent].destinations1 = Hex("04 00") + U24(farm);
            model.links[cNorth].destinations1 = Hex("04 10") + U24(farm);
            Bytes_t const group0 = Hex("1B 07 2A 01 80") + value("NORTH ST", 0) + value("MAIN ST", 1u << 23) +
                                   value("SOUTH RD", 1u << 23) + Hex("09 08") + value("WEST RD", 3u << 22);
            Bytes_t const group1 = Hex("09 02") + value("WEST RD", 1u << 23);
            std::uint32_t const second = static_cast<std::uint32_t>(group0.size());
            model.links[cFarm].destinations2 =
                Hex("09 02 00 00") +
                Bytes_t{static_cast<std::uint8_t>(0x01 | (second & 0xF) << 4), static_cast<std::uint8_t>(second >> 4)} +
                group0 + group1;
            files = std::make_unique<test::RoutedNetworkFiles_t>(model, format);
        }
    }
};

Base_t& Base(int format) {
    static Base_t two(2), one(1);
    return format == 2 ? two : one;
}

void AlongRoad(MDB_work_area_tag_type& wa, test::NetworkModel_t const& model, std::uint32_t link, bool backwards) {
    auto state = std::make_unique<MDB_rte_nxt_sign_sws_type>();
    state->map = wa;
    std::vector<test::Point_t> const points = model.links[link].Points(model.nodes);
    test::Point_t const& p = points[backwards ? 1 : 0];
    test::Point_t const& q = points[backwards ? 0 : 1];
    state->start.posn = {p.lat / 2 + q.lat / 2 + 100, p.lon / 2 + q.lon / 2 + 100};
    scposn_type const a{p.lat, p.lon}, b{q.lat, q.lon};
    state->start.bearing = mdb_rte_calc_seg_angle(&a, &b);
    state->start.bearing_known = 1;
    state->start.origin = 1;
    state->start.adjust = 1;
    state->start.radius = 300;
    static wchar_t const separator[] = L" / ";
    std::array<std::array<wchar_t, 40>, 3> text{};
    std::uint8_t exit = 0;
    MDB_get_nxt_road_sign_along_road(state.get(), reinterpret_cast<char*>(text[0].data()), sizeof text[0],
                                     reinterpret_cast<char*>(text[1].data()), sizeof text[1],
                                     reinterpret_cast<char*>(text[2].data()), sizeof text[2],
                                     reinterpret_cast<char const*>(separator), &exit);
}

void WriteSeeds(char const* dir) {
    for (int format : {2, 1}) {
        std::size_t k = 0;
        for (auto const& [extension, bytes] : Base(format).files->subfiles) {
            Bytes_t input{static_cast<std::uint8_t>((format == 1 ? 1 : 0) | k++ << 1)};
            input.insert(input.end(), bytes.begin(), bytes.end());
            fz::WriteAll(std::string(dir) + "/f" + std::to_string(format) + extension.substr(1),
                         reinterpret_cast<char const*>(input.data()), input.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const seeded = [] {
        if (char const* dir = std::getenv("FZ_SIGNS_SEEDS")) WriteSeeds(dir);
        return true;
    }();
    (void)seeded;
    if (size < 1) return 0;
    Base_t& base = Base(data[0] & 1 ? 1 : 2);
    std::size_t const which = (data[0] >> 1) & 0x0F;
    test::MemoryMapsDatabase_t database;
    std::size_t k = 0;
    for (auto const& [extension, bytes] : base.files->subfiles) {
        database.Add(L"M" + std::wstring(extension.begin(), extension.end()),
                     k++ == which ? fz::Bytes(data + 1, data + size) : bytes);
    }
    MDB_user_hndl_type handle{.database = database};
    MDB_work_area_tag_type wa;
    if (MDB_open(&wa, "M", nullptr, handle) == 0) {
        for (std::uint32_t id : base.files->net.linkIds) fz::ReadRoadSigns(wa, id, cMostSteps);
        for (std::uint32_t l = 0; l < base.model.links.size(); ++l) {
            AlongRoad(wa, base.model, l, false);
            AlongRoad(wa, base.model, l, true);
        }
    }
    MDB_close(&wa);
    return 0;
}
