/*
 * Collects a run of region records into a map by id and hangs each region under its parent. A
 * directory that has read owns its regions; the one inside a composite region only points at
 * children owned by the former, so the two ways of filling are kept apart. Parents must precede
 * their children in the file.
 */
#include "TDB_RegionDir.h"

#include <ostream>
#include <utility>

#include "TDB_ProductId.h"
#include "TDB_Record.h"

namespace tdb {
namespace {

// The tile that this product lacks until it is patched.
constexpr std::uint32_t cFenwoldProduct = GetProductId(0, 6);
constexpr std::uint32_t cFenwoldBasemap = 0x0055C908;

// Null for any other type ends the reading loop; the type is only peeked at, so that record is
// left for the next reader.
std::unique_ptr<Region_t> NewRegion(RecordType_t type, std::uint32_t productId) {
    if (type == RecordType_t::CompositeRegion) return std::make_unique<CompositeRegion_t>(productId);
    if (type == RecordType_t::LeafRegion) return std::make_unique<LeafRegion_t>(productId);
    return nullptr;
}

}  // namespace

RegionDir_t::NeedFenwoldBasemapPatch_t::NeedFenwoldBasemapPatch_t(glo::Origin_t origin) : RegionNotFound_t(origin) {
    AppendMessage(L"Please install the Fenwold Basemap patch available on the Taldex website.");
}

void RegionDir_t::Read(bin::istream& in) {
    mOwnsRegions = true;
    while (auto region = NewRegion(NextRecordType(in), mProductId)) {
        bin::oldrecord_t record;
        // A record cut short leaves the stream failed for the caller; a complete one with too
        // little in it throws.
        if (!(in >> record)) return;
        region->Read(record);
        if (record.fail()) throw glo::Exception_t(L"");
        Adopt(std::move(region));
    }
}

// The parent is looked up before the region is entered, so that no region can be its own.
void RegionDir_t::Adopt(std::unique_ptr<Region_t> region) {
    if (mRegions.contains(region->Id())) throw glo::Exception_t(L"");
    if (region->ParentId() != gcNoParent) {
        auto const parent = mRegions.find(region->ParentId());
        if (parent == mRegions.end()) throw glo::Exception_t(L"");
        // The parent keeps this address. It stays valid, since moving the pointer below does not
        // move the region.
        parent->second->AddSubRegion(*region);
    }
    Region_t& adopted = *mOwnedRegions.emplace_back(std::move(region));
    mRegions.emplace(adopted.Id(), &adopted);
}

void RegionDir_t::AddRegion(Region_t& region) {
    glo::Assert(!mOwnsRegions);
    mRegions.emplace(region.Id(), &region);
}

void RegionDir_t::Destroy() {
    mRegions.clear();
    mOwnedRegions.clear();
}

Region_t const& RegionDir_t::Region(std::uint32_t id) const {
    if (auto const found = mRegions.find(id); found != mRegions.end()) return *found->second;
    // Only product 6 of family 0 gets this error; the same tile missing from 65542, product 6 of
    // family 1, gets the ordinary one.
    if (mProductId == cFenwoldProduct && id == cFenwoldBasemap) throw NeedFenwoldBasemapPatch_t();

    RegionNotFound_t error;
    error.AppendMessage(L"\nProduct ID: " + std::to_wstring(mProductId) + L"\nRegion ID: " + std::to_wstring(id));
    throw error;
}

// Counts leaves without a parent. A composite adds 0, as its children all name one: of three
// leaves of 9 bytes, one of them below a composite, the total is 18.
std::uint32_t RegionDir_t::Size() const {
    std::uint32_t size = 0;
    for (auto const& [id, region] : mRegions) {
        if (region->ParentId() == gcNoParent) size += region->Size();
    }
    return size;
}

void RegionDir_t::Write(std::wostream& out) const {
    out << L"\nRegion\tID\tParent ID\tNE Lat\tNE Lon\tSW Lat\tSW Lon\tSize\tDisk\tMDR Size\tRoot File Count"
           L"\tRgn,SubRgn\tFile Name,Size\n";
    for (auto const& [id, region] : mRegions) region->Write(out);
}

bin::istream& operator>>(bin::istream& in, RegionDir_t& regions) {
    regions.Read(in);
    return in;
}

std::wostream& operator<<(std::wostream& out, RegionDir_t const& regions) {
    regions.Write(out);
    return out;
}

}  // namespace tdb
