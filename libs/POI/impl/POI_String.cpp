/*
 * Holds the bytes of a text in one fixed store: short ones in place, longer ones in a heap block
 * that the object owns. The byte at cMostInPlace is the tag, either the length in place or
 * cOnHeap, and tells the two apart.
 */
#include "POI_String.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace poi {

String_t::String_t(std::wstring_view text) {
    thread_local std::string bytes;  // Its memory serves text after text.
    glo::string(text, win::SystemEncoding(), bytes);
    // Write() stores the length in 16 bits, so a longer text is cut to at most 65535 bytes.
    if (bytes.size() > UINT16_MAX) bytes.resize(glo::CutAtCharacter(bytes, win::SystemEncoding(), UINT16_MAX).size());
    *this = String_t(std::string_view(bytes));
}

String_t::String_t(std::string_view bytes) {
    if (bytes.size() <= cMostInPlace) {
        std::memcpy(mStore, bytes.data(), bytes.size());
        mStore[cMostInPlace] = static_cast<char>(bytes.size());
        return;
    }
    char* const heap = new char[bytes.size()];
    std::memcpy(heap, bytes.data(), bytes.size());
    auto const size = static_cast<std::uint32_t>(bytes.size());
    // The store now holds the pointer with the size right behind it; HeapBytes() and HeapSize()
    // rely on these offsets.
    std::memcpy(mStore, &heap, sizeof heap);
    std::memcpy(mStore + sizeof heap, &size, sizeof size);
    mStore[cMostInPlace] = cOnHeap;
}

String_t::String_t(String_t&& other) noexcept {
    std::memcpy(mStore, other.mStore, cStoreSize);
    // Zeros make the other an empty text in place, so its destructor does not free the block that
    // now belongs here.
    std::memset(other.mStore, 0, cStoreSize);
}

String_t& String_t::operator=(String_t other) noexcept {
    // `other` takes the old store with it and frees its heap block, if any, on return.
    std::swap(mStore, other.mStore);
    return *this;
}

String_t::~String_t() {
    if (IsOnHeap()) delete[] HeapBytes();
}

std::string_view String_t::Bytes() const {
    if (IsOnHeap()) return {HeapBytes(), HeapSize()};
    return {mStore, static_cast<std::size_t>(mStore[cMostInPlace])};
}

char* String_t::HeapBytes() const {
    char* heap = nullptr;
    std::memcpy(&heap, mStore, sizeof heap);
    return heap;
}

std::uint32_t String_t::HeapSize() const {
    std::uint32_t size = 0;
    std::memcpy(&size, mStore + sizeof(char*), sizeof size);
    return size;
}

void String_t::Write(bin::ostream& out) const {
    std::string_view const bytes = Bytes();
    (out << static_cast<std::uint16_t>(bytes.size())).write(bytes);
}

}  // namespace poi
