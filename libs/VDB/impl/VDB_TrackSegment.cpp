/*
 * Stores points together with their distance, time span, bounds and area. The statistics are a sum
 * of legs, each a Stats_t made from two neighbouring points, so a push at either end adds just one
 * leg. Other edits go through PointsToEdit, which marks the sum as stale, and RefreshStats
 * rebuilds it. Asking for the statistics of a range does not check that mark, so refresh after
 * editing and before asking.
 */
#include "VDB_TrackSegment.h"

#include <algorithm>
#include <cmath>

#include "GEO_Line.h"
#include "VDB_Layout.h"

namespace vdb {
namespace {

constexpr auto cPointLayout = [](auto& document, auto& point) {
    Transfer(document, point.position, point.time, point.depth);
    // Older documents hold no temperature, and reading one there would consume the data that
    // follows.
    if (Since(document, 106)) Transfer(document, point.temperature);
};

// One term of the shoelace formula.
double AreaTerm(geo::Position_t const& from, geo::Position_t const& to) {
    // Semicircles reach 2^31, so the factors become doubles before their product can overflow an
    // integer.
    return static_cast<double>(from.Lon().Value()) * to.Lat().Value() -
           static_cast<double>(to.Lon().Value()) * from.Lat().Value();
}

}  // namespace

bool Trackpoint_t::FuzzyEquals(Trackpoint_t const& other) const {
    return position.FuzzyEquals(other.position) && time == other.time && depth == other.depth &&
           temperature == other.temperature;
}

void Trackpoint_t::Write(doc::Output_t& out) const {
    cPointLayout(out, *this);
}

void Trackpoint_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cPointLayout);
}

// A leg counts one point, not two. Pushing a, b and c adds the legs a-a, a-b and b-c: three
// points, and two distances that are not zero.
TrackSegment_t::Stats_t::Stats_t(Trackpoint_t const& from, Trackpoint_t const& to)
    : box(geo::Line_t(from.position, to.position)),
      distance(geo::Distance(from.position, to.position)),
      pointCount(1),
      firstPoint(from),
      lastPoint(to),
      areaSum(AreaTerm(from.position, to.position)),
      minLat(std::min(from.position.Lat(), to.position.Lat())),
      maxLat(std::max(from.position.Lat(), to.position.Lat())) {
    if (from.time.IsKnown() && to.time.IsKnown()) {
        // The absolute value lets points in reversed time order add to the span instead of
        // shrinking it.
        timeSpan = glo::TimeSpan_t(std::abs((to.time.Value() - from.time.Value()).Seconds()));
    }
}

TrackSegment_t::Stats_t& TrackSegment_t::Stats_t::operator+=(Stats_t const& other) {
    box |= other.box;
    distance += other.distance;
    pointCount += other.pointCount;
    // An unknown span adds nothing and does not make a known sum unknown.
    if (other.timeSpan.IsKnown()) timeSpan = timeSpan.ValueOr({}) + other.timeSpan.Value();
    areaSum += other.areaSum;
    minLat = std::min(minLat, other.minLat);
    maxLat = std::max(maxLat, other.maxLat);
    return *this;
}

// `other` follows what is here. Its first point therefore matters only if there was none, while
// its last point, if known, takes over.
void TrackSegment_t::Stats_t::add_back(Stats_t const& other) {
    *this += other;
    if (!firstPoint.IsKnown()) firstPoint = other.firstPoint;
    if (other.lastPoint.IsKnown()) lastPoint = other.lastPoint;
}

void TrackSegment_t::Stats_t::add_front(Stats_t const& other) {
    *this += other;
    if (other.firstPoint.IsKnown()) firstPoint = other.firstPoint;
    if (!lastPoint.IsKnown()) lastPoint = other.lastPoint;
}

double TrackSegment_t::Stats_t::Area() const {
    if (!firstPoint.IsKnown() || !lastPoint.IsKnown()) return 0;
    // The leg from the last point back to the first closes the outline. The total is twice the
    // area: a square of side 2 gives 8.
    double const total = areaSum + AreaTerm(lastPoint.Value().position, firstPoint.Value().position);
    auto const middle = static_cast<double>((std::int64_t{minLat.Value()} + maxLat.Value()) / 2);
    // The cosine allows for degrees of longitude narrowing away from the equator, taken at the
    // middle latitude for the whole outline. The absolute value makes the direction of travel
    // irrelevant.
    return std::abs(std::cos(middle / geo::gcSemisPerRadian) * total * 0.5 * geo::gcMetersPerSemi *
                    geo::gcMetersPerSemi);
}

void TrackSegment_t::push_back(Trackpoint_t const& point) {
    // Has to come before the insertion, while back() is still the neighbour.
    mStats.add_back({empty() ? point : back(), point});
    mPoints.push_back(point);
}

void TrackSegment_t::push_front(Trackpoint_t const& point) {
    mStats.add_front({point, empty() ? point : front()});
    mPoints.push_front(point);
}

TrackSegment_t::iterator TrackSegment_t::erase(iterator first, iterator last) {
    if (first != last) PointsToEdit().erase(first, last);
    RefreshStats();
    return last;
}

void TrackSegment_t::splice(iterator position, TrackSegment_t& other, iterator first, iterator last) {
    PointsToEdit().splice(position, other.PointsToEdit(), first, last);
    RefreshStats();
    // If both are the same segment, this does nothing, as the mark was cleared just before.
    other.RefreshStats();
}

TrackSegment_t::Stats_t TrackSegment_t::Stats(const_iterator first, const_iterator last) const {
    return first == begin() && last == end() ? mStats : CalcStats(first, last);
}

TrackSegment_t::Stats_t TrackSegment_t::CalcStats(const_iterator first, const_iterator last) const {
    Stats_t stats;
    for (auto point = first; point != last; ++point) {
        auto const next = std::next(point);
        // Each point brings the leg to its successor, even when that is `last`. For a up to c in
        // [a b c d] this gives two points and the legs a-b and b-c. The segment's final point
        // pairs with itself and adds no distance.
        stats.add_back({*point, next == end() ? *point : *next});
    }
    return stats;
}

void TrackSegment_t::RecalcStats() {
    mStats = CalcStats(begin(), end());
    mAreStatsStale = false;
}

bool TrackSegment_t::FuzzyEquals(TrackSegment_t const& other) const {
    return std::ranges::equal(mPoints, other.mPoints, &Trackpoint_t::FuzzyEquals);
}

// Fetch it anew for each round of edits. Changes through a reference kept beyond RefreshStats
// would not be marked.
TrackSegment_t::Points_t& TrackSegment_t::PointsToEdit() {
    mAreStatsStale = true;
    return mPoints;
}

void TrackSegment_t::RefreshStats() {
    if (mAreStatsStale) RecalcStats();
}

}  // namespace vdb
