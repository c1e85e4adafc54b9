#pragma once

#include <cstdint>
#include <vector>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "IOL_Packet.h"
#include "THR_Event.h"

namespace iol {

// A connection over which frames go to a receiver and back, for one thread. Time-outs are milliseconds, or
// thr::gcWaitForever; when one passes, glo::Timeout_t is raised and the link stays usable.
//
// Every wait for a frame raises glo::Terminate_t soon after the abort event is set, and clears the event.
class Link_t : glo::NonCopyable_t {
public:
    using Packets_t = std::vector<Packet_t*>;
    using Deadline_t = std::int64_t;  // Milliseconds on the link's own clock.

    Link_t(thr::Event_t const& abortEvent, std::int32_t timeout) : mAbortEvent(abortEvent), mTimeout(timeout) {}
    virtual ~Link_t() = default;

    thr::Event_t const& AbortEvent() const { return mAbortEvent; }

    // The time-out of every operation that is given none.
    std::int32_t Timeout() const { return mTimeout; }
    void SetTimeout(std::int32_t timeout) { mTimeout = timeout; }

    virtual void SendFrameWithTimeout(Frame_t const& frame, std::int32_t timeout) = 0;
    virtual Frame_t GetFrameWithTimeout(std::int32_t timeout) = 0;
    virtual glo::Optional_t<Frame_t> PollFrame() = 0;  // One that is there already. Finding none is no error.
    Frame_t GetFrame() { return GetFrameWithTimeout(mTimeout); }

    // For a wait that unwanted frames must not prolong.
    Deadline_t DeadlineAfter(std::int32_t timeout) const;
    Frame_t GetFrameBefore(Deadline_t deadline);

    void SendPacket(Packet_t const& packet, std::int32_t timeout);
    void SendPacket(Packet_t const& packet) { SendPacket(packet, mTimeout); }

    // Frames of other ids are dropped. After each of them the wait starts anew until the time-out has passed once,
    // so it may last twice as long.
    void GetPacket(Packet_t& packet, std::int32_t timeout);
    void GetPacket(Packet_t& packet) { GetPacket(packet, mTimeout); }

    // The same for several packets. It gives the one that took the frame: the first with that id.
    Packets_t::const_iterator GetPacket(Packets_t const& packets, std::int32_t timeout);
    Packets_t::const_iterator GetPacket(Packets_t const& packets) { return GetPacket(packets, mTimeout); }

private:
    virtual Deadline_t Now() const = 0;

    thr::Event_t mAbortEvent;
    std::int32_t mTimeout;
};

}  // namespace iol
