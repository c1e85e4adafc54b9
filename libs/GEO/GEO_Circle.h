#pragma once

#include "GEO_Position.h"

namespace geo {

// The radius is an arc in semicircles; gcMetersPerSemi turns it into metres.
class Circle_t {
public:
    Circle_t(Position_t const& center, Semidiff_t radius) : mCenter(center), mRadius(radius) {}

    Position_t const& Center() const { return mCenter; }
    Semidiff_t Radius() const { return mRadius; }

private:
    Position_t mCenter;
    Semidiff_t mRadius;
};

}  // namespace geo
