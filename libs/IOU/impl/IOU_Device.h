#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GLO_NonCopyable.h"
#include "IOU_Pipes.h"
#include "Platform_Usb.h"

namespace iou {

// An open receiver with its three pipes. A failure to open is recorded in the session, and then it must not be used.
class Device_t : glo::NonCopyable_t {
public:
    Device_t(std::string const& path, Session_t& session);
    ~Device_t() { Cleanup(); }

    void WriteAsync(std::vector<std::uint8_t> bytes) { mOutPipe->WriteAsync(std::move(bytes)); }
    void AbortWrite() { mOutPipe->AbortPipe(); }
    void Pump(platform::UsbTime_t deadline);  // The pipes make progress only in here.

private:
    void Open(std::string const& path);
    void Cleanup();

    Session_t& mSession;
    std::unique_ptr<platform::UsbDevice_t> mUsb;
    std::optional<InPipe_t> mBulkPipe;
    std::optional<InPipe_t> mInterruptPipe;
    std::optional<OutPipe_t> mOutPipe;
};

}  // namespace iou
