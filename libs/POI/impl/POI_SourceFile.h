#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "POI_FileInfo.h"
#include "POI_GroupDraft.h"
#include "POI_LeftOut.h"
#include "POI_Poi.h"
#include "POI_Symbol.h"
#include "Platform_FileSystem.h"
#include "THR_Event.h"

namespace fil {
class File_t;
}

namespace poi {

// The sounds and bitmaps beside the point files of one load, in any case, as platform::FindName() finds them. Each
// folder is listed once, when a file in it is first looked for, rather than looked at again for every file.
class SideFiles_t {
public:
    struct Found_t {
        std::wstring path;
        bool isRegular = true;  // Else a pipe, a device or a socket, which is never to be read.
    };
    // Not a folder. win::FileError_t when its folder cannot be listed to find it in another case.
    std::optional<Found_t> Find(std::wstring const& path);

    // The picture read before that is the same as this one, if there is one: many files show the same bitmap under
    // their own names, and a load holds it once.
    std::shared_ptr<Symbol_t> Share(std::shared_ptr<Symbol_t> picture);

private:
    std::map<std::wstring, std::optional<platform::FolderNames_t>, std::less<>> mFolders;  // None if not listable.
    std::unordered_multimap<std::size_t, std::shared_ptr<Symbol_t>> mPictures;             // By their content's hash.
};

// A point file about to be read into its group, with what all of its points share.
struct SourceFile_t {
    // Finds the file's sound and works out its alert.
    SourceFile_t(FileInfo_t const& info, GroupDraft_t& draft, SideFiles_t& sideFiles,
                 std::vector<std::wstring>& incompatible, LeftOut_t& omissions, thr::Event_t const& cancelEvent);

    // Names the group and gives the file its category; false when there was none left for it.
    bool JoinGroup();

    // Takes the bitmap that is named after the file, else the one named after its sub-folder.
    void FindSymbol();

    // A symbol, sound or image that cannot be read is left out, if the user agrees (glo::Terminate_t if not).
    bool IsReadable(std::wstring const& sideFile);
    // Opens the side file for `use`; says why and asks, and gives false, when it cannot be opened.
    bool Open(std::wstring const& sideFile, std::function<void(fil::File_t&)> const& use);
    // Says why the side file cannot be read, with the system's reason, and asks.
    void LeaveOutUnreadable(std::wstring const& sideFile, int systemError);
    // Says that the side file is not a regular file, and asks; it is not read.
    void LeaveOutIrregular(std::wstring const& sideFile);
    // As sideFiles.Find(), for a regular file; what is found but is not one, or cannot be looked for, is asked about.
    glo::Optional_t<std::wstring> FindSideFile(std::wstring const& sideFile);

    // The sound's id in the group, none when it cannot be read; a WAV file that may not play is listed for each use.
    Id_t AddSound(std::wstring const& clip);

    // The bitmap's id in the group; a 33rd bitmap is left out in the same way. One that is no picture that converts is
    // asked about too, and keeps its id.
    Id_t AddSymbol(std::wstring const& bitmap);

    // The bitmap named after the file, as it was read before the load came to the file, if it could be opened then.
    struct Bitmap_t {
        std::wstring path;
        glo::AutoPtr<Symbol_t> picture;  // Empty for what is not a picture that converts,
        std::wstring why;                // and then why not.
    };
    std::optional<Bitmap_t> bitmapAhead;

    std::wstring relativePath;
    std::wstring path;
    AlertInfo_t::TriggerType_t triggerType;
    POI_t::Traits_t traits;
    POI_t::TraitsPool_t traitsPool;

    GroupDraft_t& group;
    SideFiles_t& sideFiles;
    std::vector<std::wstring>& incompatibleWavFiles;
    LeftOut_t& leftOut;
    thr::Event_t const& cancel;
};

// A path from the scan, within the chosen folder, as a whole.
std::wstring FullPath(std::wstring const& relativePath);

// The bitmap named after a point file, by the file's path.
std::wstring OwnBitmapOf(std::wstring const& path);

// The sub-folder in a path from the scan; empty for a file of the folder itself.
std::wstring SubFolderOf(std::wstring const& relativePath);

// Adds the file's points to its group and tells the user of what is wrong with it.
void ReadCsvFile(SourceFile_t& file);

// Reads the GPX files of a load ahead of it, on threads of their own, as far as each file alone decides; the parts of a
// long file are read at once.
class GpxFiles_t : glo::NonCopyable_t {
public:
    explicit GpxFiles_t(std::vector<std::wstring> const& paths);  // In the order that the load takes them.
    ~GpxFiles_t();

    // As ReadCsvFile(), for the next of the files; false, having done nothing, when it is not well-formed XML.
    bool ReadNext(SourceFile_t& file);

private:
    class Impl_t;
    std::unique_ptr<Impl_t> mImpl;
};

}  // namespace poi
