/*
 * Parses an input into a tree of nodes with a parser borrowed for the given schemas, and builds
 * the DOM document from that tree only once it is asked for.
 */
#include "XML_Reader.h"

#include "XML_LSParser.h"

namespace xml {

void Reader_t::Read(xerces::InputSource& input, Namespaces_t const& namespaces) {
    Read(input, SchemasOf(namespaces));
}

void Reader_t::Read(xerces::InputSource& input, Schemas_t const& schemas) {
    // The old result goes first, so a parse that throws leaves none of it behind.
    mRoot.MakeUnknown();
    mEncodingName.clear();
    mDocument.Release();

    auto const parser = LSParser_t::Borrow(schemas);
    mRoot = parser->Parse(input);
    mEncodingName = parser->EncodingName();
}

DomDocument_t& Reader_t::Document() {
    if (mRoot.IsKnown() && !mDocument.IsInitialized()) {
        mDocument.ReplaceRoot(&Node());
        mDocument.EncodingName(mEncodingName);
    }
    return mDocument;
}

}  // namespace xml
