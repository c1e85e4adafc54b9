// A record is a typed block in a stream, and itself a stream over its payload, so a reader cannot run into the next.
// Read each frame into a fresh record. A stream that ends before a frame only fails; one that ends inside it is bad.
#pragma once

#include "BIN_StringStream.h"

namespace bin {

class typedstream : public stringstream {
public:
    explicit typedstream(char letter = 0) : mType(letter) {}

    char type() const { return mType; }
    void type(char letter) { mType = letter; }

private:
    char mType;
};

// Framed as u32 length, type, payload.
class record_t final : public typedstream {
public:
    using typedstream::typedstream;
};

// Framed as type, u16 length, payload. Writing a longer one raises glo::OutOfRange_t.
class oldrecord_t final : public typedstream {
public:
    using typedstream::typedstream;
};

// A record that is read takes over the stream's encoding; one that is written needs its own.
ostream& operator<<(ostream& out, record_t& record);
istream& operator>>(istream& in, record_t& record);
ostream& operator<<(ostream& out, oldrecord_t& record);
istream& operator>>(istream& in, oldrecord_t& record);

}  // namespace bin
