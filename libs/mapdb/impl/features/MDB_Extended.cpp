// Extended points, lines and areas, their class blocks and the sectors and flashes of lights.
#include "features/MDB_Extended.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "features/MDB_AuxGeometry.h"
#include "features/MDB_Deltas.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/features/MDB_ExtendedImpl.h"
#include "impl/features/MDB_FeaturesImpl.h"

namespace {

using mdb::S32;
using mdb::U16;
using mdb::U32;

// The 16 bytes hold the type at 0, the subtype at 2, the flags at 3, the label at 4 and the first
// position at 8 and 12.
constexpr std::uint32_t cHeader = 16;
constexpr std::uint8_t cLocalFields = 0x01;
constexpr std::uint8_t cClassBlock = 0x02;
constexpr std::uint32_t cHuffmanGeometry = 0x1E;  // RGN flags bits 1-4.
constexpr std::uint32_t cNumberMask = 0xFFF;
constexpr std::uint32_t cLastNumber = 4095;
constexpr std::uint32_t cLightRecord = 8;
// The top bit of a capacity is a flag, so the count of points is in the low 15 bits.
constexpr std::uint16_t cNodeBits = 0x8000;

// These are the kind numbers that local fields and `aux` carry. 0 and 2 are also the kinds that
// mdb_aux_get_common() takes.
std::uint8_t KindOf(int group) {
    return static_cast<std::uint8_t>(group == mdb::cAuxAreas ? 0 : group == mdb::cAuxLines ? 2 : 4);
}

// A vs number at the position, which moves past it, that must leave the position below `end`.
int Length(MDB_work_area_tag_type* wa, std::uint32_t& position, std::uint32_t end, std::uint32_t& length) {
    if (position >= end || mdb_get_var_fld_size(wa->rgn.file, &position, &length) != MDB_DONE) return 1;
    // The sum is made in 64 bits because a damaged length could wrap: 100 + 0xFFFFFFF0 would be 84
    // in 32 bits and pass. A record that ends exactly at `end` is accepted.
    return std::uint64_t{position} + length > end ? 1 : 0;
}

// The land survey position: least significant bit first.
int ReadSurvey(MDB_work_area_tag_type* wa, MDB_aux_info_type& aux) {
    // The fixed fields take 47 bits. With the last field of 6 bits that makes 53 bits or 7 bytes,
    // with 10 bits it makes 57 bits or 8 bytes, which is all that `payload` holds.
    std::uint32_t const bits = 16 + 7 + 12 + 12 + (aux.class_flags & 1 ? 10 : 6);
    std::uint32_t const bytes = (bits + 7) / 8;
    std::uint8_t payload[8] = {};
    if (aux.class_size < bytes || mdb_fread(wa->rgn.file, aux.class_data, payload, bytes, nullptr) != 0)
        return MDB_FAILED;
    mdb_fbitbuf_mem_type block{payload, bytes};
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &block, &reader) != 0) return MDB_FAILED;
    std::uint32_t v[10] = {};
    // The order of the widths is the layout of the block: each of the two groups of 1, 2 and 9
    // bits makes up one of the 12s in the sum above. Bit 0 of the class flags picks the last
    // width, as it does in the sum, and the two must agree.
    std::uint32_t const widths[10] = {16, 7, 1, 2, 9, 1, 2, 9, aux.class_flags & 1 ? 10u : 6u, 0};
    for (int i = 0; i < 9; ++i) {
        if (mdb_fbitbuf_fetch(&reader, &v[i], widths[i]) != 0) return MDB_FAILED;
    }
    auto const u8 = [](std::uint32_t value) { return static_cast<std::uint8_t>(value); };
    auto const u16 = [](std::uint32_t value) { return static_cast<std::uint16_t>(value); };
    // The last member comes from bit 1 of the class flags, not from the bit stream.
    aux.survey = {u16(v[0]), u8(v[1]), u8(v[2]),  u8(v[3]),  u16(v[4]),
                  u8(v[5]),  u8(v[6]), u16(v[7]), u16(v[8]), u8((aux.class_flags >> 1) & 1)};
    return MDB_DONE;
}

}  // namespace

