#include "BIO_Bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr std::uint32_t cUncompressed = 0;
constexpr std::uint32_t cUncompressedWithMasks = 3;
constexpr unsigned cWordBits = 32;
constexpr unsigned cDeepestPixel = 32;

constexpr std::uint32_t LowBits(unsigned count) {
    return count >= cWordBits ? ~0U : (1U << count) - 1;
}

std::size_t ColourCount(unsigned depth) {
    return BIO_is_indexed(depth) ? 1U << depth : 3;
}

bool IsSideways(BIO_image_def_typ const& definition) {
    return definition.orientation % 2 == 1;
}

// Where red, green and blue lie in a deep pixel. An RGB value has 8 bits of each, with blue lowest.
class Channels_t {
public:
    Channels_t() = default;
    explicit Channels_t(std::span<BIO_rgb_typ const> masks) {
        for (std::size_t i = 0; i < mChannels.size(); ++i) {
            auto const mask = std::bit_cast<std::uint32_t>(masks[i]);
            unsigned const shift = std::countr_zero(mask);
            unsigned const width = mask == 0 ? 0 : std::bit_width(mask) - shift;
            mChannels[i] = {shift, width, static_cast<unsigned>(24 - 8 * i) - width, LowBits(width)};
        }
    }

    bool AreUsable() const {
        return std::ranges::all_of(mChannels, [](Channel_t const& c) { return c.width >= 1 && c.width <= 8; });
    }

    // Each channel a whole byte in its place, as in the usual picture: FromRgb() only drops the top byte.
    bool KeepRgb() const {
        return std::ranges::all_of(mChannels,
                                   [](Channel_t const& c) { return c.width == 8 && c.shift == c.shiftInRgb; });
    }

    // Channel by channel, in a line: this runs for every pixel.
    std::uint32_t FromRgb(std::uint32_t rgb) const {
        auto const part = [rgb](Channel_t const& c) { return (rgb >> c.shiftInRgb & c.kept) << c.shift; };
        return part(mChannels[0]) | part(mChannels[1]) | part(mChannels[2]);
    }

    std::uint32_t ToRgb(std::uint32_t pixel) const {
        std::uint32_t rgb = 0;
        for (Channel_t const& c : mChannels) rgb |= (pixel >> c.shift & c.kept) << c.shiftInRgb;
        return rgb;
    }

private:
    struct Channel_t {
        unsigned shift;
        unsigned width;
        unsigned shiftInRgb;  // Of the channel's top bits, which are the ones kept.
        std::uint32_t kept;   // The low `width` bits.
    };

    std::array<Channel_t, 3> mChannels{};
};

// The place of one pixel in each of the two pictures.
struct Place_t {
    std::size_t word;
    unsigned bitInWord;
    std::size_t dibByte;
    unsigned bitInDibByte;  // A BMP has its leftmost pixel in the highest bits.
};

class Layout_t {
public:
    Layout_t(BIO_image_def_typ const& definition, BIO_dib_header_typ const& header)
        : mDevice(definition),
          mHeader(header),
          mHeight(std::abs(std::int64_t{header.height})),
          mStride((std::int64_t{header.bitCount} * header.width + 31) / 32 * 4) {}

    bool Fits(std::size_t words, std::size_t colours, std::size_t dibBytes) const {
        bool const sideways = IsSideways(mDevice);
        return (mHeader.compression == cUncompressed || mHeader.compression == cUncompressedWithMasks) &&
               mDevice.orientation <= 3 && mDevice.rows >= 0 && mDevice.columns >= 0 && AreDepthsUsable() &&
               mHeader.width == (sideways ? mDevice.rows : mDevice.columns) &&
               mHeight == (sideways ? mDevice.columns : mDevice.rows) && mDevice.lineBytes % 4 == 0 &&
               mDevice.lineBytes * 8 >= mDevice.depth * mDevice.columns && words >= Words() &&
               colours >= ColourCount(mDevice.depth) && dibBytes >= DibBytes();
    }

    std::size_t Words() const { return std::size_t{mDevice.lineBytes} / 4 * mDevice.rows; }
    std::size_t WordsPerRow() const { return std::size_t{mDevice.lineBytes} / 4; }
    std::size_t DibBytes() const { return mStride * mHeight; }

