/*
 * Answers which sort ids, sort file name and encoding the names of a product's maps follow. Find
 * keeps one record per product id and calls Load on a miss. Load asks the open map directory
 * first, then a map of the installed base map, and otherwise returns a record in which it has set
 * only the product's code page.
 */
#include "MPL_MapSorting.h"

#include <algorithm>

#include "GLO_Encoding.h"
#include "MPL_Databases.h"
#include "MPL_Map.h"
#include "MPL_MapDirectory.h"
#include "TDB_ProductDir.h"

namespace mpl {
namespace {

// Keeps the low 15 bits of a second sort id, so 0x8005 becomes 0x0005.
constexpr std::uint16_t gcSortIdBits = 0x7FFF;

}  // namespace

// The length is capped at the field's size because sort_name may fill it without a terminating
// zero.
MapSortInfo_t::MapSortInfo_t(MapDirectory_t const& directory)
    : sortId(directory.WorkArea().mdr.values.sort_id),
      secondSortId(static_cast<std::uint16_t>(directory.WorkArea().mdr.values.second_sort_id & gcSortIdBits)),
      fromIndex(true),
      sortFileName(directory.WorkArea().values.sort_name,
                   strnlen(directory.WorkArea().values.sort_name, sizeof directory.WorkArea().values.sort_name)),
      encoding(directory.Encoding()) {}

MapSortInfo_t::MapSortInfo_t(Map_t const& map, std::string const& sortFile)
    : sortId(map.WorkArea()->lbl.values.sort_id),
      secondSortId(static_cast<std::uint16_t>(map.WorkArea()->lbl.values.second_sort_id & gcSortIdBits)),
      sortFileName(sortFile),
      encoding(map.Encoding()) {}

// Load runs under the lock, and its result is cached even when no map was found. If it throws,
// nothing is stored and the next call tries again.
MapSortInfo_t MapSorting_t::Find(std::uint32_t productId) {
    thr::SmartCriticalSection_t const lock(mSection);
    auto found = mInfos.find(productId);
    if (found == mInfos.end()) found = mInfos.emplace(productId, Load(productId)).first;
    return found->second;
}

MapSortInfo_t MapSorting_t::Load(std::uint32_t productId) const {
    MapDirectory_t const& directory = MapDirectory(productId);
    if (directory.IsOpen()) return MapSortInfo_t(directory);
    tdb::Product_t const& product = tdb::ProductDir().FindProduct(productId);
    MapSortInfo_t none;
    none.encoding = static_cast<std::uint32_t>(product.Header().codePage);
    if (product.Installation().baseMapFolder.empty()) return none;
    MapsDatabase_t const database = OpenBaseMapDatabase(product, L"");
    std::vector<std::wstring> const maps = database.FindAllMaps();
    if (maps.empty()) return none;
    std::wstring mapName = maps.front();
    std::wstring sortName;
    std::vector<std::wstring> const sorts = database.FindAllSort();
    // The first sort file is used only if it is also listed as a map; otherwise the first map is
    // opened with an empty sort name.
    if (!sorts.empty() && std::find(maps.begin(), maps.end(), sorts.front()) != maps.end()) {
        mapName = sortName = sorts.front();
    }
    Map_t const map(productId, database, mapName, sortName);
    return MapSortInfo_t(map, glo::string(sortName, win::AsciiEncoding()));
}

MapSorting_t& MapSorting() {
    thr::SmartCriticalSection_t const lock(glo::SingletonCriticalSection());
    static MapSorting_t sorting;
    return sorting;
}

}  // namespace mpl
