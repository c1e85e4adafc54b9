// The search index reader's feature-group filter record: one entry of a feature search's type filter. The maps
// library's filter elements are such records, of which they set the group and the subtypes; the reader keeps its place
// in the entry's list in the rest. Positions count from 1 in the section of the list.
#pragma once

#include <cstdint>

struct MDB_mdr_feat_grp_sws_type {
    std::uint32_t position;
    std::uint32_t feature;  // At that position.
    std::uint32_t base;     // The list's first position.
    std::uint32_t length;
    std::uint8_t type;           // The feature group.
    std::uint32_t subtype_mask;  // Bit s admits subtype s; 0 admits every subtype.
    std::uint16_t subclass_key;  // 0xFFFF for a group list.
    std::uint8_t subtype;        // Of the current feature.
    std::uint8_t exhausted;      // No further acceptable feature in the current direction.
};
