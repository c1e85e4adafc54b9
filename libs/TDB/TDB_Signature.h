#pragma once

#include <cstdint>
#include <vector>

#include "BIN_Stream.h"

namespace tdb {

// The record that ends a TDB file, with a checksum of all before it. It shows damage, not forgery.
class Signature_t {
public:
    // A 'T' record of any length; glo::Exception_t for another type. A stream that has failed changes nothing.
    void Read(bin::istream& in);

    std::vector<std::uint8_t> const& Bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

}  // namespace tdb
