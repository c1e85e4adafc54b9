// Text is wide at every interface. It is 8-bit only at the edges, and there always in a named encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform_Encoding.h"

namespace glo {

// A Windows code page number, win::AsciiEncoding(), win::Utf8Encoding(), or 0 for the system encoding.
using Encoding_t = platform::Encoding_t;

bool IsKnownEncoding(Encoding_t encoding);

// Decodes the bytes before the first zero. Those that are not valid in the encoding become U+FFFD, or, without
// `substitute`, raise win::Error_t.
std::wstring wstring(std::string_view bytes, Encoding_t encoding, bool substitute = true);

// The same, substituting, into `text`, which is emptied first and keeps its memory for the next.
void wstring(std::string_view bytes, Encoding_t encoding, std::wstring& text);

// Encodes the characters before the first zero. It never fails: what the encoding lacks becomes "?".
std::string string(std::wstring_view text, Encoding_t encoding);

// The same into `bytes`, which is emptied first and keeps its memory for the next.
void string(std::wstring_view text, Encoding_t encoding, std::string& bytes);

// The longest start of encoded text that takes at most `limit` bytes and splits no character.
std::string_view CutAtCharacter(std::string_view bytes, Encoding_t encoding, std::size_t limit);

// Whether bytes, given in pieces of any size, are UTF-8 with a character beyond ASCII. Valid means as the standard has
// it: no overlong form, no surrogate, nothing above U+10FFFF, and no character cut off at the end.
class Utf8Scan_t {
public:
    void Add(std::string_view bytes);
    bool IsValid() const { return mIsValid && mPending == 0; }
    bool IsBroken() const { return !mIsValid; }  // Whatever may follow.
    bool HasMultiByte() const { return mHasMultiByte; }

private:
    int mPending = 0;  // Continuation bytes still due.
    unsigned char mLow = 0x80;
    unsigned char mHigh = 0xBF;
    bool mIsValid = true;
    bool mHasMultiByte = false;
};

}  // namespace glo

namespace win {

constexpr glo::Encoding_t AsciiEncoding() {
    return platform::gcAscii;
}
constexpr glo::Encoding_t Utf8Encoding() {
    return platform::gcUtf8;
}

// The code page of the application's language, fixed for the process.
glo::Encoding_t AppEncoding();

// What 8-bit text means when nothing else is said.
inline glo::Encoding_t SystemEncoding() {
    return AppEncoding();
}

// UTF-16, whatever the language.
constexpr std::uint32_t AppCodePage() {
    return 1200;
}

}  // namespace win
