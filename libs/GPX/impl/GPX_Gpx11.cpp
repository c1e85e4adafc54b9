/*
 * Binds the GPX 1.1 classes to XML, with one member table for each, in the element order of the
 * 1.1 schema. Foreign elements have a single place, the open content of extensionsType, which
 * other classes reach through their extensions element. Routes and tracks share a table and append
 * their own points or segments to it. Namespaces() passes the root class gpxType to
 * xml::MakeNamespaces with the namespace and schema.
 */
#include "GPX_Gpx11.h"

#include "XML_Members.h"

namespace gpx11 {

using xml::Attribute;
using xml::Element;
using xml::OpenContent;

namespace {

// Although extensions ends this table, it is not the last element of a route or track: the schema
// wants rtept or trkseg after it, which is why Join appends them.
constexpr std::array cPath{
    Element<&Path_t::name>(u"name"), Element<&Path_t::cmt>(u"cmt"),
    Element<&Path_t::desc>(u"desc"), Element<&Path_t::src>(u"src"),
    Element<&Path_t::link>(u"link"), Element<&Path_t::number>(u"number"),
    Element<&Path_t::type>(u"type"), Element<&Path_t::extensions>(u"extensions"),
};

}  // namespace

xml::Namespaces_t Namespaces(win::ResourceId_t const& schema) {
    return xml::MakeNamespaces<gpxType>(gXmlNamespace, schema);
}

// Foreign elements of a 1.1 waypoint are therefore found under point.extensions.Value().any, where
// a 1.0 waypoint has them directly in point.any.
xml::Members_t extensionsType::Members() const {
    static constexpr std::array cMembers{OpenContent<&extensionsType::any>()};
    return cMembers;
}

xml::Members_t linkType::Members() const {
    static constexpr std::array cMembers{
        Element<&linkType::text>(u"text"),
        Element<&linkType::type>(u"type"),
        Attribute<&linkType::href>(u"href"),
    };
    return cMembers;
}

// The address is split at its at sign: id is the part before it, domain the part after.
xml::Members_t emailType::Members() const {
    static constexpr std::array cMembers{
        Attribute<&emailType::id>(u"id"),
        Attribute<&emailType::domain>(u"domain"),
    };
    return cMembers;
}

xml::Members_t personType::Members() const {
    static constexpr std::array cMembers{
        Element<&personType::name>(u"name"),
        Element<&personType::email>(u"email"),
        Element<&personType::link>(u"link"),
    };
    return cMembers;
}

xml::Members_t copyrightType::Members() const {
    static constexpr std::array cMembers{
        Element<&copyrightType::year>(u"year"),
        Element<&copyrightType::license>(u"license"),
        Attribute<&copyrightType::author>(u"author"),
    };
    return cMembers;
}

xml::Members_t metadataType::Members() const {
    static constexpr std::array cMembers{
        Element<&metadataType::name>(u"name"),
        Element<&metadataType::desc>(u"desc"),
        Element<&metadataType::author>(u"author"),
        Element<&metadataType::copyright>(u"copyright"),
        Element<&metadataType::link>(u"link"),
        Element<&metadataType::time>(u"time"),
        Element<&metadataType::keywords>(u"keywords"),
        Element<&metadataType::bounds>(u"bounds"),
        Element<&metadataType::extensions>(u"extensions"),
    };
    return cMembers;
}

// Differs from the 1.0 points in that a list of link elements replaces url and urlname, and that
// foreign elements need the extensions element around them.
xml::Members_t wptType::Members() const {
    static constexpr std::array cMembers{
        Element<&wptType::ele>(u"ele"),
        Element<&wptType::time>(u"time"),
        Element<&wptType::magvar>(u"magvar"),
        Element<&wptType::geoidheight>(u"geoidheight"),
        Element<&wptType::name>(u"name"),
        Element<&wptType::cmt>(u"cmt"),
        Element<&wptType::desc>(u"desc"),
        Element<&wptType::src>(u"src"),
        Element<&wptType::link>(u"link"),
        Element<&wptType::sym>(u"sym"),
        Element<&wptType::type>(u"type"),
        Element<&wptType::fix>(u"fix"),
        Element<&wptType::sat>(u"sat"),
        Element<&wptType::hdop>(u"hdop"),
        Element<&wptType::vdop>(u"vdop"),
        Element<&wptType::pdop>(u"pdop"),
        Element<&wptType::ageofdgpsdata>(u"ageofdgpsdata"),
        Element<&wptType::dgpsid>(u"dgpsid"),
        Element<&wptType::extensions>(u"extensions"),
        Attribute<&wptType::lat>(u"lat"),
        Attribute<&wptType::lon>(u"lon"),
    };
    return cMembers;
}

// Unlike a 1.0 segment, this one can carry extensions of its own, after its points.
xml::Members_t trksegType::Members() const {
    static constexpr std::array cMembers{
        Element<&trksegType::trkpt>(u"trkpt"),
        Element<&trksegType::extensions>(u"extensions"),
    };
    return cMembers;
}

xml::Members_t rteType::Members() const {
    // The single entry is wrapped in an array so that Join can append it: eight entries from cPath
    // and then rtept make nine.
    static constexpr auto cMembers = xml::Join(cPath, std::array{Element<&rteType::rtept>(u"rtept")});
    return cMembers;
}

xml::Members_t trkType::Members() const {
    static constexpr auto cMembers = xml::Join(cPath, std::array{Element<&trkType::trkseg>(u"trkseg")});
    return cMembers;
}

// Documents must keep this order of elements too: a rte ahead of a wpt is refused on reading.
xml::Members_t gpxType::Members() const {
    static constexpr std::array cMembers{
        Element<&gpxType::metadata>(u"metadata"),
        Element<&gpxType::wpt>(u"wpt"),
        Element<&gpxType::rte>(u"rte"),
        Element<&gpxType::trk>(u"trk"),
        Element<&gpxType::extensions>(u"extensions"),
        Attribute<&gpxType::version>(u"version"),
        Attribute<&gpxType::creator>(u"creator"),
    };
    return cMembers;
}

}  // namespace gpx11
