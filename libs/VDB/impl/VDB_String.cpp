/*
 * Stores strings in a document, choosing the encoding by the document's version; the optional
 * string is written and read through the plain one.
 */
#include "VDB_String.h"

#include "VDB_Layout.h"

namespace vdb {
namespace {

bin::setencoding EncodingOf(auto const& document) {
    return bin::setencoding(Since(document, 109) ? win::Utf8Encoding() : win::SystemEncoding());
}

}  // namespace

void String_t::Write(doc::Output_t& out) const {
    out.Stream() << EncodingOf(out) << *this;
}

void String_t::Read(doc::Input_t& in) {
    // Extracts into a temporary, so a failed read leaves the old text in place.
    if (std::wstring text; in >> EncodingOf(in) >> text) swap(text);
}

void OptionalString_t::Write(doc::Output_t& out) const {
    out << (IsKnown() ? glo::Optional_t<String_t>(Value()) : std::nullopt);
}

void OptionalString_t::Read(doc::Input_t& in) {
    if (glo::Optional_t<String_t> text; in >> text && text.IsKnown()) Value(std::move(text.Value()));
}

}  // namespace vdb
