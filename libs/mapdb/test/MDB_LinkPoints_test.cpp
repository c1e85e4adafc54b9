/*
 * Checks the point, distance and sublink queries on road links against answers worked out
 * separately. One test projects seeded random positions onto a model's polylines with its own
 * plain geometry and compares the answers within small tolerances. The others use a fixture of one
 * small map with three links, where expected line and point numbers can be worked out by hand, to
 * check the line cache, ties, flags and error results. A sublink's ends and length are compared
 * with what the point query gives for the same positions. The last test repeats the calls over
 * damaged files, where finishing the reads matters and not the values.
 */
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapFiles.h"
#include "Test_NetWriter.h"
#include "roads/MDB_LinkPoints.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::NetworkModel_t;
using test::Point_t;
using test::operator+;

// Serves twice: as a link id that names no link, and as the length mark expected when a sublink
// query fails.
constexpr std::uint32_t cNone = 0xFFFFFFFF;

// The flat plane of a polyline: longitudes scaled by the cosine of the mean of its first and last latitudes.
struct Plane_t {
    // Positions count 2^31 units to half a turn, so the factor pi / 2^31 gives radians. The mean
    // is the first latitude plus half the difference, taken in double because a difference of two
    // 32-bit values can overflow. The list must not be empty, and points between the ends don't
    // affect the scale.
    explicit Plane_t(std::vector<Point_t> const& points)
        : cosine(std::cos((points.front().lat + (static_cast<double>(points.back().lat) - points.front().lat) / 2) *
                          std::numbers::pi / 2147483648.0)) {}
    // Scaling by the cosine puts east-west distances in the same unit as latitudes, so hypot may
    // mix the two. The difference isn't wrapped, so both points must lie on the same side of the
    // longitude wrap.
    double X(Point_t const& p, Point_t const& origin) const {
        return (static_cast<double>(p.lon) - origin.lon) * cosine;
    }
    double Y(Point_t const& p, Point_t const& origin) const { return static_cast<double>(p.lat) - origin.lat; }
    double cosine;
};

// The huge starting offset makes the first segment win its comparison, and it leaves a margin near
// 1e300 on a line of one segment, which therefore never counts as a tie.
struct Nearest_t {
    double offset = 1e300, along = 0;
    std::size_t segment = 0;
    double margin = 1e300;  // To the next best segment.
};

// The nearest point of the polyline to `q`, by projection in its flat plane.
Nearest_t NearestOn(std::vector<Point_t> const& points, Point_t const& q) {
    // One plane serves the whole polyline, so the segment lengths summed here agree with LengthOf
    // and distances along can be compared with it.
    Plane_t const plane(points);
    Nearest_t best;
    double before = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        double const dx = plane.X(points[i + 1], points[i]), dy = plane.Y(points[i + 1], points[i]);
        double const qx = plane.X(q, points[i]), qy = plane.Y(q, points[i]);
        double const length = std::hypot(dx, dy);
        // Two equal neighbouring points make a segment of length zero; t = 0 then measures to that
        // point instead of dividing zero by zero.
        double t = length == 0 ? 0 : (qx * dx + qy * dy) / (length * length);
        // Without the clamp the foot could lie on the segment's extension, and a far segment that
        // merely points towards q would win.
        t = std::clamp(t, 0.0, 1.0);
        double const offset = std::hypot(qx - t * dx, qy - t * dy);
        // Strictly less: on an exact tie the earlier segment stays and the margin drops to 0.
        if (offset < best.offset) {
            // The old best was the smallest so far, so it is now the runner-up. Offsets 9, 4, 6
            // give a margin of 5 at the second segment, which the third narrows to min(5, 6 - 4) =
            // 2.
            best.margin = best.offset - offset;
            best.offset = offset;
            best.along = before + t * length;
            best.segment = i;
        } else {
            best.margin = std::min(best.margin, offset - best.offset);
        }
        before += length;
    }
    return best;
}

// The length is in latitude units in the polyline's own plane, the same measure as Nearest_t's
// distance along.
double LengthOf(std::vector<Point_t> const& points) {
    Plane_t const plane(points);
    double length = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        length += std::hypot(plane.X(points[i + 1], points[i]), plane.Y(points[i + 1], points[i]));
    }
    return length;
}

