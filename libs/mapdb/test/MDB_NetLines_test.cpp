/*
 * Writes a small map in which one link runs over three lines, opens it together with its NET bytes
 * and checks the geometry read back along that link. Network, map and expected results come from
 * the same helper points, so expected lines can be spelled out directly. A link descriptor names
 * the wanted stretch; it goes either to a first/next walk that collects lines until the status
 * leaves 0, or to the queries for the nearest line and for the distance along the stretch. Status
 * 3 ends a complete walk and also answers a query on an empty descriptor.
 */
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_NetWriter.h"
#include "bits/MDB_FixedPoint.h"
#include "roads/MDB_Distances.h"
#include "roads/MDB_NetLines.h"

namespace {

using test::Point_t;

// Serves both as the id of a missing link and as the distance reported when no line was found.
constexpr std::uint32_t cNone = 0xFFFFFFFF;
// Set on top of a link id in a list entry, it makes the walk take the link from its last line to
// its first, with each line's points reversed.
constexpr std::uint32_t cBack = 1u << 22;

// One link of three alike lines, which name it, with a stored length that matches their summed length.
struct NetLines_t {
    // The network is written with length 1 first and again once the segments are summed. The map
    // comes after the second write, since it takes the link id and the final .NET bytes from it.
    NetLines_t() : net(test::WriteNet(File(1))) {
        std::int32_t const cosine = mdb_fxd_cos_s32(Line(0)[0].lat);
        std::uint32_t total = 0;
        for (int i = 0; i < 3; ++i) {
            std::vector<Point_t> const points = Line(i);
            for (std::size_t k = 0; k + 1 < points.size(); ++k) {
                total += mdb_seglen(points[k + 1].lon - points[k].lon, points[k + 1].lat - points[k].lat, cosine);
            }
        }
        // Rounds to the nearest multiple of 256: a total of 1000 gives 1128 / 256 = 4, which
        // stands for 1024.
        stored = (total + 128) / 256;
        net = test::WriteNet(File(stored));
        reopened.emplace(Model(net.linkIds[0]), false, std::map<std::string, test::Bytes_t>{{".NET", net.bytes}});
        wa = reopened->wa;
        // The box spans the full signed range of longitude, so that the descriptor alone decides
        // which lines a walk returns.
        wa->srch.values.box = {0x3FFFFFFF, 0x7FFFFFFF, -0x3FFFFFFF, static_cast<std::int32_t>(0x80000000u)};
    }
    static std::vector<Point_t> Line(int i) {
        test::MapModel_t const model = test::OneSubdivision();
        std::int32_t const lat = model.box.south + 0x1000, lon = model.box.west + 0x1000;
        // A line starts where the one before it ends, so Line(0)[2] equals Line(1)[0]. The bend
        // lies nearer the start than the end, which makes the two segments unequal: mixing up
        // segments or directions changes the result.
        return {{lat + 0x400 * i, lon}, {lat + 0x400 * i + 0x100, lon + 0x200}, {lat + 0x400 * (i + 1), lon}};
    }
    static test::MapModel_t Model(std::uint32_t linkId) {
        test::MapModel_t model = test::OneSubdivision();
        for (int i = 0; i < 3; ++i) {
            test::MapShape_t shape;
            shape.type = 6;
            shape.linkId = linkId;
            shape.points = Line(i);
            model.subdivisions[0].lines.push_back(shape);
        }
        return model;
    }
    static test::NetFile_t File(std::uint32_t length) {
        return {.classic = {{.labels = {{.id = 1}}, .length = length, .lines = {{0x101, 0x102, 0x103}}}}};
    }
    static scposn_type Middle(Point_t a, Point_t b) { return {(a.lat + b.lat) / 2, (a.lon + b.lon) / 2}; }
    // The same state and descriptor go into the first call and the following ones, and the points
    // are copied out before line is filled again. The cap of ten stops a walk that does not end;
    // status is then still 0, and the callers' check for 3 fails.
    std::vector<std::vector<Point_t>> Walk(MDB_lnk_dscrptr_type const& d, int* status) {
        std::vector<std::vector<Point_t>> lines;
        MDB_netline_ws_type state;
        MDB_uline_type line;
        for (*status = MDB_get_1st_net_line(wa, &line, 100, &d, &state); *status == 0 && lines.size() < 10;
             *status = MDB_get_nxt_net_line(wa, &line, 100, &d, &state)) {
            lines.push_back(test::Points(line.points));
        }
        return lines;
    }

