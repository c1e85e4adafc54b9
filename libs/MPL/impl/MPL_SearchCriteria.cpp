/*
 * Remembers a map's resolution, boxes and type filters on construction and writes them back
 * through the map's setters on destruction, so they can be changed in between.
 */
#include "MPL_SearchCriteria.h"

namespace mpl {

SearchCriteria_t::SearchCriteria_t(Map_t const& map)
    : mMap(map),
      mResolution(map.Resolution()),
      mBox(map.BoundingBox()),
      mExclusion(map.ExclusionaryBoundingBox()),
      mAreas(map.AreaTypes()),
      mLines(map.LineTypes()),
      mPoints(map.PointTypes()) {}

SearchCriteria_t::~SearchCriteria_t() {
    mMap.Resolution(mResolution);
    mMap.BoundingBox(mBox);
    mMap.ExclusionaryBoundingBox(mExclusion);
    mMap.ValidAreaTypes(mAreas);
    mMap.ValidLineTypes(mLines);
    mMap.ValidPointTypes(mPoints);
}

}  // namespace mpl