// Seeded positions near each link and distances along it, against the model's polylines, in both formats.
TEST(LinkPoints, NearestPointsAndDistancesFollowTheModel) {
    NetworkModel_t const model = test::SmallNetwork();
    // A fixed seed, with plain remainders instead of library distributions, gives the same
    // positions on each run, so a failure can be repeated.
    std::mt19937 random(23);
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::RoutedNetwork_t map(model, format);
        ASSERT_EQ(map.status, 0);
        int checked = 0;
        for (std::uint32_t l = 0; l < model.links.size(); ++l) {
            test::NetLink_t const& link = model.links[l];
            if (test::ReachesForeign(model, link)) continue;
            SCOPED_TRACE(testing::Message() << "link " << l);
            std::vector<Point_t> const points = link.Points(model.nodes);
            double const length = LengthOf(points);
            for (int round = 0; round < 20; ++round) {
                Point_t const& near = points[random() % points.size()];
                // The offsets run from -0x3000 to 0x2FFF. The cast to a signed type comes before
                // the subtraction; in unsigned arithmetic a small remainder less 0x3000 would wrap
                // to a huge value.
                Point_t const q{near.lat + static_cast<std::int32_t>(random() % 0x6000) - 0x3000,
                                near.lon + static_cast<std::int32_t>(random() % 0x6000) - 0x3000};
                Nearest_t const expected = NearestOn(points, q);
                scposn_type const at{q.lat, q.lon};
                mdb_link_pnt_info_type answer;
                MDB_uline_type line;
                // Of the two query pointers the distances are null and the position is given,
                // which asks for the nearest point. The loop over shares below swaps them to ask
                // for the point at a distance.
                ASSERT_EQ(mdb_get_link_points(&map.wa, &line, 100, map.net.linkIds[l], 1, nullptr, &at, nullptr,
                                              &answer, nullptr, 0),
                          0);
                EXPECT_NEAR(answer.offset, expected.offset, 3);
                EXPECT_EQ(answer.line_ndx, 0);
                // If the nearest point is a vertex shared by two segments, both have the same
                // offset and the margin is 0. Either segment is then a fair answer, so only the
                // offset, which hardly changes, is checked in such cases.
                if (expected.margin > 8) {  // Not a near tie between two segments.
                    // The allowed error grows with the distance: at 0x10000 units it is 3 + 6.6,
                    // or about 9.6.
                    EXPECT_NEAR(answer.along, expected.along, 3 + expected.along * 1e-4);
                    EXPECT_EQ(answer.pnt_ndx, expected.segment);
                }
                // A two-way link must answer 10; a one-way link is not held to a value here.
                EXPECT_EQ(answer.oneway_dir, link.oneWay ? answer.oneway_dir : 10);
            }
            for (double share : {0.0, 0.3, 0.77, 1.0, 1.5}) {
                // The cast cuts the fraction off, so at share 1.0 a length of 5000.6 asks for
                // 5000, which is still on the line. Only 1.5 goes past the end.
                auto const target = static_cast<std::uint32_t>(length * share);
                mdb_link_pnt_info_type answer;
                MDB_uline_type line;
                ASSERT_EQ(mdb_get_link_points(&map.wa, &line, 100, map.net.linkIds[l], 1, &target, nullptr, nullptr,
                                              &answer, nullptr, 0),
                          0);
                EXPECT_EQ(answer.offset, 0);
                if (share > 1) {
                    // Beyond the end: the last point, at the link's length.
                    EXPECT_EQ((Point_t{answer.pos.lat, answer.pos.lon}), points.back());
                    EXPECT_NEAR(answer.along, length, 3 + length * 1e-4);
                    EXPECT_EQ(answer.interior, 0);
                    continue;
                }
                EXPECT_EQ(answer.along, target);
                // Projecting the answered position back tests it separately from the distance the
                // query reports: a point may lie on the line at the wrong place, or at the right
                // distance but beside the line.
                Nearest_t const back = NearestOn(points, {answer.pos.lat, answer.pos.lon});
                EXPECT_LT(back.offset, 3) << share;                           // On the line,
                EXPECT_NEAR(back.along, target, 4 + target * 1e-4) << share;  // at that distance.
            }
            // The whole link between its ends: from inside its first segment (the start vertex lies on the following
            // segment) to the start of its last one; a link of one segment is drawn straight.
            scposn_type const s{points.front().lat, points.front().lon}, e{points.back().lat, points.back().lon};
            MDB_sublink_type sublink;
            MDB_uline_type line;
            ASSERT_EQ(MDB_get_sublink(&map.wa, &line, 100, map.net.linkIds[l], &s, &e, nullptr, &sublink), 0);
            bool const straight = points.size() == 2;
            // With five points the ends lie in segments 0 and 3, so the vertices between them run
            // from 1 to 3. With two points there is no vertex between, 0xFFFF marks that, and size
            // - 2 gives 0.
            EXPECT_EQ(sublink.first_line, straight ? 0xFFFF : 0);
            EXPECT_EQ(sublink.first_pnt, straight ? 0 : 1);
            EXPECT_EQ(sublink.last_line, 0);
            EXPECT_EQ(sublink.last_pnt, points.size() - 2);
            // The low four bits of len_lvl hold a map level, so the length starts at bit 4.
            EXPECT_NEAR(sublink.len_lvl >> 4, length, 3 + length * 1e-4);
            ++checked;
        }
        // Skipped links don't count, so this fails if the filter above ever leaves too few links
        // to make the test worth anything.
        EXPECT_GT(checked, 8);
    }
}

