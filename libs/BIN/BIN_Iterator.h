// Iterators that let the standard algorithms copy values out of and into the streams.
#pragma once

#include <cstddef>
#include <iterator>

#include "BIN_Stream.h"

namespace bin {

// Dereferencing reads; incrementing does nothing. It equals the default, end iterator when nothing is left to read.
template <Number T>
class istream_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T const*;
    using reference = T;

    istream_iterator() = default;
    explicit istream_iterator(istream& in) : mIn(&in) {}

    T operator*() const {
        T value{};
        *mIn >> value;
        return value;
    }
    istream_iterator& operator++() { return *this; }
    istream_iterator operator++(int) { return *this; }

    bool equals(istream_iterator const& other) const {
        if (mIn && other.mIn) return false;
        istream* const in = mIn ? mIn : other.mIn;
        return !in || in->peek() < 0;
    }
    bool operator==(istream_iterator const& other) const { return equals(other); }

private:
    istream* mIn = nullptr;
};

template <Number T>
class ostream_iterator {
public:
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;

    explicit ostream_iterator(ostream& out) : mOut(&out) {}

    ostream_iterator& operator=(T value) {
        *mOut << value;
        return *this;
    }
    ostream_iterator& operator*() { return *this; }
    ostream_iterator& operator++() { return *this; }
    ostream_iterator operator++(int) { return *this; }

private:
    ostream* mOut;
};

}  // namespace bin
