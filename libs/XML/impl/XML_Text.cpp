/*
 * Keeps the text of a node in the pieces it came in, and writes each piece back as a text node, in
 * the same order.
 */
#include "XML_Text.h"

#include "XML_Dom.h"
#include "XML_Node.h"

namespace xml {

Text_t::Text_t(Node_t const* node) {
    glo::Assert(node != nullptr);
    for (auto const& piece : node->TextPieces()) mPieces.emplace_back(piece.text);
}

void Text_t::MakeTextNodes(DomElement_t& element) const {
    DomDocument_t document(element);
    for (XercesString_t const& piece : mPieces) element.AppendChild(document.CreateTextNode(piece));
}

}  // namespace xml
