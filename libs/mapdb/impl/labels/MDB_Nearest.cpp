// The nearest searches of an open map: the nearest segment of a line, and the nearest areas and points to a position.
// The nearest lines, which read the nearest line's address, are with the nearest address.
#include "labels/MDB_Nearest.h"

#include <algorithm>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "features/MDB_Features.h"
#include "features/MDB_Points.h"
#include "labels/MDB_Aliases.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_Labels.h"

namespace {

// MDB_get_nrst_linfo compares this box with the caller's before it measures a segment. Across 180°
// the east edge is numerically below the west one: from lon 0x7FFFFF00 to 0x80000100 the wrapped
// difference is 0x200, so the segment runs east, with west 0x7FFFFF00 and east 0x80000100, a
// negative number.
MDB_bbox_type_tag SegmentBox(scposn_type const& a, scposn_type const& b) {
    // The shorter way round in longitude, so that a segment across 180° keeps its narrow box.
    bool const eastward =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon)) >= 0;
    return {.north = std::max(a.lat, b.lat),
            .east = eastward ? b.lon : a.lon,
            .south = std::min(a.lat, b.lat),
            .west = eastward ? a.lon : b.lon};
}

}  // namespace

// Walks the segments in order and keeps the nearest; on equal distances the earlier segment stays.
// With a null box no segment is passed over. When the line has no points, or no segment's box
// overlaps the given one, the result stays cleared.
void MDB_get_nrst_linfo(scposn_type const* position, std::int32_t cosine, MDB_bbox_type_tag const* box,
                        MDB_uline_type const* line, MDB_nrst_linfo_type* result) {
    *result = MDB_nrst_linfo_type{};
    std::size_t const count = line->points.size();
    // A single point counts as one segment that starts and ends there, and an empty line has none.
    // Otherwise 5 points give 4 segments.
    std::size_t const segments = count == 1 ? 1 : count > 0 ? count - 1 : 0;
    // point_index has 16 bits, so the walk stops after 0xFFFF segments and the highest index
    // stored is 0xFFFE.
    std::size_t const last = std::min<std::size_t>(segments, 0xFFFF);
    bool found = false;
    for (std::size_t i = 0; i < last; ++i) {
        scposn_type const& start = line->points[i];
        scposn_type const& end = line->points[count == 1 ? i : i + 1];
        if (box != nullptr) {
            MDB_bbox_type_tag const own = SegmentBox(start, end);
            std::uint8_t overlap = 0;
            MDB_bbxs_ovrlp(box, &own, &overlap);
            if (overlap == 0) continue;
        }
        scposn_type nearest;
        std::uint32_t const distance = mdb_nearest_segpnt(&start, &end, position, &nearest, cosine);
        if (found && distance >= result->distance) continue;
        found = true;
        result->segment_start = start;
        result->segment_end = end;
        result->point_index = static_cast<std::uint16_t>(i);
        result->distance = distance;
        result->nearest = nearest;
    }
    if (!found) return;
    MDB_uline_type::values_type const& values = line->values;
    result->line = values.line_id;
    result->link = values.link_id;
    result->label = values.label;
    result->line_type = values.type;
    // Needs the ends of the winning segment, so it follows the walk. A line that is not one-way
    // gets 10.
    result->direction =
        values.one_way != 0 ? mdb_determine_1way_dir(&result->segment_start, &result->segment_end) : std::uint8_t{10};
    // The index is compared as well as the point, because a closed line begins and ends at the
    // same place: there, segment 0 gives 0 and the last segment gives 2. A line of one point meets
    // both tests, and the first one wins.
    bool const atFirst = result->point_index == 0 && result->nearest == line->points.front();
    bool const atLast = result->point_index + std::size_t{1} >= segments && result->nearest == line->points.back();
    result->position_on_line = atFirst ? 0 : atLast ? 2 : 1;
}

