/*
 * Chooses and opens the maps of a product, by position or by region number. ChangeProduct comes
 * first: it loads the product's collation into mSort, which the maps opened through the factory
 * then share. A search by position also needs the base map open, since its bounding polygons name
 * the candidate images. Implementations are counted by MapFactory_t handles and owned by a locked
 * cache, which keeps a shared one per thread plus separate unique ones. FindBestMap settles which
 * map in a database suits a position and resolution.
 */
#include "MPL_MapFactory.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>

#include "GEO_Constants.h"
#include "GLO_Encoding.h"
#include "MPB_Exception.h"
#include "MPB_FileHooks.h"
#include "MPB_Filter.h"
#include "MPL_Databases.h"
#include "MPL_MapSorting.h"
#include "TDB_ProductDir.h"
#include "TDB_ProductId.h"
#include "TDB_Registry.h"
#include "WIN_Application.h"
#include "core/MDB_Collation.h"

namespace mpl {
namespace {

constexpr std::uint8_t gcBoundingPolyResolution = 24;
constexpr std::uint32_t gcAreaLabel = 16;

std::wstring LocationText(geo::Position_t const& position, std::uint8_t resolution) {
    std::wostringstream text;
    // Positions are kept in semicircles and shown in degrees. The resolution is widened to int,
    // since a stream would print a byte as a character.
    text << L"Opening map at (lat,lon): " << position.Lat().Value() / geo::gcSemisPerDegree << L", "
         << position.Lon().Value() / geo::gcSemisPerDegree << L"\nResolution: " << int{resolution} << L"\n";
    return text.str();
}

// One grid unit of the resolution around the position: latitudes clamped to the poles, longitudes wrapped.
geo::Box_t GridBox(geo::Position_t const& position, std::uint8_t resolution) {
    if (resolution < 1 || resolution > 32) {
        throw MapException_t(L"Base map resolution " + std::to_wstring(resolution) + L" is outside 1 to 32.\n");
    }
    // The step halves with each bit: resolution 24 gives 256 semicircles each way, 32 gives 1.
    // Resolution 1 gives 2^31, which needs the 64-bit type.
    std::int64_t const d = std::int64_t{1} << (32 - resolution);
    auto const lat = [&](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, geo::gcMinLat, geo::gcMaxLat));
    };
    // Cutting to 32 bits does the wrapping: 2147483647 + 256 becomes -2147483393, just past the
    // 180° line.
    auto const lon = [&](std::int64_t value) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    };
    return geo::Box_t(lat(std::int64_t{position.Lat().Value()} + d), lat(std::int64_t{position.Lat().Value()} - d),
                      lon(std::int64_t{position.Lon().Value()} + d), lon(std::int64_t{position.Lon().Value()} - d));
}

// Runs the action and adds the position to any library exception that passes through. The bare
// rethrow keeps the original object and type, so outer handlers can still tell the kinds apart.
template <class Action>
auto WithLocation(geo::Position_t const& position, std::uint8_t resolution, Action action) {
    try {
        return action();
    } catch (glo::Exception_t& error) {
        error.AppendMessage(LocationText(position, resolution));
        throw;
    }
}

}  // namespace

MapFactoryImpl_t::MapFactoryImpl_t() : mEncoding(win::AsciiEncoding()) {
    MDB_init_srt_work_area(&mSort);
}

MapFactoryImpl_t::~MapFactoryImpl_t() {
    try {
        Close();
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may leave a destructor.
    }
}

// At zero the cache deletes this very object, so no member may be touched after that call.
void MapFactoryImpl_t::RemoveRef() {
    if (mReferences > 0) --mReferences;
    if (mReferences == 0) ThreadsCache().Delete(*this);
}

// Choosing the current product again does nothing, so the collation and base map stay loaded.
// Close zeroes mProductId, so the new id is set after it, and before OpenSortWorkArea, which reads
// it. Product 0 means none.
void MapFactoryImpl_t::ChangeProduct(std::uint32_t productId) {
    if (productId == mProductId) return;
    Close();
    mProductId = productId;
    if (mProductId == 0) return;
    // A product whose collation could not be read is not kept, or the next change to it would pass for done.
    try {
        OpenSortWorkArea();
    } catch (...) {
        Close();
        throw;
    }
}

