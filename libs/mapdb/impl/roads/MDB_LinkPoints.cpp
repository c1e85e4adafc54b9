// A link's points nearest to positions, and the sublink between two positions (MDB_get_sublink).
#include "roads/MDB_LinkPoints.h"

#include <algorithm>
#include <vector>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_LinkAttributes.h"
#include "roads/MDB_LinkGeometry.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

using mdb::cNone;
constexpr std::uint16_t cFlag = 0x8000;
constexpr std::int32_t cFar = 0x7FFFFFFF;
constexpr std::uint32_t cMargin = 255;  // Around the best distance, for the cache's second pass.
constexpr std::uint32_t cQuarterTurn = 0x40000000;
constexpr std::uint32_t cWholeLink = 0x80;
constexpr std::uint32_t cForwards = 0x40;

// Subtracts modulo 2^32, so a step across the point where longitude wraps stays short and nothing
// overflows: from 0x7FFFFFF0 to -0x7FFFFFF0 the result is 32.
std::int32_t Difference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::uint32_t Length(scposn_type const& from, scposn_type const& to, std::int32_t cosine) {
    return mdb_seglen(Difference(to.lon, from.lon), Difference(to.lat, from.lat), cosine);
}

std::uint32_t Gap(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : b - a;
}

// The walk over one link's lines for mdb_get_link_points.
struct Query_t {
    MDB_work_area_tag_type* wa;
    MDB_ulnk_hdr_type hdr;
    MDB_uline_type* line;
    std::uint16_t capacity;
    std::uint8_t n;
    // Distances along the link. Without positions they are the queries themselves; together with
    // positions they only settle ties between equally near points.
    std::uint32_t const* targets;
    scposn_type const* positions;
    std::vector<std::uint32_t> only;  // By query: the line index it is restricted to, or all ones.
    mdb_link_pnt_info_type* answers;
    bool reorder;  // Two position queries, capacity bit 15 and the third route flag.
    std::vector<bool> answered;

    // The direction code of segment k, k + 1 of the line.
    std::uint8_t Direction(std::size_t h) const {
        std::vector<scposn_type> const& p = line->points;
        std::size_t const previous = h == 0 ? 0 : h - 1;
        // Takes the segment that leaves point h, or the last segment when h is the last point.
        // With four points, h = 0, 1, 2, 3 gives k = 0, 1, 2, 2.
        std::size_t const k = h != 0 && h + 1 < p.size() ? previous + 1 : previous;
        if (k + 1 >= p.size()) return mdb_determine_1way_dir(&p[k], &p[k]);
        return mdb_determine_1way_dir(&p[k], &p[k + 1]);
    }

