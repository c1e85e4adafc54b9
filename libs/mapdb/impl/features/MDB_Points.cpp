// Point records, the point walk and the exit-road list.
#include "features/MDB_Points.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Extended.h"
#include "features/MDB_TypeLists.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/bits/MDB_NoValue.h"
#include "impl/features/MDB_ExtendedImpl.h"
#include "impl/features/MDB_FeaturesImpl.h"

namespace {

using mdb::U16;
using mdb::U32;

// A point record is a type byte, a 3-byte field with two flags on top, and 16-bit longitude and
// latitude differences. An ordinary point may add a ninth byte for its subtype.
constexpr std::uint32_t cRecord = 8;
using mdb::cNone;
// A point reference holds the subdivision in its upper 16 bits, this mark for an extended point in
// bit 15, three carried bits, and the point's number from 1 in the low 12.
constexpr std::uint32_t cExtended = 0x8000;
constexpr std::uint32_t cCarried = 0x7000;
constexpr std::uint32_t cExtendedPass = 0x4;  // Of the extended subdivision flags: walk the extended points.
constexpr std::uint32_t cNumberMask = 0xFFF;
constexpr std::uint32_t cLastNumber = 4095;
constexpr std::uint32_t cDetailsFlag = 0x400000;
constexpr std::uint32_t cSubtypeFlag = 0x800000;
constexpr std::uint32_t cField = 0x3FFFFF;

// The reference comes by value because clearing the values wipes `point_id` too. Unset links
// become cNone, which lets a caller tell whether a point has a label or details.
void Reset(MDB_upnt_type* point, std::uint32_t reference) {
    auto& v = point->values;
    v = {};
    v.point_id = reference;
    v.label = cNone;
    v.details = cNone;
    v.references.fill(cNone);
    v.more_references.fill(cNone);
    v.last32 = 0;
    v.last16 = 0xFFFF;
}

// Makes the subdivision the point reader's, its RGN record read and its cursor at the start.
int Load(MDB_work_area_tag_type* wa, std::uint32_t number) {
    auto& values = wa->srch.values;
    // Keeping the loaded subdivision also keeps its cursor, which makes reading points in sequence
    // cheap. Number 0 is excluded because a cleared cursor holds 0 as well.
    if (values.point_cursor.subdivision == number && number != 0) return MDB_DONE;
    // Cleared before the read, so that after a failure the cursor doesn't claim a subdivision that
    // isn't loaded.
    values.point_cursor = {};
    MDB_sbdv_type s;
    if (mdb::ReadWholeSubdivision(wa, number, s) != MDB_DONE) return MDB_FAILED;
    values.point_subdivision = s;
    values.point_cursor = {static_cast<std::uint16_t>(number), 1, s.section_offset[MDB_SECTION_POINTS]};
    return MDB_DONE;
}

// Indexed points have a fixed size, so they can be counted by division and reached directly.
// Ordinary points, at 8 or 9 bytes, have to be walked.
std::uint32_t IndexedCount(MDB_sbdv_type const& s) {
    return s.section_size[MDB_SECTION_INDEXED_POINTS] / cRecord;
}

std::uint32_t PointsEnd(MDB_sbdv_type const& s) {
    return s.section_offset[MDB_SECTION_POINTS] + s.section_size[MDB_SECTION_POINTS];
}

// The refinement of point k: n + 1 signed bits of longitude, then of latitude, scaled by 2^(8 - n).
int Refine(MDB_work_area_tag_type* wa, MDB_sbdv_type const& s, std::uint32_t k, scposn_type& position) {
    std::uint32_t const n = s.extra_bits;
    std::uint32_t const base = wa->rgn.values.extension[0];
    // A map without this section has no refinements, and the position stays at its coarse value.
    if (base == 0) return MDB_DONE;
    // Points are numbered from 1, indexed ones first, and each refinement takes 2n + 2 bits. For n
    // = 2, point 4 begins at bit 18, that is at bit 2 of byte 2.
    std::uint64_t const bit = std::uint64_t{k - 1} * (2 * n + 2);
    std::uint64_t const at = mdb::Based(base, wa->rgn.values.base_offset) + std::uint64_t{s.point_refinement} + bit / 8;
    std::uint8_t bytes[3] = {};
    // Reads just the bytes that the entry touches. Its start bit is even, so with n up to 8 it
    // spans at most 6 + 18 = 24 bits, which the three bytes hold.
    auto const needed = static_cast<std::uint32_t>((bit % 8 + 2 * n + 2 + 7) / 8);
    if (mdb_fread(wa->rgn.file, static_cast<std::int64_t>(at), bytes, needed, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const word = (bytes[0] | bytes[1] << 8 | std::uint32_t{bytes[2]} << 16) >> (bit % 8);
    auto const field = [&](std::uint32_t shift) {
        // Flipping the sign bit and subtracting it extends the sign. For n = 2, raw 6 becomes (6 ^
        // 4) - 4 = -2, and shifted left by 6 it is -128.
        std::uint32_t const raw = (word >> shift) & ((1u << (n + 1)) - 1);
        std::uint32_t const sign = 1u << n;
        return ((raw ^ sign) - sign) << (8 - n);
    };
    position.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(position.lon) + field(0));
    position.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(position.lat) + field(n + 1));
    return MDB_DONE;
}

// An extended point of the loaded subdivision, from the cursor when it stands there.
int ReadAuxPoint(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux, bool filtered) {
    MDB_sbdv_type const& s = wa->srch.values.point_subdivision;
    MDB_pnt_cursor_type& cursor = wa->srch.values.point_cursor;
    std::uint32_t start = 0, end = 0, position = 0;
    if (int const status = mdb::AuxRun(wa, s, mdb::cAuxPoints, start, end)) return status;
    std::uint32_t const k = point->values.point_id & cNumberMask;
    // Continuing at the cursor spares a search from the start of the run, which any other number
    // needs.
    if (k != 0 && cursor.aux_number == k) {
        position = cursor.aux_position;
    } else if (int const status = mdb::FindAuxRecord(wa, start, end, k, position)) {
        return status;
    }
    if (position >= end) return MDB_NONE;
    MDB_aux_info_type local;
    // The record's extra information is needed below even if the caller doesn't ask for it, so it
    // then goes to a local.
    MDB_aux_info_type& info = aux != nullptr ? *aux : local;
    MDB_aux_feature_type feature;
    std::uint32_t next = 0;
    if (mdb::ReadAuxRecord(wa, s, mdb::cAuxPoints, position, end, 0, feature, point->values.position, nullptr, &info,
                           next) != MDB_DONE) {
        return MDB_FAILED;
    }
    // The cursor moves on before the type filter is applied, so a walk gets past rejected points
    // as well.
    cursor.aux_number = static_cast<std::uint16_t>(k + 1);
    cursor.aux_position = next;
    auto& v = point->values;
    v.type = feature.type;
    v.subtype = feature.subtype;
    v.label = feature.label;
    // A nonzero replacement overrides the type: the low byte goes above 0x100 and the next five
    // bits are the subtype, so 0x0A12 gives type 0x112, subtype 0x0A. The filter below tests the
    // replaced type.
    std::uint16_t const replacement = info.fields.replacement;
    if (replacement != 0) {
        v.type = static_cast<std::uint16_t>(0x100 + (replacement & 0xFF));
        v.subtype = static_cast<std::uint8_t>((replacement >> 8) & 0x1F);
    }
    v.references = {info.fields.alias, info.fields.types, info.record};
    if (filtered && !wa->srch.point_types.has(v.type, v.subtype)) return MDB_NONE;
    return MDB_DONE;
}

// Whether the cursor has passed the last extended point of the loaded subdivision.
bool AuxPointsDone(MDB_work_area_tag_type const* wa) {
    std::uint32_t start = 0, end = 0;
    MDB_pnt_cursor_type const& cursor = wa->srch.values.point_cursor;
    // A run that can't be had counts as finished, which lets the walk leave this subdivision.
    if (mdb::AuxRun(wa, wa->srch.values.point_subdivision, mdb::cAuxPoints, start, end) != MDB_DONE) return true;
    return cursor.aux_number == 0 || cursor.aux_number > cLastNumber || cursor.aux_position >= end;
}

// The common path of the single reads and the walk. It resets the point, loads the subdivision
// named by the reference and branches by the kind of point. A point rejected by the filter gives
// MDB_NONE, yet it is filled in and the cursor has moved past it.
int ReadPoint(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux, bool filtered) {
    std::uint32_t const reference = point->values.point_id;
    Reset(point, reference);
    if (aux != nullptr) *aux = {};
    if (int const status = Load(wa, reference >> 16)) return status;
    MDB_sbdv_type const& s = wa->srch.values.point_subdivision;
    MDB_pnt_cursor_type& cursor = wa->srch.values.point_cursor;
    if (reference & cExtended) return ReadAuxPoint(wa, point, aux, filtered);
    std::uint32_t const k = reference & cNumberMask;
    std::uint32_t const indexed = IndexedCount(s);
    if (k == 0) return MDB_NONE;
    std::uint8_t r[cRecord + 1] = {};
    std::uint32_t field = 0;
    if (k <= indexed) {
        std::uint32_t const at = s.section_offset[MDB_SECTION_INDEXED_POINTS] + (k - 1) * cRecord;
        if (mdb_fread(wa->rgn.file, at, r, cRecord, nullptr) != 0) return MDB_FAILED;
        // Beginning at point 1 puts the ordinary cursor back at the start. Otherwise a cursor left
        // at the end by an earlier pass would make the walk stop after the indexed points.
        if (k == 1) cursor.number = 1, cursor.position = s.section_offset[MDB_SECTION_POINTS];
        // For indexed points the two top bits are dropped and the rest is a label; they get no
        // subtype or details.
        field = (r[1] | r[2] << 8 | std::uint32_t{r[3]} << 16) & cField;
        point->values.label = field;
    } else {
        std::uint32_t const wanted = k - indexed;
        // A cursor standing elsewhere restarts at the first ordinary point, because records of
        // mixed length can't be skipped by calculation. With 3 indexed points, point 5 is the
        // second ordinary one.
        if (cursor.number != wanted) cursor.number = 1, cursor.position = s.section_offset[MDB_SECTION_POINTS];
        std::uint32_t const end = PointsEnd(s);
        for (;;) {
            if (s.section_size[MDB_SECTION_POINTS] == 0 || std::uint64_t{cursor.position} + cRecord > end)
                return MDB_NONE;
            if (mdb_fread(wa->rgn.file, cursor.position, r, cRecord, nullptr) != 0) return MDB_FAILED;
            field = r[1] | r[2] << 8 | std::uint32_t{r[3]} << 16;
            std::uint32_t const size = field & cSubtypeFlag ? cRecord + 1 : cRecord;
            // The record is checked again with its real size, since the first check covered 8
            // bytes and a ninth could lie past the section.
            if (std::uint64_t{cursor.position} + size > end) return MDB_NONE;
            if (size > cRecord && mdb_fread(wa->rgn.file, cursor.position + cRecord, r + cRecord, 1, nullptr) != 0) {
                return MDB_FAILED;
            }
            cursor.position += size;
            // Position and number have both advanced when the loop ends, so the cursor stands on
            // the following point, ready for the next call.
            if (cursor.number++ == wanted) break;
        }
        if (field & cSubtypeFlag) point->values.subtype = r[cRecord] & 0x3F;
        if (field & cDetailsFlag)
            point->values.details = field & cField;
        else
            point->values.label = field & cField;
    }
    point->values.type = r[0];
    // Differences are in units of the subdivision's resolution. With 24 bits the shift is 8, so
    // 0xFFFE, or -2, moves the point by -512. The remainder turns a resolution of 0 into no shift
    // instead of an undefined one by 32.
    std::uint32_t const shift = (32u - s.resolution_bits) % 32;
    auto const at = [&](std::int32_t centre, std::uint32_t diff) {
        auto const signedDiff = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(diff)));
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(centre) + (signedDiff << shift));
    };
    point->values.position = {at(s.centre.lat, U16(r, 6)), at(s.centre.lon, U16(r, 4))};
    if (s.extra_bits != 0) {
        // `k` is the number over both kinds of point, as the refinements follow that numbering and
        // not the one within the ordinary points.
        if (int const status = Refine(wa, s, k, point->values.position)) return status;
    }
    if (filtered && !wa->srch.point_types.has(point->values.type, point->values.subtype)) return MDB_NONE;
    return MDB_DONE;
}

