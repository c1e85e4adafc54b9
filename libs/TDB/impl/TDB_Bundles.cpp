/*
 * Finds the map bundles in the application's map folders and turns their Info.xml into families
 * and products. LoadBundleMaps() walks the *.zmap entries; for each, a ProductBundle_t reads and
 * parses the XML in its constructor, and Info() then builds the entries and merges them into the
 * caller's maps. A fault in the bundle itself raises BadProductInstallation_t, which skips that
 * bundle, while a failed read goes on to the caller. The folder order matters, since Info() passes
 * over a bundle whose family id is already in the map.
 */
#include "TDB_Bundles.h"

#include <algorithm>
#include <utility>

#include "BIN_FileStream.h"
#include "GLO_Cast.h"
#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "TDB_Exception.h"
#include "TDB_MapProduct.h"
#include "TDB_ProductId.h"
#include "WIN_Application.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"
#include "XML_Document.h"
#include "XML_IStream.h"

namespace tdb {
namespace {

// An empty path stays empty, since a lone slash would name the root of the disk. Path() joins
// names by plain concatenation and so counts on the slash at the end.
std::wstring AsFolder(std::wstring path) {
    if (!path.empty() && !path.ends_with(L'/')) path += L'/';
    return path;
}

struct Info_t {
    std::wstring path;
    std::string text;
};

// The bundle's Info.xml, or its info.xml where it has no Info.xml: BadProductInstallation_t when it has neither. A
// file that is there and cannot be read, or a bundle folder that cannot be listed, is no bad bundle but a failed read,
// which raises tdb::Exception_t or win::FileError_t.
Info_t ReadInfo(std::wstring const& folder) {
    for (wchar_t const* const name : {L"Info.xml", L"info.xml"}) {
        OptionalPath_t const path = win::FindFile(folder, name);
        if (!path.IsKnown()) continue;
        bin::ifstream in(path.Value());
        // A file that did not open gets an empty text, so the read is passed over and the one
        // check below covers both a failed open and a failed read.
        std::string text(in.isopen() ? in.RemainingSize() : 0, '\0');
        if (!text.empty()) in.read(text.data(), static_cast<std::uint32_t>(text.size()));
        if (!in.isopen() || in.bad()) throw Exception_t(CouldNotRead(path.Value(), in.SystemError()));
        return {path.Value(), std::move(text)};
    }
    if (platform::IsFolder(folder) && !platform::CanList(folder)) throw win::FileError_t(folder);
    throw BadProductInstallation_t(folder + L"info.xml");
}

// One family with its products. Whatever is wrong with it raises BadProductInstallation_t.
class ProductBundle_t {
public:
    explicit ProductBundle_t(std::wstring folder);

    // Adds what the maps do not have yet; on failure, nothing.
    void Info(Families_t& families, ProductInfos_t& products) const;

private:
    // The constructor has checked that the root is an mp1::Family_t, so the conversion needs no
    // test here.
    mp1::Family_t const& Root() const { return mDocument.Root().Make<mp1::Family_t>(); }
    Family_t Family(std::uint16_t id) const;
    ProductInfo_t Product(mp1::Product_t const& product) const;

    std::wstring Path(std::wstring const& folder, xml::String_t const& relativePath) const;
    std::vector<std::wstring> Paths(std::wstring const& folder, xml::Vector_t<xml::String_t> const& members) const;
    OptionalPath_t OptionalFile(std::wstring const& folder, xml::Optional_t<xml::String_t> const& member) const;
    OptionalPath_t OptionalFolder(std::wstring const& folder, xml::Optional_t<xml::String_t> const& member) const;

