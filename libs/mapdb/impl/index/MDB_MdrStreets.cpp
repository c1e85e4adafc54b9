// Feature, street, locality and city records of a search index.
#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrRecords.h"

namespace {

using mdb::MdrBytesOf;
using mdb::MdrRecord_t;

void SplitLanguage(MDB_mdr_ufeat_type* out, std::uint32_t byte) {
    out->name_holder = (byte & mdb::cMdrNameHolder) ? 1 : 0;
    out->default_name = (byte & mdb::cMdrDefaultName) ? 1 : 0;
    out->language = static_cast<std::uint8_t>(byte & mdb::cMdrLanguage);
}

// A 3-byte map label reference keeps its flag in bit 31.
std::uint32_t MapLabel(std::uint32_t value, std::uint32_t width) {
    // A 3-byte flag sits in bit 23 and moves up, so 0x800005 becomes 0x80000005. A 4-byte value
    // already has it in bit 31 and passes through.
    if (width == 3 && (value & 0x800000)) return (value & ~0x800000u) | 0x80000000u;
    return value;
}

// A 4-byte point reference: bits 0-11 stay, 12-27 become 16-31, bit 31 becomes bit 15.
std::uint32_t PointRef(std::uint32_t value, std::uint32_t width) {
    // In the 3-byte form the low byte stays and the upper two bytes move to bits 16-31, so
    // 0x012345 becomes 0x01230045. Both forms thus give callers the same layout.
    if (width == 3) return (value & 0xFF) | ((value >> 8) << 16);
    // For example, 0x80012345 keeps 0x345, moves 0x0012 to the upper half and turns bit 31 into
    // 0x8000, giving 0x00128345.
    return (value & 0xFFF) | (((value >> 12) & 0xFFFF) << 16) | ((value >> 31) << 15);
}

// One feature record and its extra label, without following its chain: its map, point, label, city reference,
// index label, language, next record and extra field.
int ReadFeature(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n) {
    // The fields are taken in stored order, and the table's flags decide which are present and how
    // wide they are. A step left out or moved would shift the fields after it. Fields that are
    // absent keep what the caller put in out, so the caller clears it first.
    auto const& v = wa->mdr.values;
    std::uint32_t const e = mdb::MdrTable(wa, MDB_MDR_FEATURES).flags;
    MdrRecord_t record;
    if (record.Read(wa, mdb::MdrTable(wa, MDB_MDR_FEATURES), n) != 0) {
        out->lbl = MDB_MDR_NO_LABEL;
        return MDB_FAILED;
    }
    std::uint32_t const pointWidth = (e & 0x100) ? 4 : 3, labelWidth = (e & 0x200) ? 4 : 3;
    // lbl starts as "no label", so a table without the label field gives MDB_MDR_NO_LABEL instead
    // of 0.
    std::uint32_t point = 0, label = 0, lbl = MDB_MDR_NO_LABEL, byte = 0;
    int status = record.Take(v.map_width, &out->map_rnum);
    if (status == MDB_DONE) status = record.Take(pointWidth, &point);
    if (status == MDB_DONE) status = record.Take(labelWidth, &label);
    out->pnt_ref = PointRef(point, pointWidth);
    out->lbl_ref = MapLabel(label, labelWidth);
    // Bits 2-3 hold the width minus 2: flags of 0x5 give ((5 >> 2) & 3) + 2 = 3 bytes.
    if (status == MDB_DONE && (e & 1)) status = record.Take(((e >> 2) & 3) + 2, &out->city_ref);
    if (status == MDB_DONE && (e & 2)) status = record.Take(v.lbl_width, &lbl);
    out->lbl = status == MDB_DONE ? lbl : MDB_MDR_NO_LABEL;
    if (status != MDB_DONE) return status;
    if (e & 0x400) {
        status = record.Take(1, &byte);
        SplitLanguage(out, byte);
    } else {
        // Without a language byte the record counts as both name holder and default name, in
        // language 0.
        out->language = 0;
        out->name_holder = out->default_name = 1;
    }
    // The bit just below the label's top flag bit: 22 for a 3-byte label, 30 for a 4-byte one.
    // When the table allows extras and this bit is set, the bits beneath it are a record number in
    // the extras table and not a label. A 3-byte 0x400007 therefore means extra record 7.
    std::uint32_t const extraBit = 8 * labelWidth - 2;
    if (status == MDB_DONE && (e & 0x800) && (label >> extraBit & 1)) {
        std::uint32_t const x = label & ((1u << extraBit) - 1);
        // The value converted above was a record number in this case, so it is cleared before the
        // extra record is read. A failure below then leaves no false label reference in out.
        out->lbl_ref = 0;
        out->language = 0;
        MDB_mdr_tbl_type const& extras = mdb::MdrTable(wa, MDB_MDR_FEAT_EXTRAS);
        MdrRecord_t extra;
        // Extra records are numbered from 1, so 0 is refused along with numbers past the table's
        // end.
        if (x == 0 || x > extras.count || extra.Read(wa, extras, x) != 0) return MDB_FAILED;
        std::uint32_t extraLabel = 0, extraByte = 0;
        status = extra.Take(labelWidth, &extraLabel);
        if (status == MDB_DONE) status = extra.Take(1, &extraByte);
        out->lbl_ref = MapLabel(extraLabel, labelWidth);
        SplitLanguage(out, extraByte);
    }
    // These fields come from the feature record again, right after its language byte; reading the
    // extra record used a separate reader. A width of 0 in the flags means that the field is
    // absent.
    if (status == MDB_DONE && ((e >> 14) & 7) != 0) status = record.Take((e >> 14) & 7, &out->next_feat);
    if (status == MDB_DONE && ((e >> 17) & 7) != 0) status = record.Take((e >> 17) & 7, &out->extra);
    return status;
}

// The name-part value of a street: the flag in bit 0, then the low part in k bits and the high part above it.
void SplitParts(MDB_mdr_ustreet_type* out, std::uint32_t value, std::uint32_t k) {
    // With value 45 and k = 3, the flag is 1 and the remaining 22 (binary 10110) splits into low
    // part 6 and high part 2.
    out->part_flag = static_cast<std::uint8_t>(value & 1);
    std::uint32_t const parts = value >> 1;
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the separate cases. For k
    // of 32 or more the mask becomes all ones and the whole value is the low part; for k = 0 it is
    // all high part.
    out->low_part = k == 0 ? 0 : parts & ((k >= 32 ? 0 : (1u << k)) - 1);
    out->high_part = k >= 32 ? 0 : parts >> k;
}

// A street record, or a locality in the full form: the widths of its optional fields from its flags.
struct StreetLayout_t {
    bool label;
    bool prefix;
    // Width in bytes of the name-part value; 0 means that the record has none.
    std::uint32_t partBytes;
    // Number of bits of the low part, passed to SplitParts as k.
    std::uint32_t partShift;
};

// Streets and localities share this field order, but their flag bits differ, so the callers decode
// the flags into the layout. They also clear out beforehand, since absent name parts are not
// written here.
int ReadFullStreet(MDB_mdr_work_area_type* wa, MDB_mdr_tbl_type const& table, std::uint32_t n,
                   StreetLayout_t const& layout, MDB_mdr_ustreet_type* out) {
    MdrRecord_t record;
    if (record.Read(wa, table, n) != 0) return MDB_FAILED;
    std::uint32_t lbl = MDB_MDR_NO_LABEL, prefix = 0, parts = 0;
    int status = record.Take(wa->mdr.values.map_width, &out->map_rnum);
    if (status == MDB_DONE) status = record.Take(3, &out->lbl_offset);
    if (status == MDB_DONE && layout.label) status = record.Take(wa->mdr.values.lbl_width, &lbl);
    out->lbl = status == MDB_DONE ? lbl : MDB_MDR_NO_LABEL;
    if (status == MDB_DONE && layout.prefix) status = record.Take(1, &prefix);
    out->prefix_len = static_cast<std::uint8_t>(prefix);
    if (status == MDB_DONE && layout.partBytes != 0) {
        status = record.Take(layout.partBytes, &parts);
        if (status == MDB_DONE) SplitParts(out, parts, layout.partShift);
    }
    return status;
}

// A reference record: the whole record is a value whose low bits are flags.
int ReadReference(MDB_mdr_work_area_type* wa, MDB_mdr_tbl_type const& table, std::uint32_t n, bool a, bool b,
                  MDB_mdr_ustreet_type* out) {
    MdrRecord_t record;
    std::uint32_t value = 0;
    // The whole record is taken as one 32-bit value, so records wider than 4 bytes are refused.
    if (table.record_size > 4 || record.Read(wa, table, n) != 0 || record.Take(table.record_size, &value) != 0) {
        return MDB_FAILED;
    }
    // s counts the flag bits already used at the low end; what remains above them is the record
    // number. With both flags present, value 45 (binary 101101) has a = 1 and b = 0 and refers to
    // record 11.
    std::uint32_t s = 0;
    if (a) {
        out->ref_flags |= static_cast<std::uint8_t>(value & 1);
        s = 1;
    }
    if (b) {
        // The target bit follows s: b lands in bit 2 of ref_flags when a is present and in bit 1
        // when it is not.
        out->ref_flags |= static_cast<std::uint8_t>(((value >> s) & 1) << (s + 1));
        s += 1;
    }
    out->ref_rnum = value >> s;
    return MDB_DONE;
}

// Chooses between the two record forms from the table's flags. The city table uses other flag bits
// for this than the state and country tables, so the index matters as well as the flags.
int ReadLocality(MDB_mdr_work_area_type* wa, MDB_mdr_tbl_index index, MDB_mdr_ustreet_type* out, std::uint32_t n) {
    *out = {};
    out->lbl = MDB_MDR_NO_LABEL;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, index);
    std::uint32_t const l = table.flags;
    bool const city = index == MDB_MDR_CITY_LLOCS;
    // With both bits set and 0x800 clear, the city table is bit-packed and has no whole-byte
    // records to read by number. MDB_mdr_get_bit_pckd_city_lloc_sc_ndx reads entries of such a
    // table.
    if (city && (l & 0x20000) && (l & 0x40000) && !(l & 0x800)) return 1;
    bool const reference = city ? ((l & 0x800) || ((l & 0x20000) && !(l & 0x40000))) : (l & 0x1000) != 0;
    if (reference) {
        bool const a = city ? (l & 0x8000) != 0 : (l & 0x10000) != 0;
        bool const b = city ? (l & 0x10000) != 0 : (l & 0x20000) != 0;
        return ReadReference(wa, table, n, a, b, out);
    }
    // Flags of 0xCD, for example, give a label, a prefix, one byte of name parts and a low part of
    // 3 bits.
    return ReadFullStreet(wa, table, n, {(l & 1) != 0, (l & 4) != 0, (l >> 3) & 7, (l >> 6) & 0x1F}, out);
}

}  // namespace

