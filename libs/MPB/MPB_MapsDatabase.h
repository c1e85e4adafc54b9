// Where the map reader takes the files of one map image or of one family's search index from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FIL_FileIntf.h"
#include "GEO_Box.h"

namespace dsk {
class Directory_t;
}

namespace mpl {

// One source of map files, such as a folder. Names are plain file names, never paths: a name that holds "/" or is
// "." or ".." names no file. The caches that an implementation keeps travel with every Clone().
class MapsDatabaseImpl_t {
public:
    // The detail levels that a map covers, low <= high as the maps give them.
    struct Resolution_t {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        bool operator==(Resolution_t const&) const = default;
    };

    struct MapInfo_t {
        std::wstring name;
        geo::Box_t box;
        Resolution_t resolution;
    };

    virtual ~MapsDatabaseImpl_t() = default;

    virtual std::unique_ptr<MapsDatabaseImpl_t> Clone() const = 0;
    virtual void CopyFile(std::wstring const& name, dsk::Directory_t* directory) const = 0;
    virtual void ExtractFile(std::wstring const& name, std::wstring const& destination) const = 0;  // Never overwrites.
    virtual bool FileExists(std::wstring const& name) const = 0;
    virtual std::vector<std::wstring> FindAllFiles() const = 0;
    virtual std::vector<std::wstring> FindAllMaps() const = 0;            // Without extension.
    virtual std::vector<std::wstring> FindAllDirectories() const = 0;     // The search indexes, without extension.
    virtual std::vector<std::wstring> FindAllSort() const = 0;            // The collation tables, without extension.
    virtual fil::FilePtr_t OpenFile(std::wstring const& name) const = 0;  // For reading.
    virtual std::wstring Path() const = 0;
    virtual bool IsOpen() const = 0;
    virtual bool CompressedMaps() const = 0;  // Whether maps are kept as VMP files.
    virtual void MediaUnavailableText(std::wstring const& /*text*/) const {}

    // Which of two ranges suits the resolution `r` better: the candidate `a` or the current `b`.
    static Resolution_t FindBestResolution(std::uint8_t r, Resolution_t const& a, Resolution_t const& b);

    std::vector<MapInfo_t> const& MapInfos() const { return mMapInfos; }
    void MapInfos(std::vector<MapInfo_t> infos) const { mMapInfos = std::move(infos); }

protected:
    MapsDatabaseImpl_t() = default;
    MapsDatabaseImpl_t(MapsDatabaseImpl_t const&) = default;
    MapsDatabaseImpl_t& operator=(MapsDatabaseImpl_t const&) = default;

private:
    mutable std::vector<MapInfo_t> mMapInfos;  // Empty until the map facade fills it.
};

// A value handle on a maps database. Copies never share: each clones the implementation with its caches.
// Every operation but IsOpen() wants a database behind the handle.
class MapsDatabase_t {
public:
    MapsDatabase_t() = default;
    MapsDatabase_t(MapsDatabaseImpl_t const& impl) : mImpl(impl.Clone()) {}
    MapsDatabase_t(MapsDatabase_t const& other) : mImpl(other.mImpl ? other.mImpl->Clone() : nullptr) {}
    MapsDatabase_t(MapsDatabase_t&&) noexcept = default;
    MapsDatabase_t& operator=(MapsDatabase_t const& other);
    MapsDatabase_t& operator=(MapsDatabase_t&&) noexcept = default;
    ~MapsDatabase_t() = default;

    bool IsEmpty() const { return !mImpl; }
    bool IsOpen() const { return mImpl && mImpl->IsOpen(); }

    void CopyFile(std::wstring const& name, dsk::Directory_t* directory) const { Impl().CopyFile(name, directory); }
    void ExtractFile(std::wstring const& name, std::wstring const& destination) const {
        Impl().ExtractFile(name, destination);
    }
    bool FileExists(std::wstring const& name) const { return Impl().FileExists(name); }
    std::vector<std::wstring> FindAllFiles() const { return Impl().FindAllFiles(); }
    std::vector<std::wstring> FindAllMaps() const { return Impl().FindAllMaps(); }
    std::vector<std::wstring> FindAllDirectories() const { return Impl().FindAllDirectories(); }
    std::vector<std::wstring> FindAllSort() const { return Impl().FindAllSort(); }
    fil::FilePtr_t OpenFile(std::wstring const& name) const { return Impl().OpenFile(name); }
    std::wstring Path() const { return Impl().Path(); }
    bool CompressedMaps() const { return Impl().CompressedMaps(); }
    void MediaUnavailableText(std::wstring const& text) const { Impl().MediaUnavailableText(text); }

    MapsDatabaseImpl_t const& Impl() const;

private:
    std::unique_ptr<MapsDatabaseImpl_t> mImpl;
};

}  // namespace mpl
