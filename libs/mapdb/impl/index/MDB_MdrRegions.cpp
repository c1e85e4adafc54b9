// Region and postcode records of a search index.
#include <algorithm>

#include "bits/MDB_Status.h"
#include "impl/index/MDB_MdrRecord.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

using mdb::MdrBitRecord_t;
using mdb::MdrBitsOf;
using mdb::MdrBytesOf;
using mdb::MdrRecord_t;

std::uint32_t CountOf(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return mdb::MdrTable(wa, index).count;
}

// The width of a record number follows from the count of the section it points into, so that
// section's table has to be known before the field is read.
std::uint32_t Rnum(MDB_mdr_work_area_type const* wa, MDB_mdr_tbl_index index) {
    return MdrBytesOf(CountOf(wa, index));
}

// Reads fields one after the other until one fails.
struct Fields_t {
    // A reference, so each call moves the caller's record forward, and the order of the calls is
    // the order of the fields in the record.
    MdrRecord_t& record;
    // Once this is not MDB_DONE, later calls read nothing, so callers can check it once at the
    // end.
    int status = 0;
    void operator()(bool present, std::uint32_t width, std::uint32_t& to) {
        // An absent field takes no bytes and leaves its target at the value it had before.
        if (status == MDB_DONE && present) status = record.Take(width, &to);
    }
    template <typename T>
    void operator()(bool present, std::uint32_t width, T& to) {
        // Goes through 32 bits because the record hands out only that type. The target is written
        // only on success, so a default survives an absent or failing field.
        std::uint32_t value = 0;
        (*this)(present, width, value);
        if (status == MDB_DONE && present) to = static_cast<T>(value);
    }
};

// The language byte of a spelled region: name holder, default name and language; without it both flags are 1.
template <typename Record>
void SplitLanguage(Record* out, bool present, std::uint32_t byte) {
    // Without the byte each spelling counts as its own name holder, so a walk with no flags shows
    // it. A walk for the current language alone does not, as the language is 0.
    if (!present) {
        out->name_holder = 1;
        out->default_name = 1;
        out->language = 0;
        return;
    }
    // One byte holds two flag bits and the language number, which the three masks take apart.
    out->name_holder = (byte & mdb::cMdrNameHolder) ? 1 : 0;
    out->default_name = (byte & mdb::cMdrDefaultName) ? 1 : 0;
    out->language = static_cast<std::uint16_t>(byte & mdb::cMdrLanguage);
}

// A record of a region list: one record number as wide as the record.
int ListEntry(MDB_mdr_work_area_type* wa, MDB_mdr_tbl_index index, std::uint32_t n, std::uint32_t* out) {
    *out = 0;
    MdrRecord_t record;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, index);
    // The entry must fit the 32-bit result, so a record of more than 4 bytes is refused before
    // anything is read.
    if (table.record_size > 4 || record.Read(wa, table, n) != 0) return MDB_FAILED;
    return record.Take(table.record_size, out);
}

// The counterpart of ListEntry for sections whose record size is counted in bits, so here the
// limit is 32.
int BitListEntry(MDB_mdr_work_area_type* wa, MDB_mdr_tbl_index index, std::uint32_t n, std::uint32_t* out) {
    *out = 0;
    MdrBitRecord_t record;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, index);
    if (table.record_size > 32 || record.Read(wa, table, n) != 0) return MDB_FAILED;
    return record.Take(table.record_size, out);
}

// Record n of a section with a 32-bit record size.
int ReadWide(MDB_mdr_work_area_type* wa, MDB_mdr_wide_tbl_type const& table, std::uint32_t n, MdrRecord_t* record) {
    // n counts from 1 and must not be 0, since n - 1 would wrap; both callers check it. The
    // product is formed in 64 bits: record 3 of size 10 starts 20 bytes into the section. Of a
    // record longer than the buffer only the beginning is read.
    return record->ReadAt(wa, table.offset + std::uint64_t{n - 1} * table.record_size,
                          std::min(table.record_size, MdrRecord_t::cMaxBytes));
}

}  // namespace

