#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "MAT_UnitTypes.h"
#include "POI_FileInfo.h"
#include "POI_LeftOut.h"
#include "POI_PoiDb.h"
#include "POI_Progress.h"
#include "THR_Event.h"
#include "WIN_TempFile.h"

namespace vdx {
class Device_t;
}
namespace win {
class FoundFile_t;
}

namespace poi {

// Turns a folder of point files into a VPI file and delivers it. It serves one run: scan, create, send.
//
// Each file of the folder is a group. So is each sub-folder, with its files as categories. Questions and warnings go
// to afx::Ask. Until Create() the file is empty, and sending an empty file removes all points from a receiver.
class VpiFile_t {
public:
    VpiFile_t() = default;

    // Lists the point files of the folder and of its sub-folders, one level deep. What cannot be listed or examined,
    // and a point file that is no regular file, is left out only if the user agrees (glo::Terminate_t if not); a
    // folder that is there and cannot be listed raises win::FileError_t with the system's reason.
    void InitializeSourceFiles(std::wstring const& folder);
    void ProcessSourceFiles(std::wstring const& relativePath);  // Adds it to the list if it names a point file.

    // The caller may change their settings before Create().
    std::vector<FileInfo_t>& SourceFiles() { return mSourceFiles; }

    // Raises glo::InvalidInput_t when there is no point or the user gives up, FileWriterError_t, fil::FileError_t for
    // a symbol, sound or image that was read as it was chosen and cannot be read as the file is written, or
    // glo::Terminate_t on a cancel and after the message about a 33rd comma-separated file in one sub-folder. The GPX
    // files are read ahead on threads of their own, and so are the later stretches of a long CSV file; the questions,
    // the progress and everything else keep to the calling thread.
    void Create();

    // See POI_SendFunctions.h.
    bool Send(vdx::Device_t const& device, int* systemError = nullptr) const;
    bool Send(std::wstring const& folder, int* systemError = nullptr) const;
    bool SaveVpi(std::wstring const& destination) const;

    // All three steps. On success, `message` is the text for the user.
    bool CreateAndSend(vdx::Device_t const& device, std::wstring const& sourceFolder, std::wstring& message);
    bool CreateAndSend(std::wstring const& targetFolder, std::wstring const& sourceFolder, std::wstring& message);

    // From then on, Create() and Send() show their phases and counts there.
    void ShowProgress(Progress_t& progress) { mProgress = &progress; }

    // Setting it ends reading or sending with glo::Terminate_t.
    thr::Event_t const& CancelEvent() const { return mCancel; }

    std::size_t NumPointsTransferred() const;

    // For a process about to end, which frees their memory at once: destroying a million points one by one would take
    // a tenth of the load. The counts stay.
    void LeaveGroupsToTheProcess();
    // Removes the VPI file now, which the builder otherwise does at its end; false when it stays.
    bool RemoveFile() { return mOutputFile.Remove(); }
    std::wstring const& FilePath() const { return mOutputFile.Path(); }
    std::vector<std::wstring> const& IncompatibleWavFiles() const { return mIncompatibleWavFiles; }  // One per use.
    LeftOut_t const& LeftOut() const { return mLeftOut; }  // By the scan and Create().
    std::wstring const& Folder() const { return mFolder; }
    mat::DistUnitsTypes_t Units() const { return mUnits; }  // As they were for Create().

private:
    void ScanSubFolder(win::FoundFile_t const& folder);
    void LeaveOutUnknown(std::wstring const& path, int systemError, bool isTopLevel);
    void LeaveOutIrregular(std::wstring const& path);
    void TakeBackWhatHeldNoPointFile();

    template <class Target>
    bool LoadInto(Target const& target, std::wstring const& sourceFolder, std::wstring& message);

    std::vector<FileInfo_t> mSourceFiles;
    std::vector<PoiDb_t> mGroups;
    std::size_t mPointsLeft = 0;  // In the groups left to the process.
    win::SmartTempFile_t mOutputFile{L""};
    std::wstring mFolder;
    mat::DistUnitsTypes_t mUnits{};
    std::vector<std::wstring> mIncompatibleWavFiles;
    LeftOut_t mLeftOut;
    struct Unscanned_t {
        std::wstring path;
        Omission_t what;
        bool isTopLevel;  // Its files would have been scanned.
    };
    std::vector<Unscanned_t> mUnscanned;  // What the scan left out, as the user agreed.
    thr::Event_t mCancel;
    Progress_t* mProgress = nullptr;
};

}  // namespace poi
