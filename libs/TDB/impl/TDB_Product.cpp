/*
 * Reads one product from its TDB file. Read() takes the header first and then loops over the
 * records, and ReadNextRecord() hands each to the member for its type until the file ends. The
 * product without a map is made from an id alone and has no file behind it.
 */
#include "TDB_Product.h"

#include <algorithm>
#include <utility>

#include "Platform_FileSystem.h"
#include "TDB_Exception.h"
#include "TDB_NoMap.h"
#include "TDB_ProductHeader.h"
#include "TDB_Record.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"

namespace tdb {
namespace {

constexpr wchar_t cDefaultCopyright[] = L"© Taldex 1995-1999";

// These allow vector profiling whatever their headers say.
constexpr std::uint32_t cProfilingProducts[] = {6, 7, 8, 9};
constexpr std::uint16_t cProfilingFamilies[] = {30, 43, 52};

void SkipRecord(bin::istream& in) {
    bin::oldrecord_t record;
    in >> record;
}

}  // namespace

std::wstring CouldNotRead(std::wstring const& path, int systemError) {
    // A system error of 0 means that there is no reason to add.
    return L"Couldn't read " + path + (systemError != 0 ? L" (" + platform::SystemReason(systemError) + L")" : L"") +
           L"\n";
}

Product_t::Product_t(ProductInfo_t installation) : mInstallation(std::move(installation)) {
    mHeader.name = mInstallation.name;
}

Product_t::Product_t(std::uint32_t id) {
    // No installation is set, and the empty tdbPath is how the product directory tells this
    // product from an installed one.
    mHeader.id = id;
    mHeader.name = NoMapName();
}

void Product_t::Read(bin::istream& in) {
    // An early product's date tells its version, so a date that could not be looked at fails as a read would.
    try {
        if (win::FoundFile_t const file(mInstallation.tdbPath); file.IsValid()) {
            mModificationTime = file.ModificationDate();
        }
    } catch (win::FileError_t const& error) {
        throw Exception_t(CouldNotRead(error.Path(), error.SystemError()));
    }

    // The header has to come first: its code page sets the encoding for the texts in the records
    // after it, and its id goes to the region directory.
    mHeader = ReadProductHeader(in, Name(), mModificationTime);
    in >> bin::setencoding(mHeader.codePage);
    mRegionDir = glo::MakeSmart<RegionDir_t>(Id());

    while (NextRecordType(in) != RecordType_t::EndOfFile) ReadNextRecord(in);
    if (in.fail()) throw BadProductInstallation_t(Name());  // It ended inside a record.
    if (mCopyrights.Notices().empty()) mCopyrights.AddCopyright(cDefaultCopyright);
}

void Product_t::ReadNextRecord(bin::istream& in) {
    switch (NextRecordType(in)) {
        case RecordType_t::CompositeRegion:
        case RecordType_t::LeafRegion:
            // Once there are regions, another region record at this level is refused, as with
            // notices below. Records of names may repeat, and a later one replaces the earlier.
            if (mRegionDir->Size() != 0) throw BadProductInstallation_t(Name());
            return mRegionDir->Read(in);
        case RecordType_t::PlainCopyrights:
        case RecordType_t::FlaggedCopyrights:
            if (!mCopyrights.Notices().empty()) throw BadProductInstallation_t(Name());
            return mCopyrights.Read(in);
        case RecordType_t::RegionNames: return mRegionNames.Read(in);
        case RecordType_t::SubRegionNames: return mSubRegionNames.Read(in);
        case RecordType_t::Signature: return mSignature.Read(in);
        // Other types are passed over, so a file with additional kinds of record still loads.
        default: return SkipRecord(in);
    }
}

bool Product_t::AllowVectorProfiling() const {
    return mHeader.allowVectorProfiling || std::ranges::count(cProfilingProducts, Id()) != 0 ||
           std::ranges::count(cProfilingFamilies, GetIdFamilyComponent(Id())) != 0;
}

Product_t const& NoMapProduct() {
    static Product_t const product(gcNoMapId);
    return product;
}

}  // namespace tdb