int MDB_mdr_get_country(MDB_mdr_work_area_type* wa, MDB_mdr_ucountry_type* out, std::uint32_t n) {
    *out = {};
    MdrRecord_t record;
    // Whatever way the read fails, the caller sees MDB_FAILED and a zeroed record.
    if (record.Read(wa, mdb::MdrTable(wa, MDB_MDR_COUNTRIES), n) != 0) return MDB_FAILED;
    Fields_t take{record};
    // Map number and label widths belong to the index, while the country number has a fixed 2
    // bytes.
    take(true, wa->mdr.values.map_width, out->map_rnum);
    take(true, 2, out->cntry_id);
    take(true, wa->mdr.values.lbl_width, out->lbl);
    return take.status;
}

int MDB_mdr_get_cntry_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_type* out, std::uint32_t n) {
    *out = {};
    MdrRecord_t record;
    if (record.Read(wa, mdb::MdrTable(wa, MDB_MDR_CNTRIES_BY_NAME), n) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(true, wa->mdr.values.map_width, out->map_rnum);
    take(true, 2, out->cntry_id);
    // The records by name end in a label number of fixed 3 bytes, not in a label of the index's
    // own width.
    take(true, 3, out->lbl_id);
    return take.status;
}

int MDB_mdr_get_state(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_type* out, std::uint32_t n) {
    *out = {};
    MdrRecord_t record;
    if (record.Read(wa, mdb::MdrTable(wa, MDB_MDR_STATES), n) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(true, wa->mdr.values.map_width, out->map_rnum);
    // The state number comes before the country number; exchanging the two calls would exchange
    // the values without any error.
    take(true, 2, out->state_id);
    take(true, 2, out->cntry_id);
    take(true, wa->mdr.values.lbl_width, out->lbl);
    return take.status;
}

int MDB_mdr_get_state_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_type* out, std::uint32_t n) {
    *out = {};
    MdrRecord_t record;
    // load_cntry_state_labels gets here through a spelled state's first_state_alpha and uses the
    // map and country numbers.
    if (record.Read(wa, mdb::MdrTable(wa, MDB_MDR_STATES_BY_NAME), n) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(true, wa->mdr.values.map_width, out->map_rnum);
    take(true, 2, out->state_id);
    take(true, 2, out->cntry_id);
    take(true, 3, out->lbl_id);
    return take.status;
}

int MDB_mdr_get_cntry_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_spl_type* out, std::uint32_t n) {
    *out = {};
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_SPELLED_CNTRIES);
    MdrRecord_t record;
    if (record.Read(wa, table, n) != 0) return MDB_FAILED;
    // Each flag bit says whether one optional field is stored. A wrong test shifts all the fields
    // behind it.
    std::uint32_t const f = table.flags;
    bool const language = (f & 0x80) != 0;
    // With the language byte, the locality field may hold the name holder's number instead, so its
    // width must suit the larger count. For 200 localities and 300 spelled countries it is the
    // width for 300.
    std::uint32_t const localities =
        language ? std::max(CountOf(wa, MDB_MDR_CNTRY_LLOCS), table.count) : CountOf(wa, MDB_MDR_CNTRY_LLOCS);
    std::uint32_t byte = 0;
    Fields_t take{record};
    take(true, Rnum(wa, MDB_MDR_CNTRIES_BY_NAME), out->first_cntry_alpha);
    take(f & 0x1, wa->mdr.values.lbl_width, out->lbl);
    take(f & 0x2, MdrBytesOf(localities), out->first_cntry_lloc);
    // A start in a list is as wide as the entries of that list, so the width comes from its record
    // size and not from a count.
    take(f & 0x4, mdb::MdrTable(wa, MDB_MDR_CNTRY_CITIES).record_size, out->first_cntry_city);
    take(f & 0x8, mdb::MdrTable(wa, MDB_MDR_CNTRY_STATES).record_size, out->first_cntry_state);
    // The two bits are both presence and width: flags 0x20 give 2, a field of 2 bytes, and 0 means
    // no field.
    take(((f >> 4) & 3) != 0, (f >> 4) & 3, out->accel_start);
    take(f & 0x40, 2, out->accel_flags);
    take(language, 1, byte);
    // Checked before the split, because a failed read leaves the byte at 0, which would look like
    // a spelling that is neither holder nor default.
    if (take.status != MDB_DONE) return take.status;
    SplitLanguage(out, language, byte);
    // For such a spelling the field just read is its name holder's number. It is moved so that no
    // caller takes it for a locality.
    if (language && !out->name_holder) {
        out->sec_first_cntry_lloc = out->first_cntry_lloc;
        out->first_cntry_lloc = 0;
    }
    // These two fields lie behind the language byte and can be read only after it.
    take(f & 0x100, Rnum(wa, MDB_MDR_PCODE_FNDRS), out->first_pcode_fndr);
    take(f & 0x200, Rnum(wa, MDB_MDR_CNTRY_LLOCS), out->second_first_cntry_lloc);
    return take.status;
}

