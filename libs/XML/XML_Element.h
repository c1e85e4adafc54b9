#pragma once

#include <span>
#include <string>

namespace xml {

class DomElement_t;
class IStream_t;
class Node_t;
struct Member_t;

using Members_t = std::span<Member_t const>;

// What every class that binds a complex type is: public members, and a table of them that drives both reading and
// writing. XML_Members.h shows how to write one.
class Complex_t {
public:
    virtual ~Complex_t() = default;

    // In the order of the schema: elements, open content and text first, then attributes.
    virtual Members_t Members() const = 0;

    // Writes the members into the object's own element.
    virtual void AttachChildNodes(DomElement_t& element) const;

protected:
    // The body of the constructor from a node. Exception_t when a required member is missing.
    void ReadMembers(Node_t const* node, IStream_t& stream);
};

// A complex element that is a member of another, which gives it its name and its namespace.
class Element_t : public Complex_t {
public:
    virtual void AttachNodeTree(DomElement_t& parent, std::wstring const& name) const;
};

}  // namespace xml
