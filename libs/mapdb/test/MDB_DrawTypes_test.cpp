/*
 * Checks the reader of TYP files, which hold drawing styles, symbols and brands. A test describes
 * a file with TypFile_t, and Typ_t writes it to a folder and opens it in a work area that every
 * later call reads through. Lookups turn a type and subtype into a record; symbols then need two
 * more steps, fetching colours and bitmap into the caller's buffers and expanding them to pixels.
 * Results are compared with bytes written out by hand or with small models kept here. The last
 * test runs the same calls on damaged files, where only limits and terminations can be checked.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MDB_TypDamageFile.h"
#include "Test_Allocations.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "Test_Typ.h"
#include "core/MDB_Collation.h"
#include "core/MDB_WorkArea.h"
#include "styles/MDB_DrawTypes.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::TypFile_t;
using test::operator+;

// Stands both for a colour that a record does not hold and for a transparent pixel.
constexpr std::uint32_t cClear = MDB_TYP_TRANSPARENT;

// A TYP file in a folder of its own, open in a work area.
struct Typ_t {
    // A failed open is only noted in status, so that tests can also examine a work area whose file
    // was refused. The base path must end in a slash and be set before the open, as the file name
    // is given without a folder.
    explicit Typ_t(Bytes_t const& bytes) {
        folder.Write(L"FAMILY.TYP", bytes);
        handle.base_path = folder.Path() + L"/";
        status = MDB_typ_open(&wa, "FAMILY.TYP", handle);
    }
    explicit Typ_t(TypFile_t const& file) : Typ_t(file.Bytes()) {}
    // The body of a destructor runs before the members are destroyed, so the file is closed while
    // its folder still exists.
    ~Typ_t() { MDB_typ_close(&wa); }

    test::TempFolder_t folder;
    MDB_user_hndl_type handle;
    MDB_typ_wa_type wa;
    int status = -1;
};

test::TypIndexed_t Area(std::uint16_t type, std::uint8_t subtype, test::TypArea_t const& a) {
    return {type, subtype, test::TypAreaRecord(a)};
}

TEST(TypOpen, GatesTheHeaderByItsLength) {
    // The header's length decides which fields are read. 90 is one byte short of the least
    // accepted and 91 gives areas and draw order only. 130 adds the labels but not the brands, and
    // 156 reaches to the end of the two-byte word at 154.
    struct {
        std::uint16_t length;
        int status;
        bool brands;
    } const cases[] = {{200, 0, true}, {156, 0, true}, {130, 0, false}, {91, 0, false}, {90, 1, false}};
    for (auto const& c : cases) {
        TypFile_t file;
        file.headerLength = c.length;
        file.codePage = 0;
        file.areas = {Area(0x10, 0, {})};
        file.drawOrder = {{0x10, 0}};
        file.labels = {"Acme"};
        file.brandNames = {{0, 7, 0}};
        file.brandNameWidths = 0x09;
        Typ_t typ(file);
        ASSERT_EQ(typ.status, c.status) << c.length;
        if (c.status != 0) continue;
        auto const& v = typ.wa.values;
        EXPECT_EQ(v.code_page, 0);  // Not replaced.
        EXPECT_EQ(v.sections[0].index_count, 1u);
        EXPECT_NE(v.draw_order_size, 0u);
        EXPECT_EQ(v.brand_names.count != 0, c.brands) << c.length;
        EXPECT_EQ(v.label_size != 0, c.length > 118 + 3) << c.length;
        EXPECT_EQ(v.identifier_word, 0x1234);
        EXPECT_EQ(v.identifier_byte, 0x56);
        EXPECT_EQ(v.word_154, c.length >= 156 ? 0x9876 : 0);
    }
}

TEST(TypOpen, RefusesBadHeadersAndLeavesTheFileOpen) {
    Bytes_t const good = TypFile_t{}.Bytes();
    Bytes_t magic = good, version = good;
    magic[5] = 'x';
    version[12] = 2;
    // A changed signature, another value in byte 12, a file of a single byte and an empty file are
    // all refused alike, with nothing left in the sections.
    for (Bytes_t const& bytes : {magic, version, Hex("9c"), Bytes_t{}}) {
        Typ_t typ(bytes);
        EXPECT_EQ(typ.status, 1);
        // A refusal does not close the file: that remains the caller's duty, done here by the
        // destructor of Typ_t.
        EXPECT_TRUE(MDB_fopen_chk(typ.wa.file));
        EXPECT_EQ(typ.wa.values.sections[0].index_count, 0u);
    }
    // Without a file there is nothing to close, so the close fails as well, and the cursor stands
    // at MDB_TYP_NONE.
    MDB_typ_wa_type wa;
    EXPECT_EQ(MDB_typ_open(&wa, "missing.typ", MDB_user_hndl_type{}), 1);
    EXPECT_EQ(MDB_typ_close(&wa), 1);
    EXPECT_EQ(wa.values.cursor, MDB_TYP_NONE);
}

TEST(TypLookup, BuildsKeysOnEachKindsScale) {
    TypFile_t file;
    // A key is the low part of the type shifted up by 5 with the subtype below it; a high part of
    // the type sets 0x2000. For areas that part begins at 0x80: 0x85 with subtype 3 gives 5 << 5 |
    // 3 | 0x2000 = 0x20A3. For lines it begins at 0x40, for points at 0x100.
    file.areas = {Area(0x85, 3, {}), Area(0x05, 3, {})};
    file.lines = {{0x45, 0, test::TypLineRecord({})}};
    file.points = {{0x1FF, 1, Hex("00")}, {0xFF, 1, Hex("00")}};
    // The bytes are kept beside the opened file so that raw keys can be read at the offsets the
    // work area reports.
    Bytes_t const bytes = file.Bytes();
    Typ_t typ(bytes);
    ASSERT_EQ(typ.status, 0);
    auto const& s = typ.wa.values.sections;
    auto keyAt = [&](int section, std::uint32_t index) {
        std::size_t const at = s[section].index_offset + index * s[section].record_size;
        // A key is the first two bytes of an index record, low byte first.
        return bytes[at] | bytes[at + 1] << 8;
    };
    EXPECT_EQ(keyAt(0, 1), 0x20A3);  // Sorted after 0x00A3.
    EXPECT_EQ(keyAt(0, 0), 0x00A3);
    EXPECT_EQ(keyAt(1, 0), 0x20A0);
    EXPECT_EQ(keyAt(2, 0), 0x1FE1);
    EXPECT_EQ(keyAt(2, 1), 0x3FE1);
    struct {
        std::uint8_t kind;
        std::uint16_t type;
        std::uint8_t subtype;
        bool found;
    } const cases[] = {
        {0, 0x85, 3, true},  {0, 0x05, 3, true}, {0, 0x85, 4, false}, {2, 0x45, 0, true},  {2, 0x05, 0, false},
        {4, 0x1FF, 1, true}, {4, 0xFF, 1, true}, {4, 0x2FF, 1, true}, {4, 0xFE, 1, false},
    };
    // Kinds go up in twos, so that kind 4 is looked up in section 2. Point type 0x2FF was never
    // written and is found all the same, so the key does not tell all types above 0xFF apart.
    for (auto const& c : cases) {
        mdb_typ_loc_wa_type const what{c.type, c.subtype, c.kind, 0};
        std::uint32_t offset = 0;
        // A key that is absent is no failure at this level: the status is 0 and the offset
        // MDB_TYP_NONE. Status 1 is for a kind that does not exist, such as 6 below.
        EXPECT_EQ(mdb_typ_find_feature(&typ.wa, &what, &offset), 0);
        EXPECT_EQ(offset != MDB_TYP_NONE, c.found) << c.type;
    }
    mdb_typ_loc_wa_type const other{1, 0, 6, 0};
    std::uint32_t offset = 0;
    EXPECT_EQ(mdb_typ_find_feature(&typ.wa, &other, &offset), 1);
    MDB_typ_carea_type area;
    area.colour = 42;
    // The call one level up turns the missing offset into status 3 and leaves the caller's record
    // alone.
    EXPECT_EQ(MDB_typ_get_carea_info(&typ.wa, 0x86, 0, &area), 3);
    EXPECT_EQ(area.colour, 42u);  // Untouched.
}

TEST(TypLookup, WidensOffsetsWithTheDataSize) {
    // One area record of 7 bytes (flags 0: colour and background), then padding up to the data size.
    struct {
        // An index record is a two-byte key and an offset just wide enough for the data size. 255
        // bytes need one offset byte, hence 3 in all; 256 need two, and 65536 need three. The
        // cases sit on both sides of each step.
        std::uint32_t padding;
        int recordSize;
    } const cases[] = {{255, 3}, {256, 4}, {65535, 4}, {65536, 5}};
    for (auto const& c : cases) {
        TypFile_t file;
        file.areas = {Area(1, 0, {}), Area(2, 0, {0, 0x010203, 0x040506})};
        // The two area records take 14 bytes, so the data comes to exactly the size named in the
        // case.
        file.dataPadding = c.padding - 14;
        Typ_t typ(file);
        ASSERT_EQ(typ.status, 0);
        EXPECT_EQ(typ.wa.values.sections[0].record_size, c.recordSize) << c.padding;
        MDB_typ_carea_type area;
        ASSERT_EQ(MDB_typ_get_carea_info(&typ.wa, 2, 0, &area), 0);
        // The second record starts at offset 7, so its background is right only if the offset was
        // read at the proper width.
        EXPECT_EQ(area.background, 0x040506u);
    }
    // With no areas the search must end without an index record to read.
    TypFile_t empty;
    Typ_t typ(empty);
    EXPECT_EQ(typ.wa.values.sections[0].index_count, 0u);
    mdb_typ_loc_wa_type const what{1, 0, 0, 0};
    std::uint32_t offset = 0;
    EXPECT_EQ(mdb_typ_find_feature(&typ.wa, &what, &offset), 0);
    EXPECT_EQ(offset, MDB_TYP_NONE);
}

TEST(TypStyles, ReadsAreaRecordsPinnedAsBytes) {
    Bytes_t pattern(128);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7);
    struct {
        // The low four bits of the first byte choose which colours follow and whether a pattern
        // does, 0x10 adds a description and 0x20 a label byte with its colours. Colours are stored
        // low byte first, so 11 22 33 reads as 0x332211. Without alternate colours the main ones
        // are copied, but a record with an alternate colour and no alternate background, like the
        // third, keeps the latter clear.
        Bytes_t record;
        std::uint32_t colour, background, alt, altBackground;
        std::uint8_t style;
        bool hasPattern, hasDescription;
        std::uint32_t label, altLabel;
    } const cases[] = {
        {Hex("00 112233 445566"), 0x332211, 0x665544, 0x332211, 0x665544, 1, false, false, cClear, cClear},
        {Hex("0b 112233 778899 aabbcc") + pattern, 0x332211, cClear, 0x998877, 0xCCBBAA, 2, true, false, cClear,
         cClear},
        {Hex("05 112233 445566 778899"), 0x332211, 0x665544, 0x998877, cClear, 1, false, false, cClear, cClear},
        {Hex("32 010203") + test::TypDescription({{4, "Wood"}}) + Hex("1d 0a0b0c 0d0e0f"), 0x030201, cClear, 0x030201,
         cClear, 1, false, true, 0x0C0B0A, 0x0F0E0D},
        {Hex("20 010203 040506 0b aabbcc"), 0x030201, 0x060504, 0x030201, 0x060504, 1 | 3 << 2, false, false, 0xCCBBAA,
         cClear},
    };
    TypFile_t file;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        file.areas.push_back({static_cast<std::uint16_t>(i + 1), 0, cases[i].record});
    }
    // The description exists only for language 0, while the call below asks for 4 and must fall
    // back to it.
    file.areas.push_back(Area(0x90, 0, {.flags = 0x18, .pattern = pattern, .description = {{0, "x"}}}));
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        MDB_typ_carea_type a;
        ASSERT_EQ(MDB_typ_get_carea_info(&typ.wa, static_cast<std::uint16_t>(i + 1), 0, &a), 0) << i;
        EXPECT_EQ(a.colour, c.colour) << i;
        EXPECT_EQ(a.background, c.background) << i;
        EXPECT_EQ(a.alt_colour, c.alt) << i;
        EXPECT_EQ(a.alt_background, c.altBackground) << i;
        EXPECT_EQ(a.style, c.style) << i;
        // Byte 5 of the pattern is 5 * 7 = 35, which a record left at zero cannot match.
        EXPECT_EQ(a.pattern[5], c.hasPattern ? pattern[5] : 0) << i;
        EXPECT_EQ(a.desc_offset != MDB_TYP_NONE, c.hasDescription) << i;
        EXPECT_EQ(a.label_colour, c.label) << i;
        EXPECT_EQ(a.alt_label_colour, c.altLabel) << i;
    }
    MDB_typ_carea_type a;
    ASSERT_EQ(MDB_typ_get_carea_info(&typ.wa, 0x90, 0, &a), 0);
    char text[8];
    ASSERT_EQ(MDB_typ_get_desc(&typ.wa, a.desc_offset, 4, text, sizeof text), 0);
    EXPECT_STREQ(text, "x");
    std::vector<std::uint32_t> pixels(1024);
    ASSERT_EQ(MDB_typ_expand_carea_info(&a, 1, pixels.data()), 0);
    for (int p = 0; p < 1024; ++p) {
        // The pattern is 32 by 32 pixels with one bit each, the lowest bit of a byte first. Pixel
        // 10 is therefore bit 2 of byte 1; a set bit takes the colour and a clear one the
        // background.
        bool const bit = (pattern[static_cast<std::size_t>(p / 8)] >> (p % 8)) & 1;
        ASSERT_EQ(pixels[static_cast<std::size_t>(p)], bit ? a.colour : a.background) << p;
    }
    MDB_typ_carea_type solid;
    // The third record has no pattern, so each pixel takes its plain colour, and set 0 asks for
    // the alternate one.
    ASSERT_EQ(MDB_typ_get_carea_info(&typ.wa, 3, 0, &solid), 0);
    ASSERT_EQ(MDB_typ_expand_carea_info(&solid, 0, pixels.data()), 0);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x998877u), 1024);

    // An offset past the data: the reset record, main colours copied.
    EXPECT_EQ(mdb_typ_read_carea_info(&typ.wa, typ.wa.values.sections[0].data_size, &a), 1);
    EXPECT_EQ(a.background, cClear);
    EXPECT_EQ(a.alt_background, cClear);
    EXPECT_EQ(a.desc_offset, MDB_TYP_NONE);
}

TEST(TypStyles, ReadsLineRecordsPinnedAsBytes) {
    struct {
        // The first byte holds the number of pattern rows above its low three bits: 0x18 is 3 rows
        // in form 0. A line with rows has no width. One without rows has one width in form 6 and
        // two in forms 2 and 5.
        Bytes_t record;
        std::uint8_t rows, width, second, style;
        std::uint32_t background, alt;
    } const cases[] = {
        {Hex("1802 010203 040506 a1a2a3 b1b2b3 c1c2c3"), 3, 0, 0, 1, 0x060504, 0x030201},
        {Hex("0600 010203 07"), 0, 7, 0, 0, cClear, 0x030201},
        {Hex("0200 010203 07 09"), 0, 7, 9, 0, cClear, 0x030201},
        {Hex("0504 010203 040506 0d0e0f 03 04 06"), 0, 3, 4, 0, 0x060504, 0x0F0E0D},  // Label style 6 reads 0.
    };
    TypFile_t file;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file.lines.push_back({static_cast<std::uint16_t>(i), 0, cases[i].record});
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        MDB_typ_cline_type l;
        ASSERT_EQ(MDB_typ_get_cline_info(&typ.wa, static_cast<std::uint16_t>(i), 0, &l), 0) << i;
        EXPECT_EQ(l.rows, c.rows) << i;
        EXPECT_EQ(l.width, c.width) << i;
        EXPECT_EQ(l.second_width, c.second) << i;
        EXPECT_EQ(l.style, c.style) << i;
        EXPECT_EQ(l.background, c.background) << i;
        EXPECT_EQ(l.alt_colour, c.alt) << i;
        std::vector<std::uint32_t> pixels(32 * 3);
        // Only a line with rows has a pattern to expand; for the others the call gives 1.
        EXPECT_EQ(MDB_typ_expand_cline_info(&l, 1, pixels.data()), c.rows == 0 ? 1 : 0) << i;
        if (c.rows != 0) {
            EXPECT_EQ(pixels[0], l.colour);      // 0xa1: bit 0 set
            EXPECT_EQ(pixels[1], l.background);  // bit 1 clear
            EXPECT_EQ(pixels[64], l.colour);     // 0xc1
        }
    }
}

// A point symbol model and what the reader must give for it.
using typdamage::Indexed;

// Models one pixel after expansion. An index equal to the number of colours is the transparent
// slot. Without a palette the pixel is itself a colour, and in mode 1 it turns clear when it
// equals the key. In mode 2 the four bits above the colour are widened to eight: 0x07ABCDEF
// becomes 0x70ABCDEF, while 15 becomes 255 and not 240, so that 0x0F123456 becomes 0xFF123456.
std::uint32_t Expected(test::TypColourSet_t const& set, std::uint32_t pixel, bool indexed) {
    std::uint32_t v = indexed ? (pixel < set.colours.size() ? set.colours[pixel] : cClear) : pixel;
    if (!indexed && set.mode == 1 && v == set.key) return cClear;
    if (set.mode == 2) {
        std::uint32_t const nibble = (v >> 24) & 15;
        v = (v & 0xFFFFFF) | (nibble == 15 ? 255u : nibble * 16) << 24;
    }
    return v;
}

TEST(TypSymbols, ReadsAndExpandsEveryColourForm) {
    // The arguments are the flags, the colour mode, the number of colours, the width and the
    // height. Together the entries cover each colour mode and each pixel width.
    std::vector<test::TypSymbol_t> symbols = {
        Indexed(1, 1, 3, 5, 4),    // 4 colours with the slot: 4 bits per pixel
        Indexed(1, 0, 15, 3, 2),   // 4 bits per pixel, rows of 2 bytes
        Indexed(1, 0, 16, 3, 2),   // 8 bits per pixel
        Indexed(1, 2, 2, 7, 3),    // 28-bit colours
        Indexed(1, 3, 1, 9, 1),    // 32-bit colours, 1 bit per pixel
        Indexed(1, 0, 300, 2, 2),  // 16 bits per pixel
    };
    symbols[3].main.colours = {0x0F123456, 0x07ABCDEF};
    // No palette: the six pixels are colours themselves, and the three equal to the key, 5, must
    // come out clear.
    test::TypSymbol_t direct{1, 3, 2, {1, {}, {5, 6, 7, 5, 9, 5}, 5}, {}};
    symbols.push_back(direct);
    test::TypSymbol_t direct28{1, 2, 2, {2, {}, {0x0F000001, 0x01000002, 3, 4}, 0}, {}};
    symbols.push_back(direct28);
    // The alternate set has colours but no pixels, so it recolours the main bitmap. Its two
    // colours and the transparent slot make three entries to match the three main colours, and
    // main index 2 turns clear.
    test::TypSymbol_t overMain = Indexed(2, 0, 3, 4, 4);
    overMain.alt = {1, {0xAAAAAA, 0xBBBBBB}, {}, 0};
    symbols.push_back(overMain);
    // Here the alternate set has a palette and a bitmap of its own, with indexes running 4, 3, 2,
    // 1, 0 over and over.
    test::TypSymbol_t own = Indexed(3, 0, 3, 4, 4);
    own.alt = {0, {0xCC, 0xDD, 0xEE, 0xFF, 0x11}, {}, 0};
    for (int p = 0; p < 16; ++p) own.alt.pixels.push_back(static_cast<std::uint32_t>(4 - p % 5));
    symbols.push_back(own);
    // The flags are the same as for the recoloured symbol, but without alternate colours the
    // alternate set holds direct pixels. The last of them equals the key.
    test::TypSymbol_t directAlt = Indexed(2, 0, 2, 2, 2);
    directAlt.alt = {1, {}, {1, 2, 3, 9}, 9};
    symbols.push_back(directAlt);

    TypFile_t file;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        test::TypPoint_t point{symbols[i], {{0, "Sym"}}, {2, {}, {}}};
        // In the file these two bits announce the description and the label style. The info the
        // reader returns holds the style itself, 2, from bit 2 upwards.
        point.symbol.flags |= 0x0C;
        file.points.push_back({static_cast<std::uint16_t>(0x100 + i), 0, test::TypPointRecord(point)});
    }
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        test::TypSymbol_t const& s = symbols[i];
        MDB_typ_cpnt_info_type info;
        ASSERT_EQ(MDB_typ_get_cpnt_info(&typ.wa, static_cast<std::uint16_t>(0x100 + i), 0, &info), 0) << i;
        EXPECT_EQ(info.image.width, s.width);
        EXPECT_EQ((info.image.flags >> 2) & 7, 2) << i;
        EXPECT_NE(info.desc_offset, MDB_TYP_NONE);
        bool const mainIndexed = !s.main.colours.empty();
        // Mode 1 adds one entry for the transparent slot. It is counted even for a direct symbol,
        // whose main_count is then 1.
        std::uint32_t const mainSlot = s.main.mode == 1 ? 1 : 0;
        EXPECT_EQ(info.image.main_count, s.main.colours.size() + mainSlot) << i;
        EXPECT_EQ(info.image.main_bpc, mainIndexed ? test::TypBitsPerColour(s.main.mode) : 0) << i;
        EXPECT_EQ(info.image.main_bpp,
                  mainIndexed ? test::TypBitsPerPixel(info.image.main_count) : test::TypBitsPerColour(s.main.mode))
            << i;
        // The alternate set has pixels of its own with flags 3, or with flags 2 when it has no
        // colours. Otherwise it draws from the main bitmap and alt_bpp stays 0.
        bool const altOwn = (s.flags & 3) == 3 || ((s.flags & 3) == 2 && s.alt.colours.empty());
        EXPECT_EQ(info.image.alt_bpp != 0, altOwn) << i;
        // Set 1 is the main one and 0 the alternate one. A symbol without an alternate must give
        // its main set for both.
        for (std::uint8_t set : {std::uint8_t{1}, std::uint8_t{0}}) {
            bool const alt = set == 0 && (s.flags & 3) >= 2;
            bool const altPixels = set == 0 && altOwn;
            test::TypColourSet_t const& colours = alt ? s.alt : s.main;
            test::TypColourSet_t const& pixelsFrom = altPixels ? s.alt : s.main;
            bool const indexed = !pixelsFrom.colours.empty();
            std::uint32_t const bpp = altPixels ? info.image.alt_bpp : info.image.main_bpp;
            std::uint32_t const count =
                static_cast<std::uint32_t>(colours.colours.size()) + (colours.mode == 1 ? 1 : 0);
            // The colour buffer holds the palette of an indexed symbol but one entry per pixel of
            // a direct one, which has no bitmap. Bitmap rows are rounded up to whole bytes: 3
            // pixels of 4 bits take 2 bytes.
            std::uint32_t const entries = indexed ? count : static_cast<std::uint32_t>(s.width * s.height);
            std::uint32_t const bitmapBytes = indexed ? s.height * ((bpp * s.width + 7) / 8) : 0;
            std::vector<std::uint32_t> colourBuffer(entries);
            std::vector<std::uint8_t> bitmap(bitmapBytes);
            MDB_typ_image_type image{colourBuffer.data(), entries, indexed ? bitmap.data() : nullptr, bitmapBytes};
            ASSERT_EQ(MDB_typ_get_cpnt_sym(&typ.wa, &info, &image, set), 0) << i << " set " << int{set};
            std::vector<std::uint32_t> out(static_cast<std::size_t>(s.width * s.height));
            ASSERT_EQ(MDB_typ_expand_cpnt_info(&info, &image, set, out.data()), 0) << i;
            for (std::size_t p = 0; p < out.size(); ++p) {
                std::uint32_t const want = indexed ? Expected(colours, pixelsFrom.pixels[p], true)
                                                   : Expected(pixelsFrom, pixelsFrom.pixels[p], false);
                ASSERT_EQ(out[p], want) << i << " set " << int{set} << " pixel " << p;
            }
            // One entry or byte short: 2, or 3 for an alternate bitmap.
            MDB_typ_image_type fewColours{colourBuffer.data(), entries - 1, image.bitmap, bitmapBytes};
            EXPECT_EQ(MDB_typ_get_cpnt_sym(&typ.wa, &info, &fewColours, set), 2) << i;
            if (indexed) {
                MDB_typ_image_type fewBytes{colourBuffer.data(), entries, bitmap.data(), bitmapBytes - 1};
                EXPECT_EQ(MDB_typ_get_cpnt_sym(&typ.wa, &info, &fewBytes, set), altPixels ? 3 : 2) << i;
            }
        }
    }
}

TEST(TypSymbols, RefusesBadIndexesAndMissingSymbols) {
    std::uint32_t const palette[3] = {1, 2, 3};
    std::uint8_t const bits[] = {0x21, 0x03};  // 2 bits: 1 0 2 0 | 3
    std::uint32_t out[5] = {};
    EXPECT_EQ(mdb_type_expand_img(palette, 3, 2, 4, 1, bits, out), 0);
    // The first index is 1 and the third 2, which pick the second and third colours of the
    // palette.
    EXPECT_EQ(out[0], 2u);
    EXPECT_EQ(out[2], 3u);
    EXPECT_EQ(mdb_type_expand_img(palette, 3, 2, 5, 1, bits, out), 1);  // Index 3 equals the count.
    MDB_typ_cpnt_info_type none{};
    // The missing image is reported even on a work area that was never opened.
    none.image.image_offset = MDB_TYP_NONE;
    MDB_typ_image_type image{out, 5, nullptr, 0};
    MDB_typ_wa_type wa;
    EXPECT_EQ(MDB_typ_get_cpnt_sym(&wa, &none, &image, 1), 3);
    none.image.width = 3;
    none.image.height = 2;
    EXPECT_EQ(MDB_typ_expand_cpnt_info(&none, &image, 1, out), 2);  // Six colours asked of five.
}

TEST(TypWalk, YieldsEveryRecordInIndexOrderThenEnds) {
    TypFile_t file;
    // Given out of order on purpose. The walk follows the sorted index, so that 0x10 with subtype
    // 0 comes first and 0x81 last.
    file.areas = {Area(0x81, 2, {0, 3}), Area(0x10, 1, {0, 1}), Area(0x10, 0, {0, 2})};
    file.points = {{5, 0, Hex("")}};  // A point whose record lies past the data: the step fails and moves on.
    file.points.push_back({6, 0, Hex("00")});
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    MDB_typ_carea_type area;
    // The step points at the record that each call fills. That record must be of the type
    // belonging to the kind walked, so it is exchanged below before the points are walked.
    MDB_typ_ctyp_seq_type step{0, 0, &area};
    std::vector<std::tuple<int, int, std::uint32_t>> walked;
    for (int s = MDB_typ_get_first(&typ.wa, 0, &step); s != 3; s = MDB_typ_get_nxt(&typ.wa, 0, &step)) {
        ASSERT_EQ(s, 0);
        walked.emplace_back(step.type, step.subtype, area.colour);
        // Stops the test should the walk never reach its end.
        ASSERT_LE(walked.size(), 3u);
    }
    EXPECT_EQ(walked, (std::vector<std::tuple<int, int, std::uint32_t>>{{0x10, 0, 2}, {0x10, 1, 1}, {0x81, 2, 3}}));
    MDB_typ_cpnt_info_type point;
    step.record = &point;
    EXPECT_EQ(MDB_typ_get_first(&typ.wa, 4, &step), 0);  // Type 5's empty record shares its offset with type 6's.
    EXPECT_EQ(MDB_typ_get_nxt(&typ.wa, 4, &step), 0);
    EXPECT_EQ(MDB_typ_get_nxt(&typ.wa, 4, &step), 3);
    EXPECT_EQ(MDB_typ_get_nxt(&typ.wa, 1, &step), 1);
    Bytes_t const bytes = test::ReadBytes(typ.folder / L"FAMILY.TYP");
    MDB_typ_close(&typ.wa);
    // After a close there is no position to continue from, so the step reads as the end of the
    // walk and not as a failure.
    EXPECT_EQ(MDB_typ_get_nxt(&typ.wa, 0, &step), 3);
    typ.status = MDB_typ_open(&typ.wa, "FAMILY.TYP", typ.handle);
    ASSERT_EQ(typ.status, 0);
    step.record = &area;
    EXPECT_EQ(MDB_typ_get_nxt(&typ.wa, 0, &step), 3);  // The open leaves the cursor closed.
    EXPECT_EQ(MDB_typ_get_first(&typ.wa, 0, &step), 0);
}

TEST(TypDrawOrder, ReadsLevelsForwardAndInReverse) {
    TypFile_t file;
    // An entry with type 0 parts two levels. A second value other than 0 is a mask of subtypes and
    // moves the type up by 0x80, so {0x02, 4} reads as type 0x82 with mask 4. With 0 the type
    // stays and the mask has all bits set.
    file.drawOrder = {{0, 0}, {0x01, 0}, {0x02, 4}, {0, 0}, {0x03, 0}, {0x04, 0}, {0x05, 0}};
    // Two bytes longer than the five that are used, so a reader must step by the size given in the
    // file.
    file.drawOrderRecordSize = 7;
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    auto levels = [&](std::uint8_t reverse, std::uint32_t capacity) {
        std::vector<std::vector<std::pair<int, std::uint32_t>>> out;
        // The cursor carries the position from one call to the next, and 0 starts the reading in
        // either direction.
        std::uint32_t cursor = 0;
        // Ten calls are more than any of these readings needs, so a cursor that fails to advance
        // ends in a wrong result and not in an endless loop.
        for (int calls = 0; calls < 10; ++calls) {
            std::uint16_t types[8];
            std::uint32_t masks[8], count = 99;
            int const s = MDB_typ_read_area_lyrs(&typ.wa, &cursor, types, masks, &count, capacity, reverse);
            if (s == 3) break;
            EXPECT_EQ(s, 0);
            out.emplace_back();
            for (std::uint32_t i = 0; i < count; ++i) out.back().emplace_back(types[i], masks[i]);
        }
        return out;
    };
    using L = std::vector<std::vector<std::pair<int, std::uint32_t>>>;
    std::uint32_t const all = 0xFFFFFFFF;
    EXPECT_EQ(levels(0, 8), (L{{{1, all}, {0x82, 4}}, {{3, all}, {4, all}, {5, all}}}));
    EXPECT_EQ(levels(1, 8), (L{{{5, all}, {4, all}, {3, all}}, {{0x82, 4}, {1, all}}}));
    // A full level ends a call before its separator, which the next call passes over.
    EXPECT_EQ(levels(0, 2), (L{{{1, all}, {0x82, 4}}, {{3, all}, {4, all}}, {{5, all}}}));
}

TEST(TypDrawOrder, TakesWholeRecordsOnly) {
    TypFile_t file;
    file.drawOrder = {{0, 0}, {0x07, 0}, {0x08, 0}};
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);

    struct {
        // A record needs 5 bytes, so sizes 0 and 4 are refused. Data shorter than one record is
        // simply the end. 14 bytes hold two whole records, a separator and type 7, while 7 bytes
        // hold only the separator and give an empty level.
        std::uint16_t recordSize;
        std::uint32_t size;
        int status;
        int first;  // Entries of the first call.
    } const odd[] = {{0, 10, 1, 0}, {4, 8, 1, 0}, {5, 0, 3, 0}, {6, 5, 3, 0}, {5, 14, 0, 1}, {5, 7, 0, 0}};
    for (auto const& c : odd) {
        // Changes are made to a copy, so that each case starts from the values the open had read.
        MDB_typ_wa_type wa = typ.wa;
        wa.values.draw_order_record_size = c.recordSize;
        wa.values.draw_order_size = c.size;
        std::uint32_t cursor = 0, count = 0, mask = 0;
        std::uint16_t type = 0;
        EXPECT_EQ(MDB_typ_read_area_lyrs(&wa, &cursor, &type, &mask, &count, 1, 0), c.status) << c.recordSize;
        if (c.status == 0) {  // The record cut by the end is not read.
            EXPECT_EQ(count, static_cast<std::uint32_t>(c.first)) << c.size;
            EXPECT_EQ(MDB_typ_read_area_lyrs(&wa, &cursor, &type, &mask, &count, 1, 0), 3);
        }
    }
}

TEST(TypTexts, ChoosesTheDescriptionLanguageAndCutsLabels) {
    TypFile_t file;
    // The language asked for comes first, then language 0, then what there is: 5 gives "See", 7
    // gives "Lac", and 7 on the second area gives "Lake".
    file.areas = {Area(1, 0, {.flags = 0x10, .description = {{2, "Lake"}, {0, "Lac"}, {5, "See"}}}),
                  Area(2, 0, {.flags = 0x10, .description = {{2, "Lake"}}}),
                  Area(3, 0, {.flags = 0x10, .description = {{1, "0123456789"}}})};
    file.labels = {"Acme", "Bolt"};
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    auto desc = [&](std::uint16_t type, std::uint8_t language, std::uint32_t length, int* status) {
        MDB_typ_carea_type a;
        EXPECT_EQ(MDB_typ_get_carea_info(&typ.wa, type, 0, &a), 0);
        std::string buffer(length, 'x');
        *status = MDB_typ_get_desc(&typ.wa, a.desc_offset, language, buffer.data(), length);
        return buffer;
    };
    int status = 0;
    EXPECT_EQ(desc(1, 5, 8, &status).c_str(), std::string("See"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(desc(1, 7, 8, &status), std::string("Lac\0\0\0\0\0", 8));  // The bytes after "Lac" are Lake's.
    EXPECT_EQ(desc(2, 7, 8, &status).c_str(), std::string("Lake"));
    EXPECT_EQ(status, 0);
    // Six bytes take five characters and the terminating zero.
    EXPECT_EQ(desc(3, 1, 6, &status), std::string("01234\0", 6));
    char buffer[8];
    EXPECT_EQ(MDB_typ_get_desc(&typ.wa, MDB_TYP_NONE, 1, buffer, 8), 3);
    // The empty buffer is noticed before the missing description, so the status is 2 and not 3.
    EXPECT_EQ(MDB_typ_get_desc(&typ.wa, MDB_TYP_NONE, 1, buffer, 0), 2);

    // Labels are addressed by byte. "Acme" and its zero take 0 to 4, so "Bolt" starts at 5; its
    // own zero at 9 reads as an empty text, and 10 is past the table.
    EXPECT_EQ(mdb_typ_get_lbl(&typ.wa, 5, buffer, 8), 0);
    EXPECT_STREQ(buffer, "Bolt");
    EXPECT_EQ(mdb_typ_get_lbl(&typ.wa, 0, buffer, 3), 0);
    EXPECT_STREQ(buffer, "Ac");
    EXPECT_EQ(mdb_typ_get_lbl(&typ.wa, 9, buffer, 8), 0);  // The table's last byte.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(mdb_typ_get_lbl(&typ.wa, 10, buffer, 8), 3);
    EXPECT_EQ(mdb_typ_get_lbl(&typ.wa, 0, buffer, 0), 2);
    MDB_typ_wa_type coded = typ.wa;
    coded.values.label_encoding = 9;
    EXPECT_EQ(mdb_typ_get_lbl(&coded, 0, buffer, 8), 1);
}

// Brands over the Western collation of the SRT fixture.
struct Brands_t {
    Brands_t() {
        database.Add(L"SORT.SRT", test::SrtFile_t{{test::WesternTable()}, {}}.Bytes());
        sortHandle.database = database;
        // The sort file must be open before its work area can be set up, which the order of the
        // two tests ensures. A constructor cannot use the ASSERT macros, as they return from the
        // function, so it throws.
        if (mdb_fopen(sortHandle, &sort.file, "SORT.SRT") != 0 || MDB_open_srt_work_area(&sort, 7, 2) != 0) {
            throw std::runtime_error("no sort table");
        }
    }
    test::MemoryMapsDatabase_t database;
    MDB_user_hndl_type sortHandle;
    MDB_srt_wa_type sort;
};

TEST(TypBrands, FindsIdsByNameAgainstALinearScan) {
    Brands_t brands;
    test::SrtTable_t const model = test::WesternTable();
    std::vector<std::string> names = {"Acme", "Bolt", "bolt", "Café", "Chalet", "Cola", "Dune", "Moor-Ost", "Zeta"};
    // The names are written in the order of the model's collation, which differs from byte order
    // for case and accents.
    std::sort(names.begin(), names.end(),
              [&](auto const& a, auto const& b) { return test::ModelCompare(model, a, b, 0) < 0; });
    // Bit 0x40 adds a third field to the record, without which extra reads as 0. The lower bits
    // give the widths of the other two, so the same names must be found however they are packed.
    for (std::uint32_t widths : {0x0Bu, 0x09u, 0x52u, 0x64u, 0x1Cu}) {
        TypFile_t file;
        file.labels = names;
        file.brandNameWidths = widths;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The ids fall as the names rise, 100, 97, 94 and so on, so that the ascending order
            // expected of the results cannot come from the order of the table.
            file.brandNames.push_back({file.LabelOffset(i), static_cast<std::uint32_t>(100 - i * 3), 7});
        }
        Typ_t typ(file);
        ASSERT_EQ(typ.status, 0);
        std::uint32_t ids[16], count = 0;
        EXPECT_EQ(MDB_typ_find_brand_ids(&typ.wa, "Bolt", 1, 16, ids, &count), 1);  // No collation yet.
        typ.wa.values.collation = &brands.sort;
        brand_name_t record;
        ASSERT_EQ(get_brand_name_rec(&typ.wa, 1, &record), 0);
        EXPECT_EQ(record.extra, (widths & 0x40) ? 7 : 0);
        for (std::string pattern : {"bolt", "cafe", "ch", "o", "ost", "zz", "a", "MOOR"}) {
            std::vector<std::uint32_t> exact, inside;
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::uint32_t const id = static_cast<std::uint32_t>(100 - i * 3);
                // An exact search gives one id, so the model stops at the first equal name. The
                // search inside names collects every hit.
                if (exact.empty() && test::ModelCompare(model, pattern, names[i], 0) == 0) exact.push_back(id);
                if (test::ModelFind(model, names[i], pattern) >= 0) inside.push_back(id);
            }
            std::sort(inside.begin(), inside.end());
            count = 0;
            int const e = MDB_typ_find_brand_ids(&typ.wa, pattern.c_str(), 1, 16, ids, &count);
            EXPECT_EQ(e, exact.empty() ? 3 : 0) << pattern;
            if (e == 0) {
                EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + count), exact) << pattern;
            }
            // Finding nothing inside any name is a success with a count of 0, whereas the exact
            // search above gives 3.
            int const s = MDB_typ_find_brand_ids(&typ.wa, pattern.c_str(), 0, 16, ids, &count);
            ASSERT_EQ(s, 0) << pattern;
            EXPECT_EQ(std::vector<std::uint32_t>(ids, ids + count), inside) << pattern << " widths " << widths;
            // With room for one id fewer than there are hits the call must give 2.
            if (inside.size() > 1) {
                EXPECT_EQ(MDB_typ_find_brand_ids(&typ.wa, pattern.c_str(), 0,
                                                 static_cast<std::uint32_t>(inside.size() - 1), ids, &count),
                          2);
            }
        }
    }
    TypFile_t wide;
    wide.brandNames = {{0, 1, 0}};
    wide.brandNameWidths = 0x09;
    Bytes_t bytes = wide.Bytes();
    Typ_t typ(bytes);
    // The width is changed after the open, so it is the reading of a record that has to refuse it.
    typ.wa.values.brand_names.widths = 0x2D;  // A width of 5 bytes.
    brand_name_t record;
    EXPECT_EQ(get_brand_name_rec(&typ.wa, 0, &record), 1);
}

TEST(TypBrands, NamesIdsAndTestsMembership) {
    TypFile_t file;
    file.labels = {"Acme", "Bolt", "Cola"};
    file.brandIdWidths = 0x0A;  // Id 2 bytes, label 1.
    // The ids ascend while their labels are out of order, which shows that a name is reached
    // through the label offset and not by position. 9000 would not fit in an id of one byte.
    file.brandIds = {{3, file.LabelOffset(2)}, {700, file.LabelOffset(0)}, {9000, file.LabelOffset(1)}};
    Typ_t typ(file);
    ASSERT_EQ(typ.status, 0);
    char name[8];
    EXPECT_EQ(MDB_typ_find_brand_label(&typ.wa, 700, name, sizeof name), 0);
    EXPECT_STREQ(name, "Acme");
    EXPECT_EQ(MDB_typ_find_brand_label(&typ.wa, 9000, name, sizeof name), 0);
    EXPECT_STREQ(name, "Bolt");
    EXPECT_EQ(MDB_typ_find_brand_label(&typ.wa, 3, name, sizeof name), 0);
    EXPECT_STREQ(name, "Cola");
    // 4 lies between two ids in the table, so a search that settles for a neighbour would show
    // here.
    EXPECT_EQ(MDB_typ_find_brand_label(&typ.wa, 4, name, sizeof name), 3);
    std::uint32_t const ids[] = {3, 7, 9};
    EXPECT_EQ(MDB_typ_is_brand_in_array(7, ids, 3), 1);
    EXPECT_EQ(MDB_typ_is_brand_in_array(8, ids, 3), 0);
    EXPECT_EQ(MDB_typ_is_brand_in_array(3, ids, 0), 0);
    // As a signed number 0xFFFFFFFF would be -1 and sort before 1, so the comparison has to be
    // unsigned.
    std::uint32_t const a = 1, b = 0xFFFFFFFF;
    EXPECT_EQ(qsort_compare_uint32(&a, &b), -1);
    EXPECT_EQ(qsort_compare_uint32(&b, &a), 1);
    EXPECT_EQ(qsort_compare_uint32(&a, &a), 0);
}

test::TypSymbol_t Variant(int width, int height) {
    return Indexed(1, 0, 2, width, height);
}

TEST(TypBrands, ChoosesTheSymbolVariantBetterInBothSizes) {
    for (int bits : {0, 8, 16, 24}) {
        TypFile_t file;
        auto const keyBits = static_cast<std::uint8_t>(bits);
        file.brandKeyBits = keyBits;
        // The ids stay below 256 so that they also fit the 8-bit key, and the same cases can run
        // with each key width.
        file.brandSymbols = {
            {5, {Variant(16, 16), Variant(32, 32)}}, {9, {Variant(20, 10), Variant(12, 18)}}, {200, {Variant(8, 8)}}};
        Typ_t typ(file);
        ASSERT_EQ(typ.status, 0);
        struct {
            std::uint32_t id, width, height;
            int status, chosenWidth, chosenHeight;
        } const cases[] = {
            {5, 0, 0, 0, 16, 16}, {5, 30, 30, 0, 32, 32}, {9, 16, 16, 0, 20, 10},
            {200, 1, 1, 0, 8, 8}, {6, 16, 16, 1, 0, 0},
        };
        for (auto const& c : cases) {
            MDB_typ_image_info_type info;
            EXPECT_EQ(MDB_typ_get_cbrand_image_info(c.id, &typ.wa, &info, 1, c.width, c.height), c.status) << c.id;
            EXPECT_EQ(info.width, c.chosenWidth) << c.id << " key bits " << int{keyBits};
            EXPECT_EQ(info.height, c.chosenHeight);
            if (c.status != 0) {
                // A brand that is not in the file leaves the info at zero and not at its former
                // contents.
                EXPECT_EQ(info.image_offset, 0u);
                continue;
            }
            EXPECT_EQ(info.main_count, 2u);
            MDB_typ_image_info_type same;
            // These symbols have no alternate set, so set 0 must give the same info byte for byte.
            EXPECT_EQ(MDB_typ_get_cbrand_image_info(c.id, &typ.wa, &same, 0, c.width, c.height), 0);
            EXPECT_EQ(std::memcmp(&same, &info, sizeof info), 0);
            std::uint32_t colours[2];
            std::vector<std::uint8_t> bitmap(info.height * ((info.main_bpp * info.width + 7) / 8u));
            MDB_typ_image_type image{colours, 2, bitmap.data(), static_cast<std::uint32_t>(bitmap.size())};
            ASSERT_EQ(MDB_typ_get_cbrand_image(&typ.wa, &info, &image, 1), 0);
            EXPECT_EQ(colours[1], 0x100003u);
            // Expansion takes a point's info, so the brand's image is wrapped in one without
            // description or label colours.
            MDB_typ_cpnt_info_type point{info, MDB_TYP_NONE, cClear, cClear};
            std::vector<std::uint32_t> pixels(info.width * info.height);
            ASSERT_EQ(MDB_typ_expand_cpnt_info(&point, &image, 1, pixels.data()), 0);
            EXPECT_EQ(pixels[1], 0x100003u);  // Pixel 1 is index 5 mod 2.
        }
    }
}

TEST(TypDamage, SurvivesCutAndFlippedFiles) {
    Brands_t brands;
    using testing::AnyOf;
    // A text is terminated inside its buffer.
    auto const terminated = [](char const* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; };
    // No exact results can be expected from damaged bytes. What must hold is that each status is a
    // known one, counts stay within the buffers, texts are terminated and walks end. The calls go
    // on even when the open has failed.
    test::ForEachDamagedWithin(typdamage::File().Bytes(), 300, test::cFileReadBuffer, [&](Bytes_t const& bytes) {
        std::optional<Typ_t> opened;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint32_t> colours;
        std::vector<std::uint8_t> bitmap;
        {
            // The file and the buffers are set up within this scope but used after it, which is
            // why they are declared outside, the file as an optional.
            test::Unwatched_t const setting;
            opened.emplace(bytes);
            // The expanding calls are not told how large the pixel buffer is, so it must hold
            // whatever width and height a damaged symbol may state.
            pixels.resize(256 * 256);
            colours.resize(5000);
            bitmap.resize(256 * 256 * 4);
        }
        Typ_t& typ = *opened;
        EXPECT_THAT(typ.status, AnyOf(0, 1));
        typ.wa.values.collation = &brands.sort;
        MDB_typ_carea_type area;
        MDB_typ_cline_type line;
        MDB_typ_cpnt_info_type point;
        int status = MDB_typ_get_carea_info(&typ.wa, 1, 0, &area);
        EXPECT_THAT(status, AnyOf(0, 1, 3));
        if (status == 0) {
            EXPECT_EQ(MDB_typ_expand_carea_info(&area, 0, pixels.data()), 0);
            char text[16];
            int const described = MDB_typ_get_desc(&typ.wa, area.desc_offset, 1, text, sizeof text);
            EXPECT_THAT(described, AnyOf(0, 1, 3));
            if (described == 0) {
                EXPECT_TRUE(terminated(text, sizeof text));
            }
        }
        status = MDB_typ_get_cline_info(&typ.wa, 2, 0, &line);
        EXPECT_THAT(status, AnyOf(0, 1, 3));
        if (status == 0) {
            // A row is 32 pixels or 4 bytes, so a damaged row count must not point past the
            // pattern array.
            EXPECT_LE(line.rows * 4u, line.pattern.size());
            EXPECT_THAT(MDB_typ_expand_cline_info(&line, 1, pixels.data()), AnyOf(0, 1));
        }
        status = MDB_typ_get_cpnt_info(&typ.wa, 3, 0, &point);
        EXPECT_THAT(status, AnyOf(0, 1, 3));
        if (status == 0) {
            MDB_typ_image_type image{colours.data(), 5000, bitmap.data(), static_cast<std::uint32_t>(bitmap.size())};
            for (std::uint8_t set : {std::uint8_t{1}, std::uint8_t{0}}) {
                int const symbol = MDB_typ_get_cpnt_sym(&typ.wa, &point, &image, set);
                EXPECT_THAT(symbol, AnyOf(0, 1, 2, 3));
                if (symbol == 0) {
                    EXPECT_THAT(MDB_typ_expand_cpnt_info(&point, &image, set, pixels.data()), AnyOf(0, 1, 2));
                }
            }
        }
        // The walk reads each index record once: it ends, or fails, before it has taken more steps than records.
        std::uint32_t const records = typ.wa.values.sections[0].index_count;
        MDB_typ_ctyp_seq_type step{0, 0, &area};
        std::uint64_t steps = 0;
        // The limit lets the loop take one step too many before it stops, so a walk that never
        // ends fails the checks below and does not hang the test.
        for (status = MDB_typ_get_first(&typ.wa, 0, &step); status == 0 && steps <= records;
             status = MDB_typ_get_nxt(&typ.wa, 0, &step)) {
            ++steps;
        }
        EXPECT_THAT(status, AnyOf(1, 3));
        EXPECT_LE(steps, records);
        // Each level of the draw order holds at least one record.
        std::uint32_t const levels = typ.wa.values.draw_order_record_size == 0
                                         ? 0
                                         : typ.wa.values.draw_order_size / typ.wa.values.draw_order_record_size;
        // The cursor starts at 0 again for each direction, and the limit on steps works as in the
        // walk above.
        for (std::uint8_t reverse : {std::uint8_t{0}, std::uint8_t{1}}) {
            std::uint32_t cursor = 0, count = 0, masks[4];
            std::uint16_t types[4];
            steps = 0;
            for (status = MDB_typ_read_area_lyrs(&typ.wa, &cursor, types, masks, &count, 4, reverse);
                 status == 0 && steps <= levels;
                 status = MDB_typ_read_area_lyrs(&typ.wa, &cursor, types, masks, &count, 4, reverse)) {
                ++steps;
                EXPECT_LE(count, 4u);
            }
            EXPECT_THAT(status, AnyOf(1, 3));
            EXPECT_LE(steps, levels);
        }
        std::uint32_t count = 0;
        std::uint32_t ids[4];
        for (auto const& [pattern, exact] : {std::pair{"bo", 0}, std::pair{"Bolt", 1}}) {
            int const found =
                MDB_typ_find_brand_ids(&typ.wa, pattern, static_cast<std::uint8_t>(exact), 4, ids, &count);
            EXPECT_THAT(found, AnyOf(0, 1, 2, 3));
            if (found == 0) {
                EXPECT_LE(count, 4u);
                // A failed EXPECT does not stop the test, so the count is limited again here to
                // keep the check inside the array.
                EXPECT_TRUE(std::is_sorted(ids, ids + std::min(count, 4u)));
            }
        }
        char name[16];
        if (MDB_typ_find_brand_label(&typ.wa, 2, name, sizeof name) == 0) {
            EXPECT_TRUE(terminated(name, sizeof name));
        }
        MDB_typ_image_info_type info;
        EXPECT_THAT(MDB_typ_get_cbrand_image_info(1, &typ.wa, &info, 1, 8, 8), AnyOf(0, 1));
    });
}

}  // namespace
