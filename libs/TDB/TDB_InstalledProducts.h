// What is installed, and where its files lie. Paths are whole, and those of folders end in a slash.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace tdb {

enum class InstallType_t { None = 0, Bundle = 1 };
enum class DataFormat_t { Classic = 0, NT = 1 };

using OptionalPath_t = glo::Optional_t<std::wstring>;

// The files that the products of one family share.
class Family_t {
public:
    Family_t();  // "No Map".

    // A search index is of no use without the map index: BadProductInstallation_t.
    Family_t(std::uint16_t id, std::wstring name, InstallType_t installType, OptionalPath_t mdrFolder,
             OptionalPath_t idxFile, OptionalPath_t trfFile, OptionalPath_t typFile);

    std::uint16_t Id() const { return mId; }
    std::wstring const& Name() const { return mName; }
    InstallType_t InstallType() const { return mInstallType; }
    OptionalPath_t const& MdrFolder() const { return mMdrFolder; }  // The search index.
    OptionalPath_t const& IdxFile() const { return mIdxFile; }      // The map index.
    OptionalPath_t const& TrfFile() const { return mTrfFile; }      // Traffic data.
    OptionalPath_t const& TypFile() const { return mTypFile; }      // Custom draw types.

private:
    std::uint16_t mId = 0;
    std::wstring mName;
    InstallType_t mInstallType = InstallType_t::None;
    OptionalPath_t mMdrFolder;
    OptionalPath_t mIdxFile;
    OptionalPath_t mTrfFile;
    OptionalPath_t mTypFile;
};

// What is known of a product before its TDB file is read.
struct ProductInfo_t {
    std::wstring name;  // In a bundle, the family's.
    std::wstring tdbPath;
    std::wstring baseMapFolder;
    std::wstring productFolder;
    std::vector<std::wstring> startupLogoFiles;
    std::vector<std::wstring> aboutLogoFiles;
    OptionalPath_t noticeFile;
    DataFormat_t dataFormat = DataFormat_t::Classic;
    InstallType_t installType = InstallType_t::None;
    OptionalPath_t mapLogosFolder;
};

using Families_t = std::map<std::uint16_t, Family_t>;
using ProductInfos_t = std::map<std::uint32_t, ProductInfo_t>;

// The bundles ("*.zmap") in the user's maps folder, the shared ones and the resource folder. The first to claim an id
// keeps it. A bad bundle is passed over, but an id beyond 16 bits raises glo::OutOfRange_t, and a failed read is no
// bad bundle: a folder that is there and cannot be listed raises win::FileError_t, an Info.xml that cannot be opened
// or read tdb::Exception_t.
class InstalledProducts_t {
public:
    InstalledProducts_t();

    Families_t const& FamilyInfo() const { return mFamilies; }
    ProductInfos_t const& ProductInfo() const { return mProducts; }

private:
    Families_t mFamilies;
    ProductInfos_t mProducts;
};

// What was installed when it was first asked and read whole: a reading that raised is not kept, and the next call
// reads again.
InstalledProducts_t const& InstalledProducts();

}  // namespace tdb
