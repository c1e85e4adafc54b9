// The lines that cross at a position (MDB_get_nrst_xlines) and the nearest segment of a line or of its link's lines
// (MDB_xref_line).
#include "address/MDB_CrossLines.h"

#include <algorithm>
#include <vector>

#include "address/MDB_Intersections.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Features.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/core/MDB_NodImpl.h"
#include "impl/core/MDB_SavedWindow.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"

namespace {

using mdb::cNone;
// Stored for a line that is not one-way; MDB_get_nrst_xlines replaces only entries holding
// cOneWay, so this value reaches the caller unchanged.
constexpr std::uint8_t cBothWays = 10;
constexpr std::uint8_t cOneWay = 1;  // Until the bearing through the crossing is known.
constexpr std::uint16_t cLinkBatch = 4;

// The nearest line of the walk at the current level and box, on link `link` unless that is all ones, read into
// `line` with `capacity` points. 0; 3 for none; a reader's status.
int NearestLine(MDB_work_area_tag_type* wa, scposn_type const& position, std::int32_t cosine, std::uint32_t link,
                MDB_uline_type* line, std::uint16_t capacity) {
    // The walk overwrites `line` at each step, so only the id and distance of the best line are
    // kept. Once the walk ends, that line is read a second time, which leaves its points in `line`
    // for the caller.
    std::uint32_t best = cNone, bestDistance = cNone;
    int status = MDB_get_1st_line(wa, line, capacity);
    for (; status == MDB_DONE; status = MDB_get_nxt_line(wa, line, capacity)) {
        if (link != cNone && line->values.link_id != link) continue;
        MDB_nrst_linfo_type found;
        MDB_get_nrst_linfo(&position, cosine, nullptr, line, &found);
        // A line without a measurable segment is passed over. On equal distances the line met
        // first stays.
        if (found.distance == cNone || (best != cNone && found.distance >= bestDistance)) continue;
        best = line->values.line_id;
        bestDistance = found.distance;
    }
    // MDB_NONE is the ordinary end of the walk; another status here is a reader's failure and must
    // not be taken for an empty result.
    if (status != MDB_NONE) return status;
    if (best == cNone) return MDB_NONE;
    line->values.line_id = best;
    return MDB_get_line(wa, line, capacity);
}

// `exists` has to be passed separately because callers compute `index - 1` unsigned: for index 0
// it wraps to a huge number, and the flag stops the lookup before it is used.
scposn_type PointOr(std::vector<scposn_type> const& points, std::size_t index, bool exists) {
    return exists && index < points.size() ? points[index] : scposn_type{MDB_XLINE_NO_POINT, 0};
}

// The entry of `line` at its point `index`: at the point itself, or on the segment that ends there (`onSegment`).
MDB_nrst_xline_type EntryOf(MDB_uline_type const& line, std::size_t index, bool onSegment,
                            scposn_type const& position) {
    std::vector<scposn_type> const& p = line.points;
    MDB_nrst_xline_type entry;
    entry.line = line.values.line_id;
    entry.link = line.values.link_id;
    entry.label = line.values.label;
    entry.before = PointOr(p, index - 1, index > 0);
    // A crossing on a segment lies between the points index - 1 and index, so the point after it
    // is p[index] itself. For index 5 the neighbours are points 4 and 5; when the lines share
    // point 5 they are 4 and 6.
    entry.after = onSegment ? p[index] : PointOr(p, index + 1, index + 1 < p.size());
    entry.point_index = static_cast<std::uint16_t>(index);
    entry.line_type = line.values.type;
    // The side is taken from the segment that ends at the point, or from the one that starts there
    // when the point is the line's first. A line with a single point has neither and gets side 0.
    scposn_type const& from = index > 0 ? p[index - 1] : p[index];
    scposn_type const& to = index > 0 ? p[index] : PointOr(p, index + 1, index + 1 < p.size());
    entry.side = static_cast<std::uint8_t>(to.lat == MDB_XLINE_NO_POINT ? 0 : mdb_get_side(&from, &to, &position));
    entry.direction = line.values.one_way != 0 ? cOneWay : cBothWays;
    return entry;
}

bool Before(MDB_nrst_xline_type const& a, MDB_nrst_xline_type const& b) {
    return cmp_xlines(&a, &b) < 0;
}

}  // namespace