void MapFactoryImpl_t::Close() {
    // The base map goes first, having been opened with mSort. The sort file is then closed before
    // the reset, which would otherwise lose its handle.
    mBaseMap.Close();
    mdb_fclose(&mSort.file);
    MDB_init_srt_work_area(&mSort);
    mProductId = 0;
}

void MapFactoryImpl_t::OpenSortWorkArea() {
    MapSortInfo_t const info = MapSorting().Find(mProductId);
    // A product without a sort file keeps the freshly initialised work area, and that is not an
    // error.
    if (info.sortFileName.empty()) return;
    std::uint16_t const family = tdb::GetIdFamilyComponent(mProductId);
    // The sort file is looked for either in the family's index database or in the product's base
    // map database, as the sorting entry says.
    MapsDatabase_t const database = info.fromIndex
                                        ? OpenMdrDatabase(tdb::Registry().Families().at(family), thr::Event_t())
                                        : OpenBaseMapDatabase(tdb::ProductDir().FindProduct(mProductId), L"");
    MDB_user_hndl_type handle;
    handle.database = database;
    handle.family_id = family;
    std::string const name = info.sortFileName + ".SRT";
    int status = mdb_fopen(handle, &mSort.file, name.c_str());
    // The sort is read only if the file opened, so one status carries the first failure of either
    // step.
    if (status == 0) status = MDB_open_srt_work_area(&mSort, info.sortId, info.secondSortId);
    mEncoding = info.encoding;
    if (status != 0) {
        // The file may be open even though the sort could not be read from it, so it is closed
        // before raising.
        if (mSort.file) mdb_fclose(&mSort.file);
        throw MapException_t(L"Error opening sort file in database: " + database.Path());
    }
}

void MapFactoryImpl_t::OpenBaseMap(geo::Position_t const& position, std::uint8_t resolution,
                                   std::wstring const& sortName) {
    // An open base map is kept whatever position is asked for; VerifyBaseMap is the step that
    // moves to another one. A product without a base map folder returns quietly with the base map
    // still closed.
    if (mBaseMap.IsOpen()) return;
    tdb::Product_t const& product = tdb::ProductDir().FindProduct(mProductId);
    if (product.Installation().baseMapFolder.empty()) return;
    MapsDatabase_t const database = OpenBaseMapDatabase(product, sortName);
    mBaseMap.Open(mProductId, database, FindBestMap(database, mProductId, position, resolution), mSort);
}

// Needs an open base map, since the database is taken from it. It is reopened only when another
// map in that database suits the position better.
void MapFactoryImpl_t::VerifyBaseMap(geo::Position_t const& position, std::uint8_t resolution) {
    MapsDatabase_t const database = mBaseMap.Database();
    std::wstring const best = FindBestMap(database, mProductId, position, resolution);
    if (best != mBaseMap.Name()) mBaseMap.Open(mProductId, database, best, mSort);
}

// Opens the best match within one named image. FindBestMap answers even when no map covers the
// position, so a caller who needs coverage must check the extents.
Map_t MapFactoryImpl_t::OpenMapAt(std::wstring const& image, geo::Position_t const& position,
                                  std::wstring const& sortName, std::uint8_t resolution) const {
    return WithLocation(position, resolution, [&] {
        MapsDatabase_t const database = OpenMapsDatabase(mProductId, image, sortName);
        return Map_t(mProductId, database, FindBestMap(database, mProductId, position, resolution), mSort);
    });
}

