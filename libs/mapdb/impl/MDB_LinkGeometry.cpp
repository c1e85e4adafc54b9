/*
 * Follows one link from node to node through format-2 adjacency records, and finds which link of a
 * block covers a given link offset. Starting a walk loads the block, link and first node, then
 * looks up the next node; each later step moves to that node and looks up the one after it. The
 * walk structure carries this state between calls, so it must be initialised before the first
 * step. Status 3 means there is nothing to walk or nothing left, while 1 marks data that cannot be
 * used.
 */
#include "MDB_LinkGeometry.h"

#include "MDB_Adjacency.h"
#include "MDB_NodImpl.h"
#include "MDB_NodeBlocks.h"
#include "MDB_ShapeRecords.h"

using namespace mdb;

namespace {

// Relative codes 0, 1 and 2: records against a link or without a neighbour, which follow all forward records.
bool EndsRelativeScan(std::uint32_t f) {
    return ((f >> 4) & 7u) <= 2;
}

// Finds the first forward record that has a neighbour and belongs to the wanted link, chosen by
// linkIndex when it is not negative and by linkOffset otherwise. Finding none is not an error: the
// status is 0 and *count stays 0.
int DrawScan(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
             MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset, std::int32_t linkIndex) {
    *count = 0;
    MDB_rte_adj_wa_type request{nod, node, block, 0, out, 1, count, nullptr, nullptr, nullptr, 0, nullptr, 0};
    adj_prv_workarea_type state;
    if (init_prv_wa(&request, &state) != 0) return 1;
    // A limit on the records read, so data without an end bit cannot keep the loop running for
    // ever.
    std::uint64_t const steps = std::uint64_t{NodHeader_t(nod).Node2Size()} * 2 + 1;
    std::int32_t seenLink = -1;
    bool last = false;
    for (std::uint64_t record = 0; !last; ++record) {
        if (record >= steps) return 1;
        state.entry = {};
        state.external = false;
        if (fetch_adj_flags(&state, record == 0) != 0) return 1;
        // Taken before the record is handled, so the record carrying the end bit is still
        // examined.
        last = state.f & 0x80u;
        if (!state.absolute && EndsRelativeScan(state.f)) return 0;
        classify_adj_type_frmt2(&state);
        // A record without its own link index belongs to the link of the last record that had a
        // neighbour.
        std::uint32_t index = state.prev_link;
        std::uint32_t value = 0;
        if (state.has_link) {
            if (mdb_fbitbuf_fetch(&state.bits, &index, 8) != 0) return 1;
            state.distance_flag_due = true;
        }
        // The value is not used, but its bits must be consumed, because the fields follow one
        // another without gaps. The same holds for the estimate and the optional data below.
        if (state.has_bearing && mdb_fbitbuf_fetch(&state.bits, &value, state.bearing_bits) != 0) return 1;
        state.shape_flag = 0;
        if (state.has_distance) {
            if (read_adj_dist_frmt2(&state) != 0) return 1;
            if (!state.absolute) state.shape_flag = 1;
        }
        if (state.has_neighbour && read_adj_node_frmt2(&request, &state) != 0) return 1;
        std::uint8_t angle = 0, ratio = 0;
        if (state.absolute && (state.f & 8u) && read_posn_est(&state.bits, &angle, &ratio) != 0) return 1;
        if (read_opt_adj_data(nod, &state.bits) != 0 || state.failed) return 1;
        // These carry over to the next record, so they must be updated before any of the skips
        // that follow.
        if (state.has_neighbour || (!state.absolute && state.has_bearing)) state.prev_kind = state.kind;
        if (state.has_neighbour) state.prev_link = index;
        // Only the first forward neighbour in a run of records for one link is the adjacent node
        // wanted here; later ones of the same link are passed over.
        if (state.kind != 1 || !state.has_neighbour || seenLink == static_cast<std::int32_t>(index)) continue;
        seenLink = static_cast<std::int32_t>(index);
        bool match = false;
        if (linkIndex >= 0) {
            match = index == static_cast<std::uint32_t>(linkIndex);
        } else {
            // Link indexes are local to a block, so a search by offset has to load the link's
            // information to compare it.
            mdb_rte_link_info_frmt2_type info;
            info.lnk_ndx = static_cast<std::uint8_t>(index);
            if (mdb_get_link_info_frmt2(nod, block, &info, 0, 0) != 0) return 1;
            match = info.lnk_ofs == linkOffset;
        }
        if (!match) continue;
        MDB_adj_node_info_type& entry = state.entry;
        // An outside neighbour is stored as an index into the block's table, and is resolved only
        // once the link matches, which spares the lookup for other records.
        if (state.external && mdb_get_extern_node_id_frmt2(nod, block, state.external_index, &entry.adj_node) != 0) {
            return 1;
        }
        entry.adj_lnk_ndx = static_cast<std::uint8_t>(index);
        // Bit 1 is kept because the walk reads it to decide whether the neighbour lies in the same
        // block; bit 0 is replaced by the shape flag.
        entry.adj_rec_flags = static_cast<std::uint8_t>((entry.adj_rec_flags & 2u) | (state.shape_flag & 1u));
        entry.adj_flags = MDB_ADJ_FORWARD;
        *out = entry;
        *count = 1;
        return 0;
    }
    return 0;
}

// The format-2 NET values: the link section and the shift of link ids.
std::uint64_t RecordPosition(MDB_work_area_tag_type const* wa, std::uint32_t linkId) {
    MDB_net_wa_type::values_type const& net = wa->net.values;
    // Zero serves as the failure value, and callers test for it. With a base of 0x400 and a shift
    // of 1, link 0x100 lies at 0x600.
    if (net.value75 >= 32) return 0;
    return std::uint64_t{net.value67} + (std::uint64_t{linkId} << net.value75);
}

}  // namespace

