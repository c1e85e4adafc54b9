#pragma once

#include "GEO_Polyline.h"
#include "GEO_Position.h"

namespace geo {

class Vector_t;

// The shorter piece of the great circle through two positions.
class Line_t {
public:
    enum class Relation_t { BeforeStart, Between, BeyondEnd };  // The ends count as between.

    Line_t(Position_t const& start, Position_t const& end) : mStart(start), mEnd(end) {}
    explicit Line_t(Vector_t const& vector);  // The end has no altitude.

    Position_t const& Start() const { return mStart; }
    Position_t const& End() const { return mEnd; }

    // Drops a perpendicular from the position onto the whole great circle. The distance is in metres, positive to
    // the left of the direction of travel.
    void Project(Position_t const& position, double& distance, Position_t& foot, Relation_t& relation) const;

    // The start, a vertex without altitude every 18 km, and the end. Ends that are Equal() give the start alone,
    // and nearly opposite ones get no vertices between them.
    Polyline_t GreatCircle() const;

    // The pole of the great circle that lies to the left of the way from a to b. Equal or opposite points take
    // their meridian, and its normal is only as long as the cosine of their latitude.
    static UnitVector_t Normal(UnitVector_t const& a, UnitVector_t const& b);

private:
    Position_t mStart;
    Position_t mEnd;
};

}  // namespace geo