// Comparison callback for the binary search in MDB_mdr_get_grp_stype_for_feat_id. The search
// counts from 0 and group records from 1, hence index + 1. The read status stays in the context,
// so that the caller can tell a failed read from a number that is not there.
int feat_id_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_mdr_feat_id_ctx_type*>(context);
    MDB_mdr_ufeat_grp_type group{};
    search->status = MDB_mdr_get_feat_grp_rec(search->wa, &group, index + 1);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    std::uint32_t const width = search->wa->mdr.values.feat_width - 1u;
    // The top bit of the stored reference is not part of the feature number and would upset the
    // order if compared. With 3-byte references, 0x800005 compares as 5. The read above has
    // already refused widths outside 1 to 4 bytes, which keeps the shift in range.
    std::uint32_t const number = group.feat_ref & ~(1u << (8 * width - 1));
    if (search->sought == number) {
        // Kept in the context because the search itself hands back just the position.
        search->subtype = group.subtype;
        return MDB_BSCF_MATCH;
    }
    return search->sought < number ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

// With follow set, the chain of next_feat links is walked and out ends up holding the last record,
// not record n. Without it, out holds record n with its link still in next_feat.
int MDB_mdr_get_feat_ex(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n, bool follow) {
    *out = {};
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_FEATURES);
    std::uint32_t const count = table.count;
    if (n == 0 || n > count) {
        out->lbl = MDB_MDR_NO_LABEL;
        return MDB_FAILED;
    }
    int status = ReadFeature(wa, out, n);
    // A chain of distinct records is no longer than the records that the file holds; a longer one has a cycle.
    std::uint32_t const most = mdb::MdrRecordsInFile(wa, table);
    for (std::uint32_t links = 0; follow && status == MDB_DONE && out->next_feat != 0; ++links) {
        // A link past the table's end fails the call, as does a chain longer than the file could
        // hold.
        if (links >= most || out->next_feat > count) return MDB_FAILED;
        std::uint32_t const next = out->next_feat;
        // ReadFeature writes these two fields only when it reaches them and they are present. The
        // old link is cleared so that it can't be mistaken for one of the next record.
        out->next_feat = 0;
        out->extra = 0;
        status = ReadFeature(wa, out, next);
    }
    return status;
}