    // Tests query j against the segment that ends at point h. At h = 0 the segment shrinks to the
    // first point itself, so a line of one point is tested too.
    void Position(std::uint8_t j, std::uint16_t index, std::size_t h, std::uint64_t atPrevious, std::uint64_t atPoint,
                  std::int32_t cosine) {
        mdb_link_pnt_info_type& a = answers[j];
        if (only[j] != cNone && only[j] != index) return;
        std::vector<scposn_type> const& p = line->points;
        scposn_type const& from = p[h == 0 ? 0 : h - 1];
        scposn_type nearest;
        std::uint32_t const e = mdb_nearest_segpnt(&from, &p[h], &positions[j], &nearest, cosine);
        if (e > static_cast<std::uint32_t>(a.offset)) return;
        // Only the segment's end point counts as not interior. Its distance is then the running
        // total itself; otherwise it is the total at the segment's start plus the length up to the
        // nearest point.
        bool const interior = !(nearest == p[h]);
        std::uint64_t const along = interior ? atPrevious + Length(from, nearest, cosine) : atPoint;
        auto const alongNow = static_cast<std::uint32_t>(std::min<std::uint64_t>(along, cNone));
        // Without targets, a tie goes to the place visited later. With a target, it goes to the
        // place whose distance along the link is closer to it: for target 500, a new place at 650
        // (gap 150) replaces one at 300 (gap 200).
        bool const accept = targets == nullptr || e < static_cast<std::uint32_t>(a.offset) ||
                            Gap(alongNow, targets[j]) <= Gap(a.along, targets[j]);
        if (!accept) return;
        a.offset = static_cast<std::int32_t>(e);
        a.along = alongNow;
        a.interior = interior ? 1 : 0;
        a.pos = nearest;
        a.line_ndx = static_cast<std::int16_t>(index);
        // This is the index of the segment's start, even when the nearest point is its end.
        // Distance differs here: an exact hit stores the index of the point itself.
        a.pnt_ndx = static_cast<std::int16_t>(h == 0 ? 0 : h - 1);
        std::int32_t const east = mdb_fxd_mul_s32(cosine, Difference(p[h].lon, from.lon));
        std::int32_t const north = Difference(p[h].lat, from.lat);
        a.heading =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(mdb_fxd_atan2_s32(
                                          static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(east)), north)) -
                                      cQuarterTurn);
        if (line->values.one_way) a.oneway_dir = Direction(h);
    }

    // `lastPoint`: point h is the last point of the link's last line.
    void Distance(std::uint8_t j, std::uint16_t index, std::size_t h, std::uint64_t atPoint, std::uint32_t segment,
                  bool lastPoint, std::uint16_t previousLast) {
        if (answered[j]) return;
        std::uint32_t const target = targets[j];
        // Past the link's end no point reaches the target, and the last one answers instead:
        // target 1000 on a link of length 900 gives the last point, with along set to 900 further
        // down.
        if (atPoint < target && !lastPoint) return;
        mdb_link_pnt_info_type& a = answers[j];
        std::vector<scposn_type> const& p = line->points;
        answered[j] = true;
        a.line_ndx = static_cast<std::int16_t>(index);
        a.pnt_ndx = static_cast<std::int16_t>(h);
        a.pos = p[h];
        a.along = target;
        a.offset = 0;
        if (target < atPoint) {
            a.interior = 1;
            if (h == 0) {
                a.line_ndx = static_cast<std::int16_t>(index - 1);
                a.pnt_ndx = static_cast<std::int16_t>(previousLast);
                return;
            }
            a.pnt_ndx = static_cast<std::int16_t>(h - 1);
            if (segment == 0) {
                a.pos = p[h - 1];  // A segment of length 0 holds only its start.
                return;
            }
            // Interpolates backwards from point h. With atPoint 1000, target 970 and a segment of
            // 100, back is 30, so 30/100 of the step from h - 1 to h is taken off point h.
            auto const back = static_cast<std::int32_t>(std::min<std::uint64_t>(atPoint - target, cFar));
            auto const seg = static_cast<std::int32_t>(std::min<std::uint32_t>(segment, cFar));
            std::int32_t const dlat = mdb_scale_s32(back, Difference(p[h].lat, p[h - 1].lat), seg);
            std::int32_t const dlon = mdb_scale_s32(back, Difference(p[h].lon, p[h - 1].lon), seg);
            a.pos.lat = Difference(p[h].lat, dlat);
            a.pos.lon = Difference(p[h].lon, dlon);
            return;
        }
        a.interior = 0;
        a.along = static_cast<std::uint32_t>(std::min<std::uint64_t>(atPoint, cNone));
        if (line->values.one_way) a.oneway_dir = Direction(h);
    }

    // Walks line `index` from `before`, its distance along the link; gives the line's length.
    int Line(std::uint16_t index, std::uint64_t before, mdb_line_cache_type* fill, std::uint32_t* length,
             std::uint16_t* previousLast) {
        if (int const status = MDB_get_line_from_lnk_feat_ndx(wa, &hdr, index, line, capacity & ~cFlag)) {
            return status;
        }
        std::vector<scposn_type> const& p = line->points;
        if (fill != nullptr) fill->bbox = line->values.bbox;
        std::uint64_t atPoint = before;
        if (!p.empty()) {
            // One cosine, from the middle of the line's first and last latitude, serves all its
            // segments. The sum is made in 64 bits because two 32-bit values may not fit in 32.
            std::int64_t const mean = (std::int64_t{p.front().lat} + p.back().lat) / 2;
            std::int32_t const cosine = mdb_fxd_cos_s32(static_cast<std::int32_t>(mean));
            bool const lastLine = index + 1 == hdr.line_cnt;
            for (std::size_t h = 0; h < p.size(); ++h) {
                std::uint64_t const atPrevious = atPoint;
                std::uint32_t const segment = h == 0 ? 0 : Length(p[h - 1], p[h], cosine);
                atPoint += segment;
                for (std::uint8_t j = 0; j < n; ++j) {
                    if (positions != nullptr) {
                        Position(j, index, h, atPrevious, atPoint, cosine);
                    } else {
                        Distance(j, index, h, atPoint, segment, lastLine && h + 1 == p.size(), *previousLast);
                    }
                }
                Reorder();
            }
            *previousLast = static_cast<std::uint16_t>(p.size() - 1);
        }
        *length = static_cast<std::uint32_t>(std::min<std::uint64_t>(atPoint - before, cNone));
        // The index written into entry 0 replaces the -1 that marks an empty cache, which is how a
        // later Walk knows it can use the lengths and boxes.
        if (fill != nullptr) {
            fill->line_len = *length;
            fill->line_ndx = static_cast<std::int16_t>(index);
        }
        return 0;
    }

    // Exact matches found the wrong way round are given up for later ones.
    void Reorder() {
        if (!reorder || answers[0].offset != 0 || answers[1].offset != 0) return;
        mdb_link_pnt_info_type const &a = answers[0], &b = answers[1];
        if (b.line_ndx < a.line_ndx || (b.line_ndx == a.line_ndx && b.pnt_ndx < a.pnt_ndx)) {
            // An offset of 2 lets Position accept a later point within distance 2. The other
            // fields are kept, so the old places stand if none comes.
            answers[0].offset = answers[1].offset = 2;
        }
    }
};

