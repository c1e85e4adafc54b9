/*
 * Delivers a finished points file, either through a receiver's link or as a file on a card, a mass
 * storage device or in a folder. Send chooses by the device's type, and the ways that end in a
 * file meet in CopyVpiData, which tries to move the file, then makes room, then copies. False
 * means it was not delivered, with the system's reason or 0 in systemError; a cancel leaves by
 * exception. If the old file has to go first, a KeptCopy_t holds it until the new one is there,
 * and PutBack restores it on failure.
 */
#include "POI_SendFunctions.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

#include "AFX_Message.h"
#include "BIN_FileStream.h"
#include "IOA_Channel.h"
#include "IOA_FileSender.h"
#include "IOL_Exception.h"
#include "IOU_Exception.h"
#include "POI_KeptCopy.h"
#include "POI_Messages.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Process.h"
#include "VDX_Gps.h"
#include "VDX_RemovableMedia.h"
#include "VDX_TaldexMassStorage.h"
#include "WIN_Exception.h"
#include "WIN_FileUtil.h"
#include "WIN_Path.h"

namespace poi {
namespace {

constexpr std::uint16_t cPoiRegion = 46;
constexpr wchar_t cFileName[] = L"POI.VPI";
constexpr wchar_t cFolderOnCard[] = L"Taldex/POI/";

constexpr wchar_t cUnsupportedDevice[] = L"This version of Quillmark does not support the selected device.";
constexpr wchar_t cReceiverIsFull[] =
    L"There is not enough space on the GPS to store all of the Points of Interest.  "
    L"Please reduce the number of points to send and try again.";
constexpr wchar_t cCardIsFull[] =
    L"To successfully perform this transfer, %1$@ must be free on your card.  "
    L"It appears that the card only has %2$@ free space, however.\n\n"
    L"Please free up some space on the card and try again.";
constexpr wchar_t cLongErase[] =
    L"The receiver is erasing its memory, which can take a while. Ctrl-C stops, but leaves the receiver's old Points "
    L"of Interest erased.";
constexpr wchar_t cInstalled[] =
    L"Congratulations! You have succesfully installed %1$@ Points of Interest on your %2$@.";
constexpr wchar_t cSaved[] = L"Congratulations! You have succesfully saved %1$@ Points of Interest to %2$@.";

// These three are in the devices' table.
constexpr wchar_t cErrorStatus[] =
    L"The GPS has returned an error status while receiving data packets.\n"
    L"This could be due to a malfunction in the GPS or an error in this application.\n\n"
    L"If this error continues to occur, please contact TALDEX Technical Support.";
constexpr wchar_t cCannotProgram[] =
    L"The GPS is unable to program the requested memory region.\n"
    L"This could be due to an incompatibility between this application and the GPS.\n\n"
    L"If this error continues to occur, please contact TALDEX Technical Support.";
constexpr wchar_t cCannotCommunicate[] =
    L"There was an error communicating with your device.\n"
    L"Please make sure your device is plugged in and turned on.\n"
    L"If errors continue to occur, you may need to restart your device.";

void ReportDeviceError(wchar_t const* message) {
    afx::Ask(win::Localized({message, L"VDX"}), afx::gcWarning);
}

// Shows the upload's phases as the load's own.
class UploadProgress_t final : public ioa::Progress_t {
public:
    // May be null, and then nothing is shown.
    explicit UploadProgress_t(poi::Progress_t* shown) : mShown(shown) {}

private:
    void Update() const override {
        if (!mShown) return;
        // Every phase other than the sending of the data itself is shown as erasing.
        Phase_t const phase = Phase() == ioa::Phase_t::RegionData ? Phase_t::Sending : Phase_t::Erasing;
        // The phase is set only when it or the total changes; other updates just move the count.
        if (mShown->Phase() != phase || mShown->Total() != Total()) mShown->Phase(phase, Total());
        mShown->Completed(Completed());
    }

