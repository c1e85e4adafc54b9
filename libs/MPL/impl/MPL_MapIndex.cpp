#include "MPL_MapIndex.h"

#include <algorithm>

#include "BIN_FileStream.h"
#include "GLO_Assert.h"
#include "Platform_FileSystem.h"
#include "TDB_Exception.h"
#include "TDB_Registry.h"

namespace mpl {
namespace {

constexpr std::uint32_t gcMagic = 0x7864694D;  // "Midx"
constexpr std::uint32_t gcEntrySize = 12;

// Old installations name this product without its number.
constexpr std::uint32_t gcUnnumberedProduct = 0x002C0000;

}  // namespace

void MapIndex_t::Open(tdb::Family_t const& family) {
    glo::Assert(family.IdxFile().IsKnown());
    std::wstring const& path = family.IdxFile().Value();
    bin::ifstream in(path);
    auto const reason = [&] {
        return in.SystemError() != 0 ? L" (" + platform::SystemReason(in.SystemError()) + L")" : std::wstring();
    };
    if (!in.isopen() || in.fail())
        throw tdb::BadProductInstallation_t(family.Name(), L"Couldn't open index file: " + path + reason() + L"\n");
    auto const unreadable = [&] {
        return tdb::BadProductInstallation_t(family.Name(), L"Couldn't read index file: " + path + reason() + L"\n");
    };
    std::uint32_t magic = 0, third = 0, count = 0;
    std::uint16_t unused = 0;
    in >> magic >> unused >> third >> count;
    if (in.bad()) throw unreadable();
    if (in.fail() || magic != gcMagic || third <= 11)
        throw tdb::BadProductInstallation_t(family.Name(), L"Not a map index file: " + path + L"\n");
    // The entries run to the end of the file, but a file that holds fewer than its count was cut short: the maps that
    // it lost would be missing from every selection that it is asked to cover.
    std::uint32_t const room = in.RemainingSize() / gcEntrySize;
    if (room < count) {
        throw tdb::BadProductInstallation_t(family.Name(), L"Index file cut short, holding " + std::to_wstring(room) +
                                                               L" of its " + std::to_wstring(count) + L" entries: " +
                                                               path + L"\n");
    }
    std::size_t const before = mEntries.size();
    mEntries.reserve(before + count);
    for (;;) {
        std::uint32_t mapId = 0;
        ProductMap_t map;
        in >> mapId >> map.productId >> map.regionId;
        if (in.fail()) break;
        if (map.productId == gcUnnumberedProduct) map.productId = gcUnnumberedProduct + 1;
        mEntries.emplace_back(mapId, map);
    }
    // Only the end of the file ends the entries: a read that failed on the way is no shorter index.
    if (in.bad()) {
        mEntries.resize(before);
        throw unreadable();
    }
}

void MapIndex_t::Close() {
    mFamily = 0;
    mEntries.clear();
}

MapIndex_t::const_iterator MapIndex_t::find(std::uint32_t const& mapId) const {
    auto const found = std::lower_bound(mEntries.begin(), mEntries.end(), mapId,
                                        [](Entry_t const& entry, std::uint32_t id) { return entry.first < id; });
    return found != mEntries.end() && found->first == mapId ? found : mEntries.end();
}

MapIndex_t::const_iterator MapIndex_t::find_by_mapped(const_iterator first, const_iterator last,
                                                      ProductMap_t const& map) const {
    return std::find_if(first, last, [&](Entry_t const& entry) { return entry.second == map; });
}

MapIndex_t& MapIndex(std::uint16_t family) {
    static MapIndex_t index;
    if (index.mFamily == family) return index;
    index.Close();
    if (family == 0) return index;
    tdb::Families_t const& families = tdb::Registry().Families();
    auto const found = families.find(family);
    if (found == families.end()) throw tdb::Exception_t(L"Looking for Family ID: " + std::to_wstring(family));
    if (found->second.IdxFile().IsKnown()) {
        try {
            index.Open(found->second);
        } catch (...) {
            index.Close();  // So that the next call reads the file again.
            throw;
        }
    }
    index.mFamily = family;
    return index;
}

}  // namespace mpl
