// Packs values of 0 to 32 bits each into a growing byte container, without gaps.
//
// In the forward order bit i of the stream is bit i % 8 of byte i / 8, and a value's bits go least significant first.
// The reverse order fills bytes from their most significant bit down and takes a value's bits from the top. Bits of a
// value above its width are never stored. With `count_only` set the buffer only counts, as if it wrote.
#pragma once

#include <algorithm>
#include <cstdint>

namespace UTL {

// The container needs size(), push_back(), operator[], clear() and erase() of a leading range. The caller owns it.
template <class Container>
class bit_buffer {
public:
    explicit bit_buffer(Container& bytes) : container(bytes) {}
    virtual ~bit_buffer() = default;

    // Each gives the number of bytes that it added to the container.
    std::uint32_t append_value(std::uint32_t value, std::uint32_t width) {
        return msb_first ? Append<true>(value, width) : Append<false>(value, width);
    }
    std::uint32_t reverse_append_value(std::uint32_t value, std::uint32_t width) { return Append<true>(value, width); }

    // Completes the byte in hand with zeros, or with ones without `zero_fill`. Adds no byte.
    std::uint32_t pad_to_next_byte(bool zero_fill) {
        std::uint32_t const used = bit_count % 8;
        if (used == 0) return 0;
        std::uint32_t const width = 8 - used;
        return append_value(zero_fill ? 0 : (std::uint32_t{1} << width) - 1, width);
    }

    // Drops the first `count` bytes, once written out. Dropping all that it holds starts it over.
    void clear_lead_bytes(std::uint32_t count) {
        std::uint32_t const held = bit_count / 8 + (bit_count % 8 != 0 ? 1 : 0);
        if (count < held) {
            if (!count_only) container.erase(container.begin(), container.begin() + count);
            byte_index -= count;
            bit_count -= 8 * count;
        } else {
            if (!count_only) container.clear();
            bit_count = 0;
            byte_index = 0;
            bit_pos = 8;
        }
    }

    bool count_only = false;
    std::uint32_t bit_count = 0;  // Appended, less 8 for each lead byte dropped.
    Container& container;
    std::uint32_t byte_index = 0;  // Of the byte being filled.
    std::uint8_t bit_pos = 8;      // Bits used in it; 8 when the next append starts a byte.
    bool msb_first = false;

private:
    template <bool kFromTop>
    std::uint32_t Append(std::uint32_t value, std::uint32_t width) {
        width = std::min<std::uint32_t>(width, 32);
        bit_count += width;
        std::uint32_t added = 0;
        std::uint32_t remaining = width;
        while (remaining > 0) {
            if (bit_pos == 8) {
                if (!count_only) {
                    byte_index = static_cast<std::uint32_t>(container.size());
                    container.push_back(0);
                }
                bit_pos = 0;
                ++added;
            }
            std::uint32_t const taken = std::min<std::uint32_t>(8u - bit_pos, remaining);
            std::uint32_t const mask = (std::uint32_t{1} << taken) - 1;
            remaining -= taken;
            if (!count_only) {
                auto& byte = container[byte_index];
                if constexpr (kFromTop) {
                    std::uint32_t const chunk = static_cast<std::uint32_t>(std::uint64_t{value} >> remaining) & mask;
                    byte = static_cast<std::uint8_t>(byte | (chunk << (8 - bit_pos - taken)));
                } else {
                    std::uint32_t const bits = (value & mask) << bit_pos;
                    byte = static_cast<std::uint8_t>((byte & ~(mask << bit_pos)) | bits);
                }
            }
            if constexpr (!kFromTop) value = static_cast<std::uint32_t>(std::uint64_t{value} >> taken);
            bit_pos = static_cast<std::uint8_t>(bit_pos + taken);
        }
        return added;
    }
};

}  // namespace UTL
