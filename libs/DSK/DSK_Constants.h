// The measures of the image format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dsk {

inline constexpr std::uint8_t gcSectorExponent = 9;
inline constexpr std::uint32_t gcSectorSize = 1 << gcSectorExponent;
inline constexpr std::uint32_t theMaxSectors = 1 << 23;  // 4 GiB: byte positions have 32 bits.
inline constexpr std::uint8_t gcMaxBlockExponent = 22;   // A block is 512 bytes shifted left by its exponent.
inline constexpr std::size_t gcMaxPartitions = 4;
inline constexpr std::size_t gcMaxLabelSize = 50;

inline constexpr std::uint32_t gcMaxStemSize = 8;          // A name has so many characters before its first point,
inline constexpr std::uint32_t gcMaxSuffixSize = 3;        // and so many after it.
inline constexpr std::uint32_t gcMaxBlocksPerEntry = 240;  // In one directory record.
inline constexpr std::uint32_t gcMaxRecordsPerFile = 255;

inline constexpr std::uint8_t gcNoData = 0xFF;  // What unused space holds.
inline constexpr std::wstring_view gcRootDirName = L"";

}  // namespace dsk