// Orders by line type, then by line id. Two entries of the same line compare equal even when they
// stand for different points, so their order after the sort is not fixed.
int cmp_xlines(MDB_nrst_xline_type const* a, MDB_nrst_xline_type const* b) {
    if (a->line_type != b->line_type) return a->line_type < b->line_type ? -1 : 1;
    if (a->line != b->line) return a->line < b->line ? -1 : 1;
    return 0;
}

// One pass of the search: settle on the nearest line, walk the other lines, and keep their meeting
// with it that is closest to the position. A refining pass reads its input from the previous
// pass's output, so `result` and `nearest` must still hold that.
int get_nrst_xlines(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* nearest,
                    MDB_uline_type* scratch, std::uint16_t capacity, MDB_nrst_xinfo_type* result, std::uint16_t maximum,
                    std::uint8_t mode) {
    if (wa == nullptr || position == nullptr || nearest == nullptr || scratch == nullptr || result == nullptr)
        return MDB_FAILED;
    // Entry 0 belongs to the nearest line and a crossing needs at least one more, so a list of
    // fewer than two entries cannot hold an answer.
    if (maximum < 2 || result->lines == nullptr) return MDB_NONE;
    bool const refining = mode == MDB_XLINES_REFINE;
    // The crossing test below reads `mode` as bits, so the refining pass runs under the nearest
    // mode and `refining` alone carries the difference.
    if (refining) mode = MDB_XLINES_NEAREST;
    MDB_srch_wa_type& search = wa->srch;
    // Taken before the pass changes the level, the type filter and the box of the shared work
    // area.
    mdb::SavedWindow_t const saved(search);
    std::vector<std::uint32_t> links;  // Of the previous pass's entries.
    if (refining) {
        // The link ids must be copied out first: the count is reset below and the entries are
        // overwritten as new meetings are found.
        for (std::uint16_t i = 0; i < result->count; ++i) links.push_back(result->lines[i].link);
        search.values.current_level = wa->tre.values.lowest_level;
        search.line_types = mpl::Filter_t{};
    }
    result->distance = cNone;
    result->count = 0;
    std::int32_t const cosine = mdb_fxd_cos_s32(position->lat);
    if (mode != MDB_XLINES_EXACTLY) {
        // `nearest` still holds the previous pass's line here, and its link restricts the new
        // choice, so both passes speak of the same road.
        std::uint32_t const wanted = refining ? nearest->values.link_id : cNone;
        if (int const status = NearestLine(wa, *position, cosine, wanted, nearest, capacity)) return status;
        // The nearest line may run past the search box. Taking its box in lets lines that meet it
        // farther along be walked, since candidates outside the box are dropped below.
        MDB_combine_bbxs(&search.values.box, &search.values.box, &nearest->values.bbox);
    }
    std::vector<scposn_type> const& h = nearest->points;
    std::uint16_t count = 0;
    int status = MDB_get_1st_line(wa, scratch, capacity);
    for (; status == MDB_DONE; status = MDB_get_nxt_line(wa, scratch, capacity)) {
        if (scratch->values.line_id == nearest->values.line_id) continue;
        if (refining && std::find(links.begin(), links.end(), scratch->values.link_id) == links.end()) continue;
        std::vector<scposn_type> const& l = scratch->points;
        for (std::size_t i = 0; i < h.size(); ++i) {
            for (std::size_t k = 0; k < l.size(); ++k) {
                scposn_type candidate = h[i];
                bool onSegment = false;
                if (!(h[i] == l[k])) {
                    // Segments are named by their end point, so index 0 has none. The first points
                    // of either line can therefore match only as shared points.
                    if (!(mode & MDB_XLINES_CROSSING) || i == 0 || k == 0) continue;
                    scposn_type const p[2] = {h[i - 1], h[i]}, q[2] = {l[k - 1], l[k]};
                    if (!mdb_segx_chk(p, q, &candidate)) continue;
                    onSegment = true;
                }
                std::uint8_t inside = 0;
                // The box shrinks with each better meeting, so this test also discards candidates
                // that lie well beyond the best one so far.
                MDB_pnt_in_bbx(&search.values.box, &candidate, &inside);
                if (!inside) continue;
                // Subtracting as unsigned avoids signed overflow and gives the short way across
                // the 180 degree meridian: longitude 0x80000100 minus 0x7FFFFF00 is 0x200, not
                // almost a full circle.
                std::uint32_t const d = mdb_seglen(static_cast<std::int32_t>(static_cast<std::uint32_t>(candidate.lon) -
                                                                             static_cast<std::uint32_t>(position->lon)),
                                                   static_cast<std::int32_t>(static_cast<std::uint32_t>(candidate.lat) -
                                                                             static_cast<std::uint32_t>(position->lat)),
                                                   cosine);
                if (d < result->distance) {
                    // The walk reads the same box, so tightening it also spares reading lines that
                    // are too far away. The distance is capped first because 0x7FFFFFFD + 2 is the
                    // largest signed 32-bit value.
                    MDB_tighten_bbx(&search.values.box, position, cosine,
                                    static_cast<std::int32_t>(std::min<std::uint32_t>(d, 0x7FFFFFFD) + 2));
                    result->point = candidate;
                    result->distance = d;
                    // A strictly nearer meeting starts the list afresh: entry 0 is the nearest
                    // line at its new point, and lines gathered for the farther meeting are
                    // dropped by resetting the count.
                    result->lines[0] = EntryOf(*nearest, i, onSegment, *position);
                    count = 1;
                }
                // This also runs for the candidate that has just become the best, which adds its
                // line as entry 1. Later lines join when they meet the nearest line at the same
                // point index and distance; once `maximum` entries are held, further ones are left
                // out.
                if (result->lines[0].point_index == i && d == result->distance && count < maximum) {
                    result->lines[count++] = EntryOf(*scratch, k, onSegment, *position);
                }
            }
        }
    }
    if (status != MDB_NONE) return status;
    if (count == 0) return MDB_NONE;
    // Pieces of one link touching each other are no crossing, so some other entry must lie on a
    // different link. A nearest line without a link is accepted as it is.
    bool const crossing = result->lines[0].link == cNone ||
                          std::any_of(result->lines + 1, result->lines + count,
                                      [&](MDB_nrst_xline_type const& e) { return e.link != result->lines[0].link; });
    if (!crossing) return MDB_NONE;
    // Set only now, so a pass that returns MDB_NONE leaves a count of 0 even though the point and
    // distance may have been written.
    result->count = count;
    if (refining) {
        for (std::uint16_t i = 0; i < count; ++i) result->lines[i].label = cNone;
    }
    // After the sort, entry 0 is the lowest in type and id and need not be the nearest line any
    // more.
    std::sort(result->lines, result->lines + count, Before);
    return MDB_DONE;
}

