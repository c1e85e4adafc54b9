/*
 * Runs the conversation with a receiver. Sends and waits pump the device in short slices, and the
 * pipes' callbacks change the session's state during those calls: a finished write clears
 * mIsWritePending, packets fill mQueue, and failures set mError, which the waiting loops check.
 * The constructor opens the device, then gets the unit id, then the packet size.
 */
#include "IOU_Session.h"

#include <algorithm>
#include <utility>

#include "IOU_Exception.h"
#include "IOU_Log.h"

namespace iou {
namespace {

using platform::UsbTime_t;

// Milliseconds.
constexpr UsbTime_t cYear = UsbTime_t{365} * 24 * 60 * 60 * 1000;
constexpr std::int32_t cStartTimeout = 500;
constexpr std::int32_t cSlice = 50;         // How long a wait sleeps without looking at the abort event.
constexpr std::int32_t cWriteGrace = 3000;  // How long a write goes on whatever the abort event says.

constexpr int cStartTries = 3;
constexpr std::uint32_t cDefaultMaxPacketSize = 255;
constexpr std::uint32_t cLeastMaxPacketSize = 6;  // An upload's offset and two bytes of its data.

UsbTime_t Now() {
    return platform::Usb().Now();
}

}  // namespace

UsbTime_t ConvertDurationToAbsoluteTime(std::int32_t timeout) {
    return Now() + (timeout == thr::gcWaitForever ? cYear : timeout);
}

Session_t::Session_t(std::string const& path, std::int32_t timeout, thr::Event_t const& abortEvent)
    : mAbortEvent(abortEvent) {
    Log("Constructing Session\n");
    try {
        UsbTime_t const deadline = ConvertDurationToAbsoluteTime(timeout);
        // The pipes report into this session while it is still being built, which works because
        // mDevice is its last member.
        mDevice.emplace(path, *this);
        // Device_t records a failure to open instead of throwing it.
        CheckForError();
        mUnitId = StartSession(deadline);
        mMaxPacketSize = AskMaxPacketSize(deadline);
    } catch (...) {
        Log("iou::Session_t::Session_t - Failed\n");
        throw;
    }
    Log("Session constructed.\n");
}

Session_t::~Session_t() {
    mDevice.reset();
    Log("Session ended.\n");
}

void Session_t::SendFrameWithTimeout(iol::Frame_t const& frame, Layer_t layer, UsbTime_t deadline) {
    CheckForError();
    // Set before the write starts, so that a completion cannot be overwritten.
    mIsWritePending = true;
    mDevice->WriteAsync(MakeBlock(layer, frame));
    bool const isAborted = !WaitForWrite(deadline);

    bool const isUnfinished = std::exchange(mIsWritePending, false);
    if (isUnfinished) mDevice->AbortWrite();
    // An error outranks an abort, and an abort outranks a time-out.
    CheckForError();
    if (isAborted) throw glo::Terminate_t();
    if (isUnfinished) {
        Log("iou::Session_t::SendFrameWithTimeout - Timed out waiting to send frame\n");
        throw glo::Timeout_t();
    }
    Log("SendFrameWithTimeout complete. Layer: ", layer, " Id: ", frame.Id(), " Size: ", frame.Payload().size(), "\n");
}

iol::Frame_t Session_t::GetFrameWithTimeout(UsbTime_t deadline) {
    if (auto const frame = TryGetFrame(deadline); frame.IsKnown()) return frame.Value();
    Log("Session_t::GetFrameWithTimeout - Timed out waiting to receive frame\n");
    throw glo::Timeout_t();
}

glo::Optional_t<iol::Frame_t> Session_t::TryGetFrame(UsbTime_t deadline) {
    auto const received = WaitForFrameWithTimeout(deadline);
    if (!received) return {};
    iol::Frame_t const& frame = received->frame;
    Log("GetFrameWithTimeout complete. Id: ", frame.Id(), " Size: ", frame.Payload().size(), "\n");
    return frame;
}

bool Session_t::Succeeded(platform::UsbResult_t result, glo::Origin_t origin) {
    // Cancelling is our own doing, as when a write times out; counted as an error it would break
    // the session for good.
    if (result == platform::UsbResult_t::Success || result == platform::UsbResult_t::Cancelled) return true;
    ReportErrorWithCode(result, origin);
    return false;
}

std::uint32_t Session_t::StartSession(UsbTime_t deadline) {
    for (int attempt = 0; attempt < cStartTries; ++attempt) {
        // A silent receiver is asked at about 0, 500 and 1000 ms and given up at 1500, or sooner
        // at the deadline. A wrong answer uses up its try at once, and a send that times out is
        // not retried.
        UsbTime_t const limit = std::min(deadline, Now() + cStartTimeout);
        if (auto const unitId = AskNumber(gcStartSession, gcSessionStarted, limit)) return *unitId;
    }
    Log("iou::Session_t::Session_t timed out waiting for start session response\n");
    throw glo::Timeout_t();
}

std::uint32_t Session_t::AskMaxPacketSize(UsbTime_t deadline) {
    std::uint32_t const reported = AskNumber(gcPacketSizeRequest, gcPacketSizeReply, deadline).value_or(0);
    // The reported size includes the header. Comparing before subtracting keeps a small number
    // from wrapping around; no usable answer counts as 0 and gives 255.
    return reported < gcHeaderSize + cLeastMaxPacketSize ? cDefaultMaxPacketSize : reported - gcHeaderSize;
}

// Only the next packet counts as the answer, whatever it is.
std::optional<std::uint32_t> Session_t::AskNumber(std::uint16_t requestId, std::uint16_t replyId, UsbTime_t deadline) {
    SendFrameWithTimeout(iol::Frame_t(requestId), Layer_t::TransportLayer, deadline);
    auto const reply = WaitForFrameWithTimeout(deadline);
    if (!reply || reply->layer != Layer_t::TransportLayer || reply->frame.Id() != replyId) return std::nullopt;

    std::uint32_t number = 0;
    if (reply->frame.Payload().size() != sizeof number) return std::nullopt;
    iol::FrameStream_t(reply->frame) >> number;
    return number;
}

// False when the abort event ended the wait. It may do so only late, for half a packet would garble the next one.
bool Session_t::WaitForWrite(UsbTime_t deadline) {
    UsbTime_t const endOfGrace = Now() + cWriteGrace;
    // True covers completion, an error and a passed deadline alike; the caller tells them apart by
    // mError and mIsWritePending.
    for (bool hasTime = true; hasTime && mIsWritePending && !ErrorOccurred(); hasTime = PumpSlice(deadline)) {
        if (Now() > endOfGrace && mAbortEvent.Wait(0)) return false;
    }
    return true;
}

std::optional<Session_t::Received_t> Session_t::WaitForFrameWithTimeout(UsbTime_t deadline) {
    // The queue is checked before the time, so a frame that arrives in the last slice still
    // counts. Even a deadline already past gets one pump, which makes the call a poll.
    for (bool hasTime = true;; hasTime = PumpSlice(deadline)) {
        CheckForError();
        mAbortEvent.ThrowIfSet();
        if (!mQueue.empty()) break;
        if (!hasTime) return std::nullopt;
    }
    Received_t oldest = std::move(mQueue.front());
    mQueue.pop_front();
    return oldest;
}

// False once the deadline has passed. Even then it has handled what was pending.
bool Session_t::PumpSlice(UsbTime_t deadline) {
    // With 20 ms left it waits at most 20, with 400 left at most 50, after which the loops can
    // look at the abort event again.
    mDevice->Pump(std::min(deadline, Now() + cSlice));
    return Now() < deadline;
}

void Session_t::CheckForError() const {
    // mError is never cleared, so later sends and reads fail too.
    if (mError) throw BadUsbDevice_t(mError->code, mError->origin);
}

}  // namespace iou
