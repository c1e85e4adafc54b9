#include "GLO_Encoding.h"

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

std::string string(std::wstring_view text, Encoding_t encoding) {
    std::string bytes;
    platform::Encode(text.substr(0, text.find(L'\0')), Resolved(encoding), bytes);
    return bytes;
}

std::string_view CutAtCharacter(std::string_view bytes, Encoding_t encoding, std::size_t limit) {
    return bytes.substr(0, platform::WholeCharacters(bytes, Resolved(encoding), limit));
}

}  // namespace glo

namespace win {

glo::Encoding_t AppEncoding() {
    return AppLocalization().codePage;
}

}  // namespace win
