// The values that stand for "no such one" across the map reader.
//
// Each has the width of the fields that hold it, so a comparison needs no cast: a record number, a link, a node or a
// label is 32 bits; a segment point's index along a link is 16 bits; a link's index in its node's adjacency list is
// 8 bits.
#pragma once

#include <cstdint>

namespace mdb {

inline constexpr std::uint32_t cNone = 0xFFFFFFFF;    // No record, link, node, label or position.
inline constexpr std::uint16_t cNoSegPoint = 0xFFFF;  // No segment point of the link holds the node.
inline constexpr std::uint8_t cNoAdjacency = 255;     // No adjacency: a start, or a move into another map.

}  // namespace mdb
