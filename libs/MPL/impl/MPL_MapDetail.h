// Small rules of the map facade and the directory that the readers' answers feed, kept apart to be shown on their
// own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bits/MDB_Geometry.h"

namespace mpl {

// A heading in degrees as a bearing byte, 256 to a turn: rounded half away from zero, then modulo 256, so 359.9° is
// north again. Nothing for a heading that is not finite.
std::optional<std::uint8_t> BearingOf(double degrees);

// Rewrites an address of house number, blank, street (blank, trailing part) as street, blank, number (blank,
// trailing part), in place, when the lengths fit the text; otherwise leaves it alone. Lengths are in characters.
void PutNumberAfterStreet(wchar_t* text, std::size_t capacity, std::size_t number, std::size_t street,
                          std::size_t trailing);

// A found address moved 512 semicircles off its road, whose heading is in semicircles clockwise from north: to the
// right of the road's direction when `side` is set, else to its left. The latitude stops at the poles; the longitude
// wraps at 180°.
scposn_type PlacedOffRoad(scposn_type position, std::int32_t heading, bool side);

}  // namespace mpl
