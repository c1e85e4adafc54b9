// The format-2 link walk (mdb_init_lnk_draw_frmt2, mdb_get_next_lnk_node_frmt2), the lines drawn from it
// (mdb_fetch_link_geo_feature_frmt2), and the iteration over a link's routing nodes at the end.
#include "roads/MDB_LinkGeometry.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bits/MDB_Huffman.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Feature.h"
#include "features/MDB_ShapeRecords.h"
#include "impl/core/MDB_NodImpl.h"
#include "roads/MDB_Adjacency.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_NodeBlocks.h"

using namespace mdb;

namespace {

// Relative codes 0, 1 and 2: records against a link or without a neighbour, which follow all forward records.
bool EndsRelativeScan(std::uint32_t f) {
    // The code sits in bits 4 to 6, and the mask keeps bit 7, the last-record flag, out of it. For
    // example f = 0xA5 gives (0xA5 >> 4) & 7 = 2 and ends the scan, while f = 0x35 gives 3 and
    // lets it go on.
    return ((f >> 4) & 7u) <= 2;
}

// Reads a node's adjacency records in order until a forward record of the wanted link turns up,
// and copies that one to out. A linkIndex of 0 or more selects by index within this block; a
// negative one selects by linkOffset. Finding no such record is not an error: the result is
// MDB_DONE with *count at 0, so callers must look at the count before they use out.
int DrawScan(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
             MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset, std::int32_t linkIndex) {
    *count = 0;
    MDB_rte_adj_wa_type request{nod, node, block, 0, out, 1, count, nullptr, nullptr, nullptr, 0, nullptr, 0};
    adj_prv_workarea_type state;
    if (init_prv_wa(&request, &state) != MDB_DONE) return MDB_FAILED;
    // Bounds the scan for data in which no record carries the last flag; going past it is a
    // failure, not an end.
    std::uint64_t const steps = std::uint64_t{NodHeader_t(nod).Node2Size()} * 2 + 1;
    std::int32_t seenLink = -1;
    bool last = false;
    for (std::uint64_t record = 0; !last; ++record) {
        if (record >= steps) return MDB_FAILED;
        // entry and external describe a single record and are cleared for each. prev_link and
        // prev_kind must survive, because later records are coded against them.
        state.entry = {};
        state.external = false;
        if (fetch_adj_flags(&state, record == 0) != 0) return MDB_FAILED;
        last = state.f & 0x80u;
        if (!state.absolute && EndsRelativeScan(state.f)) return MDB_DONE;
        classify_adj_type_frmt2(&state);
        // A record without its own link field belongs to the link of the previous record that had
        // a neighbour.
        std::uint32_t index = state.prev_link;
        std::uint32_t value = 0;
        if (state.has_link) {
            if (mdb_fbitbuf_fetch(&state.bits, &index, 8) != 0) return MDB_FAILED;
            state.distance_flag_due = true;
        }
        // From here to the optional data each field is read even if its value is dropped. The
        // records have no length to skip by, so the next one starts right where this one's last
        // field ends.
        if (state.has_bearing && mdb_fbitbuf_fetch(&state.bits, &value, state.bearing_bits) != 0) return MDB_FAILED;
        state.shape_flag = 0;
        if (state.has_distance) {
            if (read_adj_dist_frmt2(&state) != 0) return MDB_FAILED;
            // A relative record that carries a distance counts as having shape points on its
            // stretch. For an absolute record the flag is whatever read_adj_dist_frmt2 leaves in
            // it.
            if (!state.absolute) state.shape_flag = 1;
        }
        if (state.has_neighbour && read_adj_node_frmt2(&request, &state) != 0) return MDB_FAILED;
        std::uint8_t angle = 0, ratio = 0;
        if (state.absolute && (state.f & 8u) && read_posn_est(&state.bits, &angle, &ratio) != 0) return MDB_FAILED;
        if (read_opt_adj_data(nod, &state.bits) != 0 || state.failed) return MDB_FAILED;
        // Must come after all reads of the record and before the filter below, so that skipped
        // records also update what the following ones are decoded against.
        if (state.has_neighbour || (!state.absolute && state.has_bearing)) state.prev_kind = state.kind;
        if (state.has_neighbour) state.prev_link = index;
        // Goes on past records that are not forward or have no neighbour, and past a repeat of the
        // link just tested. In offset mode that saves a second look-up of the same link.
        if (state.kind != 1 || !state.has_neighbour || seenLink == static_cast<std::int32_t>(index)) continue;
        seenLink = static_cast<std::int32_t>(index);
        bool match = false;
        if (linkIndex >= 0) {
            match = index == static_cast<std::uint32_t>(linkIndex);
        } else {
            // A link index has meaning within one block, so the link's offset is looked up and
            // compared when the caller knows the link from another block.
            mdb_rte_link_info_frmt2_type info;
            info.lnk_ndx = static_cast<std::uint8_t>(index);
            if (mdb_get_link_info_frmt2(nod, block, &info, 0, 0) != MDB_DONE) return MDB_FAILED;
            match = info.lnk_ofs == linkOffset;
        }
        if (!match) continue;
        MDB_adj_node_info_type& entry = state.entry;
        // A neighbour outside the block is first known by an index alone. It is turned into a node
        // id here, after the match, so that records of other links cost no look-up.
        if (state.external &&
            mdb_get_extern_node_id_frmt2(nod, block, state.external_index, &entry.adj_node) != MDB_DONE) {
            return MDB_FAILED;
        }
        entry.adj_lnk_ndx = static_cast<std::uint8_t>(index);
        // Bit 1 is kept as decoded; mdb_get_next_lnk_node_frmt2 reads it to tell whether the
        // neighbour is in the same block. Bit 0 is set anew and tells the drawing code that shape
        // points lie before the neighbour.
        entry.adj_rec_flags = static_cast<std::uint8_t>((entry.adj_rec_flags & 2u) | (state.shape_flag & 1u));
        entry.adj_flags = MDB_ADJ_FORWARD;
        *out = entry;
        *count = 1;
        return MDB_DONE;
    }
    return MDB_DONE;
}

// The format-2 NET values: the link section and the shift of link ids.
std::uint64_t RecordPosition(MDB_work_area_tag_type const* wa, std::uint32_t linkId) {
    // Computed in 64 bits so that callers can detect a position past 32 bits. With value67 = 1000,
    // value75 = 2 and link id 5 the result is 1000 + (5 << 2) = 1020. A shift of 32 or more yields
    // 0, which callers treat as a failure.
    MDB_net_wa_type::values_type const& net = wa->net.values;
    if (net.value75 >= 32) return 0;
    return std::uint64_t{net.value67} + (std::uint64_t{linkId} << net.value75);
}

}  // namespace

