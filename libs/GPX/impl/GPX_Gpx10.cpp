/*
 * Binds the GPX 1.0 classes to XML: each Members() pairs the element and attribute names with the
 * fields that hold them. Namespaces() hands the root class Gpx_t to xml::MakeNamespaces, together
 * with the namespace and its schema. What waypoints and track points share, and what routes and
 * tracks share, stands in common tables that xml::Join puts together at compile time. The tables
 * keep the element order of the GPX 1.0 schema, so a new entry belongs at its schema position.
 */
#include "GPX_Gpx10.h"

#include "XML_Members.h"

namespace gpx10 {

using xml::Attribute;
using xml::Element;
using xml::OpenContent;

namespace {

// A track point has two more members between these tables.
constexpr std::array cPointStart{
    Element<&Point_t::ele>(u"ele"),
    Element<&Point_t::time>(u"time"),
};

// The element type of the array is deduced and must be one for all entries, so Element,
// OpenContent and Attribute can be mixed only because they yield the same type.
constexpr std::array cPointRest{
    Element<&Point_t::magvar>(u"magvar"), Element<&Point_t::geoidheight>(u"geoidheight"),
    Element<&Point_t::name>(u"name"),     Element<&Point_t::cmt>(u"cmt"),
    Element<&Point_t::desc>(u"desc"),     Element<&Point_t::src>(u"src"),
    Element<&Point_t::url>(u"url"),       Element<&Point_t::urlname>(u"urlname"),
    Element<&Point_t::sym>(u"sym"),       Element<&Point_t::type>(u"type"),
    Element<&Point_t::fix>(u"fix"),       Element<&Point_t::sat>(u"sat"),
    Element<&Point_t::hdop>(u"hdop"),     Element<&Point_t::vdop>(u"vdop"),
    Element<&Point_t::pdop>(u"pdop"),     Element<&Point_t::ageofdgpsdata>(u"ageofdgpsdata"),
    Element<&Point_t::dgpsid>(u"dgpsid"), OpenContent<&Point_t::any>(),
    Attribute<&Point_t::lat>(u"lat"),     Attribute<&Point_t::lon>(u"lon"),
};

// Open content ends this table because GPX 1.0 allows foreign elements after number, yet before
// the route points or track segments that Join appends.
constexpr std::array cPath{
    Element<&Path_t::name>(u"name"),     Element<&Path_t::cmt>(u"cmt"), Element<&Path_t::desc>(u"desc"),
    Element<&Path_t::src>(u"src"),       Element<&Path_t::url>(u"url"), Element<&Path_t::urlname>(u"urlname"),
    Element<&Path_t::number>(u"number"), OpenContent<&Path_t::any>(),
};

}  // namespace

xml::Namespaces_t Namespaces(win::ResourceId_t const& schema) {
    return xml::MakeNamespaces<Gpx_t>(gXmlNamespace, schema);
}

xml::Members_t Wpt_t::Members() const {
    // A static constant outlives the call, whatever the returned Members_t refers to.
    static constexpr auto cMembers = xml::Join(cPointStart, cPointRest);
    return cMembers;
}

xml::Members_t TrackPoint_t::Members() const {
    static constexpr auto cMembers = xml::Join(
        cPointStart, std::array{Element<&TrackPoint_t::course>(u"course"), Element<&TrackPoint_t::speed>(u"speed")},
        cPointRest);
    return cMembers;
}

// A segment has no open content of its own; foreign elements go into its track points.
xml::Members_t TrackSeg_t::Members() const {
    static constexpr std::array cMembers{Element<&TrackSeg_t::trkpt>(u"trkpt")};
    return cMembers;
}

xml::Members_t Rte_t::Members() const {
    static constexpr auto cMembers = xml::Join(cPath, std::array{Element<&Rte_t::rtept>(u"rtept")});
    return cMembers;
}

xml::Members_t Trk_t::Members() const {
    static constexpr auto cMembers = xml::Join(cPath, std::array{Element<&Trk_t::trkseg>(u"trkseg")});
    return cMembers;
}

xml::Members_t Gpx_t::Members() const {
    static constexpr std::array cMembers{
        Element<&Gpx_t::name>(u"name"),
        Element<&Gpx_t::desc>(u"desc"),
        Element<&Gpx_t::author>(u"author"),
        Element<&Gpx_t::email>(u"email"),
        Element<&Gpx_t::url>(u"url"),
        Element<&Gpx_t::urlname>(u"urlname"),
        Element<&Gpx_t::time>(u"time"),
        Element<&Gpx_t::keywords>(u"keywords"),
        Element<&Gpx_t::bounds>(u"bounds"),
        Element<&Gpx_t::wpt>(u"wpt"),
        Element<&Gpx_t::rte>(u"rte"),
        Element<&Gpx_t::trk>(u"trk"),
        OpenContent<&Gpx_t::any>(),
        Attribute<&Gpx_t::version>(u"version"),
        Attribute<&Gpx_t::creator>(u"creator"),
    };
    return cMembers;
}

}  // namespace gpx10
