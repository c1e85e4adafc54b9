#include <bit>
#include <string>
#include <vector>

#include "BIO_Bitmap.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace {

using test::Hex;
using Words_t = std::vector<std::uint32_t>;
using Colours_t = std::vector<BIO_rgb_typ>;

Colours_t Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return {std::bit_cast<BIO_rgb_typ>(red), std::bit_cast<BIO_rgb_typ>(green), std::bit_cast<BIO_rgb_typ>(blue)};
}

TEST(Bitmap, EachOrientationTurnsThePictureBothWays) {
    // Stored bottom-up, the picture is  4 5 6
    //                                   1 2 3
    test::Bytes_t const stored = Hex("12 30 00 00  45 60 00 00");
    struct {
        BIO_image_def_typ definition;
        Words_t pixels;
    } const cases[] = {
        {{4, 0, 2, 3, 4}, {0x654, 0x321}},
        {{4, 1, 3, 2, 4}, {0x41, 0x52, 0x63}},
        {{4, 2, 2, 3, 4}, {0x123, 0x456}},
        {{4, 3, 3, 2, 4}, {0x36, 0x25, 0x14}},
    };
    for (auto const& [definition, expected] : cases) {
        BIO_dib_header_typ header;
        std::uint32_t colourBytes = 0;
        BIO_get_dib_specs(definition, &header, nullptr, &colourBytes);
        EXPECT_EQ(std::tuple(header.size, header.width, header.height, header.bitCount, header.imageSize, colourBytes),
                  std::tuple(40U, 3, 2, 4, 8U, 64U));

        Words_t pixels(expected.size(), ~0U);
        Colours_t colours(16, {9, 9, 9});
        std::vector<BIO_dib_colour_typ> dibColours{{1, 2, 3, 4}};
        ASSERT_TRUE(BIO_dib_to_emb(definition, pixels, colours, header, stored, dibColours));
        EXPECT_EQ(pixels, expected);
        EXPECT_TRUE(colours[0] == (BIO_rgb_typ{3, 2, 1}) && colours[1] == BIO_rgb_typ());

        // The same picture stored top-down.
        BIO_dib_header_typ topDown = header;
        topDown.height = -topDown.height;
        Words_t turned(expected.size(), ~0U);
        ASSERT_TRUE(BIO_dib_to_emb(definition, turned, colours, topDown, Hex("45 60 00 00  12 30 00 00"), dibColours));
        EXPECT_EQ(turned, expected);

        test::Bytes_t back(8, 0xFF);
        dibColours.resize(16);
        ASSERT_TRUE(BIO_emb_to_dib(definition, expected, colours, header, back, dibColours));
        EXPECT_EQ(back, stored);
        EXPECT_TRUE(dibColours[0] == (BIO_dib_colour_typ{1, 2, 3, 0}));
    }
}

TEST(Bitmap, DeepPixelsKeepTheTopBitsOfEachChannel) {
    struct {
        BIO_image_def_typ definition;
        Colours_t masks;
        Words_t pixels;
        char const* back;
    } const cases[] = {
        {{16, 0, 1, 2, 4}, Masks(0xF800, 0x07E0, 0x001F), {0xFFFF'3102}, "10 20 30 f8 fc f8 00 00"},
        {{32, 0, 1, 2, 8}, Masks(0xFF, 0xFF00, 0xFF0000), {0x172030, 0xFFFFFF}, "17 20 30 ff ff ff 00 00"},
    };
    for (auto const& [definition, masks, expected, backBytes] : cases) {
        BIO_dib_header_typ header;
        BIO_get_dib_specs(definition, &header, nullptr, nullptr);
        Words_t pixels(expected.size());
        Colours_t colours = masks;
        ASSERT_TRUE(BIO_dib_to_emb(definition, pixels, colours, header, Hex("17 20 30 ff ff ff 00 00"), {}));
        EXPECT_EQ(pixels, expected);
        EXPECT_TRUE(colours == Colours_t(3));

        test::Bytes_t back(8);
        ASSERT_TRUE(BIO_emb_to_dib(definition, expected, masks, header, back, {}));
        EXPECT_EQ(back, Hex(backBytes));
        EXPECT_FALSE(BIO_emb_to_dib(definition, expected, colours, header, back, {}));
        EXPECT_FALSE(BIO_emb_to_dib(definition, expected, masks, header, std::span(back).first(7), {}));
    }
}

// Rows of 24- and 32-bit pixels, stored either way up, with padding at the end of each row.
TEST(Bitmap, DeepRowsComeInTheirOrder) {
    BIO_image_def_typ const definition{32, 0, 2, 3, 12};
    Words_t const expected{0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    std::string const top24 = " 03 02 01  06 05 04  09 08 07  ee ee ee";
    std::string const bottom24 = " 0c 0b 0a  0f 0e 0d  12 11 10  ee ee ee";
    std::string const top32 = " 03 02 01 ff  06 05 04 ff  09 08 07 ff";
    std::string const bottom32 = " 0c 0b 0a ff  0f 0e 0d ff  12 11 10 ff";
    struct {
        std::uint16_t bitCount;
        bool isBottomUp;
        test::Bytes_t stored;
    } const cases[] = {
        {24, true, Hex(bottom24 + top24)},
        {24, false, Hex(top24 + bottom24)},
        {32, true, Hex(bottom32 + top32)},
        {32, false, Hex(top32 + bottom32)},
    };
    for (auto const& [bitCount, isBottomUp, stored] : cases) {
        BIO_dib_header_typ header;
        BIO_get_dib_specs(definition, &header, nullptr, nullptr);
        header.bitCount = bitCount;
        if (!isBottomUp) header.height = -header.height;
        Words_t pixels(expected.size(), ~0U);
        Colours_t colours = Masks(0xFF0000, 0xFF00, 0xFF);
        ASSERT_TRUE(BIO_dib_to_emb(definition, pixels, colours, header, stored, {})) << bitCount;
        EXPECT_EQ(pixels, expected) << bitCount << isBottomUp;
    }
}

}  // namespace