// DrawScan takes the record form from state.absolute, so this and the relative entry point can
// share it.
int RTE_get_abs_draw_adj(MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* block,
                         MDB_adj_node_info_type* out, std::uint8_t* count, std::uint32_t linkOffset,
                         std::int32_t linkIndex) {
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
    MDB_adj_node_info_type found;
    std::uint8_t count = 0;
    auto const scan = (walk->node.node_flags & 0x20u) ? RTE_get_abs_draw_adj : RTE_get_rel_draw_adj;
    // Passing -1 makes the scan compare link offsets. That is needed after a change of block,
    // where the same link may have another index.
    if (int const status = scan(walk->nod, &walk->node, &walk->block, &found, &count, walk->link.lnk_ofs,
                                byOffset ? -1 : walk->lnk_ndx)) {
        return status;
    }
    if (count == 0) {
        // This marks the end of the walk, and the next step answers it with status 3. The last
        // entry and link index stay as they were.
        walk->next = 0xFFFFFFFF;
        return 0;
    }
    walk->entry = found;
    // Keeps the index valid for the block now loaded, so that a following step within it can
    // search by index.
    walk->lnk_ndx = found.adj_lnk_ndx;
    walk->next = found.adj_node;
    return 0;
}

}  // namespace

int mdb_init_lnk_draw_frmt2(MDB_work_area_tag_type* wa, std::uint32_t locationIndex, std::uint8_t linkIndex,
                            mdb_rte_adj_draw_wa_type* walk) {
    *walk = {};
    walk->nod = &wa->nod;
    std::uint8_t const level = wa->srch.values.current_level;
    // The level is checked against 9 before it indexes the table. Resolution bits of 4 with map
    // flags of 0x1000 give 4 + 2 = 6.
    walk->round_bits = static_cast<std::uint8_t>((level < 9 ? wa->tre.values.resolution_bits[level] : 0) +
                                                 ((wa->tre.values.map_flags >> 11) & 7u));
    if (int const status = mdb_get_blk_from_ndx_frmt2(&wa->nod, locationIndex, &walk->block)) return status;
    if (int const status = mdb_find_link_type_frmt2(&wa->nod, &walk->block, linkIndex, &walk->type)) return status;
    // A link type that is not selected ends here with 3, before the link's information is read.
    if (!wa->srch.line_types.has(static_cast<std::uint16_t>(walk->type.lnk_type))) return 3;
    walk->link.lnk_ndx = linkIndex;
    if (int const status = mdb_get_link_info_frmt2(&wa->nod, &walk->block, &walk->link, 1, 1)) return status;
    // An absolute entry names no first node: the walk cannot start.
    if (!(walk->link.lnk_attr & (1u << 16))) return 1;
    walk->one_line = (walk->link.lnk_attr >> 17) & 1u;
    walk->shapes = (walk->link.lnk_attr >> 18) & 1u;
    walk->higher = (walk->link.lnk_attr >> 19) & 1u;
    std::uint64_t const record = RecordPosition(wa, walk->link.lnk_ofs);
    if (record == 0 || record > 0xFFFFFFFFu) return 1;
    // One byte before the link's own record, which must be nonzero and fit 32 bits for this to
    // hold.
    walk->data_end = static_cast<std::uint32_t>(record - 1);
    walk->lnk_ndx = linkIndex;
    walk->node.node_id = walk->link.lnk_node;
    if (int const status = mdb_rte_get_node_info_frmt2(&wa->nod, &walk->block, &walk->node, walk->round_bits)) {
        return status;
    }
    return FindNext(walk, false);
}

