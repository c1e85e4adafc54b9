// Version 3 of our extensions to GPX. The classes that end in "Extension_t" stand in the open content of GPX elements.
#pragma once

#include "GPX_Common.h"
#include "XML_Namespaces.h"

namespace gpxx3 {

// Being inline, this is one object for the whole program, so Root_t with it as an argument is the
// same type in all files that include this header.
inline xml::XercesString_t const gXmlNamespace = xml::TaldexNamespace(u"/xmlschemas/GpxExtensions/v3");

// What an input stream needs to read these classes. The schema is the resource "GpxExtensionsv3.xsd".
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema);

using gpx::Categories_t;
using gpx::DegreesCelsius_t;
using gpx::DisplayMode_t;
using gpx::Meters_t;
using DisplayColor_t = xml::String_t;
using Subclass_t = xml::HexBinary_t;
using Latitude_t = xml::Decimal_t;
using Longitude_t = xml::Decimal_t;

// Its Value() is the number.
struct PhoneNumber_t final : xml::String_t {
    // The element has both text and an attribute, so it is read by the base class and an
    // initializer instead of ReadMembers and a member table.
    PhoneNumber_t(xml::Node_t const* node, xml::IStream_t& stream);
    // Hides the function of the base and does not override it. Called through a String_t, the base
    // version would write the number without its category.
    void AttachNodeTree(xml::DomElement_t& parent, std::wstring const& name) const;
    void AttachChildNodes(xml::DomElement_t& element) const;

    xml::Optional_t<xml::String_t> category;
};

// Holds elements that this schema does not name, so that other data can travel inside the classes
// below.
struct Extensions_t final : xml::Element_t {
    Extensions_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Wildcards_t any;
};

struct Address_t final : xml::Element_t {
    // ReadMembers runs in the body, when the members already exist. The class is final, so a
    // virtual call to Members() from here reaches its own version.
    Address_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<xml::String_t> streetAddress;
    xml::Optional_t<xml::String_t> city;
    xml::Optional_t<xml::String_t> state;
    xml::Optional_t<xml::String_t> country;
    xml::Optional_t<xml::String_t> postalCode;
    xml::Optional_t<Extensions_t> extensions;
};

// A position is required, while the subclass may be absent.
struct AutoroutePoint_t final : xml::Element_t {
    AutoroutePoint_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<Subclass_t> subclass;
    Latitude_t lat;
    Longitude_t lon;
};

struct WaypointExtension_t final : xml::Root_t<WaypointExtension_t, gXmlNamespace> {
    // Version 2 uses the same local name, so the namespace alone tells the two elements apart.
    static constexpr char16_t mcLocalName[] = u"WaypointExtension";

    WaypointExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<Meters_t> proximity;
    xml::Optional_t<DegreesCelsius_t> temperature;
    xml::Optional_t<Meters_t> depth;
    xml::Optional_t<DisplayMode_t> displayMode;
    xml::Optional_t<Categories_t> categories;
    xml::Optional_t<Address_t> address;
    // A vector and not an optional: there may be several numbers, each with its own category, or
    // none.
    xml::Vector_t<PhoneNumber_t> phoneNumber;
    xml::Optional_t<Extensions_t> extensions;
};

struct RouteExtension_t final : xml::Root_t<RouteExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"RouteExtension";

    RouteExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    // The one member here that is not optional, so the flag is expected in the element even when
    // nothing else is.
    xml::Boolean_t isAutoNamed;
    xml::Optional_t<DisplayColor_t> displayColor;
    xml::Optional_t<Extensions_t> extensions;
};

struct RoutePointExtension_t final : xml::Root_t<RoutePointExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"RoutePointExtension";

    RoutePointExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<Subclass_t> subclass;
    // Points keep the order in which they are stored, and the vector may be empty.
    xml::Vector_t<AutoroutePoint_t> rpt;
    xml::Optional_t<Extensions_t> extensions;
};

// Version 2 has no counterpart to this class. Both members are optional, so an element without
// content is possible.
struct TrackExtension_t final : xml::Root_t<TrackExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"TrackExtension";

    TrackExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<DisplayColor_t> displayColor;
    xml::Optional_t<Extensions_t> extensions;
};

struct TrackPointExtension_t final : xml::Root_t<TrackPointExtension_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"TrackPointExtension";

    TrackPointExtension_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    // All three members are optional, so code that uses them must check each for presence.
    xml::Optional_t<DegreesCelsius_t> temperature;
    xml::Optional_t<Meters_t> depth;
    xml::Optional_t<Extensions_t> extensions;
};

}  // namespace gpxx3
