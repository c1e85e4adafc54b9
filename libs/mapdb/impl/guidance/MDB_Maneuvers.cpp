// The maneuver pass over a built route. Its supporting operations come first (link and adjacency reads, map jumps,
// junction views); the pass follows, from Records, which visits every record, to RTE_get_route_maneuvers at the end.
#include "guidance/MDB_Maneuvers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>

#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "core/MDB_Window.h"
#include "guidance/MDB_RoadSigns.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/roads/MDB_AdjacencyFields.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLabels.h"
#include "roads/MDB_LinkNodes.h"
#include "roads/MDB_LinkRouting.h"
#include "roads/MDB_RouteNodes.h"
#include "route/MDB_Avoidance.h"
#include "route/MDB_Goals.h"
#include "route/MDB_RouteCosts.h"
#include "route/MDB_RouteSearch.h"
#include "route/MDB_StraightAhead.h"

namespace {

using namespace mdb;
using Link_t = MDB_rte_link_type;

// The value does two jobs: as an id it marks a record with no link, and as a mask it takes the low
// 24 bits of a goal's node or link number. A goal's cNone must therefore be tested before masking.
constexpr std::uint32_t cNoLink = 0xFFFFFF;
constexpr std::uint32_t cLeftHandTraffic = 1u << 8;  // Of the network flags.
constexpr std::uint32_t cLookBackUnits = 428000;
// The two walks end differently at this limit: RoundaboutWalk fails the pass, while LookBack just
// leaves the maneuver as it stands. Without it, a ring that never meets the target node would loop
// forever.
constexpr std::uint32_t cWalkLimit = 255;  // Nodes of a roundabout walk or of the look-back.
constexpr std::uint32_t cJumpRadius = 100;
// Bits 0 and 4. Junction later looks at bit 4 (0x10) by itself, for the least deviating road and
// for leaving out names.
constexpr std::uint8_t cGuidanceMask = 17;
// The kind takes the low five bits of mnvr. The bits above it depend on the kind: on map leave and
// enter records the top three hold the jump value, while on turns the top two hold the detail,
// such as an exit number.
constexpr std::uint8_t cKindMask = 0x1F;
constexpr std::uint8_t cDetailMask = 0xC0;
constexpr std::uint32_t cLaneMask = 3u << MDB_LNK_LANE_SHIFT;
// What the pass keeps in a record's spare byte while it runs: the link's speed class and its route attribute 7.
constexpr std::uint8_t cStashAttr7 = 1u << 3;
// Tells a stashed speed class of 0 from a record whose link was never read, since both would
// otherwise be 0 in the low three bits.
constexpr std::uint8_t cStashKnown = 1u << 4;

std::uint8_t Kind(Link_t const& r) {
    return r.mnvr & cKindMask;
}
// Only meaningful on map leave and enter records. On a turn the same bits hold detail, so check
// the kind first.
std::uint8_t Jump(Link_t const& r) {
    return r.mnvr >> 5;
}
// Returns exactly 0 or 1, because callers flip the direction with an exclusive or of 1.
std::uint8_t Along(Link_t const& r) {
    return (r.lnk_flags & MDB_LNK_ALONG) ? 1 : 0;
}
// Angles are bytes in which 256 is a full turn, and records keep them divided by 4. The low two
// bits are lost on the way: 131 is stored as 32 and reads back as 128.
std::uint8_t Angle(Link_t const& r) {
    return static_cast<std::uint8_t>((r.lnk_flags & MDB_LNK_ANGLE_MASK) << 2);
}
// Changes the kind but keeps the top three bits, so detail and the skip-name flag survive.
void SetKind(Link_t& r, std::uint8_t kind) {
    r.mnvr = static_cast<std::uint8_t>((r.mnvr & ~cKindMask) | (kind & cKindMask));
}
bool HasLink(Link_t const& r) {
    return MDB_rte_lnk_id(&r) != cNoLink;
}
// Both 0 and cNone stand for no label, so two unnamed roads can have equal labels and still not
// share a name.
bool ValidLabel(std::uint32_t id) {
    return id != 0 && id != cNone;
}
bool In(std::uint32_t a, std::uint32_t lo, std::uint32_t hi) {
    return a >= lo && a <= hi;
}

// Returns the place in the route's map table, or 0xFFFF when the map isn't in it. Callers must
// test for that before they index.
std::uint16_t IndexOf(RTE_wa_type const* route, std::uint32_t mapId) {
    for (std::uint16_t i = 0; i < route->map_cnt; ++i) {
        if (route->maps[i]->values.map_id == mapId) return i;
    }
    return 0xFFFF;
}
// The work area is tested first, so bmap_idx counts only when a basemap is open.
bool OnBasemap(RTE_wa_type const* route, std::uint32_t mapId) {
    return route->bmap_wa && IndexOf(route, mapId) == route->bmap_idx;
}

// Without a view the answer is false, so right-hand traffic is the default.
bool LeftHand(MDB_rte_nod_wa_type const* view) {
    return view && (NodHeader_t(&view->nod).NetFlags() & cLeftHandTraffic);
}

// Records move up from `at` to make room for one there; 2 when the room is full.
int InsertAt(MDB_rte_type* rte, std::uint32_t at, void const* roomEnd) {
    Link_t* const r = rte->links;
    // `roomEnd` is one past the usable memory. The new last record has to end at or before it, and
    // nothing has moved yet when the call refuses.
    if (reinterpret_cast<unsigned char const*>(r + rte->lnk_cnt + 1) > static_cast<unsigned char const*>(roomEnd)) {
        return MDB_NO_ROOM;
    }
    // Copies from the back because the ranges overlap. Slot `at` still holds its old record
    // afterwards, so the caller must overwrite it. References to records at or above `at` now name
    // a different record, while those below it stay good.
    std::copy_backward(r + at, r + rte->lnk_cnt, r + rte->lnk_cnt + 1);
    ++rte->lnk_cnt;
    return MDB_DONE;
}
// Needs `at` below the record count. Later records move down by one, so a loop over the records
// must visit the same index again.
void RemoveAt(MDB_rte_type* rte, std::uint32_t at) {
    std::copy(rte->links + at + 1, rte->links + rte->lnk_cnt, rte->links + at);
    --rte->lnk_cnt;
}

// A node and one of its adjacency lists, read in its map's view.
int ListAdjacencies(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId, std::uint32_t const* link,
                    std::array<MDB_adj_node_info_type, 30>& out, std::uint8_t* count,
                    MDB_rte_node_info_type* node = nullptr) {
    *count = 0;
    // The count is already 0 here, so a caller that ignores the status still sees an empty list.
    if (!view) return MDB_FAILED;
    MDB_rte_node_block_type block;
    MDB_rte_node_info_type own;
    // A caller that passes a node gets its id and position back too; otherwise a local one serves
    // for the lookup.
    MDB_rte_node_info_type& n = node ? *node : own;
    n = MDB_rte_node_info_type{};
    n.node_id = nodeId;
    if (int const status = RTE_get_node_info(view, &block, &n, route)) return status;
    int const status = RTE_get_node_adj_list(view, route, &n, &block, 0, out.data(),
                                             static_cast<std::uint8_t>(out.size()), count, nullptr, nullptr, link, 0);
    // A list cut short at 30 entries, or ended by MDB_NONE, counts as done if it holds at least
    // one entry. With no entries the status goes through, so callers may see MDB_NONE and have to
    // decide what it means for them.
    return status == MDB_DONE || ((status == MDB_NO_ROOM || status == MDB_NONE) && *count > 0) ? MDB_DONE : status;
}

// What the pass knows of a link: its route attributes and first label.
struct LinkInfo_t {
    // Map and link together form the key by which Junction knows that the information is already
    // read. Link ids alone don't identify a link across maps.
    std::uint32_t map = 0;
    std::uint32_t link = cNone;
    // The fields a5, a7 and a8 are route attributes 5, 7 and 8. `ends` stays 0 unless the reader
    // was asked for it.
    std::uint8_t road = 0, speed = 0, form = 0, a5 = 0, a7 = 0, a8 = 0, ends = 0;
    std::uint32_t label = cNone;
};

// Loads the link's header into `hdr` and then its attributes through it. Junction relies on the
// header staying loaded, because it passes the same header to is_guidance_seg. On failure `out`
// may be only partly filled.
int ReadLinkInfo(RTE_wa_type* route, MDB_work_area_tag_type* map, MDB_ulnk_hdr_type* hdr, std::uint32_t link,
                 bool withEnds, LinkInfo_t* out) {
    *out = LinkInfo_t{};
    out->map = map->values.map_id;
    out->link = link;
    *hdr = MDB_ulnk_hdr_type{};
    hdr->lnk_id = link;
    if (int const status = MDB_get_lnk_hdr(map, hdr, 0, nullptr, 0)) return status;
    out->label = hdr->lbl[0].lbl_id;
    MDB_lnk_rte_info_ex_wa_t info;
    info.form = &out->form;
    info.ends_nodes = withEnds ? &out->ends : nullptr;
    if (int const status = MDB_get_lnk_rte_info_ex(map, hdr, &info)) return status;
    out->road = info.attr[0];
    out->speed = info.attr[1];
    out->a5 = info.attr[5];
    out->a7 = info.attr[7];
    out->a8 = info.attr[8];
    MDB_rte_cfg_type const* cfg = route->cfg;
    // For vehicle 4 a link of form 2 is treated as an ordinary one. Junction then makes no
    // roundabout walk over it and counts no exits.
    if (cfg && cfg->vehicle == 4 && out->form == 2) out->form = 0;
    // With an adjustment option, the speed class comes from the rush hour data. Both values start
    // as the plain class, so one that the lookup leaves alone changes nothing. Option 2 takes the
    // second value, any other nonzero option the first.
    if (cfg && cfg->adj_opt != 0) {
        std::uint8_t first = out->speed, second = out->speed;
        if (int const status = MDB_get_lnk_rush_hour_info(map, hdr, &first, &second)) return status;
        out->speed = cfg->adj_opt == 2 ? second : first;
    }
    return MDB_DONE;
}

// Junction and TransitionNode set the end-node bit only on maps for which this is false.
bool NetFormat2(MDB_work_area_tag_type const* map) {
    return map->net.values.value71 != 0;
}

// Fills transition record `jump` and record `rec` from the goal snapped at a map transition, when `node` is one of
// its ends: 1 otherwise. `*atB` tells which end.
int FillFromGoal(MDB_rte_goal_type const& goal, std::uint32_t node, MDB_rte_jump_type* jump, Link_t& rec, bool* atB) {
    // The goal's node numbers carry more than the local id, hence the mask. cNone is ruled out
    // before it, or its masked remainder could match a node. If both ends match, as on a link that
    // returns to its node, end A wins.
    bool const a = goal.node_a != cNone && (goal.node_a & cNoLink) == node;
    bool const b = goal.node_b != cNone && (goal.node_b & cNoLink) == node;
    if (!a && !b) return MDB_FAILED;
    *atB = !a;
    jump->jmp_lat = goal.posn.lat;
    jump->jmp_lon = goal.posn.lon;
    jump->jmp_ref = goal.line_ref;
    jump->jmp_sub = goal.line_sub;
    // End A takes the goal's point index and end B the one after it: with index 7, A gives 7 and B
    // gives 8.
    jump->jmp_pnt = static_cast<std::uint16_t>(goal.pnt_idx + (*atB ? 1 : 0));
    // Bit 0x40 marks end B. It lies above the six low bits, which Arrival fills with the turn
    // angle later.
    jump->jmp_flags = *atB ? 0x40u : 0u;
    MDB_rte_set_lnk_id(&rec, goal.lnk_ofs & cNoLink);
    // Length and speed class come from the same end as the node, so the record describes just the
    // piece between the goal point and that node.
    rec.lnk_len = *atB ? goal.dist_b : goal.dist_a;
    rec.lnk_spd_cls = (goal.flags >> (*atB ? MDB_GOAL_CLASS_B_SHIFT : MDB_GOAL_CLASS_A_SHIFT)) & 7u;
    return MDB_DONE;
}

// The one adjacency of a node over a link, when there is exactly one.
bool SingleAdjacency(RTE_wa_type* route, MDB_rte_nod_wa_type* view, std::uint32_t nodeId, std::uint32_t link,
                     MDB_adj_node_info_type* out, std::uint8_t* level, MDB_rte_node_info_type* node) {
    std::array<MDB_adj_node_info_type, 30> list;
    std::uint8_t count = 0;
    // The node is handed on, so the caller gets its data even when no single adjacency is found.
    if (ListAdjacencies(route, view, nodeId, &link, list, &count, node) != MDB_DONE) return false;
    // The level is read before the count is tested, so callers can use it whatever the result. It
    // stays 0 if the lookup sets nothing.
    if (level) {
        MDB_rte_node_block_type block;
        block.blk_id = cNone;
        *level = 0;
        RTE_get_node_max_rte_lvl(view, route, &block, node, level);
    }
    // Several adjacencies over the same link leave the heading ambiguous. The callers then search
    // without a heading rather than with a wrong one.
    if (count != 1) return false;
    *out = list[0];
    return true;
}

// The junction-view step reader's view of the route: a record index as the node key.
struct JcvRoute_t {
    RTE_wa_type* route;
    MDB_rte_type const* rte;
    MDB_rte_goal_type const* start;
};

// The key is a record index, so the next node is simply the next record. After the last record the
// answer is MDB_NONE.
int JcvNext(std::uint32_t key, std::uint32_t* next, void* context) {
    auto const* c = static_cast<JcvRoute_t const*>(context);
    if (key + 1 >= c->rte->lnk_cnt) return MDB_NONE;
    *next = key + 1;
    return MDB_DONE;
}

int JcvLink(std::uint32_t key, mdb_jcv_rte_link_info_type* info, void* context) {
    auto const* c = static_cast<JcvRoute_t const*>(context);
    if (key >= c->rte->lnk_cnt) return MDB_NONE;
    Link_t const& r = c->rte->links[key];
    info->map_id = r.lnk_map_id;
    info->node = MDB_rte_lnk_node(&r);
    // A missing link is reported as -1 instead of the 24-bit marker, and so is the next link when
    // the records end here.
    info->link = HasLink(r) ? static_cast<std::int32_t>(MDB_rte_lnk_id(&r)) : -1;
    info->next_link = key + 1 < c->rte->lnk_cnt && HasLink(c->rte->links[key + 1])
                          ? static_cast<std::int32_t>(MDB_rte_lnk_id(&c->rte->links[key + 1]))
                          : -1;
    info->dir = Along(r);
    info->side = info->dir;
    // The first record has no record before it, so its side comes from the start goal: 1 if the
    // route leaves by end B, 0 otherwise.
    if (key == 0) {
        info->side = c->start->node_b != cNone && (c->start->node_b & cNoLink) == info->node ? 1 : 0;
    }
    return MDB_DONE;
}

// Passes the request to the caller's callback with the caller's own data. Without a callback it
// fails.
int JcvIterate(std::uint8_t request, MDB_jcv_wa_tag_type* junction, void* context) {
    auto* route = static_cast<RTE_wa_type*>(context);
    return route->jcv_fn ? route->jcv_fn(request, junction, route->jcv_ud) : MDB_FAILED;
}

}  // namespace

