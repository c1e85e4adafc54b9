#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BIN_Stream.h"
#include "DSK_Geometry.h"
#include "GLO_Time.h"

namespace dsk {

// The mark of an image. It is scrambled with everything else, which is how a reader learns the key.
class Signature_t {
public:
    static constexpr std::string_view mcRegularSignature = "DSKIMG";
    static constexpr std::uint32_t mcOffset = 16;

    explicit Signature_t(char const* bytes = mcRegularSignature.data()) : mBytes(bytes, mcRegularSignature.size()) {}

    bool IsValid() const { return mBytes == mcRegularSignature; }
    bool IsEncrypted() const;
    std::uint8_t Key() const { return static_cast<std::uint8_t>(mBytes[0] ^ mcRegularSignature[0]); }

    void Write(bin::ostream& out) const { out.write(mBytes); }
    void Read(bin::istream& in);  // Plain or scrambled.

private:
    std::string mBytes;
};

// Twelve characters from ' ' to '_' in six bits each, as one little-endian number with the first at the top.
using PackedString_t = std::array<std::uint8_t, 9>;

PackedString_t PackString(std::wstring_view text);  // glo::OutOfRange_t for any other text.
std::wstring UnpackString(PackedString_t const& packed, std::size_t count);

// The first 64 bytes of an image.
struct ImageHeader_t {
    static constexpr std::uint32_t mcSize = 64;
    static constexpr std::uint8_t mcNotPreprogrammed = 0x01;

    void Write(bin::ostream& out) const;
    void Read(bin::istream& in);

    std::wstring Version() const;
    void Version(std::uint16_t hundredths);
    std::wstring const& PartNumber() const { return partNumber; }
    void PartNumber(std::wstring const& text);
    std::wstring Date() const;

    std::uint16_t version = 0;
    std::uint8_t flags = mcNotPreprogrammed;
    std::uint8_t checksum = 0;  // Nobody verifies it.
    std::wstring partNumber = L"000-00000-00";
    glo::Time_t date;
    Geometry_t geometry{1, 1, 1};
};

}  // namespace dsk