// Gets the line count that Walk depends on. The query's n, positions and capacity must already be
// set, since reorder is worked out from them.
int Prepare(MDB_work_area_tag_type* wa, Query_t* q, std::uint32_t linkId) {
    q->hdr = {};
    q->hdr.lnk_id = linkId;
    if (int const status = MDB_get_lnk_hdr(wa, &q->hdr, 0, nullptr, 0)) return status;
    if (mdb_nod_is_frmt2(&wa->nod)) {
        if (int const status = mdb_complete_lnk_frmt2(wa, &q->hdr)) return status;
        if (int const status =
                mdb_get_lnk_node_info_frmt2(wa, linkId, q->hdr.node_blk_ndx, &q->hdr.node_info_ndx, &q->hdr.line_cnt)) {
            return status;
        }
    }
    if (q->hdr.line_cnt == 0 || q->hdr.line_cnt == 0xFFFF) return MDB_NONE;
    std::uint8_t third = 0;
    if (int const status = MDB_get_lnk_rte_info(wa, &q->hdr, nullptr, nullptr, nullptr, nullptr, &third)) {
        return status;
    }
    q->reorder = q->n == 2 && q->positions != nullptr && (q->capacity & cFlag) && third;
    return MDB_DONE;
}

// Without a filled cache, or with two queries, every line is read in order, and an empty cache is
// filled on the way. With a filled cache and one query, lines that cannot hold the answer are
// skipped. A line_ndx of -1 in entry 0 marks the cache as empty.
int Walk(Query_t* q, mdb_line_cache_type* cache) {
    std::uint16_t const lines = q->hdr.line_cnt;
    bool const empty = cache != nullptr && cache[0].line_ndx == -1;
    bool const usable = cache != nullptr && !empty && q->n == 1;
    std::uint16_t previousLast = 0;
    std::uint32_t length = 0;
    if (!usable) {
        std::uint64_t before = 0;
        for (std::uint16_t i = 0; i < lines; ++i) {
            if (int const status = q->Line(i, before, empty ? &cache[i] : nullptr, &length, &previousLast)) {
                return status;
            }
            before += length;
        }
        return MDB_DONE;
    }
    // before[i] is the distance at which line i starts, so a line can be walked without reading
    // those ahead of it. Lengths 100, 250 and 80 give 0, 100, 350 and 430.
    std::vector<std::uint64_t> before(lines + 1u, 0);
    for (std::uint16_t i = 0; i < lines; ++i) before[i + 1u] = before[i] + cache[i].line_len;
    if (q->positions == nullptr) {
        for (std::uint16_t i = 0; i < lines && !q->answered[0]; ++i) {
            if (before[i + 1u] < q->targets[0] && i + 1 < lines) continue;
            if (int const status = q->Line(i, before[i], nullptr, &length, &previousLast)) return status;
        }
        return MDB_DONE;
    }
    // Lines whose box contains the position are read first, and the distance found there limits
    // which of the rest are worth reading.
    scposn_type const& at = q->positions[0];
    std::int32_t const cosine = mdb_fxd_cos_s32(at.lat);
    std::vector<bool> handled(lines, false);
    std::uint32_t radius = cFar;
    for (std::uint16_t i = 0; i < lines; ++i) {
        std::uint8_t inside = 0;
        MDB_pnt_in_bbx(&cache[i].bbox, &at, &inside);
        if (inside) {
            handled[i] = true;
            if (int const status = q->Line(i, before[i], nullptr, &length, &previousLast)) return status;
        } else if (q->answers[0].offset == cFar) {
            // While nothing is found, the smallest of the greatest distances to a box serves as
            // the limit, because the line in that box cannot be farther away.
            radius = std::min(radius, MDB_max_dst_to_bbx(&at, &cache[i].bbox, cosine));
        }
    }
    std::uint32_t const best = q->answers[0].offset != cFar ? static_cast<std::uint32_t>(q->answers[0].offset) : radius;
    MDB_bbox_type_tag around;
    // Summed in 64 bits and capped, so that cFar plus the margin does not become a negative
    // radius.
    MDB_calc_srch_bbox(&at, static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{best} + cMargin, cFar)),
                       cosine, &around);
    for (std::uint16_t i = 0; i < lines; ++i) {
        if (handled[i]) continue;
        std::uint8_t overlap = 0;
        MDB_bbxs_ovrlp(&cache[i].bbox, &around, &overlap);
        if (!overlap) continue;
        if (int const status = q->Line(i, before[i], nullptr, &length, &previousLast)) return status;
    }
    return MDB_DONE;
}

}  // namespace