// ---- Supporting operations.

int open_maneuver_map(RTE_wa_type* route, rte_maneuver_wa_type* wa, std::uint32_t mapId) {
    // Consecutive records mostly share a map, so this test makes the call cheap enough to use for
    // each record. Map and view must both match, because they are used together.
    if (wa->map && wa->view && wa->map->values.map_id == mapId && wa->view->values.map_id == mapId) return MDB_DONE;
    // Only the area opened here is closed. The basemap's area belongs to the route and is merely
    // borrowed.
    if (wa->map == &wa->own_map) MDB_close(&wa->own_map);
    // Both pointers are cleared before anything can fail. After a failed open the shortcut above
    // then can't accept a half-changed state.
    wa->map = nullptr;
    wa->view = nullptr;
    std::uint16_t const index = IndexOf(route, mapId);
    if (index == 0xFFFF) return MDB_FAILED;
    MDB_rte_nod_wa_type* view = route->maps[index];
    // Views with both low flags set may have been closed in the meantime, so they are fetched
    // through the call for such maps instead of straight from the table.
    if ((view->values.open_flags & 3u) == 3u) view = RTE_get_auto_close_map(route, index);
    if (!view) return MDB_FAILED;
    if (route->bmap_wa && index == route->bmap_idx) {
        wa->map = route->bmap_wa;
    } else {
        // A map other than the basemap gets an area of its own, opened by the view's map name. It
        // stays open until a record on another map comes up or the pass ends.
        if (int const status = MDB_open(&wa->own_map, view->values.map_name, nullptr, view->user_hndl)) return status;
        wa->map = &wa->own_map;
    }
    wa->view = view;
    MDB_set_rsltn(wa->map, 24, 0);
    return MDB_DONE;
}

// Carries the route over to another map. The node of record `index` is snapped onto `search`, with
// the arrival heading as a hint, and the snapped piece fills both the transition record and record
// `index`. Record `index + 1` must exist, since its node has to be an end of the link found.
int setup_to_map_jump(RTE_wa_type* route, MDB_work_area_tag_type* search, std::uint32_t radius,
                      rte_maneuver_wa_type* wa, MDB_rte_jump_type* jump, MDB_rte_type* rte, std::uint16_t index,
                      std::uint8_t* angle) {
    Link_t& rec = rte->links[index];
    // The first record has no record before it and is reached over the start goal's link.
    std::uint32_t const previousLink =
        index == 0 ? route->bwd.target->lnk_ofs & cNoLink : MDB_rte_lnk_id(&rte->links[index - 1]);
    MDB_adj_node_info_type arriving;
    std::uint8_t level = 0;
    wa->node = MDB_rte_node_info_type{};
    bool const known =
        SingleAdjacency(route, wa->view, MDB_rte_lnk_node(&rec), previousLink, &arriving, &level, &wa->node);
    if (wa->node.node_id != MDB_rte_lnk_node(&rec)) return MDB_FAILED;
    MDB_rte_node_block_type block;
    wa->node.node_id = MDB_rte_lnk_node(&rec);
    if (int const status = RTE_get_node_info(wa->view, &block, &wa->node, route)) return status;
    // An adjacency's bearing leaves the node, so the one over the arriving link points back. Half
    // a turn gives the travel heading: 200 becomes 72, and 40 wraps round to 168.
    std::uint8_t const heading = known ? static_cast<std::uint8_t>(arriving.adj_bearing - 128) : 0;
    wa->goal = MDB_rte_goal_type{};
    // Heading 0 would be a real direction, so a separate argument tells whether the heading is
    // known.
    if (int const status = rte_find_nrst_node(route, search, &wa->node.posn, &wa->goal, 1, heading, known ? 1 : 0,
                                              radius, level == 0 ? 1 : 0, 0)) {
        return status;
    }
    bool atB = false;
    // Finding some link nearby isn't enough: it must end at the node where the route goes on, or
    // the two maps' records wouldn't join.
    if (FillFromGoal(wa->goal, MDB_rte_lnk_node(&rte->links[index + 1]), jump, rec, &atB)) return MDB_FAILED;
    // The arrival heading at that end, from the goal point along its link; a goal on the node itself has no piece to
    // arrive by, and the route arrives as it left the other map.
    std::uint32_t const piece = atB ? wa->goal.dist_b : wa->goal.dist_a;
    *angle = piece == 0 && known ? heading : static_cast<std::uint8_t>((atB ? wa->goal.brg_b : wa->goal.brg_a) - 128);
    return MDB_DONE;
}

// Gives the bearing on which the route leaves the record's node when `leaving` is set, and
// otherwise the heading on which it arrives. Both come from the node's adjacencies, except at the
// two ends of the route, where the goals hold them.
int get_outgoing_bearing(RTE_wa_type* route, MDB_rte_type const* rte, std::uint32_t index, std::uint8_t leaving,
                         std::uint8_t* bearing) {
    Link_t const& rec = rte->links[index];
    std::uint32_t const node = MDB_rte_lnk_node(&rec);
    auto const atEnd = [&](MDB_rte_goal_type const* goal, std::uint8_t* out) {
        if (goal->node_a != cNone && (goal->node_a & cNoLink) == node) {
            *out = goal->brg_a;
        } else if (goal->node_b != cNone && (goal->node_b & cNoLink) == node) {
            *out = goal->brg_b;
        } else {
            return 1;
        }
        return 0;
    };
    // The last record runs to the destination goal, somewhere along a link. The goal's own bearing
    // describes that piece.
    if (leaving && index + 1 == rte->lnk_cnt) return atEnd(route->fwd.target, bearing);
    // The mirror case at the start: the bearing points from the node back to the goal, so it is
    // turned by 128 to give the heading of travel.
    if (!leaving && index == 0) {
        if (int const status = atEnd(route->bwd.target, bearing)) return status;
        *bearing = static_cast<std::uint8_t>(*bearing - 128);
        return MDB_DONE;
    }
    Link_t const& by = leaving ? rec : rte->links[index - 1];
    std::uint32_t const link = MDB_rte_lnk_id(&by);
    // Arriving, the adjacency over the previous link is seen from its far end. Its direction is
    // therefore the opposite of the one the previous record travels.
    std::uint8_t const direction = leaving ? Along(rec) : static_cast<std::uint8_t>(Along(by) ^ 1u);
    std::array<MDB_adj_node_info_type, 30> list;
    std::uint8_t count = 0;
    if (int const status =
            ListAdjacencies(route, RTE_get_map_by_id(route, rec.lnk_map_id, 1), node, &link, list, &count)) {
        return status;
    }
    for (std::uint8_t k = 0; k < count; ++k) {
        // A link that passes through the node has an adjacency each way. Only the one in the
        // wanted direction lies on the route.
        if (Forward(list[k]) != (direction != 0)) continue;
        *bearing = leaving ? list[k].adj_bearing : static_cast<std::uint8_t>(list[k].adj_bearing - 128);
        return MDB_DONE;
    }
    // No adjacency is not an error here. Arrival takes MDB_NONE as no turn.
    return MDB_NONE;
}

