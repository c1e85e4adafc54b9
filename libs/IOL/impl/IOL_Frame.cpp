/*
 * Builds frames from raw bytes or from what is left in a stream, prints them as a hex dump, and
 * opens a payload as a stream in the system encoding.
 */
#include "IOL_Frame.h"

#include <ostream>
#include <string>

#include "GLO_HexDump.h"

namespace iol {

Frame_t::Frame_t(std::uint16_t id, std::span<std::uint8_t const> payload)
    : mId(id), mData(glo::MakeSmart<Data_t>(payload)) {}

Frame_t::Frame_t(std::uint16_t id, FrameStream_t& stream) : Frame_t(id, stream.ReadRest()) {}

void Frame_t::Write(std::wostream& out) const {
    out << L"Frame: (ID,DATA)\nID: " << std::to_wstring(mId) << L'\n';
    auto const* const first = reinterpret_cast<char const*>(Payload().data());
    glo::HexValueDump(first, first + Payload().size(), out, true);
}

FrameStream_t::FrameStream_t(Frame_t const& frame) : stringstream(frame.Payload()) {
    encodingg(win::SystemEncoding());
    encodingp(win::SystemEncoding());
}

std::span<std::uint8_t const> FrameStream_t::ReadRest() {
    // With 2 of 5 bytes read, count is 3 and the last three come back. A failed stream yields
    // none.
    std::uint32_t const count = fail() ? 0 : RemainingSize();
    ignore(count);
    return std::span(bytes()).last(count);
}

}  // namespace iol
