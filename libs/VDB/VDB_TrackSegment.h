#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "GEO_Box.h"
#include "GLO_Time.h"
#include "VDB_Stored.h"

namespace vdb {

struct Trackpoint_t {
    bool FuzzyEquals(Trackpoint_t const& other) const;  // The position may be some 3 m off.
    bool operator==(Trackpoint_t const&) const = default;

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    geo::Position_t position;
    glo::Optional_t<glo::Time_t> time;
    glo::Optional_t<double> depth;
    glo::Optional_t<double> temperature;
};

// A run of track points with their statistics, which every change keeps up to date.
class TrackSegment_t {
    using Points_t = std::list<Trackpoint_t>;

public:
    using iterator = Points_t::iterator;
    using const_iterator = Points_t::const_iterator;

    static constexpr std::size_t mcFullSize = 100;

    // A sum over steps from one point to the next. Each step counts as one point.
    struct Stats_t {
        Stats_t() = default;
        Stats_t(Trackpoint_t const& from, Trackpoint_t const& to);

        Stats_t& operator+=(Stats_t const& other);  // Leaves the first and the last point alone.
        void add_back(Stats_t const& other);
        void add_front(Stats_t const& other);

        double Area() const;  // Square metres within the ring that a step from the last point to the first closes.

        geo::Box_t box;
        double distance = 0;  // Metres.
        std::uint32_t pointCount = 0;
        glo::Optional_t<glo::TimeSpan_t> timeSpan;  // Of the steps that have a time at both ends.
        glo::Optional_t<Trackpoint_t> firstPoint;
        glo::Optional_t<Trackpoint_t> lastPoint;
        double areaSum = 0;  // Twice the signed area, in square semicircles.
        geo::Semicircle_t minLat = geo::gcMaxLat;
        geo::Semicircle_t maxLat = geo::gcMinLat;
    };

    TrackSegment_t() = default;
    explicit TrackSegment_t(Trackpoint_t const& point) { push_back(point); }

    iterator begin() { return mPoints.begin(); }
    iterator end() { return mPoints.end(); }
    const_iterator begin() const { return mPoints.begin(); }
    const_iterator end() const { return mPoints.end(); }
    Trackpoint_t const& front() const { return mPoints.front(); }
    Trackpoint_t const& back() const { return mPoints.back(); }
    std::size_t size() const { return mPoints.size(); }
    bool empty() const { return mPoints.empty(); }
    bool full() const { return size() == mcFullSize; }

    // These two take constant time. The others work the statistics out anew.
    void push_back(Trackpoint_t const& point);
    void push_front(Trackpoint_t const& point);
    void pop_front() { erase(begin()); }
    iterator erase(iterator position) { return erase(position, std::next(position)); }
    iterator erase(iterator first, iterator last);
    void splice(iterator position, TrackSegment_t& other, iterator first, iterator last);
    void splice(iterator position, TrackSegment_t& other) { splice(position, other, other.begin(), other.end()); }

    // Those of a stretch include the step from its last point to the one after it.
    Stats_t const& Stats() const { return mStats; }
    Stats_t Stats(const_iterator first, const_iterator last) const;
    Stats_t CalcStats(const_iterator first, const_iterator last) const;
    void RecalcStats();

    bool FuzzyEquals(TrackSegment_t const& other) const;

private:
    // A track moves points in many steps, and has the statistics worked out once at the end.
    friend class Track_t;
    Points_t& PointsToEdit();
    void RefreshStats();

    Points_t mPoints;
    Stats_t mStats;
    bool mAreStatsStale = false;
};

}  // namespace vdb