// Splits a record so that the piece touching record `*index`'s node is a single adjacency: the
// first piece of that record going forward, the last piece of the one before going backward. It
// changes nothing if the piece already is one. Backward insertion moves the junction's record up,
// and `*index` follows it.
int expand_adjacency(RTE_wa_type* route, MDB_rte_type* rte, std::uint32_t* index, void const* roomEnd,
                     std::uint8_t forward) {
    std::uint32_t const i = *index;
    if (!forward && i == 0) return MDB_FAILED;
    Link_t* const r = rte->links;
    // This reference stays good across the insertion, because the new slot lies above the split
    // record in both directions.
    Link_t& split = forward ? r[i] : r[i - 1];
    std::uint32_t const node = MDB_rte_lnk_node(&r[i]);
    std::uint32_t const link = MDB_rte_lnk_id(&split);
    std::uint8_t const direction = forward ? Along(split) : static_cast<std::uint8_t>(Along(split) ^ 1u);
    // The node at the far end of the record to split. The last record has none, so cNone stands in
    // for it going forward.
    std::uint32_t const target =
        forward ? (i + 1 < rte->lnk_cnt ? MDB_rte_lnk_node(&r[i + 1]) : cNone) : MDB_rte_lnk_node(&r[i - 1]);
    MDB_rte_nod_wa_type* view = RTE_get_map_by_id(route, r[i].lnk_map_id, 1);
    std::array<MDB_adj_node_info_type, 30> list;
    std::uint8_t count = 0;
    if (int const status = ListAdjacencies(route, view, node, &link, list, &count)) return status;
    MDB_adj_node_info_type const* entry = nullptr;
    for (std::uint8_t k = 0; k < count && !entry; ++k) {
        if (Forward(list[k]) == (direction != 0)) entry = &list[k];
    }
    // The route's link must leave the node in the route's direction; if it doesn't, records and
    // map disagree.
    if (!entry) return MDB_FAILED;
    // The neighbour is already the record's other node, or there is no neighbour to split at.
    if (entry->adj_node == target || entry->adj_node == cNone) return MDB_DONE;
    MDB_adj_node_info_type const step = *entry;

    // The turn angle at the neighbour: its leaving bearing over the link minus its arrival heading.
    std::array<MDB_adj_node_info_type, 30> there;
    std::uint8_t thereCount = 0;
    MDB_rte_node_info_type neighbour;
    if (int const status = ListAdjacencies(route, view, step.adj_node, &link, there, &thereCount, &neighbour)) {
        return status;
    }
    std::uint8_t const along = Along(split);
    std::uint8_t leave = 0, arrive = 0;
    bool haveLeave = false, haveArrive = false;
    for (std::uint8_t k = 0; k < thereCount; ++k) {
        bool const f = Forward(there[k]);
        // At the neighbour, the adjacency in the travel direction gives the leaving bearing, and
        // the opposite one, turned by 128, the arrival heading. With a leaving bearing of 70 and a
        // way back of 190, the heading is 62 and the bend 8.
        if (!haveLeave && f == (along != 0)) {
            leave = there[k].adj_bearing;
            haveLeave = true;
        } else if (!haveArrive && f != (along != 0)) {
            arrive = static_cast<std::uint8_t>(there[k].adj_bearing - 128);
            haveArrive = true;
        }
    }
    // If either side is missing, the bend is taken as straight.
    std::uint8_t const angle = haveLeave && haveArrive ? static_cast<std::uint8_t>(leave - arrive) : 0;

    // The piece next to the node is the adjacency's; the split record keeps the rest.
    Link_t piece = split;
    // The piece starts without a maneuver. The junction that wanted the split sets its own on the
    // record it is working on.
    piece.mnvr = 0;
    piece.mnvr_posn[0] = neighbour.posn.lat;
    piece.mnvr_posn[1] = neighbour.posn.lon;
    piece.lnk_map_id = view->values.map_id;
    MDB_rte_set_lnk_id(&piece, link);
    MDB_rte_set_lnk_node(&piece, step.adj_node);
    // The flags are built anew instead of copied, so lane, junction-view and end-node bits of the
    // split record don't spread to the piece.
    piece.lnk_flags =
        (angle >> 2) | (along ? MDB_LNK_ALONG : 0u) | ((step.adj_class & 0x20u) ? MDB_LNK_CATEGORY_2 : 0u);
    // Held at 0, since the recorded length may be shorter than the adjacency and an unsigned
    // difference would wrap.
    std::uint32_t const rest = split.lnk_len > step.adj_dist ? split.lnk_len - step.adj_dist : 0;
    if (forward) {
        // Record i runs from its node to the neighbour, the new one from there on.
        piece.lnk_len = rest;
        piece.lnk_time = 0;
        // Insertion comes before any length changes, so running out of room leaves the records as
        // they were.
        if (int const status = InsertAt(rte, i + 1, roomEnd)) return status;
        // The two lengths still add up to the old one: 500 with a step of 120 gives 120 and 380,
        // and 100 with the same step gives 100 and 0.
        r[i].lnk_len = std::min(step.adj_dist, r[i].lnk_len);
        r[i + 1] = piece;
        return MDB_DONE;
    }
    // Going backward, the new piece lies between the neighbour and the junction and takes the
    // step. The split record keeps what is left before it.
    piece.lnk_len = std::min(step.adj_dist, split.lnk_len);
    piece.lnk_time = 0;
    if (int const status = InsertAt(rte, i, roomEnd)) return status;
    r[i - 1].lnk_len = rest;
    r[i] = piece;
    *index = i + 1;
    return MDB_DONE;
}

// Reads the guidance attributes at both ends of the stretch from node A to node B, and whether a
// road sign lies on it. The results are cleared first, so each early return means none: attributes
// and sign 0, and indexes 0xFFFF unless both nodes were found.
void is_guidance_seg(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t nodeA, std::uint32_t nodeB,
                     std::uint8_t mask, std::uint8_t* sign, std::uint16_t* indexA, std::uint16_t* indexB,
                     std::uint8_t* attrA, std::uint8_t* attrB) {
    *sign = 0;
    *attrA = *attrB = 0;
    *indexA = *indexB = 0xFFFF;
    std::uint32_t position = 0;
    std::uint8_t kind = 0, first = 0;
    if (mdb_get_seg_guidance_offset(wa, hdr, &position, &kind, &first) != MDB_DONE) return;
    // Links with neither guidance nor signs end here, before the costlier search for the nodes'
    // points.
    if (kind == 0 && !first) return;
    std::uint16_t a = 0xFFFF, b = 0xFFFF;
    if (MDB_get_node_segpoint_idx(wa, nodeA, hdr, &a, nullptr) != MDB_DONE) return;
    if (MDB_get_node_segpoint_idx(wa, nodeB, hdr, &b, nullptr) != MDB_DONE) return;
    *indexA = a;
    *indexB = b;
    // Points are numbered along the link, which may run against A to B. The lookups need the lower
    // index first, and the attributes are exchanged back afterwards so that each belongs to its
    // own node.
    bool const exchanged = a > b;
    if (exchanged) std::swap(a, b);
    if (kind != 0) {
        std::uint8_t atA = 0, atB = 0;
        mdb_get_seg_guidance_attrs(wa, position, kind, a, &atA);
        atA &= mask;
        // A stretch from point a to point b covers segments a to b - 1. Points 3 and 4 share
        // segment 3, so one read serves both ends; points 3 and 7 need segments 3 and 6.
        if (b == a + 1) {
            atB = atA;
        } else if (b > 0) {
            // Only reached with b above 0, as b - 1 would otherwise wrap to 65535.
            mdb_get_seg_guidance_attrs(wa, position, kind, static_cast<std::uint16_t>(b - 1), &atB);
            atB &= mask;
        }
        *attrA = exchanged ? atB : atA;
        *attrB = exchanged ? atA : atB;
    }
    if (first) {
        // The sign search is limited to this stretch of this link, so signs further along don't
        // count.
        MDB_rte_sign_sws_type walk;
        walk.lower = a;
        walk.upper = b;
        walk.link = hdr->lnk_id;
        if (MDB_get_1st_road_sign(wa, &walk) == MDB_DONE) *sign = 1;
    }
}

// Uses a header of its own, so the one loaded for the junction's leaving link isn't disturbed. A
// link without guidance is a success with attribute 0; only an unreadable header gives an error.
int get_guidance_seg(MDB_work_area_tag_type* wa, std::uint32_t nodeA, std::uint32_t nodeB, std::uint32_t link,
                     std::uint8_t mask, std::uint8_t* attr) {
    *attr = 0;
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = link;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    std::uint8_t sign = 0, atB = 0;
    std::uint16_t ia = 0, ib = 0;
    is_guidance_seg(wa, &hdr, nodeA, nodeB, mask, &sign, &ia, &ib, attr, &atB);
    return MDB_DONE;
}

// Keeps the junction-view map in step with the record's map. Finding none is normal and leaves
// `map_present` 0, which switches off the link lookup and JunctionView.
int update_jcv_map_wa(jcv_wa_tag_type* state, RTE_wa_type* route, std::uint32_t mapId) {
    // Map id 0 is looked up anew each time and never taken from the state.
    if (state->map_id == mapId && mapId != 0) return MDB_DONE;
    state->map_id = mapId;
    // The link data belongs to the map being left, and the same link id may exist on the next one,
    // so it is dropped first.
    state->link.lnk_id = cNone;
    state->link_present = 0;
    state->map_present = 0;
    if (!route->jcv_fn) return MDB_DONE;
    int const status = MDB_jcv_find_jcv_map_wa(mapId, &state->jcv, &state->map, JcvIterate, route);
    // The search can succeed with another map, so the id is compared as well.
    state->map_present = status == MDB_DONE && state->map.map_id == mapId ? 1 : 0;
    return status == MDB_NONE ? MDB_DONE : status;
}

int update_jcv_link_wa(jcv_wa_tag_type* state, RTE_wa_type*, std::uint32_t linkId) {
    if (!state->map_present) {
        state->link.lnk_id = cNone;
        state->link_present = 0;
        return MDB_DONE;
    }
    // Also holds for a link that had no junction views: its id is kept, and the search isn't
    // repeated.
    if (state->link.lnk_id == linkId && linkId != cNone) return MDB_DONE;
    state->link_present = 0;
    int const status = mdb_jcv_find_info_for_link(&state->jcv, &state->map, linkId, &state->link);
    // Set after the search and whatever its result, so the state names the link asked for.
    state->link.lnk_id = linkId;
    if (status != MDB_DONE) return status == MDB_NONE ? MDB_DONE : status;
    state->link_present = 1;
    // The start of the link's path list is saved because a path search moves the position on.
    // JunctionView goes back to it before each search.
    state->first_path_pos = state->link.next_path_pos;
    state->first_more = state->link.more_paths;
    return MDB_DONE;
}

int jcv_open_nod(std::uint32_t mapId, MDB_rte_nod_wa_type** view, void* route) {
    *view = RTE_get_map_by_id(static_cast<RTE_wa_type*>(route), mapId, 1);
    return MDB_DONE;
}

// ---- The pass.

namespace {

// The pass's frame: what it carries from one record to the next.
struct Pass_t {
    RTE_wa_type* route;
    MDB_rte_type* rte;
    MDB_rte_goal_type const* start;
    MDB_rte_goal_type const* destination;
    void const* roomEnd;
    rte_maneuver_wa_type* wa;
    jcv_wa_tag_type* jcv;
    MDB_rte_cfg_type const* cfg;

    std::uint32_t meetingLocal = cNone;
    std::uint32_t meetingMap = 0;
    // Set after the record at the node where the two halves of the search met. From then on a
    // change of series takes jump value 4 instead of 3.
    bool pastMeeting = false;
    std::uint32_t jumpIndex = 0;  // The next transition record to fill.
    // Left by Transition at the snapped end and used by Arrival on the very next record.
    std::uint8_t jumpAngle = 0;

    // The arriving side of the next junction.
    LinkInfo_t in;
    std::uint32_t inLink = cNone;
    std::uint8_t inDir = 0;
    // The guidance attribute at the far end of the last leaving road, which is the near end of the
    // arriving road here.
    std::uint8_t gIn = 0;
    std::uint8_t inOnceBefore = 0;
    std::uint8_t signBefore = 0;
    bool havePrevTopo = false;
    bool roundaboutStart = false;
    std::uint8_t prevKind = 0;
    std::uint8_t prevLane = 0;
    // How many more records the current run of lanes covers. It counts down record by record.
    std::uint32_t laneMore = 0;
    // These add up over consecutive roundabout records, since one ring may span several.
    // RoundaboutExit uses them and sets them back to 0.
    std::uint8_t exitsRight = 0, exitsLeft = 0;

