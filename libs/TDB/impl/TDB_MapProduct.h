// The Info.xml of a map-product bundle.
#pragma once

#include "XML_Namespaces.h"
#include "XML_Optional.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_Vector.h"

namespace mp1 {

inline xml::XercesString_t const gXmlNamespace = xml::TaldexNamespace(u"/xmlschemas/MapProduct/v1");

// What an input stream needs to read these classes. The schema is the resource "MapProductv1.xsd".
xml::Namespaces_t Namespaces(win::ResourceId_t const& schema);

using DataFormat_t = xml::String_t;

// Its directory is relative to the bundle, and its other paths to that directory.
struct Product_t final : xml::Element_t {
    Product_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::String_t name;
    xml::PositiveInteger_t id;
    xml::String_t baseMap;
    xml::String_t tdb;
    xml::String_t directory;
    xml::Optional_t<xml::String_t> notice;
    xml::Vector_t<xml::String_t> startupLogo;
    xml::Vector_t<xml::String_t> aboutLogo;
    xml::Optional_t<xml::String_t> mapLogosPath;
};

struct Family_t final : xml::Root_t<Family_t, gXmlNamespace> {
    static constexpr char16_t mcLocalName[] = u"MapProduct";

    Family_t(xml::Node_t const* node, xml::IStream_t& stream) : Root_t(node) { ReadMembers(node, stream); }
    xml::Members_t Members() const override;

    xml::String_t name;
    xml::Optional_t<xml::PositiveInteger_t> installationId;
    xml::Optional_t<xml::PositiveInteger_t> dataVersion;
    DataFormat_t dataFormat;
    xml::Optional_t<xml::PositiveInteger_t> id;
    xml::Optional_t<xml::String_t> idx;
    xml::Optional_t<xml::String_t> mdr;
    xml::Optional_t<xml::String_t> trf;
    xml::Optional_t<xml::String_t> typ;
    xml::Vector_t<Product_t> subProduct;
};

}  // namespace mp1
