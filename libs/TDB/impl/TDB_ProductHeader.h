#pragma once

#include "TDB_Product.h"

namespace tdb {

// Reads the record that a TDB file begins with. The name is for errors; the file's date tells the version of the
// earliest products.
Product_t::Header_t ReadProductHeader(bin::istream& in, std::wstring const& installedName, glo::Time_t fileDate);

}  // namespace tdb
