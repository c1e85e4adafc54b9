/*
 * Answers two questions about a position: which point of a polyline is closest to it, and which
 * map areas hold it. The line search measures each segment, optionally only those whose box
 * overlaps a given one, and keeps the best. The area search filters the area walk of the work area
 * by a point-in-polygon test; its first call starts the walk and later calls go on from there, so
 * the order of calls matters.
 */
#include "MDB_Nearest.h"

#include <algorithm>

#include "MDB_Features.h"
#include "MDB_FixedPoint.h"

namespace {

MDB_bbox_type_tag SegmentBox(scposn_type const& a, scposn_type const& b) {
    // The shorter way round in longitude, so that a segment across 180° keeps its narrow box.
    bool const eastward =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon)) >= 0;
    // With a at 170° and b at -170°, the wrapped difference is +20°, so west is 170° and east is
    // -170°: a box 20° wide, not 340°.
    return {.north = std::max(a.lat, b.lat),
            .east = eastward ? b.lon : a.lon,
            .south = std::min(a.lat, b.lat),
            .west = eastward ? a.lon : b.lon};
}

}  // namespace

void MDB_get_nrst_linfo(scposn_type const* position, std::int32_t cosine, MDB_bbox_type_tag const* box,
                        MDB_uline_type const* line, MDB_nrst_linfo_type* result) {
    *result = MDB_nrst_linfo_type{};
    std::size_t const count = line->points.size();
    // A line of one point counts as one segment that starts and ends there; an empty line has
    // none.
    std::size_t const segments = count == 1 ? 1 : count > 0 ? count - 1 : 0;
    // Keeps each index within the 16 bits of point_index.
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
        // On equal distances the earlier segment stays.
        if (found && distance >= result->distance) continue;
        found = true;
        result->segment_start = start;
        result->segment_end = end;
        result->point_index = static_cast<std::uint16_t>(i);
        result->distance = distance;
        result->nearest = nearest;
    }
    // With no points, or no segment in the box, the result stays as it was reset.
    if (!found) return;
    MDB_uline_type::values_type const& values = line->values;
    result->line = values.line_id;
    result->link = values.link_id;
    result->label = values.label;
    result->line_type = values.type;
    result->direction =
        values.one_way != 0 ? mdb_determine_1way_dir(&result->segment_start, &result->segment_end) : std::uint8_t{10};
    // 0 is the line's first point, 2 its last and 1 anything between. A line of one point meets
    // both tests and gives 0.
    bool const atFirst = result->point_index == 0 && result->nearest == line->points.front();
    bool const atLast = result->point_index + std::size_t{1} >= segments && result->nearest == line->points.back();
    result->position_on_line = atFirst ? 0 : atLast ? 2 : 1;
}

namespace {

// Moves on from the walk's status to the first area that holds the position.
int NextHolding(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area, std::uint16_t capacity,
                int status) {
    for (; status == 0; status = MDB_get_nxt_area(wa, area, capacity)) {
        if (MDB_pnt_in_polygon(area->shape.data(), static_cast<std::uint32_t>(area->shape.size()), &area->values.bbox,
                               position) != 0)
            return 0;
    }
    return status;
}

// Raises a point limit below 2 to 2 and keeps the top bit, which is not part of the count: 0x8001
// becomes 0x8002.
std::uint16_t AllPoints(std::uint16_t capacity) {
    return (capacity & 0x7FFF) < 2 ? static_cast<std::uint16_t>((capacity & 0x8000) | 2) : capacity;
}

}  // namespace

int MDB_get_1st_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                          std::uint16_t capacity) {
    capacity = AllPoints(capacity);
    return NextHolding(wa, position, area, capacity, MDB_get_1st_area(wa, area, capacity));
}

// Moves on before testing, so the area returned last is not returned again.
int MDB_get_nxt_nrst_area(MDB_work_area_tag_type* wa, scposn_type const* position, mdb_ual_type_tag* area,
                          std::uint16_t capacity) {
    capacity = AllPoints(capacity);
    return NextHolding(wa, position, area, capacity, MDB_get_nxt_area(wa, area, capacity));
}
