// The address at a point of a link: the walk to the point, the house-number ranges on each side, and the numbers,
// cities and postcodes taken from them (MDB_get_nrst_adr); then the nearest lines to a position with the nearest
// one's address (MDB_get_nrst_lines, at the end).
#include "address/MDB_NearestAddress.h"

#include <algorithm>
#include <utility>

#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Features.h"
#include "impl/address/MDB_AddressWalk.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_LinkAddress.h"
#include "roads/MDB_LinkLabels.h"
#include "roads/MDB_LinkLines.h"

namespace {

using mdb::cNone;
// Angles count 2^32 to the full circle, so a quarter turn is 2^30 and sums wrap like 32-bit
// integers.
constexpr std::int32_t cQuarterTurn = 1 << 30;

void Clear(MDB_nrst_adrs_type* answer) {
    *answer = MDB_nrst_adrs_type{};
}

// Where the walk found the point.
struct Found_t {
    // Stays false when the walk falls back to the end of the last segment. The other fields are
    // filled in that case too, so this flag is no test for a usable position.
    bool found = false;
    mdb::Segment_t segment{};
    scposn_type pos;
    std::int32_t dist = 0;
    std::uint32_t interval = 0;
    std::uint32_t length = 0;  // Of the interval walked last.
};

// The heading from a to b, clockwise from north: 0 north, −2^30 west, −2^31 south, 2^30 + 1 east.
std::int32_t Heading(scposn_type const& a, scposn_type const& b, std::int32_t cosine) {
    // Negating x mirrors east and west, which turns the counterclockwise angle of atan2 into a
    // clockwise one. Due north gives x = 0 and an angle of 2^30, and taking off the quarter turn
    // leaves 0. The negation runs in unsigned arithmetic because −2^31 has no positive counterpart
    // in 32 bits.
    std::int32_t const x =
        static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(mdb_fxd_mul_s32(mdb::Minus(b.lon, a.lon), cosine)));
    return mdb::Minus(mdb_fxd_atan2_s32(x, mdb::Minus(b.lat, a.lat)), cQuarterTurn);
}

// The segment's end, or for a segment of length 0 the next point of its line that differs, or at the line's end the
// previous one that differs. A walk that failed may leave the segment past the points its line now holds: both
// searches keep to them.
scposn_type SegmentEnd(mdb::Segment_t const& s) {
    if (!(s.start == s.end)) return s.end;
    std::vector<scposn_type> const& points = *s.points;
    // Points `point` and `point + 1` are the two equal ends, so the search begins one further. In
    // a line A, B, B, C with point = 1 it returns C.
    for (std::size_t k = s.point + 2u; k < points.size(); ++k) {
        if (!(points[k] == s.start)) return points[k];
    }
    // Reached when the rest of the line repeats the start: in A, B, B with point = 1 the result is
    // A.
    for (std::size_t k = std::min<std::size_t>(s.point, points.size()); k-- > 0;) {
        if (!(points[k] == s.start)) return points[k];
    }
    return s.end;
}

