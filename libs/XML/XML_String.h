// Inside this layer text is UTF-16, as the parser has it. Outside it is wide.
#pragma once

#include <string>
#include <string_view>

#include "GLO_Optional.h"

namespace xml {

using XercesString_t = std::u16string;
using XercesView_t = std::u16string_view;

// A namespace, a prefix or a schema location, of which there may be none.
class OptXercesString_t : public glo::Optional_t<XercesString_t> {
public:
    OptXercesString_t() = default;
    OptXercesString_t(XercesString_t text) : Optional_t(std::move(text)) {}
    OptXercesString_t(char16_t const* text) {
        if (text) Value(text);
    }

    static OptXercesString_t UnlessEmpty(XercesView_t text);
    XercesView_t OrEmpty() const { return IsKnown() ? XercesView_t(Value()) : XercesView_t(); }
};

// A character beyond U+FFFF is a surrogate pair on one side and one code point on the other. Null is the empty text.
XercesString_t WideToXerces(std::wstring_view text);
XercesString_t WideToXerces(wchar_t const* text);
std::wstring XercesToWide(XercesView_t text);
std::wstring XercesToWide(char16_t const* text);
void XercesToWide(XercesView_t text, std::wstring& into);  // Keeps the room that `into` has.

// "prefix:name", or the name alone.
XercesString_t QualifiedName(OptXercesString_t const& prefix, XercesView_t name);

// The namespace of one of our own schemas: the path on the host that the build names.
XercesString_t TaldexNamespace(XercesView_t path);

// Whether the whole text matches a regular expression of XML Schema.
bool MatchesPattern(std::wstring const& text, std::wstring const& pattern);

// For a simple type with a pattern that is built from a value: the text, or glo::OutOfRange_t.
std::wstring RequirePattern(std::wstring text, std::wstring const& pattern, glo::Origin_t origin = {});

}  // namespace xml
