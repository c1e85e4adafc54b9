#pragma once

#include <cstdint>

#include "GEO_Position.h"
#include "TDB_InstalledProducts.h"
#include "WIN_RegValue.h"

namespace tdb {

// This library's settings: the product that was used last, and what is remembered of each. Changes are stored at once.
// When the settings cannot be read, the last product is the default, and the other reads raise win::RegUnreadable_t.
class Registry_t {
public:
    struct ProductViewData_t {
        geo::Position_t center;  // Without an altitude.
        double scale = 0;
    };

    Registry_t();

    Families_t const& Families() const { return InstalledProducts().FamilyInfo(); }

    std::uint32_t MRUProduct() const { return mMruProduct.Get(); }
    void MRUProduct(std::uint32_t id) { mMruProduct.Set(id); }

    // Unknown when it is missing or garbled, but a latitude beyond the poles raises glo::OutOfRange_t.
    glo::Optional_t<ProductViewData_t> ProductView(std::uint32_t id) const;
    void ProductView(std::uint32_t id, geo::Position_t const& center, double scale);

    bool ShowProductRestrictions(std::uint32_t id) const;  // True until it is turned off.
    void SetProductRestrictionsMessage(std::uint32_t id, bool show);

private:
    win::RegKey_t ProductKey(std::uint32_t id) const;

    win::RegValue_t<std::uint32_t, win::AsItem_t> mMruProduct;
    win::RegKey_t mProductsKey;
};

Registry_t& Registry();

}  // namespace tdb
