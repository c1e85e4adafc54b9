/*
 * Gets a product's display name by cutting its first string where the word for software begins.
 */
#include "IOA_UnitPackets.h"

namespace ioa {

std::wstring ProductData_t::DisplayName() const {
    if (strings.empty()) return {};
    std::wstring const& description = strings.front();
    std::size_t const capitalized = description.find(L" Software");
    // "Ridge 20 Software" gives "Ridge 20". If neither spelling occurs, find returns npos and
    // substr keeps the whole string.
    return description.substr(0, capitalized != std::wstring::npos ? capitalized : description.find(L" software"));
}

}  // namespace ioa
