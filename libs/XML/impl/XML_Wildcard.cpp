/*
 * Writes a wildcard element either as the root of a new document or as a child of an existing
 * element. Both ways add its schema location to one collection, which hangs on the root of the
 * document as user data. Write puts it there, so AttachNodeTree relies on that having been done.
 */
#include "XML_Wildcard.h"

#include "XML_IStream.h"
#include "XML_Node.h"
#include "XML_SchemaLocations.h"
#include "XML_Writer.h"

namespace xml {
namespace {

constexpr wchar_t cLocationsKey[] = L"SchemaLocations";

}  // namespace

Wildcard_t::Wildcard_t(Node_t const* node) {
    glo::Assert(node != nullptr);
    // An unknown namespace makes SchemaLocations_t file the location as the one for no namespace.
    mNamespace = OptXercesString_t::UnlessEmpty(node->Namespace());
    mPrefix = OptXercesString_t::UnlessEmpty(node->Prefix());
}

void Wildcard_t::Write(OStream_t& stream) const {
    DomDocument_t const document(mNamespace, mPrefix, LocalName());
    DomElement_t root = document.RootElement();

    SchemaLocations_t locations;
    locations.Add(mNamespace, mSchemaLocation);
    // The root gets the address of a local, which is good only until this call returns.
    root.UserData(cLocationsKey, &locations);  // The wildcards further down add theirs.
    AttachChildNodes(root);
    // This has to follow the child nodes, as the collection is not complete before.
    locations.AddLocationsToElement(root);

    Writer_t().Write(stream, document);
}

void Wildcard_t::AttachNodeTree(DomElement_t& parent) const {
    DomDocument_t document(parent);
    document.RootElement().UserData<SchemaLocations_t>(cLocationsKey).Add(mNamespace, mSchemaLocation);

    DomElement_t element = document.CreateElementNS(mNamespace, mPrefix, LocalName());
    parent.AppendChild(element);
    AttachChildNodes(element);
}

Wildcards_t::Wildcards_t(Node_t const* node, IStream_t& stream) {
    glo::Assert(node != nullptr);
    // Each child becomes a wildcard of its own, in document order.
    for (Node_t const& child : node->Children()) Append(&child, stream);
}

void Wildcards_t::Append(Node_t const* child, IStream_t& stream) {
    mElements.push_back(stream.Wildcard(child));
}

void Wildcards_t::MakeWildcardNodes(DomElement_t& element) const {
    for (WildcardPtr_t const& wildcard : mElements) wildcard->AttachNodeTree(element);
}

}  // namespace xml
