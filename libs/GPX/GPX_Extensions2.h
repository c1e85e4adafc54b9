// Version 2 of our extensions to GPX. The classes that end in "Extension_t" stand in the open content of GPX elements.
#pragma once

#include "XML_Namespaces.h"
#include "XML_Optional.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_Vector.h"

namespace gpxx2 {

inline xml::XercesString_t const gXmlNamespace = xml::TaldexNamespace(u"/xmlschemas/GpxExtensions/v2");

// What an input stream needs to read these classes. The schema is the resource "GpxExtensionsv2.xsd".
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema);

struct Meters_t final : xml::Decimal_t {
    using SchemaBuiltIn_t::SchemaBuiltIn_t;
};
struct DegreesCelsius_t final : xml::Decimal_t {
    using SchemaBuiltIn_t::SchemaBuiltIn_t;
};
struct DisplayMode_t final : xml::String_t {
    using SchemaBuiltIn_t::SchemaBuiltIn_t;
};

struct Categories_t final : xml::Element_t {
    Categories_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<xml::String_t> category;
};

struct WaypointExtension_t final : xml::Root_t<WaypointExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"WaypointExtension";

    WaypointExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<Meters_t> proximity;
    xml::Optional_t<DegreesCelsius_t> temperature;
    xml::Optional_t<Meters_t> depth;
    xml::Optional_t<DisplayMode_t> displayMode;
    xml::Optional_t<Categories_t> categories;
};

struct RouteExtension_t final : xml::Root_t<RouteExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"RouteExtension";

    RouteExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Boolean_t isAutoNamed;
};

struct TrackPointExtension_t final : xml::Root_t<TrackPointExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"TrackPointExtension";

    TrackPointExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<DegreesCelsius_t> temperature;
    xml::Optional_t<Meters_t> depth;
};

}  // namespace gpxx2