int MDB_get_nrst_xlines(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* nearest,
                        MDB_uline_type* scratch, std::uint16_t capacity, MDB_nrst_xinfo_type* result,
                        std::uint16_t maximum, std::uint8_t mode) {
    std::uint8_t const first = mode == MDB_XLINES_REFINE ? std::uint8_t{MDB_XLINES_NEAREST} : mode;
    int status = get_nrst_xlines(wa, position, nearest, scratch, capacity, result, maximum, first);
    // Refining is worthwhile only when the first pass ran above the lowest level and found a link.
    // The second pass empties the result at its start, so its status, MDB_NONE included, replaces
    // the first one.
    if (status == MDB_DONE && mode == MDB_XLINES_REFINE &&
        wa->srch.values.current_level != wa->tre.values.lowest_level && result->lines[0].link != cNone) {
        // The nearest line of the refining pass lies on the first pass's nearest link.
        status = get_nrst_xlines(wa, position, nearest, scratch, capacity, result, maximum, MDB_XLINES_REFINE);
    }
    if (status != MDB_DONE) return status;
    for (std::uint16_t i = 0; i < result->count; ++i) {
        MDB_nrst_xline_type& entry = result->lines[i];
        if (entry.direction != cOneWay) continue;
        // The bearing runs from the point before the crossing to the crossing. When the line
        // begins at the crossing there is no such point, and the bearing runs on to the point
        // after it.
        entry.direction = entry.before.lat != MDB_XLINE_NO_POINT ? mdb_determine_1way_dir(&entry.before, &result->point)
                                                                 : mdb_determine_1way_dir(&result->point, &entry.after);
    }
    return MDB_DONE;
}

