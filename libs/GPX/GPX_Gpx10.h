// GPX 1.0. Members bear the names of their elements and attributes. Extensions stand directly among the members, so
// `any` has an entry for every child element, and those of GPX itself are unknown wildcards.
#pragma once

#include "GPX_Common.h"
#include "XML_Namespaces.h"

namespace gpx10 {

inline xml::XercesString_t const gXmlNamespace = u"http://www.topografix.com/GPX/1/0";

// What an input stream needs to read these classes. The schema is the resource "GPXv10.xsd".
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema);

using gpx::boundsType;
using gpx::degreesType;
using gpx::dgpsStationType;
using gpx::fixType;
using gpx::latitudeType;
using gpx::longitudeType;
using emailType = xml::String_t;

// What waypoints and track points share.
struct Point_t : xml::Element_t {
    xml::Optional_t<xml::Decimal_t> ele;  // Metres.
    xml::Optional_t<xml::DateTime_t> time;
    xml::Optional_t<degreesType> magvar;
    xml::Optional_t<xml::Decimal_t> geoidheight;  // Metres.
    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> cmt;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> src;
    xml::Optional_t<xml::String_t> url;
    xml::Optional_t<xml::String_t> urlname;
    xml::Optional_t<xml::String_t> sym;
    xml::Optional_t<xml::String_t> type;
    xml::Optional_t<fixType> fix;
    xml::Optional_t<xml::UnsignedInt_t> sat;
    xml::Optional_t<xml::Decimal_t> hdop;
    xml::Optional_t<xml::Decimal_t> vdop;
    xml::Optional_t<xml::Decimal_t> pdop;
    xml::Optional_t<xml::Decimal_t> ageofdgpsdata;  // Seconds.
    xml::Optional_t<dgpsStationType> dgpsid;
    xml::Wildcards_t any;
    latitudeType lat;
    longitudeType lon;
};

// A waypoint, or a point of a route.
struct Wpt_t final : Point_t {
    Wpt_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;
};

struct TrackPoint_t final : Point_t {
    TrackPoint_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<degreesType> course;
    xml::Optional_t<xml::Decimal_t> speed;  // Metres per second.
};

struct TrackSeg_t final : xml::Element_t {
    TrackSeg_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<TrackPoint_t> trkpt;
};

// What routes and tracks share.
struct Path_t : xml::Element_t {
    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> cmt;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> src;
    xml::Optional_t<xml::String_t> url;
    xml::Optional_t<xml::String_t> urlname;
    xml::Optional_t<xml::UnsignedInt_t> number;
    xml::Wildcards_t any;
};

struct Rte_t final : Path_t {
    Rte_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<Wpt_t> rtept;
};

struct Trk_t final : Path_t {
    Trk_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<TrackSeg_t> trkseg;
};

struct Gpx_t final : xml::Root_t<Gpx_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"gpx";

    Gpx_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> author;
    xml::Optional_t<emailType> email;
    xml::Optional_t<xml::String_t> url;
    xml::Optional_t<xml::String_t> urlname;
    xml::Optional_t<xml::DateTime_t> time;
    xml::Optional_t<xml::String_t> keywords;
    xml::Optional_t<boundsType> bounds;
    xml::Vector_t<Wpt_t> wpt;
    xml::Vector_t<Rte_t> rte;
    xml::Vector_t<Trk_t> trk;
    xml::Wildcards_t any;
    xml::String_t version;
    xml::String_t creator;
};

}  // namespace gpx10
