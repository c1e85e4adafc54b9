// Subdivision records, the subdivision walk, and the line and area records.
#include "features/MDB_Features.h"

#include <algorithm>
#include <cstring>

#include "MPB_FileHooks.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "features/MDB_Deltas.h"
#include "features/MDB_Extended.h"
#include "features/MDB_TypeLists.h"
#include "impl/bits/MDB_BoxTests.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/features/MDB_DeltasImpl.h"
#include "impl/features/MDB_ExtendedImpl.h"
#include "impl/features/MDB_FeaturesImpl.h"

namespace {

using mdb::U16;
using mdb::U32;

// The record holds the centre at 0, the box at 8, the RGN offset at 24, the first child and the
// child count at 28 and 30, and the flags at 32.
constexpr std::uint32_t cSubdivisionRecord = 36;
// Five pairs of offset and size take 40 bytes, and the point refinement takes the last 4.
constexpr std::uint32_t cRgnRecord = 44;
// The header holds the type, the flags, the label at 2, the start at 6 and 10, and the byte
// lengths of the main and refinement streams at 14 and 16.
constexpr std::uint32_t cShapeHeader = 18;
constexpr std::uint32_t cFirstRead = 256;
// A walk visits neighbouring records, so it reads further ahead than a lookup of one record does.
constexpr std::uint32_t cWalkRead = 4096;
constexpr std::uint32_t cExtendedRead = 16;
// A reference has 12 bits for the record number, so records past 4095 could not be named.
constexpr std::uint16_t cLastNumber = 4095;
constexpr std::uint32_t cRoadReference = 0x4000;
constexpr std::uint32_t cRoadReferenceRecord = 8;
// This bit in a reference selects the extended records, whose numbers start again at 1.
constexpr std::uint32_t cExtended = 0x8000;
constexpr std::uint32_t cNoLabel = 0xFFFFFFFF;
constexpr std::uint16_t cNodeBits = 0x8000;
constexpr std::uint8_t cLinkLabel = 0x04;

}  // namespace

