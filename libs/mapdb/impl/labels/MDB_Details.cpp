// Point details, exit services and chart metadata.
#include "labels/MDB_Details.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/bits/MDB_NoValue.h"
#include "labels/MDB_Labels.h"

namespace {

using mdb::cNone;
// Decodes the variable-length details of a point, its entry points, the services at an exit and
// chart metadata. A details record is a fixed part of 24 bytes, three zero-terminated texts, a
// count byte and then the entry points. Nothing stores where the later parts begin, so a reader
// must pass the texts to reach them. Locate finds the record and ReadText moves through it, both
// checking against the end of the table. The services and metadata are plain tables addressed by
// numbers from 1.
constexpr std::uint32_t cFixed = 24;
constexpr std::uint32_t cEntryPoint = 12;
constexpr std::uint32_t cService = 8;

// Summed in 64 bits, so a table near the top of the 32-bit range does not appear to end before it
// starts.
std::uint64_t DetailsEnd(MDB_work_area_tag_type const* wa) {
    return std::uint64_t{wa->lbl.values.point_details.offset} + wa->lbl.values.point_details.size;
}

// Where the details record lies: 3 without one, 1 outside the table.
int Locate(MDB_work_area_tag_type const* wa, std::uint32_t details, std::uint32_t& position) {
    MDB_lbl_tbl_type const& table = wa->lbl.values.point_details;
    if (details == cNone) return MDB_NONE;
    // For this table the record size is a shift count: reference 5 with shift 2 lies 20 bytes into
    // the table. Shifts of 32 and more are refused, which keeps the shifted value within 64 bits.
    std::uint32_t const shift = table.record_size;
    if (table.offset == 0 || shift >= 32) return MDB_FAILED;
    std::uint64_t const at = table.offset + (std::uint64_t{details} << shift);
    if (at + cFixed > DetailsEnd(wa)) return MDB_FAILED;
    position = static_cast<std::uint32_t>(at);
    return MDB_DONE;
}

// A zero-terminated text at the position, which moves past it; cut to the room but read whole.
int ReadText(MDB_work_area_tag_type* wa, std::uint32_t& position, std::array<char, MDB_DETAILS_TEXT>& out) {
    // The zero fill provides the terminator, since the loop never writes the last byte.
    out.fill(0);
    std::uint64_t const end = DetailsEnd(wa);
    for (std::uint32_t n = 0; position < end; ++n) {
        char c = 0;
        if (mdb_fread(wa->lbl.file, position, &c, 1, nullptr) != 0) return MDB_FAILED;
        ++position;
        if (c == 0) return MDB_DONE;
        // Characters beyond the room are dropped but still read, so that the position ends up
        // after the terminator, where the next part begins.
        if (n + 1 < out.size()) out[n] = c;
    }
    return MDB_FAILED;  // No terminator before the table's end.
}

}  // namespace

// A point without details gives MDB_NONE and a reset structure.
int MDB_get_pinfo(MDB_work_area_tag_type* wa, MDB_upinfo_type* details, MDB_upnt_type const* point) {
    if (wa == nullptr || details == nullptr || point == nullptr) return MDB_FAILED;
    *details = {};
    std::uint32_t position = 0;
    if (int const status = Locate(wa, point->values.details, position)) return status;
    std::uint8_t r[cFixed];
    if (mdb_fread(wa->lbl.file, position, r, cFixed, nullptr) != 0) return MDB_FAILED;
    details->name = mdb::U32(r, 0);
    details->street = mdb::U32(r, 4);
    details->city = mdb::U32(r, 8);
    details->postcode = mdb::U32(r, 12);
    details->brand = mdb::U32(r, 16);
    details->exit = mdb::U32(r, 20);
    position += cFixed;
    // The order of this list is the order in the file; changing it would put texts into the wrong
    // fields.
    for (auto* text : {&details->house_number, &details->trailing, &details->phone}) {
        if (int const status = ReadText(wa, position, *text)) return status;
    }
    if (position >= DetailsEnd(wa)) return MDB_FAILED;
    return mdb_fread(wa->lbl.file, position, &details->entry_points, 1, nullptr) != 0 ? MDB_FAILED : MDB_DONE;
}

