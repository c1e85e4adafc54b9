// Byte strings for pinning formats and for damaging them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace test {

using Bytes_t = std::vector<std::uint8_t>;

// Hex("02 00 'abc' 00 ff*3"): pairs of digits, text in single quotes, and "*N" for N of the byte before it.
Bytes_t Hex(std::string_view notation);

inline Bytes_t Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

inline Bytes_t operator+(Bytes_t left, Bytes_t const& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

Bytes_t RandomBytes(std::size_t count, std::uint32_t seed);

// One of `count` parts of a damage sweep: the copies whose number in the sweep leaves `index` when divided by `count`.
// A long sweep runs as several tests, side by side, that together check every copy once; each part takes cuts and
// flips alike.
struct SweepPart_t {
    int index = 0;
    int count = 1;
};

// Calls `check` with the bytes cut at every length, then `flips` times with a few seeded bytes changed; with a part,
// only with that part's copies, which are the same bytes as in the whole sweep.
void ForEachDamaged(Bytes_t const& bytes, int flips, std::function<void(Bytes_t const&)> const& check,
                    SweepPart_t part = {});

}  // namespace test