// The inner box cuts a hole in the search box: a position inside both is left out.
bool InSearchWindow(MDB_srch_wa_type const& search, scposn_type const& position) {
    std::uint8_t inBox = 0, inInner = 0;
    MDB_pnt_in_bbx(&search.values.box, &position, &inBox);
    MDB_pnt_in_bbx(&search.values.inner_box, &position, &inInner);
    return inBox && !inInner;
}

}  // namespace

int mdb_aux_get_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux, bool filtered) {
    if (wa == nullptr || point == nullptr) return MDB_FAILED;
    // Marks the caller's own reference as extended, so the mark is still there after the call.
    point->values.point_id |= cExtended;
    return ReadPoint(wa, point, aux, filtered);
}

int MDB_get_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux) {
    if (wa == nullptr || point == nullptr) return MDB_FAILED;
    return ReadPoint(wa, point, aux, false);
}

// Resets the walk and the reference, then takes the first step. A reference of 0 has no point
// number, which makes MDB_get_nxt_pnt begin by moving to a subdivision. MDB_NONE means that the
// walk couldn't be started for points.
int MDB_get_1st_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux) {
    if (wa == nullptr) return MDB_FAILED;
    wa->srch.values.point_walk = {};
    wa->srch.values.current_point = 0;
    if (!mdb::StartKind(wa, MDB_FLIST_POINTS, wa->srch.point_types, wa->srch.values.point_walk)) return MDB_NONE;
    return MDB_get_nxt_pnt(wa, point, aux);
}

