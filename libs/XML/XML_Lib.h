// All that our public headers know of the parser library: the names of a few classes.
#pragma once

#include <xercesc/util/XercesVersion.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMAttr;
class DOMDocument;
class DOMElement;
class DOMNode;
class InputSource;
class XMLFormatTarget;
}  // namespace XERCES_CPP_NAMESPACE

namespace xml {

namespace xerces = XERCES_CPP_NAMESPACE;

// Building one makes sure that the parser library is ready. It stays so until the process ends.
class Lib_t {
public:
    Lib_t();
};

}  // namespace xml