int RTE_get_abs_draw_adj(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                         MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset,
                         std::int32_t linkIndex) {
    // Runs the same scan as the relative variant; DrawScan tells the two record forms apart
    // through state.absolute.
    return DrawScan(nod, node, block, out, count, linkOffset, linkIndex);
}

int RTE_get_rel_draw_adj(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                         MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset,
                         std::int32_t linkIndex) {
    return DrawScan(nod, node, block, out, count, linkOffset, linkIndex);
}

namespace {

// From the current node, the record of the walk's link: by index within its block, or by offset.
int FindNext(mdb_rte_adj_draw_wa_type* walk, bool byOffset) {
    // Looks one node ahead: walk->node stays where it is, and walk->next receives the neighbour
    // along the link, or 0xFFFFFFFF when the node has no further forward record for it. In that
    // case entry keeps its former content, so next has to be tested along with the entry's flags.
    MDB_adj_node_info_type found;
    std::uint8_t count = 0;
    auto const scan = (walk->node.node_flags & 0x20u) ? RTE_get_abs_draw_adj : RTE_get_rel_draw_adj;
    if (int const status = scan(walk->nod, &walk->node, &walk->block, &found, &count, walk->link.lnk_ofs,
                                byOffset ? -1 : walk->lnk_ndx)) {
        return status;
    }
    if (count == 0) {
        walk->next = 0xFFFFFFFF;
        return MDB_DONE;
    }
    walk->entry = found;
    // After a change of block the link has another index there. Storing the one just found lets
    // the following steps inside that block search by index again.
    walk->lnk_ndx = found.adj_lnk_ndx;
    walk->next = found.adj_node;
    return MDB_DONE;
}

}  // namespace

// Sets the walk on the link's first node with the second one already looked up in next. The order
// matters: the block is needed for the type and the link values, and these give the first node.
// MDB_NONE means that the search does not want this type of line, and is decided before the link's
// values are read.
int mdb_init_lnk_draw_frmt2(MDB_work_area_tag_type* wa, std::uint32_t locationIndex, std::uint8_t linkIndex,
                            mdb_rte_adj_draw_wa_type* walk) {
    *walk = {};
    walk->nod = &wa->nod;
    std::uint8_t const level = wa->srch.values.current_level;
    // Adds the level's resolution bits to a three-bit extra taken from map_flags. With 20 bits for
    // the level and map_flags = 0x1000 the extra is 2 and the sum 22. A level of 9 or more
    // contributes 0 instead of reading past the table.
    walk->round_bits = static_cast<std::uint8_t>((level < 9 ? wa->tre.values.resolution_bits[level] : 0) +
                                                 ((wa->tre.values.map_flags >> 11) & 7u));
    if (int const status = mdb_get_blk_from_ndx_frmt2(&wa->nod, locationIndex, &walk->block)) return status;
    if (int const status = mdb_find_link_type_frmt2(&wa->nod, &walk->block, linkIndex, &walk->type)) return status;
    if (!wa->srch.line_types.has(static_cast<std::uint16_t>(walk->type.lnk_type))) return MDB_NONE;
    walk->link.lnk_ndx = linkIndex;
    if (int const status = mdb_get_link_info_frmt2(&wa->nod, &walk->block, &walk->link, 1, 1)) return status;
    // An absolute entry names no first node: the walk cannot start.
    if (!(walk->link.lnk_attr & (1u << 16))) return MDB_FAILED;
    // The three flags decide how the link's record is read later: whether it does without a line
    // table, whether its first line has a shape record, and whether records for higher levels
    // follow.
    walk->one_line = (walk->link.lnk_attr >> 17) & 1u;
    walk->shapes = (walk->link.lnk_attr >> 18) & 1u;
    walk->higher = (walk->link.lnk_attr >> 19) & 1u;
    std::uint64_t const record = RecordPosition(wa, walk->link.lnk_ofs);
    if (record == 0 || record > 0xFFFFFFFFu) return MDB_FAILED;
    // Held as the record's position less one; the code that opens a reader adds the one back. The
    // check above keeps this subtraction from wrapping at 0.
    walk->data_end = static_cast<std::uint32_t>(record - 1);
    walk->lnk_ndx = linkIndex;
    walk->node.node_id = walk->link.lnk_node;
    if (int const status = mdb_rte_get_node_info_frmt2(&wa->nod, &walk->block, &walk->node, walk->round_bits)) {
        return status;
    }
    // By index, since the first node and the link index belong to the same block.
    return FindNext(walk, false);
}

