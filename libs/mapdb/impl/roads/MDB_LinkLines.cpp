// A link's lines at the current level, in its order or backwards; the link of a line; the link's segment nearest a
// position (MDB_get_lnk_xref); and the polylines.
#include "roads/MDB_LinkLines.h"

#include <algorithm>
#include <array>
#include <new>

#include "MPB_FileHooks.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Window.h"
#include "features/MDB_Features.h"
#include "features/MDB_ShapeRecords.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Nearest.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

using mdb::cNone;
// The 16-bit mark of a header field not yet filled in, tested on node_info_ndx and line_cnt;
// node_blk_ndx uses cNone for the same purpose.
constexpr std::uint16_t cUnknown = 0xFFFF;
constexpr std::uint32_t cIdBytes = 3;

bool Format2(MDB_work_area_tag_type const* wa) {
    return mdb_nod_is_frmt2(&wa->nod);
}

// A reversed link starts at its last stored line and counts down. With line_cnt 0 the cast gives
// 0xFFFF, which the range tests of the readers turn into MDB_NONE.
void Restart(MDB_ulnk_hdr_type* hdr) {
    hdr->line_ndx = hdr->reverse ? static_cast<std::uint16_t>(hdr->line_cnt - 1) : 0;
}

}  // namespace

// Fills in what the header still lacks, so repeated calls cost no second lookup. The block comes
// first because the lookup in the block needs it. The line count is asked for on reversed links
// alone, where the walk must know its starting line; on a forward link line_cnt may stay 0xFFFF.
int mdb_complete_lnk_frmt2(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr) {
    if (hdr->node_blk_ndx == cNone) {
        if (int const status = mdb_find_link_node_block_ndx(wa, hdr->lnk_id, &hdr->node_blk_ndx)) return status;
    }
    if (hdr->node_info_ndx == cUnknown || (hdr->reverse && hdr->line_cnt == cUnknown)) {
        return mdb_get_lnk_node_info_frmt2(wa, hdr->lnk_id, hdr->node_blk_ndx, &hdr->node_info_ndx,
                                           hdr->reverse ? &hdr->line_cnt : nullptr);
    }
    return MDB_DONE;
}

// Reads n ids at once or none: when fewer than n lines remain it returns MDB_NONE and leaves
// line_ndx alone. The array needs room for one id even when n is 0, as ids[0] is written first.
int MDB_get_lnk_lines(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t* ids, std::uint16_t n) {
    ids[0] = cNone;
    if (hdr->lnk_id == cNone || n == 0) return MDB_NONE;
    if (Format2(wa)) return MDB_FAILED;
    std::int64_t const first = hdr->reverse ? std::int64_t{hdr->line_ndx} - n + 1 : hdr->line_ndx;
    if (first < 0 || first >= hdr->line_cnt || first + n > hdr->line_cnt) return MDB_NONE;
    // The packed ids go to the tail of the array and are unpacked from the front.
    auto* bytes = reinterpret_cast<std::uint8_t*>(ids) + (sizeof(std::uint32_t) - cIdBytes) * n;
    std::int64_t const at = std::int64_t{hdr->lines_ofst} + cIdBytes * first;
    if (int const status = mdb_fread(wa->net.files[0], at, bytes, cIdBytes * n, nullptr)) return status;
    for (std::uint16_t i = 0; i < n; ++i) {
        // The copy into a local is needed because source and target overlap. With n 4 the packed
        // ids start at byte 4: id 1 lies in bytes 7 to 9, while ids[1] covers bytes 4 to 7.
        // Writing ids[i] can destroy its own packed bytes, but not those of a later id.
        uint24 id;
        std::copy_n(bytes + cIdBytes * i, cIdBytes, id.bytes.begin());
        ids[i] = mdb_unpack_id(&id);
    }
    if (hdr->reverse) {
        std::reverse(ids, ids + n);
        hdr->line_ndx = static_cast<std::uint16_t>(hdr->line_ndx - n);
    } else {
        hdr->line_ndx = static_cast<std::uint16_t>(hdr->line_ndx + n);
    }
    return MDB_DONE;
}

// Reads the line at line_ndx and steps on in the link's direction. In format 2 the step follows a
// successful fetch, so a failed one leaves the position; otherwise MDB_get_lnk_lines has already
// stepped before the line itself is loaded.
int MDB_get_lnk_next_line(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                          std::uint16_t capacity) {
    int status = 0;
    if (Format2(wa)) {
        // One test ends both directions, since a backward step from 0 wraps to 0xFFFF.
        if (hdr->line_ndx >= hdr->line_cnt) return MDB_NONE;
        auto& search = wa->srch.values;
        // The fetch takes its target from the shared search state. These three fields are borrowed
        // for the call and put back whatever its status, so that a search in progress in the same
        // work area keeps its place.
        auto const savedRoad = search.road_ref;
        auto const savedRequest = search.line_request;
        std::uint8_t const savedLevel = search.current_level;
        search.road_ref = {hdr->node_blk_ndx, hdr->node_info_ndx, hdr->line_ndx};
        // Format 2 lines are fetched at the lowest level here, whatever level the caller has set.
        search.current_level = wa->tre.values.lowest_level;
        search.line_request = {search.current_level, {}, 0};
        status = mdb_fetch_link_geo_feature_frmt2(wa, line, capacity);
        search.road_ref = savedRoad;
        search.line_request = savedRequest;
        search.current_level = savedLevel;
        if (status == MDB_DONE)
            hdr->line_ndx = static_cast<std::uint16_t>(hdr->reverse ? hdr->line_ndx - 1 : hdr->line_ndx + 1);
    } else {
        std::uint32_t id = cNone;
        if ((status = MDB_get_lnk_lines(wa, hdr, &id, 1)) != 0) return status;
        line->values.line_id = id;
        status = MDB_get_line(wa, line, capacity);
    }
    // A line read through its link is handed back without an id, in both formats; a caller that
    // needs the ids takes them from MDB_get_lnk_lines where the format has them.
    if (status == MDB_DONE) line->values.line_id = cNone;
    return status;
}

