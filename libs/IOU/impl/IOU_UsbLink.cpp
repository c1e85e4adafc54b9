/*
 * Forwards the link's work to a session created in the constructor, after turning relative
 * timeouts into the absolute deadlines that the session takes.
 */
#include "IOU_UsbLink.h"

#include "IOU_Session.h"

namespace iou {
namespace {

constexpr std::int32_t cDefaultTimeout = 3000;

}  // namespace

UsbLink_t::UsbLink_t(thr::Event_t const& abortEvent, std::string const& path)
    : Link_t(abortEvent, cDefaultTimeout), mSession(std::make_unique<Session_t>(path, Timeout(), abortEvent)) {}

// Deleting the session needs the complete Session_t, which is included here.
UsbLink_t::~UsbLink_t() = default;

std::uint32_t UsbLink_t::UnitId() const {
    return mSession->UnitId();
}

std::uint32_t UsbLink_t::MaxPacketSize() const {
    return mSession->MaxPacketSize();
}

void UsbLink_t::SendFrameWithTimeout(iol::Frame_t const& frame, std::int32_t timeout) {
    mSession->SendFrameWithTimeout(frame, Layer_t::ApplicationLayer, ConvertDurationToAbsoluteTime(timeout));
}

iol::Frame_t UsbLink_t::GetFrameWithTimeout(std::int32_t timeout) {
    return mSession->GetFrameWithTimeout(ConvertDurationToAbsoluteTime(timeout));
}

// A deadline of now has already come, so the session is given no time to wait for a frame.
glo::Optional_t<iol::Frame_t> UsbLink_t::PollFrame() {
    return mSession->TryGetFrame(Now());
}

UsbLink_t::Deadline_t UsbLink_t::Now() const {
    return platform::Usb().Now();
}

}  // namespace iou
