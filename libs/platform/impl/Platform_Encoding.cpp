/*
 * Converts wide text to and from bytes in ASCII, UTF-8 or a code page, and to and from UTF-16 and
 * the system's path bytes. Decode, Encode and WholeCharacters get a codec from CodecOf and eat
 * their input from the front; the first two copy runs of ASCII in bulk where the codec allows it.
 * Code pages are opened through ICU once per thread and kept there. What cannot be converted is
 * replaced, except in paths, where FromNative escapes stray bytes so that ToNative can restore
 * them.
 */
#include "Platform_Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace platform {
namespace {

// Negative, so that it cannot be mistaken for a code point.
constexpr UChar32 cInvalid = -1;
constexpr wchar_t cReplacement = 0xFFFD;
constexpr char cSubstitute = '?';
// A path byte that is not valid UTF-8 is kept as this plus the byte: 0xE9 becomes U+DCE9. Such
// lone surrogates never come out of valid UTF-8, so the two cannot be confused.
constexpr UChar32 cEscapedBytes = 0xDC00;
constexpr Encoding_t cUtf8CodePage = 65001;

bool IsAscii(wchar_t character) {
    // The cast makes negative values large: a signed char 0xE9 arrives as -23, becomes 0xFFFFFFE9
    // and is rightly not ASCII.
    return static_cast<std::uint32_t>(character) < 0x80;
}

// Take needs a view that is not empty and must shorten it at each call, since the loops in Decode
// and WholeCharacters end only by its progress.
class Codec_t {
public:
    virtual ~Codec_t() = default;

    // Takes one character, or one invalid sequence, off the front.
    virtual UChar32 Take(std::string_view& bytes) = 0;
    // A character that the encoding lacks is written as cSubstitute; the caller is not told.
    virtual void Append(wchar_t character, std::string& bytes) = 0;

    // Whether ASCII stands for itself, which lets most text be copied in bulk.
    virtual bool ExtendsAscii() const { return true; }
};

class AsciiCodec_t final : public Codec_t {
public:
    UChar32 Take(std::string_view& bytes) override {
        auto const byte = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        return IsAscii(byte) ? byte : cInvalid;
    }

    void Append(wchar_t character, std::string& bytes) override {
        bytes += IsAscii(character) ? static_cast<char>(character) : cSubstitute;
    }
};

class Utf8Codec_t final : public Codec_t {
public:
    UChar32 Take(std::string_view& bytes) override {
        // U8_NEXT counts in 32 bits here. No character is longer than U8_MAX_LENGTH, so the cap
        // loses nothing and keeps the size of a huge view from overflowing.
        auto const size = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), U8_MAX_LENGTH));
        std::int32_t used = 0;
        UChar32 character = 0;
        U8_NEXT(reinterpret_cast<std::uint8_t const*>(bytes.data()), used, size, character);
        bytes.remove_prefix(used);
        return character < 0 ? cInvalid : character;
    }

    void Append(wchar_t character, std::string& bytes) override {
        // U8_APPEND_UNSAFE checks nothing itself, so values outside Unicode and surrogates, which
        // UTF-8 cannot hold, are sorted out first.
        if (character < 0 || character > UCHAR_MAX_VALUE || U_IS_SURROGATE(character)) {
            bytes += cSubstitute;
            return;
        }
        std::array<char, U8_MAX_LENGTH> encoded{};
        std::size_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, character);
        bytes.append(encoded.data(), size);
    }
};