int MDB_get_lnk_1st_line(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                         std::uint16_t capacity) {
    if (Format2(wa)) (void)mdb_complete_lnk_frmt2(wa, hdr);  // A link that cannot be placed has no line to read.
    // Must come after the completion above: a reversed link starts from line_cnt, which in format
    // 2 may have been filled in just now.
    Restart(hdr);
    return MDB_get_lnk_next_line(wa, hdr, line, capacity);
}

int MDB_get_line_from_lnk_feat_ndx(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t index,
                                   MDB_uline_type* line, std::uint16_t capacity) {
    std::uint16_t const saved = hdr->line_ndx;
    if (Format2(wa)) {
        if (int const status = mdb_complete_lnk_frmt2(wa, hdr)) return status;
    }
    if (hdr->reverse) index = std::uint32_t{hdr->line_cnt} - 1 - index;
    // Also catches an index too large for a reversed link: 5 - 1 - 7 wraps to a huge unsigned
    // value.
    if (index >= hdr->line_cnt) return MDB_NONE;
    hdr->line_ndx = static_cast<std::uint16_t>(index);
    int const status = MDB_get_lnk_next_line(wa, hdr, line, capacity);
    hdr->line_ndx = saved;
    return status;
}

// Finds a line's position in stored order, whichever way the link runs; this differs from the
// index taken by MDB_get_line_from_lnk_feat_ndx, which follows the link's direction.
int MDB_line_2_lnk_feat_ndx(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint32_t lineId,
                            std::uint32_t* index) {
    if (Format2(wa)) {
        // The upper 16 bits give the subdivision and the low 12 bits the road within it:
        // 0x00120034 is road 0x034 of subdivision 0x12. If another subdivision is current it is
        // replaced and stays loaded after the return.
        std::uint16_t const subdivision = static_cast<std::uint16_t>(lineId >> 16);
        if (wa->srch.values.subdivision.number != subdivision) {
            if (int const status = mdb_get_rlrec(wa, subdivision, 0)) return status;
            if (int const status = mdb_get_rrec(wa)) return status;
        }
        MDB_road_ref_type road;
        if (int const status = mdb_get_road_ref(wa, static_cast<std::uint16_t>(lineId & 0xFFF), &road)) return status;
        *index = road.line;
        return MDB_DONE;
    }
    std::uint16_t const saved = hdr->line_ndx;
    Restart(hdr);
    std::uint32_t found = hdr->line_cnt;
    int status = 0;
    // The walk goes on after a match, so the last match wins if an id occurs twice. On a reversed
    // link of 5 lines, a match at step 1 becomes index 3 below.
    for (std::uint32_t position = 0; position < hdr->line_cnt; ++position) {
        std::uint32_t id = cNone;
        if ((status = MDB_get_lnk_lines(wa, hdr, &id, 1)) != 0) break;
        if (id == lineId) found = position;
    }
    hdr->line_ndx = saved;
    // Covers a read error before a match too: the caller then gets MDB_FAILED, not the read
    // status. An error after a match returns that status with the index set.
    if (found == hdr->line_cnt) {
        *index = hdr->reverse ? cNone : hdr->line_cnt;
        return MDB_FAILED;
    }
    *index = hdr->reverse ? hdr->line_cnt - 1 - found : found;
    return status;
}

