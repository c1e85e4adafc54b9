/*
 * Turns a URI into a path: percent escapes are decoded in the given encoding, then a leading file
 * scheme is dropped. Decoding is all or nothing, so one bad escape leaves the whole text as it was
 * written.
 */
#include "XML_SchemaBuiltIn.h"

#include <charconv>
#include <cstdint>

#include "GLO_Exception.h"

namespace xml {
namespace {

constexpr std::wstring_view cFileScheme = L"file://";

// Takes "%XX" off the front. It gives 0, which no text can hold, for an escape that is malformed.
char TakeEscape(std::wstring_view& text) {
    constexpr int cHexadecimal = 16;
    std::string const digits = glo::string(text.substr(1, 2), win::AsciiEncoding());
    std::uint8_t byte = 0;
    // Parsing has to end exactly two digits on, so "%", "%4" and "%4x" all fail, and the text is
    // then left untouched.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), byte, cHexadecimal).ptr != digits.data() + 2)
        return 0;
    text.remove_prefix(1 + digits.size());
    return static_cast<char>(byte);
}

glo::Optional_t<std::wstring> Unescaped(std::wstring_view text, glo::Encoding_t encoding) {
    std::wstring result;
    for (std::size_t plain = 0; (plain = text.find(L'%')) != text.npos;) {
        result += text.substr(0, plain);
        text.remove_prefix(plain);

        std::string bytes;  // One character may take several escapes.
        while (text.starts_with(L'%')) {
            bytes += TakeEscape(text);
            if (bytes.back() == 0) return {};
        }
        // The bytes may not form text in this encoding, as with a lone E9 in UTF-8.
        try {
            result += glo::wstring(bytes, encoding, false);
        } catch (win::Error_t const&) {
            return {};
        }
    }
    return result.append(text);
}

}  // namespace

std::wstring DecodeUri(String_t const& value, glo::Encoding_t encoding) {
    std::wstring path = Unescaped(value.Value(), encoding).ValueOr(value.Value());
    // This also applies to text that could not be decoded, and it removes one scheme at most.
    if (path.starts_with(cFileScheme)) path.erase(0, cFileScheme.size());
    return path;
}

}  // namespace xml
