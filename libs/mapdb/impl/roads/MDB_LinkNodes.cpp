// The walk over a link's routing nodes in both NOD formats, and the segment point at which each node lies.
#include "roads/MDB_LinkNodes.h"

#include <algorithm>
#include <vector>

#include "MPB_FileHooks.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkLines.h"
#include "roads/MDB_LinkRouting.h"
#include "roads/MDB_NodeBlocks.h"
#include "roads/MDB_RouteNodes.h"

namespace {

using mdb::cNone;
constexpr std::uint8_t cNodeList = 0x01;
// Added to the capacity given to the line readers; FindSegpoint then takes the lowest latitude bit
// of each point as a node mark. The capacity proper must therefore stay below 0x8000.
constexpr std::uint16_t cNodeMarks = 0x8000;
constexpr std::uint8_t cAdjacencies = 2;  // A node's records along one link: towards each end.

// A header without has_nod takes the classic path even when the NOD data is format 2.
bool Format2(MDB_work_area_tag_type const* wa, MDB_ulnk_hdr_type const* hdr) {
    return hdr->has_nod && mdb_nod_is_frmt2(&wa->nod);
}

// Reads a little-endian number of 1 to 4 bytes; the bytes not read stay zero, so 34 12 gives
// 0x1234. A larger count would overrun the buffer. On failure the value is left untouched.
int ReadLe(fil::FilePtr_t const& file, std::uint32_t position, std::uint32_t count, std::uint32_t* value) {
    std::uint8_t b[4] = {};
    if (mdb_fread(file, position, b, count, nullptr) != 0) return MDB_FAILED;
    *value = b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return MDB_DONE;
}

// The node after `from` along the link: the neighbour of the last forward record of its list over the link (the list
// reader leaves out the continuation records that run on to later nodes).
int NextAlong(mdb_lnk_nodes_state_struct* state, std::uint32_t from, std::uint32_t link, std::uint32_t* node) {
    MDB_adj_node_info_type records[cAdjacencies];
    std::uint8_t count = 0;
    int const status = MDB_get_node_adj_list(&state->view, from, records, cAdjacencies, &count, nullptr, &link, 0);
    // MDB_NO_ROOM is accepted: the records that did fit are still searched.
    if (status != MDB_DONE && status != MDB_NO_ROOM) return status;
    for (std::uint8_t i = count; i-- > 0;) {
        std::uint32_t const flags = records[i].adj_flags;
        if (flags & MDB_ADJ_FORWARD) {
            *node = records[i].adj_node;
            return MDB_DONE;
        }
    }
    return MDB_FAILED;
}

// Takes one step through the link's bitmap, lowest bit first. A clear bit is a step without a node
// and returns MDB_DONE with cNone; a set bit yields the next node. For bits 1, 0, 1 the steps give
// first_node, cNone, and then the neighbour of first_node along the link.
int NextClassic(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* walk, std::uint32_t* node) {
    mdb_lnk_nodes_state_struct& s = walk->classic;
    *node = cNone;
    if (s.bit_ndx >= s.bit_cnt) return MDB_NONE;
    std::uint8_t bits = s.bits;
    std::uint32_t position = s.nod_pos;
    // A new byte is due at steps 0, 8, 16 and so on; between them s.bits still holds the current
    // one.
    if (s.bit_ndx % 8 == 0) {
        std::uint32_t byte = 0;
        if (ReadLe(wa->nod.files[0], position++, 1, &byte) != MDB_DONE) return MDB_FAILED;
        bits = static_cast<std::uint8_t>(byte);
    }
    std::uint32_t answer = cNone;
    if ((bits >> (s.bit_ndx % 8)) & 1) {
        // The bitmap stores no ids beyond the first, so each later node is found from the one
        // before it. That is why the nodes cannot be reached out of order.
        if (s.prev_node == cNone) {
            answer = s.first_node;
        } else if (int const status = NextAlong(&s, s.prev_node, walk->hdr->lnk_id, &answer)) {
            return status;
        }
        s.prev_node = answer;
    }
    // The position is stored after the last thing that can fail, so an error leaves the walk on
    // the same step.
    s.bits = bits;
    s.nod_pos = position;
    ++s.bit_ndx;
    *node = answer;
    return MDB_DONE;
}

}  // namespace

