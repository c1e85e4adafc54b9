// Conversions between wide text, which holds code points, and its 8-bit and 16-bit forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A Windows code page number, or one of the two constants. An unknown encoding converts like ASCII.
using Encoding_t = std::uint32_t;
inline constexpr Encoding_t gcAscii = 0x0600;
inline constexpr Encoding_t gcUtf8 = 0x08000100;

bool IsKnownEncoding(Encoding_t encoding);

// Appends the decoded bytes. Those that are not valid in the encoding become U+FFFD and make the result false.
bool Decode(std::string_view bytes, Encoding_t encoding, std::wstring& text);

// Appends the encoded text, with "?" for each character that the encoding lacks.
void Encode(std::wstring_view text, Encoding_t encoding, std::string& bytes);

// The size of the longest run of whole characters at the start of `bytes` that takes at most `limit` bytes.
std::size_t WholeCharacters(std::string_view bytes, Encoding_t encoding, std::size_t limit);

// Surrogate pairs are split and joined; a lone surrogate passes unchanged.
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view units);
void FromUtf16(std::u16string_view units, std::wstring& text);  // Into `text`, which keeps its room.

// Paths, arguments and the environment are UTF-8. A byte that is not becomes U+DC80..U+DCFF and is restored.
std::string ToNative(std::wstring_view text);
std::wstring FromNative(std::string_view bytes);

}  // namespace platform