// Moves to the node that FindNext looked up before, then looks up the one after it. MDB_NONE says
// that the walk already stood on the last node, and leaves node and block as they were.
int mdb_get_next_lnk_node_frmt2(mdb_rte_adj_draw_wa_type* walk) {
    if (walk->next == 0xFFFFFFFF) return MDB_NONE;
    NodHeader_t const h(walk->nod);
    // Stops a walk that runs in a circle. With a Node2Size of 100 the hundredth step still
    // succeeds and the next one fails.
    if (++walk->steps > h.Node2Size()) return MDB_FAILED;
    // With bit 1 clear the neighbour may lie in another block. Its block is then found from the
    // node's offset, and the link has to be found again by offset, because the old index does not
    // apply there.
    bool const byOffset = !(walk->entry.adj_rec_flags & 2u);
    if (byOffset) {
        std::uint64_t relative = 0;
        if (!Shifted(walk->next, h.NodeShift(), &relative)) return MDB_FAILED;
        std::int32_t const id = mdb_get_offset_blk_id_frmt2(walk->nod, static_cast<std::uint32_t>(relative));
        if (id < 0) return MDB_FAILED;
        MDB_rte_node_block_type block;
        block.blk_id = static_cast<std::uint32_t>(id);
        if (int const status = mdb_get_node_block_header_cached_frmt2(walk->nod, &block)) return status;
        // Replaced once the new header has been read, so a failed read leaves the walk with its
        // old block.
        walk->block = block;
    }
    walk->node = {};
    walk->node.node_id = walk->next;
    if (int const status = mdb_rte_get_node_info_frmt2(walk->nod, &walk->block, &walk->node, walk->round_bits)) {
        return status;
    }
    return FindNext(walk, byOffset);
}

// Finds the index of a link in a block from its id, and on request how many lines the link is cut
// into. lineCount may be null, which skips reading the link's record altogether.
int mdb_get_lnk_node_info_frmt2(MDB_work_area_tag_type* wa, std::uint32_t linkId, std::uint32_t locationIndex,
                                std::uint16_t* index, std::uint16_t* lineCount) {
    MDB_rte_node_block_type block;
    if (int const status = mdb_get_blk_from_ndx_frmt2(&wa->nod, locationIndex, &block)) return status;
    std::int32_t best = -1;
    std::uint32_t bestOffset = 0;
    mdb_rte_link_info_frmt2_type info;
    for (std::uint32_t i = 0; i < block.lnk_cnt; ++i) {
        info.lnk_ndx = static_cast<std::uint8_t>(i);
        if (int const status = mdb_get_link_info_frmt2(&wa->nod, &block, &info, 0, 0)) return status;
        // Takes the greatest offset not above linkId, whatever the order of the entries. With
        // offsets 40, 10 and 25 and linkId 30 the result is index 2; an equal offset ends the
        // search at once. A block without any such link, or without links, gives MDB_FAILED.
        if (info.lnk_ofs <= linkId && (best < 0 || info.lnk_ofs > bestOffset)) {
            best = static_cast<std::int32_t>(i);
            bestOffset = info.lnk_ofs;
            if (info.lnk_ofs == linkId) break;
        }
    }
    if (best < 0) return MDB_FAILED;
    *index = static_cast<std::uint16_t>(best);
    if (!lineCount) return MDB_DONE;
    // The loop may have left the values of a later entry in info, so the chosen one is read again.
    info.lnk_ndx = static_cast<std::uint8_t>(best);
    if (int const status = mdb_get_link_info_frmt2(&wa->nod, &block, &info, 0, 0)) return status;
    // A link marked as a single line has no line table, so there is no count to read.
    if (info.lnk_attr & (1u << 17)) {
        *lineCount = 1;
        return MDB_DONE;
    }
    std::uint64_t const record = RecordPosition(wa, info.lnk_ofs);
    if (record == 0 || record > 0xFFFFFFFFu) return MDB_FAILED;
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_rev_init(wa->net.files[1], static_cast<std::uint32_t>(record), &reader) != 0) return MDB_FAILED;
    // A variable-length value precedes the line table. It has to be consumed to reach the count,
    // though nothing here uses it.
    std::uint32_t ignored = 0;
    if (mdb_fbitbuf_rev_get_var_sz(&reader, &ignored) != MDB_DONE) return MDB_FAILED;
    std::uint8_t widthLess1 = 0, count = 0, width = 0;
    if (int const status = mdb_rte_get_adj_cnts(&reader, nullptr, &widthLess1, &count, &width)) return status;
    *lineCount = count;
    return MDB_DONE;
}

namespace {

// As a step budget this means no limit: the line runs to the end of the link.
constexpr std::uint16_t cAllSteps = 0xFFFF;
// Travels in the top bit of a capacity, whose other 15 bits are the number of points. A capacity
// of 0x8064 asks for up to 100 points with markers.
constexpr std::uint16_t cMarkerBit = 0x8000;
// Order is north, east, south, west. It stands in for the real box when the caller leaves no room
// for points.
constexpr MDB_bbox_type_tag cWholeWorld{0x40000000, 0x7FFFFFFF, static_cast<std::int32_t>(0xC0000000u),
                                        static_cast<std::int32_t>(0x80000000u)};

// The points of a line under construction, its box grown with each.
struct LinePoints_t {
    LinePoints_t(MDB_uline_type* built, std::uint16_t capacity)
        : line(built), room(capacity & 0x7FFFu), markers((capacity & cMarkerBit) != 0) {}
    bool Full() const { return line->points.size() >= room; }
    // A point beyond the room is dropped silently, so a line that is too long comes out cut short
    // and is not an error. The marker takes bit 0 of the latitude: 1001 becomes 1000 without a
    // marker, and 1000 becomes 1001 with one. Callers that want no markers get the latitude
    // unchanged.
    void Add(scposn_type point, bool marker = true) {
        if (Full()) return;
        if (markers)
            point.lat = static_cast<std::int32_t>((static_cast<std::uint32_t>(point.lat) & ~1u) | (marker ? 1u : 0u));
        MDB_bbox_type_tag& box = line->values.bbox;
        if (line->points.empty()) {
            // The first point replaces the box entirely, so whatever the caller left in it does
            // not count.
            box = {point.lat, point.lon, point.lat, point.lon};
        } else {
            box.north = std::max(box.north, point.lat);
            box.south = std::min(box.south, point.lat);
            box.east = std::max(box.east, point.lon);
            box.west = std::min(box.west, point.lon);
        }
        line->points.push_back(point);
    }
    // The first point carries no marker, nor the link's very last one.
    void Finish(bool lastLine) {
        if (!markers || line->points.empty()) return;
        line->points.front().lat &= ~1;
        if (lastLine) line->points.back().lat &= ~1;
    }
    MDB_uline_type* line;
    std::size_t room;
    bool markers;
};

scposn_type Rounded(MDB_rte_node_info_type const& node) {
    return {node.rnd_lat, node.rnd_lon};
}

// One step of the walk and its node appended; false at the walk's end.
int StepAndAdd(mdb_rte_adj_draw_wa_type* walk, LinePoints_t& points, bool* ended) {
    // The end of the walk is reported through *ended along with MDB_DONE, which leaves a nonzero
    // status to mean a real failure. No point is added in that case.
    int const status = mdb_get_next_lnk_node_frmt2(walk);
    if (status == MDB_NONE) {
        *ended = true;
        return MDB_DONE;
    }
    if (status != MDB_DONE) return status;
    points.Add(Rounded(walk->node));
    return MDB_DONE;
}

}  // namespace