int mdb_get_1st_lnk_node(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* walk, std::uint32_t* node) {
    if (wa == nullptr || walk == nullptr || walk->hdr == nullptr || node == nullptr) return MDB_FAILED;
    *node = cNone;
    if (Format2(wa, walk->hdr)) return mdb_rte_get_1st_node_frmt2(wa, walk, node);
    mdb_lnk_nodes_state_struct& s = walk->classic;
    // Cleared before anything can fail: with bit_cnt 0 a later call for the next node returns
    // MDB_NONE instead of running on stale state.
    s.first_node = s.prev_node = cNone;
    s.bit_ndx = s.bit_cnt = 0;
    s.bits = 0;
    s.nod_pos = 0;
    std::uint32_t position = 0;
    if (int const status = mdb_get_lnk_nodes_offset(wa, walk->hdr, &position, nullptr)) return status;
    // NextAlong reads adjacency lists through this view, so it has to be open before the second
    // node is asked for.
    if (int const status = MDB_open_rte_nod_work_area(wa, &s.view, 0, 0)) return status;
    std::uint32_t flags = 0, first = 0, count = 0;
    if (ReadLe(wa->nod.files[0], position, 1, &flags) != MDB_DONE) return MDB_FAILED;
    if (!(flags & cNodeList)) return MDB_NONE;
    // The record holds a flag byte, the first node in 3 bytes and the bit count in 2, so the
    // bitmap begins at offset 6.
    if (ReadLe(wa->nod.files[0], position + 1, 3, &first) != MDB_DONE) return MDB_FAILED;
    if (ReadLe(wa->nod.files[0], position + 4, 2, &count) != MDB_DONE) return MDB_FAILED;
    s.first_node = first;
    s.bit_cnt = static_cast<std::uint16_t>(count);
    s.nod_pos = position + 6;
    return NextClassic(wa, walk, node);
}

// Needs a walk started by mdb_get_1st_lnk_node with the same header, since the format is chosen
// from the header again on each call.
int mdb_get_nxt_lnk_node(MDB_work_area_tag_type* wa, mdb_lnk_nodes_wa_type* walk, std::uint32_t* node) {
    if (wa == nullptr || walk == nullptr || walk->hdr == nullptr || node == nullptr) return MDB_FAILED;
    if (Format2(wa, walk->hdr)) return mdb_rte_get_nxt_node_frmt2(wa, walk, node);
    return NextClassic(wa, walk, node);
}

// Gives the node's step along the link and, in count, the nodes met after step 0 up to and
// including it. With nodes at steps 0, 2 and 3, the last has index 3 and count 2, the first 0 and
// 0. A node not on the link ends with the walk's MDB_NONE. nodeId must not be cNone, because steps
// without a node yield that value too.
int MDB_get_node_segpoint_idx(MDB_work_area_tag_type* wa, std::uint32_t nodeId, MDB_ulnk_hdr_type* hdr,
                              std::uint16_t* index, std::uint16_t* count) {
    if (index == nullptr || hdr == nullptr) return MDB_FAILED;
    mdb_lnk_nodes_wa_type walk;
    walk.hdr = hdr;
    std::uint32_t node = cNone;
    std::uint32_t steps = 0, nodes = 0;
    for (int status = mdb_get_1st_lnk_node(wa, &walk, &node);; status = mdb_get_nxt_lnk_node(wa, &walk, &node)) {
        if (status != MDB_DONE) return status;
        if (steps > 0 && node != cNone) ++nodes;
        if (node == nodeId) break;
        // The result is 16 bits wide, so step 65535 is the last that can be reported.
        if (++steps > 0xFFFF) return MDB_FAILED;
    }
    *index = static_cast<std::uint16_t>(steps);
    if (count != nullptr) *count = static_cast<std::uint16_t>(nodes);
    return MDB_DONE;
}

namespace {

// Takes the first and last points as the line's latitude range, so the list must not be empty. The
// sum is formed in 64 bits because two 32-bit latitudes can overflow.
std::int32_t MeanLatitudeCosine(std::vector<scposn_type> const& points) {
    std::int64_t const mean = (std::int64_t{points.front().lat} + points.back().lat) / 2;
    return mdb_fxd_cos_s32(static_cast<std::int32_t>(mean));
}

// Differences are taken modulo 2^32, which avoids signed overflow and joins the two ends of the
// range: from 2147483640 to -2147483640 is 16. Coinciding points still count as length 1.
std::uint32_t SegmentLength(scposn_type const& from, scposn_type const& to, std::int32_t cosine) {
    auto const difference = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    };
    return std::max<std::uint32_t>(1, mdb_seglen(difference(to.lon, from.lon), difference(to.lat, from.lat), cosine));
}