int MDB_mdr_get_state_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_spl_type* out, std::uint32_t n) {
    *out = {};
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_SPELLED_STATES);
    MdrRecord_t record;
    if (record.Read(wa, table, n) != 0) return MDB_FAILED;
    std::uint32_t const g = table.flags;
    // The language bit is 0x40 here but 0x80 for countries, as a state has no states list and the
    // later flags sit one bit lower.
    bool const language = (g & 0x40) != 0;
    // As with countries, the field holds either a locality or a spelled state's number and is wide
    // enough for both.
    std::uint32_t const localities =
        language ? std::max(CountOf(wa, MDB_MDR_STATE_LLOCS), table.count) : CountOf(wa, MDB_MDR_STATE_LLOCS);
    std::uint32_t const formats = wa->mdr.values.wide_tables[MDB_MDR_ADDR_FORMATS].count;
    std::uint32_t byte = 0;
    Fields_t take{record};
    take(true, Rnum(wa, MDB_MDR_STATES_BY_NAME), out->first_state_alpha);
    take(g & 0x1, wa->mdr.values.lbl_width, out->lbl);
    take(g & 0x2, MdrBytesOf(localities), out->first_state_lloc);
    take(g & 0x4, mdb::MdrTable(wa, MDB_MDR_STATE_CITIES).record_size, out->first_state_city);
    // Bits 3 and 4 give the width: flags 0x18 give 3 bytes.
    take(((g >> 3) & 3) != 0, (g >> 3) & 3, out->accel_start);
    take(g & 0x20, 2, out->accel_flags);
    take(language, 1, byte);
    if (take.status != MDB_DONE) return take.status;
    SplitLanguage(out, language, byte);
    if (language && !out->name_holder) {
        out->sec_first_state_lloc = out->first_state_lloc;
        out->first_state_lloc = 0;
    }
    take(g & 0x80, Rnum(wa, MDB_MDR_PCODE_FNDRS), out->first_pcode_fndr);
    // The number is stored only when there are at least two formats to choose from. With exactly
    // one it is implied, and the next line sets 1; with none it stays 0.
    take((g & 0x100) && formats >= 2, MdrBytesOf(formats), out->addr_frmt);
    if (take.status == MDB_DONE && (g & 0x100) && formats == 1) out->addr_frmt = 1;
    return take.status;
}

int MDB_mdr_get_cntry_city_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out) {
    return ListEntry(wa, MDB_MDR_CNTRY_CITIES, n, out);
}

int MDB_mdr_get_cntry_state_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out) {
    // WalkStates uses this to turn its position in the list into a spelled state's number.
    return ListEntry(wa, MDB_MDR_CNTRY_STATES, n, out);
}

int MDB_mdr_get_state_city_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out) {
    return ListEntry(wa, MDB_MDR_STATE_CITIES, n, out);
}

int MDB_mdr_get_cntry_pcode_fndr_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out) {
    // The section for postcode finders packs its entries by bits, unlike the city and state lists
    // above.
    return BitListEntry(wa, MDB_MDR_CNTRY_PCODE_FNDRS, n, out);
}

int MDB_mdr_get_state_pcode_fndr_id(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* out) {
    return BitListEntry(wa, MDB_MDR_STATE_PCODE_FNDRS, n, out);
}

int MDB_mdr_get_cntry_zone(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_cntry_zone_type* out) {
    *out = {};
    MDB_mdr_wide_tbl_type const& table = wa->mdr.values.wide_tables[MDB_MDR_CNTRY_ZONES];
    // A number outside the section is MDB_NONE, not a failure. The check also keeps 0 away from
    // ReadWide.
    if (n == 0 || n > table.count) return MDB_NONE;
    MdrRecord_t record;
    if (ReadWide(wa, table, n, &record) != 0) return MDB_FAILED;
    // Both fields have the width of a spelled country's number.
    std::uint32_t const w = Rnum(wa, MDB_MDR_SPELLED_CNTRIES);
    Fields_t take{record};
    take(table.flags & 1, w, out->zone);
    take(table.flags & 2, w, out->spelled_cntry);
    return take.status;
}

