// A product is cut into regions: leaves, each one map tile with its files, and composites, which group others.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "BIN_Stream.h"
#include "GLO_SmartPtr.h"
#include "TDB_RegionNames.h"

namespace tdb {

class RegionDir_t;

// In semicircles, as the file has them: nothing checks their range.
struct Position_t {
    std::int32_t lat = 0;
    std::int32_t lon = 0;
};

struct BoundingBox_t {
    Position_t ne;
    Position_t sw;
};

bin::istream& operator>>(bin::istream& in, BoundingBox_t& box);

inline constexpr std::uint32_t gcNoParent = 0;

class Region_t {
public:
    virtual ~Region_t() = default;

    virtual std::uint32_t Id() const = 0;
    virtual std::wstring const& Name() const = 0;
    virtual std::uint32_t Size() const = 0;  // In bytes.
    virtual std::uint32_t ParentId() const = 0;
    virtual std::uint32_t ProductId() const = 0;
    virtual BoundingBox_t const& BoundingBox() const = 0;

    // The child must outlive this region. glo::Exception_t from a region that takes none.
    virtual void AddSubRegion(Region_t& child) = 0;

    virtual void Read(bin::istream& body) = 0;         // The body of its record, which fails when it is too short.
    virtual void Write(std::wostream& out) const = 0;  // Its line in the directory's dump.

    virtual bool operator<(Region_t const& other) const = 0;  // By product, then by id.
};

// What both kinds of region have.
class AbstRegion_t : public Region_t {
public:
    explicit AbstRegion_t(std::uint32_t productId, std::uint32_t id = 0, std::uint32_t parentId = gcNoParent,
                          BoundingBox_t const& box = {}, std::wstring name = {});

    std::uint32_t Id() const override { return mId; }
    std::wstring const& Name() const override { return mName; }
    std::uint32_t ParentId() const override { return mParentId; }
    std::uint32_t ProductId() const override { return mProductId; }
    BoundingBox_t const& BoundingBox() const override { return mBox; }

    void AddSubRegion(Region_t& child) override;
    void Read(bin::istream& body) override;
    void Write(std::wostream& out) const override;
    bool operator<(Region_t const& other) const override;

private:
    std::uint32_t mProductId;
    std::uint32_t mId;
    std::uint32_t mParentId;
    BoundingBox_t mBox;
    std::wstring mName;
};

// Copies share their children. Its size is 0: a directory counts only regions without a parent.
class CompositeRegion_t final : public AbstRegion_t {
public:
    explicit CompositeRegion_t(std::uint32_t productId);
    CompositeRegion_t(CompositeRegion_t const&);
    CompositeRegion_t& operator=(CompositeRegion_t const&);
    ~CompositeRegion_t() override;

    RegionDir_t const& SubRegions() const { return *mSubRegions; }

    std::uint32_t Size() const override;
    void AddSubRegion(Region_t& child) override;
    void Write(std::wostream& out) const override;

private:
    glo::SmartPtr_t<RegionDir_t> mSubRegions;
};

class LeafRegion_t final : public AbstRegion_t {
public:
    using RgnSubRgn_t = SubRegionKey_t;

    struct FileInfo_t {
        bool operator==(FileInfo_t const&) const = default;

        std::uint32_t size = 0;
        std::wstring name;  // Empty in older products.
    };

    explicit LeafRegion_t(std::uint32_t productId) : AbstRegion_t(productId) {}

    std::uint16_t RootFileCount() const { return mRootFileCount; }
    std::uint8_t Disk() const { return mDisk; }
    std::vector<RgnSubRgn_t> const& RegionPairs() const { return mRegionPairs; }
    std::uint32_t MdrSize() const { return mMdrSize; }
    std::vector<FileInfo_t> const& Files() const { return mFiles; }

    std::uint32_t Size() const override { return mTotalSize; }  // Of its files.
    void Read(bin::istream& body) override;
    void Write(std::wostream& out) const override;

private:
    std::uint16_t mRootFileCount = 0;
    std::uint32_t mTotalSize = 0;
    std::uint8_t mDisk = 0;
    std::vector<RgnSubRgn_t> mRegionPairs;
    std::uint32_t mMdrSize = 0;
    std::vector<FileInfo_t> mFiles;
};

}  // namespace tdb
