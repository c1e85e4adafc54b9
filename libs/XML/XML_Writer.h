#pragma once

#include "XML_Dom.h"
#include "XML_OStream.h"

namespace xml {

// Writes indented UTF-8 without a byte-order mark.
class Writer_t : glo::NonCopyable_t {
public:
    // The document has reached the stream's file when this returns; otherwise Exception_t.
    void Write(OStream_t& stream, DomDocument_t const& document) const;
};

}  // namespace xml