int MDB_mdr_get_feat(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, std::uint32_t n) {
    return MDB_mdr_get_feat_ex(wa, out, n, true);
}

int MDB_mdr_get_feat_hdr_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_hdr_type* out, std::uint32_t n) {
    *out = {};
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_FEAT_HEADERS);
    MdrRecord_t record;
    // One byte is the type and the rest is the group number, which must fit in 32 bits. A 4-byte
    // record thus has a 3-byte first_grp. Testing for size 0 first keeps the subtraction from
    // wrapping.
    if (table.record_size < 1 || table.record_size - 1u > 4 || record.Read(wa, table, n) != 0) return MDB_FAILED;
    std::uint32_t type = 0;
    int const status = record.Take(1, &type);
    out->type = static_cast<std::uint8_t>(type);
    return status == MDB_DONE ? record.Take(table.record_size - 1u, &out->first_grp) : status;
}

int MDB_mdr_get_feat_grp_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_grp_type* out, std::uint32_t n) {
    *out = {};
    std::uint32_t const width = wa->mdr.values.feat_width;
    // The groups have just an offset and a width among the header values, so a table descriptor is
    // built for the reader. Its count is that of the features: the group list holds one entry per
    // feature.
    MDB_mdr_tbl_type const groups{wa->mdr.values.feat_groups.offset, 0, static_cast<std::uint16_t>(width), 0,
                                  mdb::MdrTable(wa, MDB_MDR_FEATURES).count};
    MdrRecord_t record;
    if (width < 2 || width - 1 > 4 || record.Read(wa, groups, n) != 0) return MDB_FAILED;
    std::uint32_t subtype = 0;
    int const status = record.Take(1, &subtype);
    out->subtype = static_cast<std::uint8_t>(subtype);
    return status == MDB_DONE ? record.Take(width - 1, &out->feat_ref) : status;
}

