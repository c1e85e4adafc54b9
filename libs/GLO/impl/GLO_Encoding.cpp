#include "GLO_Encoding.h"

#include <cstring>

#include "GLO_Exception.h"
#include "GLO_Language.h"

namespace glo {
namespace {

Encoding_t Resolved(Encoding_t encoding) {
    return encoding == 0 ? win::SystemEncoding() : encoding;
}

}  // namespace

bool IsKnownEncoding(Encoding_t encoding) {
    return platform::IsKnownEncoding(Resolved(encoding));
}

std::wstring wstring(std::string_view bytes, Encoding_t encoding, bool substitute) {
    std::wstring text;
    bool const isValid = platform::Decode(bytes.substr(0, bytes.find('\0')), Resolved(encoding), text);
    if (!isValid && !substitute) throw win::Error_t();
    return text;
}

void wstring(std::string_view bytes, Encoding_t encoding, std::wstring& text) {
    text.clear();
    platform::Decode(bytes.substr(0, bytes.find('\0')), Resolved(encoding), text);
}

std::string string(std::wstring_view text, Encoding_t encoding) {
    std::string bytes;
    string(text, encoding, bytes);
    return bytes;
}

void string(std::wstring_view text, Encoding_t encoding, std::string& bytes) {
    bytes.clear();
    platform::Encode(text.substr(0, text.find(L'\0')), Resolved(encoding), bytes);
}

std::string_view CutAtCharacter(std::string_view bytes, Encoding_t encoding, std::size_t limit) {
    return bytes.substr(0, platform::WholeCharacters(bytes, Resolved(encoding), limit));
}

void Utf8Scan_t::Add(std::string_view bytes) {
    // The second byte of a sequence is what rules out overlong forms, surrogates and values beyond U+10FFFF.
    struct Lead_t {
        int continuations;
        unsigned char low;
        unsigned char high;
    };
    auto const leadOf = [](unsigned char byte) -> Lead_t {
        if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
        if (byte == 0xE0) return {2, 0xA0, 0xBF};
        if (byte == 0xED) return {2, 0x80, 0x9F};
        if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
        if (byte == 0xF0) return {3, 0x90, 0xBF};
        if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
        if (byte == 0xF4) return {3, 0x80, 0x8F};
        return {0, 0, 0};
    };
    constexpr std::size_t cWord = sizeof(std::uint64_t);
    constexpr std::uint64_t cHighBits = 0x8080808080808080;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Runs of ASCII, which most text is, go a word at a time.
        std::uint64_t word = 0;
        while (mPending == 0 && i + cWord <= bytes.size() &&
               (std::memcpy(&word, bytes.data() + i, cWord), (word & cHighBits) == 0)) {
            i += cWord;
        }
        if (i == bytes.size()) return;
        auto const byte = static_cast<unsigned char>(bytes[i]);
        if (!mIsValid) return;
        if (mPending > 0) {
            mIsValid = byte >= mLow && byte <= mHigh;
            mLow = 0x80;
            mHigh = 0xBF;
            --mPending;
        } else if (byte >= 0x80) {
            Lead_t const lead = leadOf(byte);
            mHasMultiByte = true;
            mIsValid = lead.continuations > 0;
            mPending = lead.continuations;
            mLow = lead.low;
            mHigh = lead.high;
        }
    }
}

}  // namespace glo

namespace win {

glo::Encoding_t AppEncoding() {
    return AppLocalization().codePage;
}

}  // namespace win
