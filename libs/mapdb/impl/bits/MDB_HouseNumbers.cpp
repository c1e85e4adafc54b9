// Writing a house number by its format code (MDB_bld_adr_nmbr_str), and reading typed text back into the values it
// may stand for (mdb_decode_address_number).
#include "bits/MDB_HouseNumbers.h"

#include <cstdio>
#include <cstring>

namespace {

// Both typed numbers saturate here, so the largest product formed later, about 2^31 * 100000,
// still fits 64 bits and Add can reject it by range.
constexpr std::int64_t cMaxValue = 0x7FFFFFFF;
constexpr std::size_t cTextSize = 28;  // Longest text of any kind, with room to spare.

// The one-letter compass variants: N, S, E, W.
char const cCompass[] = "NSEW";
// The letter pairs of the grid kinds, by variant.
char const cGridFirst[] = "NNSSEEWW";
// Read together with cGridFirst at the same index: variant 0 is N then W, variant 3 is S then E,
// variant 5 is E then N. The two letters are never on the same axis.
char const cGridSecond[] = "WEWESNNS";

// The kind takes the low five bits and the variant the top three. Kind 8 with variant 3 gives 8 |
// 96 = 104, which MDB_bld_adr_nmbr_str splits again with & 31 and >> 5.
std::uint8_t Code(std::uint32_t kind, std::uint32_t variant) {
    return static_cast<std::uint8_t>(kind | variant << 5);
}

// The variant field can hold 4 to 7, which have no compass letter; they print a space instead of
// reading past the letters.
char CompassLetter(std::uint32_t variant) {
    return variant < 4 ? cCompass[variant] : ' ';
}

// The test for 0 is needed because strchr also finds the terminator and would report variant 4 for
// an absent letter.
int CompassVariant(char c) {
    char const* at = c != 0 ? std::strchr(cCompass, c) : nullptr;
    return at != nullptr ? static_cast<int>(at - cCompass) : -1;
}

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Writes the letters of a kind-16 value: `count` letters, then the number below 1000, with a hyphen if asked.
void LetterPrefixes(char* text, std::int32_t v, int count, bool hyphen) {
    // One step of the first letter is worth 26 * 1000 with two letters and 26 * 26 * 1000 with
    // three; each later letter is worth a 26th of that. With two letters 28005 gives 1 (B), then
    // 2005 / 1000 = 2 (C), and leaves 5: "BC5".
    std::int32_t const scale = count == 2 ? 26000 : 676000;
    char letters[3] = {};
    std::int32_t rest = v;
    for (int i = 0, unit = scale; i < count; ++i, unit /= 26) {
        letters[i] = static_cast<char>('A' + rest / unit);
        rest %= unit;
    }
    std::snprintf(text, cTextSize, hyphen ? "%.*s-%d" : "%.*s%d", count, letters, rest);
}

// An unknown kind writes nothing, so the caller must pass a zeroed buffer of cTextSize bytes to
// get an empty text.
void Write(char* text, std::int32_t v, std::uint32_t kind, std::uint32_t variant) {
    switch (kind) {
        case 0: std::snprintf(text, cTextSize, "%d", v); break;
        case 1:
        case 2:
        case 3:
        // Four kinds of eight variants share one alphabet: kind 3 with variant 2 is letter 2 * 8 +
        // 2 = 18, an S.
        case 4: std::snprintf(text, cTextSize, "%c%d", static_cast<char>('A' + (kind - 1) * 8 + variant), v); break;
        case 5: std::snprintf(text, cTextSize, "%c%d", CompassLetter(variant), v); break;
        case 6: std::snprintf(text, cTextSize, "%d%c", v, variant == 0 ? 'E' : variant == 1 ? 'W' : ' '); break;
        case 7: std::snprintf(text, cTextSize, "%d%c%03d", v / 1000, CompassLetter(variant), v % 1000); break;
        case 8:
        case 9:
        case 10: {
            // The zero-padded width matches the digits that the scale cuts off, so no digit is
            // lost: kind 8, variant 0 and 12034 give "N12W034".
            static char const* const cFormats[] = {"%c%d%c%03d", "%c%d%c%04d", "%c%d%c%05d"};
            static std::int32_t const cScales[] = {1000, 10000, 100000};
            std::int32_t const scale = cScales[kind - 8];
            std::snprintf(text, cTextSize, cFormats[kind - 8], cGridFirst[variant], v / scale, cGridSecond[variant],
                          v % scale);
            break;
        }
        case 11: std::snprintf(text, cTextSize, "%d-%02d", v / 100, v % 100); break;
        case 12: std::snprintf(text, cTextSize, "%d-%03d", v / 1000, v % 1000); break;
        case 13: std::snprintf(text, cTextSize, "%d-%04d", v / 10000, v % 10000); break;
        // The width is chosen to leave at least one leading zero up to 9999: 5 becomes "005", 150
        // becomes "0150" and 1500 becomes "01500".
        case 14: std::snprintf(text, cTextSize, v <= 99 ? "%03d" : v <= 999 ? "%04d" : "%05d", v); break;
        case 15:
            std::snprintf(text, cTextSize, "%d%c%d", v / 26000, static_cast<char>('A' + v % 26000 / 1000),
                          v % 26000 % 1000);
            break;
        case 16:
            // The low bit of the variant asks for the hyphen and the next one for the third
            // letter. Variants from 4 up leave the text empty.
            if (variant < 4) LetterPrefixes(text, v, variant < 2 ? 2 : 3, (variant & 1) != 0);
            break;
        default: break;
    }
}

// The parts of a typed house number.
struct Tokens_t {
    std::int64_t n1 = 0, n2 = 0;  // Saturated at 2^31 - 1.
    int c1 = 0, c2 = 0, z2 = 0;   // Digits of N1 and N2; leading zeros of N2.
    char prefix[4] = {};
    int p = 0;  // Prefix characters seen, stored or not.
    char l = 0, t = 0;
    bool leadingZero = false;
};

// Clamping after each digit keeps the product small however long the input is, and a saturated
// number stays saturated.
void AddDigit(std::int64_t* n, char digit) {
    *n = *n * 10 + (digit - '0');
    if (*n > cMaxValue) *n = cMaxValue;
}

// Splits the text into prefix, first number, separator, second number and suffix. "12N005" gives
// n1 = 12, l = 'N', n2 = 5, c2 = 3 and z2 = 2. Characters other than digits, capitals and hyphens
// are skipped.
Tokens_t Scan(char const* text) {
    Tokens_t k;
    k.leadingZero = text[0] == '0';
    for (char const* at = text; *at != 0; ++at) {
        char const c = *at;
        if (c >= '0' && c <= '9') {
            if (k.c2 > 0 || k.l != 0) {
                // Only zeros before the first other digit count, so c2 - z2 is the number of
                // significant digits in the second number.
                if (c == '0' && k.n2 == 0) ++k.z2;
                AddDigit(&k.n2, c);
                ++k.c2;
            } else {
                AddDigit(&k.n1, c);
                ++k.c1;
            }
        } else if (IsLetter(c) || c == '-') {
            if (k.c1 == 0) {
                // The count goes on past the four stored characters, so a longer prefix is not
                // mistaken for one of four.
                if (k.p < 4) k.prefix[k.p] = c;
                ++k.p;
            } else if (k.c2 > 0) {
                k.t = c;
                break;
            } else {
                k.l = c;
            }
        }
    }
    // A letter or hyphen with no number after it was a suffix, not a separator: "12E" ends with t
    // = 'E' and l = 0.
    if (k.c2 == 0 && k.l != 0) {
        k.t = k.l;
        k.l = 0;
    }
    return k;
}

// Collects candidates up to the caller's maximum.
struct Output_t {
    mdb_adr_fmt_nmbr_type* out;
    std::uint8_t maximum;
    std::uint8_t count = 0;

