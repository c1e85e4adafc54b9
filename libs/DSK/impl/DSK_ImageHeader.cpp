#include "DSK_ImageHeader.h"

#include <algorithm>

#include "DSK_Sector.h"

namespace dsk {
namespace {

constexpr std::size_t cBitsPerCharacter = 6;
constexpr std::size_t cPackedBits = 8 * std::tuple_size_v<PackedString_t>;
constexpr std::size_t cCharactersRead = 9;  // A part number comes back without its suffix.

constexpr int cMinorsPerMajor = 100;
constexpr int cTmBaseYear = 1900;

// Where the lowest bit of a character lies.
std::size_t FirstBitOf(std::size_t index) {
    return cPackedBits - (index + 1) * cBitsPerCharacter;
}

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

Geometry_t ReadGeometry(bin::istream& in) {
    std::uint16_t sectorSize = 0, sectorsPerTrack = 0, heads = 0, cylinders = 0;
    in >> sectorSize >> sectorsPerTrack >> heads >> cylinders;
    Require(sectorSize == gcSectorSize);
    Require(sectorsPerTrack != 0 && sectorsPerTrack <= UINT8_MAX && heads != 0 && cylinders != 0);
    return {Byte(sectorsPerTrack), heads, cylinders};
}

glo::Time_t ReadDate(bin::istream& in) {
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    in >> year >> month >> day >> hour >> minute >> second;
    try {
        return {year, month, day, hour, minute, second};
    } catch (glo::OutOfRange_t const&) {
        throw BadStream_t();
    }
}

}  // namespace

bool Signature_t::IsEncrypted() const {
    auto const unscrambled = [key = Key()](char byte) { return static_cast<char>(byte ^ key); };
    return !IsValid() && std::ranges::equal(mBytes, mcRegularSignature, {}, unscrambled);
}

void Signature_t::Read(bin::istream& in) {
    mBytes = ReadField(in, mcRegularSignature.size());
    Require(IsValid() || IsEncrypted());
}

PackedString_t PackString(std::wstring_view text) {
    if (text.size() * cBitsPerCharacter > cPackedBits) throw glo::OutOfRange_t();
    PackedString_t packed{};
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] < L' ' || text[index] > L'_') throw glo::OutOfRange_t();
        for (std::size_t bit = 0; bit < cBitsPerCharacter; ++bit) {
            std::size_t const place = FirstBitOf(index) + bit;
            packed[place / 8] |= Byte(((text[index] - L' ') >> bit & 1) << place % 8);
        }
    }
    return packed;
}

std::wstring UnpackString(PackedString_t const& packed, std::size_t count) {
    glo::Assert(count * cBitsPerCharacter <= cPackedBits);
    std::wstring text(count, L' ');
    for (std::size_t index = 0; index < count; ++index) {
        for (std::size_t bit = 0; bit < cBitsPerCharacter; ++bit) {
            std::size_t const place = FirstBitOf(index) + bit;
            text[index] += (packed[place / 8] >> place % 8 & 1) << bit;
        }
    }
    return text;
}

void ImageHeader_t::Write(bin::ostream& out) const {
    std::tm const utc = date.TimeZone({});
    out.fill(0, 8) << Byte(version / cMinorsPerMajor) << Byte(version % cMinorsPerMajor);
    out << Byte(utc.tm_mon + 1) << Byte(utc.tm_year);
    out.fill(0, 2) << flags << checksum;
    Signature_t().Write(out);
    out << std::uint16_t{gcSectorSize} << std::uint16_t{geometry.SectorsPerTrack()};
    out << geometry.Heads() << geometry.Cylinders();
    out.fill(0, 18).write(PackString(partNumber));
    out << static_cast<std::uint16_t>(utc.tm_year + cTmBaseYear) << Byte(utc.tm_mon + 1) << Byte(utc.tm_mday);
    out << Byte(utc.tm_hour) << Byte(utc.tm_min) << Byte(utc.tm_sec);
}

void ImageHeader_t::Read(bin::istream& in) {
    std::uint8_t major = 0, minor = 0;
    in.ignore(8) >> major >> minor;
    version = static_cast<std::uint16_t>(major * cMinorsPerMajor + minor);
    in.ignore(4) >> flags >> checksum;

    Signature_t signature;
    signature.Read(in);
    Require(signature.IsValid());
    geometry = ReadGeometry(in);

    PackedString_t packed{};
    in.ignore(18).BinInput(packed.data(), sizeof packed);
    partNumber = UnpackString(packed, cCharactersRead);
    date = ReadDate(in);
}

std::wstring ImageHeader_t::Version() const {
    int const minor = version % cMinorsPerMajor;
    return std::to_wstring(version / cMinorsPerMajor) + (minor < 10 ? L".0" : L".") + std::to_wstring(minor);
}

void ImageHeader_t::Version(std::uint16_t hundredths) {
    if (hundredths / cMinorsPerMajor > UINT8_MAX) throw glo::OutOfRange_t();
    version = hundredths;
}

void ImageHeader_t::PartNumber(std::wstring const& text) {
    PackString(text);  // Refuses it now, not when the image is closed.
    partNumber = text;
}

std::wstring ImageHeader_t::Date() const {
    std::tm const utc = date.TimeZone({});
    return std::to_wstring(utc.tm_mon + 1) + L'/' + std::to_wstring(utc.tm_year % 100);
}

}  // namespace dsk
