#pragma once

#include "XML_Namespaces.h"

namespace gpx {

// Both versions of GPX and both of the extensions, each with its schema: all that it takes to read a GPX file.
xml::SharedNamespaces_t const& AllNamespaces();
// The same with GPX 1.0 closed to the elements of other namespaces that it allows within its own. A document
// without such elements is valid by these exactly when it is valid by AllNamespaces(), and is checked much faster; one
// with them is not valid by these. An error may read differently: it names the content that the schema allows.
xml::SharedNamespaces_t const& ClosedNamespaces();

}  // namespace gpx
