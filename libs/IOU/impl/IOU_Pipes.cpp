/*
 * Moves bytes between the endpoints and the session by asynchronous transfers, where each
 * completion decides on the next step. Incoming reads are joined into packets and queued in the
 * session, but a data-available notice on the interrupt pipe starts the bulk pipe instead. An
 * outgoing block that gets through ends in CompleteWrite.
 */
#include "IOU_Pipes.h"

#include <functional>
#include <span>
#include <utility>

#include "IOU_Log.h"
#include "IOU_Session.h"
#include "IOU_UsbPacket.h"

namespace iou {

using platform::UsbResult_t;

InPipe_t::InPipe_t(Session_t& session, platform::UsbDevice_t& usb, platform::UsbEndpoint_t endpoint, InPipe_t* bulkPipe)
    : mSession(session), mUsb(usb), mEndpoint(endpoint), mBulkPipe(bulkPipe) {}

void InPipe_t::Start() {
    // A start during a read only notes the wish, so mReadBuffer never serves two reads at once.
    mIsRestartWanted = std::exchange(mIsStarted, true);
    if (!mIsRestartWanted) ReadAsync();
}

void InPipe_t::ReadAsync() {
    UsbResult_t const result =
        mUsb.Submit(mEndpoint, mReadBuffer, std::bind_front(&InPipe_t::CompleteReadOfSize, this));
    Log(Name(), " ReadPipeAsync IOResult: ", result, "\n");
    mSession.Succeeded(result);
}

void InPipe_t::CompleteReadOfSize(std::size_t count, UsbResult_t result) {
    Log(Name(), " CompleteReadOfSize Bytes: ", count, " IOResult: ", result, "\n");
    if (!mSession.Succeeded(result)) return;

    mAssembly.insert(mAssembly.end(), mReadBuffer.begin(), mReadBuffer.begin() + count);
    if (mAssembly.empty()) {
        // A read of no bytes with nothing assembled ends a bulk run, unless more was announced
        // meanwhile; that wish is then used up. The interrupt pipe goes on.
        mIsStarted = mBulkPipe || std::exchange(mIsRestartWanted, false);
    } else if (count < mcReadSize) {
        // A read below 4096 ends the packet: 5000 bytes come as 4096 and 904, and exactly 4096 are
        // closed by an empty read.
        DeliverPacket();
        mAssembly.clear();
    }
    if (mIsStarted) ReadAsync();
}

void InPipe_t::DeliverPacket() {
    auto const header = MakeUsbPacket(mAssembly);
    if (!header) return;
    if (header->layer != Layer_t::TransportLayer || header->id != gcDataAvailable) {
        mSession.SavePacket(header->layer, iol::Frame_t(header->id, std::span(mAssembly).subspan(gcHeaderSize)));
    } else if (mBulkPipe) {
        mBulkPipe->Start();
    }
}

void InPipe_t::AbortPipe() {
    Log(Name(), " AbortPipe\n");
    mUsb.Cancel(mEndpoint);
}

OutPipe_t::OutPipe_t(Session_t& session, platform::UsbDevice_t& usb, platform::UsbEndpoint_t endpoint)
    : mSession(session), mUsb(usb), mEndpoint(endpoint) {
    Log("Out Pipe Constructed.\n");
}

OutPipe_t::~OutPipe_t() {
    AbortPipe();
    Log("Out Pipe Destructed.\n");
}

void OutPipe_t::WriteAsync(std::vector<std::uint8_t> bytes) {
    // The member keeps the bytes alive after this call returns, while the transfer is still under
    // way.
    mWriteBuffer = std::move(bytes);
    UsbResult_t const result =
        mUsb.Submit(mEndpoint, mWriteBuffer, std::bind_front(&OutPipe_t::CompleteWriteAsyncOfSize, this));
    Log("Out WriteAsync Bytes: ", mWriteBuffer.size(), " IOResult: ", result, "\n");
    mSession.Succeeded(result);
}

void OutPipe_t::CompleteWriteAsyncOfSize(std::size_t count, UsbResult_t result) {
    Log("Out CompleteWriteAsyncOfSize Bytes: ", count, " IOReturn: ", result, "\n");
    if (!mSession.Succeeded(result)) return;

    // Only a short USB packet tells the receiver that the block has ended.
    if (count != 0 && count % mEndpoint.maxPacketSize == 0) {
        // With a packet size of 64, a block of 128 is followed by an empty write, whose count of 0
        // then completes it; 100 bytes complete at once.
        WriteAsync({});
    } else {
        mSession.CompleteWrite();
    }
}

void OutPipe_t::AbortPipe() {
    Log("Out AbortPipe\n");
    mUsb.Cancel(mEndpoint);
}

}  // namespace iou
