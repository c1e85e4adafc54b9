// The walk along a link's lines that address search and the address at a position share: segment by segment in the
// link's order, counting the intervals between number nodes.
//
// A number node is a point whose latitude has bit 0 set (the line readers mark them when the point capacity has bit
// 15); the bit is cleared as the point is read. The first point of a line is one when the previous line ended on
// one. Every number node other than the link's first point and a line's last point closes the current interval.
#pragma once

#include <cstdint>
#include <vector>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "core/MDB_WorkArea.h"
#include "roads/MDB_LinkAddress.h"
#include "roads/MDB_LinkHeader.h"
#include "roads/MDB_LinkLines.h"

namespace mdb {

inline std::int32_t Minus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t Plus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

struct Segment_t {
    scposn_type start, end;
    std::int32_t cosine;                     // Of the line: of the mean of its first and last latitudes.
    std::uint32_t length;                    // mdb_seglen with that cosine.
    std::uint32_t interval;                  // The interval the segment lies in.
    std::uint32_t line;                      // Its line's index in the walk.
    std::uint16_t point;                     // The index of its start in that line.
    std::vector<scposn_type> const* points;  // The line's, their marks cleared.
};

constexpr std::uint16_t cNodeMarks = 0x8000;

// Hands each segment of the link's lines to `visit` until it answers false. 0, also when the lines end; a line
// reader's status.
template <class Visit_t>
int WalkIntervals(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, std::uint16_t capacity,
                  Visit_t&& visit) {
    std::uint16_t const marked = static_cast<std::uint16_t>(capacity | cNodeMarks);
    bool carried = false;
    std::uint32_t interval = 0;
    std::vector<std::uint8_t> nodes;
    int status = MDB_get_lnk_1st_line(wa, hdr, line, marked);
    for (std::uint32_t index = 0; status == MDB_DONE; ++index, status = MDB_get_lnk_next_line(wa, hdr, line, marked)) {
        auto& points = line->points;
        std::size_t const n = points.size();
        if (n == 0) continue;
        nodes.assign(n, 0);
        for (std::size_t j = 0; j < n; ++j) {
            auto const lat = static_cast<std::uint32_t>(points[j].lat);
            nodes[j] = static_cast<std::uint8_t>(lat & 1u);
            points[j].lat = static_cast<std::int32_t>(lat & ~1u);
        }
        if (carried) nodes[0] = 1;
        std::int32_t const cosine = mdb_fxd_cos_s32(points.front().lat / 2 + points.back().lat / 2);
        for (std::size_t j = 0; j < n; ++j) {
            if (j > 0) {
                scposn_type const& a = points[j - 1];
                scposn_type const& b = points[j];
                Segment_t const segment{a,
                                        b,
                                        cosine,
                                        mdb_seglen(Minus(b.lon, a.lon), Minus(b.lat, a.lat), cosine),
                                        interval,
                                        index,
                                        static_cast<std::uint16_t>(j - 1),
                                        &points};
                if (!visit(segment)) return MDB_DONE;
            }
            if (nodes[j] && !(index == 0 && j == 0) && j + 1 != n) ++interval;
        }
        carried = nodes[n - 1] != 0;
    }
    return status == MDB_NONE ? MDB_DONE : status;
}

// The point `d` along the segment from its start: each coordinate's share rounded; the start for d of 0 and for a
// segment of length 0.
inline scposn_type Along(Segment_t const& s, std::int32_t d) {
    if (d == 0 || s.length == 0) return s.start;
    auto const length = static_cast<std::int32_t>(s.length);
    return {Plus(s.start.lat, mdb_scale_s32(d, Minus(s.end.lat, s.start.lat), length)),
            Plus(s.start.lon, mdb_scale_s32(d, Minus(s.end.lon, s.start.lon), length))};
}

// Whether the main ranges take their masks from a label-mask stream.
inline bool HasMaskStream(mdb_uadr_hdr_type const& adr) {
    return adr.lbl_mask.ofs != 0 && adr.lbl_mask.bytes_left != 0;
}

// Steps the main ranges by one range and, with `masks`, the label masks with them. 0; a reader's status.
inline int StepMainRange(MDB_work_area_tag_type* wa, mdb_uadr_hdr_type* adr, adr_fbuf_type* readers, bool masks) {
    if (int const status = mdb_get_nxt_anum_rng(wa, &adr->anum, &readers->anum_type.fbuf, 0)) return status;
    if (masks) {
        if (int const status = mdb_get_nxt_lbl_mask(&adr->lbl_mask, &readers->lbl_mask_type.fbuf, adr->anum.mask_bits))
            return status;
        adr->anum.mask = static_cast<std::uint8_t>(adr->lbl_mask.held & 15);
    }
    return MDB_DONE;
}

}  // namespace mdb