// Moves to the node found by the previous call and looks up the one after it. When the walk has
// ended it returns 3 and changes nothing.
int mdb_get_next_lnk_node_frmt2(mdb_rte_adj_draw_wa_type* walk) {
    if (walk->next == 0xFFFFFFFF) return 3;
    NodHeader_t const h(walk->nod);
    // Nodes that lead back to one another would loop without end, so the steps are limited by the
    // size of the node section.
    if (++walk->steps > h.Node2Size()) return 1;
    bool const byOffset = !(walk->entry.adj_rec_flags & 2u);
    // Bit 1 set means the neighbour shares the current block, which is then kept. Otherwise the
    // node id gives an offset, the offset a block id, and the header must be loaded before the
    // node can be read from it.
    if (byOffset) {
        std::uint64_t relative = 0;
        if (!Shifted(walk->next, h.NodeShift(), &relative)) return 1;
        std::int32_t const id = mdb_get_offset_blk_id_frmt2(walk->nod, static_cast<std::uint32_t>(relative));
        if (id < 0) return 1;
        MDB_rte_node_block_type block;
        block.blk_id = static_cast<std::uint32_t>(id);
        if (int const status = mdb_get_node_block_header_cached_frmt2(walk->nod, &block)) return status;
        walk->block = block;
    }
    walk->node = {};
    walk->node.node_id = walk->next;
    if (int const status = mdb_rte_get_node_info_frmt2(walk->nod, &walk->block, &walk->node, walk->round_bits)) {
        return status;
    }
    return FindNext(walk, byOffset);
}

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
        // Keeps the greatest offset not above linkId: with offsets 10, 40 and 25 and linkId 30,
        // index 2 is chosen. Testing best < 0 lets a link at offset 0 be accepted, and equal
        // offsets keep the earlier index.
        if (info.lnk_ofs <= linkId && (best < 0 || info.lnk_ofs > bestOffset)) {
            best = static_cast<std::int32_t>(i);
            bestOffset = info.lnk_ofs;
            if (info.lnk_ofs == linkId) break;
        }
    }
    if (best < 0) return 1;
    *index = static_cast<std::uint16_t>(best);
    if (!lineCount) return 0;
    // The loop may have left info on a later link, so the chosen one is read again.
    info.lnk_ndx = static_cast<std::uint8_t>(best);
    if (int const status = mdb_get_link_info_frmt2(&wa->nod, &block, &info, 0, 0)) return status;
    // The one-line bit settles the count without touching the link record.
    if (info.lnk_attr & (1u << 17)) {
        *lineCount = 1;
        return 0;
    }
    std::uint64_t const record = RecordPosition(wa, info.lnk_ofs);
    if (record == 0 || record > 0xFFFFFFFFu) return 1;
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_rev_init(wa->net.files[1], static_cast<std::uint32_t>(record), &reader) != 0) return 1;
    std::uint32_t ignored = 0;
    // This first value is read only to bring the reader, which runs backwards from the record, to
    // the counts behind it.
    if (mdb_fbitbuf_rev_get_var_sz(&reader, &ignored) != 0) return 1;
    std::uint8_t widthLess1 = 0, count = 0, width = 0;
    if (int const status = mdb_rte_get_adj_cnts(&reader, nullptr, &widthLess1, &count, &width)) return status;
    *lineCount = count;
    return 0;
}