// The walk's reference names the point read last, or with a number of 0 the subdivision to move on from. Bit 15 is
// the pass: the ordinary points of every subdivision of the walk come first, then, when the map's extended
// subdivision flags ask for them, its extended points in a second walk over the same subdivisions.
int MDB_get_nxt_pnt(MDB_work_area_tag_type* wa, MDB_upnt_type* point, MDB_aux_info_type* aux) {
    if (wa == nullptr || point == nullptr) return MDB_FAILED;
    auto& values = wa->srch.values;
    // Bits 12 to 14 go along unchanged; the second pass sets bit 15.
    auto const startExtendedPass = [&] {
        values.point_walk.started = 0;
        values.current_point = (values.current_point & cCarried) | cExtended;
    };
    // A point type list that is there and empty says the map has only extended points.
    MDB_flist_info_type const* list = nullptr;
    MDB_flist_info_type const* extendedList = nullptr;
    mdb_flist_of(wa, MDB_FLIST_POINTS, &list, &extendedList);
    // The test of bit 15 makes this happen once. Without it, every call during the second pass
    // would start the subdivision walk again.
    if (!(values.current_point & cExtended) && list->offset != 0 && list->count == 0) startExtendedPass();
    // Each turn settles on one reference, either the next number or the first point of a new
    // subdivision, and reads it. Points of other types or outside the search window lead to
    // another turn.
    for (;;) {
        std::uint32_t reference = values.current_point;
        bool const extendedPass = reference & cExtended;
        if (reference & cNumberMask) {
            // Adding one can't spill into the carried bits, because the number is cleared below
            // once it reaches 4095.
            ++reference;
        } else {
            int const status = mdb::NextSubdivision(wa, values.point_walk, values.current_level);
            if (status == MDB_NONE && !extendedPass && (wa->tre.values.ext_flags & cExtendedPass)) {
                startExtendedPass();
                continue;
            }
            // The end of the walk and a failure both clear the reference, so no point remains
            // named.
            if (status != MDB_DONE) {
                values.current_point = 0;
                return status;
            }
            MDB_sbdv_type const& s = values.point_walk.current;
            std::uint32_t number = 0;
            if (extendedPass) {
                std::uint32_t start = 0, end = 0;
                int const run = mdb::AuxRun(wa, s, mdb::cAuxPoints, start, end);
                if (run == 1) {
                    values.current_point = 0;
                    return MDB_FAILED;
                }
                // An empty run yields number 0, which passes over the subdivision, whereas a run
                // that couldn't be read has already ended the call.
                number = run == 0 ? 1 : 0;
            } else {
                number = (s.flags & 3) ? 1 : 0;
            }
            // Builds the new reference from the subdivision, the carried bits and the pass.
            // Subdivision 5 in the extended pass gives 0x00058001.
            reference = std::uint32_t{s.number} << 16 | (reference & (cCarried | cExtended)) | number;
            if (number == 0) {
                values.current_point = reference;
                continue;
            }
        }
        // Stored before the read, so the next call goes on from this point whatever becomes of it.
        values.current_point = reference;
        point->values.point_id = reference;
        int const status = ReadPoint(wa, point, aux, true);
        MDB_sbdv_type const& s = values.point_subdivision;
        std::uint32_t const k = reference & cNumberMask;
        bool last = status == MDB_FAILED || k >= cLastNumber;
        if (extendedPass) {
            last = last || AuxPointsDone(wa);
        } else {
            // Reaching the end of the ordinary points isn't enough by itself, since a subdivision
            // may have indexed points alone; the number must have passed those too.
            bool const atEnd = values.point_cursor.position >= PointsEnd(s);
            last = last || (k >= IndexedCount(s) && atEnd) || (status == MDB_NONE && k > IndexedCount(s) && atEnd);
        }
        // With its number cleared, the reference sends the next turn to another subdivision but
        // keeps the pass. A failed read ends its subdivision the same way, so a caller may carry
        // on after an error.
        if (last) values.current_point = reference & ~cNumberMask;
        if (status == MDB_DONE && InSearchWindow(wa->srch, point->values.position)) return MDB_DONE;
        if (status != MDB_DONE && status != MDB_NONE) return status;
    }
}