// Finds the group entry that refers to feature n. The headers divide the group list into runs of
// one type, and each run is searched by bisection, so feature numbers must ascend within a run,
// though not across runs. A feature found in no run gives MDB_NONE, with the outputs left at 0.
int MDB_mdr_get_grp_stype_for_feat_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint8_t* type,
                                      std::uint8_t* subtype, std::uint32_t* group) {
    *type = *subtype = 0;
    *group = 0;
    std::uint32_t const features = mdb::MdrTable(wa, MDB_MDR_FEATURES).count;
    std::uint32_t const headers = mdb::MdrTable(wa, MDB_MDR_FEAT_HEADERS).count;
    if (n == 0 || n > features) return MDB_FAILED;
    MDB_mdr_ufeat_hdr_type header{};
    int status = MDB_mdr_get_feat_hdr_rec(wa, &header, 1);
    if (status != MDB_DONE) return status;
    if (header.first_grp == 0) return MDB_FAILED;
    // lo and hi count from 0, while first_grp counts from 1.
    std::uint32_t lo = header.first_grp - 1;
    for (std::uint32_t h = 1; h <= headers; ++h) {
        // The type is saved before the next header, read to find the end of this run, overwrites
        // it.
        std::uint8_t const t = header.type;
        std::uint32_t hi = features - 1;
        if (h < headers) {
            status = MDB_mdr_get_feat_hdr_rec(wa, &header, h + 1);
            if (status != MDB_DONE) return status;
            if (header.first_grp < 1) return MDB_FAILED;
            // One less for the entry before the next run, and one less for counting from 0. Runs
            // starting at groups 1 and 5 give lo = 0 and hi = 3 for the first. If the next run
            // starts at group 1, hi wraps to the largest value, the test below skips the run, and
            // hi + 1 wraps back to 0 for the next lo.
            hi = header.first_grp - 2;  // May lie below lo: an empty run.
        }
        if (lo < features && hi < features && lo <= hi) {
            mdb_mdr_feat_id_ctx_type search{wa, n, 0, 0};
            std::uint32_t at = 0;
            if (mdb_binary_search(feat_id_bscf, &search, lo, hi, &at) != 0) {
                *type = t;
                *subtype = search.subtype;
                *group = at + 1;
                return MDB_DONE;
            }
            // A read error ends the lookup here; otherwise it would pass for a miss and the next
            // run would be searched.
            if (search.status != MDB_DONE) return search.status;
        }
        lo = hi + 1;
    }
    return MDB_NONE;
}

