#include "GEO_Line.h"

#include <cmath>

#include "GEO_Vector.h"
#include "GLO_VectorMath.h"

namespace geo {
namespace {

using glo::Cross;
using glo::Dot;
using glo::Magnitude;

UnitVector_t Blend(UnitVector_t const& a, double ofA, UnitVector_t const& b, double ofB) {
    return {a[0] * ofA + b[0] * ofB, a[1] * ofA + b[1] * ofB, a[2] * ofA + b[2] * ofB};
}

UnitVector_t Divided(UnitVector_t const& a, double divisor) {
    return {a[0] / divisor, a[1] / divisor, a[2] / divisor};
}

// Within metres of a pole, north and east keep their directions but lose their unit length. Whatever is made of
// them passes through here.
UnitVector_t Normalized(UnitVector_t const& a) {
    return Divided(a, Magnitude(a));
}

UnitVector_t Travel(UnitVector_t const& from, UnitVector_t const& direction, double angle) {
    return Blend(from, std::cos(angle), direction, std::sin(angle));
}

Position_t Destination(Vector_t const& vector) {
    UnitVector_t const origin = vector.Origin().Cartesian();
    UnitVector_t north, east;
    NorthEast(origin, north, east);
    double const bearing = vector.Bearing() / glo::gcDegreesPerRadian;
    UnitVector_t const direction = Normalized(Blend(north, std::cos(bearing), east, std::sin(bearing)));

    // The flattening depends on where the way ends, so a first guess is made on the sphere.
    double const angle = vector.Length() / gcWGS84SemiMajorAxis;
    UnitVector_t const guess = Travel(origin, direction, angle);
    return Position_t(Travel(origin, direction, angle - Perturbation(origin[2], guess[2], angle)));
}

}  // namespace

Line_t::Line_t(Vector_t const& vector) : mStart(vector.Origin()), mEnd(Destination(vector)) {}

void Line_t::Project(Position_t const& position, double& distance, Position_t& foot, Relation_t& relation) const {
    UnitVector_t const start = mStart.Cartesian();
    UnitVector_t const end = mEnd.Cartesian();
    UnitVector_t const point = position.Cartesian();
    UnitVector_t const normal = Normal(start, end);

    double const sine = Dot(point, normal);
    double const cosine = Magnitude(Cross(point, normal));
    distance = std::atan2(sine, cosine) * gcWGS84SemiMajorAxis;

    // From a pole of the great circle, all of it is equally near.
    UnitVector_t const nearest = cosine < gcAngularEpsilon ? start : Divided(Blend(point, 1, normal, -sine), cosine);
    if (Dot(Cross(nearest, start), normal) > 0) {
        relation = Relation_t::BeforeStart;
    } else if (Dot(Cross(nearest, end), normal) < 0) {
        relation = Relation_t::BeyondEnd;
    } else {
        relation = Relation_t::Between;
    }
    foot = Position_t(nearest);
}

Polyline_t Line_t::GreatCircle() const {
    constexpr double cStep = 18000 / gcWGS84SemiMajorAxis;

    Polyline_t vertices{mStart};
    if (mStart.Equal(mEnd)) return vertices;

    UnitVector_t const end = mEnd.Cartesian();
    for (UnitVector_t point = mStart.Cartesian(); Magnitude(Cross(point, end)) > cStep;) {
        UnitVector_t north, east;
        NorthEast(point, north, east);
        UnitVector_t const direction = Normalized(Blend(north, Dot(end, north), east, Dot(end, east)));
        point = Normalized(Travel(point, direction, cStep));
        vertices.emplace_back(point);
    }
    vertices.push_back(mEnd);
    return vertices;
}

UnitVector_t Line_t::Normal(UnitVector_t const& a, UnitVector_t const& b) {
    UnitVector_t const normal = Cross(a, b);
    if (Magnitude(normal) > gcAngularEpsilon) return Normalized(normal);

    auto const [x, y, z] = a;
    bool const isPole = std::sqrt(x * x + y * y) < gcAngularEpsilon;
    return isPole ? UnitVector_t{0, z, 0} : UnitVector_t{y, -x, 0};
}

}  // namespace geo
