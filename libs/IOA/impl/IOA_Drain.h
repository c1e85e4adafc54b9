#pragma once

#include <cstdint>

#include "IOL_Exception.h"
#include "IOL_Link.h"

namespace ioa {

// Data packets are not acknowledged; the receiver speaks only to object. So each is followed by a look at what has
// come in meanwhile: a frame with that id ends the transfer, and any other is dropped.
inline void SendAndDrain(iol::Link_t& link, iol::Packet_t const& packet, std::uint16_t objectionId) {
    link.SendPacket(packet);
    for (auto frame = link.PollFrame(); frame.IsKnown(); frame = link.PollFrame()) {
        if (frame.Value().Id() == objectionId) throw iol::Abort_t(iol::Abort_t::Cause_t::UnexpectedStatus);
    }
}

}  // namespace ioa
