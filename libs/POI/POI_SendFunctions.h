// Delivers a finished VPI file. These give false on failure, having told the user why only where they know.
// A set cancel event raises glo::Terminate_t, and a file to deliver that cannot be looked at win::FileError_t with the
// system's reason. A file that is replaced stays whole until the new one is on the medium,
// unless there is no room for both.
#pragma once

#include <cstddef>
#include <string>

#include "POI_Progress.h"
#include "THR_Event.h"

namespace vdx {
class Device_t;
}

namespace poi {

// Uploads it to a USB receiver, or copies it to its place on a receiver's or a card's volume.
// With a progress, each shows its phases and counts there. Where the file and its place share a file system, the file
// is moved there in place of a copy, so that it is gone after a success. A copy that the system refused sets
// `systemError` to its reason, an errno; it is 0 otherwise.
bool Send(std::wstring const& file, vdx::Device_t const& device, thr::Event_t const& cancel = {},
          Progress_t* progress = nullptr, int* systemError = nullptr);

// As "POI.VPI" in the folder, which is created if need be.
bool Send(std::wstring const& file, std::wstring const& folder, thr::Event_t const& cancel = {},
          Progress_t* progress = nullptr, int* systemError = nullptr);

bool SavePoi(std::wstring const& file, std::wstring const& destination, thr::Event_t const& cancel = {},
             Progress_t* progress = nullptr);

std::wstring GetSuccessStr(vdx::Device_t const& device, std::size_t count);
std::wstring GetSuccessStr(std::wstring const& folder, std::size_t count);

}  // namespace poi
