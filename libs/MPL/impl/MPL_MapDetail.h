// Two small rules of the map facade that its readers' answers feed, kept apart to be shown on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mpl {

// A heading in degrees as a bearing byte, 256 to a turn: rounded half away from zero, then modulo 256, so 359.9° is
// north again. Nothing for a heading that is not finite.
std::optional<std::uint8_t> BearingOf(double degrees);

// Rewrites an address of house number, blank, street (blank, trailing part) as street, blank, number (blank,
// trailing part), in place, when the lengths fit the text; otherwise leaves it alone. Lengths are in characters.
void PutNumberAfterStreet(wchar_t* text, std::size_t capacity, std::size_t number, std::size_t street,
                          std::size_t trailing);

}  // namespace mpl