    LinkInfo_t out;  // The record's own link.

    // Fetch it again after a call that may insert records, and don't keep references across such
    // calls.
    Link_t* r() const { return rte->links; }
};

// Snaps record i + 1's node onto record i's map (jump values 2 and 4).
int SnapBack(Pass_t& p, std::uint32_t i, std::uint32_t radius, MDB_rte_jump_type* jump) {
    Link_t* const r = p.r();
    Link_t const& next = r[i + 1];
    MDB_rte_nod_wa_type* nextView = RTE_get_map_by_id(p.route, next.lnk_map_id, 1);
    if (!nextView) return MDB_FAILED;
    MDB_adj_node_info_type leaving;
    std::uint8_t level = 0;
    MDB_rte_node_info_type node;
    bool const known =
        SingleAdjacency(p.route, nextView, MDB_rte_lnk_node(&next), MDB_rte_lnk_id(&next), &leaving, &level, &node);
    if (node.node_id != MDB_rte_lnk_node(&next)) return MDB_FAILED;
    MDB_rte_node_block_type block;
    if (int const status = RTE_get_node_info(nextView, &block, &node, p.route)) return status;
    p.wa->goal = MDB_rte_goal_type{};
    // The search goes backward from the next record's node, so the leaving bearing is turned by
    // half.
    std::uint8_t const bearing = known ? static_cast<std::uint8_t>(leaving.adj_bearing + 128) : 0;
    if (int const status = rte_find_nrst_node(p.route, p.wa->map, &node.posn, &p.wa->goal, 0, bearing, known ? 1 : 0,
                                              radius, level == 0 ? 1 : 0, 0)) {
        return status;
    }
    bool atB = false;
    // The link found must end at record i's node, where the route is still on this map.
    if (FillFromGoal(p.wa->goal, MDB_rte_lnk_node(&r[i]), jump, r[i], &atB)) return MDB_FAILED;
    p.jumpAngle = atB ? p.wa->goal.brg_b : p.wa->goal.brg_a;
    return MDB_DONE;
}

// Gives the next unused transition record, or null when there are none left. Callers move
// `jumpIndex` on themselves.
MDB_rte_jump_type* NextJump(Pass_t& p) {
    return p.jumpIndex < p.rte->jmp_rec_cnt && p.rte->jmp_recs ? &p.rte->jmp_recs[p.jumpIndex] : nullptr;
}

// A record where the route leaves its map.
int Transition(Pass_t& p, std::uint32_t i) {
    Link_t* const r = p.r();
    Link_t& rec = r[i];
    // The category bit carries over from the road that leads here, and for the first record from
    // the start goal.
    bool const category =
        i == 0 ? (p.start->flags & MDB_GOAL_CATEGORY_2) != 0 : (r[i - 1].lnk_flags & MDB_LNK_CATEGORY_2) != 0;
    if (category) rec.lnk_flags |= MDB_LNK_CATEGORY_2;
    Link_t const& next = r[i + 1];
    // A linkless record followed by one of its own map is accepted only if both stand on the same
    // node and records lie on either side. It then takes the link and jump value of the record
    // before.
    if (next.lnk_map_id == rec.lnk_map_id) {
        if (i == 0 || i + 2 >= p.rte->lnk_cnt || MDB_rte_lnk_node(&next) != MDB_rte_lnk_node(&rec)) return MDB_FAILED;
        MDB_rte_set_lnk_id(&rec, MDB_rte_lnk_id(&r[i - 1]));
        std::uint8_t const g = Jump(r[i - 1]);
        rec.mnvr = static_cast<std::uint8_t>(RTE_TURN_MAP_ENTER | g << 5);
        if (g != 0) {
            // A nonzero jump value uses up a transition record, so the index has to move on here
            // too, or later arrivals would fill the wrong one.
            if (!NextJump(p)) return MDB_FAILED;
            ++p.jumpIndex;
        }
        return MDB_DONE;
    }
    MDB_rte_nod_wa_type const* here = RTE_get_map_by_id(p.route, rec.lnk_map_id, 0);
    MDB_rte_nod_wa_type* there = RTE_get_map_by_id(p.route, next.lnk_map_id, 1);
    if (!here || !there) return MDB_FAILED;
    std::uint8_t g = 0;
    // Maps of the same series and family need no snapping, so the value stays 0 and no transition
    // record is used.
    if (here->values.series != there->values.series || here->values.family != there->values.family) {
        g = p.pastMeeting ? 4 : 3;
    }
    // The basemap overrides the series test. Leaving it gives 2, and entering it gives 1.
    if (OnBasemap(p.route, rec.lnk_map_id)) g = 2;
    if (OnBasemap(p.route, next.lnk_map_id)) g = 1;
    rec.mnvr = static_cast<std::uint8_t>(RTE_TURN_MAP_LEAVE | g << 5);
    if (g == 0) return MDB_DONE;
    MDB_rte_jump_type* jump = NextJump(p);
    if (!jump) return MDB_FAILED;
    // Without a configuration the basemap is searched with radius 0.
    std::uint32_t const bmapRadius = p.cfg ? p.cfg->bmap_radius : 0;
    switch (g) {
        // Values 1 and 3 snap this record's node onto the map ahead. Values 2 and 4, in the
        // default branch, snap the next record's node back onto this map.
        case 1:
            return setup_to_map_jump(p.route, p.route->bmap_wa, bmapRadius, p.wa, jump, p.rte,
                                     static_cast<std::uint16_t>(i), &p.jumpAngle);
        case 3:
            if (int const status = RTE_open_series_map(there, &p.wa->series_map)) return status;
            return setup_to_map_jump(p.route, &p.wa->series_map, cJumpRadius, p.wa, jump, p.rte,
                                     static_cast<std::uint16_t>(i), &p.jumpAngle);
        default: return SnapBack(p, i, g == 2 ? bmapRadius : cJumpRadius, jump);
    }
}

// The first record on the next map.
int Arrival(Pass_t& p, std::uint32_t i) {
    Link_t& rec = p.r()[i];
    std::uint8_t const g = Jump(p.r()[i - 1]);
    rec.mnvr = static_cast<std::uint8_t>(RTE_TURN_MAP_ENTER | g << 5);
    std::uint8_t angle = p.jumpAngle;
    std::uint8_t bearing = 0;
    // For 1 and 3 `angle` is the arrival heading on the new map, and the turn is the leaving
    // bearing minus it.
    if (g == 1 || g == 3) {
        int const status = get_outgoing_bearing(p.route, p.rte, i, 1, &bearing);
        if (status != MDB_DONE && status != MDB_NONE) return status;
        std::uint8_t const d = static_cast<std::uint8_t>(bearing - angle);
        // Turns below 32 or above 224 count as straight: 20 and 240 both become 0, while 64 is
        // kept. So does a bearing that couldn't be found.
        angle = status == MDB_DONE && In(d, 32, 224) ? d : 0;
    } else if (g == 2 || g == 4) {
        int const status = get_outgoing_bearing(p.route, p.rte, i, 0, &bearing);
        if (status != MDB_DONE && status != MDB_NONE) return status;
        std::uint8_t const d = static_cast<std::uint8_t>(angle - bearing);
        angle = status == MDB_DONE && In(d, 32, 224) ? d : 0;
    }
    if (g >= 1 && g <= 4) {
        MDB_rte_jump_type* jump = NextJump(p);
        if (!jump) return MDB_FAILED;
        // Only the six angle bits change, which keeps the 0x40 end mark from the snapping. An
        // angle of 64 is stored as 16.
        jump->jmp_flags = (jump->jmp_flags & ~0x3Fu) | (angle >> 2);
        ++p.jumpIndex;
    }
    return MDB_DONE;
}

// Exits passed on the roundabout from record i's node to the next record's.
int RoundaboutWalk(Pass_t& p, std::uint32_t i) {
    Link_t* const r = p.r();
    std::uint32_t const target = MDB_rte_lnk_node(&r[i + 1]);
    std::uint32_t const nextLink = MDB_rte_lnk_id(&r[i + 1]);
    bool const leftHand = LeftHand(p.wa->view);
    std::uint32_t node = MDB_rte_lnk_node(&r[i]);
    std::uint32_t link = MDB_rte_lnk_id(&r[i]);
    std::uint8_t dir = Along(r[i]);
    std::uint32_t arrivingLink = p.inLink;
    std::uint8_t arrivingDir = p.inDir;
    // The node of record i was either counted as the last one of the previous walk or is where the
    // route enters, so it isn't counted. Only a route that starts on the ring counts it.
    bool count = i == 0 && p.roundaboutStart;
    std::array<MDB_adj_node_info_type, 30> list;
    for (std::uint32_t steps = 0;; ++steps) {
        if (steps >= cWalkLimit) return MDB_FAILED;
        std::uint8_t n = 0;
        if (int const status = ListAdjacencies(p.route, p.wa->view, node, nullptr, list, &n)) return status;
        int arrival = -1, continuation = -1;
        for (std::uint8_t k = 0; k < n; ++k) {
            // The way back over the arriving link is not an exit, so it is found first. It must
            // run against the direction of arrival.
            if (arrival < 0 && list[k].adj_lnk_ofs == arrivingLink && Forward(list[k]) != (arrivingDir != 0)) {
                arrival = k;
            }
            if (continuation < 0 && list[k].adj_lnk_ofs == link && Forward(list[k]) == (dir != 0)) continuation = k;
        }
        std::uint8_t form = 0;
        // Where the link ends at this node, the ring goes on over another link of form 2 that
        // isn't the one arrived by.
        for (std::uint8_t k = 0; k < n && continuation < 0; ++k) {
            if (k == arrival || list[k].adj_lnk_ofs == cNone) continue;
            if (int const status = RTE_get_link_guid_attr(p.wa->map, &p.wa->hdr, list[k].adj_lnk_ofs, &form)) {
                return status;
            }
            if (form == 2) continuation = k;
        }
        bool const last = node == target;
        if (count) {
            // Sides are judged against the direction in which the ring goes on, or failing that,
            // the direction of arrival.
            std::uint8_t const heading = continuation >= 0 ? list[continuation].adj_bearing
                                         : arrival >= 0    ? static_cast<std::uint8_t>(list[arrival].adj_bearing - 128)
                                                           : 0;
            bool right = false, left = false;
            for (std::uint8_t k = 0; k < n; ++k) {
                MDB_adj_node_info_type const& e = list[k];
                if (static_cast<int>(k) == arrival || static_cast<int>(k) == continuation) continue;
                // Roads that are one-way against the driver can't be left by, and the ring's own
                // link is no exit.
                if ((e.adj_flags & MDB_ADJ_ONEWAY_AGAINST) || e.adj_lnk_ofs == link) continue;
                // At the target node other links of form 2 still belong to the ring. The link the
                // route takes next is counted whatever its form.
                if (last && e.adj_lnk_ofs != nextLink) {
                    if (int const status = RTE_get_link_guid_attr(p.wa->map, &p.wa->hdr, e.adj_lnk_ofs, &form)) {
                        return status;
                    }
                    if (form == 2) continue;
                }
                // Roads closed by the configuration aren't counted, except the one the route
                // itself takes.
                if (p.cfg && RTE_is_link_closed(p.cfg, e.adj_flags) && e.adj_lnk_ofs != nextLink) continue;
                std::uint8_t const c = static_cast<std::uint8_t>(e.adj_bearing - heading);
                // A clockwise difference below 145, or 112 in left-hand traffic, is an exit on the
                // right. With heading 64, a road at 100 differs by 36 and is right; one at 10
                // differs by 202 and is left.
                if (c < (leftHand ? 112 : 145)) {
                    right = true;
                } else {
                    left = true;
                }
            }
            // A node adds at most one per side, so two roads leaving on the right at the same node
            // count as one exit.
            p.exitsRight = static_cast<std::uint8_t>(p.exitsRight + (right ? 1 : 0));
            p.exitsLeft = static_cast<std::uint8_t>(p.exitsLeft + (left ? 1 : 0));
        }
        // Tested only after counting, because the exit at the target node belongs to the total.
        if (last) return MDB_DONE;
        if (continuation < 0 || list[continuation].adj_node == cNone) return MDB_FAILED;
        arrivingLink = link = list[continuation].adj_lnk_ofs;
        arrivingDir = dir = Forward(list[continuation]) ? 1 : 0;
        node = list[continuation].adj_node;
        count = true;
    }
}

// A keep at junction i may belong to an earlier fork on the arriving road.
int LookBack(Pass_t& p, std::uint32_t* index, rte_topology_type const& topo, std::uint8_t kind) {
    std::uint32_t const i = *index;
    Link_t* r = p.r();
    // N is the node being looked at, S the way walked back from junction i, and D the part of it
    // since the last record node. Record k is the one whose stretch holds N.
    std::uint32_t N = topo.in_adj.adj_node;
    std::uint32_t S = topo.in_adj.adj_dist;
    std::uint32_t D = S;
    std::uint32_t k = i - 1;
    std::uint32_t towardsLink = MDB_rte_lnk_id(&r[k]);
    std::uint8_t towardsDir = Along(r[k]);
    MDB_adj_node_info_type straight = topo.straight_adj;  // Of the node walked before.
    MDB_adj_node_info_type arrived = topo.in_adj;
    scposn_type forkPosn;
    rte_topology_type& t = p.wa->prev_topo;
    bool fork = false;
    for (std::uint32_t steps = 0; S < cLookBackUnits && !fork; ++steps) {
        if (steps >= cWalkLimit) return MDB_DONE;
        // Node ids and links mean nothing on another map, so the look-back ends at a map change.
        if (r[k + 1].lnk_map_id != r[k].lnk_map_id) return MDB_DONE;
        // N is record k's own node. If it already has a maneuver the search ends; otherwise the
        // walk goes on into the record before, and D restarts at 0 because N now sits on a record.
        if (N == MDB_rte_lnk_node(&r[k])) {
            if (Kind(r[k]) != 0 || k == 0) return 0;
            towardsLink = MDB_rte_lnk_id(&r[k]);
            towardsDir = Along(r[k]);
            --k;
            D = 0;
            continue;
        }
        std::uint8_t form = 0;
        std::uint32_t const link = MDB_rte_lnk_id(&r[k]);
        if (int const status = RTE_get_link_guid_attr(p.wa->map, &p.wa->hdr, link, &form)) return status;
        std::uint8_t towardsForm = form;
        if (towardsLink != link) {
            if (int const status = RTE_get_link_guid_attr(p.wa->map, &p.wa->hdr, towardsLink, &towardsForm)) {
                return status;
            }
        }
        if (int const status =
                get_maneuver_topology(p.route, p.wa, N, &forkPosn, 0, link, Along(r[k]), form, towardsLink, towardsDir,
                                      towardsForm, &t, nullptr, nullptr, nullptr)) {
            return status;
        }
        // A real choice of roads ahead ends the walk. A node with a single way ahead, or with only
        // a pair, is passed.
        if (!t.only_pair && t.ahead_cnt > 1) {
            fork = true;
            break;
        }
        if (!t.in_found || t.in_adj.adj_node == cNone) return MDB_DONE;
        straight = t.straight_adj;
        arrived = t.in_adj;
        N = t.in_adj.adj_node;
        S += t.in_adj.adj_dist;
        D += t.in_adj.adj_dist;
        towardsLink = link;
        towardsDir = Along(r[k]);
    }
    if (!fork) return MDB_DONE;
    // The fork counts only if its ramps all leave on one side, nothing but ramps leaves there, the
    // roads are of class 3 or more, and the record isn't a map transition.
    std::uint8_t const L = t.left_ramp_n, R = t.right_ramp_n;
    if (L == R || t.same_ramp_n != 0 || t.max_spd_cls < 3 || t.max_road_cls < 3 || L != t.left_cnt ||
        R != t.right_cnt || Kind(r[k]) == RTE_TURN_MAP_LEAVE || Kind(r[k]) == RTE_TURN_MAP_ENTER) {
        return 0;
    }
    std::uint8_t changed = 0;
    // A keep left with ramps only on the left at the earlier fork needs a keep right there first,
    // to stay off them. The other side is the mirror image, and other combinations change nothing.
    if (kind == RTE_TURN_KEEP_LEFT && L > 0 && R == 0) changed = RTE_TURN_KEEP_RIGHT;
    if (kind == RTE_TURN_KEEP_RIGHT && R > 0 && L == 0) changed = RTE_TURN_KEEP_LEFT;
    if (!changed) return MDB_DONE;
    // The fork lies on an existing record, so its maneuver is set in place and nothing is
    // inserted.
    if (D == 0) {
        r[k + 1].mnvr = changed;
        return MDB_DONE;
    }
    Link_t piece = r[k];
    std::uint32_t const before = r[i - 1].lnk_flags & ~MDB_LNK_END_NODE;
    if (int const status = InsertAt(p.rte, k + 1, p.roomEnd)) return status;
    r = p.r();
    MDB_rte_set_lnk_node(&piece, N);
    // The length is limited to what record k has, so the subtraction on the next line can't wrap.
    // A record of 900 with D at 300 is split into 600 and 300.
    piece.lnk_len = std::min(D, r[k].lnk_len);
    r[k].lnk_len -= piece.lnk_len;
    r[k].lnk_flags = before;
    piece.lnk_time = 0;
    piece.lnk_spd_cls = SpeedClass(straight);
    piece.mnvr_posn[0] = forkPosn.lat;
    piece.mnvr_posn[1] = forkPosn.lon;
    piece.mnvr = changed;
    std::uint8_t const angle = static_cast<std::uint8_t>(straight.adj_bearing - arrived.adj_bearing - 128);
    piece.lnk_flags =
        (angle >> 2) | (Along(r[k]) ? MDB_LNK_ALONG : 0u) | ((straight.adj_class & 0x20u) ? MDB_LNK_CATEGORY_2 : 0u);
    r[k + 1] = piece;
    *index = i + 1;
    return MDB_DONE;
}

// Whether a junction-view path of the record's link starts here and follows the route.
int JunctionView(Pass_t& p, std::uint32_t i, bool* matched) {
    *matched = false;
    jcv_wa_tag_type& j = *p.jcv;
    if (!j.map_present || !j.link_present) return MDB_DONE;
    // An earlier search may have used up the list, so it is put back to the link's first path.
    j.link.next_path_pos = j.first_path_pos;
    j.link.more_paths = j.first_more;
    JcvRoute_t context{p.route, p.rte, p.start};
    mdb_jcv_rte_link_info_type info;
    JcvLink(i, &info, &context);
    mdb_jcv_path_info_ws_tag_type path;
    mdb_jcv_get_path_for_rte_node_wa_tag_type request;
    request.junction = &j.jcv;
    request.path = &path;
    request.node_key = i;
    request.next_fn = JcvNext;
    request.next_ud = &context;
    request.link_fn = JcvLink;
    request.link_ud = &context;
    request.iter_fn = JcvIterate;
    request.iter_ud = p.route;
    request.view_fn = jcv_open_nod;
    request.view_ud = p.route;
    int const status = mdb_jcv_find_route_path(&request, &j.map, &j.link, &info);
    // No path that fits the route is a normal outcome and leaves `matched` false.
    if (status == MDB_NONE) return MDB_DONE;
    if (status != MDB_DONE) return status;
    *matched = true;
    return MDB_DONE;
}

// The merge of this junction's kind `*kv` with the previous record's.
bool Merge(Pass_t& p, std::uint32_t i, std::uint8_t* kv, std::uint8_t sign) {
    Link_t* const r = p.r();
    Link_t& prev = r[i - 1];
    std::uint8_t const P0 = Kind(prev);
    // Returning false means the two junctions stay apart. True doesn't promise a change: it also
    // covers pairs looked at and left alone, and either way Junction makes no look-back.
    if (p.gIn == 0 && sign) return false;
    if (P0 == 0 || P0 == RTE_TURN_ROUNDABOUT || P0 == RTE_TURN_ATTR5) return false;
    // A named arriving road is worth announcing by itself, so the two turns stay apart unless that
    // road is of form 3.
    if (ValidLabel(p.in.label) && p.in.form != 3) return false;
    // Without guidance on the arriving road, only a stretch shorter than 101 and shorter than the
    // leaving record is merged. Longer ones are left as they are.
    if (p.gIn == 0 && !(prev.lnk_len < 101 && prev.lnk_len < r[i].lnk_len)) return true;
    std::uint8_t P = P0;
    std::uint8_t K = *kv & cKindMask;
    std::uint8_t detail = *kv & cDetailMask;
    std::uint8_t const a = Angle(r[i]), pa = Angle(prev);
    bool const leftHand = LeftHand(p.wa->view);
    auto const widen = [](std::uint8_t k) {
        return k == RTE_TURN_BEAR_RIGHT ? RTE_TURN_RIGHT : k == RTE_TURN_BEAR_LEFT ? RTE_TURN_LEFT : k;
    };
    // A fork gives way to a real turn right after it, and its 0x40 detail goes with it.
    if (P == RTE_TURN_FORK && K != 0) {
        prev.mnvr &= static_cast<std::uint8_t>(~0x40u);
        P = 0;
    }
    // The end of a short ramp says little, so the pair becomes one turn on the previous record: a
    // keep turns into a full turn the same way, and other kinds are worked out from the previous
    // angle, or from this one if that is 0.
    if (K == RTE_TURN_RAMP_END && (P == RTE_TURN_RAMP || p.gIn != 0 || prev.lnk_len <= 75)) {
        rte_topology_type const& before = p.wa->prev_topo;
        // The ramp end is kept when the previous road had a sign or the earlier junction was all
        // ramps or asked for a keep.
        bool const keepIt = p.signBefore || (p.havePrevTopo && (before.all_ramp || before.hint_keep));
        if (!keepIt) {
            P = P == RTE_TURN_KEEP_RIGHT  ? RTE_TURN_RIGHT
                : P == RTE_TURN_KEEP_LEFT ? RTE_TURN_LEFT
                                          : rte_base_kind(pa != 0 ? pa : a);
            P = widen(P);
            K = 0;
            detail = 0;
        }
    }
    // The previous ramp end is dropped and this record gets a plain turn from its own angle. A
    // fork stays a fork.
    if (P == RTE_TURN_RAMP_END && (p.gIn != 0 || K != 0)) {
        P = 0;
        if (K != RTE_TURN_FORK) K = rte_base_kind(a != 0 ? a : pa);
    }
    bool const turnKind = In(K, 1, 7) || K == RTE_TURN_KEEP_LEFT || K == RTE_TURN_KEEP_RIGHT;
    bool const previousTurns = In(P, 1, 8) || P == RTE_TURN_KEEP_LEFT || P == RTE_TURN_KEEP_RIGHT;
    // Between two links of form 3 nothing is combined. This case has to come first, as the ones
    // below would otherwise take such pairs.
    if (p.in.form == 3 && p.out.form == 3) {
    } else if (P == RTE_TURN_EXIT_RIGHT || P == RTE_TURN_EXIT_LEFT || P == RTE_TURN_EXIT_RIGHT_HIGH ||
               P == RTE_TURN_EXIT_LEFT_HIGH) {
        K = 0;
    } else if (turnKind) {
        // Both angles must bend the same way. Up to 47 or above 208 is enough without guidance,
        // and with it the limits widen to 79 and 176. Angles 40 and 30 thus become a single turn
        // on the previous record, with a bear widened to a full turn.
        bool const sameSide = (p.gIn != 0 && ((a <= 79 && pa <= 79) || (a > 176 && pa > 176))) ||
                              (a <= 47 && pa <= 47) || (a > 208 && pa > 208);
        if (sameSide) {
            P = widen(K);
            K = 0;
            detail = 0;
        }
    } else if (K == RTE_TURN_RAMP && In(P, 2, 6)) {
        K = 0;
        detail = 0;
    } else if (K == RTE_TURN_ROUNDABOUT && P == (leftHand ? RTE_TURN_KEEP_RIGHT : RTE_TURN_KEEP_LEFT)) {
    } else if (K != 0 && previousTurns) {
        // The turn before gives way to this junction's kind. For a ramp the detail moves over too,
        // and 0x40 is added if the old kind was 5 to 7 or a keep left, so the side isn't lost.
        std::uint8_t const old = P;
        P = K;
        if (K == RTE_TURN_RAMP) {
            prev.mnvr = static_cast<std::uint8_t>((prev.mnvr & ~cDetailMask) | detail);
            if (In(old, 5, 7) || old == RTE_TURN_KEEP_LEFT) prev.mnvr |= 0x40;
        }
        K = 0;
        detail = 0;
    }
    // The record is written only if its kind changed. Its name is left out when the arriving road
    // has guidance or no label.
    if (P != P0) {
        SetKind(prev, P);
        if (p.gIn != 0 || !ValidLabel(p.in.label)) prev.mnvr |= RTE_MNVR_SKIP_NAME;
    }
    *kv = static_cast<std::uint8_t>(K | detail);
    return true;
}

// The exit of a roundabout from the counts of the walk.
std::uint8_t RoundaboutExit(Pass_t& p, std::uint8_t K) {
    // The counters are cleared as they are taken, so the next roundabout starts from 0.
    std::uint8_t const rc = p.exitsRight, lc = p.exitsLeft;
    p.exitsRight = p.exitsLeft = 0;
    std::uint32_t n = 0;
    // The side chosen by the topology counts if exits were seen there; otherwise the other side is
    // used with its count. With no exits at all, n stays 0 and the result is the first exit.
    if (K == RTE_TURN_EXIT_RIGHT) {
        if (rc > 0) {
            n = rc - 1u;
        } else if (lc > 0) {
            K = RTE_TURN_EXIT_LEFT;
            n = lc - 1u;
        }
    } else if (lc > 0) {
        n = lc - 1u;
    } else if (rc > 0) {
        K = RTE_TURN_EXIT_RIGHT;
        n = rc - 1u;
    }
    // The detail has two bits, so each kind covers four exits, and n starts at 0. Three right
    // exits give n = 2 with detail 2; six give n = 5, the high kind with detail 1. From the ninth
    // on, it is a plain turn.
    if (n >= 8) return K == RTE_TURN_EXIT_RIGHT ? RTE_TURN_RIGHT : RTE_TURN_LEFT;
    if (n >= 4) {
        std::uint8_t const high = K == RTE_TURN_EXIT_RIGHT ? RTE_TURN_EXIT_RIGHT_HIGH : RTE_TURN_EXIT_LEFT_HIGH;
        return static_cast<std::uint8_t>(high | (n - 4) << 6);
    }
    return static_cast<std::uint8_t>(K | n << 6);
}

// The maneuver at one junction record; `*i` may move on over records inserted before it, `*removed` tells that record i
// itself went.
int Junction(Pass_t& p, std::uint32_t* index, bool* removed) {
    *removed = false;
    std::uint32_t i = *index;
    Link_t* r = p.r();
    bool const last = i + 1 == p.rte->lnk_cnt;
    std::uint32_t const link = MDB_rte_lnk_id(&r[i]);
    std::uint32_t const node = MDB_rte_lnk_node(&r[i]);
    std::uint8_t const dir = Along(r[i]);

    // The leaving link's information, and its junction-view and adjacency data where the turn may need them.
    if (p.out.link != link || p.out.map != r[i].lnk_map_id) {
        if (int const status = ReadLinkInfo(p.route, p.wa->map, &p.wa->lnk_hdr, link, true, &p.out)) return status;
    }
    // Kept for the steps after the records: ShortTurns reads attribute 7 and BasemapTurns the
    // speed class.
    r[i].reserved = static_cast<std::uint8_t>((p.out.speed & 7u) | (p.out.a7 ? cStashAttr7 : 0) | cStashKnown);
    // The last record runs to the destination and has no next node, so views, splitting, the exit
    // walk and guidance are all skipped for it.
    if (!last) {
        if (int const status = update_jcv_map_wa(p.jcv, p.route, r[i].lnk_map_id)) return status;
        if (int const status = update_jcv_link_wa(p.jcv, p.route, link)) return status;
        if (p.out.road < 3 || p.in.form == 1 || p.in.form == 3 || p.out.form == 1 || p.out.form == 3 ||
            p.laneMore > 0 || p.jcv->link_present) {
            std::uint32_t at = i;
            // Forward splitting inserts after record i, so i itself stays the junction. The record
            // then ends at the very next node, where guidance and exits are read.
            if (int const status = expand_adjacency(p.route, p.rte, &at, p.roomEnd, 1)) return status;
            r = p.r();
        }
    }

    // On a roundabout, the exits passed before the next record.
    if (p.out.form == 2 && !last) {
        if (int const status = RoundaboutWalk(p, i)) return status;
    }

    // The guidance and road sign of the leaving road, the junction's topology and its position.
    std::uint8_t gOut = 0, sign = 0, gAtNext = 0;
    if (!last) {
        std::uint16_t ia = 0, ib = 0;
        is_guidance_seg(p.wa->map, &p.wa->lnk_hdr, node, MDB_rte_lnk_node(&r[i + 1]), cGuidanceMask, &sign, &ia, &ib,
                        &gOut, &gAtNext);
    }
    has_lane_info_check_tag_type lane;
    lane.rec_idx = i;
    lane.route = p.rte;
    bool const laneCheck = p.cfg && p.cfg->mnvr_opt_c;
    rte_topology_type topo;
    std::uint8_t inOnce = 0, outOnce = 0;
    scposn_type posn;
    std::uint8_t const angle = Angle(r[i]);
    if (int const status =
            get_maneuver_topology(p.route, p.wa, node, &posn, angle, p.inLink, p.inDir, p.in.form, link, dir,
                                  p.out.form, &topo, &inOnce, &outOnce, laneCheck ? &lane : nullptr)) {
        return status;
    }
    r[i].mnvr_posn[0] = posn.lat;
    r[i].mnvr_posn[1] = posn.lon;
    // The end-node bit belongs to the previous record and needs both of its ends to qualify: the
    // earlier junction's result for its leaving link and this one's for the arriving link.
    if (i > 0 && !NetFormat2(p.wa->map) && p.in.ends && p.inOnceBefore && inOnce) {
        r[i - 1].lnk_flags |= MDB_LNK_END_NODE;
    }

    // The lane marker: lanes found here, lanes still ahead, or the end of a run of lanes.
    std::uint8_t marker = 0;
    if (laneCheck && lane.lane_match) {
        marker = 1;
    } else if (p.laneMore > 0) {
        marker = 2;
    } else if (p.prevLane == 1 || p.prevLane == 2) {
        marker = 3;
    }
    // The old lane bits are cleared first, since the marker is two bits wide and would otherwise
    // mix with what was there.
    r[i].lnk_flags = (r[i].lnk_flags & ~cLaneMask) | (std::uint32_t{marker} << MDB_LNK_LANE_SHIFT);

    // The turn kind, from the angle, the roads in and out and the topology.
    rte_turn_inputs_type in;
    in.angle = angle;
    in.form_in = p.in.form;
    in.form_out = p.out.form;
    in.left_hand = LeftHand(p.wa->view) ? 1 : 0;
    // Two roads without a label compare equal here, so `named` also asks for a valid one.
    in.same = p.in.label == p.out.label ? 1 : 0;
    in.named = in.same && ValidLabel(p.in.label) ? 1 : 0;
    in.on_bmap = OnBasemap(p.route, r[i].lnk_map_id) ? 1 : 0;
    in.road_in = p.in.road;
    in.spd_in = p.in.speed;
    in.road_out = p.out.road;
    in.spd_out = p.out.speed;
    in.a7_in = p.in.a7;
    in.a7_out = p.out.a7;
    in.g_in = p.gIn;
    in.g_out = gOut;
    // Starts out as set, so having no other road to compare, or failing to read it, counts the
    // same as finding the bit.
    in.g_min_dev = 0x10;
    if (topo.min_dev_lnk != cNone && topo.min_dev_node != cNone) {
        std::uint8_t gm = 0;
        if (get_guidance_seg(p.wa->map, node, topo.min_dev_node, topo.min_dev_lnk, cGuidanceMask, &gm) == MDB_DONE) {
            in.g_min_dev = gm & 0x10;
        }
    }
    in.prev_kind = p.prevKind;
    in.prev_len = i > 0 ? r[i - 1].lnk_len : 0;
    in.first_record = i == 0 ? 1 : 0;
    std::uint8_t kv = rte_choose_turn_kind(in, topo);

    // A junction view of the leaving link that follows the route.
    bool view = false;
    if (!last) {
        if (int const status = JunctionView(p, i, &view)) return status;
    }
    if (view) r[i].lnk_flags |= MDB_LNK_JCV;

    // The merge with the previous record's kind.
    bool merged = false;
    // Records without a link and map transitions have no turn that could take up this one.
    if (i > 0 && HasLink(r[i - 1]) && Kind(r[i - 1]) != RTE_TURN_MAP_LEAVE && Kind(r[i - 1]) != RTE_TURN_MAP_ENTER) {
        merged = Merge(p, i, &kv, sign);
    }

    // A roundabout exit takes its number.
    std::uint8_t K = kv & cKindMask;
    if (K == RTE_TURN_EXIT_RIGHT || K == RTE_TURN_EXIT_LEFT) {
        kv = RoundaboutExit(p, K);
        K = kv & cKindMask;
    }

    // Changes of attribute 5 and forks onto attribute-8 roads; then a record on the previous record's link that
    // turns nowhere joins it, or the previous record leaves out its name.
    if (K == 0 && p.in.a5 != p.out.a5 && !topo.hint_straight) {
        // Detail 0x40 means that the leaving road has no attribute 5, so the change is an end and
        // not a beginning.
        kv = static_cast<std::uint8_t>(RTE_TURN_ATTR5 | (p.out.a5 == 0 ? 0x40 : 0));
        K = RTE_TURN_ATTR5;
    }
    if (K == 0 && p.cfg && p.cfg->mnvr_opt_a && p.out.a8 && !p.in.a8 && !topo.hint_straight) {
        kv = RTE_TURN_FORK;
        K = RTE_TURN_FORK;
    }
    if (p.out.a8) {
        r[i].lnk_flags |= MDB_LNK_ATTR8;
    } else {
        r[i].lnk_flags &= ~MDB_LNK_ATTR8;
    }
    // The skip-name flag already on the record is kept; everything else in the byte is replaced by
    // the new kind and detail.
    r[i].mnvr = static_cast<std::uint8_t>((r[i].mnvr & RTE_MNVR_SKIP_NAME) | kv);
    // Asked again instead of reusing the test above, because the merge may have changed the
    // previous record's kind.
    bool const previousIsRecord =
        i > 0 && HasLink(r[i - 1]) && Kind(r[i - 1]) != RTE_TURN_MAP_LEAVE && Kind(r[i - 1]) != RTE_TURN_MAP_ENTER;
    if (i > 0 && link == MDB_rte_lnk_id(&r[i - 1]) && r[i].lnk_spd_cls == r[i - 1].lnk_spd_cls && !last && K == 0 &&
        previousIsRecord && marker == 0 && !view) {
        // The joined record covers both stretches, so 300 and 200 become 500. The sum stops at the
        // type's limit instead of wrapping.
        r[i - 1].lnk_len = RTE_saturate(std::uint64_t{r[i - 1].lnk_len} + r[i].lnk_len);
        r[i - 1].lnk_time = RTE_saturate(std::uint64_t{r[i - 1].lnk_time} + r[i].lnk_time);
        RemoveAt(p.rte, i);
        *removed = true;
    } else if (previousIsRecord && (K == 0 || K == RTE_TURN_FORK) && Kind(r[i - 1]) != 0 && ValidLabel(p.out.label) &&
               ((p.gIn & 0x10) || !ValidLabel(p.in.label))) {
        r[i - 1].mnvr |= RTE_MNVR_SKIP_NAME;
    }

    // A keep may belong to a fork a little way back on the arriving road.
    if (!*removed && (K == RTE_TURN_KEEP_LEFT || K == RTE_TURN_KEEP_RIGHT) && i > 0 && !merged && topo.in_found &&
        p.in.speed >= 3 && topo.in_adj.adj_dist_m < cLookBackUnits &&
        (p.in.form == 0 || p.in.form == 1 || p.in.form == 3)) {
        // The look-back may insert a record before the junction, and then i moves with it.
        if (int const status = LookBack(p, &i, topo, K)) return status;
        r = p.r();
    }

    // Lane records, and what the next junction takes over from this one.
    if (!*removed && laneCheck && lane.lane_match && i > 0) {
        // Lanes need the stretch just before the junction as a record of its own, so the previous
        // record is split. The junction's record may move up, and i takes its new place.
        p.laneMore = lane.lane_more;
        std::uint32_t at = i;
        if (int const status = expand_adjacency(p.route, p.rte, &at, p.roomEnd, 0)) return status;
        r = p.r();
        i = at;
        Link_t& before = r[i - 1];
        // The stretch before the lanes gets marker 3 unless it already carries one.
        if ((before.lnk_flags & cLaneMask) == 0) before.lnk_flags |= 3u << MDB_LNK_LANE_SHIFT;
    } else if (p.laneMore > 0) {
        --p.laneMore;
    }
    // At the first record there is nothing before it to split, so only the count is taken.
    if (laneCheck && lane.lane_match && i == 0) p.laneMore = lane.lane_more;
    p.prevLane = marker;
    // From here on the leaving side becomes the arriving side of the next junction. This is done
    // for a removed record as well, since the route still passed its node.
    p.in = p.out;
    p.inLink = link;
    p.inDir = dir;
    p.gIn = gAtNext;
    p.inOnceBefore = outOnce;
    p.signBefore = sign;
    // Copied only now: Merge reads the earlier junction's topology from here, and LookBack uses
    // the same place for its own nodes.
    p.wa->prev_topo = topo;
    p.havePrevTopo = true;
    p.prevKind = K;
    *index = i;
    return MDB_DONE;
}

// For a transition record: its position, and the end-node bit of the previous record.
int TransitionNode(Pass_t& p, std::uint32_t i) {
    Link_t* const r = p.r();
    std::array<MDB_adj_node_info_type, 30> list;
    std::uint8_t count = 0;
    MDB_rte_node_info_type node;
    std::uint32_t const arriving = p.inLink;
    int const status = ListAdjacencies(p.route, p.wa->view, MDB_rte_lnk_node(&r[i]), &arriving, list, &count, &node);
    // No adjacency over the arriving link is expected at a map's edge and isn't an error.
    if (status != MDB_DONE && status != MDB_NONE) return status;
    if (node.node_id == MDB_rte_lnk_node(&r[i])) {
        MDB_rte_node_block_type block;
        if (int const s = RTE_get_node_info(p.wa->view, &block, &node, p.route)) return s;
        r[i].mnvr_posn[0] = node.posn.lat;
        r[i].mnvr_posn[1] = node.posn.lon;
    }
    // The bit is set only where a single adjacency over the arriving link ends at the node where
    // the route leaves the map.
    if (Kind(r[i]) == RTE_TURN_MAP_LEAVE && i > 0 && !NetFormat2(p.wa->map) && p.in.ends && p.inOnceBefore &&
        count == 1) {
        r[i - 1].lnk_flags |= MDB_LNK_END_NODE;
    }
    return MDB_DONE;
}

// The maneuver of every record, from the start goal's link to the destination's.
int Records(Pass_t& p) {
    MDB_rte_type* const rte = p.rte;
    Link_t* r = p.r();
    MDB_rte_goal_type const* start = p.start;

    // The arriving link at the start: the end of the start goal's link that the first record leaves from.
    if (int const status = open_maneuver_map(p.route, p.wa, r[0].lnk_map_id)) return status;
    std::uint32_t const first = MDB_rte_lnk_node(&r[0]);
    // The first record's node must be an end of the start goal's link. Leaving by end A means
    // travelling against the link, by end B along it.
    if (start->node_a != cNone && (start->node_a & cNoLink) == first) {
        p.inDir = 0;
    } else if (start->node_b != cNone && (start->node_b & cNoLink) == first) {
        p.inDir = 1;
    } else {
        return MDB_FAILED;
    }
    p.inLink = start->lnk_ofs & cNoLink;
    if (int const status = ReadLinkInfo(p.route, p.wa->map, &p.wa->lnk_hdr, p.inLink, NetFormat2(p.wa->map), &p.in)) {
        return status;
    }
    std::uint32_t const toEnd = p.inDir ? start->dist_b : start->dist_a;
    // The route starts on the ring only if the goal lies between nodes or has some way to go to
    // the first node. That node then counts as passed.
    p.roundaboutStart = p.in.form == 2 && ((start->flags & MDB_GOAL_OFF_NODES) || toEnd != 0);
    // Gives the last record a link, so the loop below treats it as a junction and not as a map
    // transition.
    MDB_rte_set_lnk_id(&r[rte->lnk_cnt - 1], p.destination->lnk_ofs & cNoLink);

    // A record that is the only one of its map between records of other maps gets a transition record before it.
    for (std::uint32_t i = 2; i < rte->lnk_cnt; ++i) {
        // Leaving a map and arriving on one need separate records. Maps A, B, C become A, B, B, C:
        // the first B arrives with length and time 0, and the second keeps both and leaves.
        if (r[i - 1].lnk_map_id == r[i - 2].lnk_map_id || r[i - 1].lnk_map_id == r[i].lnk_map_id) continue;
        if (int const status = InsertAt(rte, i, p.roomEnd)) return status;
        r = p.r();
        r[i] = r[i - 1];
        r[i - 1].lnk_len = r[i - 1].lnk_time = 0;
        r[i - 1].lnk_spd_cls = 0;
        // Steps over the copy, so that it isn't examined as a lone record again.
        ++i;
    }

    // Transition records, and junctions.
    for (std::uint32_t i = 0; i < rte->lnk_cnt; ++i) {
        r = p.r();
        if (int const status = open_maneuver_map(p.route, p.wa, r[i].lnk_map_id)) return status;
        bool const last = i + 1 == rte->lnk_cnt;
        // Worked out before the record is handled, since Junction may move or remove it.
        bool const meetsHere = MDB_rte_lnk_node(&r[i]) == p.meetingLocal && r[i].lnk_map_id == p.meetingMap;
        bool const afterLeave = i > 0 && Kind(r[i - 1]) == RTE_TURN_MAP_LEAVE;
        // Arrival comes first: the record after a leave is an arrival even if it has no link
        // itself.
        if (afterLeave || (!HasLink(r[i]) && !last)) {
            if (int const status = afterLeave ? Arrival(p, i) : Transition(p, i)) return status;
            if (int const status = TransitionNode(p, i)) return status;
            r = p.r();
            if (HasLink(r[i])) {
                if (int const status =
                        ReadLinkInfo(p.route, p.wa->map, &p.wa->lnk_hdr, MDB_rte_lnk_id(&r[i]), true, &p.out)) {
                    return status;
                }
                r[i].reserved =
                    static_cast<std::uint8_t>((p.out.speed & 7u) | (p.out.a7 ? cStashAttr7 : 0) | cStashKnown);
            }
            if (p.laneMore > 0) --p.laneMore;
            p.prevLane = 0;
            // A map change cuts off everything the next junction would judge by: guidance, sign,
            // topology and lanes start afresh, and only the link goes on.
            p.in = p.out;
            p.inLink = MDB_rte_lnk_id(&r[i]);
            p.inDir = Along(r[i]);
            p.gIn = 0;
            p.inOnceBefore = 0;
            p.signBefore = 0;
            p.havePrevTopo = false;
            p.prevKind = Kind(r[i]);
            if (meetsHere) p.pastMeeting = true;
            continue;
        }
        bool removed = false;
        if (int const status = Junction(p, &i, &removed)) return status;
        if (meetsHere) p.pastMeeting = true;
        // The next record has moved into this place, so the index stays. Only records after the
        // first are ever removed, so it can't drop below 0.
        if (removed) --i;
    }
    return MDB_DONE;
}

// The dynamic cost of each link, from the caller's callback.
void DynamicCosts(Pass_t& p) {
    MDB_rte_type* const rte = p.rte;
    Link_t* const r = p.r();
    // The first and last records are left out, as they cover only part of their links.
    for (std::uint32_t i = 1; i + 1 < rte->lnk_cnt; ++i) {
        if (!HasLink(r[i])) continue;
        // A link that can't be read keeps its cost and doesn't stop the route.
        if (open_maneuver_map(p.route, p.wa, r[i].lnk_map_id) != MDB_DONE) continue;
        LinkInfo_t info;
        if (ReadLinkInfo(p.route, p.wa->map, &p.wa->lnk_hdr, MDB_rte_lnk_id(&r[i]), false, &info) != MDB_DONE) continue;
        scposn_type const from{r[i].mnvr_posn[0], r[i].mnvr_posn[1]};
        scposn_type const to{r[i + 1].mnvr_posn[0], r[i + 1].mnvr_posn[1]};
        scposn_type const reference{r[0].mnvr_posn[0], r[0].mnvr_posn[1]};
        MDB_dyn_cost_data_type data;
        data.dc_area = p.wa->map;
        data.dc_view = p.wa->view;
        data.dc_spd_cls = info.speed;
        data.dc_dir = 0;
        data.dc_plain = 0;
        data.dc_lnk = MDB_rte_lnk_id(&r[i]);
        data.dc_time = r[i].lnk_time;
        data.dc_from = MDB_rte_lnk_node(&r[i]);
        data.dc_to = MDB_rte_lnk_node(&r[i + 1]);
        data.dc_from_pos = &from;
        data.dc_to_pos = &to;
        data.dc_ref_pos = &reference;
        data.dc_cos = 0;
        data.dc_uline = p.route->uline;
        data.dc_hdr = &p.wa->lnk_hdr;
        data.dc_len = r[i].lnk_len;
        std::uint32_t const cost = p.route->dyn_cost_fn(&data, p.route->dyn_cost_ud);
        // One link without a cost makes the route's whole time unknown, and it stays so: later
        // costs are no longer added.
        if (cost == cNone) {
            rte->time = cNone;
            continue;
        }
        if (rte->time != cNone) rte->time = RTE_saturate(std::uint64_t{rte->time} + cost);
        // The cost takes the place of the speed class. Later steps must use the class in
        // `reserved`, as BasemapTurns does.
        r[i].lnk_spd_cls = cost;
    }
}

// Turns close together: two less than 31 m apart that together turn back onto a link of attribute 7 are one U-turn, and
// a keep less than 60 m before a turn the same way is dropped.
void ShortTurns(Pass_t& p) {
    MDB_rte_type* const rte = p.rte;
    Link_t* const r = p.r();
    // The side of a U-turn follows the traffic of the first record's map and is used for the whole
    // route.
    std::uint8_t const u = LeftHand(RTE_get_map_by_id(p.route, r[0].lnk_map_id, 0)) ? RTE_TURN_RIGHT : RTE_TURN_LEFT;
    for (std::uint32_t i = 1; i < rte->lnk_cnt; ++i) {
        if (r[i - 1].lnk_len >= 31) continue;
        if (Kind(r[i]) != u && Kind(r[i - 1]) != u) continue;
        // The sum wraps at 256, and half a turn is 128. Two left turns of 192 make 384, which is
        // 128, and fall within 112 to 144.
        std::uint8_t const sum = static_cast<std::uint8_t>(Angle(r[i]) + Angle(r[i - 1]));
        if (!In(sum, 112, 144) || !(r[i].reserved & cStashAttr7)) continue;
        // The first of the pair takes the U-turn and the second is cleared, so the driver hears
        // one instruction.
        r[i - 1].mnvr = RTE_TURN_U | RTE_MNVR_SKIP_NAME;
        r[i].mnvr = 0;
    }
    for (std::uint32_t i = 1; i < rte->lnk_cnt; ++i) {
        std::uint8_t const kind = Kind(r[i]);
        if (kind != RTE_TURN_RIGHT && kind != RTE_TURN_LEFT) continue;
        std::uint8_t const keep = kind == RTE_TURN_RIGHT ? RTE_TURN_KEEP_RIGHT : RTE_TURN_KEEP_LEFT;
        std::uint64_t sum = 0;
        // Walks back from the turn while the lengths add up to 60 or less. A cleared keep has kind
        // 0, so the walk goes on to earlier ones; any other maneuver ends it.
        for (std::uint32_t k = i; k-- > 0;) {
            sum += r[k].lnk_len;
            if (sum > 60) break;
            if (Kind(r[k]) == keep) r[k].mnvr = 0;
            if (Kind(r[k]) != 0) break;
        }
    }
}

// Each arrival on another map takes its transition record into the records.
int TransitionPairs(Pass_t& p) {
    MDB_rte_type* const rte = p.rte;
    // Transition records are used in the order in which they were filled, so this must meet the
    // arrivals in the same order as the pass did.
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < rte->lnk_cnt; ++i) {
        Link_t* r = p.r();
        if (Kind(r[i]) != RTE_TURN_MAP_ENTER) continue;
        std::uint8_t const g = Jump(r[i]);
        if (g == 0) continue;
        if (i == 0 || next >= rte->jmp_rec_cnt || !rte->jmp_recs) return MDB_FAILED;
        MDB_rte_jump_type const& J = rte->jmp_recs[next++];
        // The stored angle is brought back to byte units before it becomes a turn: 16 gives 64.
        std::uint8_t const b = rte_base_kind(static_cast<std::uint8_t>((J.jmp_flags & 0x3Fu) << 2));
        if (g == 1 || g == 3) {
            if (int const status = InsertAt(rte, i + 1, p.roomEnd)) return status;
            r = p.r();
            // The arrival is split in two. Record i takes over the snapped piece, with its link,
            // length and time, from the leaving record, and record i + 1 goes on along the route
            // with the turn. The leaving record is emptied, so nothing is counted twice.
            r[i + 1] = r[i];
            r[i + 1].mnvr = b;
            r[i + 1].lnk_flags &= ~MDB_LNK_END_NODE;
            MDB_rte_set_lnk_id(&r[i], MDB_rte_lnk_id(&r[i - 1]));
            r[i].lnk_len = r[i - 1].lnk_len;
            r[i].lnk_time = r[i - 1].lnk_time;
            MDB_rte_set_lnk_node(&r[i], cNoLink);
            r[i].lnk_flags = J.jmp_flags;
            MDB_rte_set_lnk_id(&r[i - 1], cNoLink);
            r[i - 1].lnk_flags = r[i - 1].lnk_len = r[i - 1].lnk_time = 0;
        } else if (g == 2 || g == 4) {
            if (int const status = InsertAt(rte, i, p.roomEnd)) return status;
            r = p.r();
            // Here the snapped piece lies on the map being left. Record i - 1 keeps it and gets
            // the turn, and the empty copy after it remains as the leaving record.
            r[i] = r[i - 1];
            r[i - 1].mnvr = b;
            r[i - 1].lnk_flags = J.jmp_flags;
            MDB_rte_set_lnk_id(&r[i], cNoLink);
            MDB_rte_set_lnk_node(&r[i], cNoLink);
            r[i].lnk_flags = r[i].lnk_len = r[i].lnk_time = 0;
        }
        // Steps over the inserted record. With values 2 and 4 the arrival itself has moved up to i
        // + 1 and would otherwise be handled a second time.
        ++i;
    }
    return MDB_DONE;
}

