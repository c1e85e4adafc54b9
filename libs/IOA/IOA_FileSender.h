#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "BIN_Stream.h"
#include "IOA_Phase.h"
#include "IOL_Link.h"

namespace ioa {

// Uploads bytes into one of a receiver's memory regions: a request, which erases the region; the receiver's status;
// the data; and a completion packet, without which the receiver would stay in its programming state.
//
// That packet is therefore also sent before iol::Abort_t, iol::BadFrame_t or glo::Terminate_t is passed on, but not
// after an error of the link. The link's abort event cancels, as does a progress display that raises glo::Terminate_t.
class FileSender_t {
public:
    explicit FileSender_t(iol::Link_t& link) : mLink(link) {}

    // Called once when the receiver has been erasing for 10 s; the wait goes on, as erasing may take any time.
    void OnLongErase(std::function<void()> notice) { mLongEraseNotice = std::move(notice); }

    // Exactly `size` bytes from the stream's position on. With none, the region is left empty.
    void Send(std::uint16_t region, std::uint32_t size, bin::istream& stream, Progress_t& progress);

    // The steps of Send().
    void InitializeSend(std::uint16_t region);
    void WaitForResponse(std::uint16_t region, Progress_t& progress);  // For as long as erasing takes.
    void CompleteSend(std::uint16_t region, std::uint32_t size, bin::istream& stream, Progress_t& progress);

private:
    void CompleteIfInterrupted(std::uint16_t region, std::function<void()> const& step);
    void SendFileData(bin::istream& stream, std::uint32_t size, Progress_t& progress);
    void SendData(std::uint32_t offset, std::span<std::uint8_t const> bytes);
    void SendCompletion(std::uint16_t region);
    std::uint32_t ChunkSize() const;

    iol::Link_t& mLink;
    std::function<void()> mLongEraseNotice;
};

}  // namespace ioa
