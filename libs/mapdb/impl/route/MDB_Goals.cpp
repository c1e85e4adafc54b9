// Snapping a position to a goal: the link's points at the level the line walk reads, the nodes around the nearest
// point (MDB_get_nrst_nodes), and the one-way rules and special speeds of the goal's link.
#include "route/MDB_Goals.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "address/MDB_NearestAddress.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_SavedWindow.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkNodes.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_Restrictions.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_RestrictionChecks.h"

namespace {

using mdb::cNone;
// Joined to the capacity given to the line readers in ReadLinkPoints. With it, the lowest latitude
// bit of a returned point is read as a mark and not as part of the position.
constexpr std::uint16_t cNodeMarks = 0x8000;
constexpr std::uint32_t cMetresToUnits = 107;
constexpr std::uint16_t cCandidates = 8;
// Bearings here are 8-bit, with 256 steps to the full turn (adding 128 reverses a heading), so 32
// is 45° to either side.
constexpr int cBearingBand = 32;
// Room for one adjacency read. A node with more adjacencies gives MDB_NO_ROOM, which the readers
// below accept, working with the records that did fit.
constexpr std::uint8_t cAdjacencies = 30;
constexpr std::uint8_t cCategory2 = 0x20;  // Of adj_class.
constexpr std::uint8_t cMph = 0x08;
constexpr std::uint8_t cHasRestrictions = 0x10;  // Of node_flags.
constexpr std::uint16_t cTransitionPoints = 257;
constexpr std::uint8_t cOneWayRule = 3, cSpecialSpeed = 8;

// Whether a segment heads within the band of the bearing in a direction the line allows.
bool Heads(MDB_nrst_linfo_type const& found, bool oneWay, std::uint8_t bearing) {
    std::uint8_t const heading = mdb_rte_calc_seg_angle(&found.segment_start, &found.segment_end);
    auto const within = [&](std::uint8_t h) {
        // The difference is cut to 8 bits and read as signed, so the comparison holds across
        // north: heading 250 against bearing 10 gives 240, read as -16, which is within the band.
        // A plain subtraction would see 240 and refuse it.
        return std::abs(static_cast<std::int8_t>(static_cast<std::uint8_t>(h - bearing))) <= cBearingBand;
    };
    // On a two-way line the segment may be travelled against its stored direction, so the heading
    // half a turn round counts as well.
    return within(heading) || (!oneWay && within(static_cast<std::uint8_t>(heading + 128)));
}

// The link's points at the level the line walk reads, with its segment points (indexes into them): the first point,
// each marked point of a line but its first (the previous line's last), and the last point.
struct LinkPoints_t {
    // The mark bits are already cleared here. A point shared by two consecutive lines is held
    // once.
    std::vector<scposn_type> points;
    // Ascending, beginning with 0 and ending with the last point's index. MDB_get_nrst_nodes pairs
    // entry k with the k-th node of the node walk, so an entry too many or too few would shift the
    // nodes along the link.
    std::vector<std::size_t> segments;
    std::vector<std::size_t> lineStart;  // Of each line, its first point's index.
};

// Appends to `out`, which should come in empty. MDB_DONE means there is at least one point and one
// segment point, MDB_NONE that the link gave no points, and another status is the reader's own and
// leaves `out` partly filled.
int ReadLinkPoints(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, std::uint16_t capacity,
                   LinkPoints_t* out) {
    std::uint16_t const marked = static_cast<std::uint16_t>(capacity | cNodeMarks);
    int status = MDB_get_lnk_1st_line(wa, hdr, line, marked);
    for (; status == MDB_DONE; status = MDB_get_lnk_next_line(wa, hdr, line, marked)) {
        // A later line starts on the point the previous line ended with, which is already stored.
        // Lines of 4 and 3 points give starts 0 and 3, and 6 points in all.
        std::size_t const start = out->points.empty() ? 0 : out->points.size() - 1;
        out->lineStart.push_back(start);
        for (std::size_t j = 0; j < line->points.size(); ++j) {
            scposn_type p = line->points[j];
            // The mark has to be taken before the bit is cleared. Left in the latitude, it would
            // get into the distances and the comparison of positions.
            bool const mark = p.lat & 1;
            p.lat &= ~1;
            if (j == 0 && !out->points.empty()) continue;
            out->points.push_back(p);
            if (out->points.size() == 1 || (j > 0 && mark)) out->segments.push_back(out->points.size() - 1);
        }
    }
    if (status != MDB_NONE) return status;
    if (out->points.empty()) return MDB_NONE;
    // The end of the link is a segment point whether marked or not, and the test keeps it from
    // being entered twice. `segments` cannot be empty here, because the first stored point enters
    // itself.
    if (out->segments.back() != out->points.size() - 1) out->segments.push_back(out->points.size() - 1);
    return MDB_DONE;
}

// Differences wrap, as longitudes do at the 180° meridian; a damaged map's latitudes may be anything.
std::uint32_t Between(scposn_type const& a, scposn_type const& b, std::int32_t cosine) {
    auto const difference = [](std::int32_t to, std::int32_t from) {
        // The subtraction is done unsigned because signed overflow is undefined. From 0x7FFFFFF0
        // to the wrapped 0x80000010 it gives 32, the short way over the meridian.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
    };
    return mdb_seglen(difference(b.lon, a.lon), difference(b.lat, a.lat), cosine);
}

// Length of the polyline between two point indexes. `to` must be a valid index, and `from` at or
// beyond `to` gives 0. The sum is kept in 64 bits and capped, so a very long link cannot wrap
// round to a short distance.
std::uint32_t Along(std::vector<scposn_type> const& p, std::size_t from, std::size_t to, std::int32_t cosine) {
    std::uint64_t sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += Between(p[i], p[i + 1], cosine);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, 0xFFFFFFFF));
}

