/*
 * Checks walks over map points, lookups by reference and the exit lists of roads against models
 * written to a map and opened again. The walk tests set the level, boxes and filter in
 * map.wa->srch, or keep what opening left there, then call MDB_get_1st_pnt and repeat
 * MDB_get_nxt_pnt until the status is no longer 0. Expected and ExpectedExtended derive from the
 * model what Got reads from a returned point, and both sides meet as Found_t values. A reference
 * holds the subdivision number, counted from 1, above bit 16 and the point's number below, with
 * 0x8000 marking extended points.
 */
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Open.h"
#include "features/MDB_Extended.h"
#include "features/MDB_Points.h"

namespace {

using test::MapModel_t;
using test::MapPoint_t;

// The defaulted comparison also supplies ==, which goes through the fields in turn, so a new field
// takes part in the vector comparisons without further code.
struct Found_t {
    std::uint32_t reference;
    std::uint16_t type;
    std::uint8_t subtype;
    std::uint32_t label;
    std::uint32_t details;
    std::int32_t lat;
    std::int32_t lon;
    auto operator<=>(Found_t const&) const = default;
};

// Google Test finds this by argument-dependent lookup when it prints a Found_t. The cast of
// subtype to int keeps it from printing as a character, and std::hex stays in force, so the
// coordinates come out in hexadecimal too.
void PrintTo(Found_t const& f, std::ostream* out) {
    *out << std::hex << f.reference << " type " << f.type << "/" << int{f.subtype} << " label " << f.label
         << " details " << f.details << " at " << f.lat << "," << f.lon;
}

// The caller passes a zero-based subdivision index but a point number that starts at 1: index 2
// and number 5 give the reference 0x30005.
Found_t Expected(MapModel_t const& model, test::WrittenMap_t const& written, std::size_t subdivision,
                 std::uint32_t number, MapPoint_t const& point, bool indexed) {
    auto const& s = model.subdivisions[subdivision];
    test::Point_t const at = test::PositionOf(model, s, point);
    // Label and details exclude each other in the result. A point with details reports 0xFFFFFFFF
    // as its label, and one without them reports 0xFFFFFFFF as its details. Indexed points count
    // as having none, whatever the model says.
    bool const details = !indexed && point.details.has_value();
    // A point without a name has label 0, unlike the 0xFFFFFFFF of a point with details. A name
    // that was not written to the map makes at() throw.
    std::uint32_t const label = point.label.empty() ? 0 : written.labels.at(point.label);
    return {static_cast<std::uint32_t>((subdivision + 1) << 16 | number),
            point.type,
            static_cast<std::uint8_t>(indexed ? 0 : point.subtype & 0x3F),
            details ? 0xFFFFFFFFu : label,
            details ? *point.details : 0xFFFFFFFFu,
            at.lat,
            at.lon};
}

// Extended points have a numbering of their own within the subdivision: the first one of
// subdivision index 0 is 0x18001. The position is the first entry of points as it stands, without
// the conversion through PositionOf that ordinary points need, so points must not be empty.
Found_t ExpectedExtended(test::WrittenMap_t const& written, std::size_t subdivision, std::uint32_t number,
                         test::ExtendedFeature_t const& point) {
    return {static_cast<std::uint32_t>((subdivision + 1) << 16 | 0x8000 | number),
            point.type,
            point.subtype,
            point.label.empty() ? 0 : written.labels.at(point.label),
            0xFFFFFFFF,
            point.points[0].lat,
            point.points[0].lon};
}

Found_t Got(MDB_upnt_type const& point) {
    auto const& v = point.values;
    return {v.point_id, v.type, v.subtype, v.label, v.details, v.position.lat, v.position.lon};
}

// All four edges belong to the box, so a point on the edge of the inner box counts as inside it
// and is left out of the walk. A box whose west lies beyond its east holds no point.
bool InBox(MDB_bbox_type_tag const& box, std::int32_t lat, std::int32_t lon) {
    return box.south <= lat && lat <= box.north && box.west <= lon && lon <= box.east;
}

TEST(MapPoints, WalkAgainstTheModel) {
    // The two low bits of run give the four combinations of vmp and region information.
    for (int run = 0; run < 4; ++run) {
        bool const vmp = run & 1;
        MapModel_t model = test::GridModel(vmp ? 31 : 32);
        test::AddExtendedFeatures(model, vmp ? 33 : 34);
        model.regionInformation = run & 2;
        test::OpenedMap_t map(model, vmp);
        ASSERT_EQ(map.status, 0);
        // A fixed seed repeats the same rounds on each run of the test. The draws share one
        // generator, so adding or moving one changes the boxes and filters of the rounds that
        // follow.
        std::mt19937 random(vmp ? 1 : 2);
        std::size_t seen = 0;
        MDB_bbox_type_tag const whole{model.box.north, model.box.east, model.box.south, model.box.west};
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(testing::Message() << "vmp " << vmp << " round " << round);
            int const level = std::vector<int>{0, 2, 3}[round % 3];
            MDB_bbox_type_tag const outer = round % 5 == 0 ? whole : test::SeededBox(random, whole);
            // Odd rounds cut an inner box out of the outer one; even rounds pass the invalid box
            // to search without a hole.
            MDB_bbox_type_tag const inner = round % 2 ? test::SeededBox(random, outer) : *MDB_get_invalid_bbox();
            std::uint32_t const mask = 0;
            // Level and filter mode both hang on round % 3: level 0 gets Exclusive filters and
            // levels 2 and 3 get Inclusive ones, except where the filter is reset below.
            mpl::Filter_t filter(round % 3 ? mpl::Filter_t::Inclusive : mpl::Filter_t::Exclusive);
            for (int i = static_cast<int>(random() % 6); i > 0; --i) {
                bool const extended = random() % 3 == 0;
                // Extended types run from 0x110 to 0x115 and ordinary ones from 0x20 to 0x2F, so
                // the two ranges never meet.
                auto const type = static_cast<std::uint16_t>(extended ? 0x110 + random() % 6 : 0x20 + random() % 16);
                if (random() % 2)
                    filter.insert(type);
                else
                    filter.insert(type, static_cast<std::uint8_t>(random() % (extended ? 32 : 64)));
            }
            // Resetting after the draws rather than skipping them leaves the random sequence of
            // later rounds as it is.
            if (round % 7 == 0) filter = mpl::Filter_t();
            auto& search = map.wa->srch;
            // The search values have to be in place before MDB_get_1st_pnt starts the walk.
            search.values.current_level = static_cast<std::uint8_t>(level);
            search.values.box = outer;
            search.values.inner_box = inner;
            search.point_types = filter;

            // The ordinary points of every subdivision of the walk, then their extended points.
            std::vector<Found_t> expected;
            std::vector<std::size_t> walkedSubdivisions;
            for (std::size_t i = 0; i < model.subdivisions.size(); ++i) {
                auto const& s = model.subdivisions[i];
                MDB_bbox_type_tag const box{s.box.north, s.box.east, s.box.south, s.box.west};
                // A subdivision is entered when its box meets the outer box, touching edges
                // included, unless it lies wholly within the inner box. The last term lets the
                // inner box count only when its west is not beyond its east.
                bool const entered = box.south <= outer.north && outer.south <= box.north && box.west <= outer.east &&
                                     outer.west <= box.east &&
                                     !(box.north <= inner.north && box.south >= inner.south && box.east <= inner.east &&
                                       box.west >= inner.west && inner.west <= inner.east);
                if (s.level != level || !entered) continue;
                if (mask != 0 && s.regionBits && (*s.regionBits & mask) == 0) continue;
                walkedSubdivisions.push_back(i);
                // One count runs through both lists, indexed points first, and goes up for points
                // that are not shown as well. With three indexed points the first of the others is
                // number 4, even if the filter hides the first three.
                std::uint32_t number = 0;
                for (auto const* points : {&s.indexedPoints, &s.points}) {
                    for (MapPoint_t const& point : *points) {
                        Found_t const f = Expected(model, map.written, i, ++number, point, points == &s.indexedPoints);
                        bool const shown = InBox(outer, f.lat, f.lon) && !InBox(inner, f.lat, f.lon);
                        if (shown && filter.has(f.type, f.subtype)) expected.push_back(f);
                    }
                }
            }
            // Extended points follow only after the ordinary points of all the subdivisions
            // entered, so this needs its own loop over the remembered indices.
            for (std::size_t i : walkedSubdivisions) {
                auto const& s = model.subdivisions[i];
                for (std::size_t k = 0; k < s.extendedPoints.size(); ++k) {
                    Found_t const f =
                        ExpectedExtended(map.written, i, static_cast<std::uint32_t>(k + 1), s.extendedPoints[k]);
                    bool const shown = InBox(outer, f.lat, f.lon) && !InBox(inner, f.lat, f.lon);
                    if (shown && filter.has(f.type, f.subtype)) expected.push_back(f);
                }
            }
            std::vector<Found_t> walked;
            MDB_upnt_type point;
            for (int status = MDB_get_1st_pnt(map.wa, &point); status == 0; status = MDB_get_nxt_pnt(map.wa, &point)) {
                walked.push_back(Got(point));
            }
            EXPECT_EQ(walked, expected);
            // Shows the first unequal pair by itself, which is easier to read than two long
            // vectors. Only the common length is compared, so when one walk merely stops early the
            // check above alone reports it.
            for (std::size_t d = 0; d < std::min(walked.size(), expected.size()); ++d) {
                if (!(walked[d] == expected[d])) {
                    ADD_FAILURE() << "first difference " << d << ": " << testing::PrintToString(walked[d]) << " vs "
                                  << testing::PrintToString(expected[d]);
                    break;
                }
            }
            seen += expected.size();
        }
        // Keeps the comparison from passing on empty results: the 60 rounds of a run must expect
        // more than 100 points together.
        EXPECT_GT(seen, 100u);
    }
}

