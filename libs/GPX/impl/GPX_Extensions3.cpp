/*
 * Binds version 3 of the extensions to XML. Most classes do so through a static table that
 * Members() returns, with entries for child elements, attributes or open content. PhoneNumber_t
 * has text of its own besides an attribute, so it reads and writes by hand, and its two directions
 * must be kept in step.
 */
#include "GPX_Extensions3.h"

#include "XML_Members.h"

namespace gpxx3 {

using xml::Attribute;
using xml::Element;
using xml::OpenContent;

// These are the five classes with a root element of their own. The others appear as their members
// and need no entry.
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema) {
    return xml::MakeNamespaces<WaypointExtension_t, RouteExtension_t, RoutePointExtension_t, TrackExtension_t,
                               TrackPointExtension_t>(gXmlNamespace, schema);
}

// The base reads the number from the node's text, and the category comes from the attribute of the
// same node.
PhoneNumber_t::PhoneNumber_t(xml::Node_t const* node, xml::IStream_t& stream)
    : SchemaBuiltIn_t(node, stream), category(xml::FindAttributeByName(node, L"Category"), stream) {}

void PhoneNumber_t::AttachNodeTree(xml::DomElement_t& parent, std::wstring const& name) const {
    // The qualified call makes the element with the number and returns it, so the attribute has
    // something to be attached to. Without the qualification the name would mean this function
    // itself.
    xml::DomElement_t element = SchemaBuiltIn_t::AttachNodeTree(parent, name);
    AttachChildNodes(element);
}

// Despite its name this adds an attribute and no child. The number is not written here, so a
// caller that uses this function alone gets just the category.
void PhoneNumber_t::AttachChildNodes(xml::DomElement_t& element) const {
    category.MakeAttributeNode(element, L"Category");
}

xml::Members_t Extensions_t::Members() const {
    // Open content has no name to give, since the elements may be of any kind.
    static constexpr std::array cMembers{OpenContent<&Extensions_t::any>()};
    return cMembers;
}

xml::Members_t Address_t::Members() const {
    static constexpr std::array cMembers{
        Element<&Address_t::streetAddress>(u"StreetAddress"),
        Element<&Address_t::city>(u"City"),
        Element<&Address_t::state>(u"State"),
        Element<&Address_t::country>(u"Country"),
        Element<&Address_t::postalCode>(u"PostalCode"),
        Element<&Address_t::extensions>(u"Extensions"),
    };
    return cMembers;
}

xml::Members_t AutoroutePoint_t::Members() const {
    // The array deduces its type from its entries, so Element and Attribute must yield the same
    // type, whatever the type of the member.
    static constexpr std::array cMembers{
        Element<&AutoroutePoint_t::subclass>(u"Subclass"),
        Attribute<&AutoroutePoint_t::lat>(u"lat"),
        Attribute<&AutoroutePoint_t::lon>(u"lon"),
    };
    return cMembers;
}

// The first five entries match version 2; the address, the phone numbers and the extensions are
// new.
xml::Members_t WaypointExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&WaypointExtension_t::proximity>(u"Proximity"),
        Element<&WaypointExtension_t::temperature>(u"Temperature"),
        Element<&WaypointExtension_t::depth>(u"Depth"),
        Element<&WaypointExtension_t::displayMode>(u"DisplayMode"),
        Element<&WaypointExtension_t::categories>(u"Categories"),
        Element<&WaypointExtension_t::address>(u"Address"),
        Element<&WaypointExtension_t::phoneNumber>(u"PhoneNumber"),
        Element<&WaypointExtension_t::extensions>(u"Extensions"),
    };
    return cMembers;
}

xml::Members_t RouteExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&RouteExtension_t::isAutoNamed>(u"IsAutoNamed"),
        Element<&RouteExtension_t::displayColor>(u"DisplayColor"),
        Element<&RouteExtension_t::extensions>(u"Extensions"),
    };
    return cMembers;
}

// The lower-case "rpt" is deliberate in a table of capitalized names: XML would treat "Rpt" as a
// different element.
xml::Members_t RoutePointExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&RoutePointExtension_t::subclass>(u"Subclass"),
        Element<&RoutePointExtension_t::rpt>(u"rpt"),
        Element<&RoutePointExtension_t::extensions>(u"Extensions"),
    };
    return cMembers;
}

xml::Members_t TrackExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&TrackExtension_t::displayColor>(u"DisplayColor"),
        Element<&TrackExtension_t::extensions>(u"Extensions"),
    };
    return cMembers;
}

// The nested extensions come last, as in the other tables here that have them.
xml::Members_t TrackPointExtension_t::Members() const {
    static constexpr std::array cMembers{
        Element<&TrackPointExtension_t::temperature>(u"Temperature"),
        Element<&TrackPointExtension_t::depth>(u"Depth"),
        Element<&TrackPointExtension_t::extensions>(u"Extensions"),
    };
    return cMembers;
}

}  // namespace gpxx3
