// The walk over the lines of a stretch of road network, clipped where the stretch starts and ends, and the nearest of
// them to a position.
#include "roads/MDB_NetLines.h"

#include <algorithm>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "features/MDB_TypeLists.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_Distances.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

using mdb::cNone;
constexpr std::uint16_t cStraight = 0xFFFF;
// A list entry holds the link id in its low 22 bits and the direction in bit 22: 0x400005 is link
// 5 walked against its own order.
constexpr std::uint32_t cIdMask = 0x3FFFFF;
constexpr std::uint32_t cAgainst = 1u << 22;

bool InSearchBox(MDB_work_area_tag_type* wa, MDB_bbox_type_tag const& box) {
    std::uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&wa->srch.values.box, &box, &overlap);
    return overlap != 0;
}

std::uint32_t SegmentLength(scposn_type const& a, scposn_type const& b, std::int32_t cosine) {
    std::int32_t const dlon =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon));
    std::int32_t const dlat =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat));
    return std::max<std::uint32_t>(1, mdb_seglen(dlon, dlat, cosine));
}

std::int32_t Cosine(std::int32_t lat) {
    std::int32_t const c = mdb_fxd_cos_s32(lat);
    return c == 0 ? 1 : c;
}

// Reads the header at a given level, leaving the current level as it was.
int HeaderAt(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, std::uint8_t level) {
    std::uint8_t const saved = wa->srch.values.current_level;
    wa->srch.values.current_level = level;
    int const status = MDB_get_lnk_hdr(wa, hdr, hdr->reverse, nullptr, 0);
    wa->srch.values.current_level = saved;
    return status;
}

// Kind 1: one sublink of a link, or a straight connection.
int NextSublinkLine(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                    MDB_lnk_list_type const& list, MDB_netline_ws_type* s) {
    // Without a link the stretch is one line of two points, given once; lnk_ndx then serves as the
    // mark that it has been handed out.
    if (list.sub_lnk_id == cNone) {
        if (s->lnk_ndx != 0) return MDB_NONE;
        s->lnk_ndx = 1;
        line->values = {};
        line->values.line_id = line->values.link_id = cNone;
        line->points = {list.part_start, list.part_end};
        MDB_calc_rough_bbox(&list.part_start, &list.part_end, 0, &line->values.bbox);
        return MDB_DONE;
    }
    if (list.sublink == nullptr) return MDB_FAILED;
    MDB_sublink_type const& sub = *list.sublink;
    if (s->lnk_ndx == 0 || s->line_ndx >= s->line_cnt) {
        if (s->lnk_ndx != 0) return MDB_NONE;
        s->lnk_ndx = 1;
        s->hdr = {};
        s->hdr.lnk_id = list.sub_lnk_id;
        s->hdr.reverse =
            sub.first_line != cStraight && (sub.last_line < sub.first_line ||
                                            (sub.last_line == sub.first_line && sub.last_pnt < sub.first_pnt))
                ? 1
                : 0;
        if (int const status = HeaderAt(wa, &s->hdr, wa->tre.values.lowest_level)) return status;
        std::uint16_t const count = s->hdr.line_cnt;
        // Turns an index in link order into one in walking order: with 5 lines in reverse, 3
        // becomes 1. line_ids then holds the first and last line to walk.
        auto const walked = [&](std::uint16_t index) {
            return static_cast<std::uint16_t>(s->hdr.reverse ? count - 1 - index : index);
        };
        s->line_cnt = count;
        s->line_ids[0] = sub.first_line == cStraight ? 0 : walked(sub.first_line);
        s->line_ids[1] = sub.first_line == cStraight ? 0 : walked(sub.last_line);
        s->line_ndx = static_cast<std::uint16_t>(s->line_ids[0]);  // Lines before the first are skipped unread.
    }
    // From here on the function leaves the loop by break, not by return, so that the level is put
    // back below.
    std::uint8_t const level = wa->srch.values.current_level;
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    // The result when the loop runs out without a line.
    int status = 3;
    while (s->line_ndx <= s->line_ids[1] && s->line_ndx < s->line_cnt) {
        std::uint16_t const at = s->line_ndx++;
        // The line read here only supplies its values; its points are replaced by the two ends,
        // and moving line_ndx to the end makes this the only line.
        if (sub.first_line == cStraight) {
            status = MDB_get_line_from_lnk_feat_ndx(wa, &s->hdr, at, line, 0);
            if (status == MDB_DONE) {
                line->points = {list.part_start, list.part_end};
                s->line_ndx = s->line_cnt;
            }
            break;
        }
        if ((status = MDB_get_line_from_lnk_feat_ndx(wa, &s->hdr, at, line, capacity)) != 0) break;
        auto& points = line->points;
        std::size_t firstPoint = sub.first_pnt, lastPoint = sub.last_pnt;
        if (s->hdr.reverse) {
            std::reverse(points.begin(), points.end());
            // Mirrors the index to match the reversed points: index 7 of 10 points becomes 2. The
            // inner minimum holds an index past the end at the last point.
            firstPoint = points.size() - 1 - std::min<std::size_t>(firstPoint, points.size() - 1);
            lastPoint = points.size() - 1 - std::min<std::size_t>(lastPoint, points.size() - 1);
        }
        // The end is cut first, because both indexes count from the original front and clipping
        // there would shift them.
        if (at == s->line_ids[1]) {
            if (lastPoint + 1 < points.size()) points.resize(lastPoint + 1);
            points.push_back(list.part_end);
        }
        if (at == s->line_ids[0]) {
            if (firstPoint == 0) {
                if (points.empty() ||
                    !(points.front().lat == list.part_start.lat && points.front().lon == list.part_start.lon))
                    mdb_pl_pushfront(&points, list.part_start);
            } else {
                // Keeps the point before firstPoint as a slot for part_start: with firstPoint 4,
                // points 0 to 2 go, point 3 is overwritten and point 4 follows.
                mdb_pl_clip_front(&points, static_cast<std::uint16_t>(firstPoint - 1));
                if (!points.empty()) points.front() = list.part_start;
            }
        }
        if (s->box_filter && !InSearchBox(wa, line->values.bbox)) {
            status = 3;
            continue;
        }
        break;
    }
    wa->srch.values.current_level = level;
    return status;
}

