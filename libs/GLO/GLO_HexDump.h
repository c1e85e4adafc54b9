// Bytes as rows of sixteen: "0000: 41 00 7a ...  A.z". Both leave the stream in hexadecimal, filling with "0".
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace glo {

// The text column shows ASCII. With it there is always a closing row, if only of two blanks.
void HexValueDump(char const* first, char const* last, std::wostream& out, bool withText);

}  // namespace glo

namespace utl {

// The text column is in the system encoding.
void HexDump(std::string_view bytes, std::ostream& out);

template <class ByteIterator>
void HexDump(ByteIterator first, ByteIterator last, std::ostream& out) {
    HexDump(std::string(first, last), out);
}

}  // namespace utl
