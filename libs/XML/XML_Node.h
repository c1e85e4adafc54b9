#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "XML_String.h"

namespace xml {

class LSParser_t;

// An element or an attribute of a document that is being read.
//
// An element is handed out as soon as its start tag has been parsed, and asking for its content drives the parser on,
// which may raise Exception_t. Children() then keeps all that lies below the element. ForEachChild() keeps nothing, so
// a document of any size passes through a handful of nodes, but the children can be visited only once.
class Node_t {
public:
    XercesView_t Namespace() const { return mNamespace; }  // Empty when there is none, like the prefix.
    XercesView_t Prefix() const { return NodeName().substr(0, mLocalStart == 0 ? 0 : mLocalStart - 1); }
    XercesView_t LocalName() const { return NodeName().substr(mLocalStart); }
    XercesView_t NodeName() const { return mName; }  // As written.
    std::span<Node_t const> Attributes() const { return mAttributes.Nodes(); }

    // An attribute's value, or all text and CDATA that stands directly in an element.
    XercesView_t Text() const;

    // The same, cut where a child, a CDATA section or a processing instruction begins or ends.
    struct Piece_t {
        XercesView_t text;
        std::size_t childrenBefore;
    };
    std::vector<Piece_t> TextPieces() const;

    std::span<Node_t const> Children() const;  // Elements only.
    void ForEachChild(std::function<void(Node_t const&)> const& visit) const;

private:
    friend class TreeBuilder_t;

    // Clearing keeps the nodes and their buffers for the next use.
    class List_t {
    public:
        std::span<Node_t const> Nodes() const { return {mSlots.data(), mCount}; }
        Node_t& Add() { return mCount++ < mSlots.size() ? mSlots[mCount - 1] : mSlots.emplace_back(); }
        void Clear() { mCount = 0; }

    private:
        std::vector<Node_t> mSlots;
        std::size_t mCount = 0;
    };

    struct PieceStart_t {
        std::size_t offset;
        std::size_t childrenBefore;
    };

    void Complete() const;

    XercesString_t mNamespace;
    XercesString_t mName;
    std::size_t mLocalStart = 0;
    XercesString_t mText;
    std::vector<PieceStart_t> mPieceStarts;
    List_t mAttributes;
    List_t mChildren;
    LSParser_t* mParser = nullptr;  // Until the end tag.
    bool mHasDroppedChildren = false;
};

// The child elements with that local name in the namespace of their parent, whatever their prefix.
Node_t const* FindElementByName(Node_t const* node, std::wstring const& name);
std::vector<Node_t const*> FindElementsByName(Node_t const* node, std::wstring const& name);

// By the name as written; null when there is none.
Node_t const* FindAttributeByName(Node_t const* node, XercesView_t name);
Node_t const* FindAttributeByName(Node_t const* node, std::wstring const& name);

}  // namespace xml
