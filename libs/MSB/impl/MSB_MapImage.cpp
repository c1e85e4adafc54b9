/*
 * Runs a whole build from the size checks to the finished file. The estimates come first, so that
 * a set that cannot fit is refused before any trimming. The builders then make their files,
 * MapBuilder_t fills an image in a draft file, and the draft replaces the target. The builders and
 * the scratch file are locals of CreateMapImage(), which keeps their files in place until the
 * image is done and removes them on every way out.
 */
#include "MSB_MapImage.h"

#include <new>

#include "DSK_Disk.h"
#include "DSK_Exception.h"
#include "DSK_FileMedia.h"
#include "FIL_Exception.h"
#include "GLO_Exception.h"
#include "GLO_Number.h"
#include "GLO_Resource.h"
#include "MSB_Builders.h"
#include "MSB_MapBuilder.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "WIN_AppMetaData.h"
#include "WIN_Exception.h"
#include "WIN_FileUtil.h"
#include "WIN_Path.h"
#include "WIN_TempFile.h"

namespace vdx {
namespace {

constexpr unsigned cMessageStyle = 48;
constexpr std::uint32_t cCacheBlocks = 32;
// One byte below 4 GiB, the largest size that the 32-bit argument of the geometry search can
// carry.
constexpr std::uint64_t cLargestImage = 0xFFFFFFFF;

constexpr wchar_t cTooLarge[] =
    L"The map set is larger than 4 GB.  %1$@ only supports sending map sets less than 4 GB in size. \nPlease select "
    L"fewer maps and try again.";
constexpr wchar_t cNoSpace[] =
    L"There is not enough free disk space on %1$@.\nPlease free up some space and try again.";
constexpr wchar_t cExcess[] =
    L"The map set is approximately %1$@, but only %2$@ is available in the destination.\nPlease select fewer maps "
    L"and try again.";
constexpr wchar_t cNoMemory[] =
    L"There is not enough memory available on your PC. Please try selecting fewer maps; or increase the amount of "
    L"virtual or physical memory.";

[[noreturn]] void Exit(tui::MessageBoxIntf_t& messages, std::wstring const& text) {
    messages.Show(text, cMessageStyle, 0);
    throw glo::ExitThread_t();
}

std::wstring Message(wchar_t const* text, glo::Items_t<std::wstring> const& items = {}) {
    return win::Localized({text, L"VDX"}, items);
}

// The volume that holds the target, by the folder where its file system is mounted.
std::wstring VolumeOf(std::wstring const& path) {
    // Falls back to the target's folder when no mount point is found, so that the message still
    // names a place.
    return platform::MountPoint(path).value_or(win::WPath_t(path).Folder());
}

// " (REASON)" for an errno, or nothing for 0.
std::wstring ReasonOf(int systemError) {
    return systemError != 0 ? L" (" + platform::SystemReason(systemError) + L")" : std::wstring();
}

}  // namespace

std::wstring ExcessText(std::uint32_t estimate, std::uint64_t available) {
    // Adding 512 rounds to the nearest KB: 1535 bytes give 1, 1536 give 2. The sum is made in 64
    // bits, as an estimate close to 4 GiB would wrap in 32.
    std::uint64_t const estimateKb = (std::uint64_t{estimate} + 512) >> 10;
    std::uint64_t const availableKb = (available + 512) >> 10;
    // The available size alone picks the unit for both figures, so that they can be compared at a
    // glance.
    if (availableKb <= 999) {
        return Message(cExcess, {win::Localized({L"%1$@ KB", L"WIN"}, std::to_wstring(estimateKb)),
                                 win::Localized({L"%1$@ KB", L"WIN"}, std::to_wstring(availableKb))});
    }
    // 5242880 available bytes are 5120 KB and shown in MB with two decimals; 20971520 bytes are
    // 20480 KB and get one.
    int const decimals = availableKb <= 9999 ? 2 : 1;
    auto const megabytes = [decimals](double bytes) {
        return win::Localized({L"%1$@ MB", L"WIN"}, glo::FormatFixed(bytes / 1048576, decimals));
    };
    return Message(cExcess, {megabytes(estimate), megabytes(static_cast<double>(available))});
}

// The whole body is a try block, so the handlers at the end see file errors from every step. By
// the time they run, the locals are destroyed and the draft and temporary files have been dealt
// with.
void CreateMapImage(tui::MessageBoxIntf_t& messages, thr::Progress_t& progress, thr::Event_t const& cancel,
                    MapImagePhaseChangeIntf_t& phases, std::wstring const& targetPath, vdb::Database_t const& database,
                    std::wstring const& targetName, glo::Optional_t<unsigned long long> capacity, bool includeDem,
                    bool fillImage) try {
    win::SmartTempFile_t const scratch(L"doc");
    std::uint32_t estimate = 0;
    try {
        // The scratch path is written again by each estimate and once more by MapBuilder_t; none
        // of them needs the earlier content.
        estimate = MapBuilder_t::GetImageSizeEstimate(database, scratch.Path().c_str(), messages, includeDem);
    } catch (dsk::ExceededMaxDiskSize_t const&) {
        Exit(messages, Message(cTooLarge, win::AppMetaData().ProductName()));
    }
    std::uint32_t const mapsSize = MapBuilder_t::GetMapsSize(database, scratch.Path().c_str(), includeDem);
    if (win::GetFreeDiskSpacePath(targetPath) < estimate) Exit(messages, Message(cNoSpace, VolumeOf(targetPath)));
    // The test leaves the trimmed files out, while the message gives the full estimate. A set
    // whose maps fit but whose trimmed files do not gets past here and ends in dsk::DiskFull_t
    // below.
    if (capacity.IsKnown() && mapsSize > capacity.Value()) Exit(messages, ExcessText(estimate, capacity.Value()));

    phases.BuildingMdr();
    IndexBuilder_t const index(progress, cancel, database);
    phases.BuildingTrf();
    TrafficBuilder_t const traffic(progress, cancel, database);
    TypeBuilder_t const types(cancel, database);
    phases.BuildingImg();
    // The image is built beside the target and takes its place only when whole and synced, so that a failed or
    // cancelled build leaves the earlier file as it was.
    if (win::LookAt(targetPath).kind != platform::EntryKind_t::File) throw fil::FileNotFound_t(targetPath);
    platform::RemoveAbandonedDrafts(win::WPath_t(targetPath).Folder());
    platform::Replacement_t replacement(targetPath);
    // An empty path means that no draft could be made; the system's reason is kept in the
    // replacement.
    if (replacement.DraftPath().empty()) throw win::FileError_t(targetPath, replacement.SystemError());
    glo::SmartPtr_t<mpl::FileMedia_t> const media =
        glo::MakeSmart<mpl::FileMedia_t>(replacement.DraftPath(), false, std::wstring(), cancel);

    // Clipped before the cast to 32 bits. A capacity of 8589934592 bytes becomes 4294967295, where
    // the cast alone would make it 0.
    std::uint64_t const limit =
        capacity.IsKnown() && capacity.Value() <= cLargestImage ? capacity.Value() : cLargestImage;
    glo::Optional_t<dsk::Geometry_t> geometry;
    try {
        // Raises when the capacity is too small for any geometry, which is shown as a lack of
        // space on the receiver.
        geometry = dsk::LargestGeometryFittingIn(static_cast<std::uint32_t>(limit));
    } catch (glo::OutOfRange_t const&) {
        Exit(messages, Message(cNoSpace, targetName));
    }
    auto const image = glo::MakeSmart<dsk::Disk_t>(media, cCacheBlocks, geometry.Value());
    try {
        // The object is not used afterwards: its constructor does all the work.
        MapBuilder_t const builder(*image, cancel, messages, database, index.Files(), traffic.Files(), types.Files(),
                                   scratch.Path(), progress, includeDem, fillImage);
    } catch (dsk::DiskFull_t const&) {
        // Without a known capacity there is no available size to put into the message, so the
        // build ends silently.
        if (!capacity.IsKnown()) throw glo::ExitThread_t();
        Exit(messages, ExcessText(estimate, capacity.Value()));
    } catch (std::bad_alloc const&) {
        Exit(messages, Message(cNoMemory));
    }
    // The builder has closed every file of the image; what is still in the caches goes out now, where a failure
    // can be reported, rather than from the destructors.
    image->Flush();
    // The disk is flushed into the media and the media closed before Commit(), so that the draft
    // is complete when it takes the target's place.
    media->Close();
    if (!replacement.Commit()) {
        // Commit() can fail after the exchange. The new image then already stands at the target
        // and only its syncing failed, which is a different error from a target left as it was.
        if (replacement.IsInPlace()) {
            win::UnsyncedFile_t unsynced(targetPath, replacement.SystemError());
            unsynced.AppendMessage(ReasonOf(replacement.SystemError()));
            throw unsynced;
        }
        throw win::FileError_t(targetPath, replacement.SystemError());
    }
} catch (fil::FileError_t& error) {
    // A file error's message is its path alone; whoever shows this one needs the reason too.
    if (error.SystemError() != 0) error.AppendMessage(ReasonOf(error.SystemError()));
    // Rethrows the caught object itself, so its type is kept and the reason added through the
    // reference travels with it.
    throw;
} catch (glo::FileError_t& error) {
    error.AppendMessage(error.Path() + ReasonOf(error.SystemError()));  // Its message is empty.
    throw;
}

}  // namespace vdx