TEST(MapPoints, EveryPointByReference) {
    MapModel_t model = test::GridModel(33);
    test::AddExtendedFeatures(model, 35);
    test::OpenedMap_t map(model, false);
    ASSERT_EQ(map.status, 0);
    // Backwards, so that the ordinary cursor restarts for each.
    for (std::size_t i = model.subdivisions.size(); i-- > 0;) {
        auto const& s = model.subdivisions[i];
        std::vector<Found_t> expected;
        std::uint32_t number = 0;
        for (auto const* points : {&s.indexedPoints, &s.points}) {
            for (MapPoint_t const& p : *points) {
                expected.push_back(Expected(model, map.written, i, ++number, p, points == &s.indexedPoints));
            }
        }
        // Marks where extended points begin in expected, which later decides the value wanted in
        // aux.feature.
        std::size_t const ordinary = expected.size();
        for (std::size_t k = 0; k < s.extendedPoints.size(); ++k) {
            expected.push_back(
                ExpectedExtended(map.written, i, static_cast<std::uint32_t>(k + 1), s.extendedPoints[k]));
        }
        // The decrement sits in the condition because k is unsigned: it visits size - 1 down to 0
        // and skips an empty list.
        for (std::size_t k = expected.size(); k-- > 0;) {
            MDB_upnt_type point;
            MDB_aux_info_type aux;
            point.values.point_id = expected[k].reference;
            ASSERT_EQ(MDB_get_pnt(map.wa, &point, &aux), 0);
            EXPECT_EQ(Got(point), expected[k]);
            EXPECT_EQ(aux.feature, k < ordinary ? 0xFF : 4);
        }
        // Extended numbers count from 1 as well, so 0 and one past the last must fail even though
        // the subdivision exists.
        for (std::uint32_t k : {0u, static_cast<std::uint32_t>(s.extendedPoints.size() + 1)}) {
            MDB_upnt_type point;
            point.values.point_id = static_cast<std::uint32_t>((i + 1) << 16) | 0x8000 | k;
            EXPECT_EQ(MDB_get_pnt(map.wa, &point), 3);
        }
        MDB_upnt_type point;
        // After the loops above, number is that of the last ordinary point, so number + 1 is the
        // first unused one. A failed lookup must also leave 0xFFFFFFFF as the label.
        for (std::uint32_t k : {0u, number + 1}) {
            point.values.point_id = static_cast<std::uint32_t>((i + 1) << 16) | k;
            EXPECT_EQ(MDB_get_pnt(map.wa, &point), 3);
            EXPECT_EQ(point.values.label, 0xFFFFFFFFu);
        }
    }
}