// Draws a line that has no shape record: straight from node to node, starting with the node the
// walk stands on. The budget counts steps, so a budget of 3 gives up to 4 points. The walk is left
// on the line's last node, where the link's next line begins.
int get_node_geometry(mdb_rte_adj_draw_wa_type* walk, MDB_uline_type* line, std::uint16_t budget,
                      std::uint16_t capacity, std::uint8_t lastLine) {
    LinePoints_t points(line, capacity);
    points.Add(Rounded(walk->node), false);
    bool ended = false;
    for (std::uint32_t steps = 0; (budget == cAllSteps || steps < budget) && !points.Full() && !ended; ++steps) {
        if (int const status = StepAndAdd(walk, points, &ended)) return status;
    }
    points.Finish(lastLine != 0);
    return MDB_DONE;
}

// Merges two sources into one line: the routing nodes from the walk and the shape points from the
// record at the reader. Shape points are deltas from the point before, while nodes bring their own
// position and reset the base. The record says where nodes fall, either by a bit after each point
// or by the number of points up to the next node. The reader must stand at the record's head on
// entry.
int get_adj_rel_shape_type(mdb_rte_adj_draw_wa_type* walk, mdb_rte_huff_state_type* state, MDB_uline_type* line,
                           std::uint16_t budget, std::uint16_t capacity, std::uint8_t nextHasShape,
                           std::uint8_t lastLine) {
    LinePoints_t points(line, capacity);
    mdb_rte_huff_shape_flags_type flags;
    if (decode_ll_setup_bits(state, &flags) != MDB_DONE) return MDB_FAILED;
    // Deltas are coded in units of the rounded resolution and are scaled to 32-bit positions. With
    // round_bits = 22 the shift is 10, so a delta of 3 becomes 3072.
    std::uint32_t const shift = walk->round_bits >= 1 && walk->round_bits <= 32 ? 32u - walk->round_bits : 0u;
    std::uint32_t steps = 0;
    bool ended = false;
    auto const budgetLeft = [&] { return budget == cAllSteps || steps < budget; };
    scposn_type previous = Rounded(walk->node);
    // Nodes whose stretch holds no shape points follow straight away.
    auto const direct = [&]() -> int {
        // A clear bit 0 in the entry means the record holds nothing for the stretch to the next
        // node. Leaving out such nodes would attach the next shape points to the wrong stretch.
        while (!(walk->entry.adj_rec_flags & 1u) && walk->next != 0xFFFFFFFF && budgetLeft() && !points.Full()) {
            if (int const status = StepAndAdd(walk, points, &ended)) return status;
            if (ended) break;
            ++steps;
            previous = Rounded(walk->node);
            ended = walk->next == 0xFFFFFFFF;  // No point follows the link's last node.
        }
        return 0;
    };
    auto const reachNode = [&]() -> int {
        if (int const status = StepAndAdd(walk, points, &ended)) return status;
        if (!ended) {
            ++steps;
            // The node's own position becomes the base for the deltas that follow, so the sum of
            // the deltas before it is not carried on.
            previous = Rounded(walk->node);
            ended = walk->next == 0xFFFFFFFF;
        }
        return direct();
    };
    // A backwards start means that the record opens with points lying before the node the walk
    // stands on. That node can be added once those points are known, so the forward case alone
    // adds it here.
    bool beforeNode = flags.backwards != 0;
    std::vector<std::array<std::int32_t, 2>> pending;  // Deltas of a backwards-coded start.
    if (!beforeNode) {
        points.Add(previous, false);
        if (int const status = direct()) return status;
    }
    std::uint32_t run = 0, since = 0;
    bool firstRun = true;
    std::uint32_t const limit = state->total + 1;  // Every point takes at least one bit.
    for (std::uint32_t taken = 0; taken < limit && !state->end && budgetLeft() && !points.Full() && !ended; ++taken) {
        // Without node bits the points come in runs. since == run holds at the start, where both
        // are 0, and after the last point of each run; the walk then steps to the node that closes
        // the run, and the next length is read. A run of 2 thus gives two points, then a node.
        if (!flags.node_bits && since == run) {
            if (!firstRun && !beforeNode) {
                if (int const status = reachNode()) return status;
                if (!budgetLeft() || ended) break;
            }
            std::int32_t k = 0;
            if (int const status = decode_huff_sym(state, &k)) return status;
            if (state->end || k <= 0) break;
            run = static_cast<std::uint32_t>(k);
            since = 0;
            firstRun = false;
            continue;
        }
        std::int32_t dx = 0, dy = 0;
        if (int const status = mdb_rte_huff_get_delta(state, flags.lon_sign, &dx)) return status;
        if (int const status = mdb_rte_huff_get_delta(state, flags.lat_sign, &dy)) return status;
        if (state->end) break;
        std::uint32_t marker = 0, node = 0;
        if (flags.marker && mdb_rte_huff_get_bits(state, 1, &marker) != MDB_DONE) break;
        if (flags.node_bits && mdb_rte_huff_get_bits(state, 1, &node) != MDB_DONE) break;
        // A zero delta without a marker closes the record. With a marker it is an actual point,
        // and in a backwards start it is kept as well.
        if (dx == 0 && dy == 0 && !marker && !beforeNode) break;
        ++since;
        bool const atNode = flags.node_bits ? node != 0 : since == run;
        // Shifted as unsigned so that negative deltas and sums past the 180-degree line wrap
        // instead of overflowing a signed value.
        auto const lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(dx) << shift);
        auto const lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(dy) << shift);
        if (beforeNode) {
            pending.push_back({lat, lon});
            if (!atNode) continue;
            // The first node is reached: each point before it lies its delta back from the point that follows it.
            std::vector<scposn_type> back;
            scposn_type p = Rounded(walk->node);
            // Worked from the node outwards, so the last delta is used first. For a node at
            // latitude 100 and deltas 10 and 5 the points are 100 - 5 = 95 and 95 - 10 = 85; they
            // are then added in reverse as 85, 95 and the node.
            for (std::size_t i = pending.size(); i-- > 0;) {
                p = {static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lat) -
                                               static_cast<std::uint32_t>(pending[i][0])),
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) -
                                               static_cast<std::uint32_t>(pending[i][1]))};
                back.push_back(p);
            }
            for (std::size_t i = back.size(); i-- > 0;) points.Add(back[i]);
            points.Add(Rounded(walk->node));
            previous = Rounded(walk->node);
            beforeNode = false;
            pending.clear();
            if (flags.node_bits) since = 0;
            if (int const status = direct()) return status;
            continue;
        }
        // Bit 0 of the latitude is the marker's place and is cleared before the delta is added.
        scposn_type const point{
            static_cast<std::int32_t>((static_cast<std::uint32_t>(previous.lat) & ~1u) +
                                      static_cast<std::uint32_t>(lat)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(previous.lon) + static_cast<std::uint32_t>(lon))};
        points.Add(point, marker != 0);
        previous = point;
        // A node bit says that the next routing node follows this point.
        if (atNode && flags.node_bits) {
            since = 0;
            if (int const status = reachNode()) return status;
        }
    }
    // At the line's last node: a next record coded backwards from it takes that node itself.
    if (nextHasShape && !points.line->points.empty()) {
        // The rest of this record has to be consumed and the reader aligned before it stands at
        // the head of the next one.
        if (mdb_rte_huff_finish(state) != 0) return MDB_FAILED;
        mdb_fbitbuf_align(&state->reader);
        // Looks at the next record through a copy, so state->reader itself stays at that record's
        // head.
        mdb_fbitbuf_tag_type peek = state->reader;
        std::uint32_t length = 0, spare = 0;
        std::uint8_t spareBits = 0;
        // The flag is the second highest of the spare bits; with 5 spare bits that is bit 3. Fewer
        // than 2 would make the shift count negative, hence the test before it.
        if (mdb_fbitbuf_rev_get_sm_var_sz(&peek, &length, &spare, &spareBits) == MDB_DONE && spareBits >= 2 &&
            ((spare >> (spareBits - 2)) & 1u)) {
            points.line->points.pop_back();
        }
    }
    points.Finish(lastLine != 0);
    return MDB_DONE;
}

