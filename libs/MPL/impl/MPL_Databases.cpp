/*
 * Opens map databases from the folders of installed products and families, and finds the product
 * that holds a map. The OpenMapsDatabase overloads all lead to the one that takes a product and an
 * image name, which checks the name before it builds a path. Errors gain the product, family or
 * map concerned on their way to the caller.
 */
#include "MPL_Databases.h"

#include "FIL_Exception.h"
#include "MPB_Exception.h"
#include "MPB_MapsDatabaseBundle.h"
#include "TDB_ProductDir.h"
#include "WIN_Exception.h"

namespace mpl {
namespace {

// Only the Bundle install type passes; the databases opened here are all folder bundles.
void RequireFolders(tdb::InstallType_t type, std::wstring const& what) {
    if (type != tdb::InstallType_t::Bundle) throw MapException_t(what + L" is not installed as folders.\n");
}

std::wstring ProductText(std::uint32_t id) {
    return L"Product id: " + std::to_wstring(id) + L"\n";
}

// One folder name: nothing that climbs out of the product's folder or into another.
bool IsFolderName(std::wstring const& name) {
    return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos;
}

}  // namespace

MapsDatabase_t OpenMapsDatabase(std::uint32_t productId, std::wstring const& image, std::wstring const& sortName) {
    tdb::Product_t const* product = nullptr;
    try {
        product = &tdb::ProductDir().FindProduct(productId);
    } catch (tdb::ProductDir_t::ProductNotFound_t const& error) {
        throw MapException_t(error.Message() + L"Image: " + image + L"\n");
    }
    return OpenMapsDatabase(*product, image, sortName);
}

MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& image, std::wstring const&) {
    tdb::ProductInfo_t const& installed = product.Installation();
    RequireFolders(installed.installType, ProductText(product.Id()));
    try {
        // A bad name is thrown as a missing file so that it ends in the same MapException_t as a
        // folder that does not exist.
        if (!IsFolderName(image)) throw win::FileNotFound_t(installed.productFolder + image);
        return MapsDatabase_t(MapsDatabaseBundle_t(installed.productFolder + image + L"/"));
    } catch (win::FileNotFound_t const&) {
        throw MapException_t(L"File not found looking for image " + image + L"\n" + ProductText(product.Id()) +
                             L"Path: " + installed.productFolder + L"\n");
    }
}

MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& image, std::wstring const& sortName,
                                glo::AutoPtr<dsk::MediaPrompterIntf_t>) {
    return OpenMapsDatabase(product, image, sortName);
}

MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const&) {
    RequireFolders(product.Installation().installType, ProductText(product.Id()));
    // A failure to open reaches the caller as it is, without the product text that the image
    // overload adds.
    return MapsDatabase_t(MapsDatabaseBundle_t(product.Installation().baseMapFolder));
}

MapsDatabase_t OpenMdrDatabase(tdb::Family_t const& family, thr::Event_t const&) {
    std::wstring const familyText = L"Family: " + std::to_wstring(family.Id()) + L"\n";
    RequireFolders(family.InstallType(), familyText);
    if (!family.MdrFolder().IsKnown()) throw MapException_t(familyText + L"The family has no search index.\n");
    std::wstring const& folder = family.MdrFolder().Value();
    try {
        return MapsDatabase_t(MapsDatabaseBundle_t(folder));
    } catch (win::FileNotFound_t const&) {
        // This type matters: the directory's address and intersection searches take
        // MediaUnavailable_t as no result, while a MapException_t would pass through them.
        throw fil::MediaUnavailable_t(L"Error finding MDR image file.\n" + familyText + L"Mdr file name: " + folder +
                                      L"\n");
    }
}

ProductMap_t FindMapInFamily(std::uint16_t family, std::uint32_t mapId) {
    try {
        MapIndex_t const& index = MapIndex(family);
        // Thrown without a text, since the handler below adds the family and the map id to every
        // error raised in this block.
        if (!index.IsOpen()) throw MapException_t();
        auto const entry = index.find(mapId);
        if (entry == index.end()) throw MapException_t(L"Error finding map in index file.\n");
        return entry->second;
    } catch (glo::Exception_t& error) {
        error.AppendMessage(L"FindMapInFamily\nFamily id: " + std::to_wstring(family) + L"\nMap id: " +
                            std::to_wstring(mapId) + L"\n");
        // Rethrows the caught object itself, so its own type and the appended text both survive.
        throw;
    }
}

}  // namespace mpl
