/*
 * Starts the parser library when the first Lib_t is made and ends it at exit; a start that throws
 * is tried again by the next.
 */
#include "XML_Lib.h"

#include <xercesc/util/PlatformUtils.hpp>

#include "XML_Errors.h"

namespace xml {
namespace {

struct Lifetime_t {
    Lifetime_t() {
        Guarded([] { xerces::XMLPlatformUtils::Initialize(); });
    }
    ~Lifetime_t() {
        try {
            xerces::XMLPlatformUtils::Terminate();
        } catch (...) {  // The process is ending anyway.
        }
    }
};

}  // namespace

Lib_t::Lib_t() {
    static Lifetime_t const lifetime;
}

}  // namespace xml