// Answers from the header or the level numbers where it can, and walks the link's packed data just
// for format 2 levels more than one above the lowest.
int MDB_lnk_has_geo_at_lvl(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t* flag) {
    *flag = 0;
    std::uint32_t const level = wa->srch.values.current_level, lowest = wa->tre.values.lowest_level;
    if (level == lowest) {
        *flag = 1;
        return MDB_DONE;
    }
    if (!Format2(wa)) {
        *flag = hdr->top_lvl >= level ? 1 : 0;
        return MDB_DONE;
    }
    if (int const status = mdb_complete_lnk_frmt2(wa, hdr)) return status;
    mdb_rte_adj_draw_wa_type walk;
    if (int const status =
            mdb_init_lnk_draw_frmt2(wa, hdr->node_blk_ndx, static_cast<std::uint8_t>(hdr->node_info_ndx), &walk))
        return status;
    // Past this line level exceeds lowest, so the unsigned subtraction in the loop bound below
    // cannot wrap.
    if (!walk.higher || level < lowest) return MDB_DONE;
    if (level == lowest + 1) {
        *flag = 1;
        return MDB_DONE;
    }
    // The per-link data before the record, read backwards: its size, the line table and the lines' shape records,
    // then the higher-level records, whose spare bits mark where a level ends.
    mdb_fbitbuf_tag_type reader;
    std::uint32_t ignored = 0;
    if (mdb_fbitbuf_rev_init(wa->net.files[1], walk.data_end + 1, &reader) != 0 ||
        mdb_fbitbuf_rev_get_var_sz(&reader, &ignored) != MDB_DONE)
        return MDB_FAILED;
    std::array<std::uint16_t, 255> values{};
    std::uint8_t widthLess1 = 0, count = 1, width = 0;
    if (!walk.one_line) {
        if (int const status = mdb_rte_get_adj_cnts(&reader, values.data(), &widthLess1, &count, &width)) return status;
    }
    for (std::uint32_t l = 0; l < count; ++l) {
        // The first line's flag is kept in the walk, so table entry l - 1 belongs to line l; the
        // flag is the bit at position widthLess1. Each shape record present must be skipped, or
        // the higher-level records would be read from the wrong bit.
        bool const shape = l == 0 ? walk.shapes != 0 : ((values[l - 1] >> widthLess1) & 1u) != 0;
        if (shape && skip_shape_rec(&reader) != MDB_DONE) return MDB_FAILED;
    }
    // Counts up one level per end mark. With lowest 0 and level 3 it starts at 1 and needs two
    // marks to set the flag. Spare bit 1 stops the walk and is tested first, so a record with both
    // bits set does not count. The bound allows 255 records per level.
    std::uint32_t at = lowest + 1;
    for (std::uint32_t r = 0; r < (level - lowest - 1) * 255 && at < level; ++r) {
        std::uint32_t spare = 0;
        std::uint8_t spareBits = 0;
        if (skip_shape_rec(&reader, &spare, &spareBits) != MDB_DONE) return MDB_FAILED;
        if (spareBits >= 2 && (spare & 2)) break;
        if (spareBits >= 1 && (spare & 1)) {
            ++at;
            *flag = at == level ? 1 : 0;
        }
    }
    return MDB_DONE;
}

namespace {

// Takes the link from record->link and writes the best segment back into the same record. The line
// buffer is reused for each line, so afterwards it need not hold the nearest one; record->line
// gives its number in walking order.
int NearestOfLink(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line, std::uint16_t capacity,
                  MDB_nrst_linfo_type* record) {
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = record->link;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    std::int32_t const cosine = mdb_fxd_cos_s32(position->lat);
    record->distance = cNone;
    bool found = false;
    int status = MDB_get_lnk_1st_line(wa, &hdr, line, capacity);
    for (std::uint32_t number = 0; status == MDB_DONE; ++number) {
        MDB_nrst_linfo_type segment;
        MDB_get_nrst_linfo(position, cosine, nullptr, line, &segment);
        // The strict comparison keeps the earlier line on a tie.
        if (segment.distance < record->distance) {
            found = true;
            record->line = number;
            record->line_type = segment.line_type;
            record->direction = segment.direction;
            record->segment_start = segment.segment_start;
            record->segment_end = segment.segment_end;
            record->point_index = segment.point_index;
            record->position_on_line = segment.position_on_line;
            record->distance = segment.distance;
            record->nearest = segment.nearest;
        }
        status = MDB_get_lnk_next_line(wa, &hdr, line, capacity);
    }
    // MDB_NONE is the normal end of the walk. Another status is passed on, though the record may
    // already hold a candidate.
    if (status != MDB_NONE) return status;
    return found ? MDB_DONE : MDB_NONE;
}

}  // namespace

int MDB_get_lnk_xref(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                     std::uint16_t capacity, MDB_nrst_linfo_type* record) {
    // The resolution call may change the current level, so it is saved first and put back on
    // success and failure alike.
    std::uint8_t const level = wa->srch.values.current_level;
    MDB_set_rsltn(wa, 24, 0);
    int const status = NearestOfLink(wa, position, line, capacity, record);
    wa->srch.values.current_level = level;
    return status;
}

// Builds the vector in the caller's storage, which must be large enough and aligned for it. The
// caller keeps that memory and has to run the destructor itself before releasing it.
std::vector<scposn_type>* mdb_pl_create(void* storage) {
    return storage == nullptr ? nullptr : new (storage) std::vector<scposn_type>();
}

void mdb_pl_pushfront(std::vector<scposn_type>* polyline, scposn_type point) {
    polyline->insert(polyline->begin(), point);
}

// A count beyond the size empties the polyline: 5 from 3 points removes 3.
void mdb_pl_clip_front(std::vector<scposn_type>* polyline, std::uint16_t n) {
    polyline->erase(polyline->begin(), polyline->begin() + std::min<std::size_t>(n, polyline->size()));
}

void mdb_pl_reverse(std::vector<scposn_type>* polyline) {
    std::reverse(polyline->begin(), polyline->end());
}
