// Converts pictures between the BMP layout ("dib") and the receivers' ("emb").
//
// A device row is whole 32-bit words with its first pixel in the lowest bits, and row 0 is the top. Up to depth 8 a
// pixel is an index into the colour table. Above, it holds three channels, and the table holds their three masks.
#pragma once

#include <cstdint>
#include <span>

struct BIO_image_def_typ {
    bool operator==(BIO_image_def_typ const&) const = default;

    std::uint8_t depth = 0;        // Bits in a pixel.
    std::uint8_t orientation = 0;  // Quarter turns from upright, 0 to 3.
    std::int16_t rows = 0;
    std::int16_t columns = 0;
    std::uint16_t lineBytes = 0;  // A multiple of 4.
};

struct BIO_rgb_typ {
    bool operator==(BIO_rgb_typ const&) const = default;

    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t unused = 0;
};

// These two lie in memory as they do in a BMP file.
struct BIO_dib_header_typ {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // Negative when the top row is stored first.
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};

struct BIO_dib_colour_typ {
    bool operator==(BIO_dib_colour_typ const&) const = default;

    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

constexpr bool BIO_is_indexed(unsigned depth) {
    return depth <= 8;
}

// What each side of a conversion takes. An output that is not wanted may be null.
void BIO_get_emb_specs(BIO_image_def_typ const& definition, std::uint32_t* pixelBytes, std::uint32_t* colourBytes);
void BIO_get_dib_specs(BIO_image_def_typ const& definition, BIO_dib_header_typ* header, std::uint32_t* pixelBytes,
                       std::uint32_t* colourBytes);

// Both give false, and write nothing, when the picture is compressed, a mask is unusable, or the arrays and
// descriptions do not fit each other.

// Above depth 8, `colours` brings the masks in and comes back cleared.
bool BIO_dib_to_emb(BIO_image_def_typ const& definition, std::span<std::uint32_t> pixels,
                    std::span<BIO_rgb_typ> colours, BIO_dib_header_typ const& header,
                    std::span<std::uint8_t const> dibPixels, std::span<BIO_dib_colour_typ const> dibColours);

// The header is the one from BIO_get_dib_specs().
bool BIO_emb_to_dib(BIO_image_def_typ const& definition, std::span<std::uint32_t const> pixels,
                    std::span<BIO_rgb_typ const> colours, BIO_dib_header_typ const& header,
                    std::span<std::uint8_t> dibPixels, std::span<BIO_dib_colour_typ> dibColours);
