#pragma once

#include <optional>
#include <utility>

#include "GLO_Assert.h"

namespace glo {

// A value, or "unknown". Unknown sorts before every value, and reading it is a failed assertion.
template <class T>
class Optional_t {
public:
    constexpr Optional_t() = default;
    constexpr Optional_t(std::nullopt_t) {}
    constexpr Optional_t(T const& value) : mValue(value) {}
    constexpr Optional_t(T&& value) : mValue(std::move(value)) {}

    constexpr bool IsKnown() const { return mValue.has_value(); }

    constexpr T const& Value() const {
        if (!mValue) FailAssertion();
        return *mValue;
    }
    constexpr T& Value() {
        if (!mValue) FailAssertion();
        return *mValue;
    }
    constexpr T ValueOr(T fallback) const { return mValue ? *mValue : std::move(fallback); }

    constexpr void Value(T value) { mValue = std::move(value); }
    constexpr void Assign(Optional_t const& other) { mValue = other.mValue; }
    constexpr void MakeUnknown() { mValue.reset(); }

    constexpr bool Equal(Optional_t const& other) const { return mValue == other.mValue; }
    constexpr bool Equal(T const& value) const { return mValue == value; }
    constexpr bool LessThan(Optional_t const& other) const { return mValue < other.mValue; }
    constexpr bool LessThan(T const& value) const { return mValue < value; }

    friend constexpr bool operator==(Optional_t const& left, Optional_t const& right) { return left.Equal(right); }
    friend constexpr bool operator<(Optional_t const& left, Optional_t const& right) { return left.LessThan(right); }

private:
    std::optional<T> mValue;
};

}  // namespace glo
