/*
 * Ties the shared members to their XML names: the bounds are four attributes, the categories
 * repeated child elements. The tables are static, so they outlive the calls that return them.
 */
#include "GPX_Common.h"

#include "XML_Members.h"

namespace gpx {

using xml::Attribute;
using xml::Element;

xml::Members_t boundsType::Members() const {
    static constexpr std::array cMembers{
        Attribute<&boundsType::minlat>(u"minlat"),
        Attribute<&boundsType::minlon>(u"minlon"),
        Attribute<&boundsType::maxlat>(u"maxlat"),
        Attribute<&boundsType::maxlon>(u"maxlon"),
    };
    return cMembers;
}

xml::Members_t Categories_t::Members() const {
    static constexpr std::array cMembers{Element<&Categories_t::category>(u"Category")};
    return cMembers;
}

}  // namespace gpx
