// Delivers a finished VPI file. These give false on failure, having told the user why only where they know.
// A set cancel event raises glo::Terminate_t, and a file to deliver that cannot be looked at win::FileError_t with the
// system's reason. A file that is replaced stays whole until the new one is on the medium, unless there is no room for
// both: it then makes room once a copy of it is kept in the temporary folder (win::FileError_t when that cannot be
// made), and goes back when the new one fails, or, after a kill, when the next load settles it (POI_KeptCopy.h). Only
// if that fails too is the place left without a file: OldFileLost_t then tells where the copy is.
#pragma once

#include <cstddef>
#include <string>

#include "GLO_Exception.h"
#include "POI_Progress.h"
#include "THR_Event.h"

namespace vdx {
class Device_t;
}

namespace poi {

// The old file made room for the new one, which failed, and could not be put back: its place holds no file.
class OldFileLost_t : public glo::Exception_t {
public:
    OldFileLost_t(std::wstring destination, std::wstring copy, int failure, int systemError, glo::Origin_t origin = {});

    std::wstring const& Destination() const { return mDestination; }
    std::wstring const& Copy() const { return mCopy; }  // The old file's bytes, which stay there.
    int Failure() const { return mFailure; }            // Why the new file failed, an errno; 0 for a cancel.
    int SystemError() const { return mSystemError; }    // Why the old one could not go back; 0 if unknown.

private:
    std::wstring mDestination;
    std::wstring mCopy;
    int mFailure;
    int mSystemError;
};

// Uploads it to a USB receiver, or copies it to its place on a receiver's or a card's volume.
// With a progress, each shows its phases and counts there. Where the file and its place share a file system, the file
// is moved there in place of a copy, so that it is gone after a success. A copy that the system refused, an upload
// cut short by a read of the file that failed, or a USB transfer that the system failed with a known cause sets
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
