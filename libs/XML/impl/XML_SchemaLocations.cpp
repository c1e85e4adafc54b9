/*
 * Collects schema locations by namespace and writes them as xsi attributes of one element. A later
 * location for the same namespace replaces the earlier one.
 */
#include "XML_SchemaLocations.h"

namespace xml {
namespace {

void AddLocation(DomElement_t& element, std::wstring const& name, std::wstring const& value) {
    // Without a location the element gets neither the attribute nor, on its account, the xsi
    // declaration.
    if (value.empty()) return;
    DeclareSchemaInstance(element);
    glo::Assert(!element.HasAttributeWithName(name));
    element.AddAttribute(name, value);
}

}  // namespace

void SchemaLocations_t::Add(OptXercesString_t const& uri, OptXercesString_t const& location) {
    if (!location.IsKnown()) return;
    (uri.IsKnown() ? mLocations[XercesToWide(uri.Value())] : mNoNamespaceLocation) = XercesToWide(location.Value());
}

void SchemaLocations_t::AddLocationsToElement(DomElement_t& element) const {
    std::wstring pairs;
    // Namespace and location alternate, parted by single spaces: urn:a with a.xsd and urn:b with
    // b.xsd give "urn:a a.xsd urn:b b.xsd".
    for (auto const& [uri, location] : mLocations) pairs += (pairs.empty() ? L"" : L" ") + uri + L' ' + location;
    AddLocation(element, L"xsi:schemaLocation", pairs);
    AddLocation(element, L"xsi:noNamespaceSchemaLocation", mNoNamespaceLocation);
}

void DeclareSchemaInstance(DomElement_t element) {
    element.AddAttribute(L"xmlns:xsi", L"http://www.w3.org/2001/XMLSchema-instance");
}

}  // namespace xml
