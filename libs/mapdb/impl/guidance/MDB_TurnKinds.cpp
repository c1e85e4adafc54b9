// The turn-kind rules, in the order in which they decide.
#include "guidance/MDB_TurnKinds.h"

#include <algorithm>
#include <span>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "roads/MDB_Restrictions.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_StraightAhead.h"

namespace {

// Both ends are included and the range can't wrap past 255. A sector around straight on is
// therefore written as a negation: !In(a, 33, 223) holds for 0 to 32 and for 224 to 255.
bool In(std::uint32_t a, std::uint32_t lo, std::uint32_t hi) {
    return a >= lo && a <= hi;
}

// The kind before the after-rules.
std::uint8_t Rules(rte_turn_inputs_type const& in, rte_topology_type const& t) {
    // Angles are 256ths of a full turn, clockwise, with 0 straight on, 64 a right angle to the
    // right and 128 a half turn. Small left turns are therefore large numbers: 246 is ten steps to
    // the left.
    std::uint32_t const a = in.angle;
    std::uint8_t const b = rte_base_kind(in.angle);
    std::uint8_t const fi = in.form_in;
    std::uint8_t const fo = in.form_out;
    // This hint beats every rule below, but not the marked-turn hint, which rte_choose_turn_kind
    // applies after this function has returned.
    if (t.hint_straight) return 0;
    // Ferries come before roundabouts, so a passage from a ferry straight into a roundabout gives
    // the ferry kind. Staying on the same form, ferry or roundabout, gives no turn.
    if (fi == 4) return fo == 4 ? 0 : RTE_TURN_FERRY_OFF;
    if (fo == 4) return RTE_TURN_FERRY_ON;
    // The side of the exit comes from where the ring goes on, not from the angle: a competing
    // roundabout road to the right of the leaving road means that the exit lies to the left.
    if (fi == 2) return fo == 2 ? 0 : t.right_rndabts > 0 ? RTE_TURN_EXIT_LEFT : RTE_TURN_EXIT_RIGHT;
    if (fo == 2) return RTE_TURN_ROUNDABOUT;

    // Both branches end in a return, so every rule below sees only 0 to 48 or 208 to 255. Wider
    // ranges further down, such as 32 to 127, really mean 32 to 48 there.
    if (In(a, 49, 207)) {
        // The band for a U-turn reaches from the half turn to the side on which traffic turns
        // back, and 128 belongs to both bands. With the other conditions met, angle 140 gives
        // RTE_TURN_U when left_hand is off, but RTE_TURN_SHARP_LEFT when it is on.
        if (in.a7_in && in.a7_out && in.same && (in.left_hand ? In(a, 97, 128) : In(a, 128, 159))) return RTE_TURN_U;
        // Compared with the next rule this changes only the angles 96 and 160, which are silent
        // here but get their base kind there.
        if (in.on_bmap && in.same && t.only_pair && !In(a, 97, 159)) return 0;
        if (in.same && t.only_pair) return In(a, 96, 160) ? b : 0;
        return b;
    }

    // True when the leaving bearing is that of the straightest road or at most 31 steps to either
    // side of it.
    bool const nearStraight = t.out_straight || t.out_left || t.out_right;
    if (fi == 3 && fo != 3) {
        if (t.ahead_cnt == 1 && t.adj_cnt >= 3 && !In(a, 33, 223)) return RTE_TURN_RAMP_END;
        // The advice is to keep to the side away from the competitors. If they lie on both sides,
        // or one shares the leaving bearing, neither side's count equals comp_cnt and the later
        // rules decide.
        if (t.comp_cnt > 0 && t.comp_ramp_n == 0) {
            if (t.comp_cnt == t.left_cnt) return RTE_TURN_KEEP_RIGHT;
            if (t.comp_cnt == t.right_cnt) return RTE_TURN_KEEP_LEFT;
        }
        // The same choice of side where all competitors are ramps. It is made only when the
        // leaving road is not itself the straightest one.
        if (!t.out_straight && t.comp_cnt > 0 && !In(a, 33, 223) && t.comp_cnt == t.comp_ramp_n) {
            if (t.comp_cnt == t.left_cnt) return RTE_TURN_KEEP_RIGHT;
            if (t.comp_cnt == t.right_cnt) return RTE_TURN_KEEP_LEFT;
        }
        // only_pair with three or more roads means that the further roads can't be entered from
        // here. Such a node still counts as the end of the ramp if the class and speed conditions
        // hold, and then the angle tests below are passed over.
        bool const continues =
            t.only_pair && t.adj_cnt >= 3 && t.straight_found &&
            ((t.straight_adj.adj_class & 0x20) || (in.road_out >= 3 && in.spd_out >= 5 && !In(a, 17, 239)));
        if (!continues) {
            // Only 32 to 48 and 208 to 224 can get here, so a sharp turn is never reported as a
            // plain one.
            if (In(a, 32, 127)) return RTE_TURN_RIGHT;
            if (In(a, 128, 224)) return RTE_TURN_LEFT;
            if (t.comp_cnt == 0 && (t.adj_cnt < 3 || (t.ahead_cnt > 1 && !In(a, 17, 239)))) return 0;
        }
        return RTE_TURN_RAMP_END;
    }
    if (fi == 3 && fo == 3) {
        // No ramp competes and the leaving ramp is the straightest road: silent if there is no
        // second way ahead. Otherwise the competitors' side decides, provided that one of them is
        // within 31 steps of the heading, and a fork is the fallback.
        if (t.comp_ramp_n == 0 && t.out_straight) {
            if (t.ahead_cnt < 2 || t.all_ramp) return 0;
            if (t.comp_cnt > 0 && t.comp_cnt == t.right_cnt && t.min_dev < 32) return RTE_TURN_KEEP_LEFT;
            if (t.comp_cnt > 0 && t.comp_cnt == t.left_cnt && t.min_dev < 32) return RTE_TURN_KEEP_RIGHT;
            return RTE_TURN_FORK;
        }
        if (t.comp_ramp_n == 0) {
            // Angles that the base kind would leave silent are named here, because the leaving
            // ramp is not the straightest road. Angle 10 gives RTE_TURN_BEAR_RIGHT although
            // rte_base_kind(10) gives none; angle 0 still falls through to the base kind.
            if (In(a, 1, 16)) return RTE_TURN_BEAR_RIGHT;
            if (a >= 240) return RTE_TURN_BEAR_LEFT;
            return b;
        }
        // At least one ramp competes here. The order matters: ramps that all share the leaving
        // bearing are on neither side, and this first test sends them to RTE_TURN_KEEP_RIGHT.
        if (t.right_ramp_n == 0) return RTE_TURN_KEEP_RIGHT;
        if (t.left_ramp_n > 0) return RTE_TURN_FORK;
        return RTE_TURN_KEEP_LEFT;
    }
    if (fo == 3) {
        // Either the angle is at least 32 steps off straight, or some competitor is not a ramp.
        // The entry is then silent only with exactly one way ahead and an angle other than 48 or
        // 208, the two outermost values that the sharp-turn block leaves over.
        if (In(a, 32, 224) || t.comp_cnt != t.comp_ramp_n) {
            if (a == 48 || a == 208 || t.ahead_cnt != 1) {
                return In(a, 33, 223) && (in.road_in < 3 || in.spd_in < 5) ? b : RTE_TURN_RAMP;
            }
            return 0;
        }
        // From here the angle is within 31 steps of straight and the competitors, if there are
        // any, are all ramps.
        if (t.ahead_cnt == 1) return 0;
        if (t.comp_cnt == 0 && !In(a, 17, 239)) return RTE_TURN_FORK;
        if (t.right_ramp_n == 0 && t.comp_cnt > 0) return RTE_TURN_KEEP_RIGHT;
        if (t.left_ramp_n == 0 && t.comp_cnt > 0) return RTE_TURN_KEEP_LEFT;
        return RTE_TURN_RAMP;
    }

    // Road to road.
    if (t.hint_keep) {
        // Ramps are looked at before the totals, so a ramp on one side decides even when ordinary
        // roads compete on the other. If neither pair of tests finds a single side, the hint has
        // no direct result, but it still blocks two of the silent rules below.
        if (t.right_ramp_n > 0 && t.left_ramp_n == 0 && t.same_ramp_n == 0) return RTE_TURN_KEEP_LEFT;
        if (t.left_ramp_n > 0 && t.right_ramp_n == 0 && t.same_ramp_n == 0) return RTE_TURN_KEEP_RIGHT;
        if (t.right_cnt > 0 && t.left_cnt == 0 && t.same_cnt == 0) return RTE_TURN_KEEP_LEFT;
        if (t.left_cnt > 0 && t.right_cnt == 0 && t.same_cnt == 0) return RTE_TURN_KEEP_RIGHT;
    }
    bool const guided = in.g_in != 0 && in.g_out != 0 && In(a, 17, 239);
    // The equality also holds with no competitors at all (0 == 0), so a nearly straight way with
    // nothing beside it ends here in silence.
    if (t.comp_cnt == t.comp_ramp_n && nearStraight && !In(a, 32, 224)) return 0;
    // The leaving road must stand out clearly. With max_road_cls 2 a road_out of 4 is silent,
    // while 3 goes on to the later rules; a max_road_cls of 0 passes whatever road_out is.
    if (t.out_straight && !t.hint_keep && in.named && !In(a, 33, 223) &&
        !(t.straight_ties > 0 && in.road_out <= t.max_road_cls) && !guided &&
        (in.road_out >= t.max_road_cls + 2 || t.max_road_cls == 0)) {
        return 0;
    }
    if (t.near_road_cls == 0 && !t.hint_keep && t.branch_cnt >= 2 && in.named && in.road_out >= 2 && !In(a, 33, 223)) {
        return 0;
    }
    // The larger value comes first because an unsigned difference would wrap.
    std::uint32_t const dspd = t.max_spd_cls > in.spd_out ? t.max_spd_cls - in.spd_out : in.spd_out - t.max_spd_cls;
    bool const speeds =
        dspd < 2 || (b == 0 && !in.same && t.min_dev <= 16) || (in.spd_out >= 3 && dspd <= 2 && t.max_spd_cls >= 3);
    bool const keep = !in.same || (in.spd_out > 3 && !(in.g_min_dev & 0x10)) || (in.g_out & 0x10);
    // Competitors on the left only, at least one of them not a ramp. If the speed classes are
    // close enough the result is decided here, even when it is silence; otherwise the rules below
    // go on. The next block is the mirror image.
    if (t.left_ramp_n < t.left_cnt && nearStraight && t.right_cnt == 0 && !In(a, 32, 224) && speeds) {
        if (in.on_bmap) return RTE_TURN_BEAR_RIGHT;
        return keep ? RTE_TURN_KEEP_RIGHT : 0;
    }
    if (t.right_ramp_n < t.right_cnt && nearStraight && t.left_cnt == 0 && !In(a, 32, 224) && speeds) {
        if (in.on_bmap) return RTE_TURN_BEAR_LEFT;
        return keep ? RTE_TURN_KEEP_LEFT : 0;
    }
    if (!t.out_straight) {
        // straight_found stays 0 when the topology was left early because the passage was not
        // known. With in.same set, up to 32 steps to either side are then silent.
        if (!t.straight_found && in.same) return In(a, 33, 223) ? b : 0;
        // A change of road that leaves the straightest way is named even at small angles: 5
        // becomes RTE_TURN_BEAR_RIGHT and 250 RTE_TURN_BEAR_LEFT, where the base kind has none.
        if (t.straight_found && !in.same && b == 0) {
            if (In(a, 1, 16)) return RTE_TURN_BEAR_RIGHT;
            if (a >= 240) return RTE_TURN_BEAR_LEFT;
        }
        return b;
    }
    // From here the leaving road is the straightest one. Straightest means nearest to the heading,
    // so the angle can still be as large as 48 steps to either side.
    if (guided) return b;
    if (in.same && (t.straight_ties == 0 || (t.max_road_cls <= in.road_out && t.max_spd_cls <= in.spd_out)) &&
        !In(a, 48, 208)) {
        return 0;
    }
    // Within 31 steps of straight the passage is silent, unless another road deviates just as
    // little and some competitor is not a ramp.
    if (!(t.straight_ties > 0 && t.comp_cnt != t.comp_ramp_n) && !In(a, 32, 224)) return 0;
    if ((t.only_pair && !In(a, 48, 208)) || (in.same && t.only_pair) ||
        (in.prev_kind == 21 && t.only_pair && in.prev_len < 16)) {
        return 0;
    }
    if (t.comp_cnt == 0 && t.left_cnt == 0 && t.right_cnt == 0 && t.same_cnt == 0 && in.g_out != 0 &&
        t.straight_ties == 0) {
        return In(a, 33, 223) ? b : 0;
    }
    return b;
}

}  // namespace

