// Which collation table a product's names are ordered by: the two ids that pick the table in a ".SRT" file, the
// file's name, whether it lies in the family's search-index folder or in the base-map folder, and the encoding of
// the product's names. Worked out once per product and kept for the life of the process.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "THR_CriticalSection.h"

namespace mpl {

class MapDirectory_t;
class Map_t;

struct MapSortInfo_t {
    MapSortInfo_t() = default;
    explicit MapSortInfo_t(MapDirectory_t const& directory);       // From an open search index.
    MapSortInfo_t(Map_t const& map, std::string const& sortFile);  // From an open map.

    std::uint16_t sortId = 0;
    std::uint16_t secondSortId = 0;  // Without bit 15.
    bool fromIndex = false;
    std::string sortFileName;  // Without extension; empty: no collation table.
    std::uint32_t encoding = 0;
};

class MapSorting_t {
public:
    MapSortInfo_t Find(std::uint32_t productId);  // Loads it the first time; a failed load is tried again.
    // From the family's open search index, else from the product's base map: the sort file of the first map's name,
    // when the folder has one. A product with neither gets no sort file and its code page as its encoding.
    MapSortInfo_t Load(std::uint32_t productId) const;

private:
    thr::CriticalSection_t mSection;
    std::map<std::uint32_t, MapSortInfo_t> mInfos;
};

MapSorting_t& MapSorting();

}  // namespace mpl