    bool Room() const { return count < maximum; }
    void Add(std::uint8_t fmt, std::int64_t value) {
        // The range is checked before the value is narrowed to 32 bits; a candidate that doesn't
        // fit is dropped silently.
        if (!Room() || value < 0 || value > cMaxValue) return;
        out[count].fmt = fmt;
        out[count].val = static_cast<std::int32_t>(value);
        ++count;
    }
};

// Two or more prefix letters: the kind-16 pair, its preferred variant first.
void LetterPrefixCandidates(Tokens_t const& k, Output_t* o) {
    if (!IsLetter(k.prefix[0]) || !IsLetter(k.prefix[1]) || k.l != 0 || k.c2 != 0 || k.t != 0) return;
    if (k.n1 > 999) return;  // Its value would be another prefix's.
    std::int64_t const two = (k.prefix[0] - 'A') * 26 + (k.prefix[1] - 'A');
    std::int64_t const twoValue = two * 1000 + k.n1;
    // Computed before the third character is known to be a letter, so it means something only in
    // the branches that check that.
    std::int64_t const threeValue = (two * 26 + (k.prefix[2] - 'A')) * 1000 + k.n1;
    std::uint32_t first = 0, second = 0;
    std::int64_t value = 0;
    if (k.p == 2) {
        first = 0, second = 1, value = twoValue;
    } else if (k.p == 3 && IsLetter(k.prefix[2])) {
        first = 2, second = 3, value = threeValue;
    } else if (k.p == 3 && k.prefix[2] == '-') {
        first = 1, second = 0, value = twoValue;
    } else if (k.p == 4 && IsLetter(k.prefix[2]) && k.prefix[3] == '-') {
        first = 3, second = 2, value = threeValue;
    } else {
        return;
    }
    // Both spellings share one value and differ only in the hyphen; the one that was typed comes
    // first.
    o->Add(Code(16, first), value);
    o->Add(Code(16, second), value);
}

// The grid variant of a prefix letter and a separator on different axes, or -1.
int GridVariant(char x, char l) {
    for (int v = 0; v < 8; ++v) {
        if (cGridFirst[v] == x && cGridSecond[v] == l) return v;
    }
    return -1;
}

}  // namespace

