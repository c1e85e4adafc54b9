/*
 * Checks the C-style text functions that the map reader calls, mostly by handing them buffers of
 * exact size and looking at the bytes left behind. Wide builds input in the reader's 32-bit form
 * and WideOf reads output back, so the conversion tests share one notion of a terminated text.
 * Loops over the sizes from 0 upwards cover buffers too small for a character or a terminator. The
 * language test stands apart: its answer is fixed once per process, so each row of its table runs
 * in a fresh one.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MPB_TextHooks.h"
#include "Test_Expect.h"
#include "Test_Home.h"

namespace {

// The system form: 32-bit characters in bytes, terminated if the size allows, then bytes 0x55.
std::vector<char> Wide(std::u32string const& text, std::size_t size) {
    // The 0x55 filler is not zero, so a reader that runs past the given size meets no accidental
    // terminator.
    std::vector<char> bytes(size, '\x55');
    // The + 1 takes in the terminator of c_str(). A smaller size cuts it off: four characters need
    // 20 bytes, so a size of 16 leaves them unterminated.
    std::memcpy(bytes.data(), text.c_str(), std::min(size, (text.size() + 1) * 4));
    return bytes;
}

// Reads whole 4-byte units and ignores a remainder, so 10 bytes give two units. Running out of
// units without meeting a zero fails the calling test, which makes each use a check for the
// terminator too.
std::u32string WideOf(char const* bytes, std::size_t size) {
    std::u32string text;
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        char32_t c;
        // Copied because a char buffer need not be aligned for char32_t.
        std::memcpy(&c, bytes + at, 4);
        if (c == 0) return text;
        text.push_back(c);
    }
    ADD_FAILURE() << "not terminated";
    return text;
}

TEST(TextHooks, FixedAnswers) {
    EXPECT_EQ(mdb_get_inv_cpage(), 65003);
    EXPECT_EQ(mdb_get_sys_char_wdth(), 1);
    EXPECT_EQ(mdb_syc_cp(), 1200);
    // The ü takes two bytes in UTF-8, so six characters count as 7.
    EXPECT_EQ(mdb_strlen_cp("Zürich", 65001), 7u);  // Bytes.
    EXPECT_STREQ(mdb_drctn_str[8], "O");
    EXPECT_STREQ(mdb_drctn_str[4], "W");
}

TEST(TextHooks, BoundedCopiesAndTerminators) {
    char buffer[6] = "xxxxx";
    // With n = 4, three characters and the terminator are written; the fifth byte keeps its x.
    EXPECT_STREQ(mdb_sys_strncpy(buffer, "abcdefgh", 4), "abc");
    EXPECT_EQ(std::string(buffer, 5), std::string("abc\0x", 5));
    mdb_sys_strncpy(buffer, "qr", 1);
    EXPECT_EQ(buffer[0], 'q');  // No terminator with n = 1.
    EXPECT_EQ(buffer[1], 'b');
    // A source shorter than n is padded with zeros up to n, as strncpy does.
    mdb_sys_strncpy(buffer, "z", 5);
    EXPECT_EQ(std::string(buffer, 5), std::string("z\0\0\0\0", 5));
    // The number is the index of the byte tested, not a length: index 1 holds a zero here and
    // index 0 holds the z.
    EXPECT_TRUE(mdb_sys_is_strn_null_term(buffer, 1));
    EXPECT_FALSE(mdb_sys_is_strn_null_term(buffer, 0));
    mdb_sys_null_term(buffer, 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(TextHooks, CharactersOfACodePage) {
    EXPECT_EQ(mdb_get_chr("Gr\xFC\xDF", 2, 1252), 0xFC);
    // The position counts characters, not bytes: ü and ß take two bytes each, so character 3
    // starts at byte 4.
    EXPECT_EQ(mdb_get_chr("Gr\xC3\xBC\xC3\x9F", 3, 65001), 0xDF);
    EXPECT_EQ(mdb_get_chr("abc", 3, 1252), 0);  // The terminator.
    EXPECT_EQ(mdb_get_chr("abc", 30, 1252), 0);
    EXPECT_EQ(mdb_get_chr("abc", -1, 1252), 0);
    // The full capital form of ß is SS, but one character is returned, so the answer is a single
    // S. Values outside Unicode come back unchanged.
    EXPECT_EQ(UNI_toupper_cp(U'ß', 0), U'S');
    EXPECT_EQ(UNI_toupper_cp(U'é', 0), U'É');
    EXPECT_EQ(UNI_toupper_cp(-5, 0), -5);
    EXPECT_EQ(UNI_toupper_cp(0x110000, 0), 0x110000);
    // Letters and digits of other scripts count as well, here a Cyrillic letter and an
    // Arabic-Indic digit. Numbers that are no character answer false to all three questions.
    struct {
        int character;
        bool alnum, alpha, digit;
    } const cases[] = {
        {U'a', true, true, false}, {U'Ж', true, true, false},         {U'7', true, false, true},
        {U'٣', true, false, true}, {U' ', false, false, false},       {U'-', false, false, false},
        {-1, false, false, false}, {0x7FFFFFFF, false, false, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(UNI_isalnum_cp(c.character, 0), c.alnum) << c.character;
        EXPECT_EQ(UNI_isalpha_cp(c.character, 0), c.alpha) << c.character;
        EXPECT_EQ(UNI_isdigit_cp(c.character, 0), c.digit) << c.character;
    }
}

// The conversion works in place and each character grows to 4 bytes, so a buffer of size bytes
// holds size / 4 - 1 characters before the terminator.
TEST(TextHooks, ToTheSystemFormWithinTheBuffer) {
    std::vector<char> buffer(16, '\0');
    // The literal is split because e is a hexadecimal digit and would otherwise be read as part of
    // the \xDF escape.
    std::memcpy(buffer.data(),
                "Stra\xDF"
                "e",
                6);
    EXPECT_EQ(mdb_cnvt_str_to_sys_frmt(buffer.data(), 16, 1252), 1);
    EXPECT_EQ(WideOf(buffer.data(), 16), U"Str");  // 16 bytes keep 3 characters and the terminator.

    std::vector<char> large(151, '\0');
    // 60 characters exceed the room: 151 / 4 is 37 units, one of them the terminator. The last 3
    // bytes form no unit.
    std::memcpy(large.data(), std::string(60, 'A').data(), 60);
    mdb_cnvt_str_to_sys_frmt(large.data(), 151, 1252);
    EXPECT_EQ(WideOf(large.data(), 151), std::u32string(36, U'A'));  // 151 bytes hold 36 characters.

    for (std::uint32_t size = 0; size <= 8; ++size) {
        std::vector<char> unterminated(size, 'Q');
        auto const before = unterminated;
        EXPECT_EQ(mdb_cnvt_str_to_sys_frmt(unterminated.data(), size, 1252), 1);
        if (size < 4) {
            EXPECT_EQ(unterminated, before);  // No room for a terminator: nothing is written.
        } else {
            // Size 4 holds just the terminator and gives an empty text; size 8 gives one Q.
            EXPECT_EQ(WideOf(unterminated.data(), size), std::u32string(size / 4 - 1, U'Q'));
        }
    }
}

TEST(TextHooks, FromTheSystemFormWithinTheBuffer) {
    std::vector<char> buffer = Wide(U"Ünïcode", 40);
    // Only the two whole units within 10 bytes are read, though the vector holds the complete
    // text. The rest of those 10 bytes is zeroed.
    EXPECT_EQ(mdb_cnvt_str_from_sys_frmt(buffer.data(), 10, 1252), 1);
    EXPECT_EQ(std::string(buffer.data(), 10), std::string("\xDCn\0\0\0\0\0\0\0\0", 10));  // 10 bytes: 2 characters.

    std::vector<char> whole = Wide(U"Ж€x", 40);
    mdb_cnvt_str_from_sys_frmt(whole.data(), 40, 1252);
    EXPECT_STREQ(whole.data(), "?\x80x");  // What 1252 lacks is lost.

    std::vector<char> utf8 = Wide(U"\U0001F600", 4);
    mdb_cnvt_str_from_sys_frmt(utf8.data(), 4, 65001);
    EXPECT_EQ(utf8, std::vector<char>(4, '\0'));  // Its 4 bytes do not fit before the terminator, and it is not split.

    for (std::uint32_t size = 0; size <= 8; ++size) {
        std::vector<char> unterminated(size, '\x7F');  // Code points that do not exist, and no terminator.
        auto const before = unterminated;
        EXPECT_EQ(mdb_cnvt_str_from_sys_frmt(unterminated.data(), size, 1252), 1);
        // Size 0 has no last byte, and size - 1 would wrap around.
        if (size == 0) continue;
        EXPECT_EQ(unterminated[size - 1], '\0');
        // A unit gives at most one byte here, so sizes 1 to 3, which hold no whole unit, must give
        // an empty text.
        EXPECT_LE(std::strlen(unterminated.data()), size / 4);
    }
}

TEST(TextHooks, ConversionBuffersCopyWholeWideCharacters) {
    // Both pointers start out non-null, so the null checks below prove that the call with a null
    // source resets them.
    void* memory = &memory;
    char* text = reinterpret_cast<char*>(&text);
    EXPECT_EQ(mdb_setup_str_cnv_buf(nullptr, &memory, 16, &text), 1);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(text, nullptr);

    std::vector<char> const separator = Wide(U"\u2192 ab", 24);  // Not terminated within its first 16 bytes.
    // The size alone limits the copy. At 16 the source has no terminator within reach, and the
    // result is its first 3 characters with one added; at 20 all 4 fit.
    for (std::uint32_t size = 0; size <= 20; ++size) {
        ASSERT_EQ(mdb_setup_str_cnv_buf(separator.data(), &memory, size, &text), 1);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(static_cast<void*>(text), memory);
        if (size >= 4) {
            EXPECT_EQ(WideOf(text, size), std::u32string(U"\u2192 ab").substr(0, size / 4 - 1)) << size;
        }
        // Bytes after the last whole unit must be zero: at size 18 these are bytes 16 and 17.
        for (std::uint32_t i = size / 4 * 4; i < size; ++i) EXPECT_EQ(text[i], '\0');
        // The buffer belongs to the caller and is released with free. Even size 0 returns a
        // non-null one.
        std::free(memory);
    }
}

struct Language_t {
    char const* environment;
    int code;
};

class LanguageTable : public testing::TestWithParam<Language_t> {};

TEST_P(LanguageTable, FromTheLocalization) {
    // The language is kept after the first call, so rows sharing a process would all get the first
    // row's code. The second setting, fr, shows that a later change has no effect.
    test::InFreshProcess([] {
        test::ScopedEnv_t const language("LANGUAGE", GetParam().environment);
        EXPECT_EQ(MDB_get_language(), GetParam().code);
        test::ScopedEnv_t const later("LANGUAGE", "fr");
        EXPECT_EQ(MDB_get_language(), GetParam().code);  // Once per process.
    });
}

// The last two rows, C and an unknown language, give the same code 4 as en_GB.
INSTANTIATE_TEST_SUITE_P(EveryRow, LanguageTable,
                         testing::Values(Language_t{"fr", 1}, Language_t{"de_AT", 2}, Language_t{"nl", 3},
                                         Language_t{"en_GB", 4}, Language_t{"it", 5}, Language_t{"fi", 6},
                                         Language_t{"sv", 7}, Language_t{"es", 8}, Language_t{"da", 14},
                                         Language_t{"nb", 15}, Language_t{"pt_BR", 16}, Language_t{"sk", 17},
                                         Language_t{"cs", 18}, Language_t{"hr", 19}, Language_t{"hu", 20},
                                         Language_t{"pl", 21}, Language_t{"tr", 22}, Language_t{"el", 23},
                                         Language_t{"sl", 24}, Language_t{"ru", 25}, Language_t{"ko", 36},
                                         Language_t{"ja", 37}, Language_t{"zh_CN", 38}, Language_t{"zh_TW", 39},
                                         Language_t{"C", 4}, Language_t{"xx", 4}));

}  // namespace
