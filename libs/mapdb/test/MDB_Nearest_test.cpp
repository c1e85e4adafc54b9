/*
 * Tests the searches for the nearest line, area and point against expected values and against
 * plain scans of the same data. The segment tests call the geometry directly on small hand-made or
 * random lines. The seeded map tests set the level and box in the work area's search state, walk
 * the elements to build the expected answer, then run the search under the same window; the ranked
 * searches must also put the box back. The random generators have fixed seeds, and counters after
 * the map loops make sure that enough real matches were compared.
 */
#include <map>
#include <random>
#include <string>

#include "MDB_TestMap.h"
#include "Test_Expect.h"
#include "address/MDB_NearestAddress.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Window.h"
#include "features/MDB_Features.h"
#include "features/MDB_Points.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_Nearest.h"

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

// At the equator a step of longitude counts as much as one of latitude, which lets the expected
// distances be worked out by hand.
std::int32_t const unit = mdb_fxd_cos_s32(0);

TEST(NearestSegment, FindsTheSegmentItsEndsAndWhereOnTheLine) {
    // East along the equator, then north: (lat, lon).
    MDB_uline_type const line = Line({{0, 0}, {0, 1000}, {1000, 1000}}, 1);
    // position is the query; where is 0 when the nearest point is the line's first, 2 when it is
    // the last and 1 anywhere between.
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
        // point_index names the start of a segment, so index + 1 is also a point of the line.
        // Beyond the last of three points the index is therefore 1, not 2.
        EXPECT_EQ(result.segment_start, line.points[c.index]);
        EXPECT_EQ(result.segment_end, line.points[c.index + 1]);
        EXPECT_EQ(result.line, 0x00030007u);
        EXPECT_EQ(result.link, 42u);
        EXPECT_EQ(result.label, 0x1234u);
        EXPECT_EQ(result.line_type, 0x06);
    }
}