int MDB_mdr_get_street(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n) {
    *out = {};
    out->lbl = MDB_MDR_NO_LABEL;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_STREETS);
    std::uint32_t const s = table.flags;
    // The street table keeps these settings at other bits than the locality tables. Flags of 0x661
    // give a label, a prefix, one byte of name parts and a low part of 3 bits.
    return ReadFullStreet(wa, table, n, {(s & 1) != 0, (s & 0x20) != 0, (s >> 6) & 7, (s >> 9) & 0x1F}, out);
}

int MDB_mdr_get_city_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n) {
    return ReadLocality(wa, MDB_MDR_CITY_LLOCS, out, n);
}

int MDB_mdr_get_state_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n) {
    return ReadLocality(wa, MDB_MDR_STATE_LLOCS, out, n);
}

int MDB_mdr_get_cntry_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, std::uint32_t n) {
    return ReadLocality(wa, MDB_MDR_CNTRY_LLOCS, out, n);
}

int MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(MDB_mdr_work_area_type* wa, std::uint32_t* out, std::uint32_t block,
                                          std::uint32_t /*unused*/, std::uint8_t width, std::uint32_t i) {
    *out = 0;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_CITY_LLOCS);
    if ((table.flags & 0x60000) != 0x60000 || width > 32) return MDB_FAILED;
    // block is a byte offset into the table and i an entry number within that block. Block 10 with
    // 13-bit entries puts entry 3 at bit 80 + 39 = 119. The operands are widened first so that the
    // products can't overflow 32 bits.
    std::uint64_t const first = std::uint64_t{block} * 8 + std::uint64_t{i} * width;
    mdb::MdrBitRecord_t record;
    if (record.Read(wa, table.offset, first, width, std::uint64_t{table.size} * 8) != 0) return MDB_FAILED;
    return record.Take(width, out);
}

