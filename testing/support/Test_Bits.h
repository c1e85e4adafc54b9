// Reads bit streams one bit at a time, to check what packs them.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

// Bit i of the stream is bit i % 8 of byte i / 8 (least significant first), or bit 7 - i % 8 (most significant first).
class BitReader_t {
public:
    BitReader_t(std::vector<std::uint8_t> const& bytes, bool mostSignificantFirst)
        : mBytes(bytes), mMostSignificantFirst(mostSignificantFirst) {}

    // A value of `width` bits: least significant first in the first order, most significant first in the other.
    std::uint32_t Read(std::uint32_t width) {
        std::uint64_t value = 0;
        for (std::uint32_t i = 0; i < width; ++i) {
            std::uint64_t const bit = Bit();
            if (mMostSignificantFirst) {
                value = value << 1 | bit;
            } else {
                value |= bit << i;
            }
        }
        return static_cast<std::uint32_t>(value);
    }

    std::uint64_t Position() const { return mPosition; }

private:
    std::uint64_t Bit() {
        std::uint8_t const byte = mBytes.at(static_cast<std::size_t>(mPosition / 8));
        unsigned const shift = mMostSignificantFirst ? 7 - mPosition % 8 : mPosition % 8;
        ++mPosition;
        return (byte >> shift) & 1u;
    }

    std::vector<std::uint8_t> const& mBytes;
    bool mMostSignificantFirst;
    std::uint64_t mPosition = 0;
};

}  // namespace test
