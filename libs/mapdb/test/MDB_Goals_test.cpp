/*
 * Checks how a position is snapped onto a road link and turned into a routing goal, by working out
 * the same goal from the network model that the map was written from. Project finds the nearest
 * point on a model link, Expected derives nodes, distances, flags and bearings from it, and
 * ExpectGoal compares the two goals. A map has to open with status 0 before it is searched, and
 * the searches of a test share its work area, whose box or line type filter some tests require to
 * be left as it was.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_NodWriter.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "roads/MDB_RouteConfig.h"
#include "route/MDB_Goals.h"

namespace {

using test::NetworkModel_t;
using test::Point_t;

// Stands both for a goal without a node and for a distance not yet measured; as the largest 32-bit
// value it loses to any real distance in Project.
constexpr std::uint32_t cNone = 0xFFFFFFFF;
constexpr std::uint16_t cCapacity = 257;

scposn_type Posn(Point_t const& p) {
    return {p.lat, p.lon};
}

// The longitude difference goes first and the latitude difference second, and the cosine has to
// belong to the latitude at which the length is measured.
std::uint32_t Seglen(scposn_type const& a, scposn_type const& b, std::int32_t cosine) {
    return mdb_seglen(b.lon - a.lon, b.lat - a.lat, cosine);
}

// Where a position lies on a model link: its segment, the nearest point, and the distance.
struct OnLink_t {
    std::size_t segment = 0;
    scposn_type point;
    std::uint32_t distance = cNone;
};

// Tries the segments in order and keeps the first of equally near ones, because only a strictly
// smaller distance replaces the best. Fewer than two points leave the distance at cNone.
OnLink_t Project(std::vector<Point_t> const& points, scposn_type const& position) {
    std::int32_t const cosine = mdb_fxd_cos_s32(position.lat);
    OnLink_t best;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        scposn_type const a = Posn(points[i]), b = Posn(points[i + 1]);
        scposn_type nearest;
        std::uint32_t const d = mdb_nearest_segpnt(&a, &b, &position, &nearest, cosine);
        if (d < best.distance) best = {i, nearest, d};
    }
    return best;
}

// The goal a position on model link `l` must give: the link's routing nodes around the point, with distances along
// the link from them, and the flags the link's attributes make.
MDB_rte_goal_type Expected(NetworkModel_t const& model, test::RoutedNetwork_t const& m, int format, std::size_t l,
                           OnLink_t const& on, MDB_rte_start_info_type const& start) {
    test::NetLink_t const& link = model.links[l];
    std::vector<Point_t> const points = link.Points(model.nodes);
    // The index among the points of each node of the link.
    std::vector<std::size_t> at;
    // The search for a node's point resumes at the index of the node before it. On a link that
    // visits nodes 0, 1 and 0 again, the last one is therefore found at the end of the link and
    // not at index 0.
    for (std::uint32_t n : link.nodes) {
        std::size_t const from = at.empty() ? 0 : at.back();
        at.push_back(static_cast<std::size_t>(
            std::find(points.begin() + static_cast<std::ptrdiff_t>(from), points.end(), model.nodes[n].at) -
            points.begin()));
    }
    // Picks the last node at or before the segment. With nodes at points 0, 2 and 5, segment 1
    // gives k = 0 and segment 2 gives k = 1, so a segment that starts at a node belongs to the
    // stretch after it.
    std::size_t k = 0;
    while (k + 1 < at.size() && at[k + 1] <= on.segment) ++k;
    // Distances are measured with the cosine at the snapped point, whereas Project uses the one at
    // the position asked for.
    std::int32_t const cosine = mdb_fxd_cos_s32(on.point.lat);
    MDB_rte_goal_type goal;
    goal.posn = on.point;
    goal.node_a = m.nod.layout.nodeIds[link.nodes[k]];
    goal.node_b = m.nod.layout.nodeIds[link.nodes[k + 1]];
    goal.prev_ord = static_cast<std::uint16_t>(k);
    goal.next_ord = static_cast<std::uint16_t>(k + 1);
    // The partial segment counts first, then the whole segments back to node A. With nodes at
    // points 2 and 5 and the position on segment 3, dist_a is point 3 to the position plus segment
    // 2, and dist_b is the position to point 4 plus segment 4.
    goal.dist_a = Seglen(Posn(points[on.segment]), on.point, cosine);
    for (std::size_t i = at[k]; i < on.segment; ++i)
        goal.dist_a += Seglen(Posn(points[i]), Posn(points[i + 1]), cosine);
    goal.dist_b = Seglen(on.point, Posn(points[on.segment + 1]), cosine);
    for (std::size_t i = on.segment + 1; i < at[k + 1]; ++i)
        goal.dist_b += Seglen(Posn(points[i]), Posn(points[i + 1]), cosine);
    goal.flags = MDB_GOAL_A_USABLE | MDB_GOAL_B_USABLE;
    if (link.oneWay) goal.flags |= MDB_GOAL_ONEWAY;
    if (start.bearing_known) goal.flags |= MDB_GOAL_HEADING;
    // A position that falls exactly on one of the two nodes has a zero distance and does not get
    // this flag.
    if (goal.dist_a != 0 && goal.dist_b != 0) goal.flags |= MDB_GOAL_OFF_NODES;
    // Speed class, then bonus steps and the mph bit from the adjacency's class bits: the link's class code on
    // format-2 maps, 7 on classic ones.
    std::uint32_t const code = format == 2 ? link.classCode & 15u : 7u;
    // The speed class takes the low three bits and the class code the bits above. Speed class 3 on
    // a classic map gives 3 | 7 << 3 = 59, and both nodes get the same value.
    std::uint32_t const speed = link.speedClass | code << 3;
    goal.flags |= speed << MDB_GOAL_CLASS_A_SHIFT | speed << MDB_GOAL_CLASS_B_SHIFT;
    if (format == 2 && (link.optional & 2)) goal.flags |= MDB_GOAL_CATEGORY_2;  // Its second optional bit.
    // A one-way link runs from A to B, so a trip that starts on it cannot leave through A and one
    // that ends on it cannot arrive through B. Without adjust both nodes stay usable.
    if (link.oneWay && start.adjust) goal.flags &= start.origin ? ~MDB_GOAL_A_USABLE : ~MDB_GOAL_B_USABLE;
    goal.lnk_ofs = m.net.linkIds[l];
    // The road leaving each node towards the other, and the level of A's record: the link's towards its last node,
    // else no more than B's class.
    goal.brg_a = test::BearingOf(points[at[k]], points[at[k] + 1]);
    // The bearing at B is taken towards the point just before it, not towards node A, so bends
    // between the nodes do not change it.
    goal.brg_b = test::BearingOf(points[at[k + 1]], points[at[k + 1] - 1]);
    bool const toEnd = k + 2 == link.nodes.size();
    // For a link of level 3 whose next node has class 1 in its low three bits, the level is 1,
    // unless that node is the link's last, when it stays 3.
    std::uint32_t const level =
        toEnd ? link.level : std::min<std::uint32_t>(link.level, model.nodes[link.nodes[k + 1]].classBits & 7u);
    goal.flags |= level << MDB_GOAL_LEVEL_SHIFT;
    return goal;
}

// The map id comes in separately because Expected does not fill it. The line reference is not
// compared here; the caller checks it against the nearest line found.
void ExpectGoal(MDB_rte_goal_type const& got, MDB_rte_goal_type const& expected, std::uint32_t mapId) {
    EXPECT_EQ(got.posn, expected.posn);
    EXPECT_EQ(got.node_a, expected.node_a);
    EXPECT_EQ(got.node_b, expected.node_b);
    EXPECT_EQ(got.prev_ord, expected.prev_ord);
    EXPECT_EQ(got.next_ord, expected.next_ord);
    EXPECT_EQ(got.dist_a, expected.dist_a);
    EXPECT_EQ(got.dist_b, expected.dist_b);
    EXPECT_EQ(got.flags, expected.flags) << std::hex << got.flags;
    EXPECT_EQ(got.brg_a, expected.brg_a);
    EXPECT_EQ(got.brg_b, expected.brg_b);
    EXPECT_EQ(got.acc_a, 0);
    EXPECT_EQ(got.acc_b, 0);
    EXPECT_EQ(got.lnk_ofs, expected.lnk_ofs);
    EXPECT_EQ(got.map_id, mapId);
}

// The list of road types ends with a zero, so type 0 is never a road.
bool IsRoad(std::uint16_t type) {
    for (std::uint16_t const* t = MDB_get_rd_line_typs(); *t != 0; ++t) {
        if (*t == type) return true;
    }
    return false;
}

// Snaps up to six positions on each usable link and compares the goal with the model's, first by
// searching and then with the link given.
TEST(Goals, AgainstTheModelInBothFormats) {
    NetworkModel_t const model = test::SmallNetwork();
    for (int format : {1, 2}) {
        test::RoutedNetwork_t m(model, format);
        ASSERT_EQ(m.status, 0);
        // A fixed seed per format makes a failing link and round come up again on the next run.
        std::mt19937 random(static_cast<std::uint32_t>(format));
        int checked = 0, oneWay = 0;
        for (std::size_t l = 0; l < model.links.size(); ++l) {
            test::NetLink_t const& link = model.links[l];
            if (test::ReachesForeign(model, link) || !IsRoad(link.LineType())) continue;
            std::vector<Point_t> const points = link.Points(model.nodes);
            for (int round = 0; round < 6; ++round) {
                std::size_t const s = random() % (points.size() - 1);
                // Runs from 0.25 to 0.745, which keeps the position away from the ends of the
                // segment, where a neighbouring link could be as near.
                double const t = 0.25 + 0.5 * static_cast<double>(random() % 100) / 100.0;
                // The added 300 and -200 units move the position off the line, so the search has
                // to bring it back onto the road.
                scposn_type const position{
                    static_cast<std::int32_t>(points[s].lat + t * (points[s + 1].lat - points[s].lat)) + 300,
                    static_cast<std::int32_t>(points[s].lon + t * (points[s + 1].lon - points[s].lon)) - 200};
                OnLink_t const on = Project(points, position);
                // Only where the link is the nearest by far.
                bool clear = true;
                // Another link less than 512 units farther away than this one drops the round,
                // since the search might rightly prefer it or the expected goal would hang on
                // rounding.
                for (std::size_t o = 0; o < model.links.size(); ++o) {
                    if (o != l && Project(model.links[o].Points(model.nodes), position).distance < on.distance + 512)
                        clear = false;
                }
                if (!clear) continue;
                MDB_rte_start_info_type start;
                start.posn = position;
                start.radius = 200;
                // Over the six rounds origin and adjust take all four combinations: rounds 0 and 3
                // leave adjust off, and odd rounds are origins. The heading is known in the odd
                // rounds only.
                start.origin = static_cast<std::uint8_t>(round % 2);
                start.adjust = static_cast<std::uint8_t>(round % 3 != 0);
                start.bearing_known = static_cast<std::uint8_t>(round % 2);
                // The bearing follows the order of the link's points, so on a one-way link it
                // agrees with the permitted direction.
                scposn_type const from = Posn(points[on.segment]), to = Posn(points[on.segment + 1]);
                start.bearing = mdb_rte_calc_seg_angle(&from, &to);
                MDB_uline_type line;
                MDB_nrst_linfo_type nearest;
                MDB_rte_goal_type goal;
                m.wa.srch.line_types = mpl::Filter_t{};
                ASSERT_EQ(MDB_get_nrst_nodes(&m.wa, &start, &line, cCapacity, &nearest, &goal), 0) << l;
                SCOPED_TRACE(std::to_string(format) + " link " + std::to_string(l) + " round " + std::to_string(round));
                MDB_rte_goal_type const expected = Expected(model, m, format, l, on, start);
                ExpectGoal(goal, expected, m.wa.values.map_id);
                EXPECT_EQ(nearest.link, m.net.linkIds[l]);
                EXPECT_EQ(goal.line_ref, nearest.line);
                // Snapping onto the link of a given result gives the same goal.
                MDB_nrst_linfo_type given;
                given.link = m.net.linkIds[l];
                start.nrst_line = &given;
                // The radius falls from 200 to 1 and the goal must still be the same as the one
                // from the search.
                start.radius = 1;
                MDB_rte_goal_type again;
                ASSERT_EQ(MDB_get_nrst_nodes(&m.wa, &start, &line, cCapacity, &nearest, &again), 0);
                ExpectGoal(again, expected, m.wa.values.map_id);
                ++checked;
                oneWay += link.oneWay && start.adjust;
            }
        }
        // Rounds can be skipped, so these counts keep the test from passing with too few
        // comparisons, or with none on a one-way link whose nodes are adjusted.
        EXPECT_GT(checked, 20);
        EXPECT_GT(oneWay, 0);
    }
}

// A damaged NOD of the small network in format 2 whose node positions lie far apart across the wrap of 32 bits: the
// distances of a goal to its nodes wrap as longitudes do, whatever the status.
TEST(Goals, DamagedNodePositionsAreMeasuredWithoutOverflow) {
    NetworkModel_t const model = test::SmallNetwork();
    test::RoutedNetworkFiles_t const files(model, 2);
    test::Bytes_t const nod = test::Hex(
        "7f 00 54 41 4c 44 45 58 20 4e 4f 44 01 00 00 00 ff ff 52 30 00 41 10 9b 00 00 00 00 00 00 00 00 00"
        " 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 d9 01 00 00 0a 00 00 00 0a 00 02 00 00 00 e3 01 00"
        " 00 0a 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 00 00 00 00 7f 00 00 00 51 01 00 00 02 00 d0 01 00 00 09 00 00 00 03 00 02 00 00 00 00 40 00 00 42"
        " 00 40 01 13 80 12 dc 40 a6 5f 00 40 60 80 01 40 a0 00 00 42 01 03 c2 08 0a 37 d9 1e 10 00 00 40 04"
        " 0a 36 06 00 80 b0 05 04 2a 00 40 60 0f 00 40 05 09 c0 0d 00 0a 0c 6b 00 00 00 80 80 00 07 0f 00 00"
        " 00 00 1c 00 08 05 03 01 45 03 f6 57 3c e4 74 2b 83 76 27 72 74 77 23 83 4f 39 32 7c 71 23 c3 16 b7"
        " 54 41 4c 44 45 58 20 4e 45 54 00 00 a6 00 00 10 2d 00 06 00 0a 06 0c 07 55 01 40 00 00 00 00 17 01"
        " 00 81 07 00 40 40 01 0a 42 06 05 a0 00 14 41 02 e0 00 2b 48 10 08 78 00 40 40 01 14 40 03 0b 02 80"
        " 41 1e 7a 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 7f 00 00 00 51 01 00 00 02 00 d0 01 00"
        " 00 09 00 00 00 03 00 02 00 00 00 40 00 00 00 42 00 40 01 13 80 12 dc 40 a6 5f 00 40 60 80 01 40 a0"
        " 00 00 42 01 03 c2 08 0a 37 d9 1e 10 00 00 e0 81 07 00 00 80 0f 2c 00 00 00 17 00 05 85 02 43 83 91"
        " 11 41 f1 88 91 11 41 f1 88 70 80 64 b8 10 22 24 00 4d 00 00 8d 00 00 a6 00 00 82 00 00 30 00 00 06"
        " 00 1a 04 03 3b 00 00 b3 00 00 b8 10 22 24 00 4d 00 00 8d 00 00 a6 00 00 82 00 00 30 00 00 06 00 1a"
        " 04 03 3b 00 00");
    // Only the NOD is replaced; the other subfiles are those of the intact network, so the links
    // are still found and their nodes are then read from the damaged data.
    test::OpenedFiles_t opened(files.subfiles, {{".NOD", nod}});
    // The damage must not stop the map from opening, or the searches below would never reach the
    // node positions.
    ASSERT_EQ(opened.status, 0);
    for (std::size_t l = 0; l < model.links.size(); l += 3) {
        std::vector<Point_t> const points = model.links[l].Points(model.nodes);
        MDB_rte_start_info_type start;
        start.posn = {(points[0].lat + points[1].lat) / 2, (points[0].lon + points[1].lon) / 2};
        start.radius = 50;
        MDB_uline_type line;
        MDB_nrst_linfo_type nearest;
        MDB_rte_goal_type goal;
        // Statuses 0 to 3 are all accepted, because what matters is that measuring the distances
        // completes.
        EXPECT_LE(MDB_get_nrst_nodes(&opened.wa, &start, &line, cCapacity, &nearest, &goal), 3);
    }
}

TEST(Goals, NothingInReachAndConfigurations) {
    NetworkModel_t const model = test::SmallNetwork();
    test::RoutedNetwork_t m(model, 1);
    ASSERT_EQ(m.status, 0);
    std::vector<Point_t> const points = model.links[0].Points(model.nodes);
    MDB_rte_start_info_type start;
    // Halving before adding keeps the sum within 32 bits, at the cost of at most one unit: 3 and 5
    // give 1 + 2 = 3.
    start.posn = {points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
    start.radius = 0;
    // Saved so that the check after the failed search can show that the work area's box was put
    // back.
    MDB_bbox_type_tag const box = m.wa.srch.values.box;
    MDB_uline_type line;
    MDB_nrst_linfo_type nearest;
    MDB_rte_goal_type goal;
    // With a pole at 1 << 30, 0x40000 units are about 0.022 degrees, some 2.4 km south of the road
    // and far outside a radius of 5.
    scposn_type const far{start.posn.lat - 0x40000, start.posn.lon};
    MDB_rte_start_info_type away = start;
    away.posn = far;
    away.radius = 5;
    // Finding nothing is reported as status 3, and both nodes then hold cNone.
    EXPECT_EQ(MDB_get_nrst_nodes(&m.wa, &away, &line, cCapacity, &nearest, &goal), 3);
    EXPECT_EQ(goal.node_a, cNone);
    EXPECT_EQ(goal.node_b, cNone);
    EXPECT_EQ(m.wa.srch.values.box, box);
    // A configuration reads the link's restrictions; this one has none, so the goal is the same as without.
    start.radius = 100;
    EXPECT_EQ(MDB_get_nrst_nodes(&m.wa, &start, &line, cCapacity, &nearest, &goal), 0);
    MDB_rte_goal_type const plain = goal;
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    start.cfg = &cfg;
    // Same position and radius as the call before, so a difference in flags or in the first node
    // could only come from the configuration.
    EXPECT_EQ(MDB_get_nrst_nodes(&m.wa, &start, &line, cCapacity, &nearest, &goal), 0);
    EXPECT_EQ(goal.flags, plain.flags);
    EXPECT_EQ(goal.node_a, plain.node_a);
}

}  // namespace

namespace {

// The transition search snaps onto the roads of the line types it is given, and leaves the work area's filter as it
// found it.
TEST(Goals, TransitionSnapsOntoTheGivenRoadTypes) {
    NetworkModel_t const model = test::SmallNetwork();
    test::RoutedNetwork_t m(model, 2);
    ASSERT_EQ(m.status, 0);
    std::vector<Point_t> const points = model.links[0].Points(model.nodes);  // Main St, line type 6.
    scposn_type const middle{points[0].lat / 2 + points[1].lat / 2, points[0].lon / 2 + points[1].lon / 2};
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    RTE_wa_type route;
    route.cfg = &cfg;
    MDB_uline_type line;
    route.uline = &line;
    mpl::Filter_t const filter(mpl::Filter_t::Exclusive);
    // The filter is made exclusive and given one entry, so a search that left an empty or a
    // default one behind would differ from the copy taken below in size or in kind.
    m.wa.srch.line_types = filter;
    m.wa.srch.line_types.insert(3);
    mpl::Filter_t const before = m.wa.srch.line_types;
    struct {
        char const* name;
        std::uint8_t allRoads;
        bool lineBuffer;
        std::uint32_t radius;
        bool found;
    } const cases[] = {
        {"every road type", 1, true, 5, true},
        {"the types of basemap jumps", 0, true, 5, false},  // Line type 6 is none of them.
        {"no line buffer", 1, false, 5, false},
    };
    for (auto const& c : cases) {
        // The line buffer is set anew for each case, since the one without it would otherwise
        // leave a null pointer to any case added after it.
        route.uline = c.lineBuffer ? &line : nullptr;
        MDB_rte_goal_type goal;
        // Zero is not cNone, so in the cases that find nothing the call itself has to write cNone
        // into both nodes.
        goal.node_a = goal.node_b = 0;
        // The status is 0 whether or not a road is found; only the nodes tell the two outcomes
        // apart.
        EXPECT_EQ(rte_find_nrst_node(&route, &m.wa, &middle, &goal, 1, 0, 0, c.radius, c.allRoads, 1), 0) << c.name;
        EXPECT_EQ(goal.node_a != cNone, c.found) << c.name;
        EXPECT_EQ(goal.node_b != cNone, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(goal.node_a, m.nod.layout.nodeIds[0]) << c.name;
            EXPECT_EQ(goal.node_b, m.nod.layout.nodeIds[1]) << c.name;
        }
        EXPECT_EQ(m.wa.srch.line_types.size(), before.size()) << c.name;
        EXPECT_EQ(m.wa.srch.line_types.exclusive(), before.exclusive()) << c.name;
    }
}

}  // namespace