// The adjacency of `node` over `link` to `towards` (the first over the link when none goes there).
bool AdjacencyOf(MDB_rte_nod_wa_type* view, std::uint32_t node, std::uint32_t link, std::uint32_t towards,
                 MDB_adj_node_info_type* out) {
    // A missing node has no adjacency. When the result is false, `*out` is left as it was, so
    // callers must test the result before reading the record.
    if (node == cNone) return false;
    MDB_adj_node_info_type records[cAdjacencies];
    std::uint8_t count = 0;
    // The filter of one link limits the list to adjacencies over `link`, of which there can be
    // several, as the link may lead to more than one neighbour.
    int const status = MDB_get_node_adj_list(view, node, records, cAdjacencies, &count, nullptr, &link, 1);
    if ((status != MDB_DONE && status != MDB_NO_ROOM && status != MDB_NONE) || count == 0) return false;
    *out = records[0];
    for (std::uint8_t i = 0; i < count; ++i) {
        if (records[i].adj_node == towards) {
            *out = records[i];
            break;
        }
    }
    return true;
}

// Packs a speed into seven bits: class in bits 0-2, steps in bits 3-5, mph in bit 6. Class 4 with
// 2 steps in mph gives 4 + 16 + 64 = 84. GoalSpeed_t::Bits must keep the same layout, as both are
// written into the same fields of the goal's flags.
std::uint32_t SpeedBits(MDB_adj_node_info_type const& record) {
    std::uint32_t const speed = (record.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7;
    std::uint32_t const steps = record.adj_class & 7;
    std::uint32_t const mph = (record.adj_class & cMph) ? 1 : 0;
    return speed | steps << 3 | mph << 6;
}

// The lowest special speed of a goal's link towards one end.
struct GoalSpeed_t {
    // Class 7 with 7 steps stands for no speed found. It ranks above the 7 with 6 steps that
    // cnvrt_special_speed gives for a zero speed, so even that one replaces it.
    std::uint8_t speedClass = 7, steps = 7, mph = 0;
    bool Found() const { return speedClass != 7 || steps != 7; }
    std::uint32_t Bits() const { return speedClass | std::uint32_t{steps} << 3 | std::uint32_t{mph} << 6; }
};

// The one-way rules (type 3) and special speeds (type 8) of the goal's link A-B in the restriction list at `list`.
template <class Holds_t>
int GoalRules(MDB_rte_nod_wa_type* view, MDB_rte_node_block_type const* block, std::uint32_t list,
              MDB_rte_cfg_type const* cfg, std::uint32_t a, std::uint32_t b, Holds_t const& holds, std::uint32_t* dir,
              GoalSpeed_t* best) {
    RTE_restr_read_wa_t cursor;
    mdb_rte_restriction_type r;
    // The walk normally ends with MDB_NONE, which is handed back unchanged, so the caller has to
    // take it as success. `*dir` and `best` are updated as the records come and keep what was
    // gathered if a later read fails.
    int status = RTE_get_1st_restriction(view, list, block, &cursor, &r, nullptr);
    for (; status == MDB_DONE; status = RTE_get_nxt_restriction(view, &cursor, &r)) {
        if ((r.rstr_type != cOneWayRule && r.rstr_type != cSpecialSpeed) || r.node_cnt != 2) continue;
        std::uint32_t const first = r.rstr_nodes[0], second = r.rstr_nodes[1];
        if (!((first == a && second == b) || (first == b && second == a))) continue;
        // No candidate link is given, so the vehicle's exemption is judged by the record's own
        // mask alone.
        if (ignore_restriction(cfg, &r, nullptr)) continue;
        bool applies = true;
        // A timed rule counts outright when timed rules are set to hold at all times. Otherwise it
        // needs a departure date, and without one it does not apply.
        if (r.dtm_ofs != 0 && !cfg->time_restr_always) {
            applies = false;
            if (cfg->depart_date != nullptr) {
                std::uint32_t position = r.dtm_ofs;
                std::uint32_t const end = get_blk_dr_offset(&view->nod, block) + block->dr_len;
                mdb_rte_dtm_type batch[RTE_dtm_batch];
                int read = 2;
                // Status 2 asks for another batch and 0 ends the list. The number of reads is
                // bounded by the length of the block's data, so a damaged list cannot keep the
                // loop going.
                for (std::uint32_t reads = 0; read == 2 && !applies && reads <= block->dr_len; ++reads) {
                    std::uint8_t count = 0;
                    read = mdb_get_date_time_mods(view, &position, end, batch, RTE_dtm_batch, &count);
                    if (read != 0 && read != 2) return MDB_FAILED;
                    applies = count != 0 && holds(batch, count);
                }
            }
        }
        if (!applies) continue;
        if (r.rstr_type == cOneWayRule) {
            // When timed rules count at all times, a timed one-way rule is left out here, since it
            // does not close the direction for good.
            if (r.dtm_ofs != 0 && cfg->time_restr_always) continue;
            // The record may name the link's nodes in either order, so its direction is turned
            // into the goal's: data 0 gives 1 when the first node is A and 2 when it is B. A later
            // applying record overwrites an earlier one, and 2 as data lifts the one-way rule.
            if (r.rstr_data == 0) *dir = first == a ? 1 : 2;
            if (r.rstr_data == 1) *dir = first == a ? 2 : 1;
            if (r.rstr_data == 2) *dir = 0;
            continue;
        }
        GoalSpeed_t speed;
        if (!cnvrt_special_speed(&r, cfg, &speed.speedClass, &speed.steps, &speed.mph)) continue;
        for (int k = 0; k < 2; ++k) {
            std::uint32_t const end = k == 0 ? a : b;
            // A record counts towards its second node, and towards both ends with `both_dirs`.
            // Index 0 of `best` is the speed towards A and index 1 towards B.
            if ((r.both_dirs || second == end) &&
                rte_special_speed_lower(speed.speedClass, speed.steps, best[k].speedClass, best[k].steps)) {
                best[k] = speed;
            }
        }
    }
    return status;
}

}  // namespace