namespace {

// Moves on from the walk's status to the first area that holds the position.
int NextHolding(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area, std::uint16_t capacity,
                int status) {
    // The caller hands in the status of a walk call it has already made, so the first and the next
    // search share this loop. A status other than MDB_DONE ends it and is passed on unchanged.
    for (; status == MDB_DONE; status = MDB_get_nxt_area(wa, area, capacity)) {
        if (MDB_pnt_in_polygon(area->shape.data(), static_cast<std::uint32_t>(area->shape.size()), &area->values.bbox,
                               position) != 0)
            return MDB_DONE;
    }
    return status;
}

// The low 15 bits are the capacity and the top bit is carried through: 0x8001 becomes 0x8002, 0
// becomes 2, and 5 stays 5. The polygon test reads the area's shape, so a capacity of 0 or 1 is
// not handed to the walk as it is.
std::uint16_t AllPoints(std::uint16_t capacity) {
    return (capacity & 0x7FFF) < 2 ? static_cast<std::uint16_t>((capacity & 0x8000) | 2) : capacity;
}

}  // namespace

// Does not put the search state back, unlike MDB_get_nrst_area, so that MDB_get_nxt_nrst_area can
// go on from where this walk stopped. The shape is not cut back to the caller's capacity either.
int MDB_get_1st_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                          std::uint16_t capacity) {
    capacity = AllPoints(capacity);
    return NextHolding(wa, position, area, capacity, MDB_get_1st_area(wa, area, capacity));
}

// Resumes the walk held in the work area. The position is not remembered from the first call, so
// the caller passes it again.
int MDB_get_nxt_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                          std::uint16_t capacity) {
    capacity = AllPoints(capacity);
    return NextHolding(wa, position, area, capacity, MDB_get_nxt_area(wa, area, capacity));
}

namespace {

constexpr std::uint32_t cExtended = 0x8000;

// Keeps the search state of the work area and puts it back when the search ends.
class SavedSearch_t {
public:
    // Copies the state at once, so the object has to be created before the walk starts or the box
    // is changed.
    explicit SavedSearch_t(MDB_srch_wa_type& search)
        : mSearch(search), mValues(search.values), mPoints(search.point_types), mAreas(search.area_types) {}
    // Runs on every way out of the searches, cancelled and failed ones included, and so undoes the
    // tightened box of MDB_get_nrst_pnts.
    ~SavedSearch_t() {
        mSearch.values = mValues;
        mSearch.point_types = mPoints;
        mSearch.area_types = mAreas;
    }
    SavedSearch_t(SavedSearch_t const&) = delete;
    SavedSearch_t& operator=(SavedSearch_t const&) = delete;

