#include "BIN_Record.h"

#include <algorithm>
#include <array>

#include "GLO_Cast.h"

namespace bin {
namespace {

// Leaves the record as if it had been read to its end.
void WritePayload(ostream& out, typedstream& record) {
    out.write(record.bytes());
    record.clear();
    record.seekg(0);
    record.ignore(record.RemainingSize());
}

// The length is not trusted: only bytes that are there are asked for, and room is made as they come.
void ReadPayload(istream& in, typedstream& record, char type, std::uint32_t length) {
    record.type(type);
    record.clear();
    record.seekp(0);
    record.encodingg(in.encodingg());

    std::array<char, 4096> chunk;
    while (length > 0) {
        std::uint32_t const count = in.read(chunk.data(), std::min<std::uint32_t>(length, chunk.size())).gcount();
        record.write(chunk.data(), count);
        length -= count;
        if (count == 0 || (length > 0 && in.eof())) return in.setstate(ios::badbit);
    }
}

// A stream that ends after the first field ends inside the frame.
template <class First, class Second>
bool ReadHeader(istream& in, First& first, Second& second) {
    if (!(in >> first)) return false;
    if (!(in >> second)) in.setstate(ios::badbit);
    return !in.fail();
}

}  // namespace

ostream& operator<<(ostream& out, record_t& record) {
    WritePayload(out << glo::small_cast<std::uint32_t>(record.bytes().size()) << record.type(), record);
    record.seekp(0);
    return out;
}

istream& operator>>(istream& in, record_t& record) {
    std::uint32_t length = 0;
    char type = 0;
    if (ReadHeader(in, length, type)) {
        ReadPayload(in, record, type, length);
        record.seekg(0);
    }
    return in;
}

ostream& operator<<(ostream& out, oldrecord_t& record) {
    auto const length = glo::small_cast<std::uint16_t>(record.bytes().size());
    WritePayload(out << record.type() << length, record);
    return out;
}

istream& operator>>(istream& in, oldrecord_t& record) {
    char type = 0;
    std::uint16_t length = 0;
    if (ReadHeader(in, type, length)) ReadPayload(in, record, type, length);
    return in;
}

}  // namespace bin
