// A digest of values, for checks that a change leaves what a reader gives as it was, byte for byte:
//
//     test::Digest_t digest;
//     digest.Add(point.lat, point.lon);  // Each value as the bytes of its own type.
//     EXPECT_EQ(digest.Value(), 0x...ULL);
#pragma once

#include <cstddef>
#include <cstdint>

namespace test {

// 64-bit FNV-1a over values as their little-endian bytes.
class Digest_t {
public:
    template <class... Values>
    void Add(Values... values) {
        (Bytes(static_cast<std::uint64_t>(values), sizeof(values)), ...);
    }
    std::uint64_t Value() const { return mValue; }

private:
    void Bytes(std::uint64_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            mValue ^= (value >> (8 * i)) & 0xFF;
            mValue *= 0x100000001B3ull;
        }
    }

    std::uint64_t mValue = 0xCBF29CE484222325ull;
};

}  // namespace test