TEST(MapPoints, RecordsByHand) {
    MapModel_t model;
    model.levels = {{0, 24, false}};
    test::MapSubdivision_t s;
    s.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    // One step of latDiff or lonDiff is 256 units at this level, so lonDiff -2 moves a point by
    // -512 and latDiff 3 by 768.
    s.centre = {0x0F8000 * 256, 0x078000 * 256};
    MapPoint_t indexed;
    indexed.type = 0x2A;
    indexed.lonDiff = -2;
    s.indexedPoints = {indexed, indexed, indexed};
    MapPoint_t nine;
    nine.type = 0x2B;
    nine.subtype = 0xC5;  // Bits 6 and 7 are dropped.
    nine.latDiff = 3;
    MapPoint_t details;
    details.type = 0x2C;
    details.details = 0x1234;
    s.points = {nine, details};
    model.subdivisions = {s};
    test::OpenedMap_t map(model, false);
    ASSERT_EQ(map.status, 0);
    // Plain tuples with literal rows keep this test independent of Expected and Got.
    std::vector<std::tuple<std::uint32_t, int, int, std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>> walked;
    MDB_upnt_type point;
    for (int status = MDB_get_1st_pnt(map.wa, &point); status == 0; status = MDB_get_nxt_pnt(map.wa, &point)) {
        auto const& v = point.values;
        walked.emplace_back(v.point_id, v.type, v.subtype, v.label, v.details, v.position.lat, v.position.lon);
    }
    std::int32_t const lat = 0x0F8000 * 256, lon = 0x078000 * 256;
    using Row = decltype(walked)::value_type;
    // The three indexed points take numbers 1 to 3 and the others 4 and 5. Points 1 to 4 have no
    // name and report label 0, while point 5 has details and so reports 0xFFFFFFFF there.
    EXPECT_EQ(walked, (std::vector<Row>{{1 << 16 | 1, 0x2A, 0, 0, 0xFFFFFFFF, lat, lon - 512},
                                        {1 << 16 | 2, 0x2A, 0, 0, 0xFFFFFFFF, lat, lon - 512},
                                        {1 << 16 | 3, 0x2A, 0, 0, 0xFFFFFFFF, lat, lon - 512},
                                        {1 << 16 | 4, 0x2B, 5, 0, 0xFFFFFFFF, lat + 768, lon},
                                        {1 << 16 | 5, 0x2C, 0, 0xFFFFFFFF, 0x1234, lat, lon}}));
    // The outer box is a strip without height from lon - 512 to lon. Point 4 lies 768 north of it,
    // and points 1 to 3 sit on its west end, where the inner box of a single position removes
    // them. Only point 5, on the east edge, is left.
    map.wa->srch.values.box = {lat, lon, lat, lon - 512};  // Edges count.
    map.wa->srch.values.inner_box = {lat, lon - 512, lat, lon - 512};
    ASSERT_EQ(MDB_get_1st_pnt(map.wa, &point), 0);
    EXPECT_EQ(point.values.point_id, 1u << 16 | 5);
    EXPECT_EQ(MDB_get_nxt_pnt(map.wa, &point), 3);
}