    // Answers a reference into this object. Poll_t holds on to it, so the saved search must be
    // declared before the poll and outlive it.
    MDB_srch_wa_type::values_type const& Values() const { return mValues; }

private:
    MDB_srch_wa_type& mSearch;
    MDB_srch_wa_type::values_type const mValues;
    mpl::Filter_t const mPoints;
    mpl::Filter_t const mAreas;
};

// Asks the progress callback when the walk enters another subdivision: false to stop.
class Poll_t {
public:
    explicit Poll_t(MDB_srch_wa_type::values_type const& values) : mValues(values) {}
    // The upper 16 bits of the reference tell the subdivision: 0x00120005 and 0x00120009 both give
    // 0x12, so the second does not ask again. Without a callback the walk goes on.
    bool Go(std::uint32_t reference) {
        std::uint32_t const subdivision = reference >> 16;
        if (subdivision == mPolled) return true;
        mPolled = subdivision;
        return mValues.progress == nullptr || mValues.progress(0, 0, mValues.progress_context);
    }

private:
    MDB_srch_wa_type::values_type const& mValues;
    // A reference shifted right by 16 is at most 0xFFFF, so this start value matches none and the
    // first call asks.
    std::uint32_t mPolled = 0xFFFFFFFF;
};

// A label whose text cannot be read counts as not holding the text. The scratch buffer is
// overwritten by each call.
bool HoldsText(MDB_work_area_tag_type* wa, MDB_nrst_pnt_input_type const& input, std::uint32_t label) {
    if (mdb_get_lbl_txt(wa, &label, MDB_LBL_OFFSET, input.scratch, input.scratch_size, MDB_LBL_OPT_KEEP_CODE_PAGE) !=
        MDB_DONE)
        return false;
    std::uint32_t at = 0, length = 0;
    return mdb_chr_strstr(&wa->srt, input.scratch, input.text, &at, &length) != nullptr;
}

// Whether the input takes the point, and by which alias.
int Takes(MDB_work_area_tag_type* wa, MDB_nrst_pnt_input_type const& input, MDB_upnt_type& point, bool& taken,
          std::uint8_t& alias) {
    // A refused point is no error: it gives MDB_DONE with `taken` false, and the search goes on.
    // An alias of 0 means the point was taken by its own name or without a text test.
    taken = false;
    alias = 0;
    if (input.brand_count != 0) {
        // A point whose details cannot be read has no brand.
        std::uint32_t brand = 0;
        if (MDB_get_brand_id(wa, &point, &brand) != MDB_DONE) return MDB_DONE;
        // The binary search needs the caller's brands in ascending order. The brand test comes
        // before the kind is looked at, so it also limits MDB_NRST_ALL.
        if (!std::binary_search(input.brands, input.brands + input.brand_count, brand)) return MDB_DONE;
    }
    if (input.kind == MDB_NRST_ALL) {
        taken = true;
        return MDB_DONE;
    }
    // A point named by its details reads the details' name.
    std::uint32_t const label = point.values.label != 0xFFFFFFFF     ? point.values.label
                                : point.values.details != 0xFFFFFFFF ? (point.values.details & 0x3FFFFF) | 0x80000000
                                                                     : 0;
    // For a point without a label, the low 22 bits of the details are joined with the top bit:
    // 0x00C01234 gives 0x80001234. With neither label nor details the value is 0 and only the
    // aliases are left to try.
    if (label != 0 && HoldsText(wa, input, label)) {
        taken = true;
        return MDB_DONE;
    }
    if (!(input.flags & MDB_NRST_ALIASES) || !(point.values.point_id & cExtended)) return MDB_DONE;
    mdb_lcl_alias_info_type info;
    mdb_lcl_ha_type_info_type types;
    if (mdb_get_lcl_alias_info(wa, point.values.references[0], MDB_ALIAS_NONE, &info) != MDB_DONE ||
        mdb_get_lcl_type_info(wa, point.values.references[1], &types) != MDB_DONE) {
        return 0;
    }
    // The index also counts entries that the type filter passes over, so the alias reported is the
    // entry's place in the point's list, from 1. It stops at 255, the most that fits the 8-bit
    // result.
    for (std::uint32_t index = 1; index < 256; ++index) {
        mdb_lcl_alias_type entry;
        std::uint32_t count = 0;
        if (mdb_get_lcl_aliases(wa, &info, &entry, 1, &count) != MDB_DONE) return MDB_DONE;
        // An empty type list lets any alias type through. The list is searched linearly and needs
        // no order.
        if (input.alias_type_count != 0) {
            mdb_get_lcl_ha_types(wa, &entry, &types);
            if (std::find(input.alias_types, input.alias_types + input.alias_type_count, entry.type) ==
                input.alias_types + input.alias_type_count) {
                continue;
            }
        }
        if (HoldsText(wa, input, entry.label)) {
            taken = true;
            alias = static_cast<std::uint8_t>(index);
            return MDB_DONE;
        }
    }
    return MDB_DONE;
}

}  // namespace

