/*
 * Turns an uncompressed BMP into a symbol in the receivers' layout and writes it as a record.
 * ReadBitmap() gets the file as a header block and pixels, and Convert() checks the header, sizes
 * the picture and fills in pixels and colours. The symbol is allocated after its size has been
 * checked against the pixels at hand. A picture that fails comes back empty with a reason, while a
 * file that cannot be read raises an exception.
 */
#include "POI_Symbol.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>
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
    // The fourth byte is zero, so a colour takes four bytes in the record.
    return out << colour.red << colour.green << colour.blue << std::uint8_t{0};
}

// As many whole values as the bytes hold.
template <class T>
std::vector<T> ValuesIn(std::span<std::uint8_t const> bytes) {
    // Leftover bytes are dropped: 10 bytes give two 32-bit values. Copying also means that the
    // source need not be aligned for T.
    std::vector<T> values(bytes.size() / sizeof(T));
    std::copy_n(bytes.begin(), values.size() * sizeof(T), reinterpret_cast<std::uint8_t*>(values.data()));
    return values;
}

glo::Optional_t<BIO_image_def_typ> DefinitionFor(BIO_dib_header_typ const& header) {
    // 24 bits widen to 32, and 1 or 2 to 4. The sums are done in 64 bits, so that no width or
    // height in the header makes them overflow.
    std::int64_t const depth = header.bitCount == 24 ? 32 : std::max<std::int64_t>(header.bitCount, 4);
    // A BMP whose rows run from the top down has a negative height.
    std::int64_t const rows = std::abs(std::int64_t{header.height});
    std::int64_t const columns = header.width;
    // Lines are padded to whole 32-bit words: 10 columns of 4 bits make 40 bits, so two words or 8
    // bytes.
    std::int64_t const lineBytes = (depth * columns + 31) / 32 * 4;
    // At 32 bits the line limit bites before the column limit: 16383 columns take 65532 bytes, but
    // 16384 take 65536, more than the 16-bit field holds.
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
        // A table of fewer than three entries cannot hold all three masks, so the standard ones
        // are used instead.
        bool const hasOwn = table.size() >= standard.size();
        symbol.colours[i] = hasOwn ? std::bit_cast<BIO_rgb_typ>(table[i]) : std::bit_cast<BIO_rgb_typ>(standard[i]);
    }
}

// Why a picture with this header cannot be shown; empty when nothing in the header stands against it.
std::wstring HeaderFault(BIO_dib_header_typ const& header) {
    constexpr std::uint32_t cUncompressed = 0;
    constexpr std::uint32_t cUncompressedWithMasks = 3;
    if (header.compression != cUncompressed && header.compression != cUncompressedWithMasks)
        return L"it is compressed: save it as an uncompressed BMP";
    // Zero has no bit set and so fails here too.
    if (header.bitCount > 32 || !(std::has_single_bit(header.bitCount) || header.bitCount == 24)) {
        return L"it has " + std::to_wstring(header.bitCount) +
               L" bits to a pixel: save it with 1, 2, 4, 8, 16, 24 or 32";
    }
    return {};
}

glo::AutoPtr<Symbol_t> Convert(std::span<std::uint8_t const> headerBlock, std::span<std::uint8_t const> dibPixels,
                               std::wstring& why) {
    // Each reason is set before the check it belongs to, so that a plain return carries it out.
    why = L"its header is damaged";
    if (headerBlock.size() < sizeof(BIO_dib_header_typ)) return {};
    auto const header = ValuesIn<BIO_dib_header_typ>(headerBlock.first(sizeof(BIO_dib_header_typ))).front();
    // This also keeps subspan(header.size) below within the block.
    if (header.size < sizeof header || header.size > headerBlock.size()) return {};
    if (why = HeaderFault(header); !why.empty()) return {};
    auto const definition = DefinitionFor(header);
    why = L"it is " + std::to_wstring(header.width) + L" by " + std::to_wstring(header.height) +
          L" pixels, which a receiver cannot show";
    if (!definition.IsKnown()) return {};

    std::uint32_t pixelBytes = 0;
    std::uint32_t colourBytes = 0;
    BIO_get_emb_specs(definition.Value(), &pixelBytes, &colourBytes);
    // No conversion more than quadruples a picture, so a header that asks for more has no pixels to show for it.
    why = L"it is cut short";
    // BMP rows are padded to four bytes: 100 pixels of 24 bits make a stride of 300, and 50 such
    // rows need 15000 bytes.
    std::int64_t const stride = (std::int64_t{header.bitCount} * header.width + 31) / 32 * 4;
    if (pixelBytes / 4 > dibPixels.size() || stride * std::abs(std::int64_t{header.height}) > std::ssize(dibPixels))
        return {};

    auto symbol = std::make_unique<Symbol_t>();
    symbol->definition = definition.Value();
    symbol->pixels.resize(pixelBytes / sizeof(std::uint32_t));
    symbol->colours.resize(colourBytes / sizeof(BIO_rgb_typ));
    auto const table = ValuesIn<BIO_dib_colour_typ>(headerBlock.subspan(header.size));
    // Writes into the colours, so they must have been sized before.
    if (!BIO_is_indexed(symbol->definition.depth)) FillMasks(*symbol, table);
    why = L"its colours cannot be converted";
    if (!BIO_dib_to_emb(symbol->definition, symbol->pixels, symbol->colours, header, dibPixels, table)) return {};
    why.clear();
    return symbol;
}

}  // namespace

void Symbol_t::Write(bin::ostream& out) const {
    auto const pixelBytes = static_cast<std::uint32_t>(pixels.size() * sizeof(std::uint32_t));
    bool const isIndexed = BIO_is_indexed(definition.depth);
    WriteRecord(out, RecordType_t::Symbol, [&] {
        out << id << definition.rows << definition.columns << definition.lineBytes << definition.depth;
        out.fill(0, 3) << pixelBytes << cPixelOffset << static_cast<std::uint32_t>(isIndexed ? colours.size() : 0);
        // The colour table follows the pixels: 256 bytes of pixels put it at 44 + 256 = 300. For a
        // picture that is not indexed both the count and this offset are 0.
        out << cTransparent << std::uint32_t{1} << (isIndexed ? cPixelOffset + pixelBytes : 0);
        out.BinOutput(pixels.data(), pixelBytes);
        for (BIO_rgb_typ const colour : colours) out << colour;
    });
}

glo::AutoPtr<Symbol_t> OpenBitmap(std::wstring const& path) {
    fil::File_t file(path, fil::FileIntf_t::OpenFor_t::Read);
    return ReadBitmap(file, path);
}

glo::AutoPtr<Symbol_t> ReadBitmap(fil::File_t& file, std::wstring const& path, std::wstring* why) {
    std::vector<std::uint8_t> headerBlock;
    std::vector<std::uint8_t> pixels;
    std::wstring fault;
    glo::AutoPtr<Symbol_t> symbol;
    try {
        win::ReadBitmap(file, path, headerBlock, pixels);
        symbol = Convert(headerBlock, pixels, fault);
    } catch (glo::FileError_t const&) {  // Not a BMP picture; a file that cannot be read raises fil::FileError_t.
        fault = L"it is not a BMP picture, or it is cut short";
    }
    // Set on success too, to an empty text; left as it was when fil::FileError_t passes through.
    if (why) *why = std::move(fault);
    return symbol;
}

}  // namespace poi
