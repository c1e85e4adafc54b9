/*
 * Writes one region of a receiver in three steps: a request, a wait for the status answer, then
 * the data and a completion packet. The steps must run in this order over one link. The work of
 * each step goes through CompleteIfInterrupted, which still sends the completion packet if a
 * cancel or a link exception stops the step, and then passes the first exception on. File bytes
 * are read in chunks, and a chunk that reaches over a page border is split before it is sent.
 */
#include "IOA_FileSender.h"

#include <algorithm>
#include <vector>

#include "IOA_Drain.h"
#include "IOA_RegionPackets.h"
#include "IOU_UsbLink.h"

namespace ioa {
namespace {

using Cause_t = iol::Abort_t::Cause_t;

constexpr std::int32_t cRequestTimeout = 60'000;
constexpr std::int32_t cLongErase = 10'000;
constexpr std::uint32_t cDefaultChunkSize = 250;
constexpr std::uint32_t cOffsetSize = sizeof(RgnData_t::offset);
constexpr std::uint32_t cPageSize = 0x10000;  // No data packet may reach into two pages of the region.

}  // namespace

void FileSender_t::Send(std::uint16_t region, std::uint32_t size, bin::istream& stream, Progress_t& progress) {
    InitializeSend(region);
    WaitForResponse(region, progress);
    CompleteSend(region, size, stream, progress);
}

void FileSender_t::InitializeSend(std::uint16_t region) {
    CompleteIfInterrupted(region, [&] {
        mLink.AbortEvent().ThrowIfSet();  // The last moment at which the old content stays.
        // This send alone passes a time limit of its own; the others here leave it to the link.
        mLink.SendPacket(RgnRequest_t(static_cast<std::int16_t>(region)), cRequestTimeout);
    });
}

void FileSender_t::WaitForResponse(std::uint16_t region, Progress_t& progress) {
    CompleteIfInterrupted(region, [&] {
        progress.Phase(Phase_t::RegionPreparation, 0);
        RgnStatus_t answer;
        try {
            // Only with a callback set does this wait run out after ten seconds. Without one it
            // has no limit, so the handler below does not call an empty callback.
            mLink.GetPacket(answer, mLongEraseNotice ? cLongErase : thr::gcWaitForever);
        } catch (glo::Timeout_t const&) {
            mLongEraseNotice();
            mLink.GetPacket(answer, thr::gcWaitForever);
        }
        if (answer.status != RgnStatus_t::mcReady) throw iol::Abort_t(Cause_t::RegionRefused);
    });
}

void FileSender_t::CompleteSend(std::uint16_t region, std::uint32_t size, bin::istream& stream, Progress_t& progress) {
    CompleteIfInterrupted(region, [&] {
        progress.Phase(Phase_t::RegionData, size);
        SendFileData(stream, size, progress);
    });
    // Outside the wrapper, so that a failure here does not send a second completion packet.
    SendCompletion(region);
}

void FileSender_t::CompleteIfInterrupted(std::uint16_t region, std::function<void()> const& step) {
    auto const tryToComplete = [&] {
        try {
            SendCompletion(region);
        } catch (glo::Exception_t const&) {
            // The caller is told what went wrong first.
        }
    };
    try {
        step();
    } catch (glo::Terminate_t const&) {
        // The event is cleared before the completion packet goes out over the same link. The
        // caller learns of the cancel from the rethrown exception.
        mLink.AbortEvent().Reset();
        tryToComplete();
        throw;
    } catch (iol::Exception_t const&) {
        tryToComplete();
        throw;
    }
}

void FileSender_t::SendFileData(bin::istream& stream, std::uint32_t size, Progress_t& progress) {
    // For a size of 0 the buffer is empty and the loop does not run, so no data packet is sent.
    std::vector<std::uint8_t> chunk(std::min(ChunkSize(), size));
    for (std::uint32_t offset = 0; offset < size;) {
        std::uint32_t const count = std::min(size - offset, static_cast<std::uint32_t>(chunk.size()));
        stream.BinInput(chunk.data(), count);
        // A stream shorter than size ends here: with 200 bytes present, 201 announced and chunks
        // of 48, four chunks go out and the fifth read fails.
        if (stream.fail()) throw iol::Abort_t(Cause_t::ReadFailed);
        SendData(offset, std::span(chunk).first(count));
        offset += count;
        progress.Completed(offset);
    }
}

void FileSender_t::SendData(std::uint32_t offset, std::span<std::uint8_t const> bytes) {
    while (!bytes.empty()) {
        // At offset 65,280 only 256 bytes of the page are left, so a chunk of 4080 goes out as 256
        // and 3824.
        auto const count =
            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), cPageSize - offset % cPageSize));
        SendAndDrain(mLink, RgnData_t(offset, bytes.first(count)), RgnStatus_t::mcId);
        offset += count;
        bytes = bytes.subspan(count);
    }
}

void FileSender_t::SendCompletion(std::uint16_t region) {
    mLink.SendPacket(RgnCmplt_t(static_cast<std::int16_t>(region)));
}

// Always even.
std::uint32_t FileSender_t::ChunkSize() const {
    auto const* const usb = dynamic_cast<iou::UsbLink_t const*>(&mLink);
    // A limit of 4085 leaves 4081 bytes after the offset, which the mask rounds down to 4080.
    return usb ? (usb->MaxPacketSize() - cOffsetSize) & ~1U : cDefaultChunkSize;
}

}  // namespace ioa
