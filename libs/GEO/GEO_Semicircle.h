// Angles in semicircles. Their arithmetic wraps around the globe, so the 180° meridian is no special case.
#pragma once

#include <compare>
#include <cstdint>

#include "GEO_Constants.h"

namespace geo {

// A span eastward or northward. It has no sign: one step west is almost once around to the east.
class Semidiff_t {
public:
    constexpr Semidiff_t() = default;
    constexpr explicit Semidiff_t(std::uint32_t semis) : mSemis(semis) {}

    constexpr std::uint32_t Value() const { return mSemis; }

    constexpr auto operator<=>(Semidiff_t const&) const = default;

private:
    std::uint32_t mSemis = 0;
};

// A latitude or a longitude, from -180° up to just under 180°. It converts from its number.
class Semicircle_t {
public:
    constexpr Semicircle_t(std::int32_t semis = 0) : mSemis(semis) {}

    constexpr std::int32_t Value() const { return mSemis; }

    constexpr auto operator<=>(Semicircle_t const&) const = default;

private:
    std::int32_t mSemis;
};

constexpr Semidiff_t operator-(Semicircle_t to, Semicircle_t from) {
    return Semidiff_t(static_cast<std::uint32_t>(to.Value()) - static_cast<std::uint32_t>(from.Value()));
}

constexpr Semicircle_t operator-(Semicircle_t angle, Semidiff_t span) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(angle.Value()) - span.Value());
}

constexpr Semicircle_t operator+(Semicircle_t angle, Semidiff_t span) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(angle.Value()) + span.Value());
}

constexpr Semicircle_t operator+(Semidiff_t span, Semicircle_t angle) {
    return angle + span;
}

// Cuts the fraction off, and stops at the ends of the range.
Semidiff_t operator/(Semidiff_t span, double divisor);

// The same direction within [-half, half), where `half` is half a turn in the angle's unit.
double NormalizeLon(double angle, double half);

}  // namespace geo