    test::WrittenNet_t net;
    std::uint32_t stored = 0;  // The link's stored length: lnk_len is 256 times it.
    std::optional<test::OpenedMap_t> reopened;
    MDB_work_area_tag_type* wa = nullptr;
};

Point_t P(scposn_type p) {
    return {p.lat, p.lon};
}

TEST(NetLines, LinkListClippedAtBothEnds) {
    NetLines_t m;
    ASSERT_EQ(m.reopened->status, 0);
    auto const l0 = NetLines_t::Line(0), l1 = NetLines_t::Line(1), l2 = NetLines_t::Line(2);
    scposn_type const inFirst = NetLines_t::Middle(l0[1], l0[2]), inLast = NetLines_t::Middle(l2[0], l2[1]);
    for (bool const back : {false, true}) {
        std::uint32_t const entry = m.net.linkIds[0] | (back ? cBack : 0);
        MDB_lnk_dscrptr_type d;
        d.list.lnk_cnt = 1;
        d.list.lnk_entries = &entry;
        d.list.start_pos = back ? inLast : inFirst;
        d.list.end_pos = back ? inFirst : inLast;
        int status = 0;
        auto const lines = m.Walk(d, &status);
        EXPECT_EQ(status, 3);
        std::vector<std::vector<Point_t>> const expected =
            back ? std::vector<std::vector<Point_t>>{{P(inLast), l2[0]}, {l1[2], l1[1], l1[0]}, {l0[2], P(inFirst)}}
                 : std::vector<std::vector<Point_t>>{{P(inFirst), l0[2]}, l1, {l2[0], P(inLast)}};
        EXPECT_EQ(lines, expected) << back;
    }
}

TEST(NetLines, SublinksAndStraightConnections) {
    NetLines_t m;
    auto const l0 = NetLines_t::Line(0), l1 = NetLines_t::Line(1), l2 = NetLines_t::Line(2);
    // Both ends lie 8 units off the line, beside the points that first_pnt and last_pnt name, so
    // the walk has to add a straight piece from start to l0[1] and another from l2[1] to end.
    scposn_type const start{l0[1].lat + 8, l0[1].lon}, end{l2[1].lat, l2[1].lon + 8};
    MDB_sublink_type sub{.first_line = 0, .last_line = 2, .first_pnt = 1, .last_pnt = 1};
    MDB_lnk_dscrptr_type d;
    d.list.kind = 1;
    d.list.sub_lnk_id = m.net.linkIds[0];
    d.list.sublink = &sub;
    d.list.part_start = start;
    d.list.part_end = end;
    int status = 0;
    EXPECT_EQ(m.Walk(d, &status),
              (std::vector<std::vector<Point_t>>{{P(start), l0[1], l0[2]}, l1, {l2[0], l2[1], P(end)}}));
    EXPECT_EQ(status, 3);
    // Within one segment: one straight line with the first line's attributes.
    sub.first_line = 0xFFFF;
    // The descriptor points at sub, so the changed first_line takes effect without filling the
    // descriptor again.
    EXPECT_EQ(m.Walk(d, &status), (std::vector<std::vector<Point_t>>{{P(start), P(end)}}));
    EXPECT_EQ(status, 3);
    // No link.
    d.list.sub_lnk_id = cNone;
    EXPECT_EQ(m.Walk(d, &status), (std::vector<std::vector<Point_t>>{{P(start), P(end)}}));
    EXPECT_EQ(status, 3);
}

TEST(NetLines, NearestLineAndDistanceAlongTheStretch) {
    NetLines_t m;
    auto const l1 = NetLines_t::Line(1);
    std::uint32_t const entry = m.net.linkIds[0];
    MDB_lnk_dscrptr_type d;
    d.list.lnk_cnt = 1;
    d.list.lnk_entries = &entry;
    d.list.start_pos = {NetLines_t::Line(0)[0].lat, NetLines_t::Line(0)[0].lon};
    d.list.end_pos = {NetLines_t::Line(2)[2].lat, NetLines_t::Line(2)[2].lon};
    // East of the line's easternmost point: the foot of the perpendicular falls beyond the end of
    // the first segment and before the start of the second, so the bend itself is nearest.
    scposn_type const near{l1[1].lat, l1[1].lon + 0x40};
    MDB_uline_type line;
    MDB_nrst_linfo_type result;
    ASSERT_EQ(MDB_get_nrst_net_line(m.wa, &near, &line, 100, &result, &d), 0);
    EXPECT_EQ(test::Points(line.points), l1);
    EXPECT_EQ(P(result.nearest), l1[1]);
    // Both segments touch the bend at the same distance; the first one is reported.
    EXPECT_EQ(result.point_index, 0);
    MDB_nrst_nlinfo_type answer;
    ASSERT_EQ(MDB_get_dist_along_net(m.wa, &near, &line, 100, &d, &answer), 0);
    EXPECT_EQ(P(answer.pos), l1[1]);
    EXPECT_EQ(answer.line_type, 6);
    // Line 0 and the first segment of line 1 of three alike lines, as a share of lnk_len.
    std::int32_t const cosine = mdb_fxd_cos_s32(l1[1].lat);
    std::uint64_t const a = mdb_seglen(l1[1].lon - l1[0].lon, l1[1].lat - l1[0].lat, cosine);
    std::uint64_t const b = mdb_seglen(l1[2].lon - l1[1].lon, l1[2].lat - l1[1].lat, cosine);
    // A 31-bit binary fraction, worked out in 64 bits because the shifted sum outgrows 32. If a
    // and b were equal, it would be 3/6, that is 1 << 30, and the distance half the link's length.
    std::uint64_t const share = ((a + b + a) << 31) / (3 * (a + b));
    EXPECT_EQ(answer.dist, (share * (m.stored * 256)) >> 31);
    // Kind 1 gives 3 with the nearest point filled.
    MDB_sublink_type sub{.first_line = 0, .last_line = 2, .first_pnt = 0, .last_pnt = 2};
    MDB_lnk_dscrptr_type one;
    one.list.kind = 1;
    one.list.sub_lnk_id = entry;
    one.list.sublink = &sub;
    one.list.part_start = d.list.start_pos;
    one.list.part_end = d.list.end_pos;
    EXPECT_EQ(MDB_get_dist_along_net(m.wa, &near, &line, 100, &one, &answer), 3);
    EXPECT_EQ(P(answer.pos), l1[1]);
    EXPECT_EQ(answer.dist, 0u);
    // No lines: distance all ones, point (0, 0).
    MDB_lnk_dscrptr_type empty;
    ASSERT_EQ(MDB_get_nrst_net_line(m.wa, &near, &line, 100, &result, &empty), 3);
    EXPECT_EQ(result.distance, cNone);
    EXPECT_EQ(P(result.nearest), (Point_t{0, 0}));
}

}  // namespace
