// Containers that own polymorphic elements.
#pragma once

#include <concepts>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "GLO_NonCopyable.h"

namespace glo {

// Holds a copy of each item, of the class it was added as.
template <class T>
class PointerVector_t {
public:
    // Stays at the end once it is there.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T const*;
        using reference = T const&;

        const_iterator() = default;
        const_iterator(PointerVector_t const& owner, std::size_t index) : mOwner(&owner), mIndex(index) {}

        T const& operator*() const { return (*mOwner)[mIndex]; }
        T const* operator->() const { return &**this; }
        const_iterator& operator++() {
            if (mIndex < mOwner->size()) ++mIndex;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator const before = *this;
            ++*this;
            return before;
        }
        bool operator==(const_iterator const&) const = default;

    private:
        PointerVector_t const* mOwner = nullptr;
        std::size_t mIndex = 0;
    };

    template <std::derived_from<T> U>
    void push_back(U item) {
        mItems.push_back(std::make_unique<U>(std::move(item)));
    }
    void clear() { mItems.clear(); }

    std::size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    T const& operator[](std::size_t index) const { return *mItems[index]; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    std::vector<std::unique_ptr<T>> mItems;
};

// A standard container of raw pointers that deletes what they point to.
template <class Container>
class Pointers_t : public Container, NonCopyable_t {
public:
    Pointers_t() = default;
    ~Pointers_t() { Clear(); }

    void Clear() {
        for (auto* element : *this) delete element;
        Container::clear();
    }
};

}  // namespace glo
