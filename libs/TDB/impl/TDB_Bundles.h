#pragma once

#include "TDB_InstalledProducts.h"

namespace tdb {

// Adds the family and the products of every sound bundle that is installed.
void LoadBundleMaps(Families_t& families, ProductInfos_t& products);

}  // namespace tdb
