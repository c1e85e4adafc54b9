/*
 * Gathers the classes and schemas of GPX 1.0, GPX 1.1 and both extension versions into one map, in
 * two variants that differ only in the schema for GPX 1.0.
 */
#include "GPX_Namespaces.h"

#include "GPX_Extensions2.h"
#include "GPX_Extensions3.h"
#include "GPX_Gpx10.h"
#include "GPX_Gpx11.h"

namespace gpx {

namespace {

xml::Namespaces_t MakeNamespaces(wchar_t const* gpx10Schema) {
    xml::Namespaces_t all = gpx10::Namespaces({gpx10Schema, xml::gXsdRsrcType});
    all.merge(gpx11::Namespaces({L"GPXv11.xsd", xml::gXsdRsrcType}));
    all.merge(gpxx2::Namespaces({L"GpxExtensionsv2.xsd", xml::gXsdRsrcType}));
    all.merge(gpxx3::Namespaces({L"GpxExtensionsv3.xsd", xml::gXsdRsrcType}));
    return all;
}

}  // namespace

// Built at a thread's first call and destroyed with that thread, so the result must not be passed
// to another one.
xml::SharedNamespaces_t const& AllNamespaces() {
    // The factories count their references without locking, so each thread keeps its own.
    thread_local xml::SharedNamespaces_t const all =
        std::make_shared<xml::Namespaces_t const>(MakeNamespaces(L"GPXv10.xsd"));
    return all;
}

// With this variant a GPX 1.0 document that has foreign elements is refused; GPX 1.1 is treated as
// in AllNamespaces().
xml::SharedNamespaces_t const& ClosedNamespaces() {
    thread_local xml::SharedNamespaces_t const closed =
        std::make_shared<xml::Namespaces_t const>(MakeNamespaces(L"GPXv10Closed.xsd"));
    return closed;
}

}  // namespace gpx
