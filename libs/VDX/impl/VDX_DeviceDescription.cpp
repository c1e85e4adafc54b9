/*
 * Ties the XML names of a device description to fields: attributes for Location_t, child elements
 * for Device_t. A field has its XML name only in these tables, so a new one needs an entry here.
 * Namespaces() pairs the namespace with its schema, and goes to the stream that reads the
 * description.
 */
#include "VDX_DeviceDescription.h"

#include "XML_Members.h"

namespace MSTOR2 {

using xml::Attribute;
using xml::Element;

xml::Namespaces_t Namespaces() {
    return xml::MakeNamespaces<Device_t>(gXmlNamespace, {L"TaldexDevicev2.xsd", xml::gXsdRsrcType});
}

xml::Members_t Location_t::Members() const {
    static constexpr std::array cMembers{
        Attribute<&Location_t::dataType>(u"dataType"),   Attribute<&Location_t::format>(u"format"),
        Attribute<&Location_t::direction>(u"direction"), Attribute<&Location_t::path>(u"path"),
        Attribute<&Location_t::baseName>(u"baseName"),   Attribute<&Location_t::extension>(u"extension"),
    };
    return cMembers;
}

xml::Members_t Device_t::Members() const {
    static constexpr std::array cMembers{
        Element<&Device_t::displayName>(u"DisplayName"),
        Element<&Device_t::location>(u"Location"),
    };
    return cMembers;
}

}  // namespace MSTOR2
