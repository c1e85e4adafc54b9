// The binding pattern. A class declares its members, whose types say how often each occurs, and lists them once:
//
//     struct Link_t final : xml::Element_t {
//         Link_t(xml::Node_t const* node, xml::IStream_t& stream) { ReadMembers(node, stream); }
//         xml::Members_t Members() const override;
//
//         xml::Optional_t<xml::String_t> text;
//         xml::String_t href;
//     };
//
//     xml::Members_t Link_t::Members() const {
//         static constexpr std::array cMembers{
//             xml::Element<&Link_t::text>(u"text"),
//             xml::Attribute<&Link_t::href>(u"href"),
//         };
//         return cMembers;
//     }
//
// The type of a required member needs a default constructor.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_Optional.h"
#include "XML_String.h"
#include "XML_Text.h"
#include "XML_Vector.h"
#include "XML_Wildcard.h"

namespace xml {

struct Member_t {
    enum class Kind_t { Element, Attribute, OpenContent, MixedText };
    enum class Occurs_t { Once, Optional, Repeated };

    Kind_t kind;
    Occurs_t occurs;
    XercesView_t name;
    void (*read)(Complex_t& owner, Node_t const* node, IStream_t& stream);  // One occurrence.
    void (*write)(Complex_t const& owner, DomElement_t& element, std::wstring const& name);
};

namespace detail {

template <class T>
inline constexpr auto gcOccurs = Member_t::Occurs_t::Once;
template <class T>
inline constexpr auto gcOccurs<Optional_t<T>> = Member_t::Occurs_t::Optional;
template <class T>
inline constexpr auto gcOccurs<Vector_t<T>> = Member_t::Occurs_t::Repeated;

template <Member_t::Kind_t kind, auto pointer>
struct Access_t;

template <Member_t::Kind_t kind, class Owner, class T, T Owner::*pointer>
struct Access_t<kind, pointer> {
    using enum Member_t::Kind_t;
    static constexpr bool mcIsRepeated = gcOccurs<T> == Member_t::Occurs_t::Repeated;

    static void Read(Complex_t& owner, Node_t const* node, [[maybe_unused]] IStream_t& stream) {
        T& member = static_cast<Owner&>(owner).*pointer;
        if constexpr (kind == Element && mcIsRepeated) {
            if (auto const* const read = stream.ReaderInstead(&IStream_t::gcMemberTag<pointer>)) return (*read)(*node);
        }
        if constexpr (kind == OpenContent || mcIsRepeated) {
            member.Append(node, stream);
        } else if constexpr (kind == MixedText) {
            member = T(node);
        } else {
            member = T(node, stream);
        }
    }

    static void Write(Complex_t const& owner, DomElement_t& element, [[maybe_unused]] std::wstring const& name) {
        T const& member = static_cast<Owner const&>(owner).*pointer;
        if constexpr (kind == OpenContent) {
            member.MakeWildcardNodes(element);
        } else if constexpr (kind == MixedText) {
            member.MakeTextNodes(element);
        } else if constexpr (kind == Attribute) {
            member.MakeAttributeNode(element, name);
        } else if constexpr (mcIsRepeated) {
            member.AttachNodeTrees(element, name);
        } else {
            member.AttachNodeTree(element, name);
        }
    }

    static constexpr Member_t Named(XercesView_t name) { return {kind, gcOccurs<T>, name, Read, Write}; }
};

}  // namespace detail

template <auto pointer>
constexpr Member_t Element(XercesView_t localName) {
    return detail::Access_t<Member_t::Kind_t::Element, pointer>::Named(localName);
}

template <auto pointer>
constexpr Member_t Attribute(XercesView_t name) {
    return detail::Access_t<Member_t::Kind_t::Attribute, pointer>::Named(name);
}

// For a Wildcards_t.
template <auto pointer>
constexpr Member_t OpenContent() {
    return detail::Access_t<Member_t::Kind_t::OpenContent, pointer>::Named({});
}

// For a Text_t.
template <auto pointer>
constexpr Member_t MixedText() {
    return detail::Access_t<Member_t::Kind_t::MixedText, pointer>::Named({});
}

// One table out of several, for classes that share the members of a base.
template <std::size_t... sizes>
constexpr auto Join(std::array<Member_t, sizes> const&... tables) {
    std::array<Member_t, (sizes + ...)> joined{};
    auto next = joined.begin();
    ((next = std::copy(tables.begin(), tables.end(), next)), ...);
    return joined;
}

}  // namespace xml