void MDB_bld_adr_nmbr_str(char* destination, std::uint32_t size, std::int32_t number, std::uint8_t fmt) {
    if (size == 0) return;
    destination[size - 1] = 0;
    char text[cTextSize] = {};
    // The zeroed text and the later truncation to size - 1 mean the result is terminated for every
    // format code and every size above 0.
    Write(text, number, fmt & 31u, fmt >> 5);
    std::size_t const length = std::strlen(text);
    std::size_t const copied = length < size - 1 ? length : size - 1;
    std::memcpy(destination, text, copied);
    destination[copied] = 0;
}

// The forms are tested independently, so one text may yield several candidates, in the order of
// the tests. "N12" gives the kind-2 letter form first and then the compass form of kind 5.
std::uint8_t mdb_decode_address_number(char const* text, mdb_adr_fmt_nmbr_type* candidates, std::uint8_t maximum) {
    Tokens_t const k = Scan(text);
    Output_t o{candidates, maximum};
    int const compassL = CompassVariant(k.l);
    if (k.p == 0 && k.t == 0 && k.c1 > 0 && k.c2 == 0) {
        o.Add(0, k.n1);
        if (k.leadingZero && maximum > 1) o.Add(14, k.n1);
    }
    if (k.p == 1 && k.t == 0 && k.c2 == 0) {
        char const x = k.prefix[0];
        if (IsLetter(x)) o.Add(Code((x - 'A') / 8 + 1, (x - 'A') % 8), k.n1);
        if (int const v = CompassVariant(x); v >= 0) o.Add(Code(5, v), k.n1);
    }
    if (k.p >= 2) LetterPrefixCandidates(k, &o);
    if ((k.t == 'E' || k.t == 'W') && k.c2 == 0 && k.p == 0) o.Add(Code(6, k.t == 'E' ? 0 : 1), k.n1);
    // Kinds 7 and 15 keep the second number below 1000, so more than three digits can't be theirs.
    bool const shortSuffix = k.p == 0 && k.t == 0 && k.c1 > 0 && k.c2 >= 1 && k.c2 <= 3;
    // The inverse of kind 15 in Write: "1C5" gives 26000 + 2 * 1000 + 5 = 28005.
    if (shortSuffix && IsLetter(k.l)) o.Add(15, k.n1 * 26000 + (k.l - 'A') * 1000 + k.n2);
    if (shortSuffix && compassL >= 0) o.Add(Code(7, compassL), k.n1 * 1000 + k.n2);
    if (k.p == 1 && k.t == 0 && k.c2 >= 1 && k.c2 <= 5) {
        if (int const v = GridVariant(k.prefix[0], k.l); v >= 0) {
            static std::int64_t const cScales[] = {1000, 10000, 100000};
            // Starts at the narrowest width that holds the significant digits, so n2 stays below
            // the scale. "N12W1234" skips kind 8 and yields 121234 for kind 9 and 1201234 for kind
            // 10.
            for (int w = k.c2 - k.z2 < 3 ? 3 : k.c2 - k.z2; w <= 5; ++w) {
                o.Add(Code(8 + (w - 3), v), k.n1 * cScales[w - 3] + k.n2);
            }
        }
    }
    if (k.l == '-' && k.p == 0 && k.t == 0 && k.c2 >= 1 && k.c2 <= 4) {
        static std::int64_t const cScales[] = {100, 1000, 10000};
        // "12-34" yields 1234, 12034 and 120034 for kinds 11 to 13, since the typed width alone
        // doesn't settle the kind.
        for (int w = k.c2 - k.z2 < 2 ? 2 : k.c2 - k.z2; w <= 4; ++w)
            o.Add(static_cast<std::uint8_t>(11 + (w - 2)), k.n1 * cScales[w - 2] + k.n2);
    }
    // A text that fits no form still gives its first number as a plain one, provided the caller
    // left room for a candidate.
    if (o.count == 0) o.Add(0, k.n1);
    return o.count;
}
