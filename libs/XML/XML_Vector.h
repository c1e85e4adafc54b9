#pragma once

#include <string>
#include <vector>

namespace xml {

class DomElement_t;
class IStream_t;
class Node_t;

// A repeated member, in document order.
template <class T>
class Vector_t : public std::vector<T> {
public:
    using std::vector<T>::vector;
    Vector_t(std::vector<Node_t const*> const& nodes, IStream_t& stream) {
        for (Node_t const* node : nodes) this->emplace_back(node, stream);
    }

    void AttachNodeTrees(DomElement_t& parent, std::wstring const& name) const {
        for (T const& element : *this) element.AttachNodeTree(parent, name);
    }
};

}  // namespace xml