// Answers one or two queries on a link, by position or by distance along it; positions win when
// both are given. lineIds can hold each position query to one line, with cNone for no limit. The
// cache and lineIds may be null.
int mdb_get_link_points(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint32_t linkId,
                        std::uint8_t n, std::uint32_t const* targets, scposn_type const* positions,
                        std::uint32_t const* lineIds, mdb_link_pnt_info_type* answers, mdb_line_cache_type* cache,
                        std::uint16_t cacheCount) {
    if (wa == nullptr || line == nullptr || answers == nullptr || n == 0 || n > 2) return MDB_FAILED;
    if (positions == nullptr && targets == nullptr) return MDB_FAILED;
    for (std::uint8_t j = 0; j < n; ++j) answers[j] = {};
    if (linkId == cNone) return MDB_NONE;
    Query_t q{wa,
              {},
              line,
              capacity,
              n,
              targets,
              positions,
              std::vector<std::uint32_t>(n, cNone),
              answers,
              false,
              std::vector<bool>(n, false)};
    if (int const status = Prepare(wa, &q, linkId)) return status;
    if (positions != nullptr && lineIds != nullptr) {
        for (std::uint8_t j = 0; j < n; ++j) {
            if (lineIds[j] == cNone) continue;
            std::uint32_t index = 0;
            if (int const status = MDB_line_2_lnk_feat_ndx(wa, &q.hdr, lineIds[j], &index)) return status;
            q.only[j] = index;
        }
    }
    // A cache with fewer entries than the link has lines is ignored, because Walk indexes it by
    // line.
    return Walk(&q, q.hdr.line_cnt <= cacheCount ? cache : nullptr);
}

