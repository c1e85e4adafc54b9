// The fields of an adjacency record that the route search and the route builder read, by name.
#pragma once

#include <cstdint>

#include "core/MDB_NodeRecords.h"

namespace mdb {

inline std::uint8_t SpeedClass(MDB_adj_node_info_type const& a) {
    return static_cast<std::uint8_t>((a.adj_flags >> MDB_ADJ_SPEED_SHIFT) & 7u);
}
inline std::uint8_t Bonus(MDB_adj_node_info_type const& a) {
    return a.adj_class & 7u;
}
inline std::uint8_t Mph(MDB_adj_node_info_type const& a) {
    return (a.adj_class >> 3) & 1u;
}
inline std::uint8_t RoadClass(MDB_adj_node_info_type const& a) {
    return static_cast<std::uint8_t>((a.adj_flags >> MDB_ADJ_ROAD_SHIFT) & 7u);
}
inline std::uint8_t LinkLevel(MDB_adj_node_info_type const& a) {
    return static_cast<std::uint8_t>((a.adj_flags >> MDB_ADJ_LEVEL_SHIFT) & 7u);
}
// The record runs along its link's direction.
inline bool Forward(MDB_adj_node_info_type const& a) {
    return (a.adj_flags & MDB_ADJ_FORWARD) != 0;
}
inline std::uint8_t OneWay(MDB_adj_node_info_type const& a) {
    return (a.adj_flags & (MDB_ADJ_ONEWAY_ALONG | MDB_ADJ_ONEWAY_AGAINST)) != 0;
}
inline std::uint8_t Roundabout(MDB_adj_node_info_type const& a) {
    return (a.adj_flags & MDB_ADJ_ROUNDABOUT) != 0;
}

}  // namespace mdb