namespace {

// At most one record per line, and a level holds at most 255 lines.
constexpr std::uint32_t cLevelRecords = 255;

// Passes over the higher-level records of one level, up to and including the one marked as its last. 3 when the
// level has no line.
int SkipLevel(mdb_fbitbuf_tag_type* reader) {
    // The no-line flag, bit 1, is tested before the last-record flag, bit 0, so a record with both
    // counts as an empty level. Running through 255 records without either is a failure.
    for (std::uint32_t r = 0; r < cLevelRecords; ++r) {
        std::uint32_t spare = 0;
        std::uint8_t spareBits = 0;
        if (skip_shape_rec(reader, &spare, &spareBits) != MDB_DONE) return MDB_FAILED;
        if (spare & 2u) return MDB_NONE;
        if (spare & 1u) return MDB_DONE;
    }
    return MDB_FAILED;
}

// Line `wanted` of the level `above` levels over the current one, from the reader at the first higher-level record:
// its start relative to the request's map area, then deltas up to a point (0, 0).
int HigherLine(MDB_work_area_tag_type* wa, mdb_rte_huff_state_type* state, MDB_uline_type* line, std::uint16_t capacity,
               std::uint32_t above, std::uint32_t wanted) {
    // For a level 3 above the current one, levels 1 and 2 are passed over. A level without lines
    // on the way ends the search with MDB_NONE as well.
    for (std::uint32_t level = 1; level < above; ++level) {
        if (int const status = SkipLevel(&state->reader)) return status;
    }
    if (wanted >= cLevelRecords) return MDB_NONE;
    for (std::uint32_t r = 0; r < wanted; ++r) {
        std::uint32_t spare = 0;
        std::uint8_t spareBits = 0;
        if (skip_shape_rec(&state->reader, &spare, &spareBits) != MDB_DONE) return MDB_FAILED;
        if (spare & 3u) return MDB_NONE;  // The level has no line, or fewer than asked for.
    }
    mdb_rte_huff_higher_type higher;
    mdb_rte_huff_shape_flags_type flags;
    if (decode_hl_setup_bits(state, &higher, &flags) != MDB_DONE) return MDB_FAILED;
    if (higher.no_line) return MDB_NONE;
    MDB_line_request_type const& request = wa->srch.values.line_request;
    // Uses the resolution of the request, not the walk's round_bits, since the line belongs to the
    // requested level. The start is an offset from the request's origin.
    std::uint32_t const bits = request.resolution + ((wa->tre.values.map_flags >> 11) & 7u);
    std::uint32_t const shift = bits >= 1 && bits <= 32 ? 32u - bits : 0u;
    auto const scaled = [shift](std::int32_t v) { return static_cast<std::uint32_t>(v) << shift; };
    scposn_type point{
        static_cast<std::int32_t>(static_cast<std::uint32_t>(request.origin.lat) + scaled(higher.start_lat)),
        static_cast<std::int32_t>(static_cast<std::uint32_t>(request.origin.lon) + scaled(higher.start_lon))};
    LinePoints_t points(line, capacity);
    points.Add(point, false);
    std::uint32_t const limit = state->total + 1;  // Every point takes at least one bit.
    for (std::uint32_t taken = 0; taken < limit && !points.Full(); ++taken) {
        std::int32_t dx = 0, dy = 0;
        if (int const status = mdb_rte_huff_get_delta(state, flags.lon_sign, &dx)) return status;
        if (int const status = mdb_rte_huff_get_delta(state, flags.lat_sign, &dy)) return status;
        if (state->end || (dx == 0 && dy == 0)) break;
        point = {static_cast<std::int32_t>(static_cast<std::uint32_t>(point.lat) + scaled(dy)),
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(point.lon) + scaled(dx))};
        // Points of a higher level are not tied to routing nodes, so none gets a marker and Finish
        // is not needed.
        points.Add(point, false);
    }
    return MDB_DONE;
}

