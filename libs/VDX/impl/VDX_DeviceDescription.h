// The description file of a mass-storage receiver.
#pragma once

#include "XML_Namespaces.h"
#include "XML_Optional.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_Vector.h"

namespace MSTOR2 {

// Root_t takes this variable itself as a template argument, so it needs linkage; inline makes it
// one object for all sources.
inline xml::XercesString_t const gXmlNamespace = xml::TaldexNamespace(u"/xmlschemas/TaldexDevice/v2");

xml::Namespaces_t Namespaces();

struct Location_t final : xml::Element_t {
    // ReadMembers() is called here and not in a base constructor, because only now are the fields
    // constructed and does the virtual Members() resolve to this type.
    Location_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::String_t dataType;
    xml::String_t format;
    xml::String_t direction;  // "ToUnit" or "FromUnit".
    // When one of these three is absent, LocationForXfer() uses the caller's default, or for the
    // extension the letters of the format. An empty value counts as present: path='' means the top
    // of the volume.
    xml::Optional_t<xml::String_t> path;
    xml::Optional_t<xml::String_t> baseName;
    xml::Optional_t<xml::String_t> extension;
};

struct Device_t final : xml::Root_t<Device_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"Device";

    Device_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::String_t> displayName;
    // Order matters: LocationForXfer() takes the first match whose path stays on the volume.
    xml::Vector_t<Location_t> location;
};

}  // namespace MSTOR2
