// Character classes, case and collation.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace platform {

enum class CharacterClass_t { Letter, Mark, Digit, OtherNumber, Punctuation, Separator, Other };
CharacterClass_t ClassOf(wchar_t character);

// The full mappings, which may change the length. They are the same in every locale.
std::wstring ToUpper(std::wstring_view text);
std::wstring ToLower(std::wstring_view text);

// One character for each, such that texts that differ only in case fold to the same text.
std::wstring FoldCase(std::wstring_view text);

// The order of the user's locale, in which accents count and case does not.
std::weak_ordering Collate(std::wstring_view left, std::wstring_view right);

// Bytes that compare as Collate() compares the texts; worth keeping when a text is compared often.
std::string CollationKey(std::wstring_view text);

}  // namespace platform
