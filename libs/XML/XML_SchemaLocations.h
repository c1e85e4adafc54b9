#pragma once

#include <map>
#include <string>

#include "XML_Dom.h"

namespace xml {

// Where the schemas of a document are published: collected while it is written, and then named in its root.
class SchemaLocations_t {
public:
    void Add(OptXercesString_t const& uri, OptXercesString_t const& location);  // The last for a namespace holds.
    void AddLocationsToElement(DomElement_t& element) const;

private:
    std::map<std::wstring, std::wstring> mLocations;
    std::wstring mNoNamespaceLocation;
};

// Binds the prefix "xsi", unless the element does so already.
void DeclareSchemaInstance(DomElement_t element);

}  // namespace xml