namespace {

constexpr std::uint32_t cLabelRoom = 152;

// The characters of an 8-bit text in the system form.
std::uint16_t Characters(std::string const& text, std::uint16_t codePage) {
    // The system form takes four bytes per character, so the count is the number of four-byte
    // groups before the first all-zero one.
    std::array<char, MDB_ADDRESS_TEXT> wide{};
    std::memcpy(wide.data(), text.data(), std::min<std::size_t>(text.size(), wide.size() - 1));
    mdb_cnvt_str_to_sys_frmt(wide.data(), static_cast<std::uint32_t>(wide.size()), codePage);
    std::uint16_t count = 0;
    for (std::size_t at = 0; at + 4 <= wide.size(); at += 4, ++count) {
        if (wide[at] == 0 && wide[at + 1] == 0 && wide[at + 2] == 0 && wide[at + 3] == 0) break;
    }
    return count;
}

}  // namespace

// Builds the address from house number, street and trailing text, with single blanks between the
// parts that are present: "12", "Main St" and no trailing text give "12 Main St". The stored
// lengths count characters in the form the caller asked for.
int MDB_get_pinfo_with_opts(MDB_work_area_tag_type* wa, MDB_upinfo_type* details, MDB_upnt_type const* point,
                            std::uint32_t options) {
    if (int const status = MDB_get_pinfo(wa, details, point)) return status;
    std::string street;
    if (details->street != cNone && details->street != 0) {
        std::array<char, cLabelRoom> label{};
        // The street is always fetched in the map's code page, so the parts can be joined as 8-bit
        // text and converted once at the end.
        if (int const status = mdb_get_lbl_offset(wa, details->street, label.data(), cLabelRoom,
                                                  options | MDB_LBL_OPT_KEEP_CODE_PAGE, nullptr)) {
            return status;
        }
        street = label.data();
    }
    std::string const house = details->house_number.data();
    std::string const trailing = details->trailing.data();
    std::string address = house;
    for (std::string const* part : std::array<std::string const*, 2>{&street, &trailing}) {
        if (part->empty()) continue;
        if (!address.empty()) address += ' ';
        address += *part;
    }
    bool const wide = !(options & MDB_LBL_OPT_KEEP_CODE_PAGE);
    std::uint16_t const codePage = wa->lbl.values.code_page;
    auto const length = [&](std::string const& text) {
        return wide ? Characters(text, codePage) : static_cast<std::uint16_t>(text.size());
    };
    details->house_length = length(house);
    details->street_length = length(street);
    details->trailing_length = length(trailing);
    // Leaves room for the terminator, which takes four bytes in the system form and one otherwise.
    std::uint32_t const room = wide ? MDB_ADDRESS_TEXT / 4 - 1 : MDB_ADDRESS_TEXT - 1;
    // On MDB_NO_ROOM the details and the three lengths are filled in, but the address is not.
    if (length(address) > room) return MDB_NO_ROOM;
    // No terminator is copied; the reset in MDB_get_pinfo supplies it.
    std::memcpy(details->address.data(), address.data(), address.size());
    if (wide) mdb_cnvt_str_to_sys_frmt(details->address.data(), MDB_ADDRESS_TEXT, codePage);
    return MDB_DONE;
}

// Reads just the brand field, without the texts. A point without details counts as success with
// cNone.
int MDB_get_brand_id(MDB_work_area_tag_type* wa, MDB_upnt_type const* point, std::uint32_t* brand) {
    if (wa == nullptr || point == nullptr || brand == nullptr) return MDB_FAILED;
    *brand = cNone;
    std::uint32_t position = 0;
    int const status = Locate(wa, point->values.details, position);
    if (status == MDB_NONE) return MDB_DONE;
    if (status != MDB_DONE) return status;
    std::uint8_t r[4];
    // Offset 16 must stay in step with the brand field in MDB_get_pinfo.
    if (mdb_fread(wa->lbl.file, position + 16, r, 4, nullptr) != 0) return MDB_FAILED;
    *brand = mdb::U32(r, 0);
    return MDB_DONE;
}

// Passes the three texts, takes the count byte after them and lets MDB_get_nxt_entry_point read
// the first entry. A count of 0 therefore comes back as MDB_NONE.
int MDB_get_1st_entry_point(MDB_work_area_tag_type* wa, MDB_entry_pnt_sws_type* state) {
    if (wa == nullptr || state == nullptr) return MDB_FAILED;
    std::uint32_t position = 0;
    if (int const status = Locate(wa, state->details, position)) return status;
    position += cFixed;
    std::array<char, MDB_DETAILS_TEXT> skipped;
    for (int i = 0; i < 3; ++i) {
        if (int const status = ReadText(wa, position, skipped)) return status;
    }
    if (position >= DetailsEnd(wa) || mdb_fread(wa->lbl.file, position, &state->count, 1, nullptr) != 0)
        return MDB_FAILED;
    state->position = position + 1;
    state->index = 0;
    return MDB_get_nxt_entry_point(wa, state);
}

