#pragma once

#include "XML_Dom.h"
#include "XML_Namespaces.h"
#include "XML_Node.h"

namespace xml {

// A validated document as a whole tree of nodes, for code that wants to look around in it. Document_t needs far less
// memory.
class Reader_t : glo::NonCopyable_t {
public:
    Reader_t() = default;
    Reader_t(xerces::InputSource& input, Namespaces_t const& namespaces) { Read(input, namespaces); }
    Reader_t(xerces::InputSource& input, Schemas_t const& schemas) { Read(input, schemas); }

    // Lets go of the former document first.
    void Read(xerces::InputSource& input, Namespaces_t const& namespaces);
    void Read(xerces::InputSource& input, Schemas_t const& schemas);

    Node_t const& Node() const { return mRoot.Value(); }
    DomDocument_t& Document();  // A copy that can be changed and written, made on the first call.
    glo::Optional_t<glo::Encoding_t> Encoding() const { return DeclaredEncoding(mEncodingName); }

private:
    glo::Optional_t<Node_t> mRoot;
    XercesString_t mEncodingName;
    DomDocument_t mDocument;
};

}  // namespace xml