// A link list: takes the next link when the current one's lines are done.
int StartLink(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, MDB_lnk_list_type const& list,
              MDB_netline_ws_type* s) {
    // The distance counts from the start of each link, as start_dist and end_dist do.
    s->dist = 0;
    if (s->lnk_ndx >= list.lnk_cnt || list.lnk_entries == nullptr) return MDB_NONE;
    std::uint32_t const entry = list.lnk_entries[s->lnk_ndx++];
    s->hdr = {};
    s->hdr.lnk_id = entry & cIdMask;
    s->hdr.reverse = (entry & cAgainst) ? 1 : 0;
    if (int const status = HeaderAt(wa, &s->hdr, wa->srch.values.current_level)) return status;
    // A link without lines at the current level is tried again at its own top level.
    if (s->hdr.line_cnt == 0) {
        if (int const status = HeaderAt(wa, &s->hdr, s->hdr.top_lvl)) return status;
    }
    s->line_cnt = s->hdr.line_cnt;
    s->line_ndx = 0;
    // Measures from where the walk enters the link: on a link of length 1000 walked in reverse,
    // distance 300 becomes 700. The scratch line keeps the caller's line untouched.
    auto const along = [&](scposn_type const& at, std::uint32_t* out) {
        std::uint32_t d = 0, length = 0;
        MDB_uline_type scratch;
        if (int const status = mdb_get_distances(wa, s->hdr.lnk_id, &at, &scratch, capacity, &d, &length))
            return status;
        *out = s->hdr.reverse ? length - d : d;
        return 0;
    };
    (void)line;
    // lnk_ndx was already moved on, so 1 means the first link and lnk_cnt the last; a single link
    // is both.
    if (s->lnk_ndx == 1) {
        if (int const status = along(list.start_pos, &s->start_dist)) return status;
    }
    if (s->lnk_ndx == list.lnk_cnt) {
        if (int const status = along(list.end_pos, &s->end_dist)) return status;
    }
    return MDB_DONE;
}

