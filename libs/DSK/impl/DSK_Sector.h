// What all structures of an image share: sectors, the scramble, the byte sum and fields of fixed width.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "BIN_Stream.h"
#include "DSK_Constants.h"
#include "DSK_Exception.h"
#include "DSK_Media.h"

namespace dsk {

using Sector_t = std::array<std::uint8_t, gcSectorSize>;

// The scramble: each byte is stored XORed with the image's key. The key 0 means a plain image.
class Enigma_t {
public:
    explicit Enigma_t(std::uint8_t key = 0) : mKey(key) {}

    bool IsPlain() const { return mKey == 0; }
    void Apply(std::span<std::uint8_t> bytes) const;  // Its own inverse.

private:
    std::uint8_t mKey;
};

constexpr std::uint64_t DivideUp(std::uint64_t dividend, std::uint64_t divisor) {
    return (dividend + divisor - 1) / divisor;
}

// A rule of the format, put to what was read.
inline void Require(bool condition, glo::Origin_t origin = {}) {
    if (!condition) throw BadStream_t(origin);
}

// Of whole sectors, modulo 256.
std::uint8_t ByteSum(std::span<std::uint8_t const> sectors);

// What lies beyond the medium's end counts as zeros.
Sector_t ReadSector(Media_t& media, std::uint32_t sector, Enigma_t enigma);

// The bytes, cut or filled up with spaces.
void WriteField(bin::ostream& out, std::string_view bytes, std::uint32_t width);
std::string ReadField(bin::istream& in, std::uint32_t width);

}  // namespace dsk
