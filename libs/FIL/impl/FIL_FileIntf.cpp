#include "FIL_FileIntf.h"

#include <vector>

#include "THR_Event.h"
#include "THR_Progress.h"

namespace fil {

void CopyFile(FileIntf_t& source, FileIntf_t& destination, std::uint32_t chunkSize) {
    std::vector<std::uint8_t> chunk(chunkSize);
    while (std::uint32_t const count = source.Read(chunk.data(), chunkSize)) destination.Write(chunk.data(), count);
}

void CopyFile(FileIntf_t& source, FileIntf_t& destination, thr::Progress_t& progress, thr::Event_t const& cancel,
              std::uint32_t chunkSize) {
    std::vector<std::uint8_t> chunk(chunkSize);
    while (std::uint32_t const count = source.Read(chunk.data(), chunkSize)) {
        if (cancel.Wait(0)) return;
        destination.Write(chunk.data(), count);
        progress += count;
    }
}

}  // namespace fil
