/*
 * Binds version 2 of the extensions to XML: each Members() returns a static table that pairs
 * members with element names, and Namespaces() joins the root classes to their namespace and
 * schema. XML names are case-sensitive, so the strings must match the schema exactly.
 */
#include "GPX_Extensions2.h"

#include "XML_Members.h"

namespace gpxx2 {

using xml::Element;

// The list holds the three classes derived from Root_t; a further one has to be added here as
// well.
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema) {
    return xml::MakeNamespaces<WaypointExtension_t, RouteExtension_t, TrackPointExtension_t>(gXmlNamespace, schema);
}

xml::Members_t WaypointExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&WaypointExtension_t::proximity>(u"Proximity"),
        Element<&WaypointExtension_t::temperature>(u"Temperature"),
        Element<&WaypointExtension_t::depth>(u"Depth"),
        Element<&WaypointExtension_t::displayMode>(u"DisplayMode"),
        Element<&WaypointExtension_t::categories>(u"Categories"),
    };
    return cMembers;
}

xml::Members_t RouteExtension_t::Members() const {
    static constexpr std::array cMembers{Element<&RouteExtension_t::isAutoNamed>(u"IsAutoNamed")};
    return cMembers;
}

xml::Members_t TrackPointExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&TrackPointExtension_t::temperature>(u"Temperature"),
        Element<&TrackPointExtension_t::depth>(u"Depth"),
    };
    return cMembers;
}

}  // namespace gpxx2
