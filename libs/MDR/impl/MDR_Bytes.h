// Widths of record numbers and fields, as the index reader takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "MDR_Errors.h"

namespace mdr {

// The bytes of x: 0 for 0, 1 up to 255, 2 up to 65,535, and so on.
inline std::uint32_t BytesOf(std::uint64_t x) {
    std::uint32_t bytes = 0;
    for (; x != 0; x >>= 8) ++bytes;
    return bytes;
}

// The bits of x, at least 1.
inline std::uint32_t BitsOf(std::uint64_t x) {
    std::uint32_t bits = 1;
    for (x >>= 1; x != 0; x >>= 1) ++bits;
    return bits;
}

inline std::uint32_t Load16(std::uint8_t const* p) {
    return p[0] | std::uint32_t{p[1]} << 8;
}

inline std::uint32_t Load32(std::uint8_t const* p) {
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// A little-endian number of `width` bytes, 0 to 4.
inline std::uint32_t LoadWidth(std::uint8_t const* p, std::uint32_t width) {
    std::uint32_t value = 0;
    for (std::uint32_t k = width; k-- > 0;) value = value << 8 | p[k];
    return value;
}

// Appends the low `width` bytes of `value`. A value that does not fit them is an error of `file` at `line`.
inline void PutWidth(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, char const* file,
                     unsigned short line) {
    Check(width >= 4 || value < (std::uint64_t{1} << (8 * width)), file, line);
    for (std::uint32_t k = 0; k < width; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace mdr