// Finds the label, first exit and number of exits of a road numbered from 1. The table stores no
// counts: they follow from where the next road's exits begin. A road outside the table gives
// MDB_NONE with a count of 0.
int MDB_get_road_exit_list(MDB_work_area_tag_type* wa, MDB_ex_rd_type* road) {
    if (wa == nullptr || road == nullptr) return MDB_FAILED;
    road->label = road->first_exit = cNone;
    road->count = 0;
    MDB_lbl_tbl_type const& list = wa->lbl.values.tables[MDB_LBL_EXIT_ROADS];
    if (road->number < 1 || road->number > list.count) return MDB_NONE;
    // Six bytes are decoded from a record. Longer ones are fine, as the table's own record size
    // sets the step.
    if (list.record_size < 6) return MDB_FAILED;
    auto const read = [&](std::uint32_t index, std::uint32_t& label, std::uint32_t& first) {
        std::uint8_t r[6];
        std::int64_t const at = std::int64_t{list.offset} + std::int64_t{index} * list.record_size;
        if (mdb_fread(wa->lbl.file, at, r, sizeof r, nullptr) != 0) return 1;
        label = (r[0] | r[1] << 8 | std::uint32_t{r[2]} << 16) & cField;
        first = (r[3] | r[4] << 8 | std::uint32_t{r[5]} << 16) & cField;
        return 0;
    };
    std::uint32_t label = 0, first = 0;
    if (read(road->number - 1, label, first) != 0) return MDB_FAILED;
    road->label = label;
    road->first_exit = first;
    if (road->number == list.count) {
        // The last road has no successor, so the total number of exits bounds it. Exit numbers
        // start at 1 and both ends count: 10 exits with the first at 8 give 3.
        std::uint32_t const exits = wa->lbl.values.tables[MDB_LBL_EXIT_ROAD_COUNT].count;
        road->count = static_cast<std::uint16_t>(exits - first + 1);
    } else {
        std::uint32_t nextLabel = 0, nextFirst = 0;
        // The road's number from 1 is the next road's index from 0. Starts of 3 and 8 make 5
        // exits.
        if (read(road->number, nextLabel, nextFirst) != 0) return MDB_FAILED;
        road->count = static_cast<std::uint16_t>(nextFirst - first);
    }
    return MDB_DONE;
}
