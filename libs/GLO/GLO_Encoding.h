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

// Encodes the characters before the first zero. It never fails: what the encoding lacks becomes "?".
std::string string(std::wstring_view text, Encoding_t encoding);

// The longest start of encoded text that takes at most `limit` bytes and splits no character.
std::string_view CutAtCharacter(std::string_view bytes, Encoding_t encoding, std::size_t limit);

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
