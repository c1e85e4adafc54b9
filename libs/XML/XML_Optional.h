#pragma once

#include <memory>
#include <string>
#include <utility>

#include "GLO_Assert.h"

namespace xml {

class DomElement_t;
class IStream_t;
class Node_t;

// A member that a document may leave out. It is used like glo::Optional_t, but keeps its value on the heap:
// most members are absent from most elements, and an absent one costs only a pointer.
template <class T>
class Optional_t {
public:
    Optional_t() = default;
    Optional_t(T value) { Value(std::move(value)); }
    Optional_t(Node_t const* node, IStream_t& stream) : mValue(node ? std::make_unique<T>(node, stream) : nullptr) {}
    Optional_t(Optional_t const& other) : mValue(other.mValue ? std::make_unique<T>(*other.mValue) : nullptr) {}
    Optional_t(Optional_t&&) noexcept = default;
    Optional_t& operator=(Optional_t other) noexcept {
        mValue = std::move(other.mValue);
        return *this;
    }

    bool IsKnown() const { return mValue != nullptr; }
    T const& Value() const {
        glo::Assert(IsKnown());
        return *mValue;
    }

    void Value(T value) { mValue = std::make_unique<T>(std::move(value)); }
    void Assign(Optional_t const& other) { *this = other; }
    void MakeUnknown() { mValue.reset(); }

    void AttachNodeTree(DomElement_t& parent, std::wstring const& name) const {
        if (mValue) mValue->AttachNodeTree(parent, name);
    }
    void MakeAttributeNode(DomElement_t& element, std::wstring const& name) const {
        if (mValue) mValue->MakeAttributeNode(element, name);
    }

private:
    std::unique_ptr<T> mValue;
};

}  // namespace xml
