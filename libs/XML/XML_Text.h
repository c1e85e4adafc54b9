#pragma once

#include <utility>
#include <vector>

#include "XML_String.h"

namespace xml {

class DomElement_t;
class Node_t;

// The text of an element with mixed content, in its pieces. It does not remember where the children stood.
class Text_t {
public:
    Text_t() = default;
    explicit Text_t(Node_t const* node);
    explicit Text_t(std::vector<XercesString_t> pieces) : mPieces(std::move(pieces)) {}

    std::vector<XercesString_t> const& Pieces() const { return mPieces; }
    void MakeTextNodes(DomElement_t& element) const;

private:
    std::vector<XercesString_t> mPieces;
};

}  // namespace xml