// The bands mirror each other around 0: 16 to 31 against 225 to 240 for bearing, 32 to 96 against
// 160 to 224 for plain turns, 97 to 127 against 129 to 159 for sharp ones. Rules relies on these
// limits, so moving one here shifts its results too.
std::uint8_t rte_base_kind(std::uint8_t angle) {
    if (angle <= 15 || angle >= 241) return RTE_TURN_NONE;
    if (angle <= 31) return RTE_TURN_BEAR_RIGHT;
    if (angle <= 96) return RTE_TURN_RIGHT;
    if (angle <= 127) return RTE_TURN_SHARP_RIGHT;
    if (angle == 128) return RTE_TURN_U;
    if (angle <= 159) return RTE_TURN_SHARP_LEFT;
    if (angle <= 224) return RTE_TURN_LEFT;
    return RTE_TURN_BEAR_LEFT;
}

std::uint8_t rte_choose_turn_kind(rte_turn_inputs_type const& in, rte_topology_type const& t) {
    std::uint8_t kind = Rules(in, t);
    // The marked-turn hint replaces whatever Rules has chosen, silence included.
    if (t.hint_mark) return RTE_TURN_MARKED;
    // Rules gives a fork only for a leaving ramp, so a fork leaves this function either with 0x40
    // added or as 0. Without a ramp end or a silent record before it, it needs g_in to be 0 and
    // either the first record or a prev_len of 40 or more.
    if (kind == RTE_TURN_FORK && in.form_out == 3) {
        if (in.prev_kind == RTE_TURN_RAMP_END || in.prev_kind == 0) return RTE_TURN_FORK | 0x40;
        if (in.g_in != 0) return 0;
        return in.first_record || in.prev_len >= 40 ? RTE_TURN_FORK | 0x40 : 0;
    }
    // Only RTE_TURN_RAMP gets the two extra bits, and it may get both. Code that compares the
    // result with the plain kind has to mask them off first.
    if (kind == RTE_TURN_RAMP) {
        // With ordinary roads on both sides, or no competitors on either side, the neighbours
        // don't show on which side the ramp lies, so the angle does: 230 sets 0x40 and 20 does
        // not. Otherwise competitors on the right set it.
        bool const mixed =
            (t.right_ramp_n < t.right_cnt && t.left_ramp_n < t.left_cnt) || (t.left_cnt == 0 && t.right_cnt == 0);
        std::uint32_t const a = in.angle;
        if (mixed ? a > 128
                  : (t.right_ramp_n < t.right_cnt || (t.left_cnt == 0 && t.same_cnt == 0 && t.right_cnt > 0))) {
            kind |= 0x40;
        }
        bool const slight = !In(a, 33, 223);
        if (((in.spd_in > 4 || (in.spd_in > 3 && in.road_in > 1)) && slight) || (in.road_in > 2 && in.spd_in > 4)) {
            kind |= 0x80;
        }
    }
    return kind;
}

