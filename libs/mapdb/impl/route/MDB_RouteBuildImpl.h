// What the route's build and MDB_find_route share: the values that stand for none, the unit of goal distances, the
// time of an end piece and the lookup of a map's view.
#pragma once

#include <cstdint>

#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_RouteNodes.h"
#include "roads/MDB_RouteWorkArea.h"
#include "route/MDB_RouteCosts.h"

namespace mdb::build {

using Link_t = MDB_rte_link_type;

constexpr std::uint32_t cNoLink = 0xFFFFFF;
constexpr std::uint32_t cUnitsPerMetre = 107;  // Goal distances as the route search rounds them.

// Seconds for `metres` at a configured speed class: the speed pair's seconds per metre × 1024.
inline std::uint32_t ConfiguredTime(RTE_wa_type const* work, std::uint64_t metres, std::uint32_t speed) {
    std::uint64_t const f = speed < 8 ? work->spd_pairs[speed][1] : 1;
    return RTE_saturate((((metres * f) >> 9) + 1) >> 1);
}

// The time of a goal's end piece by its class byte (speed class, bonus steps, mph), as each pass takes it.
inline std::uint32_t PieceTime(RTE_wa_type const* work, std::uint32_t metres, std::uint32_t classByte, bool pricing) {
    std::uint8_t const speed = classByte & 7u;
    if (!pricing) return ConfiguredTime(work, metres, speed);
    return RTE_spd_dist_to_time_cost(work, metres, speed, (classByte >> 3) & 7u, (classByte >> 6) & 1u);
}

inline std::uint32_t ClassByte(MDB_rte_goal_type const* goal, bool towardsB) {
    return goal->flags >> (towardsB ? MDB_GOAL_CLASS_B_SHIFT : MDB_GOAL_CLASS_A_SHIFT);
}

inline MDB_rte_nod_wa_type* ViewById(RTE_wa_type* work, std::uint32_t mapId) {
    return RTE_get_map_by_id(work, mapId, 1);
}

inline std::uint16_t IndexById(RTE_wa_type const* work, std::uint32_t mapId) {
    for (std::uint16_t i = 0; i < work->map_cnt; ++i) {
        if (work->maps[i]->values.map_id == mapId) return i;
    }
    return 0xFFFF;
}

}  // namespace mdb::build
