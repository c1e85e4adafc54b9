#pragma once

#include <cstdint>

#include "GLO_Assert.h"
#include "IOL_Frame.h"

namespace iol {

// The meaning of a frame. This base is the packet without fields; for those with fields see IOL_Fields.h.
class Packet_t {
public:
    explicit Packet_t(std::uint16_t id) : mId(id) {}
    virtual ~Packet_t() = default;

    std::uint16_t Id() const { return mId; }

    // Takes the fields from a frame of its own id, or raises BadFrame_t. Bytes after the last field are ignored.
    virtual void AcceptFrame(Frame_t const& frame) { glo::Assert(frame.Id() == mId); }
    virtual Frame_t ProduceFrame() const { return Frame_t(mId); }

private:
    std::uint16_t mId;
};

}  // namespace iol
