/*
 * Stores a received category name under its index, unless the name is empty.
 */
#include "IOV_Category.h"

#include "VDB_CategoryNames.h"

namespace iov {

void D120WptCat_t::ProduceWaypointCategoryName(std::size_t index) const {
    if (!mName.empty()) vdb::WaypointCategoryNames().SetCategoryName(index, mName);
}

}  // namespace iov
