// A product family's traffic location file (TRF): its header, its second table and its country records.
#pragma once

#include <array>
#include <cstdint>

#include "MPB_UserHandle.h"
#include "traffic/MDB_TrfWorkArea.h"

// One country record, unpacked.
struct trf_cntry_tbl_rec_type {
    std::uint16_t index;  // Set by the caller.
    std::uint8_t head_0_7;
    std::uint8_t head_14_17;
    std::uint8_t head_18_22;  // Plus 1.
    std::uint8_t head_8_13;
    std::uint8_t byte;
    std::array<std::uint32_t, 4> coordinates;  // The top bits of 32-bit values, in stream order.
    struct table_type {
        std::uint32_t offset;  // With the data offset added.
        std::uint16_t record_size;
        std::uint32_t count;
    };
    std::array<table_type, 3> tables;
    std::array<std::uint32_t, 3> offsets;  // As read.
};

// Opens `name` beside the handle's database: 0 with its header accepted and its second table loaded; 1 for a file
// that cannot be opened, a failed read, a wrong magic or version, or a second table beyond the file. A work area
// that holds a file is closed first. A failed read closes the file; the other failures leave it open until TRF_close.
int TRF_open(TRF_wa_type* wa, char const* name, MDB_user_hndl_type handle);
// Frees the second table and closes the file: 0, or 1 when no file was open.
int TRF_close(TRF_wa_type* wa);
// Reads the country record of `record->index`: 0; 3 past the country count; 1 for a coordinate width outside 1 to
// 32 or tables whose offsets descend; or a failed read.
int trf_get_cntry_rec(TRF_wa_type const* wa, trf_cntry_tbl_rec_type* record);
