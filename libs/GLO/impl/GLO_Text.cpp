/*
 * Classifies characters, changes their case and trims white space, all by the platform's Unicode
 * data. The byte versions decode with the given encoding, ask the wide version and, for case,
 * encode the result again. Case mapping works on whole strings and may change their length, so the
 * versions for one character or a fixed range cut the result to fit.
 */
#include "GLO_Text.h"

#include <algorithm>

#include "Platform_Unicode.h"

namespace glo {
namespace {

using platform::CharacterClass_t;

// A byte that is no character decodes to U+FFFD, and a zero byte to U+0000; neither is in any of our classes.
wchar_t Decoded(char byte, Encoding_t encoding) {
    // Decoding a zero byte gives an empty string, whose c_str still has a terminator to read.
    return wstring({&byte, 1}, encoding).c_str()[0];
}

// Full mapping can give several characters, of which the first is kept: "ß" becomes "SS" and then
// "S".
template <class Char>
Char FirstOr(std::basic_string<Char> const& text, Char fallback) {
    return text.empty() ? fallback : text.front();
}

template <class Char>
void CopyOver(std::basic_string<Char> const& text, Char* first, Char* last) {
    // Writes at most the length of the range: surplus characters are dropped, and after a shorter
    // result the old tail remains.
    text.copy(first, last - first);
}

}  // namespace

bool IsAlpha(wchar_t character) {
    auto const kind = platform::ClassOf(character);
    // Marks count as letters, so a combining accent does not break up a word.
    return kind == CharacterClass_t::Letter || kind == CharacterClass_t::Mark;
}

bool IsNumeric(wchar_t character) {
    return platform::ClassOf(character) == CharacterClass_t::Digit;
}

bool IsAlphaNumeric(wchar_t character) {
    return IsAlpha(character) || IsNumeric(character) || platform::ClassOf(character) == CharacterClass_t::OtherNumber;
}

bool IsWhitespace(wchar_t character) {
    constexpr wchar_t cNextLine = 0x85;
    // ASCII is settled without a class lookup; the range runs from tab to carriage return.
    if (character < 0x80) return character == L' ' || (character >= L'\t' && character <= L'\r');
    // U+0085 is a control character in Unicode, not a separator, and has to be named.
    return character == cNextLine || platform::ClassOf(character) == CharacterClass_t::Separator;
}

bool IsPrintable(wchar_t character) {
    // Spaces and symbols such as $ and + are not included.
    return IsAlphaNumeric(character) || platform::ClassOf(character) == CharacterClass_t::Punctuation;
}

bool IsAlpha(char byte, Encoding_t encoding) {
    return IsAlpha(Decoded(byte, encoding));
}

bool IsNumeric(char byte, Encoding_t encoding) {
    return IsNumeric(Decoded(byte, encoding));
}

bool IsAlphaNumeric(char byte, Encoding_t encoding) {
    return IsAlphaNumeric(Decoded(byte, encoding));
}

bool IsWhitespace(char byte, Encoding_t encoding) {
    return IsWhitespace(Decoded(byte, encoding));
}

bool IsPrintable(char byte, Encoding_t encoding) {
    return IsPrintable(Decoded(byte, encoding));
}

std::wstring toupperstr(std::wstring_view text) {
    return platform::ToUpper(text);
}

std::wstring tolowerstr(std::wstring_view text) {
    return platform::ToLower(text);
}

std::string toupperstr(std::string_view bytes, Encoding_t encoding) {
    return string(toupperstr(wstring(bytes, encoding)), encoding);
}

std::string tolowerstr(std::string_view bytes, Encoding_t encoding) {
    return string(tolowerstr(wstring(bytes, encoding)), encoding);
}

wchar_t to_upper(wchar_t character) {
    return FirstOr(toupperstr({&character, 1}), character);
}

wchar_t to_lower(wchar_t character) {
    return FirstOr(tolowerstr({&character, 1}), character);
}

char to_upper(char byte, Encoding_t encoding) {
    // A lone lead byte of a double-byte encoding decodes to U+FFFD, which is no letter, so it is
    // returned untouched instead of being encoded anew.
    return IsAlpha(byte, encoding) ? FirstOr(toupperstr({&byte, 1}, encoding), byte) : byte;
}

char to_lower(char byte, Encoding_t encoding) {
    return IsAlpha(byte, encoding) ? FirstOr(tolowerstr({&byte, 1}, encoding), byte) : byte;
}

void to_lower(wchar_t* first, wchar_t* last) {
    CopyOver(tolowerstr({first, last}), first, last);
}

void to_lower(char* first, char* last, Encoding_t encoding) {
    CopyOver(tolowerstr({first, last}, encoding), first, last);
}

}  // namespace glo

namespace utl {

void TrimBeginSpace(std::wstring& text) {
    text.erase(text.begin(), std::ranges::find_if_not(text, [](wchar_t c) { return glo::IsWhitespace(c); }));
}

void TrimEndSpace(std::wstring& text) {
    while (!text.empty() && glo::IsWhitespace(text.back())) text.pop_back();
}

void TrimBeginEndSpace(std::wstring& text) {
    // Trimming the end first leaves fewer characters to move when the beginning is erased.
    TrimEndSpace(text);
    TrimBeginSpace(text);
}

}  // namespace utl