namespace mdb {

int AuxRun(MDB_work_area_tag_type const* wa, MDB_sbdv_type const& s, int group, std::uint32_t& start,
           std::uint32_t& end) {
    // Both are cleared first because RunEnd() ignores the status and relies on an end of 0 when
    // there is no run.
    start = end = 0;
    if (!s.has_aux || s.aux_size[group] == 0) return MDB_NONE;
    auto const& values = wa->rgn.values.groups[group];
    std::uint64_t const first = std::uint64_t{values[0]} + s.aux_offset[group];
    std::uint64_t const last = first + s.aux_size[group];
    // The run must lie inside its group's section. With a section at 1000 of 200 bytes, a run at
    // offset 150 may have 50 bytes but not 60. A section start of 0 means no section, so a
    // subdivision that still claims a run fails.
    if (values[0] == 0 || last > std::uint64_t{values[0]} + values[1]) return MDB_FAILED;
    start = static_cast<std::uint32_t>(first);
    end = static_cast<std::uint32_t>(last);
    return MDB_DONE;
}

// `position` is a copy that Length() moves past the length number, so adding the length gives the
// end of the record. `next` may therefore be the caller's own position variable, and it is left
// alone on failure.
int SkipAuxRecord(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t end, std::uint32_t& next) {
    std::uint32_t length = 0;
    if (Length(wa, position, end, length) != 0) return MDB_FAILED;
    next = position + length;
    return MDB_DONE;
}

// Records have varying lengths and no index, so number 3 is reached by skipping two records.
// Number 1 is the start itself, and an empty run gives MDB_NONE.
int FindAuxRecord(MDB_work_area_tag_type* wa, std::uint32_t start, std::uint32_t end, std::uint32_t number,
                  std::uint32_t& position) {
    position = start;
    if (number == 0 || number > cLastNumber) return MDB_NONE;
    for (std::uint32_t n = 1; n < number; ++n) {
        if (position >= end) return MDB_NONE;
        if (SkipAuxRecord(wa, position, end, position) != MDB_DONE) return MDB_FAILED;
    }
    return position >= end ? MDB_NONE : MDB_DONE;
}

// ReadSubdivision() must come first: it clears `s` and sets the RGN offset and the number that the
// other two use. Having no extended record is no failure, since `has_aux` then stays 0 and
// AuxRun() reports no run.
int ReadWholeSubdivision(MDB_work_area_tag_type* wa, std::uint32_t number, MDB_sbdv_type& s) {
    if (ReadSubdivision(wa, number, s) != MDB_DONE || ReadRgnRecord(wa, s) != MDB_DONE) return MDB_FAILED;
    return ReadExtended(wa, s) == MDB_FAILED ? MDB_FAILED : MDB_DONE;
}

int ReadAuxRecord(MDB_work_area_tag_type* wa, MDB_sbdv_type const& s, int group, std::uint32_t position,
                  std::uint32_t end, std::uint16_t capacity, MDB_aux_feature_type& feature, scposn_type& at,
                  std::vector<scposn_type>* points, MDB_aux_info_type* aux, std::uint32_t& next) {
    std::uint32_t const record = position;
    std::uint32_t length = 0;
    if (Length(wa, position, end, length) != 0 || length < cHeader) return MDB_FAILED;
    std::uint32_t const recordEnd = position + length;
    // `next` is set before the geometry is decoded, so a walk that is told MDB_NO_ROOM can still
    // step to the following record.
    next = recordEnd;
    std::uint8_t h[cHeader];
    if (mdb_fread(wa->rgn.file, position, h, cHeader, nullptr) != 0) return MDB_FAILED;
    position += cHeader;
    feature = {};
    feature.type = static_cast<std::uint16_t>(U16(h, 0));
    feature.subtype = static_cast<std::uint8_t>(h[2] & 0x1F);
    feature.flags = h[3];
    feature.label = U32(h, 4);
    at = {S32(h, 8), S32(h, 12)};
    // The box starts as the single first position. It stays so for points, and for lines and areas
    // when no points are asked for.
    feature.bbox = {at.lat, at.lon, at.lat, at.lon};
    if (group != cAuxPoints) {
        std::uint32_t streamBytes = 0;
        if (Length(wa, position, recordEnd, streamBytes) != 0) return MDB_FAILED;
        std::uint32_t const streamAt = position;
        // The stream is stepped over whether or not it gets decoded, as the local fields and the
        // class block follow it.
        position += streamBytes;
        std::uint16_t const wanted = capacity & ~cNodeBits;
        if (points != nullptr && (wa->rgn.values.flags & cHuffmanGeometry)) {
            // Coded as the routing data code link shapes; all points are read for the box, then cut to the capacity.
            points->assign(1, at);
            // Capacities 0 and 1 still decode up to 0x7FFF points, so that the box covers the
            // whole shape, and the vector is cut afterwards. Capacity 0x8001 goes in as 0xFFFF,
            // with the flag bit kept.
            std::uint32_t const most = wanted < 2 ? 0x7FFFu : wanted;
            if (int const status =
                    mdb_fetch_aux_huff_geo_frmt2(wa, streamAt, s.resolution_bits, s.extra_bits, streamBytes, points,
                                                 &feature.bbox, (capacity & cNodeBits) | most, 0, group == cAuxAreas))
                return status;
            if (wanted < 2) points->resize(wanted);
        } else if (points != nullptr) {
            MDB_unpck_dlts_ws_type ws;
            ws.resolution_bits = s.resolution_bits;
            // Areas are decoded with one more flag than lines, so the group must be right for the
            // stream to be read as intended.
            ws.flags = group == cAuxLines ? MDB_DLTS_DATA_ANNOUNCED : MDB_DLTS_DATA_ANNOUNCED | MDB_DLTS_KEEP_DATA;
            ws.bytes_left = streamBytes;
            ws.start_lat = at.lat;
            ws.start_lon = at.lon;
            ws.wa = wa;
            points->clear();
            // The delta reader takes its bytes from the current position of the file, so the seek
            // has to come just before it.
            if (mdb_fseek(wa->rgn.file, streamAt, 0) < 0) return MDB_FAILED;
            if (mdb_unpck_dlts(&ws, points, 1, 0) == 0) return MDB_NO_ROOM;
            feature.bbox = ws.bbox;
            if (wanted < 2) points->resize(wanted);
        }
    }
    MDB_lcl_field_type fields;
    // The kind is set even when the record has no local fields, as `aux->feature` is taken from it
    // below.
    fields.kind = KindOf(group);
    if (feature.flags & cLocalFields) {
        if (mdb_get_lcl_flds(wa, &wa->rgn.values.groups[group], &position, &fields) != MDB_DONE ||
            position > recordEnd) {
            return MDB_FAILED;
        }
    }
    std::uint32_t classAt = 0, classSize = 0;
    if (feature.flags & cClassBlock) {
        // A class block needs at least its kind and flags bytes. As an accepted size is never
        // below 2, a `classSize` of 0 later means that there is no block.
        if (Length(wa, position, recordEnd, classSize) != 0 || classSize < 2) return MDB_FAILED;
        classAt = position;
    }
    // The fields and the class length have been checked by now, so damage there fails the record
    // even for a caller that wants no `aux`.
    if (aux == nullptr) return MDB_DONE;
    *aux = {};
    aux->feature = fields.kind;
    aux->record = record;
    aux->has_fields = feature.flags & cLocalFields ? 1 : 0;
    aux->fields = fields;
    if (classSize != 0) {
        std::uint8_t kind[2];
        if (mdb_fread(wa->rgn.file, classAt, kind, 2, nullptr) != 0) return MDB_FAILED;
        aux->class_kind = kind[0];
        aux->class_flags = kind[1];
        // The payload starts behind the two bytes just read: a block of 10 bytes leaves 8. Only a
        // land survey is decoded here, other kinds are handed out as position and size.
        aux->class_data = classAt + 2;
        aux->class_size = classSize - 2;
        if (aux->class_kind == MDB_CLASS_LAND_SURVEY && ReadSurvey(wa, *aux) != MDB_DONE) return MDB_FAILED;
    }
    return MDB_DONE;
}

}  // namespace mdb

