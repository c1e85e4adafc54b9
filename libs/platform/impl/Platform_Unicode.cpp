/*
 * Classifies, case-maps, folds and orders wide text with ICU's help. Upper and lower casing try an
 * ASCII path first and hand any other text to ICU as UTF-16. Collate and CollationKey share one
 * collator, opened at first use and then kept, so that both order by the same rules.
 */
#include "Platform_Unicode.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "Platform_Encoding.h"
#include "Platform_Environment.h"

namespace platform {
namespace {

std::int32_t Length(std::u16string const& units) {
    return static_cast<std::int32_t>(units.size());
}

std::wstring MapCase(std::wstring_view text, decltype(&u_strToUpper) map) {
    // Full case mapping at most triples the UTF-16 units, so a text of 2 units gets room for 6 and
    // one call is enough.
    constexpr std::size_t cLongestExpansion = 3;
    std::u16string const units = ToUtf16(text);
    std::u16string mapped(units.size() * cLongestExpansion, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name is the root locale: "i" becomes "I" even for a Turkish user.
    auto const length = map(mapped.data(), Length(mapped), units.data(), Length(units), "", &status);
    return U_SUCCESS(status) ? FromUtf16({mapped.data(), static_cast<std::size_t>(length)}) : std::wstring(text);
}

// ASCII maps letter for letter in every language that the root locale stands for; nothing if the text is not ASCII.
std::optional<std::wstring> MapAsciiCase(std::wstring_view text, wchar_t from, wchar_t to) {
    std::wstring mapped(text);
    for (wchar_t& character : mapped) {
        // The test for negative values matters where wchar_t is signed.
        if (character < 0 || character >= 0x80) return std::nullopt;
        // From 'a' to 'A' the step is -32, so 'q' (113) becomes 'Q' (81).
        if (character >= from && character <= from + (L'z' - L'a')) character += to - from;
    }
    return mapped;
}

UCollator const* Collator() {
    static icu::LocalUCollatorPointer const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::LocalUCollatorPointer opened(ucol_open(LocaleOf("LC_COLLATE").c_str(), &status));
        if (U_FAILURE(status)) {
            // ICU calls do nothing when handed a failed status, so it is reset before the root
            // collator is tried.
            status = U_ZERO_ERROR;
            opened.adoptInstead(ucol_open("", &status));
        }
        if (U_FAILURE(status)) throw std::runtime_error("ICU has no collation data");
        // At secondary strength accents count but case does not: "a" equals "A" and differs from
        // "á".
        ucol_setStrength(opened.getAlias(), UCOL_SECONDARY);
        return opened;
    }();
    return collator.getAlias();
}

}  // namespace

CharacterClass_t ClassOf(wchar_t character) {
    std::uint32_t const category = U_GET_GC_MASK(character);
    if (category & U_GC_L_MASK) return CharacterClass_t::Letter;
    if (category & U_GC_M_MASK) return CharacterClass_t::Mark;
    // Must come before the wider number mask, which includes decimal digits.
    if (category & U_GC_ND_MASK) return CharacterClass_t::Digit;
    if (category & U_GC_N_MASK) return CharacterClass_t::OtherNumber;
    if (category & U_GC_P_MASK) return CharacterClass_t::Punctuation;
    if (category & U_GC_Z_MASK) return CharacterClass_t::Separator;
    return CharacterClass_t::Other;
}

std::wstring ToUpper(std::wstring_view text) {
    if (auto upper = MapAsciiCase(text, L'a', L'A')) return *std::move(upper);
    return MapCase(text, u_strToUpper);
}

std::wstring ToLower(std::wstring_view text) {
    if (auto lower = MapAsciiCase(text, L'A', L'a')) return *std::move(lower);
    return MapCase(text, u_strToLower);
}

// Names are mostly ASCII, whose only folding is from A-Z to a-z.
std::wstring FoldCase(std::wstring_view text) {
    std::wstring folded(text);
    for (wchar_t& character : folded) {
        if (character >= 0x80) {
            // Simple folding gives one character for one, so the length stays: "ß" remains "ß" and
            // does not become "ss".
            character = u_foldCase(character, U_FOLD_CASE_DEFAULT);
        } else if (character >= L'A' && character <= L'Z') {
            character += L'a' - L'A';
        }
    }
    return folded;
}

std::weak_ordering Collate(std::wstring_view left, std::wstring_view right) {
    if (left == right) return std::weak_ordering::equivalent;
    std::u16string const a = ToUtf16(left);
    std::u16string const b = ToUtf16(right);
    return ucol_strcoll(Collator(), a.data(), Length(a), b.data(), Length(b)) <=> UCOL_EQUAL;
}

std::string CollationKey(std::wstring_view text) {
    std::u16string const units = ToUtf16(text);
    // The size is a first guess. ICU returns the size it needs even when the room is too small, so
    // a second round fits.
    std::string key(units.size() + 15, '\0');
    for (;;) {
        auto const room = static_cast<std::int32_t>(key.size());
        auto const size =
            ucol_getSortKey(Collator(), units.data(), Length(units), reinterpret_cast<std::uint8_t*>(key.data()), room);
        if (size <= room) {
            // ICU reports 0 on an internal error; the lower bound then gives an empty key instead
            // of a negative size.
            key.resize(std::max(size - 1, 0));  // Without the terminator.
            return key;
        }
        key.resize(size);
    }
}

}  // namespace platform
