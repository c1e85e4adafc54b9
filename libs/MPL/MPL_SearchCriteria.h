// A scoped change of a map's search settings: each setter applies at once, and the settings that were in force come
// back when it goes, the box before its exclusion because setting a box clears the exclusion. A circle that was set
// gives way to the saved box. The map must outlive it; nested ones restore in reverse order.
#pragma once

#include <cstdint>

#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "MPL_Map.h"

namespace mpl {

class SearchCriteria_t : glo::NonCopyable_t {
public:
    explicit SearchCriteria_t(Map_t const& map);
    ~SearchCriteria_t();

    void Resolution(std::uint8_t resolution) { mMap.Resolution(resolution); }
    void BoundingBox(geo::Box_t const& box) { mMap.BoundingBox(box); }
    void BoundingCircle(geo::Circle_t const& circle) { mMap.SearchCircle(circle); }
    void ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box) { mMap.ExclusionaryBoundingBox(box); }
    void ExclusionaryBoundingCircle(glo::Optional_t<geo::Circle_t> const& circle) {
        mMap.ExclusionarySearchCircle(circle);
    }
    void AreaTypes(Filter_t const& filter) { mMap.ValidAreaTypes(filter); }
    void LineTypes(Filter_t const& filter) { mMap.ValidLineTypes(filter); }
    void PointTypes(Filter_t const& filter) { mMap.ValidPointTypes(filter); }

    // The map's settings now.
    std::uint8_t Resolution() const { return mMap.Resolution(); }
    geo::Box_t BoundingBox() const { return mMap.BoundingBox(); }
    glo::Optional_t<geo::Box_t> ExclusionaryBoundingBox() const { return mMap.ExclusionaryBoundingBox(); }
    Filter_t const& AreaTypes() const { return mMap.AreaTypes(); }
    Filter_t const& LineTypes() const { return mMap.LineTypes(); }
    Filter_t const& PointTypes() const { return mMap.PointTypes(); }

private:
    Map_t const& mMap;
    std::uint8_t mResolution;
    geo::Box_t mBox;
    glo::Optional_t<geo::Box_t> mExclusion;
    Filter_t mAreas, mLines, mPoints;
};

}  // namespace mpl