namespace mdb {

std::int32_t S32(std::uint8_t const* bytes, std::size_t at) {
    return static_cast<std::int32_t>(U32(bytes, at));
}

// The present level with the largest first number that is not above `number`.
int LevelOfNumber(MDB_tre_wa_type::values_type const& tre, std::uint32_t number) {
    int level = -1;
    std::uint32_t best = 0;
    for (int l = 0; l < 9; ++l) {
        std::uint32_t const first = tre.first_subdivision[l];
        // A first number of 0 marks an absent level. With levels 2, 1 and 0 starting at 1, 5 and
        // 20, number 7 belongs to level 1. If two levels start at the same number, the one with
        // the higher index wins.
        if (first != 0 && first <= number && first >= best) {
            best = first;
            level = l;
        }
    }
    return level;
}

// Fills the part of `s` that comes from the TRE file and clears the rest, so ReadRgnRecord() and
// ReadExtended() must run after it.
int ReadSubdivision(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_sbdv_type& s) {
    auto const& tre = wa->tre.values;
    if (number == 0 || number > tre.subdivision_total) return MDB_FAILED;
    int const level = LevelOfNumber(tre, number);
    if (level < 0) return MDB_FAILED;
    std::uint8_t r[cSubdivisionRecord];
    // Numbers start at 1, so subdivision 3 lies 72 bytes into the table.
    std::int64_t const at = std::int64_t{tre.subdivision_table} + std::int64_t{number - 1} * cSubdivisionRecord;
    if (mdb_fread(wa->tre.file, at, r, sizeof r, nullptr) != 0) return MDB_FAILED;
    s = {};
    s.number = static_cast<std::uint16_t>(number);
    s.level = static_cast<std::uint8_t>(level);
    s.resolution_bits = tre.resolution_bits[level];
    // Only the lowest level has extra bits, taken from bits 11 to 13 of the flags: 0x1800 gives 3.
    // On other levels the 0 makes ReadShape() leave out the refinement streams.
    s.extra_bits = level == tre.lowest_level ? static_cast<std::uint8_t>((tre.ext_flags >> 11) & 7) : 0;
    s.centre = {S32(r, 0), S32(r, 4)};
    s.box = {S32(r, 8), S32(r, 12), S32(r, 16), S32(r, 20)};
    s.rgn_offset = U32(r, 24);
    s.first_child = static_cast<std::uint16_t>(U16(r, 28));
    s.children = static_cast<std::uint16_t>(U16(r, 30));
    s.flags = U32(r, 32);
    return MDB_DONE;
}

// Needs the RGN offset that ReadSubdivision() set. It turns the five section offsets, which count
// from this record, into file positions that the readers use directly.
int ReadRgnRecord(MDB_work_area_tag_type* wa, MDB_sbdv_type& s) {
    auto const& rgn = wa->rgn.values;
    // The sums are made in 64 bits so that large offsets cannot wrap round and pass the bounds
    // tests.
    std::uint64_t const dataEnd = std::uint64_t{rgn.data_offset} + rgn.data_size;
    std::uint64_t const record = std::uint64_t{rgn.data_offset} + s.rgn_offset;
    if (record + cRgnRecord > dataEnd) return MDB_FAILED;
    std::uint8_t r[cRgnRecord];
    if (mdb_fread(wa->rgn.file, static_cast<std::int64_t>(record), r, sizeof r, nullptr) != 0) return MDB_FAILED;
    for (int i = 0; i < 5; ++i) {
        std::uint32_t const offset = U32(r, 8 * i);
        std::uint32_t const size = U32(r, 8 * i + 4);
        std::uint64_t const start = record + offset;
        // An offset of 0 would place the section on this very record, so it is accepted only for
        // an empty section. The offset of an empty section is not checked, and its position is
        // stored as 0.
        if (size != 0 && (offset == 0 || start + size > dataEnd)) return MDB_FAILED;
        s.section_offset[i] = size == 0 ? 0 : static_cast<std::uint32_t>(start);
        s.section_size[i] = size;
    }
    s.point_refinement = U32(r, 40);
    return MDB_DONE;
}

// The table stores only where each run starts, so a size is the distance to the start in the
// following record: starts of 100 and 160 give 60 bytes. This is why two records are read, even
// for the last subdivision.
int ReadExtended(MDB_work_area_tag_type* wa, MDB_sbdv_type& s) {
    auto const& tre = wa->tre.values;
    // The mark is cleared first and set again only at the end, so runs that were filled in part
    // before a failure are not used.
    s.has_aux = 0;
    if (tre.ext_count == 0 || tre.ext_record_size < cExtendedRead || s.number < tre.ext_first) return MDB_NONE;
    // The step is the record size that the file states, which may be larger than the 16 bytes used
    // here.
    std::int64_t const at = std::int64_t{tre.ext_offset} + std::int64_t{s.number - tre.ext_first} * tre.ext_record_size;
    std::uint8_t r[cExtendedRead];
    std::uint8_t next[cExtendedRead];
    if (mdb_fread(wa->tre.file, at, r, sizeof r, nullptr) != 0) return MDB_FAILED;
    if (mdb_fread(wa->tre.file, at + tre.ext_record_size, next, sizeof next, nullptr) != 0) return MDB_FAILED;
    for (int kind = 0; kind < 3; ++kind) {
        std::uint32_t const start = U32(r, 4 * kind);
        std::uint32_t const end = U32(next, 4 * kind);
        if (end < start) return MDB_FAILED;
        // These offsets count from the start of the group's section, and AuxRun() turns them into
        // file positions.
        s.aux_offset[kind] = start;
        s.aux_size[kind] = end - start;
    }
    s.region_bits = U32(r, 12);
    s.has_aux = 1;
    return MDB_DONE;
}

void StartWalk(MDB_work_area_tag_type* wa, MDB_sbdv_walk_type& walk) {
    auto const& tre = wa->tre.values;
    // The mask is set before the walk starts, by StartKind() or mdb_get_nxt_rgn(), so it has to
    // survive the clearing.
    std::uint32_t const mask = walk.region_mask;
    walk = {};
    walk.region_mask = mask;
    walk.started = 1;
    int const top = tre.highest_level;
    std::uint32_t const first = tre.first_subdivision[top];
    // Without a first subdivision the depth stays 0, and the walk ends at once.
    if (first == 0) return;
    std::uint32_t last = tre.subdivision_total;
    for (int l = top - 1; l >= 0; --l) {
        if (tre.first_subdivision[l] != 0) {
            // The top level ends just before the next present level begins: if they start at 1 and
            // 5, the top range is 1 to 4. With no lower level it runs to the last subdivision.
            last = tre.first_subdivision[l] - 1u;
            break;
        }
    }
    walk.next[0] = static_cast<std::uint16_t>(first);
    walk.last[0] = static_cast<std::uint16_t>(last);
    walk.depth = 1;
}

// Walks the tree depth first with a stack of number ranges, one per depth, and stops at each
// subdivision of `level` that meets the window. The stack lives in `walk`, so each call resumes
// where the last one ended.
int NextSubdivision(MDB_work_area_tag_type* wa, MDB_sbdv_walk_type& walk, std::uint8_t level) {
    if (!walk.started) StartWalk(wa, walk);
    MDB_srch_wa_type const& search = wa->srch;
    while (walk.depth > 0) {
        std::size_t const top = walk.depth - 1u;
        // A used-up range is dropped, which takes the walk back to the next sibling of the parent.
        // A range that starts at 0 is dropped too, since no subdivision has that number.
        if (walk.next[top] == 0 || walk.next[top] > walk.last[top]) {
            --walk.depth;
            continue;
        }
        // No sound tree needs more steps than there are subdivisions, so this ends the walk even
        // if damaged child links form a loop.
        if (walk.steps >= wa->tre.values.subdivision_total) break;
        ++walk.steps;
        // The range moves on before the record is read, so the parent is not visited again once
        // its children are done.
        std::uint32_t const number = walk.next[top]++;
        MDB_sbdv_type s;
        if (ReadSubdivision(wa, number, s) != MDB_DONE) {
            // Clearing the mark makes the next call start again from the top. The same happens
            // when the walk has reached its end.
            walk.started = 0;
            return MDB_FAILED;
        }
        // A subdivision outside the window is left out together with everything below it, as its
        // children are not pushed.
        if (!InWindow(search, s.box)) continue;
        if (s.level == level) {
            int const extended = ReadExtended(wa, s);
            if (extended == 1) {
                walk.started = 0;
                return MDB_FAILED;
            }
            // Region bits exist only with an extended record, so a subdivision without one passes
            // whatever the mask is.
            if (walk.region_mask != 0 && s.has_aux && (s.region_bits & walk.region_mask) == 0) {
                continue;
            }
            walk.current = s;
            return MDB_DONE;
        }
        // The walk goes down only from levels above the wanted one, and only while the stack has
        // room.
        if (s.level > level && s.children != 0 && walk.depth < walk.next.size()) {
            walk.next[walk.depth] = s.first_child;
            // The last child is first plus count minus 1, so first child 20 with 3 children gives
            // 20 to 22. It is capped at the total so that a wrong count does not lead past the
            // table.
            walk.last[walk.depth] = static_cast<std::uint16_t>(std::min<std::uint32_t>(
                std::uint32_t{s.first_child} + s.children - 1, wa->tre.values.subdivision_total));
            ++walk.depth;
        }
    }
    walk.started = 0;
    return MDB_NONE;
}

// False means that the feature lists rule out the whole filter, and the callers then report
// MDB_NONE without a walk. The caller must clear the walk first, for the mask is stored in it here
// and kept when it starts.
bool StartKind(MDB_work_area_tag_type* wa, MDB_flist_kind_type kind, mpl::Filter_t const& filter,
               MDB_sbdv_walk_type& walk) {
    MDB_flist_info_type const* info = nullptr;
    MDB_flist_info_type const* extended = nullptr;
    mdb_flist_of(wa, kind, &info, &extended);
    if (!mdb_filter_in_flist(wa, filter, info, extended, wa->flist[kind])) return false;
    walk.region_mask = wa->srch.values.region_mask = mdb_bld_rgn_fltr_mask(wa, wa->flist[kind], filter);
    return true;
}

}  // namespace mdb