// A classic link of three lines, each of two segments, whose routing record has no node list; and the same lines for a
// link with the third route flag.
struct ThreeLines_t {
    ThreeLines_t() : net(test::WriteNet(File())), map(Model(), false, {{".NET", net.bytes}, {".NOD", Nod()}}) {}
    static test::MapModel_t Model() {
        test::MapModel_t model = test::OneSubdivision();
        std::int32_t const lat = model.box.south + 0x10000, lon = model.box.west + 0x10000;
        for (int i = 0; i < 3; ++i) {
            test::MapShape_t shape;
            shape.type = 6;
            shape.points = {
                {lat + 0x4000 * i, lon}, {lat + 0x4000 * i + 0x1000, lon + 0x2000}, {lat + 0x4000 * (i + 1), lon}};
            model.subdivisions[0].lines.push_back(shape);
        }
        return model;
    }
    // The order fixes the ids the tests use: linkIds[0] is routed, linkIds[1] is the same with the
    // third route flag, and linkIds[2] has no routing reference.
    static test::NetFile_t File() {
        test::NetFile_t file;
        for (bool third : {false, true}) {
            test::ClassicLink_t link{.labels = {{.id = 1}}, .length = 9, .lines = {{0x101, 0x102, 0x103}}};
            link.thirdRoute = third;
            link.routing = test::RoutingRef_t{.widthCode = 1, .offset = 0};
            file.classic.push_back(link);
        }
        test::ClassicLink_t unrouted{.labels = {{.id = 1}}, .length = 9, .lines = {{0x101}}};
        file.classic.push_back(unrouted);
        return file;
    }
    static Bytes_t Nod() {
        // The header gives the link section's start, 127, and its size, 1. The single byte added
        // after the header is that section, so the size must change if bytes are added.
        test::SubfileHeader_t nod("NOD", 127);
        nod.Put(37, 127, 4).Put(41, 1, 4);
        return nod.Bytes() + Hex("00");
    }
    std::vector<Point_t> Points() const {
        std::vector<Point_t> all;
        test::MapModel_t const model = Model();
        for (auto const& line : model.subdivisions[0].lines)
            all.insert(all.end(), line.points.begin(), line.points.end());
        return all;
    }

    // Must stay declared before the map: members are built in this order, and the map is opened
    // from net.bytes.
    test::WrittenNet_t net;
    test::OpenedMap_t map;
};