// Turns onto or off the basemap's fast roads.
void BasemapTurns(Pass_t& p) {
    MDB_rte_type* const rte = p.rte;
    Link_t* const r = p.r();
    for (std::uint32_t i = 0; i < rte->lnk_cnt; ++i) {
        std::uint8_t const kind = Kind(r[i]);
        if (!OnBasemap(p.route, r[i].lnk_map_id)) continue;
        if (kind != RTE_TURN_RIGHT && kind != RTE_TURN_SHARP_RIGHT && kind != RTE_TURN_SHARP_LEFT &&
            kind != RTE_TURN_LEFT) {
            continue;
        }
        // -1 stands for a class that isn't known, which neither test below accepts.
        std::int32_t arriving = -1;
        if (i == 0) {
            if (OnBasemap(p.route, p.start->map_id)) {
                bool const atB = p.start->node_b != cNone && (p.start->node_b & cNoLink) == MDB_rte_lnk_node(&r[0]);
                arriving = (p.start->flags >> (atB ? MDB_GOAL_CLASS_B_SHIFT : MDB_GOAL_CLASS_A_SHIFT)) & 7;
            }
        } else if (r[i - 1].lnk_map_id == r[i].lnk_map_id && HasLink(r[i - 1]) && (r[i - 1].reserved & cStashKnown)) {
            // Taken from the stash, as the record's own class may hold a cost by now.
            arriving = r[i - 1].reserved & 7;
        }
        std::int32_t const leaving = (r[i].reserved & cStashKnown) ? r[i].reserved & 7 : -1;
        // The arriving road decides first. Class 5 gives the plain kind and a higher one adds
        // 0x40; the leaving road is asked only if the arriving one is slower or unknown.
        if (arriving >= 5) {
            r[i].mnvr = static_cast<std::uint8_t>(RTE_TURN_BASEMAP | (arriving > 5 ? 0x40 : 0));
        } else if (leaving > 4) {
            r[i].mnvr = RTE_TURN_BASEMAP;
        }
    }
}