int MDB_mdr_get_addr_frmt_info(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_addr_frmt_info_type* out) {
    *out = {};
    MDB_mdr_wide_tbl_type const& table = wa->mdr.values.wide_tables[MDB_MDR_ADDR_FORMATS];
    // Also covers an empty section, where every n is out of range.
    if (n == 0 || n > table.count) return MDB_NONE;
    MdrRecord_t record;
    if (ReadWide(wa, table, n, &record) != 0) return MDB_FAILED;
    Fields_t take{record};
    // Each value takes 4 bytes if its flag is set and stays 0 if not.
    take(table.flags & 1, 4, out->first);
    take(table.flags & 2, 4, out->second);
    return take.status;
}

int MDB_mdr_get_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_type* out, std::uint32_t n) {
    *out = {};
    // Set before the first way out, so that a failing read also reports no label, and not label 0.
    out->lbl = MDB_MDR_NO_LABEL;
    MDB_mdr_tbl_type const& table = mdb::MdrTable(wa, MDB_MDR_POSTCODES);
    MdrRecord_t record;
    if (record.Read(wa, table, n) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(true, wa->mdr.values.map_width, out->map_rnum);
    // The low two bits store the width less one: 2 means 3 bytes, and the field can never be
    // absent.
    take(true, (table.flags & 3) + 1, out->pcode_id);
    // Keeps the no-label value when flag 4 is off and the field is missing.
    std::uint32_t lbl = MDB_MDR_NO_LABEL;
    take(table.flags & 4, wa->mdr.values.lbl_width, lbl);
    out->lbl = take.status == MDB_DONE ? lbl : MDB_MDR_NO_LABEL;
    return take.status;
}

int MDB_mdr_get_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_fndr_type* out, std::uint32_t n) {
    *out = {};
    out->lbl = MDB_MDR_NO_LABEL;
    MDB_mdr_tbl_type const& finders = mdb::MdrTable(wa, MDB_MDR_PCODE_FNDRS);
    MDB_mdr_tbl_type const& places = mdb::MdrTable(wa, MDB_MDR_PCODE_FNDR_PLACES);
    // Each finder points to a place, so without places no finder can be resolved. The count also
    // sets the width of the first field.
    if (places.count == 0) return MDB_FAILED;
    MdrBitRecord_t record;
    if (record.Read(wa, finders, n) != 0) return MDB_FAILED;
    std::uint32_t place = 0, code = 0, lbl = MDB_MDR_NO_LABEL, extra = 0;
    int status = record.Take(mdb_mdr_get_offset_bit_sz(places.count), &place);
    if (status == MDB_DONE) status = record.Take(8, &code);
    // The label width is kept in bytes, while this record is read in bits, hence the factor of 8.
    if (status == MDB_DONE && (finders.flags & 1)) status = record.Take(8u * wa->mdr.values.lbl_width, &lbl);
    if (status == MDB_DONE && (finders.flags & 2)) status = record.Take(1, &extra);
    if (status != MDB_DONE) return status;
    // Code, label and extra are set before the place is read, so they stay filled even if that
    // second step fails.
    out->code = static_cast<std::uint16_t>(code);
    out->lbl = lbl;
    out->extra = extra;
    // The stored place counts from 0 and record numbers from 1. The same record object is filled
    // again, so all the finder's own fields must have been taken by now.
    if (place >= places.count || record.Read(wa, places, place + 1) != 0) return MDB_FAILED;
    // Flag 0x20 says whether the region is a spelled country or a spelled state; the width has to
    // come from the matching section.
    std::uint32_t const regions =
        (places.flags & 0x20) ? CountOf(wa, MDB_MDR_SPELLED_CNTRIES) : CountOf(wa, MDB_MDR_SPELLED_STATES);
    status = record.Take(MdrBitsOf(CountOf(wa, MDB_MDR_MAPS)), &out->map_rnum);
    // The low five bits hold the width less one: 0x07 gives 8 bits, 0x1F gives 32.
    if (status == MDB_DONE) status = record.Take((places.flags & 0x1F) + 1, &out->fndr_ndx);
    // Without any regions the field has no bits.
    if (status == MDB_DONE) status = record.Take(regions == 0 ? 0 : MdrBitsOf(regions), &out->region);
    return status;
}
