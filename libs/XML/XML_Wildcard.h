#pragma once

#include <utility>
#include <vector>

#include "GLO_SmartPtr.h"
#include "XML_Element.h"
#include "XML_String.h"

namespace xml {

class OStream_t;

// An element that knows its own name, so that it can be the root of a document or stand in open content (xs:any).
// It is written with the namespace and the prefix that it was read with.
class Wildcard_t : public glo::RefCounter_t, public Complex_t {
public:
    explicit Wildcard_t(Node_t const* node);
    Wildcard_t(OptXercesString_t uri, OptXercesString_t schemaLocation, OptXercesString_t prefix)
        : mNamespace(std::move(uri)), mSchemaLocation(std::move(schemaLocation)), mPrefix(std::move(prefix)) {}

    OptXercesString_t const& Namespace() const { return mNamespace; }
    OptXercesString_t const& Prefix() const { return mPrefix; }
    virtual XercesString_t LocalName() const = 0;

    virtual void Write(OStream_t& stream) const;              // As a whole document.
    virtual void AttachNodeTree(DomElement_t& parent) const;  // Only within the Write() of a root.

private:
    OptXercesString_t mNamespace;
    OptXercesString_t mSchemaLocation;
    OptXercesString_t mPrefix;
};

// The base of a schema's root classes. Each gives its element's name as `mcLocalName`.
template <class Self, XercesString_t const& uri>
class Root_t : public Wildcard_t {
public:
    using Wildcard_t::Wildcard_t;

    XercesString_t LocalName() const override { return Self::mcLocalName; }
    XercesString_t Namespace() const { return uri; }
};

// An element for which no class is registered. Its content is dropped, and it writes nothing.
class UnknownWildcard_t final : public Wildcard_t {
public:
    explicit UnknownWildcard_t(Node_t const* node) : Wildcard_t(node) {}

    XercesString_t LocalName() const override { return {}; }
    Members_t Members() const override { return {}; }
    void Write(OStream_t&) const override {}
    void AttachNodeTree(DomElement_t&) const override {}
};

class WildcardPtr_t : public glo::SmartPtr_t<Wildcard_t> {
public:
    using SmartPtr_t::SmartPtr_t;

    template <class T>
    bool Is() const {
        return dynamic_cast<T const*>(Get()) != nullptr;
    }

    // std::bad_cast for an object of another class. There must be one.
    template <class T>
    T const& Make() const {
        glo::Assert(Get() != nullptr);
        return dynamic_cast<T const&>(*Get());
    }
};

// Open content: one entry for every child element, even for those that are also read as named members.
class Wildcards_t {
public:
    Wildcards_t() = default;
    Wildcards_t(Node_t const* node, IStream_t& stream);

    std::vector<WildcardPtr_t> const& Elements() const { return mElements; }
    void Elements(std::vector<WildcardPtr_t> elements) { mElements = std::move(elements); }
    void Append(Node_t const* child, IStream_t& stream);

    void MakeWildcardNodes(DomElement_t& element) const;

private:
    std::vector<WildcardPtr_t> mElements;
};

}  // namespace xml
