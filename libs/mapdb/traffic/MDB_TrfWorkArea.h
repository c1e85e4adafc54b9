// The work area of one open traffic file. It follows the rules of MDB_WorkArea.h.
#pragma once

#include <cstdint>
#include <vector>

#include "FIL_FileIntf.h"

struct TRF_wa_type {
    fil::FilePtr_t file;
    struct values_type {
        std::uint32_t data_offset;
        std::uint32_t data_size;  // Its range sets the width of a country's first three offsets.
        std::uint32_t value31;
        std::uint32_t value35;
        std::uint32_t value41;
        std::uint32_t range45;  // Its range sets the width of a country's last three offsets.
        std::uint32_t country_offset;
        std::uint16_t country_record_size;
        std::uint16_t country_count;
        std::uint32_t second_offset;
        std::uint16_t second_record_size;
        std::uint16_t second_count;
        std::uint16_t value39;
        std::uint8_t coordinate_bits;
        std::uint8_t value22;
        std::uint32_t value69;
    } values{};
    std::vector<std::uint8_t> second_table;  // Loaded whole at open.
};

void TRF_init_work_area(TRF_wa_type* wa);  // Leaves the file.
