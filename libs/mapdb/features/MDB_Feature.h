// Features as the reader hands them out. Their shapes are their own: a copy duplicates them.
#pragma once

#include <cstdint>
#include <vector>

#include "bits/MDB_Geometry.h"

// A line or an area feature.
struct mdb_ual_type_tag {
    struct values_type {
        std::uint16_t type;
        std::uint8_t subtype;
        MDB_bbox_type_tag bbox;
        std::uint32_t area_id;  // Subdivision << 16 | number.
        std::uint32_t label;    // Its label offset; 0 for none.
    } values{};
    std::vector<scposn_type> shape;
};

mdb_ual_type_tag* MDB_ual_copy(mdb_ual_type_tag* destination, mdb_ual_type_tag const* source);

// An unpacked line of a map.
struct MDB_uline_type {
    struct values_type {
        std::uint16_t type;
        std::uint8_t subtype;
        std::uint32_t line_id;  // Subdivision << 16 | number; all ones for none.
        std::uint32_t link_id;  // All ones for none.
        MDB_bbox_type_tag bbox;
        std::uint32_t label;  // Its label offset: 0 for none, all ones while a link names it.
        std::uint8_t one_way;
    } values{};
    std::vector<scposn_type> points;
};
