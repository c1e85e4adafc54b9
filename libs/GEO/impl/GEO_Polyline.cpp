#include "GEO_Polyline.h"

#include <algorithm>

#include "DOC_Document.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"
#include "GLO_Cast.h"

namespace geo {

Polyline_t::Polyline_t(Circle_t const& circle, std::uint32_t count, double startBearing, double endBearing) {
    glo::Assert(count >= 2);
    if (circle.Radius().Value() == 0) return;

    double const start = NormalizeBearing(startBearing);
    double const end = NormalizeBearing(endBearing);
    double const sweep = start < end ? end - start : end + gcDegreesPerTurn - start;

    Vector_t spoke(circle.Center(), circle.Radius().Value() * gcMetersPerSemi, start);
    while (size() < count) {
        push_back(Line_t(spoke).End());
        spoke = {spoke.Origin(), spoke.Length(), spoke.Bearing() + sweep / count};
    }
}

double Polyline_t::length() const {
    double sum = 0;
    for (std::size_t i = 1; i < size(); ++i) sum += Distance((*this)[i - 1], (*this)[i]);
    return sum;
}

void Polyline_t::reverse() {
    std::reverse(begin(), end());
}

// By index, as the other may be this one.
Polyline_t& Polyline_t::operator+=(Polyline_t const& other) {
    for (std::size_t i = 0, count = other.size(); i < count; ++i) push_back(other[i]);
    return *this;
}

doc::Output_t& operator<<(doc::Output_t& out, Polyline_t const& polyline) {
    out << glo::small_cast<std::uint32_t>(polyline.size());
    for (Position_t const& position : polyline) out << position;
    return out;
}

// The count is not trusted: room is made as the positions come.
doc::Input_t& operator>>(doc::Input_t& in, Polyline_t& polyline) {
    std::uint32_t count = 0;
    Polyline_t read;
    in >> count;
    while (in && read.size() < count) in >> read.emplace_back();
    if (in) polyline = std::move(read);
    return in;
}

}  // namespace geo
