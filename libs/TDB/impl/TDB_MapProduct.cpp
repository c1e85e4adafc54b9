/*
 * Ties the fields of the map-product classes to the names of their XML elements, so that a stream
 * can fill a Family_t and the products nested in it.
 */
#include "TDB_MapProduct.h"

#include "XML_Members.h"

namespace mp1 {

using xml::Element;

xml::Namespaces_t Namespaces(win::ResourceId_t const& schema) {
    return xml::MakeNamespaces<Family_t>(gXmlNamespace, schema);
}

xml::Members_t Product_t::Members() const {
    // The table is static, so it outlives the call whatever the returned value keeps of it. A new
    // field of the class needs an entry here to be tied to its element.
    static constexpr std::array cMembers{
        Element<&Product_t::name>(u"Name"),
        Element<&Product_t::id>(u"ID"),
        Element<&Product_t::baseMap>(u"BaseMap"),
        Element<&Product_t::tdb>(u"TDB"),
        Element<&Product_t::directory>(u"Directory"),
        Element<&Product_t::notice>(u"Notice"),
        Element<&Product_t::startupLogo>(u"StartupLogo"),
        Element<&Product_t::aboutLogo>(u"AboutLogo"),
        Element<&Product_t::mapLogosPath>(u"MapLogosPath"),
    };
    return cMembers;
}

xml::Members_t Family_t::Members() const {
    // SubProduct leads to Product_t, whose own table serves the nested elements.
    static constexpr std::array cMembers{
        Element<&Family_t::name>(u"Name"),
        Element<&Family_t::installationId>(u"InstallationID"),
        Element<&Family_t::dataVersion>(u"DataVersion"),
        Element<&Family_t::dataFormat>(u"DataFormat"),
        Element<&Family_t::id>(u"ID"),
        Element<&Family_t::idx>(u"IDX"),
        Element<&Family_t::mdr>(u"MDR"),
        Element<&Family_t::trf>(u"TRF"),
        Element<&Family_t::typ>(u"TYP"),
        Element<&Family_t::subProduct>(u"SubProduct"),
    };
    return cMembers;
}

}  // namespace mp1