// The clean-up of the views before the pass: the auto-close views that no record names are closed. The copies of
// views stay until the route's own clean-up, since the map table still points at them.
void CloseUnusedViews(RTE_wa_type* route, MDB_rte_type const* rte) {
    for (std::uint16_t k = 0; k < route->map_cnt; ++k) {
        MDB_rte_nod_wa_type* view = route->maps[k];
        // Other views aren't closed here, even if no record names their map.
        if ((view->values.open_flags & 3u) != 3u) continue;
        bool used = false;
        for (std::uint32_t i = 0; i < rte->lnk_cnt && !used; ++i)
            used = rte->links[i].lnk_map_id == view->values.map_id;
        if (!used) MDB_close_rte_nod_work_area(view);
    }
}

}  // namespace

// Runs the whole pass and returns its status. The records may grow in number, up to `roomEnd`, so
// the caller must read the count again. On failure the records keep whatever maneuvers were set
// until then.
int RTE_get_route_maneuvers(RTE_wa_type* route, MDB_rte_type* rte, MDB_rte_goal_type const* start,
                            MDB_rte_goal_type const* destination, std::uint32_t meeting, void const* roomEnd) {
    // Every record starts without a maneuver or a position.
    for (std::uint32_t i = 0; i < rte->lnk_cnt; ++i) {
        rte->links[i].mnvr = 0;
        rte->links[i].mnvr_posn[0] = rte->links[i].mnvr_posn[1] = 0;
    }
    unsigned char* const base = route->clist_heap.base;
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(base);
    // Brings the address up to the type's alignment. With an alignment of 8, a remainder of 5
    // gives a pad of 3, and the outer remainder turns a pad of 8 into 0.
    std::size_t const pad =
        (alignof(rte_maneuver_wa_type) - at % alignof(rte_maneuver_wa_type)) % alignof(rte_maneuver_wa_type);
    if (!base || route->clist_heap.max_len <= pad + sizeof(rte_maneuver_wa_type)) return MDB_NO_ROOM;
    // The work area is built in the candidate heap's memory, so the contents of that heap are
    // overwritten. Placement new also means that the destructor has to be called by hand below.
    auto* const wa = new (base + pad) rte_maneuver_wa_type();
    MDB_uline_type line;
    MDB_uline_type* const ownLine = route->uline;
    // Points to a local for the length of the pass. It has to be put back before returning, or the
    // route would keep a dangling pointer.
    route->uline = &line;
    CloseUnusedViews(route, rte);

    // Filled by position, so the order of the first fields in Pass_t matters.
    Pass_t p{route, rte, start, destination, roomEnd, wa, nullptr, route->cfg};
    jcv_wa_tag_type jcv;
    p.jcv = &jcv;
    // The meeting node is known by its map as well: node ids repeat from map to map.
    if (meeting != cNone && route->cfg) {
        p.meetingLocal = RTE_local_node(route, meeting);
        std::uint16_t const index = RTE_map_index(route, meeting);
        if (index < route->map_cnt) p.meetingMap = route->maps[index]->values.map_id;
    }
    int status = rte->lnk_cnt > 0 ? Records(p) : 0;

    // Lengths and times, dynamic costs, short turns, transition pairs and basemap turns.
    if (status == MDB_DONE) {
        // The order counts: dynamic costs need the links' times, short turns are judged before the
        // pairs add empty records, and the basemap turns need the stash, which is cleared right
        // after.
        RTE_finish_route_lengths(route, rte);
        if (route->dyn_cost_fn) DynamicCosts(p);
        ShortTurns(p);
        status = TransitionPairs(p);
        if (status == MDB_DONE && route->bmap_wa) BasemapTurns(p);
    }

    // The records' scratch byte goes back to 0, and the maneuver work area is released.
    for (std::uint32_t i = 0; i < rte->lnk_cnt; ++i) rte->links[i].reserved = 0;
    MDB_close(&wa->own_map);
    MDB_close(&wa->series_map);
    wa->~rte_maneuver_wa_type();
    route->uline = ownLine;
    return status;
}
