#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "GLO_Assert.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "IOL_Frame.h"
#include "IOU_Device.h"
#include "IOU_UsbPacket.h"
#include "Platform_Usb.h"
#include "THR_Event.h"

namespace iou {

// The deadline that lies so many milliseconds ahead; a year for thr::gcWaitForever.
platform::UsbTime_t ConvertDurationToAbsoluteTime(std::int32_t timeout);

// The conversation with one receiver, from the start-session exchange on. Its pipes record their errors here, and
// from the first one on every operation raises BadUsbDevice_t.
class Session_t : glo::NonCopyable_t {
public:
    Session_t(std::string const& path, std::int32_t timeout, thr::Event_t const& abortEvent);
    ~Session_t();

    std::uint32_t UnitId() const { return mUnitId; }
    std::uint32_t MaxPacketSize() const { return mMaxPacketSize; }

    void SendFrameWithTimeout(iol::Frame_t const& frame, Layer_t layer, platform::UsbTime_t deadline);
    iol::Frame_t GetFrameWithTimeout(platform::UsbTime_t deadline);
    glo::Optional_t<iol::Frame_t> TryGetFrame(platform::UsbTime_t deadline);

    // For the device and its pipes.
    bool ErrorOccurred() const { return mError.has_value(); }
    void ReportErrorWithCode(platform::UsbResult_t code, glo::Origin_t origin = {}) { mError = {code, origin}; }
    void ReportError(glo::Origin_t origin = {}) { ReportErrorWithCode({}, origin); }
    bool Succeeded(platform::UsbResult_t result, glo::Origin_t origin = {});  // Reports the error if not.
    void SavePacket(Layer_t layer, iol::Frame_t const& frame) { mQueue.push_back({layer, frame}); }
    void CompleteWrite() { mIsWritePending = false; }

private:
    struct Error_t {
        platform::UsbResult_t code;
        glo::Origin_t origin;
    };

    struct Received_t {
        Layer_t layer;
        iol::Frame_t frame;
    };

    std::uint32_t StartSession(platform::UsbTime_t deadline);
    std::uint32_t AskMaxPacketSize(platform::UsbTime_t deadline);
    std::optional<std::uint32_t> AskNumber(std::uint16_t requestId, std::uint16_t replyId,
                                           platform::UsbTime_t deadline);

    bool WaitForWrite(platform::UsbTime_t deadline);
    std::optional<Received_t> WaitForFrameWithTimeout(platform::UsbTime_t deadline);
    bool PumpSlice(platform::UsbTime_t deadline);
    void CheckForError() const;

    thr::Event_t mAbortEvent;
    std::uint32_t mUnitId = 0;
    std::uint32_t mMaxPacketSize = 0;
    std::deque<Received_t> mQueue;
    bool mIsWritePending = false;
    std::optional<Error_t> mError;
    std::optional<Device_t> mDevice;
};

}  // namespace iou
