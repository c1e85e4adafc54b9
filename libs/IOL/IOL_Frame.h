#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "BIN_StringStream.h"
#include "GLO_SmartPtr.h"

namespace iol {

class FrameStream_t;

// What travels over a link: a packet id and its payload. The payload never changes, and copies share it.
class Frame_t {
public:
    explicit Frame_t(std::uint16_t id = 0, std::span<std::uint8_t const> payload = {});
    Frame_t(std::uint16_t id, FrameStream_t& stream);  // With what can still be read from the stream.

    std::uint16_t Id() const { return mId; }
    std::vector<std::uint8_t> const& Payload() const { return mData->bytes; }

    void Write(std::wostream& out) const;  // The id and a hex dump, for people.

private:
    struct Data_t : glo::RefCounter_t {
        explicit Data_t(std::span<std::uint8_t const> payload) : bytes(payload.begin(), payload.end()) {}

        std::vector<std::uint8_t> const bytes;
    };

    std::uint16_t mId;
    glo::SmartPtr_t<Data_t> mData;
};

// A stream over a copy of a frame's payload. Its wide strings are in the system encoding.
class FrameStream_t : public bin::stringstream {
public:
    explicit FrameStream_t(Frame_t const& frame = Frame_t());

    std::span<std::uint8_t const> ReadRest();  // It may be empty, and is so after a failure.
};

}  // namespace iol