    // Along a device row the turned picture is walked in a straight line, so each pixel's place in the bitmap is
    // the previous one moved by a fixed step: along a bitmap row for upright and upside-down pictures, from row to
    // row for the sideways ones.
    template <class Visit>
    void ForEachPixel(Visit const& visit) const {
        bool const isBottomUp = mHeader.height >= 0;
        std::int64_t const columnStep = IsSideways(mDevice) ? 0 : mDevice.orientation == 0 ? 1 : -1;
        std::int64_t const rowStep = !IsSideways(mDevice) ? 0 : (mDevice.orientation == 1) == isBottomUp ? 1 : -1;
        for (int row = 0; row < mDevice.rows; ++row) {
            auto const [rowFromBottom, dibColumn] = Turned(row, 0);
            std::int64_t dibRow = isBottomUp ? rowFromBottom : mHeight - 1 - rowFromBottom;
            std::int64_t dibBit = std::int64_t{mHeader.bitCount} * dibColumn;
            std::size_t const rowWord = std::size_t{mDevice.lineBytes} / 4 * row;
            for (unsigned column = 0, bit = 0; column < unsigned(mDevice.columns); ++column, bit += mDevice.depth) {
                auto const unsignedBit = static_cast<unsigned>(dibBit);
                visit(Place_t{.word = rowWord + bit / cWordBits,
                              .bitInWord = bit % cWordBits,
                              .dibByte = static_cast<std::size_t>(dibRow * mStride + dibBit / 8),
                              .bitInDibByte = -(unsignedBit + mHeader.bitCount) % 8});
                dibRow += rowStep;
                dibBit += columnStep * mHeader.bitCount;
            }
        }
    }

    // Where the bitmap row that a device row shows begins, in an upright picture.
    std::size_t UprightRowStart(int row) const {
        std::int64_t const rowFromBottom = mDevice.rows - 1 - row;
        return static_cast<std::size_t>((mHeader.height >= 0 ? rowFromBottom : mHeight - 1 - rowFromBottom) * mStride);
    }

private:
    bool AreDepthsUsable() const {
        unsigned const dibDepth = mHeader.bitCount;
        if (!std::has_single_bit(mDevice.depth) || mDevice.depth > cDeepestPixel) return false;
        if (BIO_is_indexed(mDevice.depth)) return std::has_single_bit(dibDepth) && BIO_is_indexed(dibDepth);
        return dibDepth == 24 || dibDepth == 32 || (dibDepth == 16 && mDevice.depth == 16);
    }

    // The row, counted from the bottom, and the column of the bitmap that a device pixel shows.
    std::array<int, 2> Turned(int row, int column) const {
        int const rowFromEnd = mDevice.rows - 1 - row;
        int const columnFromEnd = mDevice.columns - 1 - column;
        std::array<int, 2> const turns[] = {
            {rowFromEnd, column}, {column, row}, {row, columnFromEnd}, {columnFromEnd, rowFromEnd}};
        return turns[mDevice.orientation];
    }

    BIO_image_def_typ mDevice;
    BIO_dib_header_typ mHeader;
    std::int64_t mHeight;
    std::int64_t mStride;
};

std::uint32_t ReadDibPixel(std::span<std::uint8_t const> bytes, Place_t const& place, unsigned depth) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i * 8 < depth; ++i) value |= std::uint32_t{bytes[place.dibByte + i]} << i * 8;
    return value >> place.bitInDibByte & LowBits(depth);
}

void AddDibPixel(std::span<std::uint8_t> bytes, Place_t const& place, unsigned depth, std::uint32_t value) {
    value = (value & LowBits(depth)) << place.bitInDibByte;
    for (unsigned i = 0; i * 8 < depth; ++i) bytes[place.dibByte + i] |= static_cast<std::uint8_t>(value >> i * 8);
}

}  // namespace

void BIO_get_emb_specs(BIO_image_def_typ const& definition, std::uint32_t* pixelBytes, std::uint32_t* colourBytes) {
    if (pixelBytes) *pixelBytes = definition.rows * definition.lineBytes;
    if (colourBytes) *colourBytes = static_cast<std::uint32_t>(ColourCount(definition.depth) * sizeof(BIO_rgb_typ));
}