// Answers the first area of the walk that holds the position; no distances are compared. On
// MDB_CANCELLED `area` still has the last area read, which need not hold the position.
int MDB_get_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                      std::uint16_t capacity) {
    if (wa == nullptr || position == nullptr || area == nullptr) return MDB_FAILED;
    SavedSearch_t const saved(wa->srch);
    Poll_t poll(saved.Values());
    std::uint16_t const all = AllPoints(capacity);
    int status = MDB_get_1st_area(wa, area, all);
    for (; status == MDB_DONE; status = MDB_get_nxt_area(wa, area, all)) {
        if (!poll.Go(area->values.area_id)) return MDB_CANCELLED;
        if (MDB_pnt_in_polygon(area->shape.data(), static_cast<std::uint32_t>(area->shape.size()), &area->values.bbox,
                               position) != 0) {
            break;
        }
    }
    if (status != MDB_DONE) return status;
    // The walk ran with a capacity of 2 for the polygon test, so the shape is cut back to the 0 or
    // 1 points asked for.
    if ((capacity & 0x7FFF) < 2) area->shape.resize(capacity & 0x7FFF);
    return MDB_DONE;
}

// Keeps the `count` nearest points in a list sorted by distance while the walk runs over the
// caller's search box and filters. MDB_DONE can come with fewer than `count` points; the entries
// left over stay cleared.
int MDB_get_nrst_pnts(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_nrst_pnt_input_type const* input,
                      MDB_nrst_pinfo_type* results, std::uint16_t count) {
    // Clearing comes before the checks, so `results` must have room for `count` entries even when
    // the call is then refused.
    for (std::uint16_t i = 0; i < count; ++i) results[i] = MDB_nrst_pinfo_type{};
    if (wa == nullptr || position == nullptr || input == nullptr) return MDB_FAILED;
    if (input->kind != MDB_NRST_ALL && input->kind != MDB_NRST_TEXT) return MDB_FAILED;
    if (input->kind == MDB_NRST_TEXT &&
        (input->text == nullptr || input->scratch == nullptr || input->scratch_size < 2)) {
        return MDB_FAILED;
    }
    // The code below reads results[count - 1], which needs at least one entry.
    if (count == 0) return MDB_NONE;
    SavedSearch_t const saved(wa->srch);
    Poll_t poll(saved.Values());
    std::int32_t const cosine = mdb_fxd_cos_s32(position->lat);
    std::uint16_t held = 0;
    MDB_upnt_type point;
    int status = MDB_get_1st_pnt(wa, &point);
    for (; status == MDB_DONE; status = MDB_get_nxt_pnt(wa, &point)) {
        // A cancelled search leaves the points found so far in `results`.
        if (!poll.Go(point.values.point_id)) return MDB_CANCELLED;
        scposn_type const& at = point.values.position;
        std::uint32_t const distance = mdb_seglen(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lon) - static_cast<std::uint32_t>(position->lon)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lat) - static_cast<std::uint32_t>(position->lat)),
            cosine);
        // Tested before Takes, which may read details, labels and aliases. Once the list is full,
        // a point at the same distance as the last one does not displace it.
        if (held == count && distance >= results[count - 1].distance) continue;
        bool taken = false;
        std::uint8_t alias = 0;
        if (int const failed = Takes(wa, *input, point, taken, alias)) return failed;
        if (!taken) continue;
        // A full list gives up its last entry. With distances 10, 20, 30 held and a new 15, the
        // slot starts at 2, 20 moves there, 10 stays, and the list becomes 10, 15, 20.
        std::uint16_t slot = held < count ? held++ : static_cast<std::uint16_t>(count - 1);
        for (; slot > 0 && results[slot - 1].distance > distance; --slot) results[slot] = results[slot - 1];
        results[slot] = {point.values.point_id, distance, alias};
        // From now on only points nearer than the last one held can enter, so the search box
        // shrinks to that distance and the walk has less to visit. It shrinks further with each
        // point accepted. The distance is unsigned and is capped to fit the signed parameter.
        if (held == count) {
            MDB_tighten_bbx(
                &wa->srch.values.box, position, cosine,
                static_cast<std::int32_t>(std::min<std::uint32_t>(results[count - 1].distance, 0x7FFFFFFF)));
        }
    }
    // MDB_NONE is the normal end of the walk. Another status is passed on, with the points held so
    // far still in `results`.
    if (status != MDB_NONE) return status;
    return held == 0 ? MDB_NONE : MDB_DONE;
}
