// Countries, states, cities and postcodes of the LBL place tables.
#include "labels/MDB_Places.h"

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/bits/MDB_NoValue.h"

namespace {

using mdb::cNone;
// Set in a city table's flags when its records lack the four bytes of the naming point.
constexpr std::uint32_t cNoNamingPoints = 0x80000000;
// The low 14 bits of a city's region are a record number, counted from 1, in the state or the
// country table; MDB_REGION_COUNTRY tells which.
constexpr std::uint16_t cRegionIndex = 0x3FFF;
// The longest layout read below: a city with label (4), naming point (4), region (2) and language
// (1).
constexpr std::uint32_t cLongest = 11;

MDB_lbl_tbl_type const* TableOf(MDB_work_area_tag_type const* wa, std::uint8_t kind) {
    switch (kind) {
        case MDB_CSC_CITY: return &wa->lbl.values.tables[MDB_LBL_CITIES];
        case MDB_CSC_STATE: return &wa->lbl.values.tables[MDB_LBL_STATES];
        case MDB_CSC_COUNTRY: return &wa->lbl.values.tables[MDB_LBL_COUNTRIES];
        default: return nullptr;
    }
}

// Reads record `number` of the table: 3 outside it, 1 when the record is shorter than `layout`.
int ReadRecord(MDB_work_area_tag_type* wa, MDB_lbl_tbl_type const& table, std::uint32_t number, std::uint32_t layout,
               std::uint8_t* bytes) {
    // Numbers count from 1, so 0 stands for no record and gets the same answer as a number past
    // the end.
    if (number == 0 || number > table.count) return MDB_NONE;
    if (table.record_size < layout) return MDB_FAILED;
    // Steps by the table's own record size, which may be larger than the layout; only the layout's
    // bytes are read. With offset 1000 and size 7, record 3 starts at 1014. The 64-bit sum keeps
    // the product from wrapping.
    std::int64_t const at = std::int64_t{table.offset} + std::int64_t{number - 1} * table.record_size;
    return mdb_fread(wa->lbl.file, at, bytes, layout, nullptr) != 0 ? MDB_FAILED : MDB_DONE;
}

}  // namespace

// The caller sets `kind` and `number`; the other fields are filled here. They are cleared before
// the read, so a record that cannot be read leaves no values of an earlier one behind.
int mdb_csc_get_rec(MDB_work_area_tag_type* wa, mdb_csc_rec_type* record) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    MDB_lbl_tbl_type const* table = TableOf(wa, record->kind);
    if (table == nullptr) return MDB_FAILED;
    record->label = record->naming_point = cNone;
    record->region = record->country = 0;
    record->language = 0;
    std::uint8_t r[cLongest] = {};
    switch (record->kind) {
        case MDB_CSC_COUNTRY:
            if (int const status = ReadRecord(wa, *table, record->number, 5, r)) return status;
            record->label = mdb::U32(r, 0);
            record->language = r[4];
            break;
        case MDB_CSC_STATE:
            if (int const status = ReadRecord(wa, *table, record->number, 7, r)) return status;
            record->label = mdb::U32(r, 0);
            record->language = r[4];
            record->country = static_cast<std::uint16_t>(mdb::U16(r, 5));
            break;
        default: {
            // The naming point sits between label and region, so region and language start at byte
            // 8 with it and at byte 4 without it.
            bool const named = !(table->flags & cNoNamingPoints);
            if (int const status = ReadRecord(wa, *table, record->number, named ? 11 : 7, r)) return status;
            std::uint32_t const at = named ? 8 : 4;
            record->label = mdb::U32(r, 0);
            if (named) record->naming_point = mdb::U32(r, 4);
            record->region = static_cast<std::uint16_t>(mdb::U16(r, at));
            record->language = r[at + 2];
            break;
        }
    }
    return MDB_DONE;
}

