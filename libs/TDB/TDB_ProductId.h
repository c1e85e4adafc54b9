// A product id is the family's id in the high half and the product's number within the family in the low half.
#pragma once

#include <cstdint>

namespace tdb {

inline constexpr std::uint32_t gcNoMapId = 0;

constexpr std::uint16_t GetIdFamilyComponent(std::uint32_t productId) {
    return static_cast<std::uint16_t>(productId >> 16);
}

constexpr std::uint16_t GetIdProductComponent(std::uint32_t productId) {
    return static_cast<std::uint16_t>(productId);
}

constexpr std::uint32_t GetProductId(std::uint16_t familyId, std::uint16_t number) {
    return std::uint32_t{familyId} << 16 | number;
}

}  // namespace tdb
