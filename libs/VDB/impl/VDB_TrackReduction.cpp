// Douglas-Peucker reduction, in rounds of rising tolerance until few enough points are left.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "THR_Progress.h"
#include "VDB_Track.h"

namespace vdb {
namespace {

// Metres. They are the first tolerances, and the least that each round adds.
constexpr double cDistanceStep = 10;
constexpr double cClimbStep = 1.5;

constexpr double cUnbounded = std::numeric_limits<double>::max();

double Difference(geo::Semicircle_t to, geo::Semicircle_t from) {
    return static_cast<double>(to.Value()) - from.Value();
}

// A straight line on the grid of latitudes and longitudes. Offsets are measured along the axis that it crosses more
// steeply, and heights against an even grade.
class Chord_t {
public:
    Chord_t(geo::Position_t const& start, geo::Position_t const& end) : mStart(start) {
        double const north = Difference(end.Lat(), start.Lat());
        double const east = Difference(end.Lon(), start.Lon());
        mMeasuresLongitude = std::abs(east) < std::abs(north);
        if (north != 0) mSlope = mMeasuresLongitude ? east / north : north / east;
        if (start.Alt().IsKnown() && end.Alt().IsKnown()) {
            mGrade = (end.Alt().Value() - start.Alt().Value()) / geo::Distance(start, end);
        }
    }

    double Offset(geo::Position_t const& point) const {  // Semicircles.
        double const north = Difference(point.Lat(), mStart.Lat());
        double const east = Difference(point.Lon(), mStart.Lon());
        return std::abs(mMeasuresLongitude ? east - mSlope * north : north - mSlope * east);
    }

    double OffsetInMetres(double offset, geo::Position_t const& point) const {
        if (mMeasuresLongitude) offset *= std::cos(point.Lat().Value() / geo::gcSemisPerRadian);
        return offset * geo::gcMetersPerSemi;
    }

    // A chord that ends where it starts has no finite grade. No tolerance could ever cover an infinite climb.
    double Climb(geo::Position_t const& point) const {
        if (!mGrade.IsKnown() || !point.Alt().IsKnown()) return 0;
        double const climb = point.Alt().Value() - mStart.Alt().Value() - mGrade.Value() * geo::Distance(mStart, point);
        return std::isfinite(climb) ? climb : 0;
    }

private:
    geo::Position_t mStart;
    bool mMeasuresLongitude = false;
    double mSlope = 0;
    glo::Optional_t<double> mGrade;
};

}  // namespace

// Metres beside and above a chord.
struct Track_t::Deviation_t {
    double distance = 0;
    double climb = 0;
};

struct Track_t::Round_t {
    Deviation_t smallestExcess = {cUnbounded, cUnbounded};  // The least that was beyond the tolerance.
    std::size_t keptBetween = 0;
};

void Track_t::DouglasFilter(iterator first, iterator last, std::uint32_t target, thr::Progress_t& progress,
                            thr::Event_t const& cancel) {
    constexpr std::size_t cEnds = 2;
    if (target < cEnds || first == last) return;
    glo::Assert(InOrder(first, last));
    if (target == cEnds) {
        erase(std::next(first), last);
        return;
    }

    Deviation_t tolerance = {cDistanceStep, cClimbStep};
    try {
        for (std::size_t count = std::distance(first, last) + 1; count > target;) {
            auto const [excess, keptBetween] = DouglasFilterRec(first, last, tolerance, progress, cancel);
            count = keptBetween + cEnds;
            if (tolerance.distance < excess.distance) tolerance.distance = excess.distance + cDistanceStep;
            if (tolerance.climb < excess.climb) tolerance.climb = excess.climb + cClimbStep;
        }
    } catch (...) {
        RecalcStats();
        throw;
    }
    Settle();
}

// One round. Stretches are split at their farthest point and taken from left to right, so each begins where the one
// before it ended. An excess counts for the next tolerance only if every stretch around it exceeded in the same way.
Track_t::Round_t Track_t::DouglasFilterRec(iterator first, iterator& last, Deviation_t const& tolerance,
                                           thr::Progress_t& progress, thr::Event_t const& cancel) {
    struct Stretch_t {
        iterator last;
        bool countsDistance;
        bool countsClimb;
    };

    Round_t round;
    for (std::vector<Stretch_t> pending = {{last, true, true}}; !pending.empty();) {
        cancel.ThrowIfSet();
        Stretch_t& stretch = pending.back();
        iterator farthest = first;
        Deviation_t const deviation = CalcMaxDistanceFromLine(first, stretch.last, farthest);
        bool const isTooFar = deviation.distance > tolerance.distance;
        bool const isTooHigh = deviation.climb > tolerance.climb;
        if (isTooFar || isTooHigh) {
            Deviation_t& smallest = round.smallestExcess;
            stretch.countsDistance &= isTooFar;
            stretch.countsClimb &= isTooHigh;
            if (stretch.countsDistance) smallest.distance = std::min(smallest.distance, deviation.distance);
            if (stretch.countsClimb) smallest.climb = std::min(smallest.climb, deviation.climb);
            ++round.keptBetween;
            pending.push_back({farthest, stretch.countsDistance, stretch.countsClimb});
        } else {
            Points_t removed;
            first = ++first == stretch.last ? first : Cut(first, stretch.last, removed);
            pending.pop_back();
            if (!removed.empty()) progress += static_cast<std::uint32_t>(removed.size());
        }
    }
    last = first;
    return round;
}

Track_t::Deviation_t Track_t::CalcMaxDistanceFromLine(iterator first, iterator last, iterator& farthest) {
    Chord_t const chord(first->position, last->position);
    double offset = 0;
    double climb = 0;
    for (iterator point = std::next(first); point != last; ++point) {
        double const pointOffset = chord.Offset(point->position);
        double const pointClimb = chord.Climb(point->position);
        if (pointOffset > offset || pointClimb > climb) farthest = point;
        offset = std::max(offset, pointOffset);
        climb = std::max(climb, pointClimb);
    }
    return {chord.OffsetInMetres(offset, farthest->position), climb};
}

}  // namespace vdb
