// The registry that tells an input stream which schemas to validate against and which classes to build.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "GLO_Resource.h"
#include "XML_Wildcard.h"

namespace xml {

inline constexpr wchar_t gXsdRsrcType[] = L"XSD";

class WildcardFactoryBase_t : public glo::RefCounter_t {
public:
    virtual WildcardPtr_t Make(Node_t const* node, IStream_t& stream) const = 0;
};

template <class T>
class WildcardFactory_t final : public WildcardFactoryBase_t {
public:
    WildcardPtr_t Make(Node_t const* node, IStream_t& stream) const override { return glo::MakeSmart<T>(node, stream); }
};

using Factories_t = std::map<XercesString_t, glo::SmartPtr_t<WildcardFactoryBase_t>, std::less<>>;  // By local name.

struct Classes_t {
    win::ResourceId_t schema;
    std::shared_ptr<Factories_t const> factories;  // Never changed, so every copy of a registry shares them.
};

// Both by namespace URI, which is empty for a schema without a target namespace.
using Namespaces_t = std::map<XercesString_t, Classes_t, std::less<>>;
using Schemas_t = std::map<XercesString_t, win::ResourceId_t>;

// A registry that streams share rather than copy, as many read by the same one.
using SharedNamespaces_t = std::shared_ptr<Namespaces_t const>;

// The registry of one schema.
template <class... Roots>
Namespaces_t MakeNamespaces(XercesString_t const& uri, win::ResourceId_t const& schema) {
    return {{uri,
             {schema, std::make_shared<Factories_t const>(
                          Factories_t{{Roots::mcLocalName, glo::MakeSmart<WildcardFactory_t<Roots>>()}...})}}};
}

}  // namespace xml