TEST(LinkPoints, TheLineCacheGivesTheSameAnswers) {
    ThreeLines_t f;
    ASSERT_EQ(f.map.status, 0);
    std::vector<Point_t> const points = f.Points();
    std::mt19937 random(5);
    // One entry for each of the link's three lines. The first query fills them, and the rounds
    // below pass the same entries on without a reset, so an answer must not depend on the queries
    // before it.
    std::vector<mdb_line_cache_type> cache(3);
    MDB_uline_type line;
    mdb_link_pnt_info_type first;
    scposn_type const start{points[0].lat, points[0].lon};
    ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, f.net.linkIds[0], 1, nullptr, &start, nullptr, &first,
                                  cache.data(), 3),
              0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache[i].line_ndx, i);
    EXPECT_GT(cache[2].line_len, 0u);
    for (int round = 0; round < 30; ++round) {
        Point_t const& near = points[random() % points.size()];
        scposn_type const q{near.lat + static_cast<std::int32_t>(random() % 0x3000) - 0x1800,
                            near.lon + static_cast<std::int32_t>(random() % 0x3000) - 0x1800};
        mdb_link_pnt_info_type plain, cached;
        ASSERT_EQ(
            mdb_get_link_points(f.map.wa, &line, 100, f.net.linkIds[0], 1, nullptr, &q, nullptr, &plain, nullptr, 0),
            0);
        ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, f.net.linkIds[0], 1, nullptr, &q, nullptr, &cached,
                                      cache.data(), 3),
                  0);
        // Compared exactly and without a tolerance: the cache may save work but must not shift an
        // answer by even one unit.
        EXPECT_EQ(cached.offset, plain.offset);
        EXPECT_EQ(cached.along, plain.along);
        EXPECT_EQ(cached.line_ndx, plain.line_ndx);
        EXPECT_EQ(cached.pnt_ndx, plain.pnt_ndx);
        // Copied first, because the next call overwrites plain. Using an answered distance keeps
        // the target within the link.
        std::uint32_t const target = plain.along;
        ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, f.net.linkIds[0], 1, &target, nullptr, nullptr, &plain,
                                      nullptr, 0),
                  0);
        ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, f.net.linkIds[0], 1, &target, nullptr, nullptr, &cached,
                                      cache.data(), 3),
                  0);
        EXPECT_EQ(cached.line_ndx, plain.line_ndx);
        EXPECT_EQ(cached.pnt_ndx, plain.pnt_ndx);
        EXPECT_EQ(cached.pos, plain.pos);
    }
}

TEST(LinkPoints, EdgeCases) {
    ThreeLines_t f;
    ASSERT_EQ(f.map.status, 0);
    std::vector<Point_t> const points = f.Points();
    MDB_uline_type line;
    std::uint32_t const link = f.net.linkIds[0];
    // On the shared vertex of segments 0 and 1 of line 1: the later segment wins.
    scposn_type const vertex{points[4].lat, points[4].lon};
    mdb_link_pnt_info_type answer;
    ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, link, 1, nullptr, &vertex, nullptr, &answer, nullptr, 0), 0);
    EXPECT_EQ(answer.offset, 0);
    EXPECT_EQ(answer.line_ndx, 1);
    EXPECT_EQ(answer.pnt_ndx, 1);
    EXPECT_EQ(answer.interior, 1);
    EXPECT_EQ(answer.pos, vertex);
    // Restricted to line 0, the same position is answered there.
    std::uint32_t const only = 0x10001;
    ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, link, 1, nullptr, &vertex, &only, &answer, nullptr, 0), 0);
    EXPECT_EQ(answer.line_ndx, 0);
    EXPECT_GT(answer.offset, 0);
    // The link's first point is answered on its first segment, whose heading is that of (-east, north) less a quarter
    // turn, 2^31 to half a turn.
    scposn_type const south{points[0].lat, points[0].lon};
    ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100, link, 1, nullptr, &south, nullptr, &answer, nullptr, 0), 0);
    EXPECT_EQ(answer.line_ndx, 0);
    EXPECT_EQ(answer.pnt_ndx, 0);
    EXPECT_EQ(answer.interior, 1);
    double const east = Plane_t(std::vector<Point_t>(points.begin(), points.begin() + 3)).X(points[1], points[0]);
    // The result is the bearing clockwise from north. If the cosine were 1, 0x2000 east and 0x1000
    // north would give atan2(4096, -8192) = 153.4 degrees, less 90 = 63.4 degrees. The tolerance
    // of 2^16 is about 0.0055 degrees.
    double const heading =
        std::atan2(points[1].lat - points[0].lat, -east) / std::numbers::pi * 2147483648.0 - 1073741824.0;
    EXPECT_NEAR(answer.heading, heading, 1 << 16);
    // Exact matches found in the wrong order: with bit 15 and the third route flag, both offsets become 2.
    scposn_type const ends[2] = {{points[7].lat, points[7].lon}, {points[1].lat, points[1].lon}};
    mdb_link_pnt_info_type two[2];
    // Runs the four combinations of link and bit 15, to show that neither the third route flag nor
    // the bit changes an offset by itself.
    for (std::uint32_t record : {0u, 1u}) {
        for (std::uint16_t flag : {std::uint16_t{0}, std::uint16_t{0x8000}}) {
            ASSERT_EQ(mdb_get_link_points(f.map.wa, &line, 100 | flag, f.net.linkIds[record], 2, nullptr, ends, nullptr,
                                          two, nullptr, 0),
                      0);
            // The start's later exact match on its next segment replaces its 2; the end keeps its 2.
            EXPECT_EQ(two[0].offset, 0) << record << flag;
            EXPECT_EQ(two[1].offset, record == 1 && flag ? 2 : 0) << record << flag;
        }
    }
    // No link, a link without routing data, no query.
    EXPECT_EQ(mdb_get_link_points(f.map.wa, &line, 100, cNone, 1, nullptr, &vertex, nullptr, &answer, nullptr, 0), 3);
    EXPECT_EQ(
        mdb_get_link_points(f.map.wa, &line, 100, f.net.linkIds[2], 1, nullptr, &vertex, nullptr, &answer, nullptr, 0),
        3);
    // With neither a distance nor a position the result is 1, unlike the 3 for a link that can't
    // be used.
    EXPECT_EQ(mdb_get_link_points(f.map.wa, &line, 100, link, 1, nullptr, nullptr, nullptr, &answer, nullptr, 0), 1);
}