    poi::Progress_t* mShown;
};

bool Upload(bin::istream& data, iol::Link_t& link, Progress_t* shown) {
    std::uint32_t const size = data.RemainingSize();
    ioa::Channel_t channel(link);
    // A receiver that cannot tell its room is taken to have enough: ValueOr(size) then gives size,
    // which is not less than itself. The upload itself has to show whether it fits.
    if (channel.Protocols().SupportsRegionSizeQuery() && channel.GetRgnSize(cPoiRegion).ValueOr(size) < size) {
        afx::Tell(Text(cReceiverIsFull));
        return false;
    }
    UploadProgress_t progress(shown);
    ioa::FileSender_t sender(link);
    sender.OnLongErase([] { afx::Tell(Text(cLongErase)); });
    sender.Send(cPoiRegion, size, data, progress);
    return true;
}

bool SendVpiDataToGps(std::wstring const& file, vdx::Gps_t const& gps, thr::Event_t const& cancel, Progress_t* progress,
                      int& systemError) {
    // The size is sent as 32 bits, so a larger file would be announced with a wrong one.
    if (win::LookAt(file).size > UINT32_MAX) throw glo::OutOfRange_t();
    bin::ifstream data(file);
    if (!data) throw win::FileError_t(file, data.SystemError());

    // Once the upload has begun, the receiver's old points are gone.
    cancel.ThrowIfSet();
    try {
        // What GetLink returns lives until the end of this statement, and so through the whole
        // upload.
        return Upload(data, *gps.GetLink(cancel), progress);
    } catch (iol::Abort_t const& abort) {
        // Here our own file failed, not the receiver, so the reason comes from the stream and no
        // device message is shown.
        if (abort.Cause() == iol::Abort_t::Cause_t::ReadFailed) systemError = data.SystemError();
        if (abort.Cause() == iol::Abort_t::Cause_t::UnexpectedStatus) ReportDeviceError(cErrorStatus);
        if (abort.Cause() == iol::Abort_t::Cause_t::RegionRefused) ReportDeviceError(cCannotProgram);
    } catch (glo::CommunicationsError_t const& error) {
        ReportDeviceError(cCannotCommunicate);
        // Only this kind of error carries a code that can be turned into a system error; for
        // others the reason stays 0.
        if (auto const* const usb = dynamic_cast<iou::BadUsbDevice_t const*>(&error)) {
            systemError = platform::SystemErrorOf(usb->Code());
        }
    }
    return false;
}

// Gives false, with the system's reason where it gave one.
bool Failed(int& systemError, int reason = platform::LastError()) {
    // The default reason is read at the moment of the call, so nothing that could change the last
    // error may come between the failure and Failed.
    systemError = reason;
    return false;
}

using KeptFile_t = std::unique_ptr<KeptCopy_t>;

// The file that is there is given up only when both do not fit, and then a copy of it is kept until the new one is in
// its place.
bool MakeRoom(std::uint64_t size, std::wstring const& destination, int& systemError, KeptFile_t& kept) {
    // Looks at the entry itself, not at what a link leads to, since it is the entry that would be
    // replaced.
    platform::EntryInfo_t const old = platform::InspectLink(destination);
    if (old.kind == platform::EntryKind_t::Folder) return Failed(systemError, EISDIR);
    // The dot makes a bare file name work too: its folder is empty, and "." is then the current
    // one.
    auto const free = platform::FreeSpace(win::WPath_t(destination).Folder() + L'.');
    if (!free) return Failed(systemError);
    // The comparison is strict, so a file that would fill the space to the last byte does not
    // count as fitting.
    if (size < *free) return true;
    if (old.kind == platform::EntryKind_t::Unknown) return Failed(systemError, old.error);  // Its size is not known.
    // With 4 MB free and an old file of 8 MB, a new one of 10 MB is not below 4 but is below 12,
    // so the old one has to go first.
    if (size < *free + old.size) {
        // The copy's record names the place whatever folder a later load runs in.
        auto const folder = platform::ResolvePath(win::WPath_t(destination).Folder() + L'.');
        if (!folder) return Failed(systemError);
        // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is the
        // name.
        std::wstring const name = destination.substr(destination.rfind(L'/') + 1);
        // The copy must exist before the old file is removed below. The slash is added only where
        // it is missing, as the root folder already ends with one.
        kept = std::make_unique<KeptCopy_t>(*folder + (folder->ends_with(L'/') ? L"" : L"/") + name);
        if (platform::Remove(destination)) return true;
        // Read before the reset, whose own work could change the last error.
        int const error = platform::LastError();
        // The old file is still in its place, so the copy is not needed, and the caller must not
        // find one to put back.
        kept.reset();
        return Failed(systemError, error);
    }

    // systemError stays 0 here, as the message has already told the user the reason. The free
    // space it names includes what the old file would give back.
    afx::Tell(Text(cCardIsFull, {win::FileSizeString(size), win::FileSizeString(*free + old.size)}));
    return false;
}

// Puts the old file back after the new one failed, for the reason given (0 for a cancel). OldFileLost_t when that fails
// too.
void PutBack(KeptFile_t& kept, std::wstring const& destination, int failure) {
    int error = 0;
    try {
        if (win::CopyFile(kept->Path(), destination, true)) return;
        error = platform::LastError();
    } catch (win::UnsyncedFile_t const&) {
        return;  // It is back, though the medium may not have it yet.
    }
    // Reached only when the old file is not back. The exception carries both reasons: why the new
    // file failed, and why the old one could not be restored.
    throw OldFileLost_t(destination, kept->Keep(), failure, error);
}

bool CopyVpiData(std::wstring const& file, std::wstring const& destination, thr::Event_t const& cancel,
                 Progress_t* progress, int& systemError) {
    // Cleared first, so that the refusals below, which have no system reason, do not pass on an
    // old one.
    systemError = 0;
    platform::EntryInfo_t const source = win::LookAt(file);
    // The progress counts in 32 bits, and the limit makes the casts below exact.
    if (source.kind != platform::EntryKind_t::File || source.size > UINT32_MAX || destination.empty()) return false;
    cancel.ThrowIfSet();
    try {
        win::EnsureValidPath(destination);
    } catch (win::FileError_t const& error) {
        return Failed(systemError, error.SystemError());
    }
    // Comes after EnsureValidPath, so the folder is there to be searched, and before the free
    // space is measured, so that what the drafts held counts as free.
    platform::RemoveAbandonedDrafts(win::WPath_t(destination).Folder());
    if (progress) progress->Phase(Phase_t::Copying, static_cast<std::uint32_t>(source.size));
    // On the same file system the file itself goes there, which needs neither a copy nor room for both.
    switch (platform::MoveInPlace(file, destination)) {
        case platform::Moved_t::InPlace:
            // A move has no steps in between, so the progress goes straight to its end.
            if (progress) progress->Completed(static_cast<std::uint32_t>(source.size));
            return true;
        // The file is in its place and no longer at its source, so going on to copy it would fail.
        // The caller learns that it may not be on the medium yet.
        case platform::Moved_t::InPlaceUnsynced: throw win::UnsyncedFile_t(destination, platform::LastError());
        case platform::Moved_t::No: break;
    }
    KeptFile_t kept;
    if (!MakeRoom(source.size, destination, systemError, kept)) return false;
    try {
        // The cancel is checked as the copy proceeds, and its exception passes out through
        // CopyFile. An UnsyncedFile_t is not caught here: the new file is then in its place, so
        // the old one is not put back.
        if (win::CopyFile(file, destination, true, [&](std::uint64_t copied) {
                cancel.ThrowIfSet();
                if (progress) progress->Completed(static_cast<std::uint32_t>(copied));
            })) {
            return true;
        }
    } catch (glo::Terminate_t const&) {
        // If this fails too, OldFileLost_t goes out instead of the cancel, since losing the old
        // file matters more to the user.
        if (kept) PutBack(kept, destination, 0);
        throw;
    }
    // Taken before PutBack, whose own copying could change the last error.
    int const error = platform::LastError();
    if (kept) PutBack(kept, destination, error);
    return Failed(systemError, error);
}

// As with a device description, a link could lead off the card.
bool IsOnCard(std::wstring const& volumePrefix) {
    std::wstring path = volumePrefix;
    // Looks at "Taldex" and then at "Taldex/POI" below the prefix, since a link at either step
    // could lead elsewhere. A folder that does not exist yet passes, and CopyVpiData makes it. The
    // prefix itself is not looked at.
    for (std::wstring const& name : win::PathComponents(cFolderOnCard)) {
        path = win::JoinPath(path, name);
        if (platform::InspectLink(path).kind == platform::EntryKind_t::Link) return false;
    }
    return true;
}

}  // namespace

bool Send(std::wstring const& file, vdx::Device_t const& device, thr::Event_t const& cancel, Progress_t* progress,
          int* systemError) {
    int ignored = 0;
    // Gives the code below a place for the reason even if the caller passed null.
    int& error = systemError ? *systemError : ignored;
    error = 0;
    if (auto const* const gps = dynamic_cast<vdx::Gps_t const*>(&device)) {
        return SendVpiDataToGps(file, *gps, cancel, progress, error);
    }
    if (auto const* const card = dynamic_cast<vdx::RemovableMedia_t const*>(&device)) {
        // With a link in the way nothing is sent, and the result is false with no system reason.
        return IsOnCard(card->VolumePrefix()) &&
               Send(file, card->VolumePrefix() + cFolderOnCard, cancel, progress, &error);
    }
    if (auto const* const storage = dynamic_cast<vdx::TaldexMassStorage_t const*>(&device)) {
        std::wstring location;
        try {
            // This can fail before there is a path to copy to, so its error is turned into the
            // same false and reason that CopyVpiData gives.
            location =
                storage->LocationForXfer(vdx::gcCustomPOI, vdx::gcVPI, L"Taldex", L"poi", vdx::XferDirection_t::ToUnit);
        } catch (win::FileError_t const& failure) {
            return Failed(error, failure.SystemError());
        }
        return CopyVpiData(file, location, cancel, progress, error);
    }
    afx::Tell(Text(cUnsupportedDevice));
    return false;
}

// The folder gets the file under its fixed name, whatever the source is called.
bool Send(std::wstring const& file, std::wstring const& folder, thr::Event_t const& cancel, Progress_t* progress,
          int* systemError) {
    int ignored = 0;
    return CopyVpiData(file, win::JoinPath(folder, cFileName), cancel, progress, systemError ? *systemError : ignored);
}

// Takes the full path of the new file, not a folder, and does not pass on the system's reason when
// it gives false.
bool SavePoi(std::wstring const& file, std::wstring const& destination, thr::Event_t const& cancel,
             Progress_t* progress) {
    int ignored = 0;
    return CopyVpiData(file, destination, cancel, progress, ignored);
}

OldFileLost_t::OldFileLost_t(std::wstring destination, std::wstring copy, int failure, int systemError,
                             glo::Origin_t origin)
    : Exception_t(destination, origin),
      mDestination(std::move(destination)),
      mCopy(std::move(copy)),
      mFailure(failure),
      mSystemError(systemError) {}

std::wstring GetSuccessStr(vdx::Device_t const& device, std::size_t count) {
    return Text(cInstalled, {std::to_wstring(count), device.DisplayName()});
}

std::wstring GetSuccessStr(std::wstring const& folder, std::size_t count) {
    return Text(cSaved, {std::to_wstring(count), folder});
}

}  // namespace poi