// Works on a goal already filled by MDB_get_nrst_nodes: it starts from the one-way bits in the
// flags, replaces the speed bits where a special speed applies and may clear a usable bit. Without
// a configuration the restriction lists are not read, and only the one-way adjustment remains.
int RTE_get_goal_one_way(MDB_rte_nod_wa_type* view, MDB_rte_goal_type* goal, MDB_rte_start_info_type const* start) {
    if (view == nullptr || goal == nullptr || start == nullptr) return MDB_FAILED;
    MDB_rte_cfg_type const* cfg = start->cfg;
    std::uint32_t const a = goal->node_a, b = goal->node_b;
    // 0 two-way, 1 one-way towards B, 2 towards A.
    std::uint32_t dir = goal->flags & MDB_GOAL_ONEWAY;
    // Whether the goal lies exactly on A or on B. Such an end stays usable despite a one-way rule,
    // as no travel along the link is needed to reach it.
    bool at[2] = {false, false};
    GoalSpeed_t best[2];  // Towards A, towards B.
    // The time test of a timed rule: windowed by the time from the reference position for a goal that is not the
    // origin, else at the departure.
    std::uint32_t offset = 0;
    bool const windowed = cfg && !start->origin && cfg->depart_time && start->ref_posn;
    if (windowed) {
        // The speed is a divisor just below, so zero has to be refused first.
        if (cfg->est_spd == 0) return MDB_FAILED;
        std::uint64_t const metres = MDB_flat_dist(&goal->posn, start->ref_posn);
        // Time is distance over speed, in 1024ths. Speed 20 gives the factor 51, and 10000 m gives
        // 510000 / 1024 = 498 seconds, then (498 + 31) / 60 = 8 minutes.
        std::uint64_t const seconds = (1024u / cfg->est_spd) * metres / 1024;
        offset = static_cast<std::uint32_t>(std::min<std::uint64_t>((seconds + 31) / 60, cNone));
    }
    // Runs only where GoalRules has found a departure date, and GoalRules is called only with a
    // configuration, so neither pointer needs a test here.
    auto const holds = [&](mdb_rte_dtm_type const* batch, std::uint8_t count) {
        return windowed ? windowed_is_time_restricted(cfg->depart_date, cfg->depart_time, batch, count, offset)
                        : rte_is_time_restricted(cfg->depart_date, cfg->depart_time, batch, count);
    };
    std::uint32_t const nodes[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        if (nodes[k] == cNone) continue;
        MDB_rte_node_block_type block;
        MDB_rte_node_info_type node;
        node.node_id = nodes[k];
        int status = MDB_get_node_info(view, &block, &node);
        if (status == MDB_NONE) continue;
        if (status != MDB_DONE) return status;
        // Taken before the restriction flag is looked at, because the adjustment at the end needs
        // it for nodes without restrictions too.
        at[k] = node.posn == goal->posn;
        if (cfg == nullptr || !(node.node_flags & cHasRestrictions)) continue;
        MDB_adj_node_info_type records[cAdjacencies];
        std::uint8_t count = 0;
        std::uint32_t list = 0;
        // Read for `list`, the start of the node's restrictions. The records themselves are not
        // used, so MDB_NO_ROOM does no harm.
        status = MDB_get_node_adj_list(view, node.node_id, records, cAdjacencies, &count, &list, nullptr, 1);
        if (status == MDB_NONE) continue;
        if (status != MDB_DONE && status != MDB_NO_ROOM) return status;
        // Both nodes feed the same `dir` and `best`: a one-way rule at B overrides one from A,
        // while the speeds keep the lowest of the two lists.
        status = GoalRules(view, &block, list, cfg, a, b, holds, &dir, best);
        if (status == MDB_NONE) continue;
        if (status != MDB_DONE) return status;
    }
    for (int k = 0; k < 2; ++k) {
        if (best[k].Found()) {
            int const shift = k == 0 ? MDB_GOAL_CLASS_A_SHIFT : MDB_GOAL_CLASS_B_SHIFT;
            // The seven speed bits are replaced as a whole. Where no special speed was found they
            // stay as the link's adjacency gave them.
            goal->flags = (goal->flags & ~(0x7Fu << shift)) | best[k].Bits() << shift;
        }
    }
    if (dir == 0 || !start->adjust) return MDB_DONE;
    // The end the route cannot use: at the origin the one it would leave against the one-way rule, elsewhere the one
    // it would arrive from against it.
    bool const towardsB = dir == 1;
    if ((start->origin != 0) == towardsB) {
        if (!at[0]) goal->flags &= ~MDB_GOAL_A_USABLE;
    } else {
        if (!at[1]) goal->flags &= ~MDB_GOAL_B_USABLE;
    }
    return MDB_DONE;
}