namespace {

using mdb::InWindow;
using mdb::NextSubdivision;
using mdb::ReadRgnRecord;
using mdb::ReadSubdivision;
using mdb::S32;

// One line or area record at `position`, below `end`, and where the next one starts.
using Shape_t = MDB_aux_feature_type;

// The main stream of a record in hand at `bytes`, file position `position`, that the reader decodes: its count, and
// its box when it yields points.
[[gnu::noinline]] std::uint16_t UnpackThroughTheReader(MDB_work_area_tag_type* wa, mdb::WholeStream_t const& stream,
                                                       std::uint32_t position, std::uint8_t const* bytes,
                                                       std::vector<scposn_type>& points, MDB_bbox_type_tag& box) {
    MDB_unpck_dlts_ws_type ws;
    ws.resolution_bits = stream.resolution_bits;
    ws.flags = stream.flags;
    ws.bytes_left = stream.bytes_left;
    ws.start_lat = stream.start_lat;
    ws.start_lon = stream.start_lon;
    ws.wa = wa;
    // The bit reader is handed the bytes already in memory as if it had just read them. They
    // belong to the shared buffer, so nothing may refill that buffer while the stream is decoded.
    ws.bits.primed = 1;
    ws.bits.position = position;
    ws.bits.next = bytes;
    ws.bits.end = bytes + stream.bytes_left;
    std::uint16_t const count = mdb_unpck_dlts(&ws, &points, 1, 0);
    if (count != 0) box = ws.bbox;
    return count;
}

// Reads `size` bytes of the RGN file at `position` into the buffer of the line and area readers; on a failed read it
// holds nothing.
bool Hold(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t size) {
    MDB_rgn_buffer_type& held = wa->rgn.buffers[0];
    // The mark goes down before the resize and the read, so InHand() never serves bytes of a
    // failed read. The resize can also move the bytes, which ends the use of any pointer handed
    // out earlier.
    held.flag = 0;
    held.bytes.resize(size);
    if (mdb_fread(wa->rgn.file, position, held.bytes.data(), size, nullptr) != 0) return false;
    held.flag = 1;
    held.position = position;
    return true;
}

// Reads the `size` bytes at `position` afresh with those that follow them, `ahead` in all but never past `end`, so that
// one read serves a run of records; when that read fails, the `size` bytes alone. Null when those cannot be read.
[[gnu::noinline]] std::uint8_t const* ReadIntoHand(MDB_work_area_tag_type* wa, std::uint32_t position,
                                                   std::uint32_t size, std::uint32_t end, std::uint32_t ahead) {
    // With position 1000, end 3000, size 256 and 4096 ahead, 2000 bytes are read. `size` itself
    // must fit below `end`, or the result would hold fewer bytes than the caller expects.
    auto const most = static_cast<std::uint32_t>(std::min<std::uint64_t>(end - position, std::max(size, ahead)));
    if (Hold(wa, position, most) || (most > size && Hold(wa, position, size))) return wa->rgn.buffers[0].bytes.data();
    return nullptr;
}

// The `size` bytes of the RGN file at `position`, below `end`: from the buffer where its last read holds them, else as
// ReadIntoHand() reads them. Either way they could be read, and so a record fails exactly where reading it alone
// would: `size` is what that read takes.
[[gnu::always_inline]] inline std::uint8_t const* InHand(MDB_work_area_tag_type* wa, std::uint32_t position,
                                                         std::uint32_t size, std::uint32_t end, std::uint32_t ahead) {
    MDB_rgn_buffer_type const& held = wa->rgn.buffers[0];
    // The whole request must lie in the buffer. Because positions are compared, line and area
    // walks can share it: a request from another place simply causes a new read.
    if (held.flag && position >= held.position &&
        std::uint64_t{position} + size <= std::uint64_t{held.position} + held.bytes.size()) {
        return held.bytes.data() + (position - held.position);
    }
    return ReadIntoHand(wa, position, size, end, ahead);
}

// A record at `position`, below `end`, that a read of `ahead` bytes brings with the records after it. Inline, as the
// walks call it for every record.
[[gnu::always_inline]] inline int ReadShape(MDB_work_area_tag_type* wa, MDB_sbdv_type const& s, std::uint32_t position,
                                            std::uint32_t end, std::uint32_t ahead, std::uint16_t capacity,
                                            Shape_t& shape, std::vector<scposn_type>& points, std::uint32_t& next) {
    if (std::uint64_t{position} + cShapeHeader > end) return MDB_FAILED;
    // A record alone is read as its first bytes, which hold its header and, for most records, the streams behind it,
    // then as far as its main stream ends.
    auto const first = static_cast<std::uint32_t>(std::min<std::uint64_t>(end - position, cFirstRead));
    std::uint8_t const* r = InHand(wa, position, first, end, ahead);
    if (r == nullptr) return MDB_FAILED;
    // Both lengths are copied out before the second InHand(), which may refill the buffer under
    // `r`.
    std::uint32_t const mainBytes = U16(r, 14);
    std::uint32_t const refinementBytes = U16(r, 16);
    std::uint64_t const after = std::uint64_t{position} + cShapeHeader + mainBytes + refinementBytes;
    if (after > end) return MDB_FAILED;
    // `next` is known before anything is decoded, so the walk can pass a record whose points
    // cannot be delivered.
    next = static_cast<std::uint32_t>(after);
    std::uint32_t const total = cShapeHeader + mainBytes;
    // Nothing is read again when the main stream ends within the first bytes. A main stream of 300
    // bytes needs 318, so then a longer stretch is fetched and `r` must be taken anew. The
    // refinement stream is not included, as it is read from the file.
    r = InHand(wa, position, std::max(first, total), end, ahead);
    if (r == nullptr) return MDB_FAILED;
    shape.type = r[0];
    shape.subtype = 0;
    shape.flags = r[1];
    shape.label = U32(r, 2);
    // Bits 3 and 4 choose the refinement: 0 for none, 1 and 2 for the two coded forms below. 3 is
    // refused.
    std::uint32_t const refinement = (shape.flags >> 3) & 3;
    if (refinement == 3) return MDB_FAILED;
    mdb::WholeStream_t stream;
    stream.resolution_bits = s.resolution_bits;
    stream.bytes_left = mainBytes;
    stream.start_lat = S32(r, 6);
    stream.start_lon = S32(r, 10);
    // Flag 2 says that the stream carries a data bit, which is kept with the points only if the
    // caller set the top bit of the capacity.
    if (shape.flags & 2)
        stream.flags = capacity & cNodeBits ? MDB_DLTS_DATA_BIT | MDB_DLTS_KEEP_DATA : MDB_DLTS_DATA_BIT;
    // The decoder for streams held whole in memory is tried first, and cNotWhole sends the stream
    // to the general reader instead. The first leaves its box in `stream`, the second writes it to
    // `shape`, hence the copy further down.
    int const whole = mdb::UnpackWholeStream(stream, r + cShapeHeader, points);
    std::uint16_t const count = whole != mdb::cNotWhole ? static_cast<std::uint16_t>(whole)
                                                        : UnpackThroughTheReader(wa, stream, position + cShapeHeader,
                                                                                 r + cShapeHeader, points, shape.bbox);
    if (count == 0) return MDB_NO_ROOM;
    if (whole != mdb::cNotWhole) shape.bbox = stream.bbox;
    std::uint32_t const refinementAt = position + cShapeHeader + mainBytes;
    if (refinement == 1 && s.extra_bits != 0) {
        MDB_unpck_dlts_ws_type fine;
        // The refinement works at the sum of both widths: 20 bits with 3 extra bits gives 23. It
        // is handed the points of the main stream and their count, so it has to run after that.
        fine.resolution_bits = static_cast<std::uint8_t>(s.resolution_bits + s.extra_bits);
        fine.bytes_left = refinementBytes;
        fine.wa = wa;
        if (mdb_fseek(wa->rgn.file, refinementAt, 0) < 0) return MDB_FAILED;
        if (mdb_unpck_dlts(&fine, &points, count, 1) != 0) shape.bbox = fine.bbox;
    } else if (refinement == 2 && s.extra_bits != 0) {
        MDB_unpck_er_dlts_ws_type fine;
        fine.extra_bits = s.extra_bits;
        fine.bytes_left = refinementBytes;
        fine.wa = wa;
        // This form starts from the box of the main stream, whereas the other one builds its own.
        fine.bbox = shape.bbox;
        if (mdb_fseek(wa->rgn.file, refinementAt, 0) < 0) return MDB_FAILED;
        if (mdb_unpck_nbit_er_dlts(&fine, &points) != 0) shape.bbox = fine.bbox;
        if (points.empty()) return MDB_NO_ROOM;
    }
    std::uint16_t const wanted = capacity & ~cNodeBits;
    // The cut comes last, so the refinement sees all the points and the box still describes the
    // whole shape when the caller wants none or one.
    if (wanted < 2) points.resize(wanted);
    return MDB_DONE;
}

// What differs between lines and areas, so that one walk and one lookup serve both.
struct Kind_t {
    int section;
    // Ordinary types at or above this are left out by the walk, but a lookup by reference still
    // returns them.
    std::uint8_t typeLimit;
    int group;  // Of its extended features.
    std::uint8_t kind;
};
constexpr Kind_t cLines{MDB_SECTION_LINES, 0x40, mdb::cAuxLines, 2};
constexpr Kind_t cAreas{MDB_SECTION_AREAS, 0x80, mdb::cAuxAreas, 0};

// Extended lines carry no one-way flag and no link.
void FromAux(Shape_t& shape, MDB_aux_feature_type const& feature) {
    shape = feature;
    // The flag bits mean other things in an extended record: bit 0, which marks its local fields,
    // would be read as one-way by FillLine().
    shape.flags = 0;
}

inline void FillLine(MDB_uline_type* line, Shape_t const& shape, std::uint32_t reference) {
    auto& v = line->values;
    v = {};
    v.type = shape.type;
    v.subtype = shape.subtype;
    v.line_id = reference;
    // The one label field of a record holds either a link or a label, so the other gets cNoLabel.
    // Flags 0x05 give a one-way line with a link and no label.
    bool const link = shape.flags & cLinkLabel;
    v.link_id = link ? shape.label : cNoLabel;
    v.label = link ? cNoLabel : shape.label;
    v.bbox = shape.bbox;
    v.one_way = shape.flags & 1;
}

// Areas take no link and no direction from the flags, so the label field is used as it is. The
// points are already in the caller's vector.
inline void FillArea(mdb_ual_type_tag* area, Shape_t const& shape, std::uint32_t reference) {
    auto& v = area->values;
    v = {};
    v.type = shape.type;
    v.subtype = shape.subtype;
    v.area_id = reference;
    v.label = shape.label;
    v.bbox = shape.bbox;
}

// The record `reference` names, read by stepping through its section.
int ReadByReference(MDB_work_area_tag_type* wa, std::uint32_t reference, Kind_t kind, std::uint16_t capacity,
                    Shape_t& shape, std::vector<scposn_type>& points, MDB_aux_info_type* aux) {
    if (aux != nullptr) *aux = {};
    // Road references use this bit and do not name a record in these sections.
    if (reference & cRoadReference) return MDB_FAILED;
    if (reference & cExtended) {
        MDB_aux_feature_type feature;
        int const status = mdb_aux_get_common(wa, kind.kind, reference, capacity, &feature, &points, aux);
        if (status == MDB_DONE) FromAux(shape, feature);
        return status;
    }
    std::uint32_t const number = reference & 0xFFF;
    MDB_sbdv_type s;
    if (ReadSubdivision(wa, reference >> 16, s) != MDB_DONE || ReadRgnRecord(wa, s) != MDB_DONE) return MDB_FAILED;
    // Tested only after the subdivision was read, so a bad subdivision fails even when the record
    // number is 0.
    if (number == 0) return MDB_NONE;
    std::uint32_t position = s.section_offset[kind.section];
    std::uint32_t const end = position + s.section_size[kind.section];
    for (std::uint32_t n = 1; n < number; ++n) {  // Records before it are only measured.
        if (position >= end) return MDB_NONE;
        std::uint8_t r[cShapeHeader];
        if (std::uint64_t{position} + cShapeHeader > end) return MDB_FAILED;
        if (mdb_fread(wa->rgn.file, position, r, sizeof r, nullptr) != 0) return MDB_FAILED;
        // The two lengths in the header are enough to find the next record: streams of 30 and 12
        // bytes put it 60 bytes further on.
        std::uint64_t const after = std::uint64_t{position} + cShapeHeader + U16(r, 14) + U16(r, 16);
        if (after > end) return MDB_FAILED;
        position = static_cast<std::uint32_t>(after);
    }
    // The loop tests the position only before each skip, so the place where it stops, or the start
    // for number 1, is tested here.
    if (s.section_size[kind.section] == 0 || position >= end) return MDB_NONE;
    std::uint32_t next = 0;
    return ReadShape(wa, s, position, end, cFirstRead, capacity, shape, points, next);
}

// Starts the walk on the current subdivision's ordinary records, or on its extended ones.
int StartRun(MDB_work_area_tag_type* wa, MDB_rgn_walk_type& walk, Kind_t kind, bool extended) {
    MDB_sbdv_type const& s = walk.subdivisions.current;
    walk.extended = extended ? 1 : 0;
    // Ordinary and extended records are each counted from 1, and the extended bit in the reference
    // tells them apart.
    walk.number = 1;
    if (!extended) {
        walk.in_section = s.section_size[kind.section] != 0;
        walk.position = s.section_offset[kind.section];
        return MDB_DONE;
    }
    std::uint32_t start = 0, end = 0;
    int const status = mdb::AuxRun(wa, s, kind.group, start, end);
    // Having no extended run is not an error: the walk is just left outside a section and
    // NextShape() moves on to the next subdivision.
    walk.in_section = status == MDB_DONE;
    walk.position = start;
    return status == MDB_FAILED ? MDB_FAILED : MDB_DONE;
}

// The end is worked out from the subdivision at each step and is not stored in the walk. AuxRun()
// gives 0 when there is no run, and NextShape() takes that as the end of it.
std::uint32_t RunEnd(MDB_work_area_tag_type const* wa, MDB_rgn_walk_type const& walk, Kind_t kind) {
    MDB_sbdv_type const& s = walk.subdivisions.current;
    if (!walk.extended) return s.section_offset[kind.section] + s.section_size[kind.section];
    std::uint32_t start = 0, end = 0;
    mdb::AuxRun(wa, s, kind.group, start, end);
    return end;
}

// The next record of the walk that passes: in each subdivision the ordinary records, then the extended ones; 3 at the
// end.
int NextShape(MDB_work_area_tag_type* wa, MDB_rgn_walk_type& walk, Kind_t kind, mpl::Filter_t const& filter,
              std::uint16_t capacity, Shape_t& shape, std::vector<scposn_type>& points, std::uint32_t& reference,
              MDB_aux_info_type* aux) {
    for (;;) {
        MDB_sbdv_type const& s = walk.subdivisions.current;
        std::uint32_t const end = walk.in_section ? RunEnd(wa, walk, kind) : 0;
        // Stopping after record 4095 keeps the number from spilling into the flag bits of the
        // reference.
        if (walk.in_section && (walk.number > cLastNumber || walk.position >= end)) {
            walk.in_section = 0;
            if (!walk.extended) {
                // When there is no extended run, this leaves `in_section` at 0 and the next pass
                // of the loop goes to the next subdivision.
                if (StartRun(wa, walk, kind, true) != MDB_DONE) return MDB_FAILED;
                continue;
            }
        }
        if (!walk.in_section) {
            // The level is read from the search state each time a new subdivision is needed, not
            // fixed when the walk starts.
            int const status = NextSubdivision(wa, walk.subdivisions, wa->srch.values.current_level);
            if (status != MDB_DONE) return status;
            // The subdivision walk reads no RGN record, so the section positions must be filled in
            // before StartRun() uses them.
            if (ReadRgnRecord(wa, walk.subdivisions.current) != MDB_DONE) return MDB_FAILED;
            if (StartRun(wa, walk, kind, false) != MDB_DONE) return MDB_FAILED;
            if (!walk.in_section && StartRun(wa, walk, kind, true) != MDB_DONE) return MDB_FAILED;
            continue;
        }
        std::uint32_t next = 0;
        int status = 0;
        // Cleared for each record, so an ordinary record does not keep what an earlier extended
        // one left.
        if (aux != nullptr) *aux = {};
        if (walk.extended) {
            MDB_aux_feature_type feature;
            scposn_type at;
            status =
                mdb::ReadAuxRecord(wa, s, kind.group, walk.position, end, capacity, feature, at, &points, aux, next);
            if (status != MDB_FAILED) FromAux(shape, feature);
        } else {
            status = ReadShape(wa, s, walk.position, end, cWalkRead, capacity, shape, points, next);
        }
        if (status == MDB_FAILED) {
            walk.in_section = 0;  // The rest of this run cannot be found.
            // The failure is reported, but the walk stays usable: the next call goes on with the
            // extended run, or with the next subdivision if the extended run was the one that
            // broke.
            if (!walk.extended && StartRun(wa, walk, kind, true) != MDB_DONE) return MDB_FAILED;
            return MDB_FAILED;
        }
        // Extended record 3 of subdivision 5 becomes 0x00058003, the form that ReadByReference()
        // takes apart again.
        reference = std::uint32_t{s.number} << 16 | (walk.extended ? cExtended : 0) | walk.number;
        walk.position = next;
        // The walk moves on before any of the tests below, so no outcome repeats a record. Records
        // that are left out still count, which keeps the numbers equal to those found by stepping
        // through the section.
        ++walk.number;
        if (status == MDB_NO_ROOM) return MDB_NO_ROOM;
        if (!walk.extended && shape.type >= kind.typeLimit) continue;
        // An empty filter passes every type, which the walk then tells without a call.
        if (!InWindow(wa->srch, shape.bbox) || !(filter.empty() || filter.has(shape.type, shape.subtype))) continue;
        return MDB_DONE;
    }
}

}  // namespace