namespace {

// These values mark a sublink that was not found. MDB_get_sublink sets them at the start and again
// after a failure, so a partly filled result does not get out.
void Unset(MDB_sublink_type* sublink) {
    sublink->first_line = sublink->last_line = sublink->first_pnt = sublink->last_pnt = 0xFFFF;
    sublink->len_lvl = cNone;
    sublink->bbox = {-1, -1, -1, -1};
}

int get_sublink(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint32_t linkId,
                scposn_type const* start, scposn_type const* end, MDB_sublink_type* sublink) {
    scposn_type const positions[2] = {*start, *end};
    mdb_link_pnt_info_type a[2];
    if (int const status =
            mdb_get_link_points(wa, line, capacity, linkId, 2, nullptr, positions, nullptr, a, nullptr, 0)) {
        return status;
    }
    bool const forwards = a[0].along < a[1].along;
    std::uint16_t firstPoint = static_cast<std::uint16_t>(a[0].pnt_ndx);
    std::uint16_t lastPoint = static_cast<std::uint16_t>(a[1].pnt_ndx);
    // With start and end on one segment there is no line point between them. The 0xFFFF stored in
    // first_line makes NextSublinkLine join the two positions directly.
    bool const straight = a[0].line_ndx == a[1].line_ndx && a[0].pnt_ndx == a[1].pnt_ndx;
    // Moves from segment starts to the line points passed on the way. A start inside segment 3 to
    // 4 and an end inside 7 to 8 give 4 and 7; the opposite direction gives 7 and 4.
    if (!straight) {
        if (forwards && a[0].interior) ++firstPoint;
        if (!forwards && a[1].interior) ++lastPoint;
    }
    sublink->first_line = straight ? 0xFFFF : static_cast<std::uint16_t>(a[0].line_ndx);
    sublink->first_pnt = firstPoint;
    sublink->last_line = static_cast<std::uint16_t>(a[1].line_ndx);
    sublink->last_pnt = lastPoint;
    std::uint32_t const length = Gap(a[0].along, a[1].along);
    // The level sits in the low four bits with the length above it: length 100 at level 2 gives
    // 100 * 16 + 2 = 1602.
    sublink->len_lvl = length << 4 | (wa->tre.values.lowest_level & 0xFu);
    MDB_calc_rough_bbox(&a[0].pos, &a[1].pos, length, &sublink->bbox);
    return MDB_DONE;
}

int get_link(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint32_t linkId,
             scposn_type const* start, scposn_type const* end, bool forwards, MDB_sublink_type* sublink) {
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = linkId;
    // The header is read in reverse, so the first line fetched next is the link's last one, whose
    // point count gives lastPoint.
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 1, nullptr, 0)) return status;
    if (int const status = MDB_get_lnk_1st_line(wa, &hdr, line, capacity)) return status;
    if (hdr.line_cnt == 0 || hdr.line_cnt == 0xFFFF || line->points.empty()) return MDB_NONE;
    auto const lastLine = static_cast<std::uint16_t>(hdr.line_cnt - 1);
    auto const lastPoint = static_cast<std::uint16_t>(line->points.size() - 1);
    if (forwards) {
        sublink->first_line = sublink->first_pnt = 0;
        sublink->last_line = lastLine;
        sublink->last_pnt = lastPoint;
    } else {
        sublink->first_line = lastLine;
        sublink->first_pnt = lastPoint;
        sublink->last_line = sublink->last_pnt = 0;
    }
    auto const length = static_cast<std::uint32_t>(hdr.lnk_len);
    sublink->len_lvl = length << 4 | wa->tre.values.lowest_level;
    MDB_calc_rough_bbox(start, end, length, &sublink->bbox);
    return MDB_DONE;
}

}  // namespace

int MDB_get_sublink(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint32_t linkId,
                    scposn_type const* start, scposn_type const* end, std::uint32_t const* flags,
                    MDB_sublink_type* sublink) {
    if (wa == nullptr || line == nullptr || start == nullptr || end == nullptr || sublink == nullptr) return MDB_FAILED;
    Unset(sublink);
    if (linkId == cNone) return MDB_NONE;
    // The search level is shared state in the work area. Both helpers run at the lowest level, and
    // their status is collected instead of returned at once, so that the level is put back on
    // failure too.
    std::uint8_t const level = wa->srch.values.current_level;
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    int status = 0;
    if (flags != nullptr && (*flags & cWholeLink)) {
        status = get_link(wa, line, capacity & ~cFlag, linkId, start, end, (*flags & cForwards) != 0, sublink);
    } else {
        // Bit 15 of capacity is kept here, since Prepare reads it to decide on reordering.
        status = get_sublink(wa, line, capacity, linkId, start, end, sublink);
    }
    wa->srch.values.current_level = level;
    if (status != MDB_DONE) Unset(sublink);
    return status;
}
