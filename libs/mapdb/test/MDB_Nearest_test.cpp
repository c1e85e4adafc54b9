#include <random>

#include "MDB_Features.h"
#include "MDB_FixedPoint.h"
#include "MDB_Nearest.h"
#include "MDB_TestMap.h"
#include "Test_Expect.h"

namespace {

MDB_uline_type Line(std::vector<scposn_type> points, std::uint8_t oneWay = 0) {
    MDB_uline_type line;
    line.values = {.type = 0x06,
                   .subtype = 0,
                   .line_id = 0x00030007,
                   .link_id = 42,
                   .bbox = {},
                   .label = 0x1234,
                   .one_way = oneWay};
    line.points = std::move(points);
    return line;
}

std::int32_t const unit = mdb_fxd_cos_s32(0);

TEST(NearestSegment, FindsTheSegmentItsEndsAndWhereOnTheLine) {
    // East along the equator, then north: (lat, lon).
    MDB_uline_type const line = Line({{0, 0}, {0, 1000}, {1000, 1000}}, 1);
    struct Case {
        scposn_type position;
        std::uint16_t index;
        scposn_type nearest;
        std::uint8_t where;
        std::uint8_t direction;
        std::uint32_t distance;
    } const cases[] = {
        {{500, 1000}, 1, {500, 1000}, 1, 2, 0},     // On the northward segment.
        {{500, 1300}, 1, {500, 1000}, 1, 2, 300},   // Beside it.
        {{-50, -120}, 0, {0, 0}, 0, 4, 130},        // Before the first point: 50, 120, 130.
        {{1090, 1000}, 1, {1000, 1000}, 2, 2, 90},  // Beyond the last point.
    };
    for (Case const& c : cases) {
        MDB_nrst_linfo_type result;
        MDB_get_nrst_linfo(&c.position, unit, nullptr, &line, &result);
        EXPECT_EQ(result.point_index, c.index);
        EXPECT_EQ(result.nearest, c.nearest);
        EXPECT_EQ(result.position_on_line, c.where);
        EXPECT_EQ(result.direction, c.direction);
        EXPECT_NEAR(double(result.distance), double(c.distance), 1.0);  // The cosine falls short of 1 by 2^-31.
        EXPECT_EQ(result.segment_start, line.points[c.index]);
        EXPECT_EQ(result.segment_end, line.points[c.index + 1]);
        EXPECT_EQ(result.line, 0x00030007u);
        EXPECT_EQ(result.link, 42u);
        EXPECT_EQ(result.label, 0x1234u);
        EXPECT_EQ(result.line_type, 0x06);
    }
}

TEST(NearestSegment, TiesBoxesAndShortLines) {
    scposn_type const above{100, 0};
    MDB_nrst_linfo_type result;
    MDB_uline_type const through = Line({{0, -100}, {0, 0}, {0, 100}});
    MDB_get_nrst_linfo(&above, unit, nullptr, &through, &result);
    EXPECT_EQ(result.point_index, 0);  // Both segments end at the nearest point: the first wins.
    EXPECT_EQ(result.position_on_line, 1);
    EXPECT_EQ(result.direction, 10);  // Both ways.

    MDB_uline_type const bend = Line({{0, 0}, {0, 1000}, {1000, 1000}});
    scposn_type const east{500, 1300};
    MDB_bbox_type_tag const south{.north = 10, .east = 900, .south = -10, .west = -10};  // Holds the first only.
    MDB_get_nrst_linfo(&east, unit, &south, &bend, &result);
    EXPECT_EQ(result.point_index, 0);
    EXPECT_EQ(result.nearest, (scposn_type{0, 1000}));
    EXPECT_EQ(result.position_on_line, 1);
    MDB_bbox_type_tag const away{.north = 5000, .east = 5000, .south = 4000, .west = 4000};
    MDB_get_nrst_linfo(&east, unit, &away, &bend, &result);
    EXPECT_EQ(result.distance, 0xFFFFFFFFu);
    EXPECT_EQ(result.line, 0xFFFFFFFFu);

    MDB_uline_type const empty = Line({});
    MDB_get_nrst_linfo(&east, unit, nullptr, &empty, &result);
    EXPECT_EQ(result.distance, 0xFFFFFFFFu);
    MDB_uline_type const single = Line({{7, 9}});
    MDB_get_nrst_linfo(&east, unit, nullptr, &single, &result);
    EXPECT_EQ(result.point_index, 0);
    EXPECT_EQ(result.nearest, (scposn_type{7, 9}));
    EXPECT_EQ(result.position_on_line, 0);
    EXPECT_EQ(result.line, 0x00030007u);
}

TEST(NearestSegment, MatchesALinearScanOfItsSegments) {
    std::mt19937 random(18);
    std::uniform_int_distribution<std::int32_t> coordinate(-5000, 5000);
    std::int32_t const cosine = mdb_fxd_cos_s32(1 << 28);  // 22.5°.
    for (int round = 0; round < 200; ++round) {
        std::vector<scposn_type> points(1 + random() % 12);
        for (scposn_type& p : points) p = {coordinate(random), coordinate(random)};
        MDB_uline_type const line = Line(points);
        scposn_type const position{coordinate(random), coordinate(random)};
        std::uint32_t best = 0xFFFFFFFF;
        std::size_t bestIndex = 0;
        for (std::size_t i = 0; i + 1 < std::max<std::size_t>(points.size(), 2); ++i) {
            scposn_type nearest;
            std::uint32_t const d = mdb_nearest_segpnt(&points[i], &points[std::min(i + 1, points.size() - 1)],
                                                       &position, &nearest, cosine);
            if (d < best) best = d, bestIndex = i;
        }
        MDB_nrst_linfo_type result;
        MDB_get_nrst_linfo(&position, cosine, nullptr, &line, &result);
        EXPECT_EQ(result.distance, best);
        EXPECT_EQ(result.point_index, bestIndex);
    }
}

}  // namespace

