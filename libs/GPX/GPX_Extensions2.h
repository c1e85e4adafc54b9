// Version 2 of our extensions to GPX. The classes that end in "Extension_t" stand in the open content of GPX elements.
#pragma once

#include "GPX_Common.h"
#include "XML_Namespaces.h"

namespace gpxx2 {

inline xml::XercesString_t const gXmlNamespace = xml::TaldexNamespace(u"/xmlschemas/GpxExtensions/v2");

// What an input stream needs to read these classes. The schema is the resource "GpxExtensionsv2.xsd".
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema);

using gpx::Categories_t;
using gpx::DegreesCelsius_t;
using gpx::DisplayMode_t;
using gpx::Meters_t;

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
