#pragma once

#include <string>
#include <utility>

#include "GLO_Encoding.h"
#include "XML_Converters.h"
#include "XML_Dom.h"
#include "XML_Node.h"
#include "XML_Optional.h"

namespace xml {

class IStream_t;

// The value of an attribute or of an element that holds only text. A restricted type needs no class of its own:
// its range is the schema's business.
template <class Converter>
class SchemaBuiltIn_t {
public:
    using Value_t = typename Converter::Value_t;

    SchemaBuiltIn_t() = default;
    explicit SchemaBuiltIn_t(Value_t value) : mValue(std::move(value)) {}
    SchemaBuiltIn_t(Node_t const* node, IStream_t&) {
        glo::Assert(node != nullptr);
        if (XercesView_t const text = node->Text(); !text.empty()) Converter::TextToData(text, mValue);
    }

    Value_t const& Value() const { return mValue; }
    bool operator==(SchemaBuiltIn_t const&) const = default;

    // Gives the new element, for a type that has attributes to add.
    DomElement_t AttachNodeTree(DomElement_t& parent, std::wstring const& name) const {
        return AttachTextElement(parent, name, Converter::DataToText(mValue));
    }
    void MakeAttributeNode(DomElement_t& element, std::wstring const& name) const {
        AttachAttribute(element, name, Converter::DataToText(mValue));
    }

private:
    Value_t mValue{};
};

using String_t = SchemaBuiltIn_t<stringConverter_t>;
using Boolean_t = SchemaBuiltIn_t<booleanConverter_t>;
using UnsignedInt_t = SchemaBuiltIn_t<unsignedIntConverter_t>;
using PositiveInteger_t = SchemaBuiltIn_t<positiveIntegerConverter_t>;
using Integer_t = SchemaBuiltIn_t<integerConverter_t>;
using Decimal_t = SchemaBuiltIn_t<decimalConverter_t>;
using Year_t = SchemaBuiltIn_t<gYearConverter_t>;
using DateTime_t = SchemaBuiltIn_t<dateTimeConverter_t>;
using HexBinary_t = SchemaBuiltIn_t<hexBinaryConverter_t>;

// The plain value of an optional member.
template <class T>
typename T::Value_t ValueOr(Optional_t<T> const& member, typename T::Value_t const& fallback) {
    return member.IsKnown() ? member.Value().Value() : fallback;
}

inline std::string NString(String_t const& value, glo::Encoding_t encoding) {
    return glo::string(value.Value(), encoding);
}

// The path that a URI names: without a leading "file://", and with its percent escapes read in the encoding.
// If any of them does not decode, as in "100%.bmp", all stay as they are.
std::wstring DecodeUri(String_t const& value, glo::Encoding_t encoding);

}  // namespace xml