namespace {

// Whether subdivision `subdivision` belongs to the current level: from its first subdivision up to the first of the
// next lower level number that is present; no upper bound below that.
bool AtCurrentLevel(MDB_work_area_tag_type const* wa, std::uint32_t subdivision) {
    auto const& first = wa->tre.values.first_subdivision;
    std::uint8_t const level = wa->srch.values.current_level;
    if (level >= first.size() || subdivision < first[level]) return false;
    // A zero entry means the level is absent and is stepped over. With first subdivisions {40, 0,
    // 10} and level 2, level 1 is skipped and level 0 sets the bound, so 10 to 39 belong. The
    // counter is signed so that it can go below 0.
    for (int lower = level - 1; lower >= 0; --lower) {
        if (first[static_cast<std::size_t>(lower)] != 0) return subdivision < first[static_cast<std::size_t>(lower)];
    }
    return true;
}

// Measures the line and keeps it in the record when one of its segments is nearer (or the record has none).
void Measure(scposn_type const& position, std::int32_t cosine, MDB_uline_type const& line,
             MDB_nrst_linfo_type* record) {
    // Shared by both branches of MDB_xref_line. A tie keeps the earlier segment, so the order in
    // which lines are measured decides between equals.
    MDB_nrst_linfo_type found;
    MDB_get_nrst_linfo(&position, cosine, nullptr, &line, &found);
    if (found.distance == cNone || (record->line != cNone && found.distance >= record->distance)) return;
    *record = found;
}

}  // namespace

// Measures the referenced line itself when it belongs to the current level. Otherwise it measures
// the lines of the same link at the lowest level and leaves the nearest of them in `line`, so the
// line returned may have another id than `reference`.
int MDB_xref_line(MDB_work_area_tag_type* wa, std::uint32_t reference, scposn_type const* position,
                  MDB_uline_type* line, std::uint16_t capacity, MDB_nrst_linfo_type* record) {
    if (wa == nullptr || position == nullptr || line == nullptr || record == nullptr) return MDB_FAILED;
    *record = MDB_nrst_linfo_type{};
    line->values.line_id = reference;
    if (int const status = MDB_get_line(wa, line, capacity)) return status;
    if (mdb::NodHeader_t(&wa->nod).Format2()) return MDB_FAILED;
    std::int32_t const cosine = mdb_fxd_cos_s32(position->lat);
    // The upper 16 bits of a line id are its subdivision: 0x00120305 lies in subdivision 0x12.
    if (AtCurrentLevel(wa, reference >> 16)) {
        Measure(*position, cosine, *line, record);
        return record->line == cNone ? MDB_NONE : MDB_DONE;
    }
    if (line->values.link_id == cNone) return MDB_NONE;
    mdb::SavedWindow_t const saved(wa->srch);
    wa->srch.values.current_level = wa->tre.values.lowest_level;  // The link's most detailed lines.
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = line->values.link_id;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    if (hdr.line_cnt == 0) return MDB_NONE;
    // The start is set once; the batches below rely on MDB_get_lnk_lines carrying the position on
    // in `hdr`.
    hdr.line_ndx = 0;
    // Kept apart from `line`, which must hold the referenced line until the nearest one is known.
    MDB_uline_type candidate;
    for (std::uint32_t at = 0; at < hdr.line_cnt; at += cLinkBatch) {
        // The last batch may be short: a link of 10 lines is read as 4, 4 and 2.
        std::uint16_t const n = static_cast<std::uint16_t>(std::min<std::uint32_t>(cLinkBatch, hdr.line_cnt - at));
        std::uint32_t ids[cLinkBatch];
        if (int const status = MDB_get_lnk_lines(wa, &hdr, ids, n)) return status;
        for (std::uint16_t k = 0; k < n; ++k) {
            candidate.values.line_id = ids[k];
            if (int const status = MDB_get_line(wa, &candidate, capacity)) return status;
            Measure(*position, cosine, candidate, record);
        }
    }
    if (record->line == cNone) return MDB_NONE;
    if (record->line != line->values.line_id) {
        line->values.line_id = record->line;
        if (int const status = MDB_get_line(wa, line, capacity)) return status;
    }
    return MDB_DONE;
}
