/*
 * Tests positions and lines against circles, with distances in metres: IsWithin takes a single
 * position, PassesThrough a line between two ends.
 */
#pragma once

#include <cmath>

#include "GEO_Circle.h"
#include "GEO_Line.h"

namespace vdb {

inline double RadiusInMetres(geo::Circle_t const& circle) {
    return circle.Radius().Value() * geo::gcMetersPerSemi;
}

inline bool IsWithin(geo::Position_t const& position, geo::Circle_t const& circle) {
    // A position exactly on the circle is outside, whereas PassesThrough accepts a line that just
    // touches it.
    return geo::Distance(position, circle.Center()) < RadiusInMetres(circle);
}

// Metres from the line. Unknown when the perpendicular falls outside its ends.
inline glo::Optional_t<double> DistanceBeside(geo::Line_t const& line, geo::Position_t const& position) {
    double distance = 0;
    geo::Position_t foot;
    geo::Line_t::Relation_t relation{};
    line.Project(position, distance, foot, relation);
    if (relation != geo::Line_t::Relation_t::Between) return {};
    return std::abs(distance);
}

inline bool PassesThrough(geo::Line_t const& line, geo::Circle_t const& circle) {
    auto const distance = DistanceBeside(line, circle.Center());
    // The distance is unknown if the centre lies beyond an end of the line, even when that end is
    // inside the circle.
    return distance.IsKnown() && distance.Value() <= RadiusInMetres(circle);
}

}  // namespace vdb
