/*
 * Removes, moves and regroups the points of a track. Cut unlinks a range for both erasing and
 * splicing, and keeps the rule that each segment after the first starts with a copy of the point
 * before it. Segments that stay are edited through PointsToEdit, which marks their statistics as
 * stale; the track's totals lag behind until RecalcStats or Settle has run. DeFrag brings segments
 * back to a proper size.
 */
#include <algorithm>

#include "VDB_Track.h"

namespace vdb {
namespace {

constexpr std::size_t cFullSize = TrackSegment_t::mcFullSize;
// On average a segment may miss the full size by a fifth.
constexpr std::size_t cToleratedMisfit = cFullSize / 5;

}  // namespace

Track_t::iterator Track_t::ErasePoints(iterator first, iterator last) {
    if (first == end() || first == last) return last;
    Points_t removed;
    iterator const following = Cut(first, last, removed);
    RecalcStats();
    return following;
}

Track_t::iterator Track_t::erase(iterator first, iterator last) {
    iterator const following = ErasePoints(first, last);
    if (!DeFragNeeded()) return following;
    // DeFrag can merge or split the segment that `following` refers to, so the place is carried
    // across as an index.
    std::size_t const index = IndexOf(following);
    DeFrag();
    return At(index);
}

void Track_t::splice(iterator position, Track_t& other, iterator first, iterator last) {
    if (first == other.end() || first == last || position == first || position == last) return;
    // The target must not lie inside the moved range, or it would be unlinked along with the
    // points.
    glo::Assert(!InOrder(first, position) || InOrder(last, position));

    Points_t moved;
    other.Cut(first, last, moved);
    // The end lies in no segment, so the points go behind the last one, or into a new one if there
    // is none.
    if (position == end()) {
        Points_t& points = (empty() ? mSegments.emplace_back() : mSegments.back()).PointsToEdit();
        points.splice(points.end(), moved);
    } else {
        position.mSegment->PointsToEdit().splice(position.mPoint, moved);
    }
    Settle();
    if (&other != this) other.Settle();
}

bool Track_t::DeFragNeeded() const {
    std::size_t misfit = 0;
    for (TrackSegment_t const& segment : mSegments) {
        misfit += std::max(segment.size(), cFullSize) - std::min(segment.size(), cFullSize);
    }
    // If the full size were 100, three segments could be off by 60 points together before this
    // returns true.
    return misfit > cToleratedMisfit * mSegments.size();
}

// A list takes over a whole list at once but has to count a part, so a surplus stays put and the full segments leave.
void Track_t::DeFrag() {
    for (auto segment = mSegments.begin(); segment != mSegments.end();) {
        auto const next = std::next(segment);
        if (segment->size() > cFullSize) {
            Points_t& rest = segment->PointsToEdit();
            Points_t& full = mSegments.emplace(segment)->PointsToEdit();
            full.splice(full.end(), rest, rest.begin(), std::next(rest.begin(), cFullSize));
            // The rest needs a seed again. With a full size of 100, a segment of 250 becomes 100
            // and 151; `segment` still names the rest, which the next pass splits further.
            rest.push_front(full.back());
        } else if (!segment->full() && next != mSegments.end()) {
            Points_t& points = segment->PointsToEdit();
            // This seed repeats the point that will now stand directly before it. Should the
            // merged segment be too long, the next pass splits it.
            next->mPoints.pop_front();
            points.splice(points.end(), next->mPoints);
            mSegments.erase(next);
        } else {
            segment = next;
        }
    }
    // Regrouping leaves the track's own totals as they were, so only the segments need refreshing.
    for (TrackSegment_t& segment : mSegments) segment.RefreshStats();
}

// Positions after `last` stay valid, and so do those before `first`.
Track_t::iterator Track_t::Cut(iterator first, iterator last, Points_t& removed) {
    Points_t& head = first.mSegment->PointsToEdit();
    // `last` stays behind in this segment, so its final point, and with it the next seed, is
    // unchanged.
    if (first.mSegment == last.mSegment) {
        removed.splice(removed.end(), head, first.mPoint, last.mPoint);
        return last;
    }

    removed.splice(removed.end(), head, first.mPoint, head.end());
    for (auto between = std::next(first.mSegment); between != last.mSegment; between = mSegments.erase(between)) {
        between->mPoints.pop_front();
        removed.splice(removed.end(), between->mPoints);
    }
    if (last == end()) {
        // Down to its seed, or to nothing if it is the first, the segment has no point of its own
        // left.
        std::size_t const seeds = first.mSegment == mSegments.begin() ? 0 : 1;
        if (head.size() == seeds) mSegments.erase(first.mSegment);
        return last;
    }

    Points_t& tail = last.mSegment->PointsToEdit();
    // This seed copied a point that has just been removed.
    tail.pop_front();
    removed.splice(removed.end(), tail, tail.begin(), last.mPoint);
    // Only the first segment can run empty, since others keep their seed. The tail then becomes
    // the first and rightly has none.
    if (head.empty()) {
        mSegments.erase(first.mSegment);
        return last;
    }
    // Cutting b up to e from [a b c] [c d e f] leaves [a e] [e f]. The position returned is the e
    // in the head, as the other one is now a seed.
    head.push_back(*last);  // What is left in its old place becomes the seed.
    if (tail.size() == 1) mSegments.erase(last.mSegment);
    return {*this, first.mSegment, std::prev(head.end())};
}

// Counting each segment's last point with the next segment, as its seed, needs no special case for the first.
std::size_t Track_t::IndexOf(iterator position) {
    if (position == end()) return size();
    std::size_t index = std::distance(position.mSegment->begin(), position.mPoint);
    for (auto segment = mSegments.begin(); segment != position.mSegment; ++segment) index += segment->size() - 1;
    return index;
}

Track_t::iterator Track_t::At(std::size_t index) {
    for (auto segment = mSegments.begin(); segment != mSegments.end(); ++segment) {
        if (index < segment->size()) return {*this, segment, std::next(segment->begin(), index)};
        // With two segments of 100, index 100 becomes 1 in the second, the point just behind the
        // seed.
        index -= segment->size() - 1;
    }
    return end();
}

// After points were moved: the statistics, and segments of a proper size.
void Track_t::Settle() {
    auto const isOverfull = [](TrackSegment_t const& segment) { return segment.size() > cFullSize; };
    // The average can be acceptable while a single segment is too long, hence both tests.
    if (DeFragNeeded() || std::ranges::any_of(mSegments, isOverfull)) DeFrag();
    RecalcStats();
}

}  // namespace vdb