int MDB_get_nxt_entry_point(MDB_work_area_tag_type* wa, MDB_entry_pnt_sws_type* state) {
    if (wa == nullptr || state == nullptr) return MDB_FAILED;
    if (state->index >= state->count) return MDB_NONE;
    if (std::uint64_t{state->position} + cEntryPoint > DetailsEnd(wa)) return MDB_FAILED;
    std::uint8_t r[cEntryPoint];
    if (mdb_fread(wa->lbl.file, state->position, r, cEntryPoint, nullptr) != 0) return MDB_FAILED;
    state->position_out = {static_cast<std::int32_t>(mdb::U32(r, 0)), static_cast<std::int32_t>(mdb::U32(r, 4))};
    // Bits 0 to 21 are the reference, bit 22 the flag, bits 23 and 24 the code: 0x01400010 gives
    // reference 0x10, flag 1 and code 2.
    std::uint32_t const word = mdb::U32(r, 8);
    state->reference = word & 0x3FFFFF;
    state->flag = (word >> 22) & 1;
    state->code = (word >> 23) & 3;
    // The state moves on only after a good read, so a failed call leaves it at the same entry.
    state->position += cEntryPoint;
    ++state->index;
    return MDB_DONE;
}

namespace {

int ReadService(MDB_work_area_tag_type* wa, std::uint32_t index, MDB_ex_srvc_type& service) {
    MDB_lbl_tbl_type const& table = wa->lbl.values.tables[MDB_LBL_EXIT_SERVICES];
    if (index == 0 || index > table.count) return MDB_NONE;
    // Longer records are accepted and their extra bytes ignored; shorter ones would make the read
    // run into the next record.
    if (table.record_size < cService) return MDB_FAILED;
    std::uint8_t r[cService];
    std::int64_t const at = std::int64_t{table.offset} + std::int64_t{index - 1} * table.record_size;
    if (mdb_fread(wa->lbl.file, at, r, cService, nullptr) != 0) return MDB_FAILED;
    service.label = mdb::U32(r, 0);
    std::copy(r + 4, r + 7, service.bytes.begin());
    service.last = r[7];
    return MDB_DONE;
}

}  // namespace

// Counts from the given service up to and including the record marked as last.
int MDB_get_n_exit_srvcs(MDB_work_area_tag_type* wa, std::uint32_t exit, std::uint16_t* count) {
    if (wa == nullptr || count == nullptr) return MDB_FAILED;
    *count = 0;
    std::uint32_t const records = wa->lbl.values.tables[MDB_LBL_EXIT_SERVICES].count;
    // Stops before the 16-bit count could wrap to 0.
    for (std::uint32_t index = exit; index <= records && *count < 0xFFFF; ++index) {
        MDB_ex_srvc_type service;
        if (int const status = ReadService(wa, index, service)) return status;
        ++*count;
        if (service.last) return MDB_DONE;
    }
    // A run that reaches the table's end without a last mark still counts as found. Only a start
    // outside the table gives MDB_NONE.
    return exit == 0 || exit > records ? MDB_NONE : MDB_DONE;
}

// The caller sets the index beforehand; the other fields are filled in from the record.
int MDB_get_exit_srvc(MDB_work_area_tag_type* wa, MDB_ex_srvc_type* service) {
    if (wa == nullptr || service == nullptr) return MDB_FAILED;
    return ReadService(wa, service->index, *service);
}

int MDB_get_chart_metadata(MDB_work_area_tag_type* wa, MDB_chart_meta_type* record) {
    if (wa == nullptr || record == nullptr) return MDB_FAILED;
    MDB_lbl_tbl_type const& table = wa->lbl.values.tables[MDB_LBL_CHART_METADATA];
    // The number of records comes from the table's size, with a record size of 0 treated as an
    // empty table to avoid dividing by it.
    std::uint32_t const count = table.record_size == 0 ? 0 : table.size / table.record_size;
    if (record->index == 0 || record->index > count) return MDB_NONE;
    // Takes no more than the buffer holds and reports that size, while the step between records
    // below stays the full record size.
    record->size = static_cast<std::uint16_t>(std::min<std::size_t>(table.record_size, record->bytes.size()));
    std::int64_t const at = std::int64_t{table.offset} + std::int64_t{record->index - 1} * table.record_size;
    return mdb_fread(wa->lbl.file, at, record->bytes.data(), record->size, nullptr) != 0 ? MDB_FAILED : MDB_DONE;
}
