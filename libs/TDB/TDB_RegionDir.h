#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

#include "GLO_Exception.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"
#include "TDB_Region.h"

namespace tdb {

// Regions by their ids. A product's directory is filled by Read() and owns all of its regions, at whatever depth;
// a composite region's is filled by AddRegion() and only points at its children.
class RegionDir_t : public glo::RefCounter_t, glo::NonCopyable_t {
public:
    class RegionNotFound_t : public glo::Exception_t {
    public:
        explicit RegionNotFound_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
    };

    class NeedFenwoldBasemapPatch_t : public RegionNotFound_t {
    public:
        explicit NeedFenwoldBasemapPatch_t(glo::Origin_t origin = {});
    };

    explicit RegionDir_t(std::uint32_t productId = 0) : mProductId(productId) {}

    // Reads 'B' and 'L' records up to the first of another type. A parent comes before its children, and no id comes
    // twice, or glo::Exception_t. A file that ends inside a record leaves the stream bad.
    void Read(bin::istream& in);

    void AddRegion(Region_t& region);  // An id that is present keeps its region.
    void Destroy();

    Region_t const& Region(std::uint32_t id) const;  // RegionNotFound_t when there is none.
    std::uint32_t Size() const;                      // Of the regions without a parent.

    void Write(std::wostream& out) const;

private:
    void Adopt(std::unique_ptr<Region_t> region);

    bool mOwnsRegions = false;
    std::uint32_t mProductId;
    std::map<std::uint32_t, Region_t*> mRegions;
    std::vector<std::unique_ptr<Region_t>> mOwnedRegions;
};

bin::istream& operator>>(bin::istream& in, RegionDir_t& regions);
std::wostream& operator<<(std::wostream& out, RegionDir_t const& regions);

}  // namespace tdb
