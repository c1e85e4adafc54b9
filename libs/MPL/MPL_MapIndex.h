// A family's map index: for every map id of its search index and traffic file, the product and region (map tile)
// that hold the map. The file lists entries in ascending map id; it is taken as it comes, so find() on an unsorted
// file may miss.
//
// MapIndex(family) keeps the index of one family at a time for the whole process, without a lock: its reference
// lasts until the next call for another family, from one thread at a time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "TDB_InstalledProducts.h"

namespace mpl {

struct ProductMap_t {
    std::uint32_t productId = 0;
    std::uint32_t regionId = 0;
    bool operator==(ProductMap_t const&) const = default;
};

class MapIndex_t {
public:
    using Entry_t = std::pair<std::uint32_t, ProductMap_t>;  // Map id, where it lies.
    using const_iterator = std::vector<Entry_t>::const_iterator;

    // Appends the entries of the family's file, which it must have. tdb::BadProductInstallation_t with the family's
    // name when the file does not open, fails to read or is no map index; then nothing is appended. A partial entry
    // at the end is dropped.
    void Open(tdb::Family_t const& family);
    void Close();
    bool IsOpen() const { return !mEntries.empty(); }
    std::uint16_t Family() const { return mFamily; }

    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    const_iterator find(std::uint32_t const& mapId) const;
    const_iterator find_by_mapped(const_iterator first, const_iterator last, ProductMap_t const& map) const;

private:
    friend MapIndex_t& MapIndex(std::uint16_t family);

    std::uint16_t mFamily = 0;
    std::vector<Entry_t> mEntries;
};

// The cached index, switched to the family first. A family without a map index is cached as not open; family 0 gives
// the empty index. tdb::Exception_t for a family that is not installed, and the error of Open() for a file that is
// missing, unreadable or damaged: then no family is cached, and the next call tries the file again.
MapIndex_t& MapIndex(std::uint16_t family);

}  // namespace mpl
