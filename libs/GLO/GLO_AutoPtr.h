#pragma once

#include <memory>

#include "GLO_Assert.h"

namespace glo {

// Sole ownership: a std::unique_ptr that fails an assertion when it is followed while empty.
template <class T>
class AutoPtr : public std::unique_ptr<T> {
public:
    using std::unique_ptr<T>::unique_ptr;
    AutoPtr(std::unique_ptr<T>&& other) noexcept : std::unique_ptr<T>(std::move(other)) {}

    T* operator->() const {
        Assert(this->get() != nullptr);
        return this->get();
    }
    T& operator*() const { return *operator->(); }
};

}  // namespace glo