// ---- The junction's summary.

namespace {

std::uint8_t Deviation(std::uint8_t x, std::uint8_t h) {
    // The byte subtraction wraps, which gives the shorter way round in either direction, 0 to 128.
    // For x = 250 and h = 5 the difference is 245 and the result 11.
    std::uint8_t const d = static_cast<std::uint8_t>(x - h);
    return d <= 128 ? d : static_cast<std::uint8_t>(256 - d);
}

std::uint8_t Direction(MDB_adj_node_info_type const& adj) {
    return static_cast<std::uint8_t>((adj.adj_flags >> 2) & 1);
}

std::uint8_t SpeedClass(MDB_adj_node_info_type const& adj) {
    return static_cast<std::uint8_t>((adj.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7);
}

std::uint8_t RoadClass(MDB_adj_node_info_type const& adj) {
    return static_cast<std::uint8_t>((adj.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7);
}

int Form(rte_maneuver_wa_type* wa, MDB_adj_node_info_type const& adj, std::uint8_t* form) {
    *form = 0;
    // A road without a link offset keeps form 0 and is no error; the callers then count it as not
    // a ramp.
    if (adj.adj_lnk_ofs == 0xFFFFFFFF) return MDB_DONE;
    return RTE_get_link_guid_attr(wa->map, &wa->hdr, adj.adj_lnk_ofs, form);
}

// The further nodes of a type-12 restriction against the route records after `lane->rec_idx`: 0 with the match
// decided, 1 for a restriction node without a single adjacency along its link.
int FollowLane(RTE_wa_type* route, rte_maneuver_wa_type* wa, mdb_rte_restriction_type const& r,
               has_lane_info_check_tag_type* lane) {
    MDB_rte_type const* rte = lane->route;
    // NamesPassage has already compared the first three nodes and two links, so the walk starts at
    // the third link (k = 2) and at the record after the junction's. Consecutive records with the
    // same link id are passed over as one.
    std::uint32_t at = lane->rec_idx + 1;
    for (std::uint32_t k = 2; k + 1 < r.node_cnt; ++k) {
        while (at < rte->lnk_cnt && MDB_rte_lnk_id(&rte->links[at]) == MDB_rte_lnk_id(&rte->links[at - 1])) ++at;
        if (at >= rte->lnk_cnt || MDB_rte_lnk_id(&rte->links[at]) != r.rstr_links[k]) {
            lane->lane_match = 0;  // Out of route records, or another link.
            return 0;
        }
        MDB_adj_node_info_type adj;
        if (RTE_get_node_adjacency(route, wa->view, r.rstr_nodes[k], r.rstr_nodes[k + 1], r.rstr_links[k], 0, &adj) !=
            MDB_DONE) {
            return MDB_FAILED;
        }
        // The same link driven the other way is not the restriction's path, so the directions must
        // agree as well as the ids.
        if (Direction(adj) != ((rte->links[at].lnk_flags >> 6) & 1)) {
            lane->lane_match = 0;
            return 0;
        }
        ++at;
    }
    // The number of links matched beyond the passage: 2 for a restriction of five nodes.
    lane->lane_more = r.node_cnt - 3u;
    return MDB_DONE;
}

// The arriving and the leaving road among a junction's roads, by index (−1 when missing), with the links they were
// asked by and their far nodes (all ones when missing).
struct Passage_t {
    std::uint32_t node = 0;
    std::uint32_t inLink = 0, outLink = 0;
    // These index wa->adj, so they hold only while its order stays the same. SeparateEqualBearings
    // changes bearings but moves no entry.
    int in = -1, leave = -1;
    std::uint32_t inNeighbour = 0xFFFFFFFF, outNeighbour = 0xFFFFFFFF;
};

// The junction's roads into the work area, and the node's position into `*position` when given: `*count` roads and
// the end of the node's record in `*end`. A reader's status when the node or its whole list cannot be had.
int ReadJunction(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint32_t node, scposn_type* position,
                 std::uint32_t* end, std::uint8_t* count) {
    // Cleared first, so that a node that can't be read doesn't leave the previous junction's roads
    // in the work area.
    wa->adj_cnt = 0;
    wa->block = MDB_rte_node_block_type{};
    wa->node = MDB_rte_node_info_type{};
    wa->node.node_id = node;
    if (int const status = RTE_get_node_info(wa->view, &wa->block, &wa->node, route)) return status;
    if (position) *position = wa->node.posn;
    int const listed =
        RTE_get_node_adj_list(wa->view, route, &wa->node, &wa->block, 0, wa->adj.data(),
                              static_cast<std::uint8_t>(wa->adj.size()), count, end, nullptr, nullptr, 0);
    wa->adj_cnt = *count;
    // A non-zero status is accepted when the array is full: the junction is then judged by the
    // roads that fitted. With a shorter list the status is a failure.
    if (listed != 0 && *count < wa->adj.size()) return listed;
    return MDB_DONE;
}

// The first road that arrives over `inLink` against `inDir`, and the first that leaves over `outLink` along `outDir`.
Passage_t FindPassage(std::span<MDB_adj_node_info_type const> adj, std::uint32_t node, std::uint32_t inLink,
                      std::uint8_t inDir, std::uint32_t outLink, std::uint8_t outDir) {
    Passage_t p;
    p.node = node;
    p.inLink = inLink;
    p.outLink = outLink;
    for (int i = 0; i < static_cast<int>(adj.size()); ++i) {
        // Directions are seen from the junction outwards, so the arriving road shows the opposite
        // of the direction of travel and the leaving road the same one.
        if (p.in < 0 && adj[i].adj_lnk_ofs == inLink && Direction(adj[i]) != inDir) p.in = i;
        if (p.leave < 0 && adj[i].adj_lnk_ofs == outLink && Direction(adj[i]) == outDir) p.leave = i;
    }
    if (p.in >= 0) p.inNeighbour = adj[p.in].adj_node;
    if (p.leave >= 0) p.outNeighbour = adj[p.leave].adj_node;
    return p;
}

// Whether a restriction's first three nodes and two links are the passage's. A missing arriving or leaving road
// matches nothing.
bool NamesPassage(mdb_rte_restriction_type const& r, Passage_t const& p) {
    return p.in >= 0 && p.leave >= 0 && r.rstr_nodes[0] == p.inNeighbour && r.rstr_nodes[1] == p.node &&
           r.rstr_nodes[2] == p.outNeighbour && r.rstr_links[0] == p.inLink && r.rstr_links[1] == p.outLink;
}

// The lane check against one restriction: a type-12 restriction through the passage (and the route's records after
// it), or a type-13 one over the arriving link. 1 when the check's record is not at this junction.
int CheckLane(RTE_wa_type* route, rte_maneuver_wa_type* wa, mdb_rte_restriction_type const& r, Passage_t const& p,
              has_lane_info_check_tag_type* lane) {
    if (r.rstr_type == 12) {
        // A type-12 check needs the record that leaves this node. Node ids are compared by their
        // low 24 bits.
        if (!lane->route || lane->rec_idx >= lane->route->lnk_cnt ||
            MDB_rte_lnk_node(&lane->route->links[lane->rec_idx]) != (p.node & 0xFFFFFF)) {
            return MDB_FAILED;
        }
        if (r.node_cnt >= 3 && NamesPassage(r, p)) {
            // Set before the longer restrictions are followed; FollowLane clears it again if a
            // later link or direction differs.
            lane->lane_match = 1;
            lane->lane_more = 0;
            if (r.node_cnt > 3) return FollowLane(route, wa, r, lane);
        }
    } else if (r.rstr_type == 13 && p.in >= 0) {
        for (std::uint32_t k = 0; k + 1 < r.node_cnt; ++k) {
            if (r.rstr_links[k] != p.inLink) continue;
            // The arriving link may be any link of the restriction, but its two end nodes must be
            // in the direction of travel, or reversed if both_dirs is set.
            if ((r.rstr_nodes[k] == p.inNeighbour && r.rstr_nodes[k + 1] == p.node) ||
                (r.both_dirs && r.rstr_nodes[k] == p.node && r.rstr_nodes[k + 1] == p.inNeighbour)) {
                lane->lane_match = 1;
                break;
            }
        }
    }
    return MDB_DONE;
}

// The junction's restrictions from the record end `end`: the hints for the passage (keep, straight on, marked turn),
// and the lane check when `lane` is given. They are read until all that they can tell is known.
int ReadRestrictions(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint32_t end, Passage_t const& p,
                     rte_topology_type& t, has_lane_info_check_tag_type* lane) {
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type r;
    int status = RTE_get_1st_restriction(wa->view, end, &wa->block, &cursor, &r, route);
    for (; status == MDB_DONE; status = RTE_get_nxt_restriction(wa->view, &cursor, &r)) {
        // Leaving here keeps status at MDB_DONE, so an early stop is returned as success, just
        // like the regular end of the list, MDB_NONE.
        if (t.hint_keep && t.hint_mark && (!lane || lane->lane_match)) break;
        if (r.node_cnt == 3 && NamesPassage(r, p)) {
            if (r.rstr_type == 7 && (r.rstr_data != 0 || (route && route->cfg && route->cfg->mnvr_opt_b))) {
                t.hint_keep = 1;
            }
            if (r.rstr_type == 15 && r.rstr_data == 0) t.hint_straight = 1;
            if (r.rstr_type == 0 && (r.rstr_data & 1)) t.hint_mark = 1;
        }
        // Only the lane check is skipped once it has its match; the hints above are still
        // gathered. A longer restriction that failed leaves both fields 0, so the next one is
        // tried.
        if (!lane || lane->lane_match || lane->lane_more) continue;
        if (int const s = CheckLane(route, wa, r, p, lane)) return s;
    }
    return status == MDB_NONE ? MDB_DONE : status;
}

// The deviations from the leaving bearing, `lo` to `hi`, outside which another road competes with the leaving one.
struct Window_t {
    std::uint32_t lo = 32;
    std::uint32_t hi = 224;
};

Window_t CompetitorWindow(std::uint8_t inForm, std::uint8_t outForm, bool keep) {
    // With both limits at 128 every offset but exactly 128 competes. The ring's other roads are
    // thus counted almost wherever they lie, which the choice of exit side in Rules needs. This
    // case comes before the keep hint and the ramp window.
    if (outForm != 2 && inForm == 2) return {128, 128};
    if (keep) return {64, 192};
    if (outForm == 3) return {48, 208};
    return {};
}

// The first pair of equal bearings is told apart by the directions to the neighbours.
void SeparateEqualBearings(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint8_t count) {
    auto& adj = wa->adj;
    // Only the first equal pair is handled, whether or not it could be told apart.
    for (int i = 0, done = 0; i < count && !done; ++i) {
        for (int j = i + 1; j < count && !done; ++j) {
            if (adj[i].adj_bearing != adj[j].adj_bearing) continue;
            done = 1;
            auto const towards = [&](MDB_adj_node_info_type const& a) {
                // If the neighbour is missing or can't be read, the road's own bearing stands in
                // and no error is reported.
                if (a.adj_node == 0xFFFFFFFF) return a.adj_bearing;
                MDB_rte_node_block_type block;
                MDB_rte_node_info_type other;
                other.node_id = a.adj_node;
                if (RTE_get_node_info(wa->view, &block, &other, route) != MDB_DONE) return a.adj_bearing;
                return mdb_rte_calc_seg_angle(&wa->node.posn, &other.posn);
            };
            std::uint8_t const u = towards(adj[i]);
            std::uint8_t const v = towards(adj[j]);
            if (u != v) {
                // One step is enough to turn "same bearing" into left or right. With both at 40, u
                // = 38 and v = 45, the second road lies clockwise of the first, so the first
                // becomes 39.
                adj[i].adj_bearing =
                    static_cast<std::uint8_t>(adj[i].adj_bearing + (static_cast<std::uint8_t>(v - u) <= 128 ? -1 : 1));
            }
        }
    }
}

// The road nearest to straight on from the heading `h`, among all that may be taken but the arriving one; and how
// the leaving bearing lies to it.
void FindStraightAhead(rte_topology_type& t, std::span<MDB_adj_node_info_type const> adj, Passage_t const& p,
                       std::uint8_t h, std::uint8_t outBearing) {
    std::uint8_t best = 255;
    for (int i = 0; i < static_cast<int>(adj.size()); ++i) {
        // The leaving road is not skipped, so branch_cnt and ahead_cnt include it.
        if (i == p.in || (adj[i].adj_flags & MDB_ADJ_ONEWAY_AGAINST)) continue;
        ++t.branch_cnt;
        std::uint8_t const dev = Deviation(adj[i].adj_bearing, h);
        if (dev <= 80) ++t.ahead_cnt;
        if (!t.straight_found || dev < best) {
            best = dev;
            t.straight_adj = adj[i];
            t.straight_found = 1;
            t.straight_ties = 0;
        } else if (dev == best) {
            ++t.straight_ties;
            // Among equally straight roads the leaving one is preferred, so that out_straight is
            // set for it whatever the order of the list.
            if (i == p.leave) t.straight_adj = adj[i];
        }
    }
    if (t.straight_found) {
        // The wrapped difference is the clockwise offset: a leaving bearing of 10 against a
        // straight one of 250 gives 16, to the right. From 32 to 224 none of the three flags is
        // set.
        std::uint8_t const d = static_cast<std::uint8_t>(outBearing - t.straight_adj.adj_bearing);
        t.out_straight = d == 0;
        t.out_right = d >= 1 && d <= 31;
        t.out_left = d >= 225;
    }
}

// The other roads that may be taken: their classes, those near the leaving bearing or straight on (`*near`), and
// the competitors inside the window by side and form; then whether every other road is a ramp.
int CountCompetitors(rte_maneuver_wa_type* wa, rte_topology_type& t, std::uint8_t count, Passage_t const& p,
                     std::uint8_t h, std::uint8_t outBearing, std::uint8_t outForm, Window_t window, int* near) {
    auto const& adj = wa->adj;
    t.only_pair = 1;
    t.all_ramp = outForm == 3;
    for (int i = 0; i < count; ++i) {
        if (i == p.in || i == p.leave || (adj[i].adj_flags & MDB_ADJ_ONEWAY_AGAINST)) continue;
        t.only_pair = 0;
        t.max_spd_cls = std::max(t.max_spd_cls, SpeedClass(adj[i]));
        t.max_road_cls = std::max(t.max_road_cls, RoadClass(adj[i]));
        // Offsets are clockwise from the leaving bearing, so 1 to 127 is right and 128 to 255
        // left. A road at 10 beside a leaving road at 250 has offset 16 and counts as right.
        std::uint8_t const diff = static_cast<std::uint8_t>(adj[i].adj_bearing - outBearing);
        std::uint8_t const dh = static_cast<std::uint8_t>(adj[i].adj_bearing - h);
        bool const ahead = dh <= 16 || dh >= 240;
        // The near zone is 16 steps wider than the competitors' own on each side: with the window
        // 32 to 224, offsets below 48 or above 208 are near. A road can thus be near without
        // competing, which get_maneuver_topology uses.
        if (diff < window.lo + 16 || diff + 16u > window.hi || ahead) {
            ++*near;
            t.near_road_cls = std::max(t.near_road_cls, RoadClass(adj[i]));
        }
        if (!(diff < window.lo || diff > window.hi || ahead)) continue;
        std::uint8_t form = 0;
        if (int const status = Form(wa, adj[i], &form)) return status;
        if (form != 3) t.all_ramp = 0;
        ++t.comp_cnt;
        if (form == 3) ++t.comp_ramp_n;
        std::uint8_t const dev = Deviation(adj[i].adj_bearing, h);
        if (dev < t.min_dev) {
            t.min_dev = dev;
            t.min_dev_node = adj[i].adj_node;
            t.min_dev_lnk = adj[i].adj_lnk_ofs;
        }
        if (diff == 0) {
            ++t.same_cnt;
            if (form == 3) ++t.same_ramp_n;
        } else if (diff >= 128) {
            ++t.left_cnt;
            if (form == 3) ++t.left_ramp_n;
            if (form == 2) ++t.left_rndabts;
        } else {
            ++t.right_cnt;
            if (form == 3) ++t.right_ramp_n;
            if (form == 2) ++t.right_rndabts;
        }
    }
    // So far only the competitors' forms were read. This pass also takes in the roads outside the
    // window and those closed to entry, and one that is not a ramp clears the flag.
    if (t.all_ramp) {
        for (int i = 0; i < count && t.all_ramp; ++i) {
            if (i == p.in || i == p.leave) continue;
            std::uint8_t form = 0;
            if (int const status = Form(wa, adj[i], &form)) return status;
            if (form != 3) t.all_ramp = 0;
        }
    }
    return MDB_DONE;
}

// Where all the roads are ramps and none competed inside the window, every ramp that is not a clear turn away from
// both the leaving bearing and straight on counts as a competing ramp.
void CountRampsAsCompetitors(rte_topology_type& t, std::span<MDB_adj_node_info_type const> adj, Passage_t const& p,
                             std::uint8_t h, std::uint8_t outBearing) {
    t.same_cnt = t.same_ramp_n = t.left_cnt = t.left_ramp_n = t.right_cnt = t.right_ramp_n = 0;
    t.comp_cnt = t.comp_ramp_n = 0;
    for (int i = 0; i < static_cast<int>(adj.size()); ++i) {
        if (i == p.in || i == p.leave || (adj[i].adj_flags & MDB_ADJ_ONEWAY_AGAINST)) continue;
        std::uint8_t const diff = static_cast<std::uint8_t>(adj[i].adj_bearing - outBearing);
        std::uint8_t const dh = static_cast<std::uint8_t>(adj[i].adj_bearing - h);
        // A ramp stays out only if it is at least 49 steps from the leaving bearing and at least
        // 33 from the heading; being close to either one makes it compete.
        if (diff >= 49 && diff <= 207 && dh >= 33 && dh <= 223) continue;
        ++t.comp_cnt;
        ++t.comp_ramp_n;
        if (diff == 0) {
            ++t.same_cnt;
            ++t.same_ramp_n;
        } else if (diff >= 128) {
            ++t.left_cnt;
            ++t.left_ramp_n;
        } else {
            ++t.right_cnt;
            ++t.right_ramp_n;
        }
    }
}

}  // namespace

// The junction is read, the passage found, the restrictions' hints taken; then, with equal bearings told apart, the
// road straight ahead and the competitors of the leaving road.
int get_maneuver_topology(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint32_t node, scposn_type* position,
                          std::uint8_t angle, std::uint32_t inLink, std::uint8_t inDir, std::uint8_t inForm,
                          std::uint32_t outLink, std::uint8_t outDir, std::uint8_t outForm, rte_topology_type* out,
                          std::uint8_t* inOnce, std::uint8_t* outOnce, has_lane_info_check_tag_type* lane) {
    rte_topology_type& t = *out;
    // Reset before anything can fail, so an early return leaves no values from an earlier junction
    // in the result.
    t = rte_topology_type{};
    t.topo_node = node;
    if (inOnce) *inOnce = 0;
    if (outOnce) *outOnce = 0;
    if (lane) lane->lane_match = 0;

    std::uint32_t end = 0;
    std::uint8_t count = 0;
    int const read = ReadJunction(route, wa, node, position, &end, &count);
    t.adj_cnt = count;
    if (read != 0) return read;
    auto& adj = wa->adj;
    // A view of wa->adj, not a copy: the bearings changed by SeparateEqualBearings are seen
    // through it later.
    std::span<MDB_adj_node_info_type const> const roads(adj.data(), count);

    Passage_t const p = FindPassage(roads, node, inLink, inDir, outLink, outDir);
    std::uint8_t h = 0;
    if (p.in >= 0) {
        t.in_adj = adj[p.in];
        t.in_found = 1;
        // The arriving road's bearing points back out of the junction, so half a turn less gives
        // the heading: 200 becomes 72. It is taken before the equal bearings are separated and is
        // not shifted by that step.
        h = static_cast<std::uint8_t>(adj[p.in].adj_bearing - 128);
    }
    if (end != 0 && (wa->node.node_flags & 0x10) && inForm != 0) {
        if (int const status = ReadRestrictions(route, wa, end, p, t, lane)) return status;
    }
    // This has to follow the restrictions, since the keep hint widens the range in which roads
    // compete.
    Window_t const window = CompetitorWindow(inForm, outForm, t.hint_keep != 0);
    SeparateEqualBearings(route, wa, count);
    // The copy is taken again because the arriving road's bearing may just have moved by a step.
    if (p.in >= 0) t.in_adj = adj[p.in];

    int inCount = 0;
    int outCount = 0;
    for (int i = 0; i < count; ++i) {
        inCount += adj[i].adj_lnk_ofs == inLink;
        outCount += adj[i].adj_lnk_ofs == outLink;
    }
    if (inOnce) *inOnce = inCount == 1;
    if (outOnce) *outOnce = outCount == 1;

    // Without the arriving road, the heading is the leaving bearing less the turn's angle.
    bool inKnown = p.in >= 0;
    if (p.leave >= 0 && !inKnown) {
        // With a leaving bearing of 10 and an angle of 64 the heading is 202, the byte wrapping
        // below zero.
        h = static_cast<std::uint8_t>(adj[p.leave].adj_bearing - angle);
        inKnown = true;
    }
    // Without a leaving road there is nothing to compare with. The result counts as success, with
    // the counters at their defaults and the hints that were read kept.
    if (!inKnown || p.leave < 0) return MDB_DONE;
    std::uint8_t const outBearing = adj[p.leave].adj_bearing;

    FindStraightAhead(t, roads, p, h, outBearing);
    int near = 0;
    if (int const status = CountCompetitors(wa, t, count, p, h, outBearing, outForm, window, &near)) return status;
    // Roads were near but none competed, and all are ramps. They are counted again by the looser
    // test, so that Rules doesn't take the junction for one without alternatives.
    if (near > 0 && t.all_ramp && t.comp_cnt == 0) CountRampsAsCompetitors(t, roads, p, h, outBearing);
    return MDB_DONE;
}