// Asks ICU for one character at a time, so that its substitutes and its exchanged control bytes never show.
class IcuCodec_t final : public Codec_t {
public:
    explicit IcuCodec_t(icu::LocalUConverterPointer converter) : mConverter(std::move(converter)) {
        UErrorCode status = U_ZERO_ERROR;
        // With the stop callbacks ICU reports what it cannot convert as an error instead of
        // putting in a substitute. They must be set before the first Take, which is the one below.
        ucnv_setToUCallBack(mConverter.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(mConverter.getAlias(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        std::string_view letter = "A";
        // One letter serves as the probe: in an EBCDIC page the byte 0x41 is not 'A', so nothing
        // is copied in bulk there.
        mExtendsAscii = Take(letter) == 'A';
    }

    UChar32 Take(std::string_view& bytes) override {
        UErrorCode status = U_ZERO_ERROR;
        char const* next = bytes.data();
        UChar32 const character = ucnv_getNextUChar(mConverter.getAlias(), &next, next + bytes.size(), &status);
        // At least one byte goes even if ICU consumed none, or the caller would loop for ever.
        bytes.remove_prefix(std::max<std::size_t>(next - bytes.data(), 1));
        if (U_SUCCESS(status)) return character;
        // Clears what the converter remembers of the failed sequence, so that it does not leak
        // into the next character.
        ucnv_resetToUnicode(mConverter.getAlias());
        return cInvalid;
    }

    void Append(wchar_t character, std::string& bytes) override {
        // ICU takes UTF-16, so a character above U+FFFF is handed over as two units.
        std::u16string const units = ToUtf16({&character, 1});
        std::array<char, 16> encoded{};
        UErrorCode status = U_ZERO_ERROR;
        auto const size = ucnv_fromUChars(mConverter.getAlias(), encoded.data(), encoded.size(), units.data(),
                                          static_cast<std::int32_t>(units.size()), &status);
        // A character that yields no bytes counts as a failure too, so it leaves a mark in the
        // output instead of vanishing.
        if (U_SUCCESS(status) && size > 0) {
            bytes.append(encoded.data(), size);
        } else {
            bytes += cSubstitute;
        }
    }

    bool ExtendsAscii() const override { return mExtendsAscii; }
    bool IsSingleByte() const { return ucnv_getMaxCharSize(mConverter.getAlias()) == 1; }

private:
    icu::LocalUConverterPointer mConverter;
    bool mExtendsAscii = false;
};

// A single-byte code page as two lookups, filled by decoding all 256 bytes once. The model is used
// only in the constructor and may go afterwards.
class TableCodec_t final : public Codec_t {
public:
    explicit TableCodec_t(Codec_t& model) : mExtendsAscii(model.ExtendsAscii()) {
        for (std::size_t code = 0; code < mCharacters.size(); ++code) {
            auto const byte = static_cast<char>(code);
            std::string_view bytes(&byte, 1);
            mCharacters[code] = model.Take(bytes);
            // emplace keeps the first entry, so where two bytes decode to the same character, the
            // lower one is used to encode it.
            if (mCharacters[code] != cInvalid) mBytes.emplace(mCharacters[code], byte);
        }
    }

    UChar32 Take(std::string_view& bytes) override {
        auto const byte = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        return mCharacters[byte];
    }

    void Append(wchar_t character, std::string& bytes) override {
        auto const entry = mBytes.find(character);
        bytes += entry == mBytes.end() ? cSubstitute : entry->second;
    }

    bool ExtendsAscii() const override { return mExtendsAscii; }

private:
    std::array<UChar32, 256> mCharacters{};
    std::unordered_map<UChar32, char> mBytes;
    bool mExtendsAscii;
};

std::unique_ptr<Codec_t> OpenCodePage(Encoding_t codePage) {
    // 1252 is tried as "windows-1252" and, if ICU cannot open that, as "cp1252".
    for (char const* prefix : {"windows-", "cp"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::LocalUConverterPointer converter(ucnv_open((prefix + std::to_string(codePage)).c_str(), &status));
        if (U_FAILURE(status)) continue;

        // Wide and shifting encodings cannot be converted a character at a time, nor stored in zero-ended texts.
        UConverterType const type = ucnv_getType(converter.getAlias());
        if (type != UCNV_SBCS && type != UCNV_MBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII) return nullptr;

        auto codec = std::make_unique<IcuCodec_t>(std::move(converter));
        // The table has copied all the answers, so the ICU converter is closed on return.
        if (codec->IsSingleByte()) return std::make_unique<TableCodec_t>(*codec);
        return codec;
    }
    return nullptr;
}

// Null for an encoding that cannot be opened. The codecs for code pages belong to the calling
// thread, as an ICU converter has state that two threads must not share; do not hand the pointer
// to another thread.
Codec_t* FindCodec(Encoding_t encoding) {
    static AsciiCodec_t ascii;
    static Utf8Codec_t utf8;
    if (encoding == gcAscii) return &ascii;
    if (encoding == gcUtf8 || encoding == cUtf8CodePage) return &utf8;

    // Text nearly always comes in one code page after another, so the latest is at hand without a lookup.
    thread_local std::map<Encoding_t, std::unique_ptr<Codec_t>> codePages;
    thread_local std::pair<Encoding_t, Codec_t*> latest{gcAscii, nullptr};
    if (latest.second && latest.first == encoding) return latest.second;
    auto const [entry, isNew] = codePages.try_emplace(encoding);
    // A failed opening leaves its null in the map, so ICU is asked only once per thread for a page
    // it does not have.
    if (isNew) entry->second = OpenCodePage(encoding);
    if (entry->second) latest = {encoding, entry->second.get()};
    return entry->second.get();
}

// An unknown encoding is treated as ASCII: its other bytes decode as invalid, and other characters
// encode as '?'.
Codec_t& CodecOf(Encoding_t encoding) {
    Codec_t* const codec = FindCodec(encoding);
    return codec ? *codec : *FindCodec(gcAscii);
}

// The length of the run of ASCII at the front, looked at a word or four characters at a time.
template <class Character>
std::size_t AsciiRun(std::basic_string_view<Character> text) {
    std::size_t length = 0;
    if constexpr (sizeof(Character) == 1) {
        constexpr std::uint64_t cHighBits = 0x8080808080808080;
        for (std::uint64_t word = 0; length + sizeof word <= text.size(); length += sizeof word) {
            // memcpy, because the text may start at any address. A word with a high bit set in
            // some byte ends the loop, and the last loop then finds the exact place: for ten ASCII
            // bytes and 0xE9, one word passes and the last loop counts two more.
            std::memcpy(&word, text.data() + length, sizeof word);
            if ((word & cHighBits) != 0) break;
        }
    } else {
        for (; length + 4 <= text.size(); length += 4) {
            auto const bits = static_cast<std::uint32_t>(text[length]) | static_cast<std::uint32_t>(text[length + 1]) |
                              static_cast<std::uint32_t>(text[length + 2]) |
                              static_cast<std::uint32_t>(text[length + 3]);
            // The OR of four characters is below 0x80 only if each of them is; negative ones count
            // as large after the cast.
            if (bits >= 0x80) break;
        }
    }
    while (length < text.size() && IsAscii(text[length])) ++length;
    return length;
}

// Moves the run of ASCII at the front of `from` to the end of `to`.
template <class From, class To>
void MoveAscii(std::basic_string_view<From>& from, std::basic_string<To>& to) {
    std::size_t const length = AsciiRun(from);
    std::size_t const start = to.size();
    to.resize(start + length);
    std::transform(from.begin(), from.begin() + length, to.begin() + start,
                   [](From character) { return static_cast<To>(character); });
    from.remove_prefix(length);
}

}  // namespace

bool IsKnownEncoding(Encoding_t encoding) {
    return FindCodec(encoding) != nullptr;
}

// Appends to the text. An invalid sequence becomes U+FFFD and decoding goes on, so the text is
// complete even when the result is false.
bool Decode(std::string_view bytes, Encoding_t encoding, std::wstring& text) {
    Codec_t& codec = CodecOf(encoding);
    bool isValid = true;
    while (!bytes.empty()) {
        if (IsAscii(bytes.front()) && codec.ExtendsAscii()) {
            MoveAscii(bytes, text);
        } else {
            UChar32 const character = codec.Take(bytes);
            text += character == cInvalid ? cReplacement : character;
            isValid = isValid && character != cInvalid;
        }
    }
    return isValid;
}

void Encode(std::wstring_view text, Encoding_t encoding, std::string& bytes) {
    Codec_t& codec = CodecOf(encoding);
    while (!text.empty()) {
        if (IsAscii(text.front()) && codec.ExtendsAscii()) {
            MoveAscii(text, bytes);
        } else {
            codec.Append(text.front(), bytes);
            text.remove_prefix(1);
        }
    }
}

// The length of the longest start of the bytes that fits the limit without splitting a character.
// In UTF-8, "aé" has 3 bytes; with a limit of 2, the second Take reaches 3, so the result is 1. It
// is 0 when not even the first character fits.
std::size_t WholeCharacters(std::string_view bytes, Encoding_t encoding, std::size_t limit) {
    if (bytes.size() <= limit) return bytes.size();
    Codec_t& codec = CodecOf(encoding);
    std::string_view rest = bytes;
    for (;;) {
        std::size_t const size = bytes.size() - rest.size();
        // The rest is never empty here: what has been taken is within the limit, and there are
        // more bytes than that.
        codec.Take(rest);
        if (bytes.size() - rest.size() > limit) return size;
    }
}

std::u16string ToUtf16(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t const character : text) {
        if (U_IS_SUPPLEMENTARY(character)) {
            // U+1F600 becomes 0xD83D 0xDE00.
            units += {U16_LEAD(character), U16_TRAIL(character)};
        } else {
            // Negative values and those above U+10FFFF become U+FFFD; a lone surrogate is passed
            // on as it is.
            units += static_cast<char16_t>(U_IS_BMP(character) ? character : cReplacement);
        }
    }
    return units;
}

std::wstring FromUtf16(std::u16string_view units) {
    std::wstring text;
    FromUtf16(units, text);
    return text;
}

void FromUtf16(std::u16string_view units, std::wstring& text) {
    // Replaces the text, unlike Decode. There are at most as many characters as units, so this is
    // room enough, and the last line cuts off what pairs have saved.
    text.resize(units.size());
    std::size_t length = 0;
    for (std::size_t next = 0; next < units.size();) {
        UChar32 character = 0;
        U16_NEXT(units, next, units.size(), character);
        text[length++] = character;
    }
    text.resize(length);
}

std::string ToNative(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t const character : text) {
        if (character >= 0 && character < 0x80) {  // Nearly every path is all ASCII.
            // Escapes count only from U+DC80 on. U+DC2F therefore becomes '?' and not a slash,
            // which would change the path.
            bytes += static_cast<char>(character);
        } else if (character >= cEscapedBytes + 0x80 && character <= cEscapedBytes + 0xFF) {
            bytes += static_cast<char>(character - cEscapedBytes);
        } else {
            Utf8Codec_t().Append(character, bytes);
        }
    }
    return bytes;
}

std::wstring FromNative(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        std::string_view const before = bytes;
        if (auto const byte = static_cast<std::uint8_t>(bytes.front()); byte < 0x80) {
            text += static_cast<wchar_t>(byte);
            bytes.remove_prefix(1);
        } else if (UChar32 const character = Utf8Codec_t().Take(bytes); character != cInvalid) {
            text += character;
        } else {
            // Take may have skipped several bytes, but only the first is escaped and the rest is
            // looked at again, so none is lost: E2 82 41 gives U+DCE2, U+DC82 and 'A'.
            text += cEscapedBytes + static_cast<std::uint8_t>(before.front());
            bytes = before.substr(1);
        }
    }
    return text;
}

}  // namespace platform
