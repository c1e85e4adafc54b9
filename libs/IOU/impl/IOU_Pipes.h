// The pipes of an open receiver. They raise nothing: what goes wrong is recorded in the session.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLO_NonCopyable.h"
#include "Platform_Usb.h"

namespace iou {

class Session_t;

// Puts reads together into packets and hands them to the session. The interrupt pipe reads all the time. The bulk
// pipe reads from a data-available packet on the interrupt pipe until the receiver sends a transfer of no bytes.
class InPipe_t : glo::NonCopyable_t {
public:
    // It is the interrupt pipe when it is given a bulk pipe to start.
    InPipe_t(Session_t& session, platform::UsbDevice_t& usb, platform::UsbEndpoint_t endpoint, InPipe_t* bulkPipe);
    ~InPipe_t() { AbortPipe(); }

    void Start();

private:
    static constexpr std::size_t mcReadSize = 4096;

    char const* Name() const { return mBulkPipe ? "Interrupt" : "Bulk"; }
    void ReadAsync();
    void CompleteReadOfSize(std::size_t count, platform::UsbResult_t result);
    void DeliverPacket();
    void AbortPipe();

    Session_t& mSession;
    platform::UsbDevice_t& mUsb;
    platform::UsbEndpoint_t mEndpoint;
    InPipe_t* mBulkPipe;
    bool mIsStarted = false;
    bool mIsRestartWanted = false;  // More data were announced while it was reading.
    std::vector<std::uint8_t> mAssembly;
    std::array<std::uint8_t, mcReadSize> mReadBuffer{};
};

class OutPipe_t : glo::NonCopyable_t {
public:
    OutPipe_t(Session_t& session, platform::UsbDevice_t& usb, platform::UsbEndpoint_t endpoint);
    ~OutPipe_t();

    void WriteAsync(std::vector<std::uint8_t> bytes);
    void AbortPipe();

private:
    void CompleteWriteAsyncOfSize(std::size_t count, platform::UsbResult_t result);

    Session_t& mSession;
    platform::UsbDevice_t& mUsb;
    platform::UsbEndpoint_t mEndpoint;
    std::vector<std::uint8_t> mWriteBuffer;
};

}  // namespace iou