TEST(NearestSegment, TiesBoxesAndShortLines) {
    // Straight above the middle point, so both segments are 100 away and only their order can
    // decide.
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
    // The nearest point has longitude 1000 and the box ends at 900: the box chooses segments but
    // does not cut them short.
    EXPECT_EQ(result.nearest, (scposn_type{0, 1000}));
    EXPECT_EQ(result.position_on_line, 1);
    MDB_bbox_type_tag const away{.north = 5000, .east = 5000, .south = 4000, .west = 4000};
    // result still holds the last call's line here, so 0xFFFFFFFF shows that a call with no
    // segment in the box resets it.
    MDB_get_nrst_linfo(&east, unit, &away, &bend, &result);
    EXPECT_EQ(result.distance, 0xFFFFFFFFu);
    EXPECT_EQ(result.line, 0xFFFFFFFFu);

    MDB_uline_type const empty = Line({});
    MDB_get_nrst_linfo(&east, unit, nullptr, &empty, &result);
    EXPECT_EQ(result.distance, 0xFFFFFFFFu);
    // A single point counts as a segment of no length, unlike the empty line above.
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
    // A full turn is 2^32, so 2^28 is a sixteenth of it. A cosine below 1 makes longitude and
    // latitude weigh differently, which the tests at the equator cannot show.
    std::int32_t const cosine = mdb_fxd_cos_s32(1 << 28);  // 22.5°.
    for (int round = 0; round < 200; ++round) {
        std::vector<scposn_type> points(1 + random() % 12);
        for (scposn_type& p : points) p = {coordinate(random), coordinate(random)};
        MDB_uline_type const line = Line(points);
        scposn_type const position{coordinate(random), coordinate(random)};
        std::uint32_t best = 0xFFFFFFFF;
        std::size_t bestIndex = 0;
        // With twelve points this visits eleven segments. max() makes it run once for a single
        // point, and min() then uses that point as both ends; without them best would stay
        // 0xFFFFFFFF.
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
    // j trails i and starts at the last point, so the first edge closes the shape. For an empty
    // shape j wraps, but the loop does not run and the result is false.
    for (std::size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
        std::int64_t const yi = shape[i].lat, yj = shape[j].lat, xi = shape[i].lon, xj = shape[j].lon;
        // A point at exactly p.lat counts as below, so a ray through a corner flips the state once
        // where the outline passes on through, and twice or not at all where it turns back. Level
        // edges are skipped, which keeps yj − yi from being 0.
        if ((yi > p.lat) == (yj > p.lat)) continue;
        // The crossing's longitude lies east of p: (xj − xi)(p.lat − yi) / (yj − yi) + xi > p.lon.
        std::int64_t const lhs = (xj - xi) * (p.lat - yi), rhs = (p.lon - xi) * (yj - yi);
        // Multiplying by yj − yi removes the division but turns the comparison round when it is
        // negative. For p = (5, 0) and an edge from (0, 10) to (10, 10), 0 > −100 flips; walked
        // the other way, 0 < 100 does.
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
            // Whole outlines are gathered in walk order. wanted is filtered from this list, so the
            // order in found is tested too.
            for (int s = MDB_get_1st_area(map.wa, &area, 2); s == 0; s = MDB_get_nxt_area(map.wa, &area, 2))
                all.push_back({area.values.area_id, area.shape});
            std::vector<std::uint32_t> wanted;
            // With no areas at this level the position stays (0, 0), and the search must then find
            // nothing.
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

namespace {

// Counts its calls in the int that context points to and returns false, which the searches answer
// with status 4.
bool StopAtOnce(std::uint8_t, std::uint8_t, void* context) {
    ++*static_cast<int*>(context);
    return false;
}

// A seeded round of a nearest search: its level, a box (the whole map every other round), a filter of the kind that
// lets every type through or, every fourth round, one of `types` types from `firstType`; and the position.
scposn_type SeededRound(MDB_srch_wa_type& search, mpl::Filter_t& filter, std::mt19937& random,
                        MDB_bbox_type_tag const& whole, int round, std::uint16_t firstType, std::uint32_t types) {
    search.values.current_level = static_cast<std::uint8_t>(std::vector<int>{0, 2, 3}[round % 3]);
    search.values.box = round % 2 ? whole : test::SeededBox(random, whole);
    search.values.inner_box = *MDB_get_invalid_bbox();
    filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
    // Rounds 1, 5, 9 and so on are odd, so the filtered rounds use the whole map. A firstType of 1
    // with 6 types draws from 1 to 6.
    if (round % 4 == 1) filter.insert(static_cast<std::uint16_t>(firstType + random() % types));
    // Initialisers in braces run left to right, so the latitude always comes from the first box
    // drawn and the longitude from the second.
    return {test::SeededBox(random, whole).north, test::SeededBox(random, whole).east};
}

TEST(NearestLines, TheBestLinesAgainstALinearScanWithTheWindowRestored) {
    for (bool const vmp : {false, true}) {
        test::MapModel_t const model = test::GridModel(vmp ? 9 : 10);
        test::OpenedMap_t map(model, vmp);
        ASSERT_EQ(map.status, 0);
        std::mt19937 random(vmp ? 1 : 2);
        MDB_srch_wa_type& search = map.wa->srch;
        MDB_bbox_type_tag const whole{model.box.north, model.box.east, model.box.south, model.box.west};
        std::size_t compared = 0;
        for (int round = 0; round < 30; ++round) {
            scposn_type const position = SeededRound(search, search.line_types, random, whole, round, 1, 6);
            std::int32_t const cosine = mdb_fxd_cos_s32(position.lat);
            std::vector<MDB_nrst_linfo_type> scan;
            MDB_uline_type line;
            for (int s = MDB_get_1st_line(map.wa, &line, 2); s == 0; s = MDB_get_nxt_line(map.wa, &line, 2)) {
                scan.emplace_back();
                // The same function measures the scan's distances, so this test is about which
                // lines are found and their order; the geometry is tested above.
                MDB_get_nrst_linfo(&position, cosine, nullptr, &line, &scan.back());
            }
            // Stable, so lines at equal distance keep walk order; the search has to rank ties the
            // same way.
            std::stable_sort(scan.begin(), scan.end(),
                             [](auto const& a, auto const& b) { return a.distance < b.distance; });
            auto const count = static_cast<std::uint16_t>(1 + random() % 6);
            auto const before = search.values;
            std::vector<MDB_nrst_linfo_type> results(count);
            int const status = MDB_get_nrst_lines(map.wa, &position, &line, 2, results.data(), count);
            EXPECT_EQ(status, scan.empty() ? 3 : 0);
            for (std::uint16_t i = 0; i < count; ++i) {
                if (i < scan.size()) {
                    EXPECT_EQ(results[i].line, scan[i].line) << "round " << round << " rank " << i;
                    EXPECT_EQ(results[i].distance, scan[i].distance);
                    EXPECT_EQ(results[i].nearest, scan[i].nearest);
                    ++compared;
                } else {
                    EXPECT_EQ(results[i].line, 0xFFFFFFFFu);
                    EXPECT_EQ(results[i].distance, 0xFFFFFFFFu);
                }
            }
            // line was last used by the scan, so this shows that the search leaves the best line
            // in it.
            if (!scan.empty()) {
                EXPECT_EQ(line.values.line_id, scan[0].line);
            }
            EXPECT_EQ(search.values.box, before.box);
            EXPECT_EQ(search.values.current_level, before.current_level);

            // A search that finds lines must stop at the first question with 4; one with no lines
            // never asks and returns 3.
            int asked = 0;
            MDB_set_srch_prg_cb(map.wa, StopAtOnce, &asked);
            EXPECT_EQ(MDB_get_nrst_lines(map.wa, &position, &line, 2, results.data(), count), scan.empty() ? 3 : 4);
            EXPECT_EQ(asked, scan.empty() ? 0 : 1);
            EXPECT_EQ(search.values.box, before.box);
            // asked ends with this round, so the callback must be removed before the next scan or
            // search could use its address.
            MDB_set_srch_prg_cb(map.wa, nullptr, nullptr);
        }
        EXPECT_GT(compared, 40u);
    }
}

}  // namespace

namespace {

struct Ranked_t {
    std::uint32_t reference;
    std::uint32_t distance;
};

TEST(NearestArea, TheFirstAreaThatHoldsThePositionWithTheWindowRestored) {
    test::MapModel_t const model = test::GridModel(8);
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    std::mt19937 random(5);
    MDB_srch_wa_type& search = map.wa->srch;
    std::size_t found = 0;
    for (int round = 0; round < 30; ++round) {
        search.values.current_level = static_cast<std::uint8_t>(std::vector<int>{0, 2, 3}[round % 3]);
        search.values.box = {model.box.north, model.box.east, model.box.south, model.box.west};
        std::vector<std::pair<std::uint32_t, std::vector<scposn_type>>> all;
        mdb_ual_type_tag area;
        for (int s = MDB_get_1st_area(map.wa, &area, 2); s == 0; s = MDB_get_nxt_area(map.wa, &area, 2)) {
            all.push_back({area.values.area_id, area.shape});
        }
        // The next line takes a remainder by all.size(), which must not be 0.
        ASSERT_FALSE(all.empty());
        auto const& shape = all[random() % all.size()].second;
        // One to 8191 units beyond the outline's first point on both axes (4095 * 2 + 1 = 8191),
        // so a position may fall inside or outside its area.
        scposn_type const position{shape[0].lat + static_cast<std::int32_t>(random() % 4096) * 2 + 1,
                                   shape[0].lon + static_cast<std::int32_t>(random() % 4096) * 2 + 1};
        std::uint32_t wanted = 0xFFFFFFFF;
        for (auto const& [id, points] : all) {
            if (Holds(points, position)) {
                wanted = id;
                break;
            }
        }
        auto const before = search.values;
        // Capacity 1 leaves one point in the returned shape, but the test for holding the position
        // must still use the whole outline.
        int const status = MDB_get_nrst_area(map.wa, &position, &area, 1);
        EXPECT_EQ(status, wanted == 0xFFFFFFFF ? 3 : 0);
        if (status == 0) {
            EXPECT_EQ(area.values.area_id, wanted);
            EXPECT_EQ(area.shape.size(), 1u);
            ++found;
        }
        EXPECT_EQ(search.values.box, before.box);
        int asked = 0;
        MDB_set_srch_prg_cb(map.wa, StopAtOnce, &asked);
        // There are areas to walk, so the callback is asked and ends the search with 4 whether or
        // not one of them holds the position.
        EXPECT_EQ(MDB_get_nrst_area(map.wa, &position, &area, 1), 4);
        EXPECT_EQ(asked, 1);
        MDB_set_srch_prg_cb(map.wa, nullptr, nullptr);
    }
    EXPECT_GT(found, 5u);
}

TEST(NearestPoints, TheBestPointsAgainstALinearScan) {
    for (bool const vmp : {false, true}) {
        test::MapModel_t model = test::GridModel(vmp ? 41 : 42);
        test::AddExtendedFeatures(model, vmp ? 43 : 44);
        test::OpenedMap_t map(model, vmp);
        ASSERT_EQ(map.status, 0);
        std::map<std::uint32_t, std::string> texts;
        for (auto const& [text, offset] : map.written.labels) texts[offset] = text;
        std::mt19937 random(vmp ? 1 : 2);
        MDB_srch_wa_type& search = map.wa->srch;
        MDB_bbox_type_tag const whole{model.box.north, model.box.east, model.box.south, model.box.west};
        std::size_t compared = 0;
        for (int round = 0; round < 30; ++round) {
            scposn_type const position = SeededRound(search, search.point_types, random, whole, round, 0x20, 16);
            std::int32_t const cosine = mdb_fxd_cos_s32(position.lat);
            // Text rounds are 2, 5, 8 and so on, the ones SeededRound puts at level 3.
            bool const byText = round % 3 == 2;
            std::string const text = "t " + std::to_string(random() % 9);
            std::vector<Ranked_t> scan;
            std::size_t walked = 0;
            MDB_upnt_type point;
            for (int s = MDB_get_1st_pnt(map.wa, &point); s == 0; s = MDB_get_nxt_pnt(map.wa, &point)) {
                // Counted before the text is compared, since the stopped search at the end depends
                // on the points walked and not on matches.
                ++walked;
                auto const found = texts.find(point.values.label);
                // A point whose label is not in the table cannot match a text. Otherwise the text
                // may stand anywhere in the label.
                if (byText && (found == texts.end() || found->second.find(text) == std::string::npos)) continue;
                scposn_type const& at = point.values.position;
                // The differences are taken unsigned so that they wrap at the 180° meridian: from
                // 0x7FFFFFF6 to 0x8000000A is 20, not almost a full turn.
                scan.push_back({point.values.point_id,
                                mdb_seglen(static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lon) -
                                                                     static_cast<std::uint32_t>(position.lon)),
                                           static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lat) -
                                                                     static_cast<std::uint32_t>(position.lat)),
                                           cosine)});
            }
            std::stable_sort(scan.begin(), scan.end(),
                             [](auto const& a, auto const& b) { return a.distance < b.distance; });
            char scratch[40];
            MDB_nrst_pnt_input_type input;
            input.kind = byText ? MDB_NRST_TEXT : MDB_NRST_ALL;
            input.text = text.c_str();
            input.scratch = scratch;
            input.scratch_size = sizeof scratch;
            auto const count = static_cast<std::uint16_t>(1 + random() % 6);
            auto const before = search.values;
            std::vector<MDB_nrst_pinfo_type> results(count);
            EXPECT_EQ(MDB_get_nrst_pnts(map.wa, &position, &input, results.data(), count), scan.empty() ? 3 : 0);
            for (std::uint16_t i = 0; i < count; ++i) {
                EXPECT_EQ(results[i].reference, i < scan.size() ? scan[i].reference : 0xFFFFFFFF) << round << " " << i;
                EXPECT_EQ(results[i].distance, i < scan.size() ? scan[i].distance : 0xFFFFFFFF);
                compared += i < scan.size();
            }
            EXPECT_EQ(search.values.box, before.box);
            int asked = 0;
            MDB_set_srch_prg_cb(map.wa, StopAtOnce, &asked);
            // The callback is asked at the first subdivision with a point, matching or not.
            EXPECT_EQ(MDB_get_nrst_pnts(map.wa, &position, &input, results.data(), count), walked == 0 ? 3 : 4);
            MDB_set_srch_prg_cb(map.wa, nullptr, nullptr);
        }
        EXPECT_GT(compared, 40u);
    }
}