// Walks the link's lines to the point: in extract mode `dist` into interval `rng`; in nearest mode the point on
// segment `point` of line `lineIndex`. The walk ends when it leaves the point's interval.
int WalkToPoint(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, std::uint16_t capacity,
                bool nearestMode, mdb_extract_adr_type const* request, Found_t* out) {
    std::uint32_t current = cNone, accumulated = 0;
    bool any = false;
    mdb::Segment_t last{};
    int const status = mdb::WalkIntervals(wa, hdr, line, capacity, [&](mdb::Segment_t const& s) {
        // In nearest mode the interval is known only once the point is found; until then cNone
        // serves as the limit. In extract mode the requested range is the limit from the start.
        std::uint32_t const limit = nearestMode ? (out->found ? out->interval : cNone) : request->extract.rng;
        // This test must come before the reset below: a segment of the next interval ends the walk
        // while `accumulated` still holds the full length of the point's interval.
        if (s.interval > limit) return false;
        if (s.interval != current) current = s.interval, accumulated = 0;
        any = true;
        last = s;
        if (nearestMode) {
            if (!out->found && s.line == request->nearest.line_ndx && s.point == request->nearest.pt_ndx) {
                scposn_type const& pos = request->nearest.pos;
                out->found = true;
                out->segment = s;
                out->pos = pos;
                out->interval = s.interval;
                // `accumulated` does not yet include this segment, so the sum is the way from the
                // interval's start to the segment's start plus the piece up to the point.
                out->dist =
                    static_cast<std::int32_t>(accumulated + mdb_seglen(mdb::Minus(pos.lon, s.start.lon),
                                                                       mdb::Minus(pos.lat, s.start.lat), s.cosine));
            }
            accumulated += s.length;
            return true;
        }
        accumulated += s.length;
        std::int32_t const dist = request->extract.dist;
        // Here `accumulated` already includes this segment, so the first segment whose end reaches
        // `dist` is taken. The walk then goes on to the end of the interval, because est_adr needs
        // the whole length. The comparison is made in 64 bits to keep the sign of `dist`.
        if (!out->found && s.interval == request->extract.rng && static_cast<std::int64_t>(accumulated) >= dist) {
            out->found = true;
            out->segment = s;
            out->interval = s.interval;
            out->dist = dist;
            // Distance 0 is the exact start of the interval, with no scaling. The next case keeps
            // a segment of length 0 from becoming the divisor.
            if (dist == 0) {
                out->pos = s.start;
            } else if (s.length == 0) {
                out->pos = s.end;
            } else {
                // The point is measured back from the segment's end. With segments of 100 and 50
                // and dist = 120, `accumulated` is 150 and the excess 30, so the point lies 30/50
                // of the segment before its end.
                auto const excess = static_cast<std::int32_t>(accumulated - static_cast<std::uint32_t>(dist));
                auto const length = static_cast<std::int32_t>(s.length);
                out->pos = {mdb::Minus(s.end.lat, mdb_scale_s32(excess, mdb::Minus(s.end.lat, s.start.lat), length)),
                            mdb::Minus(s.end.lon, mdb_scale_s32(excess, mdb::Minus(s.end.lon, s.start.lon), length))};
            }
        }
        return true;
    });
    out->length = accumulated;
    // No segment matched, for instance because `dist` is longer than the interval: the end of the
    // last segment walked stands in. An interval of 300 asked for at 500 gives its end and a
    // distance of 300.
    if (!out->found && any) {
        out->segment = last;
        out->pos = last.end;
        out->interval = last.interval;
        out->dist = static_cast<std::int32_t>(accumulated);
    }
    return status;
}

// One side of a range: its ends, parity, format and label mask.
struct Range_t {
    // `lo` may be greater than `hi` when the numbers fall along the link; est_adr handles both
    // directions.
    std::int32_t lo = 0, hi = 0;
    std::uint8_t par = 0, fmt = 0, mask = 0;
    // A side with no parity, or with both ends 0, carries no house numbers.
    bool Numbered() const { return par != 0 && (lo != 0 || hi != 0); }
};

// Both sides of a range share one label mask; the other fields are separate for each side.
Range_t SideOf(mdb_strm_state_type const& s, int side) {
    return side == 0 ? Range_t{s.lo1, s.hi1, s.par1, s.fmt1, s.mask} : Range_t{s.lo2, s.hi2, s.par2, s.fmt2, s.mask};
}

