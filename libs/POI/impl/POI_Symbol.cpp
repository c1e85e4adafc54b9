#include "POI_Symbol.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <utility>

#include "FIL_File.h"
#include "GLO_Exception.h"
#include "POI_Record.h"
#include "WIN_FileUtil.h"

namespace poi {
namespace {

constexpr BIO_rgb_typ cTransparent{255, 0, 255};
constexpr std::uint32_t cPixelOffset = 44;  // From the start of the record.

// Red, green and blue, for a picture that brings none.
using Masks_t = std::array<std::uint32_t, 3>;
constexpr Masks_t cMasks16{0x7C00, 0x03E0, 0x001F};
constexpr Masks_t cMasks32{0xFF0000, 0x00FF00, 0x0000FF};

bin::ostream& operator<<(bin::ostream& out, BIO_rgb_typ colour) {
    return out << colour.red << colour.green << colour.blue << std::uint8_t{0};
}

// As many whole values as the bytes hold.
template <class T>
std::vector<T> ValuesIn(std::span<std::uint8_t const> bytes) {
    std::vector<T> values(bytes.size() / sizeof(T));
    std::copy_n(bytes.begin(), values.size() * sizeof(T), reinterpret_cast<std::uint8_t*>(values.data()));
    return values;
}

glo::Optional_t<BIO_image_def_typ> DefinitionFor(BIO_dib_header_typ const& header) {
    std::int64_t const depth = header.bitCount == 24 ? 32 : std::max<std::int64_t>(header.bitCount, 4);
    std::int64_t const rows = std::abs(std::int64_t{header.height});
    std::int64_t const columns = header.width;
    std::int64_t const lineBytes = (depth * columns + 31) / 32 * 4;
    if (depth > 32 || std::min(rows, columns) < 1 || std::max(rows, columns) > INT16_MAX || lineBytes > UINT16_MAX) {
        return {};
    }
    return BIO_image_def_typ{.depth = static_cast<std::uint8_t>(depth),
                             .rows = static_cast<std::int16_t>(rows),
                             .columns = static_cast<std::int16_t>(columns),
                             .lineBytes = static_cast<std::uint16_t>(lineBytes)};
}

void FillMasks(Symbol_t& symbol, std::vector<BIO_dib_colour_typ> const& table) {
    Masks_t const& standard = symbol.definition.depth == 16 ? cMasks16 : cMasks32;
    for (std::size_t i = 0; i < standard.size(); ++i) {
        bool const hasOwn = table.size() >= standard.size();
        symbol.colours[i] = hasOwn ? std::bit_cast<BIO_rgb_typ>(table[i]) : std::bit_cast<BIO_rgb_typ>(standard[i]);
    }
}

glo::AutoPtr<Symbol_t> Convert(std::span<std::uint8_t const> headerBlock, std::span<std::uint8_t const> dibPixels) {
    if (headerBlock.size() < sizeof(BIO_dib_header_typ)) return {};
    auto const header = ValuesIn<BIO_dib_header_typ>(headerBlock.first(sizeof(BIO_dib_header_typ))).front();
    auto const definition = DefinitionFor(header);
    if (header.size < sizeof header || header.size > headerBlock.size() || !definition.IsKnown()) return {};

    std::uint32_t pixelBytes = 0;
    std::uint32_t colourBytes = 0;
    BIO_get_emb_specs(definition.Value(), &pixelBytes, &colourBytes);
    // No conversion more than quadruples a picture, so a header that asks for more has no pixels to show for it.
    if (pixelBytes / 4 > dibPixels.size()) return {};

    auto symbol = std::make_unique<Symbol_t>();
    symbol->definition = definition.Value();
    symbol->pixels.resize(pixelBytes / sizeof(std::uint32_t));
    symbol->colours.resize(colourBytes / sizeof(BIO_rgb_typ));
    auto const table = ValuesIn<BIO_dib_colour_typ>(headerBlock.subspan(header.size));
    if (!BIO_is_indexed(symbol->definition.depth)) FillMasks(*symbol, table);
    if (!BIO_dib_to_emb(symbol->definition, symbol->pixels, symbol->colours, header, dibPixels, table)) return {};
    return symbol;
}

}  // namespace

void Symbol_t::Write(bin::ostream& out) const {
    auto const pixelBytes = static_cast<std::uint32_t>(pixels.size() * sizeof(std::uint32_t));
    bool const isIndexed = BIO_is_indexed(definition.depth);
    WriteRecord(out, RecordType_t::Symbol, [&] {
        out << id << definition.rows << definition.columns << definition.lineBytes << definition.depth;
        out.fill(0, 3) << pixelBytes << cPixelOffset << static_cast<std::uint32_t>(isIndexed ? colours.size() : 0);
        out << cTransparent << std::uint32_t{1} << (isIndexed ? cPixelOffset + pixelBytes : 0);
        out.BinOutput(pixels.data(), pixelBytes);
        for (BIO_rgb_typ const colour : colours) out << colour;
    });
}

glo::AutoPtr<Symbol_t> OpenBitmap(std::wstring const& path) {
    fil::File_t file(path, fil::FileIntf_t::OpenFor_t::Read);
    return ReadBitmap(file, path);
}

glo::AutoPtr<Symbol_t> ReadBitmap(fil::File_t& file, std::wstring const& path) {
    std::vector<std::uint8_t> headerBlock;
    std::vector<std::uint8_t> pixels;
    try {
        win::ReadBitmap(file, path, headerBlock, pixels);
    } catch (glo::FileError_t const&) {  // Not a BMP picture; a file that cannot be read raises fil::FileError_t.
        return {};
    }
    return Convert(headerBlock, pixels);
}

}  // namespace poi