// The line of the search's road reference, when no hook gave it: the walk along the link, the line's values, and the
// points of the wanted one of the link's lines (a higher level's line through HigherLine).
int BuildLine(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity) {
    // The road reference holds the location index, the link's index in the block, and the number
    // of the line within the link. MDB_NONE is returned when the type is filtered out or the link
    // has no such line.
    auto const& search = wa->srch.values;
    auto const& road = search.road_ref;
    mdb_rte_adj_draw_wa_type walk;
    if (int const status = mdb_init_lnk_draw_frmt2(wa, road[0], static_cast<std::uint8_t>(road[1]), &walk)) {
        return status;
    }
    std::uint32_t const wanted = road[2];
    line->values.type = static_cast<std::uint16_t>(walk.type.lnk_type);
    line->values.subtype = 0;
    line->values.one_way = (walk.link.lnk_attr & 8u) ? 1 : 0;
    line->values.link_id = walk.link.lnk_ofs;
    line->values.label = 0;
    line->points.clear();
    // With room for at most one point there is no line to draw, so the caller gets the values and
    // a box over the whole world. This comes before the line number is checked.
    if ((capacity & 0x7FFFu) <= 1) {
        line->values.bbox = cWholeWorld;
        return MDB_DONE;
    }
    bool const higherLine = search.line_request.level > search.current_level;
    mdb_rte_huff_state_type state;
    // A single line without shapes and without higher levels is drawn from the walk alone, so
    // neither reader nor code table is opened for it.
    if (walk.shapes || !walk.one_line || walk.higher) {
        if (mdb_fbitbuf_rev_init(wa->net.files[1], walk.data_end + 1, &state.reader) != 0) return MDB_FAILED;
        if (get_huffman_tbl(wa, &state.table) != MDB_DONE) return MDB_FAILED;
    }
    // In this simple form a shape record, if there is one, comes first, with no leading value or
    // line table before it. It therefore has to be handled before the reads below.
    if (walk.one_line && !walk.higher) {
        if (wanted != 0 || higherLine) return MDB_NONE;
        return walk.shapes ? get_adj_rel_shape_type(&walk, &state, line, cAllSteps, capacity, 0, 1)
                           : get_node_geometry(&walk, line, cAllSteps, capacity, 1);
    }
    std::uint32_t ignored = 0;
    if (mdb_fbitbuf_rev_get_var_sz(&state.reader, &ignored) != MDB_DONE) return MDB_FAILED;
    std::array<std::uint16_t, 255> values{};
    std::uint8_t widthLess1 = 0, count = 1, width = 0;
    if (!walk.one_line) {
        if (int const status = mdb_rte_get_adj_cnts(&state.reader, values.data(), &widthLess1, &count, &width)) {
            return status;
        }
    }
    // Each table value holds a step count in its low widthLess1 bits and, above them, whether the
    // next line has a shape record. With widthLess1 = 4 the value 0x13 means 3 steps, and shapes
    // for the next line.
    std::uint32_t const stepMask = (1u << widthLess1) - 1;
    if (higherLine) {
        if (!walk.higher) return MDB_NONE;
        for (std::uint32_t k = 0; k < count; ++k) {
            // The first line's flag comes from the link's attributes, the others from the value of
            // the line before. All shape records of the current level must be passed to reach
            // those of the higher levels.
            bool const shape = k == 0 ? walk.shapes != 0 : ((values[k - 1] >> widthLess1) & 1u) != 0;
            if (shape && skip_shape_rec(&state.reader) != MDB_DONE) return MDB_FAILED;
        }
        return HigherLine(wa, &state, line, capacity, search.line_request.level - search.current_level, wanted);
    }
    if (wanted >= count) return MDB_NONE;
    bool shape = walk.shapes != 0;
    // Moves both sources on together for each earlier line: the reader past its shape record, the
    // walk by its number of steps. Were one left behind, the points of the wanted line would be
    // joined to nodes of another.
    for (std::uint32_t k = 0; k < wanted; ++k) {
        if (shape && skip_shape_rec(&state.reader) != MDB_DONE) return MDB_FAILED;
        for (std::uint32_t s = values[k] & stepMask; s > 0; --s) {
            int const status = mdb_get_next_lnk_node_frmt2(&walk);
            if (status == MDB_NONE) return MDB_NONE;
            if (status != MDB_DONE) return status;
        }
        shape = (values[k] >> widthLess1) & 1u;
    }
    bool const last = wanted + 1 == count;
    // The last line has no value in the table and runs to the end of the link.
    auto const budget = last ? cAllSteps : static_cast<std::uint16_t>(values[wanted] & stepMask);
    auto const nextHas = static_cast<std::uint8_t>(last ? 0u : (values[wanted] >> widthLess1) & 1u);
    auto const lastLine = static_cast<std::uint8_t>(last ? 1 : 0);
    return shape ? get_adj_rel_shape_type(&walk, &state, line, budget, capacity, nextHas, lastLine)
                 : get_node_geometry(&walk, line, budget, capacity, lastLine);
}

}  // namespace

