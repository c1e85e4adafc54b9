#include "GEO_Box.h"

#include <algorithm>
#include <utility>

#include "DOC_Document.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"

namespace geo {
namespace {

struct Arc_t {
    Semicircle_t west;
    Semicircle_t east;

    bool operator==(Arc_t const&) const = default;
};

constexpr Arc_t cWholeCircle{gcMinLon, gcMaxLon};
constexpr Semidiff_t cHalfTurn(1U << 31);

Arc_t ArcOf(Box_t const& box) {
    return {box.West(), box.East()};
}

bool HasAltitudes(Box_t const& box) {
    return box.Top().IsKnown() && box.Bottom().IsKnown();
}

// Then their arcs are the same, or together they go once around.
bool SpanEachOthersEdges(Box_t const& a, Box_t const& b) {
    return a.LonSpans(b.East()) && a.LonSpans(b.West()) && b.LonSpans(a.East()) && b.LonSpans(a.West());
}

Arc_t JoinedArc(Box_t const& a, Box_t const& b) {
    if (SpanEachOthersEdges(a, b)) return ArcOf(a) == ArcOf(b) ? ArcOf(a) : cWholeCircle;
    if (a.LonOverlaps(b)) {
        return {a.LonSpans(b.West()) ? a.West() : b.West(), a.LonSpans(b.East()) ? a.East() : b.East()};
    }
    return b.West() - a.East() < a.West() - b.East() ? Arc_t{a.West(), b.East()} : Arc_t{b.West(), a.East()};
}

Arc_t SharedArc(Box_t const& a, Box_t const& b) {
    if (SpanEachOthersEdges(a, b)) return ArcOf(a);
    return {a.LonSpans(b.West()) ? b.West() : a.West(), a.LonSpans(b.East()) ? b.East() : a.East()};
}

Semicircle_t ClampedLat(std::int64_t semis) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(semis, gcMinLat, gcMaxLat));
}

}  // namespace

Box_t::Box_t(Line_t const& line) : Box_t(line.Start(), line.End()) {
    Minimize();
}

Box_t::Box_t(Polyline_t const& polyline) {
    Position_t const* previous = polyline.data();
    for (Position_t const& position : polyline) {
        *this |= Box_t(Line_t(*previous, position));
        previous = &position;
    }
}

Box_t::Box_t(Circle_t const& circle) : mIsEmpty(false) {
    InitBox(circle.Center(), circle.Radius(), circle.Radius());
}

bool Box_t::LonOverlaps(Box_t const& other) const {
    // Of two arcs that meet, one begins within the other.
    return !mIsEmpty && !other.mIsEmpty && (LonSpans(other.West()) || other.LonSpans(West()));
}

bool Box_t::Overlaps(Box_t const& other) const {
    return LonOverlaps(other) && North() >= other.South() && other.North() >= South();
}

void Box_t::Minimize() {
    if (mIsEmpty) return;

    Arc_t const arc = Width() > cHalfTurn ? Arc_t{East(), West()} : ArcOf(*this);
    Altitude_t top, bottom;
    if (HasAltitudes(*this)) {
        top = Top();
        bottom = Bottom();
        if (top < bottom) std::swap(top, bottom);
    }
    *this = {std::max(North(), South()), std::min(North(), South()), arc.east, arc.west, top, bottom};
}

void Box_t::InitBox(Position_t const& center, Semidiff_t halfWidth, Semidiff_t halfHeight) {
    Arc_t const arc = halfWidth < cHalfTurn ? Arc_t{center.Lon() - halfWidth, center.Lon() + halfWidth} : cWholeCircle;
    std::int64_t const lat = center.Lat().Value();
    mNE = {ClampedLat(lat + halfHeight.Value()), arc.east, center.Alt()};
    mSW = {ClampedLat(lat - halfHeight.Value()), arc.west, center.Alt()};
}

Box_t& Box_t::operator|=(Box_t const& other) {
    return *this = *this | other;
}

void Box_t::RefuseEmpty() {
    throw glo::OutOfRange_t();
}

Box_t operator|(Box_t const& a, Box_t const& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;

    Altitude_t top, bottom;
    for (Box_t const* box : {&a, &b}) {
        if (!HasAltitudes(*box)) continue;
        if (!top.IsKnown() || top < box->Top()) top = box->Top();
        if (!bottom.IsKnown() || box->Bottom() < bottom) bottom = box->Bottom();
    }
    Arc_t const arc = JoinedArc(a, b);
    return {std::max(a.North(), b.North()), std::min(a.South(), b.South()), arc.east, arc.west, top, bottom};
}

Box_t operator&(Box_t const& a, Box_t const& b) {
    if (!a.Overlaps(b)) return {};

    Altitude_t top, bottom;
    if (HasAltitudes(a) && HasAltitudes(b)) {
        top = std::min(a.Top(), b.Top());
        bottom = std::max(a.Bottom(), b.Bottom());
        if (!(bottom < top)) return {};
    }
    Arc_t const arc = SharedArc(a, b);
    return {std::min(a.North(), b.North()), std::max(a.South(), b.South()), arc.east, arc.west, top, bottom};
}

doc::Output_t& operator<<(doc::Output_t& out, Box_t const& box) {
    out << box.IsEmpty();
    return box.IsEmpty() ? out : out << box.NE() << box.SW();
}

doc::Input_t& operator>>(doc::Input_t& in, Box_t& box) {
    bool isEmpty = false;
    if (!(in >> isEmpty)) return in;
    if (isEmpty) {
        box = {};
    } else {
        Position_t ne, sw;
        in >> ne >> sw;
        box = {ne, sw};
    }
    return in;
}

}  // namespace geo