namespace {

// Even-odd by a ray to the east, in 64-bit arithmetic.
bool Holds(std::vector<scposn_type> const& shape, scposn_type const& p) {
    bool inside = false;
    for (std::size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
        std::int64_t const yi = shape[i].lat, yj = shape[j].lat, xi = shape[i].lon, xj = shape[j].lon;
        if ((yi > p.lat) == (yj > p.lat)) continue;
        // The crossing's longitude lies east of p: (xj − xi)(p.lat − yi) / (yj − yi) + xi > p.lon.
        std::int64_t const lhs = (xj - xi) * (p.lat - yi), rhs = (p.lon - xi) * (yj - yi);
        if (yj > yi ? lhs > rhs : lhs < rhs) inside = !inside;
    }
    return inside;
}

TEST(NearestArea, TheWalkGivesTheAreasThatHoldThePositionInWalkOrder) {
    for (bool const vmp : {false, true}) {
        test::MapModel_t const model = test::GridModel(vmp ? 7 : 8);
        test::OpenedMap_t map(model, vmp);
        ASSERT_EQ(map.status, 0);
        std::mt19937 random(vmp ? 3 : 4);
        std::size_t held = 0;
        for (int round = 0; round < 40; ++round) {
            MDB_srch_wa_type& search = map.wa->srch;
            search.values.current_level = static_cast<std::uint8_t>(std::vector<int>{0, 2, 3}[round % 3]);
            search.values.box = {model.box.north, model.box.east, model.box.south, model.box.west};
            search.values.inner_box = *MDB_get_invalid_bbox();
            std::vector<std::pair<std::uint32_t, std::vector<scposn_type>>> all;
            mdb_ual_type_tag area;
            for (int s = MDB_get_1st_area(map.wa, &area, 2); s == 0; s = MDB_get_nxt_area(map.wa, &area, 2))
                all.push_back({area.values.area_id, area.shape});
            std::vector<std::uint32_t> wanted;
            scposn_type position{};
            if (!all.empty()) {
                // Inside or near a seeded area: the mean of its points, off its edges' grid by an odd amount.
                auto const& shape = all[random() % all.size()].second;
                std::int64_t lat = 0, lon = 0;
                for (scposn_type const& v : shape) lat += v.lat, lon += v.lon;
                auto const n = static_cast<std::int64_t>(shape.size());
                position = {static_cast<std::int32_t>(lat / n) + static_cast<std::int32_t>(random() % 64) * 2 + 1,
                            static_cast<std::int32_t>(lon / n) + static_cast<std::int32_t>(random() % 64) * 2 + 1};
            }
            for (auto const& [id, shape] : all)
                if (Holds(shape, position)) wanted.push_back(id);
            std::vector<std::uint32_t> found;
            for (int s = MDB_get_1st_nrst_area(map.wa, &position, &area, 0); s == 0;
                 s = MDB_get_nxt_nrst_area(map.wa, &position, &area, 0)) {
                found.push_back(area.values.area_id);
                EXPECT_GE(area.shape.size(), 3u);  // Read whole, though the capacity asked for the box alone.
            }
            EXPECT_EQ(found, wanted) << "round " << round;
            held += wanted.size();
        }
        EXPECT_GT(held, 10u);
    }
}

}  // namespace
