/*
 * Holds the items of a repeated element in blocks and lets callers use them as one sequence.
 * Append() asks Room() for the block with space and builds the item there from its node. Lookup
 * and iterators turn one running index into a block and a place in it, which works because a new
 * block is started only when the last one holds cBlock items. An iterator keeps the address of the
 * block array, so an Append() that adds a block can leave earlier iterators dangling.
 */
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "GLO_Assert.h"

namespace xml {

class DomElement_t;
class IStream_t;
class Node_t;

// A repeated member, in document order. A short list is one block that grows as usual; a long one continues in
// blocks of a fixed number of items, each reserved once, so that a list of many items neither moves them as it
// grows nor keeps room for as many again.
template <class T>
class Vector_t {
    template <bool isConst>
    class Iterator_t;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = T const&;
    using iterator = Iterator_t<false>;
    using const_iterator = Iterator_t<true>;

    Vector_t() = default;
    Vector_t(std::vector<Node_t const*> const& nodes, IStream_t& stream) {
        for (Node_t const* node : nodes) Append(node, stream);
    }

    void Append(Node_t const* node, IStream_t& stream) { Room().emplace_back(node, stream); }

    size_type size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    // Index 2500 is item 452 of block 2, as 2 * 1024 items come before it. The range is not
    // checked here, unlike in at().
    T& operator[](size_type index) { return mBlocks[index / cBlock][index % cBlock]; }
    T const& operator[](size_type index) const { return mBlocks[index / cBlock][index % cBlock]; }
    T const& at(size_type index) const {
        glo::Assert(index < mSize);
        return (*this)[index];
    }
    T const& front() const { return at(0); }
    // On an empty list mSize - 1 wraps round to the largest size_type, so the Assert in at()
    // catches this case too.
    T const& back() const { return at(mSize - 1); }

    iterator begin() { return {mBlocks.data(), 0}; }
    iterator end() { return {mBlocks.data(), mSize}; }
    const_iterator begin() const { return {mBlocks.data(), 0}; }
    const_iterator end() const { return {mBlocks.data(), mSize}; }

    void AttachNodeTrees(DomElement_t& parent, std::wstring const& name) const {
        for (T const& element : *this) element.AttachNodeTree(parent, name);
    }

private:
    static constexpr size_type cBlock = 1024;

    // The block that takes the next item.
    std::vector<T>& Room() {
        ++mSize;
        // The first block grows like a plain vector, which may move its items. Item 1025 finds it
        // full and opens the second, which has room for 1024 from the start, so references into
        // that one stay valid while it fills.
        if (mBlocks.empty() || mBlocks.back().size() == cBlock) {
            mBlocks.emplace_back();
            if (mBlocks.size() > 1) mBlocks.back().reserve(cBlock);
        } else if (mBlocks.size() > 1 && mBlocks.back().size() == mBlocks.back().capacity()) {
            mBlocks.back().reserve(cBlock);  // A copied block keeps no spare room.
        }
        return mBlocks.back();
    }

    std::vector<std::vector<T>> mBlocks;
    size_type mSize = 0;
};

template <class T>
template <bool isConst>
class Vector_t<T>::Iterator_t {
    using Block_t = std::conditional_t<isConst, std::vector<T> const, std::vector<T>>;

public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<isConst, T const*, T*>;
    using reference = std::conditional_t<isConst, T const&, T&>;

    Iterator_t() = default;
    Iterator_t(Block_t* blocks, size_type index) : mBlocks(blocks), mIndex(index) {}
    // Lets begin() of a mutable list be passed where a const_iterator is wanted. The reverse would
    // give write access to a const list.
    operator Iterator_t<true>() const requires(!isConst) { return {mBlocks, mIndex}; }

    reference operator*() const { return mBlocks[mIndex / cBlock][mIndex % cBlock]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type offset) const { return *(*this + offset); }

    Iterator_t& operator++() { return *this += 1; }
    Iterator_t operator++(int) { return std::exchange(*this, *this + 1); }
    Iterator_t& operator--() { return *this -= 1; }
    Iterator_t operator--(int) { return std::exchange(*this, *this - 1); }
    Iterator_t& operator+=(difference_type offset) {
        // The sum is made in signed numbers because operator-= passes a negated offset.
        mIndex = static_cast<size_type>(static_cast<difference_type>(mIndex) + offset);
        return *this;
    }
    Iterator_t& operator-=(difference_type offset) { return *this += -offset; }
    friend Iterator_t operator+(Iterator_t it, difference_type offset) { return it += offset; }
    friend Iterator_t operator+(difference_type offset, Iterator_t it) { return it += offset; }
    friend Iterator_t operator-(Iterator_t it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(Iterator_t const& a, Iterator_t const& b) {
        return static_cast<difference_type>(a.mIndex) - static_cast<difference_type>(b.mIndex);
    }
    // Just the positions are compared, so both iterators must come from the same list.
    friend bool operator==(Iterator_t const& a, Iterator_t const& b) { return a.mIndex == b.mIndex; }
    friend auto operator<=>(Iterator_t const& a, Iterator_t const& b) { return a.mIndex <=> b.mIndex; }

private:
    Block_t* mBlocks = nullptr;
    size_type mIndex = 0;
};

}  // namespace xml
