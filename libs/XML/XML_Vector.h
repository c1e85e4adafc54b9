#pragma once

#include <cstddef>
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
        for (Node_t const* node : nodes) Append(node, stream);
    }

    // A long list grows in larger strides than usual: moving it costs fresh pages, and unused room costs nothing.
    void Append(Node_t const* node, IStream_t& stream) {
        constexpr std::size_t cLong = 1024;
        constexpr std::size_t cStride = 4;
        if (this->size() >= cLong && this->size() == this->capacity()) this->reserve(this->size() * cStride);
        this->emplace_back(node, stream);
    }

    void AttachNodeTrees(DomElement_t& parent, std::wstring const& name) const {
        for (T const& element : *this) element.AttachNodeTree(parent, name);
    }
};

}  // namespace xml
