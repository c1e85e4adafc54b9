// The summary of an open map (docs/map-format.md, "Map summary").
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "core/MDB_WorkArea.h"

struct MDB_map_info_type {
    std::uint8_t level_count;
    std::array<std::uint8_t, 9> resolutions;  // From the lowest level number up, searched levels only; the first is
                                              // the rounding width.
    MDB_bbox_type_tag bbox;
    std::uint16_t series;     // TRE 69.
    std::uint16_t date_word;  // TRE 67.
    std::uint32_t flags;      // Bit 5 a partial map, 12 house numbers after streets, 13 postcodes before cities.
    std::uint8_t marks;       // Bit 0 the fixed-date series, bit 1 a marine network.
};

enum : std::uint8_t { MDB_MAP_FIXED_DATE = 1, MDB_MAP_MARINE = 2 };

// 0; 1 for a closed work area.
int MDB_get_map_info(MDB_work_area_tag_type* wa, MDB_map_info_type* info, std::uint32_t unused, void* none);
