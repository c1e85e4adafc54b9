/*
 * Gives the reader its language number, code page, character classes and the conversions between
 * 8-bit text and the wide system form. Both in-place conversions go through a string of their own,
 * because source and result share one buffer. WideText and WriteWide are the two ends of that path
 * and hold the size limits. Encoding errors end in an empty text, a 0, a false or the unchanged
 * character, not in an exception.
 */
#include "MPB_TextHooks.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "GLO_Encoding.h"
#include "GLO_Exception.h"
#include "GLO_Language.h"
#include "GLO_Text.h"
#include "MPB_Memory.h"

namespace {

constexpr std::uint32_t cWide = sizeof(std::uint32_t);
constexpr std::uint32_t cMaxCodePoint = 0x10FFFF;
constexpr int cEnglish = 4;

struct Language_t {
    std::string_view localization;
    int code;
};

// Names are matched whole and with case: "zh-Hans" gives 38, while a plain "zh" is not found and
// falls back to English.
constexpr Language_t cLanguages[] = {
    {"fr", 1},  {"de", 2},  {"nl", 3},  {"en", 4},  {"it", 5},  {"fi", 6},  {"sv", 7},       {"es", 8},
    {"da", 14}, {"nb", 15}, {"pt", 16}, {"sk", 17}, {"cs", 18}, {"hr", 19}, {"hu", 20},      {"pl", 21},
    {"tr", 22}, {"el", 23}, {"sl", 24}, {"ru", 25}, {"ko", 36}, {"ja", 37}, {"zh-Hans", 38}, {"zh-Hant", 39},
};

// The wide characters at the start of a buffer, up to a terminator or its end.
std::wstring WideText(char const* bytes, std::uint32_t size) {
    std::wstring text;
    // Takes whole characters only: of 10 bytes, 8 are read and the last 2 ignored. The copy by
    // memcpy allows a buffer that is not aligned for 32-bit access.
    for (std::uint32_t at = 0; at + cWide <= size; at += cWide) {
        std::uint32_t character = 0;
        std::memcpy(&character, bytes + at, cWide);
        if (character == 0) break;
        // A value beyond the last code point becomes the replacement character, so that the text
        // holds nothing the encoders cannot take for a character.
        text.push_back(character <= cMaxCodePoint ? static_cast<wchar_t>(character) : L'\uFFFD');
    }
    return text;
}

// Zeros the buffer, then writes the characters that fit before a terminator.
void WriteWide(char* buffer, std::uint32_t size, std::wstring_view text) {
    std::memset(buffer, 0, size);
    std::size_t const count = std::min<std::size_t>(text.size(), size / cWide - 1);
    for (std::size_t i = 0; i < count; ++i) {
        auto const character = static_cast<std::uint32_t>(text[i]);
        std::memcpy(buffer + i * cWide, &character, cWide);
    }
}

bool IsCodePoint(int character) {
    return character >= 0 && static_cast<std::uint32_t>(character) <= cMaxCodePoint;
}

template <class Test>
bool InClass(int character, Test test) {
    // Checked before the cast, so that a negative value does not reach the class tests.
    if (!IsCodePoint(character)) return false;
    try {
        return test(static_cast<wchar_t>(character));
    } catch (glo::Exception_t const&) {
        return false;
    }
}

}  // namespace

int MDB_get_language() {
    static int const code = [] {
        std::string_view const key = win::AppLocalization().name;
        auto const* const found = std::ranges::find(cLanguages, key, &Language_t::localization);
        return found != std::end(cLanguages) ? found->code : cEnglish;
    }();
    return code;
}

std::uint16_t mdb_syc_cp() {
    return static_cast<std::uint16_t>(win::AppCodePage());
}

int mdb_get_sys_char_wdth() {
    return 1;
}

int mdb_get_inv_cpage() {
    return 65003;
}

std::uint32_t mdb_strlen_cp(char const* text, std::uint16_t /*codePage*/) {
    return text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
}

