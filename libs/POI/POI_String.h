#pragma once

#include <string_view>

#include "BIN_Stream.h"

namespace poi {

// A text as a VPI file stores it: in the system encoding, after a 16-bit length. What does not fit is cut off.
// There is one for each name and comment of millions of points, so it is as small as it can be: up to 15 bytes lie
// in the object itself, longer texts on the heap.
class String_t {
public:
    explicit String_t(std::wstring_view text);
    String_t(String_t const& other) : String_t(other.Bytes()) {}
    String_t(String_t&& other) noexcept;
    String_t& operator=(String_t other) noexcept;
    ~String_t();

    std::string_view Bytes() const;
    bool IsEmpty() const { return Bytes().empty(); }
    void Write(bin::ostream& out) const;

private:
    static constexpr std::size_t cStoreSize = 16;
    static constexpr std::size_t cMostInPlace = cStoreSize - 1;
    static constexpr char cOnHeap = static_cast<char>(0xFF);  // In the last byte, which else holds the size.

    explicit String_t(std::string_view bytes);

    bool IsOnHeap() const { return mStore[cMostInPlace] == cOnHeap; }
    char* HeapBytes() const;
    std::uint32_t HeapSize() const;

    // In place: the bytes, then their number in the last byte. On the heap: a pointer to them, then their number.
    alignas(char*) char mStore[cStoreSize] = {};
};

}  // namespace poi
