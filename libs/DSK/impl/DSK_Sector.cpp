/*
 * Does the byte work that the parts of an image share: lifting the scramble, adding up sectors,
 * fetching one sector and moving fields of fixed width. ReadSector reads first and unscrambles
 * afterwards, so its caller sees plain bytes.
 */
#include "DSK_Sector.h"

#include <numeric>

namespace dsk {

void Enigma_t::Apply(std::span<std::uint8_t> bytes) const {
    if (IsPlain()) return;
    for (std::uint8_t const key = mKey; std::uint8_t & byte : bytes) byte ^= key;
}

std::uint8_t ByteSum(std::span<std::uint8_t const> sectors) {
    // Every byte of an image passes here. Lanes of a fixed count let the compiler add many at once.
    std::array<std::uint8_t, 16> lanes{};
    for (std::size_t start = 0; start < sectors.size(); start += lanes.size()) {
        // The index is not checked against the span, so the length has to be a multiple of 16, as
        // that of whole sectors is.
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) lanes[lane] += sectors[start + lane];
    }
    return static_cast<std::uint8_t>(std::accumulate(lanes.begin(), lanes.end(), 0));
}

Sector_t ReadSector(Media_t& media, std::uint32_t sector, Enigma_t enigma) {
    // Zeroed first, because Read can deliver fewer bytes than it was asked for.
    Sector_t bytes{};
    media.Seek(sector * gcSectorSize);
    media.Read(bytes.data(), gcSectorSize);
    enigma.Apply(bytes);
    return bytes;
}

void WriteField(bin::ostream& out, std::string_view bytes, std::uint32_t width) {
    std::string field(bytes);
    field.resize(width, ' ');
    out.write(field);
}

std::string ReadField(bin::istream& in, std::uint32_t width) {
    std::string field(width, '\0');
    in.BinInput(field.data(), width);
    return field;
}

}  // namespace dsk