// Loads the subdivision on which mdb_get_rrec(), mdb_get_aux_lctn_rec() and mdb_get_road_ref()
// then work. The last argument has no effect.
int mdb_get_rlrec(MDB_work_area_tag_type* wa, std::uint16_t number, std::uint8_t) {
    if (wa == nullptr) return MDB_FAILED;
    return ReadSubdivision(wa, number, wa->srch.values.subdivision);
}

int mdb_get_rrec(MDB_work_area_tag_type* wa) {
    // Number 0 means that no subdivision has been loaded yet.
    if (wa == nullptr || wa->srch.values.subdivision.number == 0) return MDB_FAILED;
    return ReadRgnRecord(wa, wa->srch.values.subdivision);
}

int mdb_get_aux_lctn_rec(MDB_work_area_tag_type* wa, std::uint16_t number) {
    // The number does not load anything, it only confirms that the wanted subdivision is the one
    // in hand.
    if (wa == nullptr || wa->srch.values.subdivision.number != number) return MDB_FAILED;
    return mdb::ReadExtended(wa, wa->srch.values.subdivision);
}

// Needs mdb_get_rrec() first. Until then the section size is 0, and the answer is MDB_NONE.
int mdb_get_road_ref(MDB_work_area_tag_type* wa, std::uint16_t number, MDB_road_ref_type* road) {
    if (wa == nullptr || road == nullptr) return MDB_FAILED;
    *road = {};
    MDB_sbdv_type const& s = wa->srch.values.subdivision;
    // Records are numbered from 1 and have 8 bytes each, so a section of 24 bytes holds numbers 1
    // to 3.
    if (number == 0 || std::uint32_t{number} * cRoadReferenceRecord > s.section_size[MDB_SECTION_ROADS])
        return MDB_NONE;
    std::uint8_t r[cRoadReferenceRecord];
    std::int64_t const at = std::int64_t{s.section_offset[MDB_SECTION_ROADS]} + (number - 1) * cRoadReferenceRecord;
    if (mdb_fread(wa->rgn.file, at, r, sizeof r, nullptr) != 0) return MDB_FAILED;
    *road = {U32(r, 0), static_cast<std::uint16_t>(U16(r, 4)), static_cast<std::uint16_t>(U16(r, 6))};
    // The reference and the scale of its subdivision are also left in the search state, and only
    // after a good read.
    wa->srch.values.road_ref = {road->node_block, road->link, road->line};
    wa->srch.values.line_request = {s.level, s.centre, s.resolution_bits};
    return MDB_DONE;
}

