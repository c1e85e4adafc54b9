// Little-endian fields of a header read into memory.
#pragma once

#include <cstdint>
#include <cstring>

namespace mdb {

inline std::uint32_t U8(std::uint8_t const* bytes, std::size_t at) {
    return bytes[at];
}

inline std::uint32_t U16(std::uint8_t const* bytes, std::size_t at) {
    return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

inline std::uint32_t U32(std::uint8_t const* bytes, std::size_t at) {
    return U16(bytes, at) | (U16(bytes, at + 2) << 16);
}

// A signed 24-bit value.
inline std::int32_t S24(std::uint8_t const* bytes, std::size_t at) {
    std::uint32_t const value = U16(bytes, at) | (std::uint32_t{bytes[at + 2]} << 16);
    return static_cast<std::int32_t>(value << 8) >> 8;
}

inline bool HasMagic(std::uint8_t const* bytes, char const* kind) {
    char magic[11] = "TALDEX ";
    std::memcpy(magic + 7, kind, 3);
    return std::memcmp(bytes + 2, magic, 10) == 0;
}

// An offset of a subfile's header as the readers keep it: with the subfile's base added, 0 staying 0.
inline std::uint32_t Based(std::uint32_t offset, std::int32_t base) {
    return offset == 0 ? 0 : offset + static_cast<std::uint32_t>(base);
}

}  // namespace mdb
