/*
 * Builds the list of installed families and products from the bundles and shares it as a constant.
 */
#include "TDB_InstalledProducts.h"

#include <utility>

#include "TDB_Bundles.h"
#include "TDB_Exception.h"
#include "TDB_NoMap.h"

namespace tdb {

Family_t::Family_t() : mName(NoMapName()) {}

Family_t::Family_t(std::uint16_t id, std::wstring name, InstallType_t installType, OptionalPath_t mdrFolder,
                   OptionalPath_t idxFile, OptionalPath_t trfFile, OptionalPath_t typFile)
    : mId(id),
      mName(std::move(name)),
      mInstallType(installType),
      mMdrFolder(std::move(mdrFolder)),
      mIdxFile(std::move(idxFile)),
      mTrfFile(std::move(trfFile)),
      mTypFile(std::move(typFile)) {
    // An mdr folder is refused without an idx file. The members are tested because the parameters
    // have been moved from.
    if (mMdrFolder.IsKnown() && !mIdxFile.IsKnown()) throw BadProductInstallation_t(mName);
}

InstalledProducts_t::InstalledProducts_t() {
    LoadBundleMaps(mFamilies, mProducts);
}

InstalledProducts_t const& InstalledProducts() {
    // Loaded at the first call; if loading raises, the next call tries again.
    static InstalledProducts_t const installed;
    return installed;
}

}  // namespace tdb
