/*
 * Tests text handling from character classes and case to placeholders, translated resources,
 * numbers and hex dumps. Expected values sit in small tables or beside the call. The resource test
 * writes its own tables to a temporary folder and points the environment at it.
 */
#include <sstream>

#include "GLO_Exception.h"
#include "GLO_HexDump.h"
#include "GLO_NoCase.h"
#include "GLO_Number.h"
#include "GLO_Resource.h"
#include "GLO_Text.h"
#include "Test_Expect.h"
#include "Test_Home.h"

namespace glo {
namespace {

TEST(CharacterClasses, FollowUnicode) {
    for (char const byte : {'a', '5', '.', '\xE9'}) EXPECT_TRUE(IsPrintable(byte, 1252)) << byte;
    for (char const byte : {' ', '$', '+', '\n', '\0'}) EXPECT_FALSE(IsPrintable(byte, 1252)) << byte;
    // E9 is é in 1252 but no character in ASCII, so the encoding decides.
    EXPECT_FALSE(IsPrintable('\xE9', win::AsciiEncoding()));
    for (wchar_t const blank : {L'\t', L'\n', L'\x85', L'\xA0'}) EXPECT_TRUE(IsWhitespace(blank));
    // U+0301 is a combining accent and U+0663 an Arabic digit: marks pass as letters, and digits
    // are not limited to ASCII.
    EXPECT_TRUE(IsAlpha(L'\u0301'));
    EXPECT_TRUE(IsNumeric(L'\u0663'));
    EXPECT_TRUE(IsAlphaNumeric(L'½') && !IsNumeric(L'½'));
}

TEST(Case, MapsInFull) {
    EXPECT_EQ(toupperstr(L"straße"), L"STRASSE");
    EXPECT_EQ(tolowerstr("\xC4Z", 1252), "\xE4z");
    EXPECT_EQ(to_upper(L'ß'), L'S');
    // 95 alone is half a character in 932 and must come back unchanged.
    EXPECT_EQ(to_upper('\x95', 932), '\x95');

    std::wstring text = L"İAB";  // The first becomes two characters.
    // Lower-casing these two characters gives three. The range has room for i and its dot, the a
    // is dropped, and the B beyond the range stays untouched.
    to_lower(text.data(), text.data() + 2);
    EXPECT_EQ(text, L"i\u0307B");
}

TEST(NoCase, AccentsCountAndCaseDoesNot) {
    // The list is in ascending order, so comparing the addresses of two elements gives the
    // expected result of comparing their texts. A new entry must go in its sorted place.
    std::wstring const ascending[] = {L"", L"arger", L"Ärger", L"b", L"Z" + std::wstring(300, L'é')};
    for (auto const& left : ascending) {
        for (auto const& right : ascending) {
            EXPECT_EQ(WNoCaseEqualTo_t()(toupperstr(left), right), &left == &right);
            EXPECT_EQ(WNoCaseLessThan_t()(left, right), &left < &right);
            // The left text is upper-cased first, so the keys themselves must ignore case.
            EXPECT_EQ(NoCaseKey(toupperstr(left)) <=> NoCaseKey(right), &left <=> &right);
        }
    }
    EXPECT_TRUE(NoCaseEqualTo_t{1251}("\xDF", "\xFF"));
}

TEST(NoCase, PartialComparisonsLookAtThePrefix) {
    EXPECT_TRUE(WNoCasePartialEqualTo_t()(L"Garden", L"gar"));
    EXPECT_TRUE(WNoCasePartialEqualTo_t()(L"Garden", L""));
    EXPECT_FALSE(WNoCasePartialEqualTo_t()(L"gar", L"Garden"));
    EXPECT_TRUE(WNoCasePartialLessThan_t()(L"gar", L"Garden"));
    // Only as much of the text as the prefix is long gets compared, so these two count as equal
    // and neither is less.
    EXPECT_FALSE(WNoCasePartialLessThan_t()(L"Garden", L"gar"));
}

TEST(Trim, RemovesUnicodeWhiteSpace) {
    struct {
        void (*trim)(std::wstring&);
        wchar_t const* result;
    } const cases[] = {{utl::TrimBeginSpace, L"a b\t "},
                       {utl::TrimEndSpace,
                        L" \xA0"
                        L"a b"},
                       {utl::TrimBeginEndSpace, L"a b"}};
    for (auto const& [trim, result] : cases) {
        // The literal is in two parts because the a would otherwise be read as a further hex digit
        // of \xA0.
        std::wstring text =
            L" \xA0"
            L"a b\t ";
        // Text of nothing but blanks must come out empty from all three functions.
        std::wstring blank = L"   ";
        trim(text);
        trim(blank);
        EXPECT_EQ(text, result);
        EXPECT_EQ(blank, L"");
    }
}

TEST(Placeholders, AreFilledOnceAndAllItemsUsed) {
    EXPECT_EQ(StringReplaceCopy(L"%1$@ of %2$@", {L"a%2$@", L"b"}), L"a%2$@ of b");
    EXPECT_EQ(StringReplaceCopy("%2$@%1$@ %2$@ 5%", {"a", "b"}), "ba b 5%");
    // The texts fail for different reasons: the item is unused, there is no second item, 0 is no
    // valid number, two digits are too many, and the marker lacks its percent sign and digit.
    for (char const* text : {"none", "%2$@", "%0$@", "%10$@", "$@"})
        EXPECT_FAILED_ASSERTION(StringReplaceCopy(text, "a"));
}

TEST(ResourceString, IsTranslatedWhereTheTableHasIt) {
    test::InFreshProcess([] {
        test::TempFolder_t const resources;
        std::string const table = "<plist><dict><key>%1$@ days</key><string>%1$@ Tage</string></dict></plist>";
        resources.Write(L"Strings/de/GLO.plist", table);
        resources.Write(L"Strings/de/Localizable.plist", table);
        test::ScopedEnv_t const folder("QUILLMARK_RESOURCES", resources.Path());
        // The region is dropped: de_AT finds the tables in the folder "de".
        test::ScopedEnv_t const language("LANG", "de_AT.UTF-8");

        EXPECT_EQ(win::Localized({L"%1$@ days", L"GLO"}, L"3"), L"3 Tage");
        EXPECT_EQ(win::WResourceString_t(win::ResourceId_t(L"%1$@ days")).Replace(L"3"), L"3 Tage");
        // There is no POI table, so the key serves as the text and still gets its item.
        EXPECT_EQ(win::Localized({L"%1$@ days", L"POI"}, L"3"), L"3 days");
        EXPECT_EQ(win::Localized({L"other", L"GLO"}), L"other");
    });
}

// Reading stops where the number does: "45.5E" ends before the E because no exponent follows,
// "0x1F" gives the 0 before the x, and "1,5" ends at the comma.
TEST(Number, IsTakenFromTheStartOfTheText) {
    std::pair<wchar_t const*, double> const numbers[] = {{L" 45.5", 45.5}, {L"12abc", 12}, {L"+5", 5},
                                                         {L"45.5E", 45.5}, {L"-.5e1", -5}, {L"1,5", 1},
                                                         {L"0x1F", 0},     {L"1e-999", 0}, {L"7°", 7}};
    double number = 0;
    for (auto const& [text, value] : numbers) {
        StringToNum(number, text);
        EXPECT_EQ(number, value) << text;
    }
    for (wchar_t const* text : {L"", L"abc", L"nan", L"-inf", L"+-5", L"- 5", L".", L"1e999"}) {
        // The exception's message is the refused text itself.
        EXPECT_EQ(test::Raised<BadNumberFormat_t>([&] { StringToNum(number, text); }).Message(), text);
    }
}

TEST(HexDump, PadsAndClosesItsRows) {
    // The length is given because the zero byte would otherwise end the string.
    std::string const bytes("A\0z\xE9", 4);
    std::ostringstream narrow;
    utl::HexDump(bytes.begin(), bytes.end(), narrow);
    // The twelve missing bytes of the row are padded with three spaces each, 36 in all, to keep
    // the text column in place. The zero appears there as a dot.
    EXPECT_EQ(narrow.str(), "0000: 41 00 7a e9 " + std::string(36, ' ') + "  A.z\xE9\n");

    auto const dump = [](std::size_t count, bool withText) {
        std::string const letters(count, 'a');
        std::wostringstream out;
        HexValueDump(letters.data(), letters.data() + count, out, withText);
        return out.str();
    };
    std::wstring const row = L"0000: 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61   ";
    EXPECT_EQ(dump(16, false), row + L"\n");
    // With text, a full last row is followed by a row that holds only the two spaces before the
    // text column.
    EXPECT_EQ(dump(16, true), row + L"aaaaaaaaaaaaaaaa\n  \n");
    // The seventeenth byte opens a row at offset 10 in hex, and 15 missing bytes make 45 spaces.
    EXPECT_EQ(dump(17, false), row + L"\n0010: 61 " + std::wstring(45, ' ') + L"  \n");
}

}  // namespace
}  // namespace glo
