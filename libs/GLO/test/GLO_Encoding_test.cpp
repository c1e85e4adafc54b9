/*
 * Checks conversion between wide text and encoded bytes, the cutting and recognition of encoded
 * text, and the choice of language and code page from the environment. Most tests run a table of
 * cases through the same few calls. The language tests set environment variables for a limited
 * scope.
 */
#include <string>
#include <string_view>
#include <vector>

#include "GLO_Encoding.h"
#include "GLO_Exception.h"
#include "GLO_Language.h"
#include "Test_Expect.h"
#include "Test_Home.h"

namespace glo {
namespace {

constexpr Encoding_t cUtf8 = win::Utf8Encoding();

// Each row must convert exactly in both directions. The control characters 1A, 1C and 7F have to
// keep their values in the DOS and Japanese code pages. In 932 the second byte of 表 is 5C, the
// code of the backslash, so a converter that looks at single bytes would go wrong there.
TEST(Encoding, ConvertsBothWays) {
    struct {
        Encoding_t encoding;
        wchar_t const* text;
        char const* bytes;
    } const cases[] = {
        {1252, L"a€é", "a\x80\xE9"},
        {0, L"€", "\x80"},
        {1250, L"č", "\xE8"},
        {1251, L"Я", "\xDF"},
        {1253, L"Ω", "\xD9"},
        {1254, L"ğ", "\xF0"},
        {437, L"\x1A\x1C\x7Fé", "\x1A\x1C\x7F\x82"},
        {850, L"\x1A\x1C\x7Fø", "\x1A\x1C\x7F\x9B"},
        {932, L"\x1A\x1C\x7F\\表ｱ", "\x1A\x1C\x7F\\\x95\x5C\xB1"},
        {936, L"中", "\xD6\xD0"},
        {949, L"한", "\xC7\xD1"},
        {950, L"中", "\xA4\xA4"},
        {cUtf8, L"é\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
        {65001, L"é", "\xC3\xA9"},
    };
    for (auto const& [encoding, text, bytes] : cases) {
        EXPECT_EQ(string(text, encoding), bytes) << encoding;
        // With false as the last argument invalid bytes throw instead of being replaced, so a bad
        // row cannot pass with U+FFFD in it.
        EXPECT_EQ(wstring(bytes, encoding, false), text) << encoding;
    }
}

// ASCII is copied in runs, a word at a time: a character beyond it at any place in a longer text ends the run there.
TEST(Encoding, ACharacterBeyondAsciiIsFoundAnywhereInARun) {
    // Twenty characters cover two words of eight bytes and a remainder, with the odd character at
    // every place in them.
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            std::wstring text(length, L'a');
            std::string utf8(length, 'a'), latin(length, 'a');
            text[at] = L'\u00E9';
            // In UTF-8 the character takes two bytes and lengthens the text by one; in 1252 it
            // takes one and keeps the length.
            utf8.replace(at, 1, "\xC3\xA9");
            latin[at] = '\xE9';
            EXPECT_EQ(wstring(utf8, cUtf8, false), text) << length << " " << at;
            EXPECT_EQ(wstring(latin, 1252, false), text) << length << " " << at;
            EXPECT_EQ(string(text, cUtf8), utf8) << length << " " << at;
            EXPECT_EQ(string(text, 1252), latin) << length << " " << at;
        }
    }
}

TEST(Encoding, WhatIsMissingBecomesOneQuestionMark) {
    // None of these encodings has the three characters in the middle. Each must give a single
    // mark, also the last one, which needs two units where wchar_t has 16 bits.
    for (Encoding_t const encoding : {win::AsciiEncoding(), 1252U, 932U, 950U}) {
        EXPECT_EQ(string(L"a\u0142\u200B\U0001F600z", encoding), "a???z") << encoding;
    }
}

TEST(Encoding, InvalidBytesAreReplacedOrRefused) {
    EXPECT_EQ(wstring("a\xFFz", cUtf8), L"a\uFFFDz");
    // 95 opens a two-byte character in 932, and here its second byte is missing.
    EXPECT_EQ(wstring("a\x95", 932), L"a\uFFFD");
    EXPECT_THROW(wstring("a\x95", 932, false), win::Error_t);
    EXPECT_FALSE(IsKnownEncoding(12345));
}

// The views are three characters long, yet conversion stops at the zero and drops the b.
TEST(Encoding, TextEndsAtAZero) {
    EXPECT_EQ(wstring({"a\0b", 3}, 1252), L"a");
    EXPECT_EQ(string({L"a\0b", 3}, 1252), "a");
}

TEST(Encoding, CuttingSplitsNoCharacter) {
    // After the a come two pairs, and a limit of 4 falls inside the second, so three bytes remain.
    // As 95 can be either half of a pair, the bytes before the cut do not tell where a character
    // begins; only counting from the start does.
    EXPECT_EQ(CutAtCharacter("a\x95\x95\x95\x95", 932, 4), "a\x95\x95");
    EXPECT_EQ(CutAtCharacter("\xC3\xA9\xC3\xA9", cUtf8, 3), "\xC3\xA9");
    // In 1252 every byte is a character, so the limit is used in full.
    EXPECT_EQ(CutAtCharacter("\xC3\xA9\xC3\xA9", 1252, 3), "\xC3\xA9\xC3");
}

// The valid rows include the last code point, U+10FFFF, and the neighbours of the surrogates,
// U+D7FF and U+E000. The invalid ones include overlong forms such as C0 AF, surrogates, values
// past the last code point and sequences left unfinished.
TEST(Encoding, Utf8IsRecognisedByTheStandardsRules) {
    enum Verdict_t { Ascii, Utf8, Invalid };
    struct {
        std::vector<std::string_view> pieces;
        Verdict_t verdict;
    } const cases[] = {
        {{"plain text, 1.5"}, Ascii},
        {{""}, Ascii},
        {{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"}, Utf8},
        {{"caf\xC3", "\xA9"}, Utf8},
        {{"\xF0\x9F", "", "\x98\x80"}, Utf8},
        {{"\xF4\x8F\xBF\xBF"}, Utf8},
        {{"\xED\x9F\xBF \xEE\x80\x80"}, Utf8},
        {{"Ma\xEEtre d'h\xF4tel, caf\xE9"}, Invalid},
        {{"\xC3\xA9t\xE9"}, Invalid},
        {{"caf\xC3"}, Invalid},
        {{"\xC0\xAF"}, Invalid},
        {{"\xC1\xBF"}, Invalid},
        {{"\xE0\x80\xAF"}, Invalid},
        {{"\xF0\x80\x80\xAF"}, Invalid},
        {{"\xED\xA0\x80"}, Invalid},
        {{"\xED\xBF\xBF"}, Invalid},
        {{"\xF4\x90\x80\x80"}, Invalid},
        {{"\xF5\x80\x80\x80"}, Invalid},
        {{"\x80"}, Invalid},
        {{"\xC3\xA9\xA9"}, Invalid},
        {{"\xFE\xFF"}, Invalid},
        {{"seventeen letters\xE9 and more ASCII"}, Invalid},
        {{"seventeen letters\xC3\xA9 and more ASCII", "and eight"}, Utf8},
        {{"sixteen letters\xC3", "\xA9 and more ASCII"}, Utf8},
    };
    for (auto const& [pieces, verdict] : cases) {
        Utf8Scan_t scan;
        // One scan sees all the pieces, so a character may begin in one and end in a later one,
        // even across an empty piece.
        for (std::string_view const piece : pieces) scan.Add(piece);
        // Validity is asked first, because a text can hold a good multi-byte character and still
        // break the rules further on.
        Verdict_t const found = !scan.IsValid() ? Invalid : scan.HasMultiByte() ? Utf8 : Ascii;
        EXPECT_EQ(found, verdict) << testing::PrintToString(pieces);
    }
}

// A LANGUAGE list goes before LANG, and entries without a localization are passed over: "eo:ru:de"
// gives Russian although LANG says French. When nothing fits, the result is English.
TEST(Language, FollowsTheEnvironment) {
    struct {
        char const *language, *lang;
        std::string_view name;
        int codePage, id;
    } const cases[] = {
        {nullptr, "C", "en", 1252, 1033},
        {nullptr, "ja_JP.UTF-8", "ja", 932, 1041},
        {nullptr, "zh_TW", "zh-Hant", 950, 1028},
        {nullptr, "zh_CN.GB18030", "zh-Hans", 936, 2052},
        {nullptr, "no_NO", "nb", 1252, 1044},
        {nullptr, "pt_BR", "pt", 1252, 2070},
        {"eo:ru:de", "fr_FR@euro", "ru", 1251, 1049},
        {"eo", "is_IS", "en", 1252, 1033},
    };
    for (auto const& [language, lang, name, codePage, id] : cases) {
        test::ScopedEnv_t const list("LANGUAGE", language);
        test::ScopedEnv_t const locale("LANG", lang);
        EXPECT_EQ(win::PreferredLocalization().name, name);
        EXPECT_EQ(win::PreferredLocalization().codePage, codePage);
        EXPECT_EQ(win::PreferredLocalization().languageId, id);
    }
}

TEST(Language, DecidesTheSystemEncoding) {
    // Runs in a process of its own, so that nothing earlier tests have set up there bears on the
    // result.
    test::InFreshProcess([] {
        test::ScopedEnv_t const locale("LC_ALL", "zh_HK");
        EXPECT_EQ(win::SystemEncoding(), 950U);
        EXPECT_EQ(win::AppWinLangID(), L"cht");
        // The ISO code does not tell the two Chinese scripts apart, unlike the name above.
        EXPECT_EQ(win::AppISOLangID(), L"zh");
    });
}

}  // namespace
}  // namespace glo
