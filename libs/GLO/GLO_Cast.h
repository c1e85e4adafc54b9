// Conversions between number types that never wrap.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

#include "GLO_Exception.h"

namespace glo {

// The integer or enumerator as a To; OutOfRange_t when it does not fit.
template <std::integral To, class From>
constexpr To small_cast(From value, Origin_t origin = {}) {
    if constexpr (std::is_enum_v<From>) {
        return small_cast<To>(static_cast<std::underlying_type_t<From>>(value), origin);
    } else {
        if (!std::in_range<To>(value)) throw OutOfRange_t({}, origin);
        return static_cast<To>(value);
    }
}

// The same into a variable, which keeps its value on failure.
template <class From, std::integral To>
constexpr void small_cast(From value, To& result, Origin_t origin = {}) {
    result = small_cast<To>(value, origin);
}

// Cuts the fraction off. What lies beyond the range of To becomes its nearest end, and NaN becomes 0.
template <std::integral To>
constexpr To clamp_cast(double value) {
    using Limits_t = std::numeric_limits<To>;
    if (value != value) return 0;
    if (value <= static_cast<double>(Limits_t::min())) return Limits_t::min();
    if (value >= static_cast<double>(Limits_t::max())) return Limits_t::max();
    return static_cast<To>(value);
}

// Adds a half away from zero and cuts the fraction off, which is how the numbers in our files are rounded.
// std::round() differs just below a half.
inline double Round(double value) {
    return std::trunc(value + std::copysign(0.5, value));
}

}  // namespace glo