// The upper 16 bits of the reference name the subdivision and the lower 12 the record: 0x00058003
// is record 3 of subdivision 5. Bit 0x8000 is not looked at here, and points are refused as a
// kind.
int mdb_aux_get_common(MDB_work_area_tag_type* wa, std::uint8_t kind, std::uint32_t reference, std::uint16_t capacity,
                       MDB_aux_feature_type* feature, std::vector<scposn_type>* points, MDB_aux_info_type* aux) {
    if (wa == nullptr || feature == nullptr || (kind != 0 && kind != 2)) return MDB_FAILED;
    if (aux != nullptr) *aux = {};
    int const group = kind == 0 ? mdb::cAuxAreas : mdb::cAuxLines;
    MDB_sbdv_type s;
    if (mdb::ReadWholeSubdivision(wa, reference >> 16, s) != MDB_DONE) return MDB_FAILED;
    std::uint32_t start = 0, end = 0, position = 0;
    if (int const status = mdb::AuxRun(wa, s, group, start, end)) return status;
    if (int const status = mdb::FindAuxRecord(wa, start, end, reference & cNumberMask, position)) return status;
    scposn_type at;
    std::uint32_t next = 0;
    std::vector<scposn_type> scratch;
    // With no vector from the caller a scratch one is passed, because ReadAuxRecord() works out
    // the real box only when it decodes points.
    return mdb::ReadAuxRecord(wa, s, group, position, end, capacity, *feature, at, points ? points : &scratch, aux,
                              next);
}