// The auxiliary ranges of range `rng`: the requested one's sides, or the first later ones of its group that have
// numbers on each side.
int AuxSides(MDB_work_area_tag_type* wa, mdb_uadr_hdr_type* adr, adr_fbuf_type* readers, std::uint32_t rng,
             std::uint8_t wanted, Range_t out[2]) {
    mdb_strm_state_type* aux = &adr->aux_anum;
    mdb_fbuf_type* reader = &readers->aux_anum_type.fbuf;
    auto const step = [&] { return mdb_get_nxt_anum_rng(wa, aux, reader, 1); };
    // Each main range has its own group of auxiliary ranges, closed by grp_end. For rng = 2 two
    // whole groups are read past, and each has at least one entry, hence the do-while.
    for (std::uint32_t r = 0; r < rng; ++r) {
        do {
            if (int const status = step()) return status;
        } while (!aux->grp_end);
    }
    if (int const status = step()) return status;
    // `wanted` counts from 1, and 0 acts like 1. A number beyond the group stops at the group's
    // last range instead of running into the next group.
    for (std::uint32_t place = 1; place < wanted && !aux->grp_end; ++place) {
        if (int const status = step()) return status;
    }
    bool second = false;
    // The two sides are filled independently and may come from different ranges. If the first
    // range has numbers only on side 1 and the next one on both, out[1] is from the first and
    // out[0] from the next; `second` keeps out[1] from being overwritten.
    for (;;) {
        if (!second && SideOf(*aux, 1).Numbered()) out[1] = SideOf(*aux, 1), second = true;
        if (SideOf(*aux, 0).Numbered()) {
            out[0] = SideOf(*aux, 0);
            break;
        }
        if (aux->grp_end) break;
        if (int const status = step()) return status;
    }
    // Side 0 has been found or the group is over. Only a missing side 1 is worth reading on for,
    // and if none turns up out[1] keeps its empty default.
    while (!second && !aux->grp_end) {
        if (int const status = step()) return status;
        if (SideOf(*aux, 1).Numbered()) out[1] = SideOf(*aux, 1), second = true;
    }
    return MDB_DONE;
}

// The numbers, formats, cities and postcodes of both sides at the point.
int AddressAt(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* hdr, bool nearestMode, std::uint32_t rng,
              std::uint8_t auxIndex, std::uint8_t zoneIndex, Found_t const& found, MDB_nrst_adrs_type* answer) {
    mdb_uadr_hdr_type adr;
    if (int const status = mdb_get_adr_hdr(wa, hdr, &adr, nullptr)) return status;
    adr_fbuf_type readers;
    if (int const status = mdb_open_adr_fbufs(wa, &adr, &readers)) return status;
    bool const masks = mdb::HasMaskStream(adr);
    bool const zones = zoneIndex != 0;
    // The lists can only be read in sequence, one item per range, so all of them advance together.
    // After rng + 1 steps each holds the values of range `rng`. Zone lists are stepped only if a
    // zone was asked for, and the count is held to the size of the array.
    for (std::uint32_t r = 0; r <= rng; ++r) {
        if (int const status = mdb_get_nxt_list_item(&adr.pcode, &readers.pcode_type.fbuf)) return status;
        if (int const status = mdb_get_nxt_list_item(&adr.city, &readers.city_type.fbuf)) return status;
        for (std::uint32_t z = 0; zones && z < adr.zone_cnt && z < adr.zone.size(); ++z) {
            if (int const status = mdb_get_nxt_list_item(&adr.zone[z].list, &readers.zone_list_type[z].fbuf))
                return status;
        }
        if (int const status = mdb::StepMainRange(wa, &adr, &readers, masks)) return status;
    }
    bool const aux = adr.aux_anum.ofs != 0;
    Range_t auxSides[2];
    if (aux) {
        if (int const status = AuxSides(wa, &adr, &readers, rng, auxIndex, auxSides)) return status;
    }
    std::int32_t* const numbers[2] = {&answer->num1, &answer->num2};
    std::uint8_t* const formats[2] = {&answer->fmt1, &answer->fmt2};
    std::uint32_t* const labels[2] = {&answer->lbl1, &answer->lbl2};
    std::uint8_t* const slots[2] = {&answer->slot1, &answer->slot2};
    for (int side = 0; side < 2; ++side) {
        Range_t const main = SideOf(adr.anum, side);
        std::uint8_t const slot = *slots[side];
        // Bit n of the mask says that the range's numbers belong to label slot n. The mask has 8
        // bits, so higher slots are never included.
        auto const includes = [slot](Range_t const& r) { return slot < 8 && ((r.mask >> slot) & 1) != 0; };
        // An auxiliary range asked for by index is used even without numbers. Otherwise it
        // replaces the main one only if it has numbers and the main side has none, or if it alone
        // carries the label: with slot 1, a main mask of 01 and an auxiliary mask of 10 choose the
        // auxiliary side.
        bool const useAux =
            aux && (auxIndex != 0 ||
                    (auxSides[side].Numbered() && (!main.Numbered() || (!includes(main) && includes(auxSides[side])))));
        Range_t const& chosen = useAux ? auxSides[side] : main;
        // In extract mode the caller chose the label, so a range that does not carry it leaves the
        // number as cleared. The format is set regardless.
        if (nearestMode || includes(chosen))
            *numbers[side] =
                est_adr(chosen.lo, chosen.hi, chosen.par, static_cast<std::int32_t>(found.length), found.dist);
        *formats[side] = chosen.fmt;
        // In nearest mode the number counts and the label follows it: the side takes the lowest of
        // slots 0 to 3 in the mask. A mask of 0110 gives slot 1. The two sides can thus end with
        // different labels.
        if (nearestMode && !includes(chosen)) {
            for (std::uint8_t s = 0; s < 4; ++s) {
                if ((chosen.mask >> s) & 1) {
                    *slots[side] = s;
                    *labels[side] = hdr->lbl[s].lbl_id;
                    break;
                }
            }
        }
    }
    // zoneIndex counts from 1. With 0, or an index past the zones present, the cities come from
    // the main city list.
    if (zoneIndex >= 1 && zoneIndex <= adr.zone_cnt && zoneIndex <= adr.zone.size()) {
        mdb_zone_slot_type const& zone = adr.zone[zoneIndex - 1u];
        // Shifted zones keep two extra low bits under the city value, so 41 stands for city 10.
        // The value −1 passes unchanged, as the shift would turn it into an ordinary large number.
        auto const city = [&](std::int32_t v) {
            return zone.shifted && v != -1 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 2) : v;
        };
        answer->city1 = city(zone.list.val1);
        answer->city2 = city(zone.list.val2);
    } else {
        answer->city1 = adr.city.val1;
        answer->city2 = adr.city.val2;
    }
    answer->pcode1 = adr.pcode.val1;
    answer->pcode2 = adr.pcode.val2;
    return MDB_DONE;
}

