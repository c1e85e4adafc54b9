#pragma once

#include <vector>

#include "GEO_Position.h"
#include "GLO_SmartPtr.h"

namespace geo {

// The base of whatever lies at a fixed position and is shared, such as a point of interest.
class Location_t : public glo::RefCounter_t {
public:
    explicit Location_t(Position_t const& position) : mPosition(position) {}

    Position_t const& Position() const { return mPosition; }

private:
    Position_t mPosition;
};

using LocationPtr_t = glo::SmartPtr_t<Location_t>;
using Locations_t = std::vector<LocationPtr_t>;

}  // namespace geo
