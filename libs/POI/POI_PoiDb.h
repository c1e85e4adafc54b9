#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "BIN_Stream.h"
#include "GEO_SpatialIndex.h"

namespace poi {

// Ids by category name, or by the path of a bitmap or a clip. Their records are written in the order of the keys.
using Ids_t = std::map<std::wstring, std::uint16_t>;

struct Symbol_t;
// The bitmaps already read, by path; null for one that is no picture that can be used.
using Symbols_t = std::map<std::wstring, std::shared_ptr<Symbol_t>>;

// A finished group: its points in a quadtree, and what they refer to by id.
// Clips, and bitmaps not yet read, are read only as the group is written; one that cannot be used then is left out.
class PoiDb_t {
public:
    // Takes the points, which must be some and all POI_t.
    PoiDb_t(std::wstring name, geo::Locations_t& points, Ids_t audioIds, Ids_t categoryIds, Ids_t symbolIds,
            Symbols_t symbols = {});

    std::size_t PointCount() const { return mIndex.LocationCount(); }
    void Write(bin::ostream& out) const;

private:
    void WriteCategoryRecords(bin::ostream& out) const;
    void WriteSymbolRecords(bin::ostream& out) const;
    void WriteAudioRecords(bin::ostream& out) const;

    std::wstring mName;
    geo::SpatialIndex_t mIndex;
    Ids_t mAudioIds;
    Ids_t mCategoryIds;
    Ids_t mSymbolIds;
    Symbols_t mSymbols;
};

}  // namespace poi
