/*
 * Holds the installed products by id, read from their TDB files and checked against their
 * signatures. The constructor does this for every installation, so one damaged product raises and
 * leaves no directory. FindProduct() and Region() then look things up, and a further entry stands
 * for having no map. ProductDir() shares one directory, made at its first call.
 */
#include "TDB_ProductDir.h"

#include <utility>
#include <vector>

#include "BIN_FileStream.h"
#include "Platform_FileSystem.h"
#include "TDB_Crc.h"

namespace tdb {
namespace {

constexpr std::uint16_t cFirstSignedVersion = 400;
// 1 + 2 + 20 = 23 bytes: the signature and what its record puts before it.
constexpr std::uint32_t cSignatureRecordSize = sizeof(char) + sizeof(std::uint16_t) + gcSignatureSize;

void OpenTdb(bin::ifstream& in, Product_t const& product) {
    std::wstring const& path = product.Installation().tdbPath;
    // A path that cannot be a file is a bad installation; a file that does not open raises the
    // system's reason instead.
    if (!platform::MayBeFile(path)) throw BadProductInstallation_t(product.Name());
    in.open(path);
    if (!in.isopen()) throw Exception_t(CouldNotRead(path, in.SystemError()));
}

// A product file that reads short for a failed read is no damaged one: the error says what failed.
void FailIfUnread(bin::ifstream const& in, Product_t const& product) {
    if (in.bad() && in.SystemError() != 0) {
        throw Exception_t(CouldNotRead(product.Installation().tdbPath, in.SystemError()));
    }
}

Product_t ReadProduct(ProductInfo_t const& installation) {
    Product_t product(installation);
    bin::ifstream in;
    OpenTdb(in, product);
    try {
        product.Read(in);
    } catch (BadProductInstallation_t const&) {
        // To Product_t a failed read looks like a damaged file, so the stream is asked first.
        // FailIfUnread() raises its own exception if the system reported an error; otherwise the
        // first one goes on.
        FailIfUnread(in, product);
        throw;
    }
    return product;
}

// All of the file but the signature's own record.
std::vector<std::uint8_t> SignedBytes(Product_t const& product) {
    bin::ifstream in;
    OpenTdb(in, product);
    // The sizes are unsigned, so without this check a file of 10 bytes would wrap to a huge count.
    // One of 1000 bytes gives 977.
    if (in.RemainingSize() < cSignatureRecordSize) throw BadProductInstallation_t(product.Name());

    std::uint32_t const count = in.RemainingSize() - cSignatureRecordSize;
    std::vector<std::uint8_t> bytes(count);
    in.BinInput(bytes.data(), count);
    FailIfUnread(in, product);
    if (in.fail()) throw BadProductInstallation_t(product.Name());
    return bytes;
}

// The id does not tell: an installed product may declare it too.
bool IsNoMap(Product_t const& product) {
    return product.Installation().tdbPath.empty();
}

}  // namespace

ProductDir_t::ProductNotFound_t::ProductNotFound_t(std::uint32_t id, glo::Origin_t origin)
    : Exception_t(L"Product " + std::to_wstring(id) + L" not found.\n", origin) {}

ProductDir_t::ProductDir_t(ProductInfos_t const& installed) {
    if (installed.empty() && !mAllowNoMap) throw NoProductsInstalled_t();
    for (auto const& [installedId, installation] : installed) {
        Product_t product = ReadProduct(installation);
        VerifyTdbSignature(product);
        // The key is the id that the file declares, not the one it was installed under, so two
        // files can clash here.
        std::uint32_t const id = product.Id();
        if (ProductExists(id)) throw BadProductInstallation_t(product.Name());
        mProducts.emplace(id, std::move(product));
    }
    // This comes after the loop, where an earlier entry for gcNoMapId would count as a clash. If
    // an installed product declares that id, emplace() leaves it in place.
    mProducts.emplace(gcNoMapId, NoMapProduct());
}

Product_t const& ProductDir_t::FindProduct(std::uint32_t id) const {
    auto const found = mProducts.find(id);
    if (found == mProducts.end()) throw ProductNotFound_t(id);
    return found->second;
}

Region_t const& ProductDir_t::Region(std::uint32_t productId, std::uint32_t regionId) const {
    return FindProduct(productId).Region(regionId);
}

void ProductDir_t::RemoveProduct(std::uint32_t id) {
    // The product is gone even when the check below raises.
    mProducts.erase(id);
    bool const hasOnlyNoMap = mProducts.size() == 1 && IsNoMap(mProducts.begin()->second);
    if (mProducts.empty() || (hasOnlyNoMap && !mAllowNoMap)) throw NoProductsInstalled_t();
}

void ProductDir_t::VerifyTdbSignature(Product_t const& product) {
    Product_t::Header_t const& header = product.Header();
    std::span const stored(product.Signature().Bytes());
    // A version 399 file without a signature passes unless its header requires one; from 400 on,
    // the empty signature fails the size check. An older file that has one is checked too.
    if (!header.isSignatureRequired && header.formatVersion < cFirstSignedVersion && stored.empty()) return;
    if (stored.size() != gcSignatureSize) throw BadProductInstallation_t(product.Name());

    auto const computed = CRP_get_signature(SignedBytes(product));
    if (CRP_verify_sig(stored.first<gcSignatureSize>(), computed) != SignatureMatch_t::Same) {
        throw BadProductInstallation_t(product.Name());
    }
}

ProductDir_t& ProductDir() {
    static ProductDir_t directory;
    return directory;
}

}  // namespace tdb