int mdb_get_nxt_rgn(MDB_work_area_tag_type* wa, std::uint8_t level) {
    if (wa == nullptr) return MDB_FAILED;
    MDB_sbdv_walk_type& walk = wa->srch.values.walk;
    // The mask is taken over only when a walk starts, so changing it in the middle of a walk has
    // no effect until the next one.
    if (!walk.started) walk.region_mask = wa->srch.values.region_mask;
    int const status = NextSubdivision(wa, walk, level);
    // The copy carries no RGN sections yet, so mdb_get_rrec() must follow before road references
    // are asked for.
    if (status == MDB_DONE) wa->srch.values.subdivision = walk.current;
    return status;
}

// Needed to begin again before a walk has run out. After its end or a failure, the next call
// starts from the top anyway.
void mdb_restart_rgn_walk(MDB_work_area_tag_type* wa) {
    if (wa != nullptr) wa->srch.values.walk = {};
}

int MDB_get_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, MDB_aux_info_type* aux) {
    if (wa == nullptr || line == nullptr) return MDB_FAILED;
    Shape_t shape;
    // The reference comes in through the line itself and is copied out because FillLine() clears
    // the values. On any other status the values stay as they were, though the points may have
    // changed.
    std::uint32_t const reference = line->values.line_id;
    int const status = ReadByReference(wa, reference, cLines, capacity, shape, line->points, aux);
    if (status == MDB_DONE) FillLine(line, shape, reference);
    return status;
}