// The header is emptied first, and the link id must be in it before the call, since it is the only
// thing that tells MDB_get_lnk_hdr which link to read.
int ReadHeader(MDB_work_area_tag_type* wa, std::uint32_t link, MDB_ulnk_hdr_type* hdr) {
    *hdr = {};
    hdr->lnk_id = link;
    return MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0);
}

// Changes `request` in nearest mode: the link, and the position with its line and segment, may be
// replaced by those of the link that the name was found on.
int Extract(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, bool nearestMode,
            mdb_extract_adr_type* request, MDB_nrst_adrs_type* answer) {
    MDB_ulnk_hdr_type hdr;
    if (int const status = ReadHeader(wa, request->lnk, &hdr)) return status;
    std::uint32_t label = cNone;
    std::uint8_t slot = 0;
    std::uint8_t auxIndex = 0, zoneIndex = 0;
    if (nearestMode) {
        std::uint32_t link = request->lnk;
        if (int const status = mdb_get_local_name(wa, &link, &label, &slot, 1, 0)) return status;
        if (link != request->lnk) {
            MDB_ulnk_hdr_type named;
            if (int const status = ReadHeader(wa, link, &named)) return status;
            // Following the name would lose the addresses, so the search is repeated for the
            // original link, this time with the flag 0.
            if (hdr.has_adr && !named.has_adr) {
                link = request->lnk;
                if (int const status = mdb_get_local_name(wa, &link, &label, &slot, 0, 0)) return status;
            } else {
                // The point's line and segment count in the followed link: its segment nearest to the point.
                MDB_nrst_linfo_type onLink;
                onLink.link = link;
                if (int const status = MDB_get_lnk_xref(wa, &request->nearest.pos, line, capacity, &onLink)) {
                    return status;
                }
                request->nearest.pos = onLink.nearest;
                request->nearest.line_ndx = onLink.line;
                request->nearest.pt_ndx = onLink.point_index;
                hdr = named;
            }
        }
        request->lnk = link;
        zoneIndex = request->nearest.zone_ndx;
    } else {
        slot = request->extract.lbl_ndx;
        // Guards the index into the header's labels, which the address step also limits to slots 0
        // to 3.
        if (slot > 3) return MDB_FAILED;
        label = hdr.lbl[slot].lbl_id;
        auxIndex = request->extract.aux_ndx;
        zoneIndex = request->extract.zone_ndx;
    }
    answer->lbl1 = answer->lbl2 = label;
    answer->slot1 = answer->slot2 = slot;
    Found_t found;
    // The status is tested only after the position fields are filled, so a walk that failed midway
    // still reports how far it came.
    int const status = WalkToPoint(wa, &hdr, line, capacity, nearestMode, request, &found);
    answer->pos = found.pos;
    answer->dist = found.dist;
    answer->rng = static_cast<std::uint16_t>(found.interval);
    answer->ivl_len = static_cast<std::int32_t>(found.length);
    answer->seg_start = found.segment.start;
    // Without any walked segment there is no point list, and SegmentEnd would dereference a null
    // pointer.
    answer->seg_end = found.segment.points == nullptr ? found.segment.end : SegmentEnd(found.segment);
    answer->heading = Heading(answer->seg_start, answer->seg_end, found.segment.cosine);
    // A link without addresses is no error: the caller gets position, heading and label, but no
    // numbers.
    if (status != MDB_DONE || !hdr.has_adr) return status;
    std::uint32_t const rng = nearestMode ? found.interval : request->extract.rng;
    return AddressAt(wa, &hdr, nearestMode, rng, auxIndex, zoneIndex, found, answer);
}

}  // namespace

