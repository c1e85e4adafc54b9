/*
 * Checks the junction summary of get_maneuver_topology against an independent computation. Direct
 * derives the expected summary by plain scans over a node's adjacency list, and the first test
 * compares it field by field for each ordered pair of different entries at the network's own
 * nodes. The second test adds restriction records and checks the hints and the lane result they
 * give in both directions of travel. Both run over two formats of the routing data. Bearings are
 * bytes, 256 units to the full circle, so differences wrap by themselves when cast back to a byte.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_RestrictionWriter.h"
#include "guidance/MDB_TurnKinds.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_StraightAhead.h"

namespace {

using test::NetworkModel_t;

// The smaller angle between two bearings, 0 to 128. For x = 10 and h = 250 the byte difference
// wraps to 16; for x = 250 and h = 10 it is 240, which folds to 256 - 240 = 16 as well.
std::uint8_t Dev(std::uint8_t x, std::uint8_t h) {
    std::uint8_t const d = static_cast<std::uint8_t>(x - h);
    return d <= 128 ? d : static_cast<std::uint8_t>(256 - d);
}

// The junction's summary straight from its definitions: a linear scan of the node's links as the NOD reader lists
// them, with the forms of their links.
rte_topology_type Direct(std::vector<MDB_adj_node_info_type> const& adj, std::vector<std::uint8_t> const& forms,
                         std::size_t in, std::size_t out, std::uint8_t inForm, std::uint8_t outForm) {
    rte_topology_type t;
    t.adj_cnt = static_cast<std::uint8_t>(adj.size());
    t.in_found = 1;
    t.in_adj = adj[in];
    // The entry's bearing points away from the node along the arriving link, so the heading of
    // travel is the opposite one, half a circle (128) on.
    std::uint8_t const h = static_cast<std::uint8_t>(adj[in].adj_bearing - 128);
    std::uint8_t const o = adj[out].adj_bearing;
    // The candidates for going on: not the arriving link, and no entry with the flag of value 2.
    // The leaving link is still among them, so the loops below exclude it themselves where only
    // its rivals count.
    auto const branch = [&](std::size_t i) { return i != in && !(adj[i].adj_flags & 2); };
    std::uint8_t best = 255;
    for (std::size_t i = 0; i < adj.size(); ++i) {
        if (!branch(i)) continue;
        ++t.branch_cnt;
        // The limit of 80 units is about 112 degrees to either side of the heading.
        if (Dev(adj[i].adj_bearing, h) <= 80) ++t.ahead_cnt;
        if (Dev(adj[i].adj_bearing, h) < best) best = Dev(adj[i].adj_bearing, h);
    }
    // A second pass, because ties can be told only once the smallest deviation is known. The first
    // entry at that deviation is taken, but the leaving link replaces it if it ties.
    for (std::size_t i = 0; i < adj.size(); ++i) {
        if (!branch(i) || Dev(adj[i].adj_bearing, h) != best) continue;
        if (!t.straight_found || i == out) t.straight_adj = adj[i];
        // Adds the old value of straight_found, so the first match adds 0 and each further one
        // adds 1: three equal branches give 2 ties.
        t.straight_ties = static_cast<std::uint8_t>(t.straight_ties + t.straight_found);
        t.straight_found = 1;
    }
    // How far the leaving link lies clockwise from the straightest branch. Up to 31 units is right
    // and from 225 up is left; between 32 and 224 none of the three flags is set, so a sharp turn
    // counts as neither.
    std::uint8_t const d = static_cast<std::uint8_t>(o - t.straight_adj.adj_bearing);
    t.out_straight = d == 0;
    t.out_right = d >= 1 && d <= 31;
    t.out_left = d >= 225;
    // A branch competes if its offset from the leaving link is below lo or above hi: within 31
    // units to either side normally, within 47 when leaving on form 3. Going from form 2 to
    // another form sets both limits to 128, so each offset but exactly 128 competes.
    unsigned const lo = inForm == 2 && outForm != 2 ? 128 : outForm == 3 ? 48 : 32;
    unsigned const hi = inForm == 2 && outForm != 2 ? 128 : outForm == 3 ? 208 : 224;
    t.only_pair = 1;
    // Can hold only when the leaving link itself is of form 3; the loops below can clear it but
    // never set it again.
    t.all_ramp = outForm == 3;
    int near = 0;
    for (std::size_t i = 0; i < adj.size(); ++i) {
        if (i == out || !branch(i)) continue;
        t.only_pair = 0;
        t.max_spd_cls = std::max<std::uint8_t>(t.max_spd_cls, (adj[i].adj_flags >> 14) & 7);
        t.max_road_cls = std::max<std::uint8_t>(t.max_road_cls, (adj[i].adj_flags >> 28) & 7);
        unsigned const diff = static_cast<std::uint8_t>(adj[i].adj_bearing - o);
        unsigned const dh = static_cast<std::uint8_t>(adj[i].adj_bearing - h);
        // Within 16 units of the heading a branch competes whatever its offset from the leaving
        // link.
        bool const ahead = dh <= 16 || dh >= 240;
        // A window 16 units wider on each side than the competing one. With the limits 32 and 224,
        // an offset of 40 counts as near and raises near_road_cls, but does not compete unless it
        // lies ahead.
        if (diff < lo + 16 || diff > hi - 16 || ahead) {
            ++near;
            t.near_road_cls = std::max<std::uint8_t>(t.near_road_cls, (adj[i].adj_flags >> 28) & 7);
        }
        if (!(diff < lo || diff > hi || ahead)) continue;
        bool const ramp = forms[i] == 3;
        t.all_ramp = t.all_ramp && ramp;
        ++t.comp_cnt;
        t.comp_ramp_n += ramp;
        // Strictly smaller, so of equal deviations the first in list order supplies the node and
        // link. The order of the list is therefore part of the expected result.
        if (Dev(adj[i].adj_bearing, h) < t.min_dev) {
            t.min_dev = Dev(adj[i].adj_bearing, h);
            t.min_dev_node = adj[i].adj_node;
            t.min_dev_lnk = adj[i].adj_lnk_ofs;
        }
        // Offsets 1 to 127 are clockwise of the leaving link and count as right, 128 to 255 as
        // left; an offset of exactly 128 falls to the left.
        std::uint8_t& side = diff == 0 ? t.same_cnt : diff >= 128 ? t.left_cnt : t.right_cnt;
        std::uint8_t& sideRamps = diff == 0 ? t.same_ramp_n : diff >= 128 ? t.left_ramp_n : t.right_ramp_n;
        ++side;
        sideRamps += ramp;
        if (diff != 0 && forms[i] == 2) ++(diff >= 128 ? t.left_rndabts : t.right_rndabts);
    }
    // Goes over the whole list again, since the entries that branch() leaves out must be ramps too
    // for all_ramp to hold.
    for (std::size_t i = 0; i < adj.size(); ++i) {
        if (i != in && i != out && forms[i] != 3) t.all_ramp = 0;
    }
    // When only ramps meet here and none competed, though some came near, a slightly wider window
    // is tried. It must follow the loop above, which settles all_ramp.
    if (near > 0 && t.all_ramp && t.comp_cnt == 0) {
        for (std::size_t i = 0; i < adj.size(); ++i) {
            if (i == out || !branch(i)) continue;
            unsigned const diff = static_cast<std::uint8_t>(adj[i].adj_bearing - o);
            unsigned const dh = static_cast<std::uint8_t>(adj[i].adj_bearing - h);
            // With limits of 48 and 208, the earlier pass already took offsets below 48 or above
            // 208 and deviations up to 16. What this adds is an offset of exactly 48 or 208, or a
            // deviation of 17 to 32 from the heading. The min_dev fields stay as they were.
            if (diff >= 49 && diff <= 207 && dh >= 33 && dh <= 223) continue;
            ++t.comp_cnt;
            ++t.comp_ramp_n;
            ++(diff == 0 ? t.same_cnt : diff >= 128 ? t.left_cnt : t.right_cnt);
            ++(diff == 0 ? t.same_ramp_n : diff >= 128 ? t.left_ramp_n : t.right_ramp_n);
        }
    }
    return t;
}

TEST(JunctionTopology, EveryPairAtEveryJunctionAgreesWithTheDefinitions) {
    NetworkModel_t model = test::SmallNetwork();
    model.links[4].lineType = 8;            // BENT LANE becomes a ramp
    test::NetNode_t spur = model.nodes[0];  // n12 at (-20, -10), a second ramp from n0
    spur.at.lat = model.nodes[4].at.lat;
    spur.at.lon = 2 * model.nodes[3].at.lon - model.nodes[0].at.lon;
    spur.classBits = 0;
    // The link added next names its end by index 12, so the spur node has to be appended at
    // exactly that place.
    model.nodes.push_back(spur);
    model.links.push_back(test::NetLink_t{.nodes = {0, 12}, .name = "SPUR", .lineType = 9});
    int checked = 0;
    for (int format : {1, 2}) {
        test::RoutedNetwork_t map(model, format);
        MDB_rte_nod_wa_type view;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0), 0);
        rte_maneuver_wa_type wa;
        wa.map = &map.wa;
        wa.view = &view;
        for (std::uint32_t n = 0; n < model.nodes.size(); ++n) {
            if (model.nodes[n].foreign) continue;
            std::uint32_t const id = map.nod.layout.nodeIds[n];
            std::vector<MDB_adj_node_info_type> adj(30);
            std::uint8_t count = 0;
            ASSERT_EQ(MDB_get_node_adj_list(&view, id, adj.data(), 30, &count, nullptr, nullptr, 0), 0);
            adj.resize(count);
            std::vector<std::uint8_t> forms;
            // Kept parallel to adj: forms[i] belongs to adj[i], and Direct relies on the shared
            // index.
            for (auto const& a : adj) {
                MDB_ulnk_hdr_type hdr;
                std::uint8_t form = 0;
                ASSERT_EQ(RTE_get_link_guid_attr(&map.wa, &hdr, a.adj_lnk_ofs, &form), 0);
                forms.push_back(form);
            }
            for (std::size_t i = 0; i < adj.size(); ++i) {
                for (std::size_t j = 0; j < adj.size(); ++j) {
                    // Turning back over the same entry is left out, as Direct assumes that in and
                    // out differ.
                    if (i == j) continue;
                    SCOPED_TRACE(testing::Message()
                                 << "format " << format << " node " << n << " in " << i << " out " << j);
                    // The direction bit is given as seen when leaving the node. Arriving over the
                    // same link runs the other way, hence the inversion for the arriving side
                    // only.
                    std::uint8_t const inDir = ((adj[i].adj_flags >> 2) & 1) ^ 1;
                    std::uint8_t const outDir = (adj[j].adj_flags >> 2) & 1;
                    // The turn from the heading to the leaving bearing, with its two lowest bits
                    // dropped: an arriving entry at 128 gives heading 0, and a leaving bearing of
                    // 70 becomes 68.
                    std::uint8_t const angle =
                        static_cast<std::uint8_t>(adj[j].adj_bearing - (adj[i].adj_bearing - 128)) & 0xFC;
                    rte_topology_type got;
                    // Neither 0 nor 1, so an output that is never written cannot pass the
                    // comparison below.
                    std::uint8_t inOnce = 9;
                    std::uint8_t outOnce = 9;
                    scposn_type at;
                    ASSERT_EQ(
                        get_maneuver_topology(nullptr, &wa, id, &at, angle, adj[i].adj_lnk_ofs, inDir, forms[i],
                                              adj[j].adj_lnk_ofs, outDir, forms[j], &got, &inOnce, &outOnce, nullptr),
                        0);
                    rte_topology_type const want = Direct(adj, forms, i, j, forms[i], forms[j]);
                    EXPECT_EQ(at.lat, model.nodes[n].at.lat);
                    EXPECT_EQ(got.topo_node, id);
                    EXPECT_EQ(got.in_found, 1);
                    EXPECT_EQ(got.in_adj.adj_lnk_ofs, adj[i].adj_lnk_ofs);
                    EXPECT_EQ(got.adj_cnt, want.adj_cnt);
                    EXPECT_EQ(got.straight_found, want.straight_found);
                    EXPECT_EQ(got.straight_adj.adj_lnk_ofs, want.straight_adj.adj_lnk_ofs);
                    EXPECT_EQ(got.straight_ties, want.straight_ties);
                    EXPECT_EQ(got.branch_cnt, want.branch_cnt);
                    EXPECT_EQ(got.ahead_cnt, want.ahead_cnt);
                    EXPECT_EQ(got.out_straight, want.out_straight);
                    EXPECT_EQ(got.out_left, want.out_left);
                    EXPECT_EQ(got.out_right, want.out_right);
                    EXPECT_EQ(got.only_pair, want.only_pair);
                    EXPECT_EQ(got.all_ramp, want.all_ramp);
                    EXPECT_EQ(got.max_spd_cls, want.max_spd_cls);
                    EXPECT_EQ(got.max_road_cls, want.max_road_cls);
                    EXPECT_EQ(got.near_road_cls, want.near_road_cls);
                    EXPECT_EQ(got.comp_cnt, want.comp_cnt);
                    EXPECT_EQ(got.comp_ramp_n, want.comp_ramp_n);
                    EXPECT_EQ(got.left_cnt, want.left_cnt);
                    EXPECT_EQ(got.right_cnt, want.right_cnt);
                    EXPECT_EQ(got.same_cnt, want.same_cnt);
                    EXPECT_EQ(got.left_ramp_n, want.left_ramp_n);
                    EXPECT_EQ(got.right_ramp_n, want.right_ramp_n);
                    EXPECT_EQ(got.same_ramp_n, want.same_ramp_n);
                    EXPECT_EQ(got.left_rndabts, want.left_rndabts);
                    EXPECT_EQ(got.right_rndabts, want.right_rndabts);
                    EXPECT_EQ(got.min_dev, want.min_dev);
                    EXPECT_EQ(got.min_dev_lnk, want.min_dev_lnk);
                    EXPECT_EQ(got.min_dev_node, want.min_dev_node);
                    // A link can stand more than once in a node's list, for example when both its
                    // ends meet there; the expected flag is 1 only for a single entry.
                    auto const once = [&](std::uint32_t link) {
                        return std::count_if(adj.begin(), adj.end(),
                                             [&](auto const& a) { return a.adj_lnk_ofs == link; }) == 1;
                    };
                    EXPECT_EQ(inOnce, once(adj[i].adj_lnk_ofs));
                    EXPECT_EQ(outOnce, once(adj[j].adj_lnk_ofs));
                    ++checked;
                }
            }
        }
        EXPECT_EQ(MDB_close_rte_nod_work_area(&view), 0);
    }
    // The comparisons sit inside loops, and would pass unnoticed if the lists came back empty or
    // short.
    EXPECT_GT(checked, 40);
}

}  // namespace

namespace {

TEST(JunctionTopology, RestrictionHintsAndTheLaneCheck) {
    NetworkModel_t model = test::SmallNetwork();  // its type-12 record covers n0, n1, n5 over links 0 and 1
    // Covers the turn n0, n1, n5. The mark record is a copy that differs in type alone, so both
    // apply to the same movement and can be told apart only by their hints.
    test::NetRestriction_t keep;
    keep.at = 1;
    keep.type = 7;
    keep.data = 1;
    keep.nodes = {0, 1, 5};
    keep.links = {0, 1};
    test::NetRestriction_t mark = keep;
    mark.type = 0;
    test::NetRestriction_t straight = keep;
    straight.type = 15;
    straight.data = 0;
    // Nodes and links are both reversed, so this record applies to the movement from n5 over n1 to
    // n0.
    straight.nodes = {5, 1, 0};
    straight.links = {1, 0};
    model.restrictions.push_back(keep);
    model.restrictions.push_back(mark);
    model.restrictions.push_back(straight);
    for (int format : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        test::RoutedNetwork_t map(model, format, {}, {.restrictions = test::WriteRestrictions});
        MDB_rte_nod_wa_type view;
        ASSERT_EQ(MDB_open_rte_nod_work_area(&map.wa, &view, 0, 0), 0);
        rte_maneuver_wa_type wa;
        wa.map = &map.wa;
        wa.view = &view;
        auto const id = [&](std::uint32_t n) { return map.nod.layout.nodeIds[n]; };
        std::uint32_t const link0 = map.net.linkIds[0];
        std::uint32_t const link1 = map.net.linkIds[1];
        std::vector<MDB_adj_node_info_type> adj(30);
        std::uint8_t count = 0;
        ASSERT_EQ(MDB_get_node_adj_list(&view, id(1), adj.data(), 30, &count, nullptr, nullptr, 0), 0);
        adj.resize(count);
        std::uint8_t inDir = 0;
        std::uint8_t outDir = 0;
        // Directions are read from n1's own entries, inverted for link 0 because the route arrives
        // over it.
        for (auto const& a : adj) {
            if (a.adj_lnk_ofs == link0) inDir = ((a.adj_flags >> 2) & 1) ^ 1;
            if (a.adj_lnk_ofs == link1) outDir = (a.adj_flags >> 2) & 1;
        }
        MDB_rte_link_type records[2];
        // The lane check gets a route whose first record starts at the junction and leaves over
        // link 1. The loop below replaces the node for each case, so the last case can move it
        // away from the junction.
        MDB_rte_set_lnk_node(&records[0], id(1));
        MDB_rte_set_lnk_id(&records[0], link1);
        MDB_rte_type route;
        route.lnk_cnt = 2;
        route.links = records;
        struct {
            std::uint8_t inForm;
            std::uint32_t out, recordNode;
            int status;
            std::uint8_t keep, mark, match;
        } const cases[] = {
            {1, link1, id(1), 0, 1, 1, 1},     // over the marked turn
            {0, link1, id(1), 0, 0, 0, 0},     // an arriving link of form 0 reads none
            {1, 0xABCDEF, id(1), 0, 0, 0, 0},  // no leaving entry: nothing matches
            {1, link1, id(0), 1, 0, 0, 0},     // the record does not start at the junction: the walk ends there
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
            MDB_rte_set_lnk_node(&records[0], c.recordNode);
            // Built afresh for each case. The starting 7 is never an expected value, so even a
            // result of 0 must have been written by the call, also when it returns 1.
            has_lane_info_check_tag_type lane{.rec_idx = 0, .route = &route, .lane_match = 7, .lane_more = 0};
            rte_topology_type t;
            EXPECT_EQ(get_maneuver_topology(nullptr, &wa, id(1), nullptr, 0, link0, inDir, c.inForm, c.out, outDir, 0,
                                            &t, nullptr, nullptr, &lane),
                      c.status);
            EXPECT_EQ(t.hint_keep, c.keep);
            EXPECT_EQ(t.hint_mark, c.mark);
            EXPECT_EQ(t.hint_straight, 0);  // the type-15 record runs the other way
            EXPECT_EQ(lane.lane_match, c.match);
            EXPECT_EQ(lane.lane_more, 0u);
        }
        // The other way through the junction: no instruction.
        rte_topology_type t;
        // Arriving over link 1 and leaving over link 0 swaps the roles of the links, so each
        // direction bit is the inverse of the one used above. Now only the reversed record
        // applies, and the keep hint must be gone.
        EXPECT_EQ(get_maneuver_topology(nullptr, &wa, id(1), nullptr, 0, link1, outDir ^ 1, 1, link0, inDir ^ 1, 0, &t,
                                        nullptr, nullptr, nullptr),
                  0);
        EXPECT_EQ(t.hint_straight, 1);
        EXPECT_EQ(t.hint_keep, 0);
        EXPECT_EQ(MDB_close_rte_nod_work_area(&view), 0);
    }
}

}  // namespace
