// What the database stores has Write() and Read(), and through them the operators of a document. Which fields a type
// has there depends on the document's data version. No Read() throws: it fails the stream and leaves its target alone.
#pragma once

#include "DOC_Document.h"

namespace vdb {

template <class T>
concept Stored = requires(T& value, doc::Output_t& out, doc::Input_t& in) {
    value.Write(out);
    value.Read(in);
};

template <Stored T>
doc::Output_t& operator<<(doc::Output_t& out, T const& value) {
    value.Write(out);
    return out;
}

template <Stored T>
doc::Input_t& operator>>(doc::Input_t& in, T& value) {
    if (in) value.Read(in);
    return in;
}

}  // namespace vdb
