#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IOL_Link.h"

namespace iou {

class Session_t;

// The link to a receiver on the USB bus. After a BadUsbDevice_t, as when the cable is pulled, it stays broken.
//
// A send heeds the abort event only once it has been stuck for three seconds, so a cancelled transfer can still take
// its leave of the receiver.
class UsbLink_t final : public iol::Link_t {
public:
    // Opens the receiver and starts the session: BadUsbDevice_t, or glo::Timeout_t when it does not answer.
    UsbLink_t(thr::Event_t const& abortEvent, std::string const& path);
    ~UsbLink_t() override;

    std::uint32_t UnitId() const;
    std::uint32_t MaxPacketSize() const;  // The largest payload that the receiver takes; at least 6.

    void SendFrameWithTimeout(iol::Frame_t const& frame, std::int32_t timeout) override;
    iol::Frame_t GetFrameWithTimeout(std::int32_t timeout) override;
    glo::Optional_t<iol::Frame_t> PollFrame() override;

private:
    Deadline_t Now() const override;

    std::unique_ptr<Session_t> mSession;
};

}  // namespace iou
