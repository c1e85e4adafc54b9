#pragma once

#include <string>
#include <string_view>

#include "BIN_Stream.h"

namespace poi {

// A text as a VPI file stores it: in the system encoding, after a 16-bit length. What does not fit is cut off.
class String_t {
public:
    explicit String_t(std::wstring_view text);

    std::string const& Bytes() const { return mBytes; }
    bool IsEmpty() const { return mBytes.empty(); }
    void Write(bin::ostream& out) const;

private:
    std::string mBytes;
};

}  // namespace poi
