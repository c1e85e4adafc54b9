/*
 * Reads the regions of a product's map tree and prints them as table rows. A composite region
 * keeps its children in a directory of its own, while a leaf carries files, sizes and region
 * pairs. Read reports nothing itself: a body that is too short leaves its stream failed, and
 * RegionDir_t::Read checks that.
 */
#include "TDB_Region.h"

#include <ostream>
#include <utility>

#include "TDB_Record.h"
#include "TDB_RegionDir.h"

namespace tdb {

bin::istream& operator>>(bin::istream& in, BoundingBox_t& box) {
    return in >> box.ne.lat >> box.ne.lon >> box.sw.lat >> box.sw.lon;
}

AbstRegion_t::AbstRegion_t(std::uint32_t productId, std::uint32_t id, std::uint32_t parentId, BoundingBox_t const& box,
                           std::wstring name)
    : mProductId(productId), mId(id), mParentId(parentId), mBox(box), mName(std::move(name)) {}

// This stands for a leaf, so a record that names a leaf as its parent is refused.
void AbstRegion_t::AddSubRegion(Region_t&) {
    throw glo::Exception_t(L"");
}

void AbstRegion_t::Read(bin::istream& body) {
    body >> mId >> mParentId >> mBox >> mName;
}

void AbstRegion_t::Write(std::wostream& out) const {
    out << mName << L'\t' << mId << L'\t' << mParentId << L'\t';
    for (Position_t const& corner : {mBox.ne, mBox.sw}) out << corner.lat << L'\t' << corner.lon << L'\t';
}

bool AbstRegion_t::operator<(Region_t const& other) const {
    return std::pair(mProductId, mId) < std::pair(other.ProductId(), other.Id());
}

CompositeRegion_t::CompositeRegion_t(std::uint32_t productId)
    : AbstRegion_t(productId), mSubRegions(glo::MakeSmart<RegionDir_t>()) {}

CompositeRegion_t::CompositeRegion_t(CompositeRegion_t const&) = default;
CompositeRegion_t& CompositeRegion_t::operator=(CompositeRegion_t const&) = default;
CompositeRegion_t::~CompositeRegion_t() = default;

std::uint32_t CompositeRegion_t::Size() const {
    return mSubRegions->Size();
}

void CompositeRegion_t::AddSubRegion(Region_t& child) {
    mSubRegions->AddRegion(child);
}

void CompositeRegion_t::Write(std::wostream& out) const {
    AbstRegion_t::Write(out);
    // Leaves the size and disk cells empty.
    out << L"\t\n";
}

// The assignment drops what an earlier reading left, since files, pairs and the total size only
// accumulate below. The product id is kept, as it is not in the record.
void LeafRegion_t::Read(bin::istream& body) {
    *this = LeafRegion_t(ProductId());
    AbstRegion_t::Read(body);

    std::uint16_t fileCount = 0;
    body >> mRootFileCount >> fileCount;
    // Sizes come first and names later, matched by position. A count beyond the data ends the loop
    // with the body failed.
    for (std::uint32_t size = 0; fileCount > 0 && body >> size; --fileCount) {
        mFiles.push_back({size});
        mTotalSize += size;
    }
    body >> mDisk;

    // Older products end before one of these three.
    if (!HasMore(body)) return;
    body >> mRegionPairs.emplace_back() >> mMdrSize;

    if (!HasMore(body)) return;
    for (FileInfo_t& file : mFiles) body >> file.name;

    if (!HasMore(body)) return;
    std::uint16_t pairCount = 0;
    body >> pairCount;
    // The count leaves out the pair read above: 1,2 there and a count of 2 make three pairs.
    for (RgnSubRgn_t pair; pairCount > 0 && body >> pair; --pairCount) mRegionPairs.push_back(pair);
}

void LeafRegion_t::Write(std::wostream& out) const {
    AbstRegion_t::Write(out);
    out << mTotalSize << L'\t' << int{mDisk} << L'\t' << mMdrSize << L'\t' << mRootFileCount << L'\t';
    for (RgnSubRgn_t const& pair : mRegionPairs) out << int{pair.region} << L',' << int{pair.subRegion} << L"; ";
    out << L'\t';
    for (FileInfo_t const& file : mFiles) out << file.name << L',' << file.size << L"; ";
    out << L'\n';
}

}  // namespace tdb
