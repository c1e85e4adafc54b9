/*
 * Scans a folder for point files, builds groups of points from them, and writes a file that is
 * then sent or saved. InitializeSourceFiles() must come first: it fills mSourceFiles and sets the
 * directory that completes their relative paths. Create() reads the files in that order and writes
 * the output file, which Send() and SaveVpi() pass on. Entries that cannot be examined are put to
 * the user through mLeftOut, and mUnscanned keeps them for a second look after the reading.
 * LoadInto() runs the whole chain for a device or a folder.
 */
#include "POI_VpiFile.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "AFX_Message.h"
#include "POI_FileKind.h"
#include "POI_FileWriter.h"
#include "POI_Messages.h"
#include "POI_Registry.h"
#include "POI_SendFunctions.h"
#include "POI_SourceFile.h"
#include "Platform_FileSystem.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"

namespace poi {
namespace {

// It is the content that decides, not the extension.
void Read(SourceFile_t file, GpxFiles_t& gpxFiles) {
    file.cancel.ThrowIfSet();
    // ReadNext() has done nothing when it gives false, so ReadCsvFile() starts afresh. It has to
    // be called once for each path given to GpxFiles_t, in the same order.
    if (!gpxFiles.ReadNext(file)) ReadCsvFile(file);
}

}  // namespace

void VpiFile_t::InitializeSourceFiles(std::wstring const& folder) {
    glo::Assert(!folder.empty());
    mSourceFiles.clear();
    mUnscanned.clear();
    mFolder = folder;
    using enum platform::EntryKind_t;
    for (win::FoundFile_t entry(win::JoinPath(folder, L"*"), win::FoundFile_t::Listing_t::Strict); entry.IsValid();
         ++entry) {
        platform::EntryKind_t const kind = entry.Kind();
        if (kind == File) {
            ProcessSourceFiles(entry.Name());
        } else if (kind == Folder) {
            ScanSubFolder(entry);
        } else if (kind == Missing || kind == Unknown) {
            // Asked about whatever its name is, because at this level it may be a folder with
            // point files in it; ScanSubFolder() asks just for names of point files.
            LeaveOutUnknown(entry.Path(), entry.LookError(), true);
        } else if (kind == Other && IsPoiFile(entry.Name())) {
            LeaveOutIrregular(entry.Path());
        }
    }
    // A scan that finds nothing leaves the directory in the registry as it was.
    if (!mSourceFiles.empty()) Registry().directory.Set(folder);
}

void VpiFile_t::LeaveOutUnknown(std::wstring const& path, int systemError, bool isTopLevel) {
    mLeftOut.Ask(Omission_t::File, L"The entry " + WithReason(path, systemError) +
                                       L" cannot be examined (it may be a broken link), so it is left out.");
    mUnscanned.push_back({path, Omission_t::File, isTopLevel});
}

// A pipe, a device or a socket, which reading could leave waiting or endless.
void VpiFile_t::LeaveOutIrregular(std::wstring const& path) {
    // Not added to mUnscanned: the callers have already checked that the name is that of a point
    // file, so there is nothing to take back later.
    mLeftOut.Ask(Omission_t::File, L"The file " + path + L" is not a regular file, so it is left out unread.");
}

void VpiFile_t::ScanSubFolder(win::FoundFile_t const& folder) {
    try {
        for (win::FoundFile_t entry(folder.Path() + L"/*", win::FoundFile_t::Listing_t::Strict); entry.IsValid();
             ++entry) {
            platform::EntryKind_t const kind = entry.Kind();
            // The sub-folder goes in front, as in "Cafes/Rome.csv", for SubFolderOf() to find it
            // again. A folder at this depth matches none of the cases and is passed over.
            if (kind == platform::EntryKind_t::File) ProcessSourceFiles(folder.Name() + L'/' + entry.Name());
            if (!IsPoiFile(entry.Name())) continue;
            if (kind == platform::EntryKind_t::Missing || kind == platform::EntryKind_t::Unknown) {
                LeaveOutUnknown(entry.Path(), entry.LookError(), false);
            } else if (kind == platform::EntryKind_t::Other) {
                LeaveOutIrregular(entry.Path());
            }
        }
    } catch (win::FileError_t const& error) {
        mLeftOut.Ask(Omission_t::Folder, L"The folder " + WithReason(folder.Path(), error.SystemError()) +
                                             L" cannot be read, so it is left out.");
        mUnscanned.push_back({folder.Path(), Omission_t::Folder, true});
    }
}

// An entry that the scan left out may be seen by now to have held no point file, as a folder of pictures: then
// nothing of it was left out. Only what is seen counts so; an entry that still cannot be looked at stays counted.
void VpiFile_t::TakeBackWhatHeldNoPointFile() {
    for (Unscanned_t const& entry : mUnscanned) {
        platform::EntryInfo_t const look = platform::Inspect(entry.path);
        bool heldNone = false;
        if (look.kind == platform::EntryKind_t::Folder && !entry.isTopLevel) {
            heldNone = true;  // Nothing deeper than a sub-folder is read.
        } else if (look.kind == platform::EntryKind_t::Folder) {
            auto const names = platform::ListFolder(entry.path);
            // A folder that still cannot be listed stays counted, while an empty one counts as
            // having held none.
            heldNone = names && std::ranges::none_of(*names, [](std::wstring const& name) { return IsPoiFile(name); });
        } else if (look.kind == platform::EntryKind_t::File || look.kind == platform::EntryKind_t::Other) {
            heldNone = !IsPoiFile(entry.path);
        }
        if (heldNone) mLeftOut.TakeBack(entry.what);
    }
}

void VpiFile_t::ProcessSourceFiles(std::wstring const& relativePath) {
    if (IsPoiFile(relativePath)) mSourceFiles.push_back(AlertFromFileName(relativePath));
}

void VpiFile_t::Create() {
    if (mProgress) {
        mProgress->Phase(Phase_t::Reading, static_cast<std::uint32_t>(std::ranges::count_if(
                                               mSourceFiles, [](FileInfo_t const& file) { return !file.isIgnored; })));
    }
    std::vector<std::wstring> paths;
    for (FileInfo_t const& file : mSourceFiles) {
        // Skips the same files as the loop below, which keeps ReadNext() in step with it.
        if (!file.isIgnored) paths.push_back(FullPath(file.path));
    }
    GpxFiles_t gpxFiles(paths);
    GroupDraft_t group;
    // Lives across the groups, so that a folder listing or a picture serves the whole load.
    SideFiles_t sideFiles;
    for (auto file = mSourceFiles.begin(); file != mSourceFiles.end(); ++file) {
        if (!file->isIgnored) {
            Read({*file, group, sideFiles, mIncompatibleWavFiles, mLeftOut, mCancel}, gpxFiles);
            if (mProgress) ++*mProgress;
        }

        // Worked out after an ignored file too, since that may be the last of its sub-folder and
        // the group still has to be closed.
        std::wstring const nextSubFolder = file + 1 == mSourceFiles.end() ? L"" : SubFolderOf(file[1].path);
        // With A/1, A/2 and B/3 the group stays open after A/1, as the next file is in "A" too,
        // and is closed after A/2. This needs the files of a sub-folder to stand together, as the
        // scan appends them. A next file in the chosen folder itself gives an empty name, which
        // closes the group.
        if (!nextSubFolder.empty() && nextSubFolder == group.name) continue;
        if (!group.points.empty()) {
            mGroups.emplace_back(group.name, group.points, group.sounds, group.categories, group.symbols,
                                 std::move(group.pictures));
        }
        group = {};
    }
    // Comes before the check below, so that the omissions are put right even when there are no
    // groups and Create() throws.
    TakeBackWhatHeldNoPointFile();
    if (mGroups.empty()) throw glo::InvalidInput_t(Text(gcNoValidData));

    if (mProgress) mProgress->Phase(Phase_t::Writing, 0);
    FileWriter_t(mGroups).Write(mOutputFile.Path());
    mUnits = Registry().units.Get();
}

bool VpiFile_t::Send(vdx::Device_t const& device, int* systemError) const {
    // Without the qualifier the member functions named Send would hide the free one.
    return poi::Send(mOutputFile.Path(), device, mCancel, mProgress, systemError);
}

bool VpiFile_t::Send(std::wstring const& folder, int* systemError) const {
    return poi::Send(mOutputFile.Path(), folder, mCancel, mProgress, systemError);
}

bool VpiFile_t::SaveVpi(std::wstring const& destination) const {
    return SavePoi(mOutputFile.Path(), destination, mCancel, mProgress);
}

bool VpiFile_t::CreateAndSend(vdx::Device_t const& device, std::wstring const& sourceFolder, std::wstring& message) {
    return LoadInto(device, sourceFolder, message);
}

bool VpiFile_t::CreateAndSend(std::wstring const& targetFolder, std::wstring const& sourceFolder,
                              std::wstring& message) {
    return LoadInto(targetFolder, sourceFolder, message);
}

std::size_t VpiFile_t::NumPointsTransferred() const {
    std::size_t count = mPointsLeft;
    for (PoiDb_t const& group : mGroups) count += group.PointCount();
    return count;
}

void VpiFile_t::LeaveGroupsToTheProcess() {
    // Counted before the groups go. The sum includes mPointsLeft, so a second call keeps it:
    // groups of 10 and 20 points leave 30, and then 30 + 0.
    std::size_t const count = NumPointsTransferred();
    // Reachable to the end, so no leak checker counts it as lost.
    static auto& sLeftToTheProcess = *std::make_unique<std::vector<PoiDb_t>>().release();
    std::ranges::move(mGroups, std::back_inserter(sLeftToTheProcess));
    mGroups.clear();
    mPointsLeft = count;
}

template <class Target>
bool VpiFile_t::LoadInto(Target const& target, std::wstring const& sourceFolder, std::wstring& message) {
    InitializeSourceFiles(sourceFolder);
    try {
        Create();
    } catch (FileWriterError_t const& error) {
        afx::Tell(error.Text());
        return false;
    } catch (glo::InvalidInput_t const&) {
        // Create() throws this when no group has points; the user sees this text, not the one in
        // the exception.
        afx::Tell(Text(gcNoValidFiles));
        return false;
    }
    if (!Send(target)) return false;
    // Set on success alone; after a failure the caller's text is unchanged.
    message = GetSuccessStr(target, NumPointsTransferred());
    return true;
}

}  // namespace poi