TEST(NearestPoints, BrandsAndAliases) {
    test::MapModel_t model = test::OneSubdivision();
    model.subdivisions[0].regionBits = 0;
    model.subdivisions[0].centre = {0x0F8000 * 256, 0x078000 * 256};
    model.extraLabels = {"Cafe", "Cafe Rouge", "Kaffee"};  // All the texts, so that the offsets stand.
    // Three details with the same name; the last value, 7, 9 or 5, is what the brand list below
    // selects by.
    model.details = {{"Inn", "", 0, 0, 7}, {"Inn", "", 0, 0, 9}, {"Inn", "", 0, 0, 5}};
    model.localFields[2] = {1u << 0 | 1u << 8, true, {{0, 3}, {8, 3}}};
    // The model is written here only to learn where details and labels end up. Points are added
    // afterwards, but a new text could move the offsets already taken.
    auto const references = test::WriteMap(model).detailsReferences;
    auto const labels = test::WriteMap(model).labels;
    for (int i = 0; i < 3; ++i) {
        test::MapPoint_t inn;
        inn.type = 0x2A;
        inn.details = references[i];
        // Latitude differences of 10, 20 and 30 from the centre, where the search starts, so the
        // inns rank in the order they were added.
        inn.latDiff = static_cast<std::int16_t>(10 * (i + 1));
        model.subdivisions[0].points.push_back(inn);
    }
    test::ExtendedFeature_t cafe;
    cafe.type = 0x115;
    cafe.label = "Cafe";
    cafe.points = {{model.subdivisions[0].centre.lat + 0x1000, model.subdivisions[0].centre.lon}};
    cafe.fields = {{0, test::AliasBlock(4, {{labels.at("Kaffee"), 0, 2}, {labels.at("Cafe Rouge"), 1, 1, true, true}})},
                   {8, {0x33}}};
    model.subdivisions[0].extendedPoints = {cafe};
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    map.wa->srch.values.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    scposn_type const position = {model.subdivisions[0].centre.lat, model.subdivisions[0].centre.lon};
    char scratch[40];
    // Takes the input by value and adds the scratch space to its own copy. Unused slots are
    // dropped, and the status must agree with what remains.
    auto const nearest = [&](MDB_nrst_pnt_input_type input) {
        input.scratch = scratch;
        input.scratch_size = sizeof scratch;
        std::vector<MDB_nrst_pinfo_type> results(4);
        int const status = MDB_get_nrst_pnts(map.wa, &position, &input, results.data(), 4);
        std::vector<std::pair<std::uint32_t, int>> found;
        for (auto const& r : results) {
            if (r.reference != 0xFFFFFFFF) found.push_back({r.reference, r.alias});
        }
        EXPECT_EQ(status, found.empty() ? 3 : 0);
        return found;
    };
    std::uint32_t const brands[] = {7, 9};
    MDB_nrst_pnt_input_type branded;
    branded.brands = brands;
    branded.brand_count = 2;
    using Found_t = std::vector<std::pair<std::uint32_t, int>>;
    // Brands 7 and 9 belong to the first two inns; the third has 5 and stays out. The low half of
    // a reference is the point's number, from 1, with 0x8000 added for the extended point below.
    EXPECT_EQ(nearest(branded), (Found_t{{1u << 16 | 1, 0}, {1u << 16 | 2, 0}}));
    MDB_nrst_pnt_input_type named;
    named.kind = MDB_NRST_TEXT;
    named.text = "Rouge";
    EXPECT_EQ(nearest(named), Found_t{});
    named.flags = MDB_NRST_ALIASES;
    // Aliases count from 1, so 2 is "Cafe Rouge"; the inns above gave 0, as no alias was matched.
    EXPECT_EQ(nearest(named), (Found_t{{1u << 16 | 0x8001, 2}}));
    // The cafe's field 8 holds 0x33: a list with only 0x34 shuts its aliases out, and 0x33 lets
    // them in.
    std::uint8_t const other[] = {0x34}, resolved[] = {0x33};
    named.alias_types = other;
    named.alias_type_count = 1;
    EXPECT_EQ(nearest(named), Found_t{});
    named.alias_types = resolved;
    EXPECT_EQ(nearest(named), (Found_t{{1u << 16 | 0x8001, 2}}));
    // The alias flag and type list are still set, and must not hold back a match by name.
    named.text = "Inn";  // The details' name.
    EXPECT_EQ(nearest(named).size(), 3u);
    // The call is given no room for results, and a kind that is not accepted must give 1.
    named.kind = 5;
    EXPECT_EQ(MDB_get_nrst_pnts(map.wa, &position, &named, nullptr, 0), 1);
}

}  // namespace