// Searches the base map for bounding polygons near the position, takes each one's label as an
// image name, and returns the first map whose extents hold the position. Needs the base map open.
Map_t MapFactoryImpl_t::OpenMapAt(geo::Position_t const& position, std::wstring const& sortName,
                                  std::uint8_t resolution) const {
    return WithLocation(position, resolution, [&] {
        // Carries no text of its own; WithLocation adds the position on the way out.
        if (!mBaseMap.IsOpen()) throw MapException_t();
        Criteria_t criteria;
        criteria.resolution = gcBoundingPolyResolution;
        // A point is searched as a small box, one unit of the base map's finest grid each way, so
        // a polygon that only comes near the position can turn up too.
        criteria.box = GridBox(position, mBaseMap.MaxResolution());
        criteria.filter = BoundingPolyFilter();
        std::vector<std::wstring> tried;
        // Adds a note about the failing step to reader errors; other exceptions pass through
        // unchanged.
        auto const noted = [](std::wstring const& note, auto step) {
            try {
                return step();
            } catch (MdbException_t& error) {
                error.AppendMessage(note);
                throw;
            }
        };
        auto const areas =
            noted(L"Error finding first map bounding poly\n", [&] { return mBaseMap.FindAreas(criteria); });
        // The increment reads the next polygon and may fail, so it runs inside noted too. It
        // returns a pointer because a lambda with a deduced return type would copy the iterator.
        for (auto area = areas.begin(); area != areas.end();
             noted(L"Error finding map bounding polys\n", [&] { return &++area; })) {
            std::uint32_t const label = area->area.values.label;
            std::wstring const image = noted(L"Error finding map label for id " + std::to_wstring(label) + L"\n",
                                             [&] { return mBaseMap.GetLabel(area->area, gcAreaLabel); });
            // Recorded before the attempt, so the final message also lists the images that failed
            // to open.
            tried.push_back(image);
            try {
                Map_t map = OpenMapAt(image, position, sortName, resolution);
                // The polygon only proposes a map; its real extents decide. A map that does not
                // contain the position is dropped and the search goes on.
                if (map.Extents().Contains(position)) return map;
            } catch (Exception_t const&) {  // A candidate that fails to open is passed over.
            }
        }
        std::wstring message = L"Labels (" + std::to_wstring(tried.size()) + L"):\n";
        for (std::wstring const& label : tried) message += label + L"\n";
        throw MapException_t(message);
    });
}

// Opens an image by region number and looks through its maps for the given id. Without an id, the
// first map listed is returned.
Map_t MapFactoryImpl_t::OpenMap(std::uint32_t region, glo::Optional_t<std::uint32_t> const& mapId,
                                std::wstring const& sortName) const {
    try {
        std::wostringstream digits;
        // Image names have at least eight digits: region 1234567 becomes 01234567.
        digits << std::setw(8) << std::setfill(L'0') << region;
        std::wstring const image = digits.str();
        MapsDatabase_t const database = OpenMapsDatabase(mProductId, image, sortName);
        std::vector<std::wstring> names;
        try {
            names = database.FindAllMaps();
        } catch (MapException_t& error) {
            error.AppendMessage(L"Error finding all maps.\n");
            throw;
        }
        for (std::wstring const& name : names) {
            // The id is known only once a map is open, so the maps are opened in turn until one
            // matches.
            Map_t map(mProductId, database, name, mSort);
            if (!mapId.IsKnown() || map.Id() == mapId.Value()) return map;
        }
        std::wstring message =
            L"Couldn't find map in " + image + L"\nMap names (" + std::to_wstring(names.size()) + L"):\n";
        for (std::wstring const& name : names) message += name + L", ";
        throw MapException_t(message + L"\n");
    } catch (glo::Exception_t& error) {
        std::wstring note =
            L"Opening map\nMap product, leaf: " + std::to_wstring(mProductId) + L", " + std::to_wstring(region) + L"\n";
        if (mapId.IsKnown()) note += L"Map id: " + std::to_wstring(mapId.Value()) + L"\n";
        error.AppendMessage(note);
        throw;
    }
}

MapFactory_t& MapFactory_t::operator=(MapFactory_t const& other) {
    if (mImpl != other.mImpl) {
        // The new implementation is counted before the old one is released. RemoveRef may delete
        // the old one, so it comes last, when this handle already points elsewhere.
        other.mImpl->AddRef();
        MapFactoryImpl_t* const old = mImpl;
        mImpl = other.mImpl;
        old->RemoveRef();
    }
    return *this;
}

MapFactory_t::~MapFactory_t() {
    try {
        mImpl->RemoveRef();
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may leave a destructor.
    }
}

// The cache owns the implementations in both lists; handles only count references to them.
ThreadsCache_t::~ThreadsCache_t() {
    try {
        for (auto& [thread, factory] : mShared) delete factory;
        mShared.clear();
        for (MapFactoryImpl_t* factory : mUnique) delete factory;
        mUnique.clear();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the process is ending.
    }
}