    std::wstring mFolder;
    std::wstring mInfoPath;
    xml::Document_t mDocument;
};

ProductBundle_t::ProductBundle_t(std::wstring folder) : mFolder(AsFolder(std::move(folder))) {
    Info_t info = ReadInfo(mFolder);
    mInfoPath = std::move(info.path);
    // A document that does not parse counts as a bad bundle. Untranslated, the xml::Exception_t
    // would pass the handler in LoadBundleMaps() and end the whole search.
    try {
        xml::IStringStream_t stream(std::move(info.text), mp1::Namespaces({L"MapProductv1.xsd", xml::gXsdRsrcType}));
        mDocument.Read(stream);
    } catch (xml::Exception_t const&) {
        throw BadProductInstallation_t(mInfoPath);
    }
    if (!mDocument.Root().Is<mp1::Family_t>()) throw BadProductInstallation_t(mInfoPath);
}

// Family and products are built in maps of their own first, so an exception halfway leaves the
// caller's maps as they were. A bundle whose family has no id adds no family, and its product ids
// are formed with family 0.
void ProductBundle_t::Info(Families_t& families, ProductInfos_t& products) const {
    auto const familyId = glo::small_cast<std::uint16_t>(xml::ValueOr(Root().id, 0));
    Families_t newFamilies;
    if (Root().id.IsKnown()) {
        if (families.contains(familyId)) return;
        newFamilies.emplace(familyId, Family(familyId));
    }

    ProductInfos_t newProducts;
    for (mp1::Product_t const& product : Root().subProduct) {
        std::uint32_t const id = GetProductId(familyId, glo::small_cast<std::uint16_t>(product.id.Value()));
        if (products.contains(id) || newProducts.contains(id)) break;
        newProducts.emplace(id, Product(product));
    }

    families.merge(newFamilies);
    products.merge(newProducts);
}

// The paths here are relative to the bundle itself. Family_t's constructor refuses an mdr without
// an idx, and that exception leaves Info() before anything is merged.
Family_t ProductBundle_t::Family(std::uint16_t id) const {
    mp1::Family_t const& root = Root();
    return Family_t(id, root.name.Value(), InstallType_t::Bundle, OptionalFolder(mFolder, root.mdr),
                    OptionalFile(mFolder, root.idx), OptionalFile(mFolder, root.trf), OptionalFile(mFolder, root.typ));
}

ProductInfo_t ProductBundle_t::Product(mp1::Product_t const& product) const {
    // The directory is resolved first and the other paths inside it: in /Maps/Alps.zmap/,
    // directory One and TDB Alps.tdb give /Maps/Alps.zmap/One/Alps.tdb, if the disk spells them
    // the same.
    std::wstring const folder = AsFolder(Path(mFolder, product.directory));
    ProductInfo_t info;
    info.name = Root().name.Value();
    info.tdbPath = Path(folder, product.tdb);
    info.baseMapFolder = AsFolder(Path(folder, product.baseMap));
    info.productFolder = folder;
    info.startupLogoFiles = Paths(folder, product.startupLogo);
    info.aboutLogoFiles = Paths(folder, product.aboutLogo);
    info.noticeFile = OptionalFile(folder, product.notice);
    info.dataFormat = Root().dataFormat.Value() == L"NT" ? DataFormat_t::NT : DataFormat_t::Classic;
    info.installType = InstallType_t::Bundle;
    info.mapLogosFolder = OptionalFolder(folder, product.mapLogosPath);
    return info;
}

// What exists is spelt as the disk has it. These files get copied to receivers, so none may lie outside the bundle.
std::wstring ProductBundle_t::Path(std::wstring const& folder, xml::String_t const& relativePath) const {
    std::wstring const& path = relativePath.Value();
    if (std::ranges::count(win::PathComponents(path), L"..") != 0) throw BadProductInstallation_t(mInfoPath);
    // A path that is not on the disk is no error here; it is joined as the XML spells it. For a
    // TDB file it is OpenTdb() that refuses it later.
    return win::FindPath(folder, path).ValueOr(folder + path);
}

std::vector<std::wstring> ProductBundle_t::Paths(std::wstring const& folder,
                                                 xml::Vector_t<xml::String_t> const& members) const {
    std::vector<std::wstring> paths;
    for (xml::String_t const& member : members) paths.push_back(Path(folder, member));
    return paths;
}

OptionalPath_t ProductBundle_t::OptionalFile(std::wstring const& folder,
                                             xml::Optional_t<xml::String_t> const& member) const {
    // Unknown means that the XML does not name the file. A known path may still lead to nothing.
    if (!member.IsKnown()) return {};
    return Path(folder, member.Value());
}

OptionalPath_t ProductBundle_t::OptionalFolder(std::wstring const& folder,
                                               xml::Optional_t<xml::String_t> const& member) const {
    if (!member.IsKnown()) return {};
    return AsFolder(Path(folder, member.Value()));
}

// Info() keeps the first bundle of a family, so one in the application support folders wins over
// one with the same family id in the resource folder, which comes last.
std::vector<std::wstring> MapsPaths() {
    std::vector<std::wstring> paths = win::AllAppSupportPaths(L"Maps");
    paths.push_back(platform::ResourceFolder());
    return paths;
}

}  // namespace

void LoadBundleMaps(Families_t& families, ProductInfos_t& products) {
    for (std::wstring const& folder : MapsPaths()) {
        // A folder that is there and cannot be listed would hide its families for the whole run.
        for (win::FoundFile_t entry(win::JoinPath(folder, L"*.zmap"), win::FoundFile_t::Listing_t::Strict);
             entry.IsValid(); ++entry) {
            try {
                ProductBundle_t(entry.Path()).Info(families, products);
            } catch (BadProductInstallation_t const&) {
                continue;  // One bad bundle does not hide the others.
            }
        }
    }
}

}  // namespace tdb
