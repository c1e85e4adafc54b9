#pragma once

#include <cstdint>
#include <map>

#include "TDB_Exception.h"
#include "TDB_Product.h"

namespace tdb {

// The installed products, read and checked, and the "No Map" product. Each is under the id that its file declares,
// whatever its bundle says. It takes no lock: change it from one thread at a time.
class ProductDir_t {
public:
    class ProductNotFound_t : public glo::Exception_t {
    public:
        explicit ProductNotFound_t(std::uint32_t id, glo::Origin_t origin = {});
    };

    // Whether "No Map" alone will do. Set it before the directory is first used.
    static inline bool mAllowNoMap = false;

    // NoProductsInstalled_t when there are none. One bad product fails the whole directory.
    explicit ProductDir_t(ProductInfos_t const& installed = InstalledProducts().ProductInfo());

    std::map<std::uint32_t, Product_t> const& Products() const { return mProducts; }
    bool ProductExists(std::uint32_t id) const { return mProducts.contains(id); }
    Product_t const& FindProduct(std::uint32_t id) const;  // ProductNotFound_t when there is none.
    Region_t const& Region(std::uint32_t productId, std::uint32_t regionId) const;

    // NoProductsInstalled_t when nothing usable is left; the product is gone all the same.
    void RemoveProduct(std::uint32_t id);
    void RemoveNoMap() { RemoveProduct(gcNoMapId); }

    // Reads the product's file again; BadProductInstallation_t unless it fits the signature. Only a product before
    // format 4 that neither has nor requires one goes unchecked.
    static void VerifyTdbSignature(Product_t const& product);

private:
    std::map<std::uint32_t, Product_t> mProducts;
};

// Built on first use. If that fails, the next call tries again.
ProductDir_t& ProductDir();

}  // namespace tdb