// Interpolates the house number at distance `d` from the `start` end of a range of the given
// length. Parities 1 and 2 advance by 2 and parity 3 by 1. For 1 to 9 with parity 1, length 100
// and d = 50 there are 4 steps, 2 of them are passed, and the result is 5.
std::int32_t est_adr(std::int32_t start, std::int32_t end, std::uint8_t parity, std::int32_t length, std::int32_t d) {
    if (parity == 0 || parity > 3) return 0;
    std::uint32_t const shift = parity == 3 ? 0 : 1;
    // A falling range is turned round and so is the distance. For 9 to 1 at d = 25 of 100 it
    // becomes 1 to 9 at 75: 3 of 4 steps, number 7.
    if (end < start) {
        std::swap(start, end);
        d = mdb::Minus(length, d);
    }
    // Avoids a division by 0; after the swap this is the lower of the two numbers.
    if (length == 0) return start;
    std::int32_t const steps = mdb::Minus(end, start) >> shift;
    return mdb::Plus(start,
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(mdb_scale_s32(steps, d, length)) << shift));
}

// Wraps Extract so that the search level, set to the lowest for the reads, is put back on each of
// its many ways out. The answer is cleared first and therefore holds no old data after a failure.
int mdb_extract_adr(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, std::uint8_t nearestMode,
                    mdb_extract_adr_type* request, MDB_nrst_adrs_type* answer) {
    Clear(answer);
    if (request->lnk == cNone) return MDB_NONE;
    std::uint8_t const level = wa->srch.values.current_level;
    wa->srch.values.current_level = wa->tre.values.lowest_level;
    int const status = Extract(wa, line, capacity, nearestMode != 0, request, answer);
    wa->srch.values.current_level = level;
    return status;
}

int MDB_get_nrst_adr(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity,
                     MDB_nrst_linfo_type const* nearest, MDB_nrst_adrs_type* answer) {
    MDB_nrst_linfo_type record = *nearest;
    // The link id must be taken now, since `line` is also the buffer that the next call reads
    // into.
    record.link = line->values.link_id;
    scposn_type const point = nearest->nearest;
    // The line and segment of the caller's record may count differently, so the point is located
    // anew within the link. On failure mdb_extract_adr never runs, hence the separate Clear.
    if (int const status = MDB_get_lnk_xref(wa, &point, line, capacity, &record)) {
        Clear(answer);
        return status;
    }
    mdb_extract_adr_type request;
    request.lnk = record.link;
    request.nearest.pos = record.nearest;
    request.nearest.line_ndx = record.line;
    request.nearest.pt_ndx = record.point_index;
    request.nearest.zone_ndx = 0;
    return mdb_extract_adr(wa, line, capacity, 1, &request, answer);
}