// Picks the nearest line (or takes the caller's), places the position on that line's link, then
// rebuilds the link's points and nodes to find the ones on either side. MDB_NONE means no line, no
// link or no matching place on it. The goal is reset at the start and may be partly filled when a
// status other than MDB_DONE comes back.
int MDB_get_nrst_nodes(MDB_work_area_tag_type* wa, MDB_rte_start_info_type const* start, MDB_uline_type* line,
                       std::uint16_t capacity, MDB_nrst_linfo_type* nearest, MDB_rte_goal_type* goal) {
    if (wa == nullptr || start == nullptr || line == nullptr || nearest == nullptr || goal == nullptr)
        return MDB_FAILED;
    *goal = MDB_rte_goal_type{};
    goal->line_ref = 0;
    goal->lnk_ofs = 0;
    MDB_srch_wa_type& search = wa->srch;
    // Has to come before the level, the line types and the box of the search are changed below.
    mdb::SavedWindow_t const saved(search);
    search.values.current_level = wa->tre.values.lowest_level;
    // A filter set by the caller is respected, as rte_find_nrst_node relies on. An empty one is
    // filled from the zero-terminated list of road types.
    if (search.line_types.empty()) {
        mpl::Filter_t roads(mpl::Filter_t::Inclusive);
        for (std::uint16_t const* type = MDB_get_rd_line_typs(); *type != 0; ++type) roads.insert(*type);
        search.line_types = roads;
    }
    std::int32_t const cosine = mdb_fxd_cos_s32(start->posn.lat);
    // Radius 0 leaves the search box as the caller set it. The product is formed in 64 bits and
    // capped, which happens for a radius above 20069940.
    if (start->radius != 0) {
        std::uint64_t const units = std::uint64_t{start->radius} * cMetresToUnits;
        MDB_calc_srch_bbox(&start->posn, static_cast<std::int32_t>(std::min<std::uint64_t>(units, 0x7FFFFFFF)), cosine,
                           &search.values.box);
    }
    MDB_nrst_linfo_type chosen;
    // A line given by the caller is taken as it is, without a search and without the bearing test.
    if (start->nrst_line != nullptr) {
        chosen = *start->nrst_line;
    } else {
        MDB_nrst_linfo_type found[cCandidates];
        int const status = MDB_get_nrst_lines(wa, &start->posn, line, capacity, found, cCandidates);
        if (status != MDB_DONE) return status;
        MDB_nrst_linfo_type const* best = nullptr;
        // Equal distances are settled by the lower line, so the choice does not hang on the order
        // in which the candidates were found.
        auto const better = [](MDB_nrst_linfo_type const& a, MDB_nrst_linfo_type const* b) {
            return b == nullptr || a.distance < b->distance || (a.distance == b->distance && a.line < b->line);
        };
        // The first pass takes only lines that fit the bearing, the second takes any. An unknown
        // bearing starts with the second, and a known one that fits nothing still gets the nearest
        // line.
        for (int pass = start->bearing_known ? 0 : 1; pass < 2 && best == nullptr; ++pass) {
            for (MDB_nrst_linfo_type const& f : found) {
                // Slots without a distance, as well as lines that belong to no link, are passed
                // over, since no nodes could be found for them.
                if (f.distance == cNone || f.link == cNone) continue;
                if (pass == 0 && !Heads(f, f.direction != 10, start->bearing)) continue;
                if (better(f, best)) best = &f;
            }
        }
        if (best == nullptr) return MDB_NONE;
        chosen = *best;
    }
    *nearest = chosen;
    if (chosen.link == cNone) return MDB_NONE;
    // A copy, because the cross reference turns line, point and position into places on the link,
    // while `chosen` still supplies the goal's line_ref.
    MDB_nrst_linfo_type onLink = chosen;
    if (int const status = MDB_get_lnk_xref(wa, &start->posn, line, capacity, &onLink)) return status;
    // The link's nodes around the point's segment.
    std::uint8_t const level = search.values.current_level;
    MDB_set_rsltn(wa, 24, 0);
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = chosen.link;
    LinkPoints_t link;
    int status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0);
    if (status == MDB_DONE) status = ReadLinkPoints(wa, &hdr, line, capacity, &link);
    std::vector<std::uint32_t> nodes;
    if (status == MDB_DONE) {
        mdb_lnk_nodes_wa_type walk;
        walk.hdr = &hdr;
        std::uint32_t node = cNone;
        // One node for each segment point, missing ones included as all ones. Stopping at the
        // number of segment points keeps every index into `nodes` valid for `segments`.
        for (int s = mdb_get_1st_lnk_node(wa, &walk, &node); s == 0 && nodes.size() < link.segments.size();
             s = mdb_get_nxt_lnk_node(wa, &walk, &node)) {
            nodes.push_back(node);
        }
    }
    search.values.current_level = level;
    if (status != MDB_DONE) return status;
    if (onLink.line >= link.lineStart.size()) return MDB_NONE;
    std::size_t const segment = std::min(link.lineStart[onLink.line] + onLink.point_index, link.points.size() - 1);
    // The size stands for no node found. `nodes` is never longer than `segments`, so the tests
    // against nodes.size() below fail for it.
    std::size_t a = link.segments.size(), b = link.segments.size();
    std::uint16_t ordinal = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k] == cNone) continue;
        // A is the last node at or before the segment's start, B the first one after it. With
        // segment points 0, 2, 4, 7, nodes 10, none, 12, 13 and segment 3, A is node 10 with
        // ordinal 0 and B is node 12 with ordinal 1, because missing nodes are not counted.
        if (link.segments[k] <= segment) {
            a = k;
            goal->prev_ord = ordinal;
        } else if (b == link.segments.size()) {
            b = k;
            goal->next_ord = ordinal;
        }
        ++ordinal;
    }
    scposn_type const& point = onLink.nearest;
    std::int32_t const pointCosine = mdb_fxd_cos_s32(point.lat);
    std::size_t const segmentEnd = std::min(segment + 1, link.points.size() - 1);
    goal->posn = point;
    goal->line_ref = chosen.line;
    goal->line_sub = static_cast<std::uint16_t>(onLink.line);
    goal->pnt_idx = onLink.point_index;
    goal->lnk_ofs = chosen.link;
    goal->map_id = wa->values.map_id;
    if (a < nodes.size()) {
        goal->node_a = nodes[a];
        // Whole segments from A up to the one holding the point, then the part up to the point.
        // With A at point 0 and segment 2 that is 0 to 2 plus the piece after point 2. dist_b
        // mirrors this from the segment's end to B.
        goal->dist_a = Along(link.points, link.segments[a], segment, pointCosine) +
                       Between(link.points[segment], point, pointCosine);
        goal->flags |= MDB_GOAL_A_USABLE;
    }
    if (b < nodes.size()) {
        goal->node_b = nodes[b];
        goal->dist_b = Between(point, link.points[segmentEnd], pointCosine) +
                       Along(link.points, segmentEnd, link.segments[b], pointCosine);
        goal->flags |= MDB_GOAL_B_USABLE;
    }
    if (start->bearing_known) goal->flags |= MDB_GOAL_HEADING;
    // Needs both distances to be other than 0, so a goal that lies on one of its nodes does not
    // get the flag.
    if (goal->dist_a != 0 && goal->dist_b != 0) goal->flags |= MDB_GOAL_OFF_NODES;
    // The attributes of the link between A and B.
    MDB_rte_nod_wa_type view;
    // From here on the view has to be closed, which is why the status of the last call is stored
    // and not returned at once.
    if (int const opened = MDB_open_rte_nod_work_area(wa, &view, 0, 0)) return opened;
    MDB_adj_node_info_type fromA, fromB;
    bool const hasA = AdjacencyOf(&view, goal->node_a, chosen.link, goal->node_b, &fromA);
    bool const hasB = AdjacencyOf(&view, goal->node_b, chosen.link, goal->node_a, &fromB);
    if (hasA) goal->brg_a = fromA.adj_bearing;
    if (hasB) goal->brg_b = fromB.adj_bearing;
    if (hasA || hasB) {
        MDB_adj_node_info_type const& any = hasA ? fromA : fromB;
        goal->flags |= ((any.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7) << MDB_GOAL_LEVEL_SHIFT;
        if (any.adj_class & cCategory2) goal->flags |= MDB_GOAL_CATEGORY_2;
        if (any.adj_flags & (MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST)) goal->flags |= MDB_GOAL_ONEWAY;
        // The speed towards A is that of B's adjacency, which leads to A, and the other way round.
        // When one record is missing, the other serves both directions.
        goal->flags |= SpeedBits(hasB ? fromB : fromA) << MDB_GOAL_CLASS_A_SHIFT;
        goal->flags |= SpeedBits(hasA ? fromA : fromB) << MDB_GOAL_CLASS_B_SHIFT;
    }
    // Must follow the flags set above, as it starts from the one-way and speed bits and can take
    // away the usable bits.
    status = RTE_get_goal_one_way(&view, goal, start);
    MDB_close_rte_nod_work_area(&view);
    return status;
}