int mdb_fetch_link_geo_feature_frmt2(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity) {
    auto const& search = wa->srch.values;
    constexpr std::uint8_t cLines = 2;
    std::uint8_t kind = cLines;
    if (search.line_hook) {
        kind = 0;
        // First call: the hook may supply the line itself. kind starts at 0, so a hook that leaves
        // it alone counts as having given the line; setting it to cLines asks for the line to be
        // built here.
        if (int const status = search.line_hook(wa, &kind, cLines, line, capacity, search.line_hook_context)) {
            return status;
        }
        if (kind != cLines) return MDB_DONE;  // The hook gave the line.
    }
    int const status = BuildLine(wa, line, capacity);
    if (status != MDB_DONE || !search.line_hook) return status;
    // Second call, now with the finished line in place. It is made after a successful build, and
    // its status becomes the result.
    return search.line_hook(wa, &kind, cLines, line, capacity, search.line_hook_context);
}

namespace {

using Nodes_t = mdb_lnk_nodes_wa_type;

// Reads the next line-table value: this line's node budget and the next line's shape flag; the last line has no
// value and no limit.
int LineStart(Nodes_t* it) {
    it->nodes = 0;
    it->run = 0;
    it->in_record = 0;
    it->before_node = 0;
    it->flags = {};
    if (it->shape) {
        // The setup bits stand at the head of the shape record, so they must be read before any
        // point is scanned.
        if (decode_ll_setup_bits(&it->shapes, &it->flags) != MDB_DONE) return MDB_FAILED;
        it->in_record = 1;
        it->before_node = it->flags.backwards;
    }
    if (it->line + 1 < it->count) {
        std::uint32_t value = 0;
        // Read through a reader of its own, because it->shapes has already moved past the whole
        // table to the shape records. With width 6 the value 0x25 gives a budget of 5 and
        // next_shape = 1.
        if (mdb_fbitbuf_rev_fetch(&it->table, &value, it->width) != MDB_DONE) return MDB_FAILED;
        std::uint32_t const low = it->width - 1u;
        it->budget = static_cast<std::uint16_t>(value & ((1u << low) - 1));
        it->next_shape = static_cast<std::uint8_t>((value >> low) & 1u);
    } else {
        it->budget = cAllSteps;
        it->next_shape = 0;
    }
    return MDB_DONE;
}

// Decodes shape points of the current record without keeping them, up to the next node: 0 at a node, 2 at a marked
// point (the call ends there), 3 when the record ends.
int Scan(Nodes_t* it) {
    // The place within a run is kept in run and since_node, so a call that stops at a marked point
    // can be resumed in the middle of a stretch.
    mdb_rte_huff_state_type* const state = &it->shapes;
    mdb_rte_huff_shape_flags_type& flags = it->flags;
    for (std::uint32_t taken = 0; taken <= state->total; ++taken) {
        if (state->end) return MDB_NONE;
        if (!flags.node_bits && static_cast<std::uint32_t>(flags.since_node) == it->run) {
            bool const hadRun = it->run != 0;
            std::int32_t k = 0;
            if (hadRun && !it->before_node) {
                it->run = 0;
                flags.since_node = 0;
                return MDB_DONE;
            }
            if (decode_huff_sym(state, &k) != 0) return MDB_FAILED;
            if (state->end || k <= 0) return MDB_NONE;
            it->run = static_cast<std::uint32_t>(k);
            flags.since_node = 0;
            continue;
        }
        std::int32_t dx = 0, dy = 0;
        if (mdb_rte_huff_get_delta(state, flags.lon_sign, &dx) != MDB_DONE) return MDB_FAILED;
        if (mdb_rte_huff_get_delta(state, flags.lat_sign, &dy) != MDB_DONE) return MDB_FAILED;
        if (state->end) return MDB_NONE;
        std::uint32_t marker = 0, nodeBit = 0;
        if (flags.marker && mdb_rte_huff_get_bits(state, 1, &marker) != MDB_DONE) return MDB_NONE;
        if (flags.node_bits && mdb_rte_huff_get_bits(state, 1, &nodeBit) != MDB_DONE) return MDB_NONE;
        if (dx == 0 && dy == 0 && !marker && !it->before_node) return MDB_NONE;
        ++flags.since_node;
        bool const atNode = flags.node_bits ? nodeBit != 0 : static_cast<std::uint32_t>(flags.since_node) == it->run;
        if (atNode) {
            flags.since_node = 0;
            it->run = flags.node_bits ? 0 : it->run;
            if (!flags.node_bits) it->run = 0;
            it->before_node = 0;
            // A marked point that also closes the stretch reports the marker, but the counters are
            // already set for the next stretch.
            return marker ? MDB_NO_ROOM : MDB_DONE;
        }
        if (marker) return MDB_NO_ROOM;
    }
    return MDB_FAILED;
}

// Runs a state machine until it has something to report: a line's start, a node, then the shape
// points up to the next node. MDB_DONE can come with *node still 0xFFFFFFFF when the call stopped
// at a marked point or before the first node of a backwards start, so callers must check the
// value. MDB_NONE is the end.
int NextNode(MDB_work_area_tag_type* wa, Nodes_t* it, std::uint32_t* node) {
    (void)wa;
    *node = 0xFFFFFFFF;
    // Each pass either returns or moves on; a link holds at most as many steps as its section holds nodes.
    std::uint64_t const limit = std::uint64_t{NodHeader_t(it->walk.nod).Node2Size()} * 4 + 16;
    for (std::uint64_t pass = 0; pass < limit; ++pass) {
        switch (it->state) {
            case Nodes_t::NEW:
                it->shape = it->walk.shapes;
                it->state = Nodes_t::LINE_START;
                break;
            case Nodes_t::LINE_START: {
                if (int const status = LineStart(it)) return status;
                it->state = Nodes_t::AT_NODE;
                if (it->before_node) {
                    // Passes the points that lie before the first node. While first_call is set
                    // this counts as a result without a node, and the following call gives the
                    // node itself.
                    int const scanned = Scan(it);
                    if (scanned == 1) return MDB_FAILED;
                    if (scanned == 3) it->in_record = 0;
                    if (it->first_call) return MDB_DONE;
                }
                break;
            }
            case Nodes_t::AT_NODE: {
                if (it->walk_ended) {
                    it->state = Nodes_t::DONE;
                    break;
                }
                // The budget counts the nodes given out, not the line's end node. With a budget of
                // 3 the line yields its first three nodes; the fourth, shared with the next line,
                // is returned once, as that line's first.
                if (it->budget != cAllSteps && it->nodes >= it->budget) {
                    if (++it->line >= it->count) return MDB_FAILED;
                    it->shape = it->next_shape;
                    // Brings the reader to the head of the next line's shape record, which
                    // LineStart expects.
                    if (it->in_record && mdb_rte_huff_finish(&it->shapes) != 0) return MDB_FAILED;
                    mdb_fbitbuf_align(&it->shapes.reader);
                    it->state = Nodes_t::LINE_START;
                    break;
                }
                *node = it->walk.node.node_id;
                // Has to be read before the walk moves on, because the step replaces the entry
                // with that of the next node.
                bool const shapesFollow = (it->walk.entry.adj_rec_flags & 1u) != 0;
                int const status = mdb_get_next_lnk_node_frmt2(&it->walk);
                if (status == MDB_NONE) {
                    it->walk_ended = 1;
                } else if (status != MDB_DONE) {
                    return status;
                }
                ++it->nodes;
                // The scan itself waits for the next call. After the link's last node the rest of
                // an open record is still scanned, so that marked points in it are reported too.
                if (it->in_record && (shapesFollow || (it->walk_ended && it->in_record))) it->state = Nodes_t::SCANNING;
                return MDB_DONE;
            }
            case Nodes_t::SCANNING: {
                // Once the walk has ended no further line can start, so the budget is lifted and
                // the line change below is not taken.
                if (it->walk_ended) it->budget = cAllSteps;
                int const scanned = Scan(it);
                if (scanned == 1) return MDB_FAILED;
                if (scanned == 2) return MDB_DONE;  // A marked point ends the call.
                if (scanned == 3) it->in_record = 0;
                if (it->budget != cAllSteps && it->nodes >= it->budget) {
                    if (it->line + 1 >= it->count) {
                        it->state = Nodes_t::DONE;
                        if (scanned == 3) return MDB_NONE;
                        break;
                    }
                    ++it->line;
                    it->shape = it->next_shape;
                    if (it->in_record && mdb_rte_huff_finish(&it->shapes) != 0) return MDB_FAILED;
                    mdb_fbitbuf_align(&it->shapes.reader);
                    it->state = Nodes_t::LINE_START;
                    break;
                }
                it->state = Nodes_t::AT_NODE;
                break;
            }
            case Nodes_t::DONE: return MDB_NONE;
        }
    }
    return MDB_FAILED;
}

}  // namespace

