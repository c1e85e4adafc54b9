// The types that both versions of GPX, or both of the extensions, have alike. One class serves two schemas, because a
// member takes its namespace from its parent and its range of values from the schema.
#pragma once

#include "XML_Element.h"
#include "XML_Optional.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_Vector.h"

namespace gpx {

using fixType = xml::String_t;
using degreesType = xml::Decimal_t;
using dgpsStationType = xml::Integer_t;
using latitudeType = xml::Decimal_t;
using longitudeType = xml::Decimal_t;

struct boundsType final : xml::Element_t {
    boundsType(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    latitudeType minlat;
    longitudeType minlon;
    latitudeType maxlat;
    longitudeType maxlon;
};

using Meters_t = xml::Decimal_t;
using DegreesCelsius_t = xml::Decimal_t;
using DisplayMode_t = xml::String_t;

struct Categories_t final : xml::Element_t {
    Categories_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::Vector_t<xml::String_t> category;
};

}  // namespace gpx