// Handles taken on one thread share one implementation, and so its product and base map. Once its
// count falls to zero it is removed, and the next call starts with a new one.
MapFactory_t ThreadsCache_t::Shared() {
    thr::SmartCriticalSection_t const lock(mSection);
    auto [entry, added] = mShared.try_emplace(win::GetThreadId(), nullptr);
    if (added) entry->second = new MapFactoryImpl_t();  // NOLINT(cppcoreguidelines-owning-memory): the cache owns it.
    return MapFactory_t(*entry->second);
}

// Gives an implementation that no later call hands out, so changing its product does not disturb
// the thread's shared factory.
MapFactory_t ThreadsCache_t::Unique() {
    thr::SmartCriticalSection_t const lock(mSection);
    mUnique.push_back(new MapFactoryImpl_t());  // NOLINT(cppcoreguidelines-owning-memory): the cache owns it.
    return MapFactory_t(*mUnique.back());
}

// Finds the implementation by address, first among the shared, then among the unique ones; an
// unknown address does nothing. The comparison goes over all threads' entries, so the last handle
// may be released on a different thread.
void ThreadsCache_t::Delete(MapFactoryImpl_t const& factory) {
    thr::SmartCriticalSection_t const lock(mSection);
    for (auto entry = mShared.begin(); entry != mShared.end(); ++entry) {
        if (entry->second == &factory) {
            delete entry->second;
            mShared.erase(entry);
            return;
        }
    }
    if (auto const found = std::find(mUnique.begin(), mUnique.end(), &factory); found != mUnique.end()) {
        delete *found;
        mUnique.erase(found);
    }
}

// The singleton lock guards only the construction of the cache and is released on return; the
// cache's methods take their own lock.
ThreadsCache_t& ThreadsCache() {
    thr::SmartCriticalSection_t const lock(glo::SingletonCriticalSection());
    static ThreadsCache_t cache;
    return cache;
}

MapFactory_t MapFactory() {
    return ThreadsCache().Shared();
}

MapFactory_t UniqueMapFactory() {
    return ThreadsCache().Unique();
}

Map_t OpenMdrMap(std::uint16_t family, std::uint32_t mapId) {
    ProductMap_t const where = FindMapInFamily(family, mapId);
    MapFactory_t factory = MapFactory();
    // This is the thread's shared factory, so other handles on this thread see the product change
    // as well.
    factory.ChangeProduct(where.productId);
    return factory.OpenMap(where.regionId, mapId, L"");
}

// Picks among the maps that contain the position by their resolution range. The extents and ranges
// are gathered on the first call and kept with the database, so later calls open no maps.
std::wstring FindBestMap(MapsDatabase_t const& database, std::uint32_t productId, geo::Position_t const& position,
                         std::uint8_t resolution) {
    using Impl_t = MapsDatabaseImpl_t;
    Impl_t const& impl = database.Impl();
    if (impl.MapInfos().empty()) {
        std::vector<std::wstring> const names = database.FindAllMaps();
        std::vector<Impl_t::MapInfo_t> infos;  // Kept only when every map opened.
        // A lone map is the answer whatever its extents, so it is listed without being opened.
        if (names.size() == 1) {
            infos.push_back({names.front(), {}, {}});
        } else {
            for (std::wstring const& name : names) {
                Map_t const map(productId, database, name, L"");
                MDB_map_info_type const& info = map.Info();
                Impl_t::Resolution_t range;
                // The range runs from the last level's resolution to the first's. With no levels
                // the index would wrap below zero, so the default range stays.
                if (info.level_count != 0) range = {info.resolutions[info.level_count - 1u], info.resolutions[0]};
                infos.push_back({name, map.Extents(), range});
            }
        }
        impl.MapInfos(std::move(infos));
    }
    std::vector<Impl_t::MapInfo_t> const& infos = impl.MapInfos();
    if (infos.size() == 1) return infos.front().name;
    // The first map is the fallback when none contains the position.
    Impl_t::MapInfo_t const* best = &infos.front();
    bool found = false;
    Impl_t::Resolution_t range;
    for (Impl_t::MapInfo_t const& entry : infos) {
        if (!entry.box.Contains(position)) continue;
        if (!found) {
            best = &entry;
            range = entry.resolution;
            found = true;
            continue;
        }
        // Each further map that contains the position is weighed against the best range so far,
        // not against the first one found.
        range = Impl_t::FindBestResolution(resolution, entry.resolution, range);
        if (range == entry.resolution) best = &entry;  // An equal range replaces the best.
    }
    return best->name;
}

}  // namespace mpl
