// Opens the maps of one product for one thread: it keeps the product's collation table and its base map open, and
// opens detail maps by image, by position (through the base map's bounding polygons) or by region and map id. Every
// map it opens collates with the product's table.
//
// Factories are counted by their handles and kept by the threads cache: each thread has one shared factory, which
// lives while a handle to it does, and anyone may ask for a unique one. The count is a plain integer: a factory and
// its handles belong to one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GEO_Position.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "MPL_Map.h"
#include "THR_CriticalSection.h"

namespace mpl {

class MapFactoryImpl_t : glo::NonCopyable_t {
public:
    MapFactoryImpl_t();
    ~MapFactoryImpl_t();

    void AddRef() { ++mReferences; }
    void RemoveRef();  // The last one gives the factory back to the cache, which destroys it.

    std::uint32_t ProductId() const { return mProductId; }
    Map_t const& BaseMap() const { return mBaseMap; }
    MDB_srt_wa_type const& SortWorkArea() const { return mSort; }
    std::uint32_t const& Encoding() const { return mEncoding; }

    // Closes the base map and the collation table, then opens the new product's table. A table that cannot be
    // opened, or whose product cannot be looked up, raises its error and leaves no product set.
    void ChangeProduct(std::uint32_t productId);
    void Close();
    void OpenBaseMap(geo::Position_t const& position, std::uint8_t resolution, std::wstring const& sortName);
    void VerifyBaseMap(geo::Position_t const& position, std::uint8_t resolution);  // With the base map open.
    Map_t OpenMapAt(std::wstring const& image, geo::Position_t const& position, std::wstring const& sortName,
                    std::uint8_t resolution) const;
    // The detail map whose bounding polygon in the base map leads to a map that contains the position.
    Map_t OpenMapAt(geo::Position_t const& position, std::wstring const& sortName, std::uint8_t resolution) const;
    // The map of the region's image with the id, or its first map.
    Map_t OpenMap(std::uint32_t region, glo::Optional_t<std::uint32_t> const& mapId,
                  std::wstring const& sortName) const;

private:
    void OpenSortWorkArea();

    std::int32_t mReferences = 0;
    std::uint32_t mProductId = 0;
    MDB_srt_wa_type mSort;
    std::uint32_t mEncoding;
    Map_t mBaseMap;
};

class MapFactory_t {
public:
    explicit MapFactory_t(MapFactoryImpl_t& impl) : mImpl(&impl) { mImpl->AddRef(); }
    MapFactory_t(MapFactory_t const& other) : mImpl(other.mImpl) { mImpl->AddRef(); }
    MapFactory_t& operator=(MapFactory_t const& other);
    ~MapFactory_t();

    MapFactoryImpl_t* Init() {
        mImpl->AddRef();
        return mImpl;
    }
    std::uint32_t ProductId() const { return mImpl->ProductId(); }
    Map_t const& BaseMap() const { return mImpl->BaseMap(); }
    MDB_srt_wa_type const& SortWorkArea() const { return mImpl->SortWorkArea(); }
    std::uint32_t const& Encoding() const { return mImpl->Encoding(); }
    void ChangeProduct(std::uint32_t productId) { mImpl->ChangeProduct(productId); }
    void OpenBaseMap(geo::Position_t const& position, std::uint8_t resolution, std::wstring const& sortName) {
        mImpl->OpenBaseMap(position, resolution, sortName);
    }
    void VerifyBaseMap(geo::Position_t const& position, std::uint8_t resolution) {
        mImpl->VerifyBaseMap(position, resolution);
    }
    Map_t OpenMapAt(std::wstring const& image, geo::Position_t const& position, std::wstring const& sortName,
                    std::uint8_t resolution) const {
        return mImpl->OpenMapAt(image, position, sortName, resolution);
    }
    Map_t OpenMapAt(geo::Position_t const& position, std::wstring const& sortName, std::uint8_t resolution) const {
        return mImpl->OpenMapAt(position, sortName, resolution);
    }
    Map_t OpenMap(std::uint32_t region, glo::Optional_t<std::uint32_t> const& mapId,
                  std::wstring const& sortName) const {
        return mImpl->OpenMap(region, mapId, sortName);
    }

private:
    MapFactoryImpl_t* mImpl;
};

class ThreadsCache_t : glo::NonCopyable_t {
public:
    ThreadsCache_t() = default;
    ~ThreadsCache_t();

    MapFactory_t Shared();  // The calling thread's.
    MapFactory_t Unique();
    void Delete(MapFactoryImpl_t const& factory);  // Destroys it when it is listed.

private:
    thr::CriticalSection_t mSection;
    std::map<std::uint32_t, MapFactoryImpl_t*> mShared;
    std::vector<MapFactoryImpl_t*> mUnique;
};

ThreadsCache_t& ThreadsCache();
MapFactory_t MapFactory();
MapFactory_t UniqueMapFactory();

// The map behind a search-index hit, through the calling thread's shared factory.
Map_t OpenMdrMap(std::uint16_t family, std::uint32_t mapId);

// The map of the database that best covers the position at the resolution. The first call opens every map of the
// database once and keeps their boxes and ranges in the database's cache, which is filled only when all opened.
std::wstring FindBestMap(MapsDatabase_t const& database, std::uint32_t productId, geo::Position_t const& position,
                         std::uint8_t resolution);

}  // namespace mpl
