#pragma once

#include "XML_Namespaces.h"

namespace gpx {

// Both versions of GPX and both of the extensions, each with its schema: all that it takes to read a GPX file.
xml::SharedNamespaces_t const& AllNamespaces();

}  // namespace gpx
