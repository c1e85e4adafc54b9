// GPX 1.1. Classes bear the names of the schema's types, and members those of their elements and attributes.
#pragma once

#include "GPX_Common.h"
#include "XML_Namespaces.h"

namespace gpx11 {

// An identifier that is compared as text and not an address to fetch; a change to a single
// character would make GPX 1.1 files unrecognizable.
inline xml::XercesString_t const gXmlNamespace = u"http://www.topografix.com/GPX/1/1";

// What an input stream needs to read these classes. The schema is the resource "GPXv11.xsd".
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema);

using gpx::boundsType;
using gpx::degreesType;
using gpx::dgpsStationType;
using gpx::fixType;
using gpx::latitudeType;
using gpx::longitudeType;

// GPX 1.1 gathers foreign elements in this element of their own, so `any` is not mixed with GPX's
// members as it is in version 1.0.
struct extensionsType final : xml::Element_t {
    extensionsType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Wildcards_t any;
};

// Takes the place of the url and urlname pair of GPX 1.0. The target is required; the text and the
// media type are not.
struct linkType final : xml::Element_t {
    linkType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::String_t> text;
    xml::Optional_t<xml::String_t> type;
    xml::String_t href;
};

// The address is split at the @ sign: `id` is the part before it and `domain` the part after it.
// GPX 1.0 keeps it in one string, so converting between the versions means splitting or joining.
struct emailType final : xml::Element_t {
    emailType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::String_t id;
    xml::String_t domain;
};

// All parts are optional, so a person may be present without even a name.
struct personType final : xml::Element_t {
    personType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<emailType> email;
    xml::Optional_t<linkType> link;
};

struct copyrightType final : xml::Element_t {
    copyrightType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::Year_t> year;
    xml::Optional_t<xml::String_t> license;
    // The holder is required, unlike the year and the license.
    xml::String_t author;
};

// In GPX 1.0 these facts stand directly in the root element, and the author is plain text instead
// of a person.
struct metadataType final : xml::Element_t {
    metadataType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<personType> author;
    xml::Optional_t<copyrightType> copyright;
    // There may be several links, where GPX 1.0 has room for one url.
    xml::Vector_t<linkType> link;
    xml::Optional_t<xml::DateTime_t> time;
    xml::Optional_t<xml::String_t> keywords;
    xml::Optional_t<boundsType> bounds;
    xml::Optional_t<extensionsType> extensions;
};

// A waypoint, or a point of a route or a track.
struct wptType final : xml::Element_t {
    // Track points are read by this class too. It has no course or speed, which the track points
    // of GPX 1.0 do have.
    wptType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::Decimal_t> ele;  // Metres.
    xml::Optional_t<xml::DateTime_t> time;
    xml::Optional_t<degreesType> magvar;
    xml::Optional_t<xml::Decimal_t> geoidheight;  // Metres.
    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> cmt;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> src;
    xml::Vector_t<linkType> link;
    xml::Optional_t<xml::String_t> sym;
    xml::Optional_t<xml::String_t> type;
    xml::Optional_t<fixType> fix;
    xml::Optional_t<xml::UnsignedInt_t> sat;
    xml::Optional_t<xml::Decimal_t> hdop;
    xml::Optional_t<xml::Decimal_t> vdop;
    xml::Optional_t<xml::Decimal_t> pdop;
    xml::Optional_t<xml::Decimal_t> ageofdgpsdata;  // Seconds.
    xml::Optional_t<dgpsStationType> dgpsid;
    xml::Optional_t<extensionsType> extensions;
    // The position is required. These two are attributes in the file, though they are declared
    // after the child elements.
    latitudeType lat;
    longitudeType lon;
};

struct trksegType final : xml::Element_t {
    trksegType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    // A segment is an unbroken run of points, so joining two segments would claim a path across
    // the gap.
    xml::Vector_t<wptType> trkpt;
    xml::Optional_t<extensionsType> extensions;
};

// What routes and tracks share.
struct Path_t : xml::Element_t {
    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> cmt;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> src;
    xml::Vector_t<linkType> link;
    // Unsigned, so a negative number has no place here. It is optional, and a route or track may
    // go without one.
    xml::Optional_t<xml::UnsignedInt_t> number;
    xml::Optional_t<xml::String_t> type;
    xml::Optional_t<extensionsType> extensions;
};

struct rteType final : Path_t {
    // ReadMembers is called here and not in Path_t, because during a base constructor virtual
    // calls do not reach the derived class, and Path_t has no Members() of its own.
    rteType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<wptType> rtept;
};

struct trkType final : Path_t {
    trkType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    // Points are reached through their segments; unlike a route, a track has none directly.
    xml::Vector_t<trksegType> trkseg;
};

// The root element of a file. Its local name is the same in GPX 1.0, so the namespace decides
// which of the two classes fits.
struct gpxType final : xml::Root_t<gpxType, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"gpx";

    gpxType(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    // Optional, so the name, time and bounds of a file may be missing altogether.
    xml::Optional_t<metadataType> metadata;
    xml::Vector_t<wptType> wpt;
    xml::Vector_t<rteType> rte;
    xml::Vector_t<trkType> trk;
    xml::Optional_t<extensionsType> extensions;
    xml::String_t version;
    xml::String_t creator;
};

}  // namespace gpx11