// Turns the node's step into a point by counting marks while walking the lines: step 0 is the
// link's first point, step k the k-th marked point. The length is summed on the way, so info->dist
// is the distance from the start of the link in its walking direction.
int FindSegpoint(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                 MDB_rte_aseg_info_type* info) {
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = info->lnk_id;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    if (int const status = MDB_get_lnk_rte_info(wa, &hdr, nullptr, &info->speed_class, nullptr, nullptr, nullptr)) {
        return status;
    }
    if (int const status = MDB_get_node_segpoint_idx(wa, info->node_id, &hdr, &info->segpnt_ndx, &info->node_ndx)) {
        return status;
    }
    std::uint16_t const marked = capacity | cNodeMarks;
    std::uint32_t marks = 0;
    std::uint64_t dist = 0;
    std::uint16_t lines = 0;
    auto const found = [&](std::vector<scposn_type> const& points, std::size_t j) {
        info->posn = points[j];
        info->pnt_ndx = static_cast<std::uint16_t>(j);
        info->line_ndx = lines;
        // The sum is kept in 64 bits and capped to the largest value the signed field can hold.
        info->dist = static_cast<std::int32_t>(std::min<std::uint64_t>(dist, 0x7FFFFFFF));
        info->aseg_res = 0;
        return 0;
    };
    int status = MDB_get_lnk_1st_line(wa, &hdr, line, marked);
    for (; status == MDB_DONE; status = MDB_get_lnk_next_line(wa, &hdr, line, marked), ++lines) {
        std::vector<scposn_type>& points = line->points;
        // An empty line still takes up a line number, as continue runs the loop's increment.
        if (points.empty()) continue;
        std::vector<bool> nodeMark(points.size());
        for (std::size_t j = 0; j < points.size(); ++j) {
            // The mark is taken out of the latitude before any length is computed or position
            // returned, so neither contains it.
            nodeMark[j] = points[j].lat & 1;
            points[j].lat &= ~1;
        }
        std::int32_t const cosine = MeanLatitudeCosine(points);
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (j > 0) dist += SegmentLength(points[j - 1], points[j], cosine);
            if (lines == 0 && j == 0) {
                if (info->segpnt_ndx == 0) return found(points, j);
                continue;  // The link's first point carries no mark.
            }
            if (j == 0 || !nodeMark[j]) continue;  // A later line's first point is the previous line's last.
            if (++marks == info->segpnt_ndx) return found(points, j);
        }
    }
    // The last point has no mark of its own: if the walk ended normally after 3 marks, step 4 is
    // the end of the link. A higher step returns MDB_NONE, and a read error is passed on.
    if (status != MDB_NONE || lines == 0 || info->segpnt_ndx != marks + 1) return status;
    // The node is the link's last point.
    if (int const reread = MDB_get_line_from_lnk_feat_ndx(wa, &hdr, lines - 1u, line, marked)) return reread;
    if (line->points.empty()) return 3;
    // The reread line carries its marks again, so they are cleared once more.
    for (scposn_type& p : line->points) p.lat &= ~1;
    // Until here lines was the number of lines; found stores it as the index of the last one. The
    // distance already covers the whole link.
    --lines;
    return found(line->points, line->points.size() - 1);
}

}  // namespace

int MDB_get_node_segpoint(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                          MDB_rte_aseg_info_type* info) {
    if (wa == nullptr || line == nullptr || info == nullptr) return MDB_FAILED;
    // Set before the checks on the ids and changed to 0 only when a point is found, so -1 remains
    // after a failure.
    info->aseg_res = -1;
    if (info->lnk_id == cNone || info->node_id == cNone) return MDB_FAILED;
    info->line_ndx = info->pnt_ndx = info->segpnt_ndx = info->node_ndx = 0;
    info->posn = {};
    info->speed_class = 0;
    info->dist = 0;
    std::uint8_t const level = wa->srch.values.current_level;
    // The marks are counted on the lines of the lowest level; the caller's level comes back on
    // each outcome of the search.
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    int const status = FindSegpoint(wa, line, capacity, info);
    wa->srch.values.current_level = level;
    return status;
}

// Finds the nodes that enclose the steps first to last: the latest at or before first and the
// earliest at or after last. With nodes at steps 0, 3 and 5, the range 1 to 4 gives those at 0 and
// 5, while 3 to 3 gives the same node twice.
int MDB_get_lnk_seg_nodes(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint16_t first, std::uint16_t last,
                          std::uint32_t* firstNode, std::uint32_t* lastNode) {
    if (hdr == nullptr || firstNode == nullptr || lastNode == nullptr || last < first) return MDB_FAILED;
    *firstNode = *lastNode = cNone;
    mdb_lnk_nodes_wa_type walk;
    walk.hdr = hdr;
    std::uint32_t node = cNone;
    std::uint32_t step = 0;
    for (int status = mdb_get_1st_lnk_node(wa, &walk, &node);; status = mdb_get_nxt_lnk_node(wa, &walk, &node)) {
        // The end of the link before a node at or after last is a failure as well; firstNode may
        // already be set by then.
        if (status != MDB_DONE) return MDB_FAILED;
        if (node != cNone) {
            if (step <= first) *firstNode = node;
            if (step >= last) {
                *lastNode = node;
                break;
            }
        }
        if (++step > 0xFFFF) return MDB_FAILED;
    }
    return *firstNode == cNone ? MDB_FAILED : MDB_DONE;
}
