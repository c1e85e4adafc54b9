/*
 * Answers for a node's text, children and attributes, moving the parser on first if the element is
 * still being read. Text() and Children() load the whole element; ForEachChild() takes the
 * children one at a time instead, and once they have been dropped Children() may not be called.
 */
#include "XML_Node.h"

#include "XML_LSParser.h"

namespace xml {

void Node_t::Complete() const {
    if (mParser) mParser->Complete(*this);
}

XercesView_t Node_t::Text() const {
    Complete();
    return mText;
}

std::vector<Node_t::Piece_t> Node_t::TextPieces() const {
    XercesView_t const text = Text();
    std::vector<Piece_t> pieces;
    for (std::size_t i = 0; i < mPieceStarts.size(); ++i) {
        auto const [offset, childrenBefore] = mPieceStarts[i];
        // A piece ends where the next begins, and the last at the end of the text: offsets 0 and 3
        // in "abcde" give "abc" and "de".
        std::size_t const end = i + 1 < mPieceStarts.size() ? mPieceStarts[i + 1].offset : text.size();
        pieces.push_back({text.substr(offset, end - offset), childrenBefore});
    }
    return pieces;
}

std::span<Node_t const> Node_t::Children() const {
    glo::Assert(!mHasDroppedChildren);
    Complete();
    return mChildren.Nodes();
}

void Node_t::ForEachChild(std::function<void(Node_t const&)> const& visit) const {
    if (LSParser_t* const parser = mParser) {
        glo::Assert(!mHasDroppedChildren);
        while (Node_t const* child = parser->NextChild(*this)) visit(*child);
    } else {
        // Under a parser, NextChild() drops the child before, so a visitor must not keep a pointer
        // to its node.
        for (Node_t const& child : Children()) visit(child);
    }
}

Node_t const* FindElementByName(Node_t const* node, std::wstring const& name) {
    auto const found = FindElementsByName(node, name);
    return found.empty() ? nullptr : found.front();
}

// A child matches only in the namespace of its parent. The pointers lead into the node's own
// children.
std::vector<Node_t const*> FindElementsByName(Node_t const* node, std::wstring const& name) {
    glo::Assert(node != nullptr);
    XercesString_t const localName = WideToXerces(name);
    std::vector<Node_t const*> found;
    for (Node_t const& child : node->Children()) {
        if (child.LocalName() == localName && child.Namespace() == node->Namespace()) found.push_back(&child);
    }
    return found;
}

Node_t const* FindAttributeByName(Node_t const* node, XercesView_t name) {
    glo::Assert(node != nullptr);
    for (Node_t const& attribute : node->Attributes()) {
        if (attribute.NodeName() == name) return &attribute;
    }
    return nullptr;
}

Node_t const* FindAttributeByName(Node_t const* node, std::wstring const& name) {
    return FindAttributeByName(node, WideToXerces(name));
}

}  // namespace xml
