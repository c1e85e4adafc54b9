/*
 * Checks how a bitmap beside a point file becomes a symbol of the built group. Each table case
 * writes one small BMP next to a.csv, builds the folder and compares either the converted pixels
 * and colours or the message to the user. The cases share one folder and the same two file names,
 * so each replaces the one before. The last two tests start from a sound bitmap and a sound clip
 * and hand them to the fixture's damage check.
 */
#include "POI_Fixture.h"

namespace poi {
namespace {

class Symbols : public FolderTest {
protected:
    test::Vpi_t::Group_t GroupWith(Bmp_t const& bitmap) {
        mFolder.Write(L"a.csv", "1,2,p");
        mFolder.Write(L"a.bmp", bitmap.File());
        return Build().groups.at(0);
    }
};

TEST_F(Symbols, EveryDepthIsConverted) {
    // The fourth byte of each colour is 09, not 0, so the expected tables show that it is cleared
    // while the other three change their order.
    constexpr char cTable[] = "01 02 03 09  04 05 06 09";
    // A positive height stores the bottom row first, so the rows come out reversed; the height of
    // -2 keeps their order. Below 8 bits the left pixel moves to the low half of its byte: 6c
    // holds the 2-bit pixels 1, 2, 3, 0, and the three in use become 21 03. The ee bytes are row
    // padding and must come out as 00.
    struct {
        Bmp_t bitmap;
        int depth;
        char const *pixels, *colours;
    } const cases[] = {
        {{1, 9, 2, "a0 80 00 00  40 00 00 00", cTable},
         4,
         "10 00*7  01 01 00 00 01 00 00 00",
         "03 02 01 00 06 05 04 00 00*56"},
        {{2, 3, 1, "6c 00 00 00", ""}, 4, "21 03 00 00", "00*64"},
        {{4, 3, 1, "12 30 00 00", cTable}, 4, "21 03 00 00", "03 02 01 00 06 05 04 00 00*56"},
        {{8, 2, 2, "01 02 ee ee  03 04 ee ee", cTable},
         8,
         "03 04 00 00  01 02 00 00",
         "03 02 01 00 06 05 04 00 00*1016"},
        {{8, 2, -2, "01 02 ee ee  03 04 ee ee", ""}, 8, "01 02 00 00  03 04 00 00", "00*1024"},
        {{16, 3, 1, "1f 7c e0 03 34 12 ee ee"}, 16, "1f 7c e0 03 34 12 00 00", ""},
        {{24, 4, 1, "10 20 30 11 21 31 12 22 32 13 23 33"}, 32, "10 20 30 00 11 21 31 00 12 22 32 00 13 23 33 00", ""},
        {{32, 1, 1, "10 20 30 ff"}, 32, "10 20 30 00", ""},
        {{32, 1, 1, "10 20 30 ff", "ff 00 00 00  00 ff 00 00  00 00 ff 00", 3}, 32, "30 20 10 00", ""},
    };
    for (auto const& [bitmap, depth, pixels, colours] : cases) {
        SCOPED_TRACE(bitmap.pixels);
        auto const symbol = GroupWith(bitmap).symbols.at(0);
        EXPECT_EQ(std::tuple(symbol.rows, symbol.columns, symbol.depth),
                  std::tuple(std::abs(bitmap.height), bitmap.width, depth));
        EXPECT_EQ(symbol.pixels, Hex(pixels));
        EXPECT_EQ(symbol.colours, Hex(colours));
    }
}

TEST_F(Symbols, AnUnusableBitmapIsToldAndLeftOutButStillReferredTo) {
    // The table of 68 bytes holds 17 colours, one more than 4 bits can index. INT32_MIN has no
    // positive counterpart in 32 bits, so such a height cannot be negated to count the rows.
    struct {
        Bmp_t bitmap;
        wchar_t const* why;
    } const cases[] = {
        {{.bits = 0}, L"it has 0 bits to a pixel: save it with 1, 2, 4, 8, 16, 24 or 32"},
        {{.bits = 280}, L"it has 280 bits to a pixel"},
        {{.width = 0}, L"it is 0 by 1 pixels, which a receiver cannot show"},
        {{.width = 2}, L"it is cut short"},
        {{.height = 2}, L"it is cut short"},
        {{.height = INT32_MIN}, L"it is 1 by -2147483648 pixels"},
        {{.width = 30'000, .height = 30'000}, L"it is 30000 by 30000 pixels"},
        {{.bits = 8, .compression = 1}, L"it is compressed: save it as an uncompressed BMP"},
        {{.headerSize = 12}, L"its header is damaged"},
        {{.headerSize = 41}, L"its header is damaged"},
        {{.bits = 4, .table = "00*68"}, L"its colours cannot be converted"},
        {{.bits = 32, .table = "00*12"}, L"its colours cannot be converted"},
        {{.bits = 32, .table = "00 00 f0 3f  00 fc 0f 00  ff 03 00 00"}, L"its colours cannot be converted"},
    };
    for (auto const& [bitmap, why] : cases) {
        SCOPED_TRACE(testing::PrintToString(why));
        auto const group = GroupWith(bitmap);
        EXPECT_TRUE(group.symbols.empty());
        // The point still names symbol 0 although the group holds no symbols, so a reader of the
        // file must bear a reference without a target.
        EXPECT_EQ(group.points[0].symbol, 0);
        std::wstring const folder = mFolder.Path();
        EXPECT_THAT(mUser.messages, testing::ElementsAre(testing::StartsWith(L"The symbol " + folder +
                                                                             L"/a.bmp cannot be used, as " + why)));
    }
}

TEST_F(Symbols, DamagedBitmapsDoNoHarm) {
    ExpectDamageIsSurvived(L"sound.bmp", Bmp_t{4, 3, 2, "12 30 00 00 45 60 00 00", "01*16"}.File(), 300);
}

TEST_F(Symbols, DamagedClipsDoNoHarm) {
    ExpectDamageIsSurvived(L"sound.wav", Wav(), 30);
}

}  // namespace
}  // namespace poi
