// Distances along the road network: how far along a link its point nearest a position lies (mdb_get_distances), and
// how far along a stretch of network (MDB_get_dist_along_net).
#include "roads/MDB_Distances.h"

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_NetLines.h"

namespace {

using mdb::cNone;
// In a link list entry the low 22 bits hold the link id and bit 22 says that the stretch runs
// against the link's direction. The entry 0x400123 is link 0x123 taken backwards.
constexpr std::uint32_t cIdMask = 0x3FFFFF;
constexpr std::uint32_t cAgainst = 1u << 22;
constexpr std::uint32_t cOne = 0x7FFFFFFF;  // 1.0 as a Q31 fraction.

// Subtracts in unsigned arithmetic so that the result wraps instead of overflowing, which would be
// undefined for signed values. From 0x7FFFFFF0 to 0x80000010 the difference is 0x20, the short way
// across the wrap.
std::int32_t Difference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::uint32_t Length(scposn_type const& from, scposn_type const& to, std::int32_t cosine) {
    return mdb_seglen(Difference(to.lon, from.lon), Difference(to.lat, from.lat), cosine);
}

// d / total as a Q31 fraction, truncated; 1.0 when d is not below total.
std::int32_t Share(std::uint32_t d, std::uint32_t total) {
    // This also takes a total of 0, which must not reach the division. A quotient of exactly 1.0
    // would be 0x80000000, negative as a signed value, so the largest Q31 number stands in for it.
    if (d >= total) return static_cast<std::int32_t>(cOne);
    // The shift is done in 64 bits because d may use all 32. For d = 1 and total = 4 the result is
    // 0x20000000, a quarter.
    return static_cast<std::int32_t>((std::uint64_t{d} << 31) / total);
}

}  // namespace

// Walks the link's polylines in order, keeping a running length, and remembers how far along the
// nearest point lay. The caller's line is the buffer for each polyline, so what it held before is
// lost.
int mdb_get_distances(MDB_work_area_tag_type* wa, std::uint32_t linkId, scposn_type const* position,
                      MDB_uline_type* line, std::uint16_t capacity, std::uint32_t* distance, std::uint32_t* length) {
    *distance = *length = 0;
    std::int32_t cosine = mdb_fxd_cos_s32(position->lat);
    if (cosine == 0) cosine = 1;
    if (linkId == cNone) return MDB_NONE;
    MDB_ulnk_hdr_type hdr{};
    hdr.lnk_id = linkId;
    if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
    if (hdr.line_cnt == 0) return MDB_NONE;
    std::uint32_t best = cNone, d = 0, total = 0;
    int status = MDB_get_lnk_1st_line(wa, &hdr, line, capacity);
    for (; status == MDB_DONE; status = MDB_get_lnk_next_line(wa, &hdr, line, capacity)) {
        for (std::size_t k = 0; k + 1 < line->points.size(); ++k) {
            scposn_type const& start = line->points[k];
            scposn_type nearest;
            std::uint32_t const away = mdb_nearest_segpnt(&start, &line->points[k + 1], position, &nearest, cosine);
            // The comparison is strict, so of two equally near segments the earlier one counts.
            if (away < best) {
                best = away;
                // At this point total covers the segments before this one, so it has to be raised
                // after the test and not before.
                d = total + Length(start, nearest, cosine);
            }
            total += Length(start, line->points[k + 1], cosine);
        }
    }
    *distance = d;
    *length = total;
    // At the lowest level the header's length replaces the measured one, and the distance is
    // rescaled to it. With d = 50, a total of 200 and a header length of 220, the distance becomes
    // about 55.
    if (wa->srch.values.current_level == wa->tre.values.lowest_level) {
        if (total != 0) *distance = static_cast<std::uint32_t>(mdb_fxd_mul_s32(Share(d, total), hdr.lnk_len));
        *length = static_cast<std::uint32_t>(hdr.lnk_len);
    }
    return status == MDB_NONE ? MDB_DONE : status;
}

int get_dist_along_net(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                       std::uint16_t capacity, MDB_lnk_list_type const* list, MDB_nrst_nlinfo_type* answer) {
    (void)position;
    // Read first, because mdb_get_distances fills the same line buffer again. It measures from
    // answer->pos, which the caller must have set.
    std::uint32_t const nearestLink = line->values.link_id;
    std::uint32_t d = 0, linkLength = 0;
    if (int const status = mdb_get_distances(wa, nearestLink, &answer->pos, line, capacity, &d, &linkLength))
        return status;
    for (std::uint32_t i = 0; i < list->lnk_cnt; ++i) {
        std::uint32_t const entry = list->lnk_entries[i];
        MDB_ulnk_hdr_type hdr{};
        hdr.lnk_id = entry & cIdMask;
        if (int const status = MDB_get_lnk_hdr(wa, &hdr, 0, nullptr, 0)) return status;
        auto const len = static_cast<std::uint32_t>(hdr.lnk_len);
        bool const against = (entry & cAgainst) != 0;
        bool const first = i == 0, last = i + 1 == list->lnk_cnt;
        // On the link of the nearest point the sum ends here, provided that the point lies on the
        // travelled part. Otherwise the link is added like the others and the search goes on.
        if (hdr.lnk_id == nearestLink) {
            bool holds = true;
            std::uint32_t add = 0;
            if (first) {
                // Travel on the first link starts at start_dist. Against the link it runs down to
                // 0, so a start of 80 reaches d = 30 after 50; along the link, d = 30 lies behind
                // the start.
                holds = against ? list->start_dist >= d : d >= list->start_dist;
                add = against ? list->start_dist - d : d - list->start_dist;
            } else if (last) {
                holds = against ? list->end_dist <= d : list->end_dist >= d;
                add = against ? len - d : d;
            } else {
                add = against ? len - d : d;
            }
            if (holds) {
                answer->dist += add;
                return MDB_DONE;
            }
        }
        if (first) {
            // On the first link the part from start_dist to the end being travelled to counts,
            // which is start_dist itself when going against the link.
            answer->dist += against ? list->start_dist : len - list->start_dist;
        } else if (last) {
            answer->dist += against ? len - list->end_dist : list->end_dist;
        } else {
            answer->dist += len;
        }
    }
    // When the walk never meets the nearest point, the answer holds the length of the whole
    // stretch.
    return MDB_DONE;
}

int MDB_get_dist_along_net(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                           std::uint16_t capacity, MDB_lnk_dscrptr_type const* descriptor,
                           MDB_nrst_nlinfo_type* answer) {
    answer->dist = 0;
    std::uint8_t const level = wa->srch.values.current_level;
    // Lengths from link headers are used at the lowest level, so the search runs there. The
    // caller's level is put back below, whatever the status.
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    MDB_nrst_linfo_type nearest;
    int status = MDB_get_nrst_net_line(wa, position, line, capacity, &nearest, descriptor);
    answer->pos = nearest.nearest;
    answer->line_dist = nearest.distance;
    answer->line_type = nearest.line_type;
    if (status == MDB_DONE) {
        status = descriptor->list.kind == 1
                     ? 3
                     : get_dist_along_net(wa, position, line, capacity, &descriptor->list, answer);
    }
    wa->srch.values.current_level = level;
    return status;
}