// Every return is MDB_DONE: a failure shows only as both nodes being all ones. `goal` must not be
// null, since it is written before the other arguments are tested.
int rte_find_nrst_node(RTE_wa_type* route, MDB_work_area_tag_type* wa, scposn_type const* position,
                       MDB_rte_goal_type* goal, std::uint8_t origin, std::uint8_t bearing, std::uint8_t bearingKnown,
                       std::uint32_t radius, std::uint8_t allRoadTypes, std::uint8_t usableOnly) {
    goal->node_a = cNone;
    goal->node_b = cNone;
    if (route == nullptr || wa == nullptr || position == nullptr || route->uline == nullptr) return MDB_DONE;
    // The shared search filter is replaced for this one call and put back at the end. A new return
    // between the two would leave the caller searching with the wrong road types.
    mpl::Filter_t const saved = wa->srch.line_types;
    MDB_rte_start_info_type start;
    start.posn = *position;
    start.radius = radius;
    start.origin = origin;
    start.bearing = bearing;
    start.bearing_known = bearingKnown;
    mpl::Filter_t types(mpl::Filter_t::Inclusive);
    if (allRoadTypes) {
        for (std::uint16_t const* type = MDB_get_rd_line_typs(); *type != 0; ++type) types.insert(*type);
    } else {
        for (std::uint16_t const type : map_jump_typs) types.insert(type);
    }
    wa->srch.line_types = types;
    MDB_nrst_linfo_type nearest;
    int const status = MDB_get_nrst_nodes(wa, &start, route->uline, cTransitionPoints, &nearest, goal);
    if (status != MDB_DONE) {
        // The goal may have received its nodes before a later step failed, so they are cleared
        // again.
        goal->node_a = cNone;
        goal->node_b = cNone;
    } else if (usableOnly) {
        if (!(goal->flags & MDB_GOAL_A_USABLE)) goal->node_a = cNone;
        if (!(goal->flags & MDB_GOAL_B_USABLE)) goal->node_b = cNone;
    }
    wa->srch.line_types = saved;
    return MDB_DONE;
}