int NextListLine(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                 MDB_lnk_list_type const& list, MDB_netline_ws_type* s) {
    bool const format2 = mdb_nod_is_frmt2(&wa->nod);
    for (;;) {
        if (s->line_ndx >= s->line_cnt) {
            if (int const status = StartLink(wa, line, capacity, list, s)) return status;
            if (s->line_cnt == 0) continue;
        }
        bool const firstLink = s->lnk_ndx == 1, lastLink = s->lnk_ndx == list.lnk_cnt;
        std::uint16_t const at = s->line_ndx++;
        bool const lastLine = s->line_ndx >= s->line_cnt;
        // The test waits until the start has been found, and the last link is exempt because its
        // segments must add up in dist. A failed look-up falls through to reading the line.
        if (!format2 && !s->first && !lastLink && !lastLine) {
            // Lines inside the stretch are rejected by their subdivision's box before they are read.
            MDB_ulnk_hdr_type peek = s->hdr;
            peek.line_ndx = static_cast<std::uint16_t>(peek.reverse ? peek.line_cnt - 1 - at : at);
            std::uint32_t id = cNone;
            MDB_bbox_type_tag box{};
            if (MDB_get_lnk_lines(wa, &peek, &id, 1) == MDB_DONE &&
                MDB_get_rgn(wa, &box, static_cast<std::uint16_t>(id >> 16)) == MDB_DONE && !InSearchBox(wa, box))
                continue;
        }
        if (int const status = MDB_get_line_from_lnk_feat_ndx(wa, &s->hdr, at, line, capacity)) return status;
        auto& points = line->points;
        if (s->hdr.reverse) mdb_pl_reverse(&points);
        if (s->first && firstLink) {
            std::int32_t const cosine = Cosine(list.start_pos.lat);
            std::size_t k = 0;
            bool found = false;
            for (; k + 1 < points.size(); ++k) {
                std::uint32_t const length = SegmentLength(points[k], points[k + 1], cosine);
                bool const lastSegment = lastLine && k + 2 == points.size();
                // Finds the segment in which the start lies: with start_dist 250 and segments of
                // 100, the third one, as 200 + 100 reaches 250. The link's last segment is taken
                // even if the sum falls short.
                if (s->dist + length >= s->start_dist || lastSegment) {
                    found = true;
                    break;
                }
                s->dist += length;
            }
            if (!found) continue;  // The start lies on a later line.
            // Brings dist to the start position itself, which the end search below relies on when
            // both are on one link. It comes before the clip, which shifts the indexes.
            s->dist += SegmentLength(points[k], list.start_pos, cosine);
            mdb_pl_clip_front(&points, static_cast<std::uint16_t>(k));
            points.front() = list.start_pos;
        }
        if (lastLink) {
            std::int32_t const cosine = Cosine(list.end_pos.lat);
            for (std::size_t k = 0; k + 1 < points.size(); ++k) {
                std::uint32_t const length = SegmentLength(points[k], points[k + 1], cosine);
                bool const lastSegment = lastLine && k + 2 == points.size();
                if (s->dist + length >= s->end_dist || lastSegment) {
                    // Keeps the points up to the segment's end and puts the end position in place
                    // of the last. With line_ndx at the end, the next call looks for another link
                    // and finds none.
                    points.resize(k + 2);
                    points.back() = list.end_pos;
                    s->line_ndx = s->line_cnt;
                    break;
                }
                s->dist += length;
            }
        }
        // Set before the box test, so a line that was read but lies outside the box still moves
        // last_pos.
        if (!points.empty()) s->last_pos = points.back();
        if (!InSearchBox(wa, line->values.bbox)) {
            // Cleared here because NextLine does so only on return; otherwise the next turn would
            // clip to the start again.
            s->first = 0;
            continue;
        }
        return MDB_DONE;
    }
}

int NextLine(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
             MDB_lnk_dscrptr_type const* descriptor, MDB_netline_ws_type* state) {
    MDB_lnk_list_type const& list = descriptor->list;
    int const status = list.kind == 1 ? NextSublinkLine(wa, line, capacity, list, state)
                                      : NextListLine(wa, line, capacity, list, state);
    state->first = 0;
    return status;
}

}  // namespace

int MDB_get_1st_net_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                         MDB_lnk_dscrptr_type const* descriptor, MDB_netline_ws_type* state) {
    // Starts the walk over; the same state and descriptor must then be passed to
    // MDB_get_nxt_net_line.
    state->first = 1;
    state->lnk_ndx = 0;
    state->line_ndx = state->line_cnt = 0;
    state->dist = 0;
    MDB_lnk_list_type const& list = descriptor->list;
    state->last_pos = list.kind == 1 ? list.part_start : list.start_pos;
    return NextLine(wa, line, capacity, descriptor, state);
}

int MDB_get_nxt_net_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                         MDB_lnk_dscrptr_type const* descriptor, MDB_netline_ws_type* state) {
    return NextLine(wa, line, capacity, descriptor, state);
}

int MDB_get_nrst_net_line(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                          std::uint16_t capacity, MDB_nrst_linfo_type* result, MDB_lnk_dscrptr_type const* descriptor) {
    *result = MDB_nrst_linfo_type{};
    result->nearest = {0, 0};
    std::int32_t const cosine = mdb_fxd_cos_s32(position->lat);
    MDB_netline_ws_type state;
    // The caller's line is overwritten by each step, so the nearest one so far is copied here.
    MDB_uline_type best;
    bool found = false;
    int status = MDB_get_1st_net_line(wa, line, capacity, descriptor, &state);
    for (; status == MDB_DONE; status = MDB_get_nxt_net_line(wa, line, capacity, descriptor, &state)) {
        MDB_nrst_linfo_type candidate;
        MDB_get_nrst_linfo(position, cosine, nullptr, line, &candidate);
        // Candidates with no distance are passed over, and on a tie the line found first stays.
        if (candidate.distance == cNone || (found && candidate.distance >= result->distance)) continue;
        found = true;
        *result = candidate;
        best = *line;
    }
    // MDB_NONE is the normal end of the walk; another status is an error and is returned even if a
    // line was found.
    if (status != MDB_NONE) return status;
    if (!found) return MDB_NONE;
    *line = best;
    return MDB_DONE;
}
