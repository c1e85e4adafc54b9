/*
 * Recases text in place, one space-separated word at a time. The wide overloads work on the
 * characters directly; the 8-bit ones convert to wide text, recase that and copy the result back
 * by index. All of this rests on each word keeping its length, so the helpers fall back to single
 * characters where a case mapping would change it.
 */
#include "MPV_TitleCase.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "GLO_Text.h"

namespace mpl {
namespace {

constexpr glo::Encoding_t cLatin1 = 1252;

constexpr std::wstring_view cAcronyms[] = {L"AAA",  L"AMC",  L"KFC", L"AFB", L"AAF", L"NAS",   L"NW",
                                           L"NE",   L"SW",   L"SE",  L"US",  L"USA", L"MCAS",  L"AF",
                                           L"EAFF", L"NAWS", L"TGI", L"NAF", L"EAF", L"MCAGCC"};
constexpr std::wstring_view cMinorWords[] = {L"A", L"AND", L"OF", L"THE", L"TO", L"O", L"AT", L"DE", L"LE", L"LA"};
constexpr std::wstring_view cLineSpace = L"\t\n\v\f\r\x85\u2028\u2029";

bool IsListed(std::span<std::wstring_view const> list, std::wstring_view word) {
    return std::ranges::find(list, word) != list.end();
}

// As a whole where the length allows it, because a final sigma depends on what comes before.
std::wstring Lowered(std::wstring_view word) {
    std::wstring lowered = glo::tolowerstr(word);
    // A capital such as İ may lower to two characters. Lowering one character at a time keeps the
    // length.
    if (lowered.size() != word.size()) {
        lowered = word;
        for (wchar_t& character : lowered) character = glo::to_lower(character);
    }
    return lowered;
}

std::wstring Capitalised(std::wstring_view word) {
    std::wstring result = Lowered(word);
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Tabs and line breaks do not separate words for the caller, so the letter after one is
        // capitalised here: "ONE\tTWO" becomes "One\tTwo".
        if (i > 0 && cLineSpace.find(word[i - 1]) == cLineSpace.npos) continue;
        std::wstring const upper = glo::toupperstr(word.substr(i, 1));
        // ß has the two-letter capital SS, so it stays as it is.
        result[i] = upper.size() == 1 ? upper.front() : word[i];
    }
    return result;
}

// The order matters: acronyms come before the "MC" prefix, or "MCAS" would become "Mcas". The word
// must not be empty, because front() is read. A word that starts with no letter is only lowered:
// "(OLD)" becomes "(old)".
std::wstring CasedWord(std::wstring_view word, bool isFirst) {
    if (!isFirst && IsListed(cMinorWords, word)) return Lowered(word);
    if (IsListed(cAcronyms, word)) return std::wstring(word);
    if (word.starts_with(L"MC")) return L"Mc" + Capitalised(word.substr(2));
    return glo::IsAlpha(word.front()) ? Capitalised(word) : Lowered(word);
}

void CaseWords(std::span<wchar_t> characters) {
    std::wstring_view const text(characters.data(), characters.size());
    // One-letter words at the start stay untouched until a longer word appears: "b A STREET A b"
    // becomes "b A Street a B".
    bool isPastInitials = false;
    for (std::size_t start = 0; start < text.size();) {
        // At the last word find gives npos, and substr cuts the excessive length at the end of the
        // text.
        std::wstring_view const word = text.substr(start, text.find(L' ', start) - start);
        isPastInitials = isPastInitials || word.size() > 1;
        // After a leading space the first word starts at 1, not 0, so a minor word there is
        // lowered. Repeated spaces give empty words, which are skipped.
        if (isPastInitials && !word.empty()) CasedWord(word, start == 0).copy(&characters[start], word.size());
        start += word.size() + 1;
    }
}

}  // namespace

void TitleCase(std::wstring& text) {
    CaseWords(text);
}

void TitleCase(wchar_t* text) {
    CaseWords({text, std::wstring_view(text).size()});
}

void TitleCase(std::string& text, glo::Encoding_t codePage) {
    // Passing only the pointer means that the text ends at its first zero character.
    TitleCase(text.data(), codePage);
}

void TitleCase(char* text, glo::Encoding_t codePage) {
    if (codePage != cLatin1) return;
    std::wstring wide = glo::wstring(text, cLatin1);
    CaseWords(wide);
    std::string const cased = glo::string(wide, cLatin1);
    for (std::size_t i = 0; i < cased.size(); ++i) {
        // A real question mark is skipped as well, which changes nothing.
        if (cased[i] != '?') text[i] = cased[i];  // A letter whose other case the code page lacks stays as it is.
    }
}

}  // namespace mpl
