#pragma once

#include <cstdint>

#include "MPV_Maneuver.h"

namespace mpl {

struct Coordinate_t {
    std::int32_t value = 0;
};

// A node of a calculated route, as the GPS database sees it. The database carries these numbers and interprets none.
class AbstNode_t {
public:
    virtual ~AbstNode_t() = default;

    virtual std::uint32_t FeatureId() const = 0;
    virtual std::uint32_t FirstFeatureId() const = 0;
    virtual std::uint32_t SecondFeatureId() const = 0;
    virtual std::uint32_t LastFeatureId() const = 0;
    virtual std::uint16_t FeatureCode() const = 0;
    virtual std::uint32_t IntersectionNumber() const = 0;
    virtual Maneuver_t Maneuver() const = 0;
    virtual Coordinate_t NodeCoordinate() const = 0;
    virtual Coordinate_t JumpCoordinate() const = 0;
};

}  // namespace mpl
