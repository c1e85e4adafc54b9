/*
 * Turns the frame calls of a concrete link into packet exchange under a time limit. GetPacket
 * reads frames until one fits a wanted packet; frames with other ids are dropped.
 */
#include "IOL_Link.h"

#include <algorithm>
#include <limits>

#include "GLO_Exception.h"

namespace iol {

Link_t::Deadline_t Link_t::DeadlineAfter(std::int32_t timeout) const {
    return timeout == thr::gcWaitForever ? std::numeric_limits<Deadline_t>::max() : Now() + timeout;
}

Frame_t Link_t::GetFrameBefore(Deadline_t deadline) {
    Deadline_t const left = deadline - Now();
    if (left < 0) throw glo::Timeout_t();
    // Exactly 0 left still makes one attempt. The cap keeps the value within 32 bits, and an
    // endless deadline becomes gcWaitForever again.
    return GetFrameWithTimeout(static_cast<std::int32_t>(std::min<Deadline_t>(left, thr::gcWaitForever)));
}

void Link_t::SendPacket(Packet_t const& packet, std::int32_t timeout) {
    SendFrameWithTimeout(packet.ProduceFrame(), timeout);
}

void Link_t::GetPacket(Packet_t& packet, std::int32_t timeout) {
    GetPacket(Packets_t{&packet}, timeout);
}

Link_t::Packets_t::const_iterator Link_t::GetPacket(Packets_t const& packets, std::int32_t timeout) {
    glo::Assert(!packets.empty() && std::ranges::count(packets, nullptr) == 0);
    Deadline_t const deadline = DeadlineAfter(timeout);
    do {
        // The deadline is looked at only after a frame has come, so a late match is still taken.
        Frame_t const frame = GetFrameWithTimeout(timeout);
        if (auto const taker = std::ranges::find(packets, frame.Id(), &Packet_t::Id); taker != packets.end()) {
            (*taker)->AcceptFrame(frame);
            return taker;
        }
    } while (Now() <= deadline);
    throw glo::Timeout_t();
}

}  // namespace iol