char* mdb_sys_strncpy(char* destination, char const* source, std::uint32_t n) {
    // strncpy fills up with zeros but leaves a text of n or more bytes unterminated, which the
    // next line mends: "abcdef" with n = 4 ends as "abc".
    std::strncpy(destination, source, n);
    if (n > 1) destination[n - 1] = '\0';
    return destination;
}

bool mdb_sys_is_strn_null_term(char const* text, std::uint32_t n) {
    return text[n] == '\0';
}

void mdb_sys_null_term(char* text, std::uint32_t n) {
    text[n] = '\0';
}

int mdb_setup_str_cnv_buf(char const* source, void** memory, std::uint32_t size, char** text) {
    if (!source) {
        *memory = nullptr;
        *text = nullptr;
        return 1;
    }
    // At least one byte is asked for, since malloc(0) may answer null and would look like a lack
    // of memory.
    MDB_mem_alloc(std::max<std::uint32_t>(size, 1), memory);
    if (!*memory) {
        *text = nullptr;
        return 0;
    }
    *text = static_cast<char*>(*memory);
    std::memset(*text, 0, std::max<std::uint32_t>(size, 1));
    // The source is read for one character less than the block holds: a size of 16 reads at most
    // 12 bytes, or 3 characters, and leaves room for the terminator.
    if (size >= cWide) WriteWide(*text, size, WideText(source, size - cWide));
    return 1;
}

int mdb_get_chr(char const* text, int index, std::uint16_t codePage) {
    if (!text || index < 0) return 0;
    try {
        // The index counts characters, not bytes, so the text is decoded first. Each call decodes
        // all of it, which makes a loop over a long text costly.
        std::wstring const wide = glo::wstring(text, codePage);
        return static_cast<std::size_t>(index) < wide.size() ? static_cast<int>(wide[index]) : 0;
    } catch (glo::Exception_t const&) {
        return 0;
    }
}

int mdb_cnvt_str_to_sys_frmt(char* buffer, std::uint32_t size, std::uint16_t codePage) {
    if (size < cWide) return 1;
    try {
        // The text may fill the buffer without a terminator, so its length is bounded by the size.
        std::wstring const wide = glo::wstring(std::string_view(buffer, strnlen(buffer, size)), codePage);
        WriteWide(buffer, size, wide);
    } catch (glo::Exception_t const&) {
        WriteWide(buffer, size, {});
    }
    return 1;
}

int mdb_cnvt_str_from_sys_frmt(char* buffer, std::uint32_t size, std::uint16_t codePage) {
    if (size == 0) return 1;
    std::string bytes;
    try {
        bytes = glo::string(WideText(buffer, size), codePage);
        // Cut between characters, not inside one: with a size of 4 there is room for 3 bytes, so
        // of two double-byte characters only the first stays.
        bytes.resize(glo::CutAtCharacter(bytes, codePage, size - 1).size());
    } catch (glo::Exception_t const&) {
        bytes.clear();
    }
    std::memset(buffer, 0, size);
    // The last byte remains 0 from the memset and ends the text. After a failed conversion there
    // is nothing to copy, and the buffer is left as an empty text.
    std::memcpy(buffer, bytes.data(), std::min<std::size_t>(bytes.size(), size - 1));
    return 1;
}

int UNI_toupper_cp(int character, std::uint16_t /*codePage*/) {
    // What is no code point comes back unchanged, as does a character whose conversion fails.
    if (!IsCodePoint(character)) return character;
    try {
        return static_cast<int>(glo::to_upper(static_cast<wchar_t>(character)));
    } catch (glo::Exception_t const&) {
        return character;
    }
}

bool UNI_isalnum_cp(int character, std::uint16_t /*codePage*/) {
    return InClass(character, [](wchar_t c) { return glo::IsAlphaNumeric(c); });
}

bool UNI_isalpha_cp(int character, std::uint16_t /*codePage*/) {
    return InClass(character, [](wchar_t c) { return glo::IsAlpha(c); });
}

bool UNI_isdigit_cp(int character, std::uint16_t /*codePage*/) {
    return InClass(character, [](wchar_t c) { return glo::IsNumeric(c); });
}