int MDB_get_nrst_lines(MDB_work_area_tag_type* wa, scposn_type const* position, MDB_uline_type* line,
                       std::uint16_t capacity, MDB_nrst_linfo_type* results, std::uint16_t count,
                       MDB_nrst_adrs_type* address) {
    for (std::uint16_t i = 0; i < count; ++i) results[i] = MDB_nrst_linfo_type{};
    if (count == 0) return MDB_NONE;
    MDB_srch_wa_type& search = wa->srch;
    // The search below narrows the box in search.values, so the caller's settings are kept here
    // and put back on the way out.
    MDB_srch_wa_type::values_type const saved = search.values;
    mpl::Filter_t const savedLines = search.line_types;
    std::int32_t const cosine = mdb_fxd_cos_s32(position->lat);
    std::uint16_t held = 0;
    // No upper half of a 32-bit line id has this value, so the first line already polls the
    // progress callback.
    std::uint32_t polled = 0xFFFFFFFF;
    int status = MDB_get_1st_line(wa, line, 2);
    for (; status == MDB_DONE; status = MDB_get_nxt_line(wa, line, 2)) {
        std::uint32_t const subdivision = line->values.line_id >> 16;
        // Polling once per run of lines from the same subdivision keeps the callback rare. If it
        // returns false the search ends with status 4, after the settings are restored.
        if (subdivision != polled) {
            polled = subdivision;
            if (saved.progress != nullptr && !saved.progress(0, 0, saved.progress_context)) {
                status = 4;
                break;
            }
        }
        MDB_nrst_linfo_type found;
        MDB_get_nrst_linfo(position, cosine, nullptr, line, &found);
        // 0xFFFFFFFF marks a line without a distance. Once the list is full, a line no nearer than
        // the last entry is dropped, so among equals the one found first stays.
        if (found.distance == 0xFFFFFFFF || (held == count && found.distance >= results[count - 1].distance)) continue;
        // Insertion into a list sorted by distance; when it is full the farthest entry gives way.
        // With 10, 20, 30 held and count = 3, a distance of 15 leaves 10, 15, 20.
        std::uint16_t at = held < count ? held++ : static_cast<std::uint16_t>(count - 1);
        for (; at > 0 && results[at - 1].distance > found.distance; --at) results[at] = results[at - 1];
        results[at] = found;
        // The box may shrink only when the list is full, as before that a line at any distance
        // still counts. The limit is clamped because the parameter is signed.
        if (held == count)
            MDB_tighten_bbx(
                &search.values.box, position, cosine,
                static_cast<std::int32_t>(std::min<std::uint32_t>(results[count - 1].distance, 0x7FFFFFFF)));
    }
    search.values = saved;
    search.line_types = savedLines;
    // MDB_NONE is the normal end, with no more lines to read. Anything else is an error or the
    // stop by the callback.
    if (status != MDB_NONE) return status;
    if (held == 0) return MDB_NONE;
    // In these results `line` holds a line id, whereas after MDB_get_lnk_xref it is the line's
    // index within the link. The buffer holds whatever the search read last, so the nearest line
    // is loaded again with the full capacity.
    line->values.line_id = results[0].line;
    status = MDB_get_line(wa, line, capacity);
    search.values = saved;
    search.line_types = savedLines;
    if (status != MDB_DONE || address == nullptr) return status;
    status = MDB_get_nrst_adr(wa, line, capacity, &results[0], address);
    // Lines were found, so a missing address only empties `address` and the call still succeeds.
    if (status == MDB_NONE) *address = MDB_nrst_adrs_type{};
    return status == MDB_NONE ? MDB_DONE : status;
}
