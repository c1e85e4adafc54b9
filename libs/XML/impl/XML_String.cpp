/*
 * Converts text between wide strings and the UTF-16 that Xerces uses, builds names from their
 * parts, and matches text against schema patterns. The overloads that take a pointer read null as
 * empty text.
 */
#include "XML_String.h"

#include <xercesc/util/regx/RegularExpression.hpp>

#include "Platform_Encoding.h"
#include "XML_Errors.h"

namespace xml {

OptXercesString_t OptXercesString_t::UnlessEmpty(XercesView_t text) {
    return text.empty() ? OptXercesString_t() : XercesString_t(text);
}

XercesString_t WideToXerces(std::wstring_view text) {
    return platform::ToUtf16(text);
}

XercesString_t WideToXerces(wchar_t const* text) {
    return text ? platform::ToUtf16(text) : u"";
}

std::wstring XercesToWide(XercesView_t text) {
    return platform::FromUtf16(text);
}

std::wstring XercesToWide(char16_t const* text) {
    return text ? platform::FromUtf16(text) : L"";
}

void XercesToWide(XercesView_t text, std::wstring& into) {
    platform::FromUtf16(text, into);
}

XercesString_t QualifiedName(OptXercesString_t const& prefix, XercesView_t name) {
    // The prefix p and the name a give p:a; without a prefix the name stands alone, with no colon.
    return (prefix.IsKnown() ? prefix.Value() + u':' : u"").append(name);
}

XercesString_t TaldexNamespace(XercesView_t path) {
    return XercesString_t(SCHEMA_HOST).append(path);
}

bool MatchesPattern(std::wstring const& text, std::wstring const& pattern) {
    // In this syntax a pattern has to match the whole text, so \d{2} matches 12 but not 123.
    constexpr char16_t cSchemaSyntax[] = u"X";
    Lib_t const lib;
    return Guarded([&] {
        return xerces::RegularExpression(WideToXerces(pattern).c_str(), cSchemaSyntax)
            .matches(WideToXerces(text).c_str());
    });
}

std::wstring RequirePattern(std::wstring text, std::wstring const& pattern, glo::Origin_t origin) {
    // A malformed pattern does not end here: MatchesPattern throws its own exception for it.
    if (!MatchesPattern(text, pattern)) throw glo::OutOfRange_t({}, origin);
    return text;
}

}  // namespace xml
