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
    constexpr char cTable[] = "01 02 03 09  04 05 06 09";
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

TEST_F(Symbols, AnUnusableBitmapIsLeftOutButStillReferredTo) {
    Bmp_t const cases[] = {
        {.bits = 0},
        {.bits = 280},
        {.width = 0},
        {.width = 2},
        {.height = 2},
        {.height = INT32_MIN},
        {.width = 30'000, .height = 30'000},
        {.bits = 8, .compression = 1},
        {.headerSize = 12},
        {.headerSize = 41},
        {.bits = 4, .table = "00*68"},
        {.bits = 32, .table = "00*12"},
        {.bits = 32, .table = "00 00 f0 3f  00 fc 0f 00  ff 03 00 00"},
    };
    for (Bmp_t const& bitmap : cases) {
        auto const group = GroupWith(bitmap);
        EXPECT_TRUE(group.symbols.empty()) << &bitmap - cases;
        EXPECT_EQ(group.points[0].symbol, 0);
        EXPECT_TRUE(mUser.messages.empty());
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