// Reads the stored fields in order, then derives the index flag and the primary record from them.
// Several widths depend on the record counts or sizes of other tables, so those descriptors must
// be loaded before a city can be read.
int MDB_mdr_get_city(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, std::uint32_t n) {
    *out = {};
    out->lbl = MDB_MDR_NO_LABEL;
    auto const& v = wa->mdr.values;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_CITIES);
    std::uint32_t const f = table.flags;
    MdrRecord_t record;
    if (record.Read(wa, table, n) != 0) return MDB_FAILED;
    std::uint32_t const spelledStates = mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES).count;
    // The spelled reference is sized for the states table, or for the countries table when there
    // are no spelled states.
    std::uint32_t const spelled = spelledStates != 0 ? spelledStates : mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES).count;
    std::uint32_t const formats = v.wide_tables[MDB_MDR_ADDR_FORMATS].count;
    std::uint32_t const indexWidth = (f & 3) + 1;
    std::uint32_t lbl = MDB_MDR_NO_LABEL, flagByte = 0;
    int status = record.Take(v.map_width, &out->map_rnum);
    if (status == MDB_DONE) status = record.Take(indexWidth, &out->city_ndx);
    if (status == MDB_DONE) status = record.Take(3, &out->lbl_offset);
    if (status == MDB_DONE && (f & 0x4)) status = record.Take(2, &out->field16);
    if (status == MDB_DONE && (f & 0x8)) status = record.Take(v.lbl_width, &lbl);
    out->lbl = status == MDB_DONE ? lbl : MDB_MDR_NO_LABEL;
    if (status == MDB_DONE && (f & 0x100))
        status = record.Take(MdrBytesOf(mdb::MdrTable(wa, MDB_MDR_CITY_LLOCS).count), &out->first_city_lloc);
    // Used only when the record has no first_city_lloc field, even if both flags are set.
    if (status == MDB_DONE && (f & 0x800) && !(f & 0x100)) {
        status = record.Take(MdrBytesOf(mdb::MdrTable(wa, MDB_MDR_CITY_LLOCS).size), &out->block_offset);
    }
    if (status == MDB_DONE && (f & 0x400)) status = record.Take(MdrBytesOf(spelled), &out->spelled_rnum);
    if (status == MDB_DONE && (f & 0x1000)) status = record.Take(1, &flagByte);
    // The format number is stored only if there are at least two formats to choose from. With
    // exactly one, no bytes are taken and 1 is filled in below.
    if (status == MDB_DONE && (f & 0x2000) && formats >= 2) status = record.Take(MdrBytesOf(formats), &out->addr_frmt);
    if (status != MDB_DONE) return status;
    if ((f & 0x2000) && formats == 1) out->addr_frmt = 1;
    // The top bit of the index as stored. For a 3-byte index this is 0x800000, so 0x800012 gives
    // index_flag 1 and city_ndx 0x12.
    std::uint32_t const top = 1u << (8 * indexWidth - 1);
    if ((f & 0x200) && (out->city_ndx & top)) {
        out->index_flag = 1;
        out->city_ndx &= ~top;
    }
    if (f & 0x1000) {
        out->primary = (flagByte & 0x80) ? 1 : 0;
        out->second_flag = (flagByte & 0x40) ? 1 : 0;
        out->flag_byte = static_cast<std::uint8_t>(flagByte & 0x3F);
        if (out->primary) {
            out->primary_rnum = n;
        } else if (f & 0x100) {
            // In a record that is not primary, this field holds the number of the primary record
            // instead of a locality. It is moved over and cleared so that callers don't follow it
            // as a locality.
            out->primary_rnum = out->first_city_lloc;
            out->first_city_lloc = 0;
        } else {
            out->primary_rnum = out->block_offset;
        }
    } else {
        // Without a flag byte in the table, each city is its own primary record.
        out->primary = out->second_flag = 1;
        out->primary_rnum = n;
    }
    return MDB_DONE;
}
