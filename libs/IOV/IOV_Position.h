#pragma once

#include <cstdint>

#include "GEO_Position.h"

namespace iov {

// A position as receivers send it: semicircles, and no altitude. Its latitude may be anything.
struct Position_t {
    Position_t() = default;
    explicit Position_t(geo::Position_t const& position) : lat(position.Lat().Value()), lon(position.Lon().Value()) {}

    static void Fields(auto& self, auto& io) { io(self.lat, self.lon); }

    bool IsValid() const { return geo::Position_t::IsValidLat(lat); }
    operator geo::Position_t() const { return {lat, lon}; }  // glo::OutOfRange_t unless it is valid.

    std::int32_t lat = 0;
    std::int32_t lon = 0;
};

}  // namespace iov