// Two subdivisions, each with an ordinary and an extended point: the extended points come in a second pass when the
// map's extended subdivision flags ask for it, and alone when its point type list is there but empty.
TEST(MapPoints, ExtendedPointsComeInASecondPass) {
    struct {
        bool walkExtended, emptyList;
        std::vector<std::uint32_t> references;
    } const cases[] = {
        {true, false, {1 << 16 | 1, 2 << 16 | 1, 1 << 16 | 0x8001, 2 << 16 | 0x8001}},
        {false, false, {1 << 16 | 1, 2 << 16 | 1}},
        {true, true, {1 << 16 | 0x8001, 2 << 16 | 0x8001}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "walk extended " << c.walkExtended << " empty list " << c.emptyList);
        MapModel_t model;
        model.levels = {{0, 24, false}};
        std::int32_t const middle = (model.box.west + model.box.east) / 2;
        for (int half = 0; half < 2; ++half) {
            test::MapSubdivision_t s;
            // Half 0 is the western half and half 1 the eastern; they share the edge at middle.
            s.box = {model.box.north, half ? model.box.east : middle, model.box.south, half ? middle : model.box.west};
            s.centre = {(model.box.north + model.box.south) / 2, (s.box.west + s.box.east) / 2};
            s.regionBits = 0;
            MapPoint_t ordinary;
            ordinary.type = 0x2A;
            s.points = {ordinary};
            test::ExtendedFeature_t extended;
            extended.type = 0x115;
            // Placing the point at the centre of its half keeps it inside its own subdivision.
            extended.points = {s.centre};
            s.extendedPoints = {extended};
            model.subdivisions.push_back(s);
        }
        model.walkExtendedPoints = c.walkExtended;
        model.emptyPointList = c.emptyList;
        test::OpenedMap_t map(model, false);
        ASSERT_EQ(map.status, 0);
        std::vector<std::uint32_t> walked;
        MDB_upnt_type point;
        int status = MDB_get_1st_pnt(map.wa, &point);
        // The limit of 10 ends a walk that would never finish. The status is then still 0, and the
        // check for 3 below fails instead of the test hanging.
        for (; status == 0 && walked.size() < 10; status = MDB_get_nxt_pnt(map.wa, &point)) {
            walked.push_back(point.values.point_id);
        }
        EXPECT_EQ(status, 3);
        EXPECT_EQ(walked, c.references);
    }
}

