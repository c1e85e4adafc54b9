#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>

#include "GEO_Circle.h"
#include "VDB_Appearance.h"
#include "VDB_Links.h"
#include "VDB_TrackSegment.h"

namespace thr {
class Event_t;
class Progress_t;
}  // namespace thr

namespace vdb {

class Track_t;

// Decides how the points of a live log enter a track.
class TrackFilterIntf_t {
public:
    virtual ~TrackFilterIntf_t() = default;

    virtual bool Filter(Track_t& track, Trackpoint_t const& point) = 0;  // True if it removed the former end point.
    virtual std::unique_ptr<TrackFilterIntf_t> Clone() const = 0;
};

// A recorded line of points. They are kept in segments of at most 100, so that statistics and searches can take a
// segment at a time; segments mean nothing to the user. Each segment but the first begins with its seed, a copy of
// the point before it, so that every step lies within one segment. Iterators, size() and documents skip the seeds.
class Track_t {
public:
    using Segments_t = std::list<TrackSegment_t>;
    using Stats_t = TrackSegment_t::Stats_t;
    using value_type = Trackpoint_t;

    // The end stays where it is when stepped forward. Erasing, splicing and DeFrag() spoil all but those they return.
    template <class Track>
    class iterator_base {
        static constexpr bool mcIsConst = std::is_const_v<Track>;
        using SegmentAt_t = std::conditional_t<mcIsConst, Segments_t::const_iterator, Segments_t::iterator>;
        using PointAt_t = std::conditional_t<mcIsConst, TrackSegment_t::const_iterator, TrackSegment_t::iterator>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Trackpoint_t;
        using difference_type = std::ptrdiff_t;
        using pointer = typename PointAt_t::pointer;
        using reference = typename PointAt_t::reference;

        iterator_base() = default;

        template <std::same_as<Track_t> Modifiable>
        requires mcIsConst iterator_base(iterator_base<Modifiable> const& other)
            : mTrack(other.mTrack), mSegment(other.mSegment), mPoint(other.mPoint) {}

        reference operator*() const { return *mPoint; }
        pointer operator->() const { return &*mPoint; }

        iterator_base& operator++() {
            if (IsEnd() || ++mPoint != mSegment->end()) return *this;
            ++mSegment;
            mPoint = IsEnd() ? PointAt_t() : std::next(mSegment->begin());
            return *this;
        }
        iterator_base& operator--() {
            if (mTrack->empty()) return *this;
            if (IsEnd()) mPoint = (--mSegment)->end();
            --mPoint;
            LeaveSeed();
            return *this;
        }
        iterator_base operator++(int) { return std::exchange(*this, std::next(*this)); }
        iterator_base operator--(int) { return std::exchange(*this, std::prev(*this)); }

        bool operator==(iterator_base const&) const = default;

    private:
        friend class Track_t;

        iterator_base(Track& track, SegmentAt_t segment, PointAt_t point)
            : mTrack(&track), mSegment(segment), mPoint(point) {}

        bool IsEnd() const { return mSegment == mTrack->mSegments.end(); }
        void LeaveSeed() {
            if (mPoint != mSegment->begin() || mSegment == mTrack->mSegments.begin()) return;
            mPoint = std::prev((--mSegment)->end());
        }

        Track* mTrack = nullptr;
        SegmentAt_t mSegment;
        PointAt_t mPoint;
    };

    using track_iterator = iterator_base<Track_t>;
    using iterator = track_iterator;
    using const_iterator = iterator_base<Track_t const>;

    Track_t() { InitFilter(); }

    iterator begin() { return empty() ? end() : iterator(*this, mSegments.begin(), mSegments.front().begin()); }
    iterator end() { return {*this, mSegments.end(), {}}; }
    const_iterator begin() const { return const_cast<Track_t&>(*this).begin(); }
    const_iterator end() const { return {*this, mSegments.end(), {}}; }
    bool empty() const { return mSegments.empty(); }
    std::size_t size() const { return mStats.pointCount; }
    Segments_t const& Segments() const { return mSegments; }

    void push_back(Trackpoint_t const& point);  // In constant time, statistics included.
    void clear();                               // Only the points go.

    bool FilteredAppend(Trackpoint_t const& point) { return mFilter.owned->Filter(*this, point); }
    void ChangeFilter(TrackFilterIntf_t const& filter) { mFilter.owned = filter.Clone(); }
    void InitFilter();  // Back to the NullFilter_t.

    Stats_t const& Stats() const { return mStats; }
    Stats_t Stats(const_iterator first, const_iterator last) const;  // With the step that leads to `last`.
    void RecalcStats();

    static bool InOrder(const_iterator earlier, const_iterator later);  // Both must be points of one track.

    // These give the position after the erased points. erase() also refills the segments if that is due.
    iterator ErasePoints(iterator first, iterator last);
    iterator erase(iterator first, iterator last);

    // Moves points of another track, or of this one, to just before a position that is not among them.
    void splice(iterator position, Track_t& other, iterator first, iterator last);

    bool DeFragNeeded() const;  // The segments are more than a fifth off their full size, on average.
    void DeFrag();

    // Thins out the points between two until at most `target` are left, those two included. Each removed point is
    // a step of progress. On cancel it raises glo::Terminate_t, and what was removed so far stays removed.
    void DouglasFilter(iterator first, iterator last, std::uint32_t target, thr::Progress_t& progress,
                       thr::Event_t const& cancel);

    // The point nearest to the centre, of those within the circle or at an end of a step that crosses it; else end().
    iterator ClosestPoint(geo::Circle_t const& circle);

    bool FuzzyEquals(Track_t const& other) const;  // Segment by segment.

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);  // The filter is not stored: the track gets the NullFilter_t.

    bool display = true;
    Color_t color = Color_t::Default;
    Links_t links;

private:
    using Points_t = TrackSegment_t::Points_t;
    struct Deviation_t;
    struct Round_t;

    // A copy of a track has a filter of its own.
    struct Filter_t {
        Filter_t() = default;
        Filter_t(Filter_t const& other) : owned(other.owned->Clone()) {}
        Filter_t& operator=(Filter_t const& other);

        std::unique_ptr<TrackFilterIntf_t> owned;
    };

    // These leave the statistics stale.
    iterator Cut(iterator first, iterator last, Points_t& removed);
    Round_t DouglasFilterRec(iterator first, iterator& last, Deviation_t const& tolerance, thr::Progress_t& progress,
                             thr::Event_t const& cancel);

    static Deviation_t CalcMaxDistanceFromLine(iterator first, iterator last, iterator& farthest);
    std::size_t IndexOf(iterator position);
    iterator At(std::size_t index);
    void Settle();

    Segments_t mSegments;
    Stats_t mStats;
    Filter_t mFilter;
};

// The base of filters that look back along the track.
class TrackFilter_t : public TrackFilterIntf_t {
protected:
    bool mIsFirstPoint = true;
    Track_t::track_iterator mAnchor;
    Track_t::track_iterator mPrevious;
};

// Appends every point.
class NullFilter_t final : public TrackFilter_t {
public:
    bool Filter(Track_t& track, Trackpoint_t const& point) override;
    std::unique_ptr<TrackFilterIntf_t> Clone() const override { return std::make_unique<NullFilter_t>(*this); }
};

}  // namespace vdb