int MDB_get_1st_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, MDB_aux_info_type* aux) {
    if (wa == nullptr) return MDB_FAILED;
    // The old walk must be cleared first: if it were still marked as started, the new search would
    // go on from its position.
    wa->srch.values.line_walk = {};
    if (!mdb::StartKind(wa, MDB_FLIST_LINES, wa->srch.line_types, wa->srch.values.line_walk.subdivisions))
        return MDB_NONE;
    return MDB_get_nxt_line(wa, line, capacity, aux);
}

// Lines have a walk of their own in the search state, so calls for lines and for areas can
// alternate without disturbing each other.
int MDB_get_nxt_line(MDB_work_area_tag_type* wa, MDB_uline_type* line, std::uint16_t capacity, MDB_aux_info_type* aux) {
    if (wa == nullptr || line == nullptr) return MDB_FAILED;
    Shape_t shape;
    std::uint32_t reference = 0;
    int const status = NextShape(wa, wa->srch.values.line_walk, cLines, wa->srch.line_types, capacity, shape,
                                 line->points, reference, aux);
    if (status == MDB_DONE) FillLine(line, shape, reference);
    return status;
}

int MDB_get_area(MDB_work_area_tag_type* wa, mdb_ual_type_tag* area, std::uint16_t capacity, MDB_aux_info_type* aux) {
    if (wa == nullptr || area == nullptr) return MDB_FAILED;
    Shape_t shape;
    // As with lines, the identifier is both input and output, so it is saved before FillArea()
    // resets the values.
    std::uint32_t const reference = area->values.area_id;
    int const status = ReadByReference(wa, reference, cAreas, capacity, shape, area->shape, aux);
    if (status == MDB_DONE) FillArea(area, shape, reference);
    return status;
}