// Starts an iteration over the nodes of the link named by it->hdr, which the caller must have set.
// The rest of the work area is reset here, so earlier progress is lost.
int mdb_rte_get_1st_node_frmt2(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* it, std::uint32_t* node) {
    *node = 0xFFFFFFFF;
    MDB_ulnk_hdr_type* const hdr = it->hdr;
    if (!hdr) return MDB_FAILED;
    // The two look-ups run when the header still holds the unset values, and their results are
    // stored in it. A second iteration with the same header skips them.
    if (hdr->node_blk_ndx == 0xFFFFFFFF) {
        if (int const status = mdb_find_link_node_block_ndx(wa, hdr->lnk_id, &hdr->node_blk_ndx)) return status;
    }
    if (hdr->node_info_ndx == 0xFFFF) {
        if (int const status =
                mdb_get_lnk_node_info_frmt2(wa, hdr->lnk_id, hdr->node_blk_ndx, &hdr->node_info_ndx, nullptr)) {
            return status;
        }
    }
    // The reset below would clear the header pointer as well, so it is carried over.
    MDB_ulnk_hdr_type* const keep = hdr;
    *it = {};
    it->hdr = keep;
    if (int const status =
            mdb_init_lnk_draw_frmt2(wa, hdr->node_blk_ndx, static_cast<std::uint8_t>(hdr->node_info_ndx), &it->walk)) {
        return status;
    }
    mdb_rte_adj_draw_wa_type& walk = it->walk;
    it->count = 1;
    if (walk.shapes || !walk.one_line || walk.higher) {
        if (mdb_fbitbuf_rev_init(wa->net.files[1], walk.data_end + 1, &it->shapes.reader) != 0) return MDB_FAILED;
        if (get_huffman_tbl(wa, &it->shapes.table) != MDB_DONE) return MDB_FAILED;
    }
    // The leading value is present when a line table or higher-level records exist; a plain shape
    // record starts without it.
    if (!walk.one_line || walk.higher) {
        std::uint32_t ignored = 0;
        if (mdb_fbitbuf_rev_get_var_sz(&it->shapes.reader, &ignored) != MDB_DONE) return MDB_FAILED;
    }
    if (!walk.one_line) {
        std::uint8_t widthLess1 = 0;
        if (int const status = mdb_rte_get_adj_cnts(&it->shapes.reader, nullptr, &widthLess1, &it->count, &it->width)) {
            return status;
        }
        // The values follow the head; the shape records follow the values.
        it->table = it->shapes.reader;
        std::uint32_t skipped = 0;
        // Moves the shape reader past the count - 1 table values, while the table copy stays at
        // the first. With 4 lines and width 5 that is 15 bits.
        for (std::uint32_t k = 0; k + 1 < it->count; ++k) {
            if (mdb_fbitbuf_rev_fetch(&it->shapes.reader, &skipped, it->width) != MDB_DONE) return MDB_FAILED;
        }
    }
    int const status = NextNode(wa, it, node);
    // Cleared after the first search, so that later backwards starts are scanned through without
    // ending the call.
    it->first_call = 0;
    return status;
}

// Needs a work area set up by mdb_rte_get_1st_node_frmt2. Once the end is reached the state stays
// at DONE, and further calls keep returning MDB_NONE.
int mdb_rte_get_nxt_node_frmt2(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* it, std::uint32_t* node) {
    return NextNode(wa, it, node);
}