TEST(Sublinks, BetweenTwoPositionsAndWhole) {
    ThreeLines_t f;
    ASSERT_EQ(f.map.status, 0);
    std::vector<Point_t> const points = f.Points();
    MDB_uline_type line;
    std::uint32_t const link = f.net.linkIds[0];
    // Dividing before multiplying loses nothing here, since the fixture's steps of 0x1000, 0x2000
    // and 0x3000 are multiples of 4. Share 3 of 0x1000 is 0xC00.
    auto const mid = [&](std::size_t a, std::size_t b, int share) {  // share of 4 along segment a, b
        return scposn_type{points[a].lat + (points[b].lat - points[a].lat) / 4 * share,
                           points[a].lon + (points[b].lon - points[a].lon) / 4 * share};
    };
    auto const along = [&](scposn_type const& p) {
        mdb_link_pnt_info_type answer;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
        // return one.
        EXPECT_EQ(mdb_get_link_points(f.map.wa, &line, 100, link, 1, nullptr, &p, nullptr, &answer, nullptr, 0), 0);
        return answer.along;
    };
    struct {
        scposn_type start, end;
        std::uint32_t const* flags;
        std::uint16_t firstLine, firstPoint, lastLine, lastPoint;
    } const cases[] = {
        {mid(0, 1, 1), mid(0, 1, 3), nullptr, 0xFFFF, 0, 0, 0},  // One segment: drawn straight.
        {mid(0, 1, 1), mid(7, 8, 2), nullptr, 0, 1, 2, 1},       // Forwards: the start's segment's end comes first.
        {mid(7, 8, 2), mid(0, 1, 1), nullptr, 2, 1, 0, 1},       // Backwards: the end's.
        {{points[1].lat, points[1].lon}, mid(4, 5, 2), nullptr, 0, 2, 1, 1},  // A vertex: inside the next segment.
    };
    for (auto const& c : cases) {
        MDB_sublink_type sublink;
        ASSERT_EQ(MDB_get_sublink(f.map.wa, &line, 100, link, &c.start, &c.end, c.flags, &sublink), 0);
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(sublink.first_line, c.firstLine);
        EXPECT_EQ(sublink.first_pnt, c.firstPoint);
        EXPECT_EQ(sublink.last_line, c.lastLine);
        EXPECT_EQ(sublink.last_pnt, c.lastPoint);
        std::uint32_t const a = along(c.start), b = along(c.end);
        // The larger distance comes first because these are unsigned, and a backwards sublink
        // would otherwise wrap.
        EXPECT_EQ(sublink.len_lvl, (a > b ? a - b : b - a) << 4 | f.map.wa->tre.values.lowest_level);
    }
    // The whole link, both ways.
    std::uint32_t const forwards = 0xC0, backwards = 0x80;
    scposn_type const s{points[0].lat, points[0].lon}, e{points.back().lat, points.back().lon};
    MDB_sublink_type whole;
    // Both whole-link calls pass the same s and e, so the reversed order in the second comes from
    // the other arguments and not from the positions. Here the outermost points 0 and 2 are
    // included, unlike in the cases above.
    ASSERT_EQ(MDB_get_sublink(f.map.wa, &line, 100 | 0x8000, link, &s, &e, &forwards, &whole), 0);
    EXPECT_EQ(whole.first_line, 0);
    EXPECT_EQ(whole.first_pnt, 0);
    EXPECT_EQ(whole.last_line, 2);
    EXPECT_EQ(whole.last_pnt, 2);
    // Shifted down by 4 this is 9 * 256 = 2304, which follows from the 9 stored in the link. The
    // drawn lines are far longer, at least 0xC000 units, so the length is not measured from them.
    EXPECT_EQ(whole.len_lvl, 9u << 12 | f.map.wa->tre.values.lowest_level);
    ASSERT_EQ(MDB_get_sublink(f.map.wa, &line, 100, link, &s, &e, &backwards, &whole), 0);
    EXPECT_EQ(whole.first_line, 2);
    EXPECT_EQ(whole.first_pnt, 2);
    EXPECT_EQ(whole.last_line, 0);
    EXPECT_EQ(whole.last_pnt, 0);
    // No link and no routing data keep the marks.
    for (std::uint32_t id : {cNone, f.net.linkIds[2]}) {
        MDB_sublink_type none;
        EXPECT_EQ(MDB_get_sublink(f.map.wa, &line, 100, id, &s, &e, nullptr, &none), 3);
        EXPECT_EQ(none.first_line, 0xFFFF);
        EXPECT_EQ(none.last_pnt, 0xFFFF);
        EXPECT_EQ(none.len_lvl, cNone);
    }
}

}  // namespace