namespace {

// The sectors or the flashes of a light's payload.
int StartLight(MDB_work_area_tag_type* wa, MDB_aux_info_type const* aux, bool flashes, MDB_light_sws_type* state) {
    *state = {};
    if (wa == nullptr || aux == nullptr || aux->class_kind != MDB_CLASS_LIGHT || aux->class_size < 2) return MDB_FAILED;
    std::uint8_t counts[2];
    if (mdb_fread(wa->rgn.file, aux->class_data, counts, 2, nullptr) != 0) return MDB_FAILED;
    // Both counts are checked together, so the later steps need no bounds test of their own. Three
    // sectors and two flashes need 2 + 8 * 5 = 42 bytes.
    if (2 + std::uint32_t{cLightRecord} * (counts[0] + counts[1]) > aux->class_size) return MDB_FAILED;
    // The flashes lie behind all the sectors, so with three sectors they start 26 bytes into the
    // payload.
    state->position = aux->class_data + 2 + (flashes ? cLightRecord * counts[0] : 0);
    state->left = counts[flashes ? 1 : 0];
    return MDB_DONE;
}

// The state moves on only after a good read, so a failed call leaves it at the same record. A
// cleared state has nothing left and gives MDB_NONE.
int NextLightRecord(MDB_work_area_tag_type* wa, MDB_light_sws_type* state, MDB_light_rec_type* record) {
    if (wa == nullptr || state == nullptr || record == nullptr) return MDB_FAILED;
    if (state->left == 0) return MDB_NONE;
    if (mdb_fread(wa->rgn.file, state->position, record->bytes.data(), cLightRecord, nullptr) != 0) return MDB_FAILED;
    state->position += cLightRecord;
    --state->left;
    return MDB_DONE;
}

int FirstLightRecord(MDB_work_area_tag_type* wa, MDB_aux_info_type const* aux, bool flashes, MDB_light_sws_type* state,
                     MDB_light_rec_type* record) {
    // `state` is tested here because StartLight() writes to it before it tests its own arguments.
    if (state == nullptr || record == nullptr) return MDB_FAILED;
    if (int const status = StartLight(wa, aux, flashes, state)) return status;
    return NextLightRecord(wa, state, record);
}

}  // namespace

// Sectors and flashes share one record size and one reader, and only the flag chooses the list. A
// light with no sectors gives MDB_NONE at once.
int MDB_get_1st_light_sctr(MDB_work_area_tag_type* wa, MDB_aux_info_type const* aux, MDB_light_sctr_sws_type* state,
                           MDB_light_sctr_type* sector) {
    return FirstLightRecord(wa, aux, false, state, sector);
}

// The state holds the file position and the count left, so `aux` is not needed again after the
// first call.
int MDB_get_nxt_light_sctr(MDB_work_area_tag_type* wa, MDB_light_sctr_sws_type* state, MDB_light_sctr_type* sector) {
    return NextLightRecord(wa, state, sector);
}

int MDB_get_1st_light_flash(MDB_work_area_tag_type* wa, MDB_aux_info_type const* aux, MDB_light_flash_sws_type* state,
                            MDB_light_flash_type* flash) {
    return FirstLightRecord(wa, aux, true, state, flash);
}

int MDB_get_nxt_light_flash(MDB_work_area_tag_type* wa, MDB_light_flash_sws_type* state, MDB_light_flash_type* flash) {
    return NextLightRecord(wa, state, flash);
}