int MDB_get_1st_area(MDB_work_area_tag_type* wa, mdb_ual_type_tag* area, std::uint16_t capacity,
                     MDB_aux_info_type* aux) {
    if (wa == nullptr) return MDB_FAILED;
    wa->srch.values.area_walk = {};
    // MDB_NONE here means that the feature lists hold nothing for the filter, so no subdivision is
    // read.
    if (!mdb::StartKind(wa, MDB_FLIST_AREAS, wa->srch.area_types, wa->srch.values.area_walk.subdivisions))
        return MDB_NONE;
    return MDB_get_nxt_area(wa, area, capacity, aux);
}

int MDB_get_nxt_area(MDB_work_area_tag_type* wa, mdb_ual_type_tag* area, std::uint16_t capacity,
                     MDB_aux_info_type* aux) {
    if (wa == nullptr || area == nullptr) return MDB_FAILED;
    Shape_t shape;
    std::uint32_t reference = 0;
    int const status = NextShape(wa, wa->srch.values.area_walk, cAreas, wa->srch.area_types, capacity, shape,
                                 area->shape, reference, aux);
    // The values are written only for a record that passed. After MDB_NO_ROOM they are unchanged,
    // and the next call goes on with the following record.
    if (status == MDB_DONE) FillArea(area, shape, reference);
    return status;
}