namespace {

// Link points and sublinks of every link over damaged NET and NOD files.
TEST(LinkPoints, DamagedFilesAreReadSafely) {
    NetworkModel_t const model = test::SmallNetwork();
    for (int format : {1, 2}) {
        test::RoutedNetworkFiles_t const files(model, format);
        int read = 0;
        // Replaces one subfile with the damaged bytes and leaves the others intact. A map that
        // refuses to open is an acceptable outcome and ends the run.
        auto const run = [&](std::string const& extension, Bytes_t const& bytes) {
            test::OpenedFiles_t map(files.subfiles, {{extension, bytes}});
            if (map.status != 0) return;
            for (std::uint32_t l = 0; l < model.links.size(); ++l) {
                Point_t const a = model.nodes[model.links[l].nodes.front()].at;
                Point_t const b = model.nodes[model.links[l].nodes.back()].at;
                // Shifted by 0x300 from the link's end nodes, so that the queries start near the
                // link but not exactly on its end points.
                scposn_type const ends[2] = {{a.lat + 0x300, a.lon}, {b.lat, b.lon - 0x300}};
                std::uint32_t const targets[2] = {100, 0x4000};
                mdb_link_pnt_info_type answers[2];
                mdb_line_cache_type cache[4];
                MDB_uline_type line;
                std::uint32_t const id = files.net.linkIds[l];
                // Only this call's success is counted. The other results are ignored, since
                // damaged data may rightly give either an answer or an error.
                read += mdb_get_link_points(&map.wa, &line, 100, id, 1, nullptr, ends, nullptr, answers, cache, 4) == 0;
                mdb_get_link_points(&map.wa, &line, 100, id, 2, targets, nullptr, nullptr, answers, nullptr, 0);
                MDB_sublink_type sublink;
                MDB_get_sublink(&map.wa, &line, 100, id, &ends[0], &ends[1], nullptr, &sublink);
                std::uint32_t const whole = 0x80;
                MDB_get_sublink(&map.wa, &line, 100, id, &ends[0], &ends[1], &whole, &sublink);
            }
        };
        test::ForEachDamagedWithin(files.subfiles.at(".NET"), 60, test::cReaderBuffers,
                                   [&](Bytes_t const& bytes) { run(".NET", bytes); });
        test::ForEachDamagedWithin(files.subfiles.at(".NOD"), 60, test::cReaderBuffers,
                                   [&](Bytes_t const& bytes) { run(".NOD", bytes); });
        // Makes sure that enough damaged files still open and answer for the reading code to be
        // exercised, instead of being turned away at the start.
        EXPECT_GT(read, 100) << format;
    }
}

}  // namespace