TEST(ExitRoads, EntriesAndTheirExits) {
    MapModel_t model;
    model.levels = {{0, 24, false}};
    test::MapSubdivision_t s;
    s.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    model.subdivisions = {s};
    // The second value is a road's first exit. Its count reaches to the first exit of the next
    // road, 12 - 1 = 11 and 40 - 12 = 28, and for the last road to the end of the exits, 45 - 40 +
    // 1 = 6.
    model.exitRoads = {{"I-5", 1}, {"I-90", 12}, {"", 40}};
    model.exits = 45;
    test::OpenedMap_t map(model, false);
    ASSERT_EQ(map.status, 0);
    struct {
        std::uint32_t number;
        int status;
        std::uint32_t label;
        std::uint32_t first;
        std::uint16_t count;
    } const cases[] = {
        {1, 0, map.written.labels.at("I-5"), 1, 11},
        {2, 0, map.written.labels.at("I-90"), 12, 28},
        {3, 0, 0, 40, 6},
        {0, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0},
        {4, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0},
    };
    for (auto const& c : cases) {
        MDB_ex_rd_type road;
        road.number = c.number;
        EXPECT_EQ(MDB_get_road_exit_list(map.wa, &road), c.status) << c.number;
        // Compared for failing numbers too: after status 3 the label and first exit must read
        // 0xFFFFFFFF and the count 0. The third road succeeds with label 0 because its name is
        // empty.
        EXPECT_EQ(std::tie(road.label, road.first_exit, road.count), std::tie(c.label, c.first, c.count)) << c.number;
    }
}

}  // namespace