void BIO_get_dib_specs(BIO_image_def_typ const& definition, BIO_dib_header_typ* header, std::uint32_t* pixelBytes,
                       std::uint32_t* colourBytes) {
    bool const isIndexed = BIO_is_indexed(definition.depth);
    BIO_dib_header_typ dib{.size = sizeof dib,
                           .width = IsSideways(definition) ? definition.rows : definition.columns,
                           .height = IsSideways(definition) ? definition.columns : definition.rows,
                           .planes = 1,
                           .bitCount = isIndexed ? std::max<std::uint16_t>(definition.depth, 4) : std::uint16_t{24}};
    dib.imageSize = static_cast<std::uint32_t>(Layout_t(definition, dib).DibBytes());

    if (header) *header = dib;
    if (pixelBytes) *pixelBytes = dib.imageSize;
    if (colourBytes) *colourBytes = isIndexed ? 4U << dib.bitCount : 0;
}

bool BIO_dib_to_emb(BIO_image_def_typ const& definition, std::span<std::uint32_t> pixels,
                    std::span<BIO_rgb_typ> colours, BIO_dib_header_typ const& header,
                    std::span<std::uint8_t const> dibPixels, std::span<BIO_dib_colour_typ const> dibColours) {
    Layout_t const layout(definition, header);
    if (!layout.Fits(pixels.size(), colours.size(), dibPixels.size())) return false;
    colours = colours.first(ColourCount(definition.depth));
    bool const isIndexed = BIO_is_indexed(definition.depth);
    Channels_t const channels = isIndexed ? Channels_t() : Channels_t(colours);
    if (isIndexed ? dibColours.size() > colours.size() : !channels.AreUsable()) return false;

    // Indexes, and 16-bit pixels, are in the device's form already.
    bool const isRgb = header.bitCount > 16;
    std::ranges::fill(pixels.first(layout.Words()), 0);
    if (isRgb && definition.depth == cDeepestPixel && definition.orientation == 0) {
        // The usual picture, upright with a word for each pixel, goes a row at a time.
        std::size_t const pixelBytes = header.bitCount / 8;
        auto const copyRows = [&](auto const& fromRgb) {
            for (int row = 0; row < definition.rows; ++row) {
                std::uint8_t const* from = dibPixels.data() + layout.UprightRowStart(row);
                std::uint32_t* const to = pixels.data() + layout.WordsPerRow() * row;
                for (int column = 0; column < definition.columns; ++column, from += pixelBytes) {
                    to[column] = fromRgb(from[0] | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16);
                }
            }
        };
        if (channels.KeepRgb()) {
            copyRows([](std::uint32_t rgb) { return rgb; });
        } else {
            copyRows([&](std::uint32_t rgb) { return channels.FromRgb(rgb); });
        }
    } else {
        layout.ForEachPixel([&](Place_t const& place) {
            std::uint32_t const value = ReadDibPixel(dibPixels, place, header.bitCount);
            pixels[place.word] |= ((isRgb ? channels.FromRgb(value) : value) & LowBits(definition.depth))
                                  << place.bitInWord;
        });
    }

    std::ranges::fill(colours, BIO_rgb_typ());
    if (isIndexed) {
        std::ranges::transform(dibColours, colours.begin(), [](auto c) { return BIO_rgb_typ{c.red, c.green, c.blue}; });
    }
    return true;
}

bool BIO_emb_to_dib(BIO_image_def_typ const& definition, std::span<std::uint32_t const> pixels,
                    std::span<BIO_rgb_typ const> colours, BIO_dib_header_typ const& header,
                    std::span<std::uint8_t> dibPixels, std::span<BIO_dib_colour_typ> dibColours) {
    Layout_t const layout(definition, header);
    if (!layout.Fits(pixels.size(), colours.size(), dibPixels.size())) return false;
    colours = colours.first(ColourCount(definition.depth));
    bool const isIndexed = BIO_is_indexed(definition.depth);
    Channels_t const channels = isIndexed ? Channels_t() : Channels_t(colours);
    if (isIndexed ? dibColours.size() < colours.size() : !channels.AreUsable()) return false;

    bool const isRgb = header.bitCount > 16;
    std::ranges::fill(dibPixels.first(layout.DibBytes()), 0);
    layout.ForEachPixel([&](Place_t const& place) {
        std::uint32_t const value = pixels[place.word] >> place.bitInWord & LowBits(definition.depth);
        AddDibPixel(dibPixels, place, header.bitCount, isRgb ? channels.ToRgb(value) : value);
    });

    if (isIndexed) {
        std::ranges::transform(colours, dibColours.begin(), [](auto c) {
            return BIO_dib_colour_typ{c.blue, c.green, c.red};
        });
    }
    return true;
}
