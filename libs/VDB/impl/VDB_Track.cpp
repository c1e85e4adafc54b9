/*
 * Keeps a track as a list of segments of limited size, with statistics for the whole beside those
 * of each segment. Every segment after the first begins with a seed, a copy of the last point
 * before it, so that distance and area run on across the boundary; totals must count that point
 * once. Appending updates the totals in place, while RecalcStats rebuilds them from the segments
 * after other edits.
 */
#include "VDB_Track.h"

#include <algorithm>

#include "VDB_Geometry.h"
#include "VDB_Layout.h"

namespace vdb {
namespace {

constexpr auto cLayout = [](auto& document, auto& track) {
    Transfer(document, track.display, track.color);
    TransferList(document, track);
    Transfer(document, track.links);
};

// Continues the statistics with those of a segment, or of its start. Its seed is counted already.
void AddAfterSeed(Track_t::Stats_t& stats, Track_t::Stats_t const& more) {
    stats.add_back(more);
    --stats.pointCount;
}

}  // namespace

// The last segment's sums are taken out of the track's, and put back once it has grown.
void Track_t::push_back(Trackpoint_t const& point) {
    if (empty()) {
        mSegments.emplace_back();
    } else if (mSegments.back().full()) {
        mSegments.emplace_back(mSegments.back().back());
    } else {
        // Only sums have to be taken out. The box and the latitude extremes may stay, since adding
        // the same segment again cannot widen them.
        Stats_t const& former = mSegments.back().Stats();
        mStats.distance -= former.distance;
        mStats.areaSum -= former.areaSum;
        if (mStats.timeSpan.IsKnown()) mStats.timeSpan.Value() -= former.timeSpan.ValueOr({});
    }
    // add_back would count the whole last segment again. With 500 points in the track and 101 in
    // the grown segment it gives 601, so the saved count plus one replaces it.
    std::uint32_t const count = mStats.pointCount;
    mSegments.back().push_back(point);
    mStats.add_back(mSegments.back().Stats());
    mStats.pointCount = count + 1;
}

void Track_t::clear() {
    mSegments.clear();
    mStats = {};
}

void Track_t::InitFilter() {
    ChangeFilter(NullFilter_t());
}

Track_t::Stats_t Track_t::Stats(const_iterator first, const_iterator last) const {
    if (first == end() || first == last) return {};
    if (first == begin() && last == end()) return mStats;
    auto segment = first.mSegment;
    if (segment == last.mSegment) return segment->Stats(first.mPoint, last.mPoint);

    // Three pieces: the rest of the first segment, the whole segments between, and the beginning
    // of the last one. With `last` at the end there is no third piece.
    Stats_t stats = segment->Stats(first.mPoint, segment->end());
    while (++segment != last.mSegment) AddAfterSeed(stats, segment->Stats());
    if (last != end()) AddAfterSeed(stats, segment->Stats(segment->begin(), last.mPoint));
    return stats;
}

void Track_t::RecalcStats() {
    mStats = {};
    for (TrackSegment_t& segment : mSegments) {
        segment.RefreshStats();
        mStats.add_back(segment.Stats());
    }
    // Each segment but the first brought a seed that was counted before. Three segments of 100
    // points add up to 300 and stand for 298.
    if (!empty()) mStats.pointCount -= static_cast<std::uint32_t>(mSegments.size() - 1);
}

bool Track_t::InOrder(const_iterator earlier, const_iterator later) {
    if (earlier.mTrack != later.mTrack || earlier == later || earlier.IsEnd() || later.IsEnd()) return false;
    // List iterators have no order of their own, so the only way to tell is to walk. Across
    // segments it is enough to walk the segment list.
    auto const reaches = [](auto position, auto goal, auto end) {
        while (position != goal && position != end) ++position;
        return position == goal;
    };
    if (earlier.mSegment == later.mSegment) return reaches(earlier.mPoint, later.mPoint, later.mSegment->end());
    return reaches(earlier.mSegment, later.mSegment, later.mTrack->mSegments.end());
}

Track_t::iterator Track_t::ClosestPoint(geo::Circle_t const& circle) {
    iterator best = end();
    double bestDistance = 0;
    auto const offer = [&](auto segment, auto point) {
        double const distance = geo::Distance(point->position, circle.Center());
        if (best != end() && distance >= bestDistance) return;
        best = {*this, segment, point};
        bestDistance = distance;
    };

    geo::Box_t const box(circle);
    for (auto segment = mSegments.begin(); segment != mSegments.end(); ++segment) {
        if (!segment->Stats().box.Overlaps(box)) continue;
        for (auto point = segment->begin(); point != segment->end(); ++point) {
            auto const next = std::next(point);
            if (IsWithin(point->position, circle)) {
                // On a tie the earlier point stays, as only a smaller distance replaces it.
                offer(segment, point);
            } else if (next != segment->end() && PassesThrough({point->position, next->position}, circle)) {
                // The leg touches the circle although its start lies outside, so both of its ends
                // are candidates.
                offer(segment, point);
                offer(segment, next);
            }
        }
    }
    // A seed can win if only the leg after it touches the circle, because its original in the
    // segment before may not have been offered.
    if (best != end()) best.LeaveSeed();
    return best;
}

bool Track_t::FuzzyEquals(Track_t const& other) const {
    return display == other.display && color == other.color && links == other.links &&
           std::ranges::equal(mSegments, other.mSegments, &TrackSegment_t::FuzzyEquals);
}

void Track_t::Write(doc::Output_t& out) const {
    cLayout(out, *this);
}

void Track_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cLayout);
}

Track_t::Filter_t& Track_t::Filter_t::operator=(Filter_t const& other) {
    // Each holder owns its own clone. `other` must hold a filter, as it is dereferenced unchecked.
    if (this != &other) owned = other.owned->Clone();
    return *this;
}

bool NullFilter_t::Filter(Track_t& track, Trackpoint_t const& point) {
    track.push_back(point);
    return false;
}

}  // namespace vdb