// Walks neighbouring records by their language mark: 0 is a record without copies, 1 the first
// copy, 3 the last. With marks 1, 2, 3 on records 5, 6, 7, a start at 6 ends at 5 when `direction`
// is nonzero and at 7 when it is 0. The record is updated in place.
int mdb_csc_get_base_or_last_rec(MDB_work_area_tag_type* wa, mdb_csc_rec_type* record, std::uint8_t direction) {
    if (int const status = mdb_csc_get_rec(wa, record)) return status;
    MDB_lbl_tbl_type const* table = TableOf(wa, record->kind);
    bool const back = direction != 0;
    // Back: from a middle or last copy to the first. Forward: from a first or middle copy to the last.
    for (std::uint32_t steps = 0; steps < table->count; ++steps) {
        bool const done = record->language == 0 || (back ? record->language == 1 : record->language == 3);
        if (done) return MDB_DONE;
        std::uint32_t const next = back ? record->number - 1 : record->number + 1;
        // At either end of the table the copy reached so far is the answer.
        if (next == 0 || next > table->count) return MDB_DONE;
        // The neighbour is read into a copy, so a failed read or an unmarked record leaves the
        // last good one in place.
        mdb_csc_rec_type moved = *record;
        moved.number = next;
        if (int const status = mdb_csc_get_rec(wa, &moved)) return status;
        if (moved.language == 0) return MDB_DONE;  // The run ended without its mark.
        *record = moved;
    }
    return MDB_DONE;
}

// A region marked as a country leaves the state label at cNone. Otherwise the state is read first,
// because its record supplies the country's number. If the country then cannot be read, the state
// label is already set.
int mdb_get_st_cntry(MDB_work_area_tag_type* wa, std::uint16_t region, std::uint32_t* countryLabel,
                     std::uint32_t* stateLabel) {
    if (wa == nullptr || countryLabel == nullptr || stateLabel == nullptr) return MDB_FAILED;
    *countryLabel = *stateLabel = cNone;
    std::uint32_t countryNumber = region & cRegionIndex;
    if (!(region & MDB_REGION_COUNTRY)) {
        mdb_csc_rec_type state;
        state.number = region & cRegionIndex;
        state.kind = MDB_CSC_STATE;
        if (int const status = mdb_csc_get_rec(wa, &state)) return status;
        *stateLabel = state.label;
        countryNumber = state.country;
    }
    mdb_csc_rec_type country;
    country.number = countryNumber;
    country.kind = MDB_CSC_COUNTRY;
    if (int const status = mdb_csc_get_rec(wa, &country)) return status;
    *countryLabel = country.label;
    return MDB_DONE;
}

// The caller sets `index`. When the state or country lookup fails, its status is returned while
// the city's label and naming point stay filled.
int MDB_get_city_info(MDB_work_area_tag_type* wa, MDB_ucity_type* city, std::uint32_t) {
    if (wa == nullptr || city == nullptr) return MDB_FAILED;
    city->label = city->state_label = city->country_label = city->naming_point = cNone;
    mdb_csc_rec_type record;
    record.number = city->index;
    record.kind = MDB_CSC_CITY;
    if (int const status = mdb_csc_get_rec(wa, &record)) return status;
    city->label = record.label;
    city->naming_point = record.naming_point;
    // An index of 0 means the city has no region. That is a success, with the state and country
    // labels left at cNone.
    if ((record.region & cRegionIndex) == 0) return MDB_DONE;
    return mdb_get_st_cntry(wa, record.region, &city->country_label, &city->state_label);
}

// Answers record numbers, not labels, with 0 for what is not known. The country record itself is
// not read.
int mdb_get_city_sc_info(MDB_work_area_tag_type* wa, std::uint32_t city, std::uint16_t* state, std::uint16_t* country) {
    if (wa == nullptr || state == nullptr || country == nullptr) return MDB_FAILED;
    *state = *country = 0;
    mdb_csc_rec_type record;
    record.number = city;
    record.kind = MDB_CSC_CITY;
    if (int const status = mdb_csc_get_rec(wa, &record)) return status;
    std::uint16_t const index = record.region & cRegionIndex;
    if (record.region & MDB_REGION_COUNTRY) {
        *country = index;
        return MDB_DONE;
    }
    if (index == 0) return MDB_DONE;
    mdb_csc_rec_type stateRecord;
    stateRecord.number = index;
    stateRecord.kind = MDB_CSC_STATE;
    // Both results are set only after this read succeeds, so a failure leaves them at 0.
    if (int const status = mdb_csc_get_rec(wa, &stateRecord)) return status;
    *state = index;
    *country = stateRecord.country;
    return MDB_DONE;
}

// Postcodes are numbered from 1 like the other tables; 0 or a number past the end gives MDB_NONE
// and leaves the label at cNone.
int mdb_pcode2lbl_id(MDB_work_area_tag_type* wa, std::uint32_t postcode, std::uint32_t* label) {
    if (wa == nullptr || label == nullptr) return MDB_FAILED;
    *label = cNone;
    std::uint8_t r[4];
    if (int const status = ReadRecord(wa, wa->lbl.values.tables[MDB_LBL_POSTCODES], postcode, 4, r)) return status;
    *label = mdb::U32(r, 0);
    return MDB_DONE;
}
