#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "GEO_Box.h"
#include "GLO_Time.h"
#include "TDB_Copyright.h"
#include "TDB_InstalledProducts.h"
#include "TDB_ProductId.h"
#include "TDB_RegionDir.h"
#include "TDB_RegionNames.h"
#include "TDB_Signature.h"

namespace tdb {

// One installed map product: where its files lie, and all that its TDB file says. It is read once and then stays as
// it is. Copies share their regions.
class Product_t {
public:
    class UnsupportedFormatVersion_t : public glo::Exception_t {
    public:
        explicit UnsupportedFormatVersion_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
    };

    struct SizeLimits_t {
        glo::Optional_t<std::uint32_t> first;
        glo::Optional_t<std::uint32_t> second;
    };
    using PrintSizeLimits_t = SizeLimits_t;
    using ScreenSizeLimits_t = SizeLimits_t;

    // The first record of the file, with the values of what an older one leaves out. Versions are in hundredths.
    struct Header_t {
        std::uint32_t id = 0;
        std::uint16_t formatVersion = 0;
        std::wstring name;
        std::uint16_t dataVersion = 0;
        std::wstring familyName;
        bool isSignatureRequired = false;
        std::uint8_t detailedMapResolution = 32;
        bool showAreas = true;
        bool showLines = true;
        bool showPoints = true;
        bool labelBasemapAlways = false;
        std::uint8_t maxNodeBits = 0;
        bool overlappingMaps = false;
        bool marineMaps = false;
        bool removeRoutingData = false;
        geo::Box_t extents;
        std::int32_t codePage = 1252;
        std::uint32_t optionValue = 10000;
        bool familyOption = true;
        bool optionA = false;
        bool allowVectorProfiling = false;  // As stored; ask AllowVectorProfiling().
        PrintSizeLimits_t printSizeLimits;
        bool optionB = false;
        ScreenSizeLimits_t screenSizeLimits;
        glo::Optional_t<std::uint16_t> optionalValue;
    };

    explicit Product_t(ProductInfo_t installation);
    explicit Product_t(std::uint32_t id);  // Named "No Map", and without files.

    // Reads the whole TDB file, but does not check its signature. Damage raises BadProductInstallation_t or another
    // glo::Exception_t, and the product is then of no use.
    void Read(bin::istream& in);

    std::uint32_t Id() const { return mHeader.id; }
    std::wstring const& Name() const { return mHeader.name; }  // The installation's, until the file is read.
    ProductInfo_t const& Installation() const { return mInstallation; }
    Header_t const& Header() const { return mHeader; }
    glo::Time_t ModificationTime() const { return mModificationTime; }  // The file's.

    RegionDir_t const& RegionDir() const { return *mRegionDir; }
    Region_t const& Region(std::uint32_t id) const { return mRegionDir->Region(id); }
    RegionNames_t const& RegionNames() const { return mRegionNames; }
    SubRegionNames_t const& SubRegionNames() const { return mSubRegionNames; }
    Copyright_t const& Copyrights() const { return mCopyrights; }
    Signature_t const& Signature() const { return mSignature; }

    // Whether elevation profiles may be drawn along its features.
    bool AllowVectorProfiling() const;

    void Write(std::wostream& out) const;  // All of it as text, for finding faults.

private:
    void ReadNextRecord(bin::istream& in);

    ProductInfo_t mInstallation;
    Header_t mHeader;
    glo::Time_t mModificationTime{0};
    glo::SmartPtr_t<RegionDir_t> mRegionDir = glo::MakeSmart<RegionDir_t>();
    RegionNames_t mRegionNames;
    SubRegionNames_t mSubRegionNames;
    Copyright_t mCopyrights;
    Signature_t mSignature;
};

// Stands for showing no map at all.
Product_t const& NoMapProduct();

}  // namespace tdb
