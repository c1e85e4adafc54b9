// Point details, exit services and chart metadata of the LBL (docs/map-format.md, "Point details").
//
// Statuses: 0 read; 1 a failed read or a record outside its table; 3 nothing there.
#pragma once

#include <array>
#include <cstdint>

#include "core/MDB_WorkArea.h"
#include "features/MDB_Points.h"

constexpr std::uint32_t MDB_DETAILS_TEXT = 32;       // Room of each text of a details record, its terminator included.
constexpr std::uint32_t MDB_ADDRESS_TEXT = 151 * 4;  // Room of an address: 150 wide characters and a terminator.

struct MDB_upinfo_type {
    std::uint32_t name = 0xFFFFFFFF;  // Label offsets and numbers; all ones for none.
    std::uint32_t street = 0xFFFFFFFF;
    std::uint32_t city = 0xFFFFFFFF;
    std::uint32_t postcode = 0xFFFFFFFF;
    std::uint32_t brand = 0xFFFFFFFF;
    std::uint32_t exit = 0xFFFFFFFF;
    std::array<char, MDB_DETAILS_TEXT> house_number{};  // Cut to fit, always terminated.
    std::array<char, MDB_DETAILS_TEXT> trailing{};
    std::array<char, MDB_DETAILS_TEXT> phone{};
    std::uint8_t entry_points = 0;
    // Of MDB_get_pinfo_with_opts: the address (house number, blank, street label, and blank and trailing part where
    // there is one), wide unless the options hold 0x800000, and the lengths of its parts in characters. Aligned for
    // wide characters, so that it can be read as wide text in place.
    alignas(wchar_t) std::array<char, MDB_ADDRESS_TEXT> address{};
    std::uint16_t house_length = 0;
    std::uint16_t street_length = 0;
    std::uint16_t trailing_length = 0;
};

// The details of a point (its details offset); 3 for a point without them.
int MDB_get_pinfo(MDB_work_area_tag_type* wa, MDB_upinfo_type* details, MDB_upnt_type const* point);
// The details and the address, the street label read with the label options. 2 for an address that does not fit.
int MDB_get_pinfo_with_opts(MDB_work_area_tag_type* wa, MDB_upinfo_type* details, MDB_upnt_type const* point,
                            std::uint32_t options);
// The brand id of a point, all ones for none (status 0 then too).
int MDB_get_brand_id(MDB_work_area_tag_type* wa, MDB_upnt_type const* point, std::uint32_t* brand);

// A walk over the entry points of a point's details: the caller sets `details`.
struct MDB_entry_pnt_sws_type {
    std::uint32_t details = 0;  // in
    std::uint8_t index = 0;
    std::uint8_t count = 0;
    std::uint32_t position = 0;
    scposn_type position_out;     // out
    std::uint32_t reference = 0;  // out: bits 0 to 21
    std::uint8_t flag = 0;        // out: bit 22
    std::uint8_t code = 0;        // out: bits 23 and 24
};
int MDB_get_1st_entry_point(MDB_work_area_tag_type* wa, MDB_entry_pnt_sws_type* state);
int MDB_get_nxt_entry_point(MDB_work_area_tag_type* wa, MDB_entry_pnt_sws_type* state);

// The number of services of an exit: from record `exit` up to the one marked last. 3 for 0 or beyond the table.
int MDB_get_n_exit_srvcs(MDB_work_area_tag_type* wa, std::uint32_t exit, std::uint16_t* count);
struct MDB_ex_srvc_type {
    std::uint32_t index = 0;  // in
    std::uint32_t label = 0;
    std::array<std::uint8_t, 3> bytes{};
    std::uint8_t last = 0;
};
int MDB_get_exit_srvc(MDB_work_area_tag_type* wa, MDB_ex_srvc_type* service);

// A chart metadata record, carried as its bytes (at most 64 of them).
struct MDB_chart_meta_type {
    std::uint32_t index = 0;  // in
    std::uint16_t size = 0;
    std::array<std::uint8_t, 64> bytes{};
};
int MDB_get_chart_metadata(MDB_work_area_tag_type* wa, MDB_chart_meta_type* record);
